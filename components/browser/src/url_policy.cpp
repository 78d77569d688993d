#include "hv/browser/url_policy.hpp"

#include "hv/base/utf8.hpp"

namespace hv::browser {

namespace {

using protocol::SimError;

SimError invalid(network::UrlError error) { return SimError::make(protocol::ErrorCode::invalid, std::string(network::url_error_text(error))); }

} // namespace

std::string default_search_engine() { return "https://search.test/search?q=%s"; }

std::string search_engine_or_default(std::string_view search_template)
{
    if (utf8::trim_white_space(search_template).empty())
        return default_search_engine();
    return std::string(search_template);
}

protocol::Result<network::Url> resolve(std::string_view text, std::optional<std::string_view> base)
{
    // 1. An absolute URL stands alone.
    auto url = network::parse_url(text);

    // 2. Otherwise a reference to the base, when there is one that parses.
    if (!url) {
        if (!base)
            return std::unexpected(invalid(network::UrlError::RelativeUrlWithoutBase));
        auto base_url = network::parse_url(*base);
        if (!base_url)
            return std::unexpected(invalid(network::UrlError::RelativeUrlWithoutBase));
        url = network::parse_url(text, *base_url);
        if (!url)
            return std::unexpected(invalid(url.error()));
    }

    // 3. Only http and https, with a host and without credentials.
    if ((url->scheme != "http" && url->scheme != "https") || !url->host || url->host->empty() || !url->username.empty()
        || !url->password.empty())
        return std::unexpected(SimError::make(protocol::ErrorCode::denied, "browser supports credential-free http/https URLs only"));
    return std::move(*url);
}

} // namespace hv::browser
