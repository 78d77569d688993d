/*
 * Checks how a machine session decides whether a text field has the keyboard and which text that
 * field holds. text_entry_of gives the yes or no by going through rules in a fixed order, and
 * entry_text returns the end of the matching field's text. Both read only the session and a flag
 * for mobile, so the tests set up sessions by hand, without an environment or a kernel.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hv/environment/frame.hpp"

namespace hv::environment {
namespace {

using applications::AppState;

// A machine session whose desktop has one focused window of the application.
MachineSession with_window(std::string_view app)
{
    MachineSession machine;
    machine.desktop.home = "/home/ana";
    auto launched = machine.desktop.launch(app, "");
    // An ASSERT macro returns without a value and would not compile in a function that returns
    // one, so a failed launch is only reported here.
    EXPECT_TRUE(launched) << launched.error();
    return machine;
}

// Gives a reference into the focused window's state, so writes change the session. A window must
// be focused and hold this kind of content; std::get throws for another kind.
template <typename Content>
Content& focused_content(MachineSession& machine)
{
    return std::get<Content>(machine.desktop.windows.at(*machine.desktop.focused).state.value);
}

// Several cases set a state over a window that would answer otherwise, which shows the order of
// the rules. A terminal alone gives true, but with a custom application and no focused input the
// answer is false.
TEST(TextEntryOf, FirstRuleThatApplies)
{
    struct Case {
        const char* name;
        std::string app; // "" for a desktop without windows
        std::function<void(MachineSession&)> set;
        bool mobile;
        bool expected;
    };
    // The return type is spelled out because a lambda would otherwise return a copy of the tab,
    // and the edits in the cases below would be lost.
    auto files_tab = [](MachineSession& m) -> applications::FileTab& { return focused_content<AppState::Files>(m).tabs.at(0); };
    // The mobile flag matters for panels: "control" over a terminal ends the search with false on
    // a phone, while on a desktop the terminal underneath still answers true.
    const Case cases[] = {
        { "nothing focused", "", [](MachineSession&) { }, false, false },
        { "launcher", "", [](MachineSession& m) { m.desktop.launcher_open = true; }, true, true },
        { "search panel on a phone", "", [](MachineSession& m) { m.desktop.panel = "search"; }, true, true },
        { "search panel on a desktop", "", [](MachineSession& m) { m.desktop.panel = "search"; }, false, true },
        { "another panel on a phone", "terminal", [](MachineSession& m) { m.desktop.panel = "control"; }, true, false },
        { "another panel on a desktop falls through", "terminal", [](MachineSession& m) { m.desktop.panel = "control"; }, false, true },
        { "custom application without input", "terminal", [](MachineSession& m) { m.active_app = "app"; }, false, false },
        { "custom application with input", "", [](MachineSession& m) { m.active_app = "app"; m.focused_input = "q"; }, false, true },
        { "address bar", "files", [](MachineSession& m) { m.address_focused = true; }, false, true },
        { "visible page without input", "browser", [](MachineSession& m) { m.browser_visible = true; }, false, false },
        { "visible page with input", "browser", [](MachineSession& m) { m.browser_visible = true; m.focused_input = "q"; }, false, true },
        { "focused window gone", "terminal", [](MachineSession& m) { m.desktop.focused = 99; }, false, false },
        { "terminal", "terminal", [](MachineSession&) { }, true, true },
        { "editor", "editor", [](MachineSession&) { }, false, true },
        { "browser window", "browser", [](MachineSession&) { }, false, true },
        { "file manager", "files", [](MachineSession&) { }, false, false },
        { "file manager searching", "files", [&](MachineSession& m) { files_tab(m).searching = true; }, false, true },
        { "file manager renaming", "files", [&](MachineSession& m) { files_tab(m).rename = applications::Rename { "a", "b" }; }, false, true },
        { "file manager without tabs", "files", [](MachineSession& m) { focused_content<AppState::Files>(m).tabs.clear(); }, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MachineSession machine = c.app.empty() ? MachineSession() : with_window(c.app);
        c.set(machine);
        EXPECT_EQ(text_entry_of(machine, c.mobile), c.expected);
    }
}

TEST(EntryText, TheFieldWithTheKeyboardCutToItsLast64Characters)
{
    // Nothing has the keyboard: no text, whatever is typed somewhere.
    auto files = with_window("files");
    // The tab has a query but is not searching, so the text must stay hidden until searching is
    // set.
    focused_content<AppState::Files>(files).tabs.at(0).query = "kept";
    EXPECT_EQ(entry_text(files, false), "");
    focused_content<AppState::Files>(files).tabs.at(0).searching = true;
    EXPECT_EQ(entry_text(files, false), "kept");
    // Searching is still on, so this also shows that a rename comes before the search, and that
    // its second value is the one returned.
    focused_content<AppState::Files>(files).tabs.at(0).rename = applications::Rename { "old", "new name" };
    EXPECT_EQ(entry_text(files, false), "new name");

    // The launcher's search comes first.
    files.desktop.launcher_open = true;
    files.desktop.search = "calc";
    EXPECT_EQ(entry_text(files, false), "calc");

    // A terminal line of 100 two-byte characters keeps its last 64, whole.
    auto terminal = with_window("terminal");
    // The line has 101 characters in 201 bytes. Its last 64 characters take 128 bytes; a cut by
    // bytes would keep only 32 of them.
    std::string line = "x";
    for (int i = 0; i < 100; ++i)
        line += "\xc3\xa9";
    focused_content<AppState::Terminal>(terminal).input = line;
    std::string tail;
    for (int i = 0; i < 64; ++i)
        tail += "\xc3\xa9";
    EXPECT_EQ(entry_text(terminal, true), tail);
    // Exactly at the limit, nothing is cut.
    focused_content<AppState::Terminal>(terminal).input = std::string(64, 'a');
    EXPECT_EQ(entry_text(terminal, true), std::string(64, 'a'));
    // Stray continuation bytes are no characters: at most four bytes a character are kept.
    focused_content<AppState::Terminal>(terminal).input = std::string(100'000, '\x80');
    // The bound is 64 characters times four bytes, 256 in all, however long the run of stray bytes
    // is.
    EXPECT_EQ(entry_text(terminal, true), std::string(256, '\x80'));

    // An editor's text up to its caret; a caret inside a character stops before it.
    auto editor = with_window("editor");
    auto& document = focused_content<AppState::Editor>(editor);
    document.text = "ab\xe2\x82\xac" "cd";
    // The euro sign takes bytes 2 to 4. Carets 3 and 4 fall inside it and step back to 2, giving
    // "ab"; caret 5 is just past it and includes it. Caret 999 lies beyond the 7 bytes and counts
    // as the end.
    for (auto [caret, expected] : { std::pair<std::size_t, std::string> { 3, "ab" }, { 4, "ab" },
             { 5, "ab\xe2\x82\xac" }, { 2, "ab" }, { 999, "ab\xe2\x82\xac" "cd" }, { 0, "" } }) {
        document.cursor = caret;
        EXPECT_EQ(entry_text(editor, false), expected) << caret;
    }

    // A browser window's address; the visible page's typed value instead.
    auto browser = with_window("browser");
    focused_content<AppState::Browser>(browser).address = "site.test/a";
    EXPECT_EQ(entry_text(browser, false), "site.test/a");
    browser.browser_visible = true;
    browser.focused_input = "q";
    // The visible page now outranks the window's address. Its input "q" has no typed value yet,
    // which gives an empty text rather than falling back to the address.
    EXPECT_EQ(entry_text(browser, false), "");
    browser.browser.active_tab().fields["q"] = "typed";
    EXPECT_EQ(entry_text(browser, false), "typed");
    browser.address_focused = true;
    // The page is still visible with a typed value, so a focused address bar comes before it.
    EXPECT_EQ(entry_text(browser, false), "site.test/a");

    // A custom application has the screen: nothing.
    browser.active_app = "app";
    // The address bar, the page and focused_input are all still set, and the custom application
    // outranks them. text_entry_of can answer true for such an application, but no text is given
    // for it.
    EXPECT_EQ(entry_text(browser, false), "");
}

} // namespace
} // namespace hv::environment
