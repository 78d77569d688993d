// The tab strip of a window and the history entries of its active tab.
#include "hv/base/assert.hpp"
#include "hv/browser/browser_state.hpp"
#include "hv/browser/page_walk.hpp"

namespace hv::browser {

namespace {

protocol::SimError no_such_tab() { return protocol::SimError::make(protocol::ErrorCode::not_found, "tab"); }

} // namespace

// FIXME(documents): hiding, showing and unloading a tab send their events to a scripted
// document's realm; native pages receive none.

std::size_t BrowserState::new_tab()
{
    // Incremented before use, so next_tab_id holds the last id given out here.
    ++next_tab_id;
    Tab tab;
    tab.id = next_tab_id;
    tabs.push_back(std::move(tab));
    active = tabs.size() - 1;
    return active;
}

protocol::Result<void> BrowserState::switch_tab(std::size_t index)
{
    if (index >= tabs.size())
        return std::unexpected(no_such_tab());
    active = index;
    return {};
}

// The active tab stays active unless it is the one closed. With three tabs and active 2, closing 0
// moves the index to 1, still the same tab; closing 2 itself leaves 2, which is then held to 1,
// the new last tab. Closing an active tab in the middle makes its right neighbour active.
protocol::Result<void> BrowserState::close_tab(std::size_t index)
{
    if (index >= tabs.size())
        return std::unexpected(no_such_tab());
    std::size_t old = active;
    tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(index));
    // One tab must remain: active_tab() asserts it and the size() - 1 below would wrap without it.
    // The replacement is a default Tab made without new_tab(), so next_tab_id does not move.
    if (tabs.empty())
        tabs.emplace_back();
    if (old > index)
        --old;
    active = std::min(old, tabs.size() - 1);
    return {};
}

const Tab& BrowserState::active_tab() const
{
    HV_ASSERT(active < tabs.size(), "the active tab is one of the tabs");
    return tabs[active];
}

Tab& BrowserState::active_tab()
{
    HV_ASSERT(active < tabs.size(), "the active tab is one of the tabs");
    return tabs[active];
}

// Null when position lies past the history, as in a tab that has loaded nothing.
const HistoryEntry* BrowserState::current_entry() const
{
    const Tab& tab = active_tab();
    return tab.position < tab.history.size() ? &tab.history[tab.position] : nullptr;
}

void BrowserState::commit(HistoryEntry entry, bool replace)
{
    Tab& tab = active_tab();
    if (replace && tab.position < tab.history.size()) {
        tab.history[tab.position] = std::move(entry);
    } else {
        // A new entry drops those ahead of the position: with three entries and position 0, the
        // history shrinks to one, grows to two, and position becomes 1. A replace in an empty
        // history also lands here and appends.
        if (tab.position < tab.history.size())
            tab.history.resize(tab.position + 1);
        tab.history.push_back(std::move(entry));
        tab.position = tab.history.size() - 1;
    }
    // Comes last, since it reads the inputs of the entry that position now selects.
    reset_fields();
}

const std::string* BrowserState::url() const
{
    const HistoryEntry* entry = current_entry();
    return entry ? &entry->url : nullptr;
}

std::optional<std::string> BrowserState::title() const
{
    if (const protocol::Page* shown = page())
        return shown->title;
    // FIXME(documents): an HTML document's title.
    return std::nullopt;
}

const protocol::Page* BrowserState::page() const
{
    const HistoryEntry* entry = current_entry();
    return entry ? std::get_if<protocol::Page>(&entry->content) : nullptr;
}

const WebDocument* BrowserState::document() const
{
    const HistoryEntry* entry = current_entry();
    auto* holder = entry ? std::get_if<DocumentHolder>(&entry->content) : nullptr;
    return holder ? &**holder : nullptr;
}

WebDocument* BrowserState::document_mut() { return const_cast<WebDocument*>(std::as_const(*this).document()); }

void BrowserState::reset_fields()
{
    // Stays empty when the tab shows no native page. Of two inputs with the same id, the later one
    // in the walk sets the value.
    StringMap fields;
    if (const protocol::Page* shown = page()) {
        walk(shown->elements, [&](const protocol::PageElement& element) {
            if (auto* input = std::get_if<protocol::PageElement::Input>(&element.value))
                fields.insert_or_assign(input->id, input->value);
        });
    }
    // FIXME(documents): a document's initial fields, and a scripted one's focus and offset.
    Tab& tab = active_tab();
    tab.fields = std::move(fields);
    tab.focused.reset();
    tab.scroll_y = 0;
    tab.scroll_x.clear();
}

} // namespace hv::browser
