#include <gtest/gtest.h>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "hv/applications/native_launch.hpp"
#include "stand_in_app.hpp"

namespace {

namespace apps = hv::applications;
using apps::AppEffect;
using apps::AppState;
using apps::DesktopState;

// A desktop whose focused window 1 holds `content`.
template <typename Content>
DesktopState focused_on(Content content)
{
    // The window's id, its key in the map, the stacking order and the focus must all name the same
    // window. next_id is 2 so that it does not collide with window 1.
    DesktopState desktop;
    apps::Window window;
    window.id = 1;
    window.state.value = std::move(content);
    desktop.windows.emplace(1, std::move(window));
    desktop.stacking = { 1 };
    desktop.focused = 1;
    desktop.next_id = 2;
    return desktop;
}

// Gives a reference into the desktop, not a copy, so a test can both read and change the state. It
// throws if window 1 is missing or holds another kind of content, and is valid only while that
// content stays in place.
template <typename Content>
Content& content_of(DesktopState& desktop)
{
    return std::get<Content>(desktop.windows.at(1).state.value);
}

// Folds a result into one string, with "" for success, so that a table can hold expected successes
// and errors in the same column. The two overloads serve calls that return effects and calls that
// return nothing.
std::string error_of(const std::expected<apps::AppEffects, std::string>& result) { return result ? "" : result.error(); }
std::string error_of(const std::expected<void, std::string>& result) { return result ? "" : result.error(); }

TEST(Keyboard, TerminalLineEditing)
{
    // Both cursors are byte offsets into UTF-8 text. In "aé" the é takes bytes 1 and 2, so 0, 1
    // and 3 are valid positions and 2 is not.
    struct Case {
        const char* input;
        std::size_t cursor;
        const char* key;
        const char* after;
        std::size_t cursor_after;
        const char* error;
    };
    // ArrowLeft from 3 steps over both bytes of é to 1. Key names are matched exactly, so "enter"
    // is refused. A cursor inside a character or past the end is an error, and the line and cursor
    // stay as they were.
    static const Case cases[] = {
        { "aé", 3, "ArrowLeft", "aé", 1, "" },
        { "aé", 1, "ArrowRight", "aé", 3, "" },
        { "aé", 3, "ArrowRight", "aé", 3, "" },
        { "aé", 0, "ArrowLeft", "aé", 0, "" },
        { "aé", 1, "End", "aé", 3, "" },
        { "aé", 3, "Home", "aé", 0, "" },
        { "aéb", 1, "Delete", "ab", 1, "" },
        { "ab", 2, "Delete", "ab", 2, "" },
        { "aéb", 3, "Backspace", "ab", 1, "" },
        { "ab", 0, "Backspace", "ab", 0, "" },
        { "ab", 0, "enter", "ab", 0, "unsupported terminal key enter" },
        { "ab", 0, "ArrowUp", "ab", 0, "unsupported terminal key ArrowUp" },
        { "aé", 2, "Home", "aé", 2, "invalid terminal cursor" },
        { "ab", 3, "Home", "ab", 3, "invalid terminal cursor" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " " + c.key);
        auto desktop = focused_on(AppState::Terminal { .input = c.input, .cursor = c.cursor });
        auto result = desktop.key(c.key);
        EXPECT_EQ(error_of(result), c.error);
        auto& terminal = content_of<AppState::Terminal>(desktop);
        EXPECT_EQ(terminal.input, c.after);
        EXPECT_EQ(terminal.cursor, c.cursor_after);
        // None of these keys submits the line, so nothing may reach the history.
        EXPECT_TRUE(terminal.history.empty());
    }
}

TEST(Keyboard, TerminalEnterRunsTheLine)
{
    // The cursor stands inside the line and the view is scrolled back, to show that Enter takes
    // the whole line and resets both.
    auto desktop = focused_on(AppState::Terminal { .input = "ls", .cursor = 1, .scroll = 7 });
    // The second round presses Enter on the line the first one emptied: an empty line is also run
    // and also enters the history.
    for (const char* line : { "ls", "" }) {
        auto effects = desktop.key("Enter").value();
        ASSERT_EQ(effects.size(), 1u);
        auto& run = std::get<AppEffect::RunInTerminal>(effects[0].value);
        EXPECT_EQ(run.command, line);
        EXPECT_EQ(run.window, 1u);
    }
    auto& terminal = content_of<AppState::Terminal>(desktop);
    EXPECT_EQ(terminal.history, (std::vector<std::string> { "ls", "" }));
    EXPECT_EQ(terminal.input, "");
    EXPECT_EQ(terminal.cursor, 0u);
    EXPECT_EQ(terminal.scroll, 0u);
}

TEST(Keyboard, EditorMovesKeepTheColumn)
{
    // cursor and after are byte offsets, while the column that ArrowUp and ArrowDown keep is
    // counted in characters.
    struct Case {
        const char* text;
        std::size_t cursor;
        std::vector<const char*> keys;
        std::size_t after;
    };
    // In the first text the lines start at 0, 4 and 7. From 2, column 2 of "xy" is its end, 6, and
    // column 2 of "longer" is 9. A line that is too short puts the cursor at its end: in
    // "ab\n\ncd" ArrowUp from 6 lands on the empty line at 3.
    const Case cases[] = {
        { "abc\nxy\nlonger", 2, { "ArrowDown" }, 6 },
        { "abc\nxy\nlonger", 2, { "ArrowDown", "ArrowDown" }, 9 },
        { "abc\nxy\nlonger", 9, { "ArrowDown" }, 9 },      // last line
        { "abc\nxy\nlonger", 2, { "ArrowUp" }, 2 },        // first line
        { "abc\nxy\nlonger", 9, { "ArrowUp", "ArrowUp" }, 2 },
        { "é\nab", 2, { "ArrowDown" }, 4 },                // column 1 in characters
        { "ab\né", 1, { "ArrowDown" }, 5 },                // after the two-byte é
        { "ab\n\ncd", 6, { "ArrowUp" }, 3 },               // onto an empty line
        { "abc\nxy\nlonger", 5, { "Home" }, 4 },
        { "abc\nxy\nlonger", 5, { "End" }, 6 },
        { "abc\nxy\nlonger", 0, { "End" }, 3 },
        { "abc\nxy\nlonger", 13, { "Home" }, 7 },
        { "a\nb", 1, { "ArrowRight" }, 2 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.cursor));
        auto desktop = focused_on(AppState::Editor { .path = "", .text = c.text, .cursor = c.cursor, .dirty = false });
        // A move that has nowhere to go still succeeds, so the rows for the first and last line
        // pass here too.
        for (auto* key : c.keys)
            ASSERT_TRUE(desktop.key(key));
        auto& editor = content_of<AppState::Editor>(desktop);
        EXPECT_EQ(editor.cursor, c.after);
        EXPECT_FALSE(editor.dirty);
        // The caret is revealed exactly when it moved.
        EXPECT_EQ(desktop.windows.at(1).scroll.reveal.has_value(), c.after != c.cursor);
    }
}

