// JSON answers: a refused operation as {"error": message} with its status, the outcome
// of an operation (its value, or its error message with a status chosen from the
// message's words), and an image as JSON for the browser to draw.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "hv/json/codec.hpp"
#include "hv/protocol/http.hpp"
#include "hv/protocol/image_asset.hpp"

namespace hv::service_common {

// The status, "application/json" and {"error": message}.
protocol::Result<protocol::HttpResponse> error(std::uint16_t status, std::string_view message);

// The status of a refused operation, from the words of its message (case-sensitive):
// "unavailable" or else "writable" 403, else "conflict" 409, else 400.
std::uint16_t refusal_status(std::string_view message);

// An operation's outcome: its value (anything with a JSON form) as JSON with status 200,
// or its error message through error() with refusal_status(message).
template <typename T>
protocol::Result<protocol::HttpResponse> domain(std::expected<T, std::string> outcome)
{
    if (outcome)
        return protocol::HttpResponse::json(200, *outcome);
    return error(refusal_status(outcome.error()), outcome.error());
}

// Status 200, "application/vnd.halvane.rgba+json" and the image's JSON form
// {"width":W,"height":H,"rgba":[...]}; the byte count is not checked.
protocol::Result<protocol::HttpResponse> rgba_response(const protocol::ImageAsset& image);

} // namespace hv::service_common
