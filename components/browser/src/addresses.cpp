// The addresses a window loads and its search template.
#include "hv/browser/browser_state.hpp"

namespace hv::browser {

protocol::Result<network::Url> BrowserState::resolve(std::string_view text) const
{
    // FIXME(documents): an HTML document resolves against its own base URL.
    const HistoryEntry* entry = current_entry();
    std::optional<std::string_view> base;
    if (entry)
        base = entry->url;
    return browser::resolve(text, base);
}

void BrowserState::set_search_engine(std::string_view search_template)
{
    search_engine = search_engine_or_default(search_template);
}

} // namespace hv::browser
