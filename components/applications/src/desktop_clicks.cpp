// Clicks, point clicks and activations on the control ids of the desktop's page, its
// chrome and its native applications, and closing the application menus. Numbers in
// ids are unsigned decimal with at most one leading "+", within 64 bits.
#include <algorithm>
#include <array>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "hv/applications/editor_geometry.hpp"
#include "hv/base/decimal.hpp"
#include "hv/base/try.hpp"
#include "hv/text/terminal.hpp"

namespace hv::applications {

namespace {

using desktop_scene::scroll::ScrollBar;
using Effects = std::expected<AppEffects, std::string>;

std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

constexpr std::size_t max_terminal_scroll = 4096;
constexpr std::string_view editor_text_prefix = "editor-text";

// The rest of `id` after `prefix`, when it starts with it.
std::optional<std::string_view> after(std::string_view id, std::string_view prefix)
{
    if (!id.starts_with(prefix))
        return std::nullopt;
    return id.substr(prefix.size());
}

// The offset a click on a scroll bar moves its pane to: one thumb's worth of content
// further, at most the largest offset. Computed in 64 bits, where the product of a
// 32-bit thumb and offset fits.
std::int32_t scroll_step(std::int32_t stored, const ScrollBar& bar)
{
    std::int64_t max = bar.max;
    auto current = std::min<std::int64_t>(std::max(stored, 0), max);
    std::int64_t page = std::int64_t(bar.thumb) * max / std::max<std::int64_t>(std::int64_t(bar.track) - bar.thumb, 1);
    return static_cast<std::int32_t>(std::min(max, current + std::max<std::int64_t>(1, page)));
}

} // namespace

Effects DesktopState::click(std::string_view id)
{
    // 1. A window button.
    if (auto rest = after(id, "focus:")) {
        auto window = parse_decimal(*rest);
        if (!window)
            return fail("invalid window ID");
        HV_TRY(focus(*window));
        return AppEffects {};
    }

    // 2. The editor's save button is the save chord, whatever is focused.
    if (id == "editor-save")
        return key("Ctrl+s");

    auto found = focused ? windows.find(*focused) : windows.end();
    bool exists = found != windows.end();

    // 3. A scroll bar moves its pane a page on.
    if (auto bar = ScrollBar::parse(id)) {
        if (!exists)
            return fail("no focused window");
        auto& scroll = found->second.scroll;
        auto stored = scroll.offsets.find(std::string(bar->pane));
        scroll.set(bar->pane, scroll_step(stored == scroll.offsets.end() ? 0 : stored->second, *bar));
        return AppEffects {};
    }

    // 4. Every other id of a native window is the application's.
    if (exists) {
        if (auto* native = std::get_if<NativeApp>(&found->second.state.value))
            return native_effects(HV_TRY(native->click(found->first, id, clock_us)));
    }

    // 5. A file-manager command.
    if (auto command = after(id, "files-"))
        return files_command(*command);

    // 6. Selecting a shown row.
    if (auto rest = after(id, "open:")) {
        auto shown = parse_decimal(*rest);
        if (!shown)
            return fail("invalid entry");
        auto& files = *HV_TRY(focused_files()).files;
        if (files.active >= files.tabs.size())
            return fail("tab not found");
        auto& tab = files.tabs[files.active];
        auto rows = tab.display();
        if (*shown >= rows.size())
            return fail("entry not found");
        tab.selected = rows[*shown];
        tab.stop_editing();
        return AppEffects {};
    }

    // 7. Scrolling a terminal back.
    if (auto rest = after(id, "terminal-scroll:")) {
        auto lines = parse_decimal(*rest);
        if (!lines)
            return fail("invalid scroll position");
        if (!focused)
            return fail("no focused window");
        if (!exists)
            return fail("window not found");
        auto* terminal = std::get_if<AppState::Terminal>(&found->second.state.value);
        if (!terminal)
            return fail("window is not a terminal");
        terminal->scroll = static_cast<std::size_t>(std::min<std::uint64_t>(*lines, max_terminal_scroll));
        return AppEffects {};
    }

    // 8. The text fields of the built-in contents take a click without change.
    if (!exists)
        return fail("no focused window");
    auto& state = found->second.state.value;
    bool accepted = (std::holds_alternative<AppState::Terminal>(state) && (id == "terminal-line" || id == "terminal-input"))
        || (std::holds_alternative<AppState::Editor>(state) && id.starts_with(editor_text_prefix))
        || (std::holds_alternative<AppState::Browser>(state) && id == "browser-address");
    if (!accepted)
        return fail("interaction does not belong to focused application");
    return AppEffects {};
}

Effects DesktopState::click_at(std::string_view id, std::int32_t x, std::int32_t y)
{
    // 1. Something must be focused.
    if (!focused)
        return fail("no focused window");
    auto found = windows.find(*focused);
    bool exists = found != windows.end();

    // 2. A scroll bar: a press and a release at the point.
    if (ScrollBar::parse(id)) {
        if (!exists)
            return fail("window not found");
        auto& scroll = found->second.scroll;
        HV_TRY(scroll.drag(id, PointerPhase::press, x, y));
        HV_TRY(scroll.drag(id, PointerPhase::release, x, y));
        return AppEffects {};
    }

    // 3. A native application's point click, or a press and release on a drag target.
    auto* native = exists ? std::get_if<NativeApp>(&found->second.state.value) : nullptr;
    if (native && !id.starts_with("focus:")) {
        auto window = found->first;
        native->set_pointer_context(pointer_button, pointer_modifiers);
        if (!native->drags(id))
            return native_effects(HV_TRY(native->click_at(window, id, x, y, clock_us)));
        auto effects = HV_TRY(native->pointer(window, id, PointerPhase::press, x, y, clock_us));
        auto released = HV_TRY(native->pointer(window, id, PointerPhase::release, x, y, clock_us));
        effects.insert(effects.end(), std::make_move_iterator(released.begin()), std::make_move_iterator(released.end()));
        return native_effects(std::move(effects));
    }

    // 4. The caret in the editor text: "editor-text:<first row>:<wrap columns>", each
    //    part 0 when missing or not a number.
    if (auto rest = after(id, editor_text_prefix)) {
        auto* editor = exists ? std::get_if<AppState::Editor>(&found->second.state.value) : nullptr;
        if (editor) {
            auto parts = rest->substr(std::min(rest->find_first_not_of(':'), rest->size()));
            auto colon = parts.find(':');
            auto first_row = parse_decimal(parts.substr(0, colon)).value_or(0);
            auto columns = colon == std::string_view::npos ? 0 : parse_decimal(parts.substr(colon + 1)).value_or(0);
            editor->cursor = caret_for_point_wrapped(editor->text, first_row, columns, x, y);
            return AppEffects {};
        }
        return click(id);
    }

    // 5. The caret in the terminal line, at the nearest column boundary.
    if (id == "terminal-line" && exists) {
        if (auto* terminal = std::get_if<AppState::Terminal>(&found->second.state.value)) {
            auto column = (std::max<std::int64_t>(x, 0) + editor_column_width / 2) / editor_column_width;
            terminal->cursor = text::terminal::byte_at_column(terminal->input, static_cast<std::size_t>(column)).value_or(terminal->input.size());
            return AppEffects {};
        }
    }

    // 6. Anything else is a click.
    return click(id);
}

Effects DesktopState::activate(std::string_view id)
{
    // 1. A native application's activation.
    auto found = focused ? windows.find(*focused) : windows.end();
    if (found != windows.end() && !id.starts_with("focus:")) {
        if (auto* native = std::get_if<NativeApp>(&found->second.state.value))
            return native_effects(HV_TRY(native->activate(found->first, id, clock_us)));
    }

    // 2. A row is selected, then opened.
    if (id.starts_with("open:")) {
        HV_TRY(click(id));
        return open_selection();
    }

    // 3. Anything else is a click.
    return click(id);
}

void DesktopState::close_menu()
{
    static constexpr auto menus = std::to_array<std::string_view>({ "app-menu", "file", "edit", "view", "format" });
    if (panel && std::ranges::find(menus, std::string_view(*panel)) != menus.end())
        panel.reset();
}

} // namespace hv::applications