TEST(Keyboard, EditorEditsAndSaves)
{
    auto desktop = focused_on(AppState::Editor { .path = "", .text = "ab", .cursor = 1, .dirty = false });
    auto& editor = content_of<AppState::Editor>(desktop);
    // Key names are case sensitive: the small s is the save key and fails for want of a path,
    // while the capital is not a known key at all.
    EXPECT_EQ(error_of(desktop.key("Ctrl+s")), "editor has no save path");
    EXPECT_EQ(error_of(desktop.key("Ctrl+S")), "unsupported editor key Ctrl+S");
    // The first press removes the a before the cursor and leaves "b" with the cursor at 0.
    ASSERT_TRUE(desktop.key("Backspace"));
    ASSERT_TRUE(desktop.key("Backspace")); // at 0: nothing
    EXPECT_EQ(editor.text, "b");
    EXPECT_TRUE(editor.dirty);
    ASSERT_TRUE(desktop.key("Enter"));
    EXPECT_EQ(editor.text, "\nb");
    EXPECT_EQ(editor.cursor, 1u);

    editor.path = "/n.txt";
    // Saving does not depend on unsaved changes: the file is written although dirty is already
    // false.
    editor.dirty = false;
    auto effects = desktop.key("Meta+s").value();
    ASSERT_EQ(effects.size(), 1u);
    auto& write = std::get<AppEffect::WriteFile>(effects[0].value);
    EXPECT_EQ(write.path, "/n.txt");
    EXPECT_EQ(write.contents, "\nb");
    EXPECT_EQ(write.window, 1u);
    EXPECT_FALSE(editor.dirty);

    // The cursor is placed between the two bytes of é. The key is refused and the cursor is left
    // alone, not moved to a valid place.
    editor.cursor = 1;
    editor.text = "aé";
    editor.cursor = 2;
    EXPECT_EQ(error_of(desktop.key("End")), "invalid text cursor");
    EXPECT_EQ(editor.cursor, 2u);
}

