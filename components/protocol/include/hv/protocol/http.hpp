// HTTP records: the only form in which HTTP messages travel inside a world, and
// HttpOutcome, the outcome of one exchange carried by the kernel.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "hv/base/bytes.hpp"
#include "hv/json/forward.hpp"
#include "hv/protocol/sim_error.hpp"

namespace hv::protocol {

// Header names map to one value each, ordered by plain byte comparison; names that
// differ only in letter case are different entries. Look headers up with header().
using Headers = std::map<std::string, std::string>;

struct HttpRequest {
    std::string method; // held verbatim, never case-folded
    std::string url;    // held verbatim, never parsed
    Headers headers;
    Bytes body;

    // A GET of the url with no headers and an empty body.
    static HttpRequest get(std::string url);

    // The value of the first header, in name order, whose name equals name with ASCII
    // letters folded; nothing when there is none.
    std::optional<std::string_view> header(std::string_view name) const;
};
HV_JSON_DECLARE(HttpRequest);

struct Page;

struct HttpResponse {
    std::uint16_t status = 0;
    Headers headers;
    Bytes body;

    std::optional<std::string_view> header(std::string_view name) const;

    // Builders of finished answers: the status, exactly one header, "content-type", and
    // the body, in one step.

    // Data: "application/json" and the compact JSON text of the value, which may be of
    // any type with a JSON form (a record, a json::Value, a list, a map); callers include
    // hv/json/codec.hpp. Returns a "serialization" SimError should the writer fail.
    template <typename T>
    static Result<HttpResponse> json(std::uint16_t status, const T& value)
    {
        return json_written(status, &value, [](::hv::json::Writer& writer, const void* v) {
            ::hv::json::Codec<T>::write(writer, *static_cast<const T*>(v));
        });
    }
    // Plain text: "text/plain; charset=utf-8" and the text's bytes unchanged. Cannot fail.
    static HttpResponse text(std::uint16_t status, std::string_view text);
    // A native page: status 200, "application/vnd.halvane.page+json" and the page's
    // compact JSON text. The page is not validated here.
    static Result<HttpResponse> page(const Page& page);

    // The body of json(): what write() writes, given the value.
    static Result<HttpResponse> json_written(std::uint16_t status, const void* value,
        void (*write)(::hv::json::Writer&, const void*));
};
HV_JSON_DECLARE(HttpResponse);

// The response that came back, or the SimError that ended the exchange.
// JSON: {"Ok": response} or {"Err": error}.
using HttpOutcome = Result<HttpResponse>;

// Recorded outcomes by request id ("http:0", ...), in byte order of the ids.
using Responses = std::map<std::string, HttpOutcome>;

} // namespace hv::protocol
