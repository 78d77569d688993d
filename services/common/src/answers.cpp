/*
 * Builds HTTP answers with JSON bodies: refusal_status picks the code that the header's domain()
 * passes to error(), while rgba_response assembles its answer directly to set its own content
 * type.
 */
#include "hv/service_common/answers.hpp"

namespace hv::service_common {

protocol::Result<protocol::HttpResponse> error(std::uint16_t status, std::string_view message)
{
    return protocol::HttpResponse::json(status, json::Value(json::Object { json::Member { "error", json::Value(message) } }));
}

std::uint16_t refusal_status(std::string_view message)
{
    // Words match anywhere in the message, and the first test wins: "conflict: not writable" gives
    // 403, not 409.
    if (message.contains("unavailable") || message.contains("writable"))
        return 403;
    if (message.contains("conflict"))
        return 409;
    return 400;
}

protocol::Result<protocol::HttpResponse> rgba_response(const protocol::ImageAsset& image)
{
    return protocol::HttpResponse {
        .status = 200,
        .headers = { { "content-type", "application/vnd.halvane.rgba+json" } },
        .body = to_bytes(json::to_text(image)),
    };
}

} // namespace hv::service_common