TEST(Keyboard, FileManagerFields)
{
    // A name that ends in a slash is a directory.
    auto tab = apps::FileTab::at("/d");
    tab.set_names({ "a.txt", "b/" });
    auto desktop = focused_on(AppState::Files { .tabs = { tab }, .active = 0 });
    // Points into the tabs vector, so it holds only while no tab is added or removed.
    auto& field = content_of<AppState::Files>(desktop).tabs[0];

    // While neither a search nor a rename is open there is no field to type into, so Enter, text
    // and Backspace are all refused.
    EXPECT_EQ(error_of(desktop.key("Enter")), "unsupported file manager key Enter");
    EXPECT_EQ(error_of(desktop.text("x")), "file manager has no text focus");
    EXPECT_EQ(error_of(desktop.key("Backspace")), "file manager has no text focus");
    ASSERT_TRUE(desktop.key("Ctrl+H"));
    EXPECT_TRUE(field.show_hidden);

    // A query of 60 characters takes 4 more; 5 are refused whole.
    field.searching = true;
    // 59 letters and é are 60 characters but 61 bytes; the limit of 64 counts characters.
    field.query = std::string(59, 'q') + "é";
    EXPECT_EQ(error_of(desktop.text("abcde")), "file manager field is full");
    // The literal is split because a hex escape takes all hex digits that follow, and c and d are
    // hex digits.
    EXPECT_EQ(error_of(desktop.text("ab\x01""cd")), ""); // the control character is dropped
    EXPECT_EQ(field.query, std::string(59, 'q') + "éabcd");
    EXPECT_EQ(error_of(desktop.text("z")), "file manager field is full");
    EXPECT_EQ(error_of(desktop.key("Ctrl+h")), "unsupported file manager key Ctrl+h");
    ASSERT_TRUE(desktop.key("Backspace"));
    EXPECT_EQ(field.query, std::string(59, 'q') + "éabc");
    ASSERT_TRUE(desktop.key("Enter")); // ends searching, the query stays
    EXPECT_FALSE(field.searching);
    // 63 characters are left, yet size() counts bytes: 59 + 2 + 3 = 64.
    EXPECT_EQ(field.query.size(), 64u);

    // Escape while renaming keeps the query; while only searching it empties it.
    field.rename = apps::Rename { .from = "a.txt", .name = "a.txt" };
    // With a rename and a search both open, typed text goes to the new name, and a single Escape
    // closes both.
    field.searching = true;
    ASSERT_TRUE(desktop.text("é"));
    EXPECT_EQ(field.rename->name, "a.txté");
    ASSERT_TRUE(desktop.key("Escape"));
    EXPECT_FALSE(field.rename);
    EXPECT_FALSE(field.searching);
    EXPECT_EQ(field.query.size(), 64u);
    field.searching = true;
    ASSERT_TRUE(desktop.key("Escape"));
    EXPECT_EQ(field.query, "");

    // One tab exists, so index 3 must be answered with an error before any tab is read.
    content_of<AppState::Files>(desktop).active = 3;
    EXPECT_EQ(error_of(desktop.key("Escape")), "tab not found");
    EXPECT_EQ(error_of(desktop.text("x")), "tab not found");
}

