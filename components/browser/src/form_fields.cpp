// Form filling, typing and pane scrolling on the active tab.
#include "hv/browser/browser_state.hpp"
#include "hv/browser/page_walk.hpp"

namespace hv::browser {

namespace {

constexpr std::string_view row_prefix = "row:";

// Whether the page has an element of kind K with the id.
template <typename K>
bool has_element(const protocol::Page& page, std::string_view id)
{
    bool found = false;
    walk(page.elements, [&](const protocol::PageElement& element) {
        if (auto* kind = std::get_if<K>(&element.value); kind && kind->id == id)
            found = true;
    });
    return found;
}

} // namespace

// FIXME(documents): filling, typing and scrolling on HTML documents (checkboxes, radios,
// selects, carets, scripted pages' events); a native page or no entry is handled here.
protocol::Result<void> BrowserState::fill(const std::string& id, std::string value)
{
    Tab& tab = active_tab();
    auto field = tab.fields.find(id);
    if (field == tab.fields.end())
        return std::unexpected(protocol::SimError::make(protocol::ErrorCode::not_found, "input " + id));
    field->second = std::move(value);
    tab.focused = id;
    return {};
}

protocol::Result<void> BrowserState::text(std::string_view typed)
{
    Tab& tab = active_tab();
    if (!tab.focused)
        return std::unexpected(protocol::SimError::make(protocol::ErrorCode::invalid, "no focused input"));
    auto field = tab.fields.find(*tab.focused);
    if (field == tab.fields.end())
        return std::unexpected(protocol::SimError::make(protocol::ErrorCode::not_found, "input"));
    field->second += typed;
    return {};
}

bool BrowserState::has_input(std::string_view id) const
{
    const protocol::Page* shown = page();
    return shown && has_element<protocol::PageElement::Input>(*shown, id);
}

bool BrowserState::scroll_pane(std::string_view pane, std::int32_t offset, bool horizontal)
{
    Tab& tab = active_tab();
    std::int32_t o = std::max(offset, 0);
    if (pane == "page") {
        if (horizontal)
            return false;
        bool moved = tab.scroll_y != o;
        tab.scroll_y = o;
        return moved;
    }
    if (!pane.starts_with(row_prefix))
        return false;
    std::string_view key = pane.substr(row_prefix.size());
    const protocol::Page* shown = page();
    if (!shown || !has_element<protocol::PageElement::Row>(*shown, key))
        return false;
    auto [at, added] = tab.scroll_x.try_emplace(std::string(key), 0);
    bool moved = at->second != o;
    at->second = o;
    return moved;
}

} // namespace hv::browser
