/*
 * Reduces a URL to an origin of scheme, host and port, or to an opaque one when its scheme or
 * missing host allows no such triple, and compares URLs by that result.
 */
#include "hv/network/origin.hpp"

#include <array>
#include <string_view>

namespace hv::network {

namespace {

constexpr std::array<std::string_view, 5> tuple_schemes = { "ftp", "http", "https", "ws", "wss" };

bool has_tuple_origin(const Url& url)
{
    for (auto scheme : tuple_schemes) {
        if (url.scheme == scheme)
            return url.host.has_value();
    }
    return false;
}

} // namespace

std::string Origin::serialize() const
{
    if (is_opaque())
        return "null";
    std::string out = scheme + "://" + host;
    if (port)
        out += ":" + std::to_string(*port);
    return out;
}

Origin origin_of(const Url& url)
{
    if (has_tuple_origin(url))
        return Origin { url.scheme, *url.host, url.port };

    // A blob URL carries the URL of the page that made it as its path.
    if (url.scheme == "blob" && url.opaque_path) {
        auto inner = parse_url(*url.opaque_path);
        // Neither scheme can be a blob, so the recursion ends after one step, and a blob nested in
        // a blob stays opaque.
        if (inner && (inner->scheme == "http" || inner->scheme == "https"))
            return origin_of(*inner);
    }
    return Origin {};
}

bool same_origin(const Url& a, const Url& b)
{
    Origin first = origin_of(a);
    // An opaque origin matches nothing, so a data URL is not same-origin even with itself.
    return !first.is_opaque() && first == origin_of(b);
}

} // namespace hv::network