TEST(Keyboard, FileManagerRenameAndTrash)
{
    auto tab = apps::FileTab::at("/home/u/d/");
    tab.set_names({ "a.txt", "b/", "c" });
    auto desktop = focused_on(AppState::Files { .tabs = { tab }, .active = 0 });
    // Home and the folder both end in a slash here; the paths expected below show that joining
    // does not double it.
    desktop.home = "/home/u/";
    auto& field = content_of<AppState::Files>(desktop).tabs[0];

    struct Case {
        const char* name;
        const char* error;
    };
    // A name of blanks is empty once trimmed. "b" clashes with the directory "b/", so the slash is
    // left out of the comparison.
    static const Case refused[] = {
        { "  ", "that is not a usable file name" },
        { "x/y", "that is not a usable file name" },
        { "..", "that is not a usable file name" },
        { "b", "a file of that name is already here" },
    };
    for (auto& c : refused) {
        SCOPED_TRACE(c.name);
        field.rename = apps::Rename { .from = "a.txt", .name = c.name };
        EXPECT_EQ(error_of(desktop.key("Enter")), c.error);
        EXPECT_FALSE(field.rename); // the rename ended all the same
    }
    // One character over the limit of 64. The name is set directly, since typing would have been
    // refused.
    field.rename = apps::Rename { .from = "a.txt", .name = std::string(65, 'n') };
    EXPECT_EQ(error_of(desktop.key("Enter")), "that is not a usable file name");
    // Trimmed, this is the old name: nothing to do and no clash with itself, so no effects.
    field.rename = apps::Rename { .from = "a.txt", .name = " a.txt " };
    EXPECT_TRUE(desktop.key("Enter").value().empty());

    field.rename = apps::Rename { .from = "a.txt", .name = " new.txt" };
    auto effects = desktop.key("Enter").value();
    // The order matters: the folder is listed after the move, so that the listing shows the new
    // name.
    ASSERT_EQ(effects.size(), 2u);
    auto& move = std::get<AppEffect::MovePath>(effects[0].value);
    EXPECT_EQ(move.from, "/home/u/d/a.txt");
    EXPECT_EQ(move.to, "/home/u/d/new.txt");
    EXPECT_EQ(std::get<AppEffect::ListDirectory>(effects[1].value).path, "/home/u/d/");

    EXPECT_EQ(error_of(desktop.key("Delete")), "nothing is selected");
    // Index 1 is "b/" in the list; the path to trash comes without the slash.
    field.selected = 1;
    effects = desktop.key("Delete").value();
    ASSERT_EQ(effects.size(), 2u);
    auto& trash = std::get<AppEffect::TrashPath>(effects[0].value);
    EXPECT_EQ(trash.path, "/home/u/d/b");
    EXPECT_EQ(trash.trash, "/home/u/.local/share/Trash/files");
    EXPECT_EQ(trash.window, 1u);

    field.path = "/home/u/.local/share/Trash/files";
    EXPECT_EQ(error_of(desktop.key("Delete")), "that is already in the trash");
    // While the search field has the focus, Delete is no longer a command on the selected file.
    field.searching = true;
    EXPECT_EQ(error_of(desktop.key("Delete")), "unsupported file manager key Delete");
    EXPECT_EQ(error_of(desktop.files_command("upward")), "unknown file manager command upward");
}

TEST(Keyboard, BrowserAddress)
{
    auto desktop = focused_on(AppState::Browser { .address = "a.exampl" });
    // Two control characters are dropped, 0x7F and U+0085, the latter written as the bytes C2 85;
    // the rest is added at the end.
    ASSERT_TRUE(desktop.text("e/\x7F\xC2\x85x"));
    auto& browser = content_of<AppState::Browser>(desktop);
    EXPECT_EQ(browser.address, "a.example/x");
    ASSERT_TRUE(desktop.key("Backspace"));
    auto effects = desktop.key("Enter").value();
    EXPECT_EQ(std::get<AppEffect::OpenUrl>(effects.at(0).value).url, "a.example/");
    EXPECT_EQ(browser.address, "a.example/");
    EXPECT_EQ(error_of(desktop.key("Delete")), "unsupported address key Delete");

    browser.address = std::string(DesktopState::max_address - 1, 'a');
    // Text that does not fit is refused whole, not cut to the one character that would. In "b\n"
    // the newline is dropped before the length is checked, so it fits.
    EXPECT_EQ(error_of(desktop.text("bc")), "address is full");
    EXPECT_EQ(browser.address.size(), DesktopState::max_address - 1);
    ASSERT_TRUE(desktop.text("b\n"));
    EXPECT_EQ(browser.address.size(), DesktopState::max_address);
}

