// Keys and typed text: routed to the focused window and applied by what it holds: the
// terminal's line editor, the text editor, the file manager's search and rename fields,
// the browser address or the native application. Also the clipboard's text, the
// modifier names of pointer actions and the phone looks' on-screen keyboard.
#include <array>

#include <fmt/format.h>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/unicode/unicode.hpp"

namespace hv::applications {

namespace {

using Effects = std::expected<AppEffects, std::string>;

std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

// Whether `cursor` lies on a character boundary of `text` (its end included).
bool on_boundary(std::string_view text, std::size_t cursor)
{
    return cursor <= text.size() && (cursor == text.size() || (static_cast<unsigned char>(text[cursor]) & 0xC0) != 0x80);
}

// The start of the character before `cursor` (0 stays 0).
std::size_t previous_boundary(std::string_view text, std::size_t cursor)
{
    if (cursor == 0)
        return 0;
    auto at = cursor - 1;
    while (at > 0 && cursor - at < 4 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

// Past the character at `cursor` (the end stays the end).
std::size_t next_boundary(std::string_view text, std::size_t cursor)
{
    return cursor >= text.size() ? text.size() : cursor + utf8::decode(text, cursor).length;
}

bool is_control(char32_t c) { return c < 32 || (c >= 127 && c <= 159); }

// The typed text without control characters; the editor keeps line breaks and tabs.
// Ill-formed UTF-8 is repaired on the way.
enum class Keep : bool { printable, lines_and_tabs };
std::string typed(std::string_view text, Keep keep)
{
    std::string out;
    out.reserve(text.size());
    utf8::for_each(text, [&](char32_t c, std::size_t) {
        if (!is_control(c) || (keep == Keep::lines_and_tabs && (c == '\n' || c == '\t')))
            utf8::append(out, c);
    });
    return out;
}

// The last character of a field removed (nothing when empty).
void drop_last(std::string& field) { field.erase(previous_boundary(field, field.size())); }

// The start of the line that holds `cursor`.
std::size_t line_start(std::string_view text, std::size_t cursor)
{
    auto newline = cursor == 0 ? std::string_view::npos : text.rfind('\n', cursor - 1);
    return newline == std::string_view::npos ? 0 : newline + 1;
}

// The end of the line that starts at or holds `from` (before its "\n").
std::size_t line_end(std::string_view text, std::size_t from)
{
    auto newline = text.find('\n', from);
    return newline == std::string_view::npos ? text.size() : newline;
}

// Line editing shared by the terminal and the text editor: moving over characters,
// deleting them. Returns false for a key it does not know; sets `changed` when the text
// changed.
bool edit_line_key(std::string& text, std::size_t& cursor, std::string_view key, bool& changed)
{
    if (key == "ArrowLeft") {
        cursor = previous_boundary(text, cursor);
    } else if (key == "ArrowRight") {
        cursor = next_boundary(text, cursor);
    } else if (key == "Delete") {
        if (cursor < text.size()) {
            text.erase(cursor, next_boundary(text, cursor) - cursor);
            changed = true;
        }
    } else if (key == "Backspace") {
        if (cursor > 0) {
            auto start = previous_boundary(text, cursor);
            text.erase(start, cursor - start);
            cursor = start;
            changed = true;
        }
    } else {
        return false;
    }
    return true;
}

Effects terminal_key(AppState::Terminal& terminal, std::uint64_t window, std::string_view key)
{
    if (!on_boundary(terminal.input, terminal.cursor))
        return fail("invalid terminal cursor");
    bool changed = false;
    if (key == "End") {
        terminal.cursor = terminal.input.size();
    } else if (key == "Home") {
        terminal.cursor = 0;
    } else if (key == "Enter") {
        // The line is handed to the shell and kept in the history, even when empty.
        auto line = std::exchange(terminal.input, std::string());
        terminal.cursor = 0;
        terminal.scroll = 0;
        terminal.history.push_back(line);
        return AppEffects { AppEffect::RunInTerminal { .command = std::move(line), .window = window } };
    } else if (!edit_line_key(terminal.input, terminal.cursor, key, changed)) {
        return fail(fmt::format("unsupported terminal key {}", utf8::lossy(key)));
    }
    return AppEffects {};
}

// The cursor moved to the same column (in characters) of the line below or above; it
// stays on the last or first line.
void move_vertically(const std::string& text, std::size_t& cursor, bool down)
{
    // 1. The current line and the column.
    auto start = line_start(text, cursor);
    auto column = utf8::count(std::string_view(text).substr(start, cursor - start));

    // 2. The target line's start.
    std::size_t target = 0;
    if (down) {
        auto newline = text.find('\n', cursor);
        if (newline == std::string::npos)
            return;
        target = newline + 1;
    } else {
        if (start == 0)
            return;
        target = line_start(text, start - 1);
    }

    // 3. Its end, and 4. the column-th character on it, or its end.
    auto end = line_end(text, target);
    auto at = target;
    for (std::size_t i = 0; i < column && at < end; ++i)
        at = next_boundary(text, at);
    cursor = std::min(at, end);
}

Effects editor_key(AppState::Editor& editor, std::uint64_t window, std::string_view key)
{
    if (!on_boundary(editor.text, editor.cursor))
        return fail("invalid text cursor");
    bool changed = false;
    if (key == "End") {
        editor.cursor = line_end(editor.text, editor.cursor);
    } else if (key == "Home") {
        editor.cursor = line_start(editor.text, editor.cursor);
    } else if (key == "Enter") {
        if (editor.text.size() >= DesktopState::max_document)
            return fail("document is full");
        editor.text.insert(editor.cursor, 1, '\n');
        editor.cursor += 1;
        changed = true;
    } else if (key == "Ctrl+s" || key == "Meta+s") {
        // The write's result clears `dirty` (file_written).
        if (editor.path.empty())
            return fail("editor has no save path");
        return AppEffects { AppEffect::WriteFile { .path = editor.path, .contents = editor.text, .window = window } };
    } else if (key == "ArrowUp" || key == "ArrowDown") {
        move_vertically(editor.text, editor.cursor, key == "ArrowDown");
    } else if (!edit_line_key(editor.text, editor.cursor, key, changed)) {
        return fail(fmt::format("unsupported editor key {}", utf8::lossy(key)));
    }
    if (changed)
        editor.dirty = true;
    return AppEffects {};
}

Effects browser_key(AppState::Browser& browser, std::uint64_t window, std::string_view key)
{
    if (key == "Enter")
        return AppEffects { AppEffect::OpenUrl { .url = browser.address, .window = window } };
    if (key == "Backspace") {
        drop_last(browser.address);
        return AppEffects {};
    }
    return fail(fmt::format("unsupported address key {}", utf8::lossy(key)));
}

// The active tab of a file manager, or "tab not found".
std::expected<FileTab*, std::string> active_tab(AppState::Files& files)
{
    if (files.active >= files.tabs.size())
        return fail("tab not found");
    return &files.tabs[files.active];
}

// A field edited at a caret: its limit in bytes and its refusals.
struct CaretField {
    std::size_t limit;
    const char* invalid_cursor;
    const char* full;
};

// The typed piece inserted at the caret, which moves past it; nothing when the caret
// is off a character boundary or the piece would not fit.
std::expected<void, std::string> insert_typed(std::string& text, std::size_t& cursor, std::string piece, const CaretField& field)
{
    if (!on_boundary(text, cursor))
        return fail(field.invalid_cursor);
    if (text.size() + piece.size() > field.limit)
        return fail(field.full);
    text.insert(cursor, piece);
    cursor += piece.size();
    return {};
}

// The caret and text length of a text editor window before an input.
std::optional<DesktopState::EditorBefore> caret_before(std::uint64_t id, const Window& window)
{
    auto* editor = std::get_if<AppState::Editor>(&window.state.value);
    if (!editor)
        return std::nullopt;
    return DesktopState::EditorBefore { id, editor->cursor, editor->text.size() };
}

} // namespace

Effects DesktopState::key(std::string_view key)
{
    // 1-2. The focused window.
    if (!focused)
        return fail("no focused window");
    auto found = windows.find(*focused);
    if (found == windows.end())
        return fail("window not found");
    auto id = found->first;

    // 3. The caret of a text editor before the key, and 5. its reveal afterwards.
    auto before = caret_before(id, found->second);
    auto result = [&]() -> Effects {
        // 4. The key, by what the window holds.
        auto& state = found->second.state.value;
        if (auto* terminal = std::get_if<AppState::Terminal>(&state))
            return terminal_key(*terminal, id, key);
        if (auto* editor = std::get_if<AppState::Editor>(&state))
            return editor_key(*editor, id, key);
        if (auto* browser = std::get_if<AppState::Browser>(&state))
            return browser_key(*browser, id, key);
        if (auto* native = std::get_if<NativeApp>(&state))
            return native_effects(HV_TRY(native->key(id, key, clock_us)));

        auto* tab = HV_TRY(active_tab(std::get<AppState::Files>(state)));
        bool editing = tab->rename || tab->searching;
        if (key == "Enter" && tab->rename)
            return commit_rename();
        if (key == "Enter" && tab->searching) {
            // The query stays and keeps filtering.
            tab->searching = false;
            return AppEffects {};
        }
        if (key == "Escape") {
            if (!tab->rename)
                tab->query.clear();
            tab->stop_editing();
            return AppEffects {};
        }
        if ((key == "Ctrl+h" || key == "Ctrl+H") && !editing) {
            tab->show_hidden = !tab->show_hidden;
            return AppEffects {};
        }
        if (key == "Delete" && !editing)
            return files_command("move-to-trash");
        if (key == "Backspace") {
            if (tab->rename)
                drop_last(tab->rename->name);
            else if (tab->searching)
                drop_last(tab->query);
            else
                return fail("file manager has no text focus");
            return AppEffects {};
        }
        return fail(fmt::format("unsupported file manager key {}", utf8::lossy(key)));
    }();
    reveal_editor_caret(before);
    return result;
}

std::expected<void, std::string> DesktopState::text(std::string_view text)
{
    // 1. The focused window; a vanished one counts as none.
    auto found = focused ? windows.find(*focused) : windows.end();
    if (found == windows.end())
        return fail("no focused window");
    auto id = found->first;

    // 2. The caret of a text editor before the text, revealed afterwards.
    auto before = caret_before(id, found->second);
    auto result = [&]() -> std::expected<void, std::string> {
        // 3. The text, by what the window holds.
        auto& state = found->second.state.value;
        if (auto* terminal = std::get_if<AppState::Terminal>(&state))
            return insert_typed(terminal->input, terminal->cursor, typed(text, Keep::printable),
                { max_terminal_line, "invalid terminal cursor", "terminal line is full" });
        if (auto* editor = std::get_if<AppState::Editor>(&state)) {
            HV_TRY(insert_typed(editor->text, editor->cursor, typed(text, Keep::lines_and_tabs),
                { max_document, "invalid text cursor", "document is full" }));
            editor->dirty = true;
            return {};
        }
        if (auto* browser = std::get_if<AppState::Browser>(&state)) {
            auto piece = typed(text, Keep::printable);
            if (browser->address.size() + piece.size() > max_address)
                return fail("address is full");
            browser->address += piece;
            return {};
        }
        if (auto* native = std::get_if<NativeApp>(&state))
            return native->text(text);

        auto* tab = HV_TRY(active_tab(std::get<AppState::Files>(state)));
        std::string* field = tab->rename ? &tab->rename->name : tab->searching ? &tab->query : nullptr;
        if (!field)
            return fail("file manager has no text focus");
        auto piece = typed(text, Keep::printable);
        if (utf8::count(*field) + utf8::count(piece) > max_file_field_characters)
            return fail("file manager field is full");
        *field += piece;
        return {};
    }();
    reveal_editor_caret(before);
    return result;
}

Effects DesktopState::type_text(std::string_view text)
{
    if (!focused)
        return fail("no focused window");
    auto found = windows.find(*focused);
    if (found != windows.end()) {
        if (auto* native = std::get_if<NativeApp>(&found->second.state.value))
            return native_effects(HV_TRY(native->text_effects(found->first, text)));
    }
    HV_TRY(this->text(text));
    return AppEffects {};
}

std::expected<void, std::string> DesktopState::copy_text(std::string_view text)
{
    if (text.size() > max_copied_text)
        return fail("the selection is too large to copy");
    clipboard_text = std::string(text);
    return {};
}

std::expected<std::uint8_t, std::string> modifier_bits(const std::vector<std::string>& names)
{
    struct Modifier {
        std::string_view name;
        std::uint8_t bit;
    };
    static constexpr auto modifiers = std::to_array<Modifier>({
        { "ctrl", 1 }, { "control", 1 },
        { "alt", 2 }, { "option", 2 },
        { "shift", 4 },
        { "meta", 8 }, { "cmd", 8 }, { "command", 8 }, { "super", 8 },
    });
    std::uint8_t bits = 0;
    for (auto& name : names) {
        auto lower = ascii::to_lower(name);
        auto found = std::ranges::find(modifiers, std::string_view(lower), &Modifier::name);
        if (found == modifiers.end())
            return fail(fmt::format("unknown modifier {}", utf8::lossy(lower)));
        bits |= found->bit;
    }
    return bits;
}

std::string KeyboardState::apply(char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = utf8::replacement_character;
    std::string out;
    if (shift == Shift::off) {
        utf8::append(out, c);
        return out;
    }
    unicode::append_full_uppercase(out, c);
    if (shift == Shift::once)
        shift = Shift::off;
    return out;
}

} // namespace hv::applications
