// The navigation entry points (the address bar, addresses, reloads) and the steps through
// a tab's history.
#include "hv/base/try.hpp"
#include "hv/browser/omnibox.hpp"
#include "loading.hpp"

namespace hv::browser {

using protocol::ErrorCode;
using protocol::HttpRequest;
using protocol::SimError;

protocol::Result<void> BrowserState::navigate(std::string_view input, const Fetch& fetch)
{
    // 1. What the text asks for.
    OmniboxTarget target = omnibox(input, search_engine);

    // 2. An address or a search loads as an address.
    if (auto* typed = std::get_if<OmniboxTarget::Url>(&target.value))
        return navigate_url(typed->text, fetch);
    if (auto* search = std::get_if<OmniboxTarget::Search>(&target.value))
        return navigate_url(search->url, fetch);

    // 3. A host guess is tried over https; a name that does not resolve becomes a search.
    const auto& guess = std::get<OmniboxTarget::Host>(target.value);
    network::Url url = HV_TRY(resolve(guess.url));
    protocol::Result<void> loaded = request_with(HttpRequest::get(url.href()), fetch, LoadOptions { .dns_error_page = false });
    if (!loaded && loaded.error().code == protocol::code_text(ErrorCode::dns))
        return navigate_url(guess.fallback, fetch);
    return loaded;
}

protocol::Result<void> BrowserState::navigate_url(std::string_view address, const Fetch& fetch)
{
    network::Url url = HV_TRY(resolve(address));
    return request_with(HttpRequest::get(url.href()), fetch, LoadOptions {});
}

protocol::Result<void> BrowserState::reload(const Fetch& fetch)
{
    const HistoryEntry* entry = current_entry();
    if (!entry)
        return std::unexpected(SimError::make(ErrorCode::invalid, "empty tab"));
    // The address as stored, not resolved again.
    return request_with(HttpRequest::get(entry->url), fetch, LoadOptions { .replace = true, .refetch_images = true });
}

// FIXME(documents): a scripted page's own session history takes a step first; the page
// left hears its unload handlers and is suspended, the page arrived at its pageshow.

protocol::Result<void> BrowserState::back(const Fetch& /* fetch: for scripted pages */)
{
    Tab& tab = active_tab();
    if (tab.position == 0)
        return std::unexpected(SimError::make(ErrorCode::not_found, "previous history entry"));
    --tab.position;
    reset_fields();
    return {};
}

protocol::Result<void> BrowserState::forward(const Fetch& /* fetch: for scripted pages */)
{
    Tab& tab = active_tab();
    if (tab.history.empty() || tab.position >= tab.history.size() - 1)
        return std::unexpected(SimError::make(ErrorCode::not_found, "next history entry"));
    ++tab.position;
    reset_fields();
    return {};
}

} // namespace hv::browser