TEST(Keyboard, TypedTextLimitsAndFilters)
{
    auto desktop = focused_on(AppState::Terminal { .input = "ab", .cursor = 1 });
    // The terminal line drops tab, newline and escape. The newline does not run the line either,
    // hence no effects; the cursor moves past the two characters kept, from 1 to 3.
    ASSERT_TRUE(desktop.type_text("x\ty\n\x1B").value().empty());
    auto& terminal = content_of<AppState::Terminal>(desktop);
    EXPECT_EQ(terminal.input, "axyb");
    EXPECT_EQ(terminal.cursor, 3u);
    // Room for two bytes is left. "é!" needs three and is refused whole, while é alone fills the
    // line: this limit counts bytes, unlike the file manager's.
    terminal.input = std::string(DesktopState::max_terminal_line - 2, 'a');
    terminal.cursor = 0;
    EXPECT_EQ(error_of(desktop.text("é!")), "terminal line is full");
    EXPECT_EQ(terminal.cursor, 0u);
    ASSERT_TRUE(desktop.text("é"));
    EXPECT_EQ(terminal.input.size(), DesktopState::max_terminal_line);

    auto editing = focused_on(AppState::Editor { .path = "", .text = "", .cursor = 0, .dirty = false });
    // The editor keeps tab and newline but drops the carriage return, so CR LF becomes a single
    // newline. U+0001 and U+009F go too, which leaves five bytes.
    ASSERT_TRUE(editing.text("a\tb\r\nc\x01\xC2\x9F"));
    auto& editor = content_of<AppState::Editor>(editing);
    EXPECT_EQ(editor.text, "a\tb\nc");
    EXPECT_EQ(editor.cursor, 5u);
    EXPECT_TRUE(editor.dirty);
    EXPECT_EQ(editing.windows.at(1).scroll.reveal, "text");
    editor.text.assign(DesktopState::max_document, 'x');
    editor.cursor = 0;
    EXPECT_EQ(error_of(editing.text("y")), "document is full");
    // Enter inserts a newline, so it meets the same limit as typing.
    EXPECT_EQ(error_of(editing.key("Enter")), "document is full");
    // Nothing is left of this text after filtering, so it succeeds even in a full document.
    EXPECT_TRUE(editing.text("\x02"));
    EXPECT_EQ(editor.text.size(), DesktopState::max_document);
}

TEST(Keyboard, FocusErrors)
{
    DesktopState desktop;
    EXPECT_EQ(error_of(desktop.key("Enter")), "no focused window");
    EXPECT_EQ(error_of(desktop.text("a")), "no focused window");
    EXPECT_EQ(error_of(desktop.type_text("a")), "no focused window");
    // The focus now names a window that does not exist. key() reports that, while the two text
    // calls answer as if nothing had the focus.
    desktop.focused = 9;
    EXPECT_EQ(error_of(desktop.key("Enter")), "window not found");
    EXPECT_EQ(error_of(desktop.text("a")), "no focused window");
    EXPECT_EQ(error_of(desktop.type_text("a")), "no focused window");
}

TEST(Keyboard, NativeApplications)
{
    // Not used by name again, but as locals they last until the end of the test, through all calls
    // on applications of these tags.
    apps::StandInMember settings { apps::AppTag::settings, apps::testing::stand_in_member() };
    apps::StandInMember clock { apps::AppTag::clock, apps::testing::stand_in_member() };
    apps::StandInMember code { apps::AppTag::code, apps::testing::stand_in_member() };
    auto with = [](apps::AppTag tag) {
        return focused_on(apps::NativeApp::make(tag, apps::testing::StandInApp {}));
    };
    auto settings_desktop = with(apps::AppTag::settings);
    EXPECT_EQ(error_of(settings_desktop.key("Enter")), "unsupported settings key Enter");
    EXPECT_EQ(error_of(settings_desktop.text("a")), "settings has no text field");
    EXPECT_EQ(error_of(settings_desktop.type_text("a")), "settings has no text field");

    auto clock_desktop = with(apps::AppTag::clock);
    EXPECT_EQ(error_of(clock_desktop.key("Space")), "unsupported clock key Space");
    // Enter is the start button, which the clock itself answers.
    EXPECT_EQ(error_of(clock_desktop.key("Enter")), apps::unavailable_message(apps::AppTag::clock));

    // The code editor answers typing with effects: text() refuses rather than drop them.
    auto code_desktop = with(apps::AppTag::code);
    EXPECT_EQ(error_of(code_desktop.text("a")), "code answers typing with effects: type into it with type_text");
    EXPECT_EQ(error_of(code_desktop.type_text("a")), apps::unavailable_message(apps::AppTag::code));

    // Pasting into the electronics suite, which has no paste of its own, types with
    // effects rather than refusing.
    apps::StandInMember kicad { apps::AppTag::kicad, apps::testing::stand_in_member() };
    auto suite = apps::NativeApp::make(apps::AppTag::kicad, apps::testing::StandInApp {});
    EXPECT_EQ(suite.text("a").error(), "kicad answers typing with effects: type into it with type_text");
    EXPECT_EQ(suite.paste(1, "a").error(), apps::unavailable_message(apps::AppTag::kicad));
}

