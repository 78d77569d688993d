/*
 * Reads a cookie from a header of the form name=value; attributes, and builds the header that
 * sends stored cookies back. parse_cookie yields the cookie or nothing, and it ignores Max-Age;
 * max_age_deletes answers from the same header text whether the cookie is to be removed, so a
 * caller needs both answers. When a request is made, cookie_header picks the cookies whose path
 * and secure flag fit the address.
 */
#include "hv/browser/cookie.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "hv/json/record.hpp"

namespace hv::browser {

namespace {

bool is_false(const bool& value) { return !value; }

// Cuts the request path before its last slash: "/a/b" gives "/a", and "/a/" gives "/a" too. "/a",
// "/" and an empty path all give "/".
std::string default_path(std::string_view request_path)
{
    auto last = request_path.rfind('/');
    if (last == std::string_view::npos || last == 0)
        return "/";
    return std::string(request_path.substr(0, last));
}

} // namespace

HV_JSON_RECORD(Cookie, "Cookie",
    field("name", &Cookie::name),
    field("value", &Cookie::value),
    field("path", &Cookie::path),
    field("secure", &Cookie::secure),
    field("http_only", &Cookie::http_only).or_default().omit_if(is_false))

std::optional<Cookie> parse_cookie(std::string_view header, std::string_view request_path)
{
    // 1. The name=value pair before the first ";", the attributes after it.
    auto semicolon = header.find(';');
    std::string_view pair = utf8::trim_white_space(header.substr(0, semicolon));
    // The npos case is tested because npos + 1 wraps to 0, and substr(0) would hand the whole
    // header, pair included, to the attribute loop.
    std::string_view attributes = semicolon == std::string_view::npos ? std::string_view() : header.substr(semicolon + 1);

    // 2. A name is needed; blanks beside the "=" stay where they are.
    auto equals = pair.find('=');
    // "x" and "=x" are refused, while "x=" is a cookie with an empty value.
    if (equals == std::string_view::npos || equals == 0)
        return std::nullopt;
    // Only the first "=" splits, so "a=b=c" is the name "a" with the value "b=c". The default path
    // stands until a usable Path attribute replaces it.
    Cookie cookie { std::string(pair.substr(0, equals)), std::string(pair.substr(equals + 1)), default_path(request_path) };

    // 3. The attributes in order: a Domain rejects the cookie, the last usable Path wins.
    bool more = semicolon != std::string_view::npos;
    while (more) {
        auto end = attributes.find(';');
        // Set before the text is cut, so the piece after the last ";" still gets its turn. An
        // empty piece matches nothing and is passed over.
        more = end != std::string_view::npos;
        std::string_view attribute = utf8::trim_white_space(attributes.substr(0, end));
        attributes = more ? attributes.substr(end + 1) : std::string_view();

        if (ascii::equal_ignoring_case(attribute, "secure")) {
            cookie.secure = true;
            continue;
        }
        if (ascii::equal_ignoring_case(attribute, "httponly")) {
            cookie.http_only = true;
            continue;
        }
        auto attribute_equals = attribute.find('=');
        if (attribute_equals == std::string_view::npos)
            continue;
        std::string_view key = attribute.substr(0, attribute_equals);
        std::string_view value = attribute.substr(attribute_equals + 1);
        if (ascii::equal_ignoring_case(key, "domain"))
            return std::nullopt;
        // A Path that does not begin with "/" is ignored and leaves the earlier path, or the
        // default, in place.
        if (ascii::equal_ignoring_case(key, "path") && value.starts_with('/'))
            cookie.path = std::string(value);
    }
    return cookie;
}

// "a=1; Max-Age=0" gives true, and "a=1; Max-Age=0; Max-Age=60" gives false. A malformed value
// such as "6x" is skipped and leaves the earlier decision standing.
bool max_age_deletes(std::string_view header)
{
    // 1. The attributes follow the first ";"; the name=value pair never counts.
    auto semicolon = header.find(';');
    if (semicolon == std::string_view::npos)
        return false;
    std::string_view attributes = header.substr(semicolon + 1);

    // 2. Each well-formed Max-Age decides in turn; the last one stands.
    bool deletes = false;
    bool more = true;
    while (more) {
        auto end = attributes.find(';');
        more = end != std::string_view::npos;
        std::string_view attribute = attributes.substr(0, end);
        attributes = more ? attributes.substr(end + 1) : std::string_view();

        auto equals = attribute.find('=');
        if (equals == std::string_view::npos || !ascii::equal_ignoring_case(utf8::trim_white_space(attribute.substr(0, equals)), "max-age"))
            continue;
        std::string_view value = utf8::trim_white_space(attribute.substr(equals + 1));
        // The number is judged by its text and never converted, so digits of any length cannot
        // overflow: "-5" and "000" delete, "010" does not.
        bool negative = value.starts_with('-');
        std::string_view digits = negative ? value.substr(1) : value;
        // Catches both an empty value and a lone "-", which all_of alone would accept because it
        // is true for no digits.
        if (digits.empty() || !std::ranges::all_of(digits, ascii::is_digit))
            continue;
        // A negative number, or one of zeros only, is 0 or less.
        deletes = negative || digits.find_first_not_of('0') == std::string_view::npos;
    }
    return deletes;
}

// Matches whole path segments: "/a" covers "/a" and "/a/b" but not "/ab".
bool cookie_path_matches(std::string_view cookie_path, std::string_view request_path)
{
    if (request_path == cookie_path)
        return true;
    if (!request_path.starts_with(cookie_path))
        return false;
    // The index is in range: the request path starts with the cookie path and is not equal to it,
    // so it is at least one character longer.
    return cookie_path.ends_with('/') || request_path[cookie_path.size()] == '/';
}

// Joins the fitting cookies in the order given, as in "a=1; b=2"; if none fits, the result is
// empty. Secure cookies go out only when the scheme is exactly "https".
std::string cookie_header(std::span<const Cookie> cookies, const network::Url& url)
{
    std::string path = url.pathname();
    // An empty path counts as the root, so that cookies with the path "/" still match.
    if (path.empty())
        path = "/";
    bool https = url.scheme == "https";
    std::string header;
    for (const auto& cookie : cookies) {
        if (!cookie_path_matches(cookie.path, path) || (cookie.secure && !https))
            continue;
        if (!header.empty())
            header += "; ";
        header += cookie.name + "=" + cookie.value;
    }
    return header;
}

} // namespace hv::browser
