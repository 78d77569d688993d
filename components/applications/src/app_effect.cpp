/*
 * Checks an application's effect before it is carried out: an Http effect needs a supported method
 * and a non-empty URL, and the other kinds pass unchecked.
 */
#include "hv/applications/app_effect.hpp"

#include <algorithm>
#include <string_view>

namespace hv::applications {

std::expected<void, std::string> AppEffect::validate() const
{
    auto* http = std::get_if<Http>(&value);
    if (!http)
        return {};
    // Matched exactly and case-sensitively, so "get" is refused.
    static constexpr std::string_view methods[] = { "GET", "PUT", "POST", "PATCH", "DELETE" };
    if (std::ranges::find(methods, http->method) == std::end(methods))
        return std::unexpected("unsupported application method " + http->method);
    if (http->url.empty())
        return std::unexpected<std::string>("application request needs a URL");
    return {};
}

} // namespace hv::applications
