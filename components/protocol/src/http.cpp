#include "hv/protocol/http.hpp"

#include "hv/base/ascii.hpp"
#include "hv/json/record.hpp"

namespace hv::protocol {

namespace {

// A linear walk in name order: the match ignores letter case, so the map's keyed
// search cannot be used, and among names differing only in case the first in byte
// order wins.
std::optional<std::string_view> find_header(const Headers& headers, std::string_view name)
{
    for (const auto& [key, value] : headers) {
        if (ascii::equal_ignoring_case(key, name))
            return value;
    }
    return std::nullopt;
}

} // namespace

HttpRequest HttpRequest::get(std::string url)
{
    return HttpRequest { .method = "GET", .url = std::move(url) };
}

std::optional<std::string_view> HttpRequest::header(std::string_view name) const
{
    return find_header(headers, name);
}

std::optional<std::string_view> HttpResponse::header(std::string_view name) const
{
    return find_header(headers, name);
}

HV_JSON_RECORD(HttpRequest, "HttpRequest",
    field("method", &HttpRequest::method),
    field("url", &HttpRequest::url),
    field("headers", &HttpRequest::headers).or_default(),
    field("body", &HttpRequest::body).or_default())

HV_JSON_RECORD(HttpResponse, "HttpResponse",
    field("status", &HttpResponse::status),
    field("headers", &HttpResponse::headers).or_default(),
    field("body", &HttpResponse::body).or_default())

} // namespace hv::protocol
