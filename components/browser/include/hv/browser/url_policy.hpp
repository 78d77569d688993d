// The browser's one URL policy and its search template. Every address the browser
// loads (typed, followed, submitted, redirected to or asked for by a script) passes
// through resolve(): it is read as an absolute URL or as a reference to the page on
// show, and only credential-free http and https URLs are let through. The address bar
// turns a search into a URL with the window's search template, whose default this file
// names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hv/network/url.hpp"
#include "hv/protocol/sim_error.hpp"

namespace hv::browser {

// The default search template, "https://search.test/search?q=%s": "%s" stands for the
// form-encoded query.
std::string default_search_engine();

// The template a window keeps when asked to use `search_template`: the default when the
// text is empty or only white space, otherwise the text exactly as given.
std::string search_engine_or_default(std::string_view search_template);

// `text` as a URL to load: an absolute URL as it stands, otherwise a reference resolved
// against `base` (the address of the page on show, or an HTML document's base URL; none
// when the tab shows nothing). Fails with "invalid" and the URL parser's text ("relative
// URL without a base" when there is no base or the base does not parse), and with
// "denied" for a URL that is not http or https, has no host, or carries a user name or
// a password.
protocol::Result<network::Url> resolve(std::string_view text, std::optional<std::string_view> base);

} // namespace hv::browser
