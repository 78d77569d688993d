#include "hv/protocol/http.hpp"

#include "hv/json/record.hpp"

namespace hv::protocol {

namespace {

bool same_name_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// A linear walk in name order: the match ignores letter case, so the map's keyed
// search cannot be used, and among names differing only in case the first in byte
// order wins.
std::optional<std::string_view> find_header(const Headers& headers, std::string_view name)
{
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() && same_name_ignoring_ascii_case(key, name))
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
