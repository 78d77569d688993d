// Which text field of a machine session has the keyboard, and the text it holds: what
// the phone looks' on-screen keyboard appears for and completes words from.
#include "hv/environment/frame.hpp"

#include <variant>

namespace hv::environment {

namespace {

using applications::AppState;

// The texts the desktop renderer is handed are cut to their last 64 characters.
constexpr std::size_t max_entry_characters = 64;

const applications::Window* focused_window(const applications::DesktopState& desktop)
{
    if (!desktop.focused)
        return nullptr;
    auto found = desktop.windows.find(*desktop.focused);
    return found == desktop.windows.end() ? nullptr : &found->second;
}

bool is_continuation(char byte) { return (std::uint8_t(byte) & 0xC0) == 0x80; }

// The last `limit` characters of a text: cut just before the limit-th character start
// counted from the end. A character takes at most four bytes, so the search looks no
// further back than that: a text of stray continuation bytes costs no more than any
// other.
std::string_view last_characters(std::string_view text, std::size_t limit)
{
    const std::size_t farthest = text.size() - std::min(text.size(), 4 * limit);
    std::size_t starts = 0;
    for (std::size_t at = text.size(); at > farthest; --at) {
        if (!is_continuation(text[at - 1]) && ++starts == limit)
            return text.substr(at - 1);
    }
    return text.substr(farthest);
}

// The text of the field that has the keyboard, whole.
std::string_view field_text(const MachineSession& machine)
{
    const auto& desktop = machine.desktop;
    if (desktop.launcher_open || desktop.panel == "search")
        return desktop.search;
    if (machine.active_app)
        return {};
    if (!machine.address_focused && machine.browser_visible) {
        if (!machine.focused_input)
            return {};
        const auto& fields = machine.browser.active_tab().fields;
        auto typed = fields.find(*machine.focused_input);
        return typed == fields.end() ? std::string_view() : std::string_view(typed->second);
    }
    const auto* window = focused_window(desktop);
    if (!window)
        return {};
    return std::visit(
        [](const auto& content) -> std::string_view {
            using Kind = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<Kind, AppState::Terminal>) {
                return content.input;
            } else if constexpr (std::is_same_v<Kind, AppState::Browser>) {
                return content.address;
            } else if constexpr (std::is_same_v<Kind, AppState::Editor>) {
                return text_before_caret(content.text, content.cursor);
            } else if constexpr (std::is_same_v<Kind, AppState::Files>) {
                const auto* tab = selected_tab(content);
                if (!tab)
                    return {};
                return tab->rename ? std::string_view(tab->rename->name) : std::string_view(tab->query);
            } else {
                return {};
            }
        },
        window->state.value);
}

} // namespace

const applications::FileTab* selected_tab(const AppState::Files& files)
{
    if (files.tabs.empty())
        return nullptr;
    return files.active < files.tabs.size() ? &files.tabs[files.active] : &files.tabs.front();
}

bool text_entry_of(const MachineSession& machine, bool mobile)
{
    const auto& desktop = machine.desktop;

    // 1. The launcher's search field.
    if (desktop.launcher_open)
        return true;

    // 2. An open panel: the search panel's field; on a phone any other panel covers the
    // windows.
    if (desktop.panel) {
        if (*desktop.panel == "search")
            return true;
        if (mobile)
            return false;
    }

    // 3. A custom application's page owns the screen.
    if (machine.active_app)
        return machine.focused_input.has_value();

    // 4. Nothing focused.
    if (!desktop.focused)
        return false;

    // 5. The address bar.
    if (machine.address_focused)
        return true;

    // 6. The visible page's focused input.
    if (machine.browser_visible)
        return machine.focused_input.has_value();

    // 7. and 8. The focused window's own field.
    const auto* window = focused_window(desktop);
    if (!window)
        return false;
    return std::visit(
        [&](const auto& content) {
            using Kind = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<Kind, AppState::Files>) {
                const auto* tab = selected_tab(content);
                return tab && (tab->rename || tab->searching);
            } else if constexpr (std::is_same_v<Kind, applications::NativeApp>) {
                return content.takes_text(mobile);
            } else {
                return true;
            }
        },
        window->state.value);
}

std::string entry_text(const MachineSession& machine, bool mobile)
{
    if (!text_entry_of(machine, mobile))
        return {};
    return std::string(last_characters(field_text(machine), max_entry_characters));
}

} // namespace hv::environment
