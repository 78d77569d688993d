// Cookies: what a "set-cookie" answer (or a page script's cookie assignment) stores,
// and which stored cookies go back in a request's "cookie" header. Cookies here are
// host-only, bound to the origin that set them, never expire, and are chosen by path
// and by the secure flag alone.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hv/json/forward.hpp"
#include "hv/network/url.hpp"

namespace hv::browser {

struct Cookie {
    std::string name; // never empty
    std::string value;
    std::string path;       // the path scope; begins with "/"
    bool secure = false;    // sent to https URLs only
    bool http_only = false; // hidden from page scripts; requests carry it
};
// JSON: {"name","value","path","secure"}, then "http_only":true only when set.
HV_JSON_DECLARE(Cookie);

// The cookie one "set-cookie" value sets for a request to `request_path`, or nothing when
// the value holds no name=value pair with a name, or names a Domain. Without a usable
// Path attribute the path is the request path up to its last "/" ("/" when that is
// empty). Names and values keep the blanks beside their "=".
std::optional<Cookie> parse_cookie(std::string_view header, std::string_view request_path);

// Whether a "set-cookie" value deletes its cookie rather than storing it: its last
// well-formed Max-Age attribute (name without regard to case, name and value trimmed, the
// value an optional "-" and one or more digits, of any length) is 0 or less.
bool max_age_deletes(std::string_view header);

// Whether a cookie scoped to `cookie_path` goes with a request for `request_path`: the
// same path, or a path below it ("/docs" covers "/docs", "/docs/" and "/docs/a", not
// "/docsx").
bool cookie_path_matches(std::string_view cookie_path, std::string_view request_path);

// The "cookie" header for `url` from the cookies stored for its origin, in stored order:
// each matching cookie as name=value, joined by "; ". Empty when none matches.
std::string cookie_header(std::span<const Cookie> cookies, const network::Url& url);

} // namespace hv::browser