TEST(Keyboard, CopyTextAndNativeEffects)
{
    apps::StandInMember contacts { apps::AppTag::contacts, apps::testing::stand_in_member() };
    auto desktop = focused_on(apps::NativeApp::make(apps::AppTag::contacts, apps::testing::StandInApp {}));
    // A window that is not a native application, for the refused paste below.
    desktop.windows.emplace(2, apps::Window { .id = 2, .state = { AppState::Browser {} } });

    std::string mebibyte(DesktopState::max_copied_text, 'c');
    // Exactly the maximum is accepted. One byte more is refused, and the clipboard keeps its
    // earlier text.
    ASSERT_TRUE(desktop.copy_text(mebibyte));
    EXPECT_EQ(desktop.clipboard_text->size(), mebibyte.size());
    EXPECT_EQ(error_of(desktop.copy_text(mebibyte + "c")), "the selection is too large to copy");
    EXPECT_EQ(desktop.clipboard_text->size(), mebibyte.size());

    // Copies are settled, other effects kept in order; a paste without clipboard text
    // disappears.
    desktop.clipboard_text.reset();
    // Effects are handled in order: the paste comes before the copy and finds the clipboard still
    // empty, so it is dropped without a look at window 7, which does not exist.
    auto settled = desktop.native_effects({
        AppEffect::OpenUrl { .url = "u", .window = 1 },
        AppEffect::PasteText { .window = 7 },
        AppEffect::CopyText { .text = mebibyte },
        AppEffect::EmptyTrash {},
    });
    ASSERT_TRUE(settled);
    ASSERT_EQ(settled->size(), 2u);
    EXPECT_TRUE(std::holds_alternative<AppEffect::OpenUrl>((*settled)[0].value));
    EXPECT_TRUE(std::holds_alternative<AppEffect::EmptyTrash>((*settled)[1].value));
    EXPECT_EQ(desktop.clipboard_text, mebibyte);

    EXPECT_EQ(error_of(desktop.native_effects({ AppEffect::CopyText { .text = mebibyte + "!" } })), "the selection is too large to copy");
    // The clipboard holds text from the call above, so a paste now has to find its window. A
    // browser and a missing window get the same answer.
    EXPECT_EQ(error_of(desktop.native_effects({ AppEffect::PasteText { .window = 2 } })), "window is not a native application");
    EXPECT_EQ(error_of(desktop.native_effects({ AppEffect::PasteText { .window = 9 } })), "window is not a native application");
    // Pasting into an application without a text field fails the whole call.
    EXPECT_EQ(error_of(desktop.native_effects({ AppEffect::OpenUrl {}, AppEffect::PasteText { .window = 1 } })), "contacts has no text field");
}

TEST(Keyboard, ModifiersAndOnScreenKeyboard)
{
    // Names are matched without regard to case and combined as bits: Ctrl and Control are both 1,
    // so naming both counts once, and Cmd adds 8. Option, shift and super together give 2 + 4 + 8
    // = 14.
    EXPECT_EQ(apps::modifier_bits({ "Ctrl", "CONTROL", "Cmd" }).value(), 9);
    EXPECT_EQ(apps::modifier_bits({}).value(), 0);
    EXPECT_EQ(apps::modifier_bits({ "option", "SHIFT", "super" }).value(), 14);
    EXPECT_EQ(apps::modifier_bits({ "shift", "Hyper" }).error(), "unknown modifier hyper");

    apps::KeyboardState keyboard;
    EXPECT_EQ(keyboard.apply(U'a'), "a");
    keyboard.shift = apps::Shift::once;
    // "once" is used up by this character, while "lock" below stays on.
    EXPECT_EQ(keyboard.apply(U'a'), "A");
    EXPECT_EQ(keyboard.shift, apps::Shift::off);
    keyboard.shift = apps::Shift::lock;
    // One character can become two, which is why apply returns a string; a digit has no capital
    // and passes unchanged.
    EXPECT_EQ(keyboard.apply(U'ß'), "SS");
    EXPECT_EQ(keyboard.apply(U'1'), "1");
    EXPECT_EQ(keyboard.shift, apps::Shift::lock);
}

} // namespace
