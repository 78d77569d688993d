// Clicks, point clicks and activations by control id, and closing menus.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "apps/member.hpp"
#include "effect_text.hpp"
#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "stand_in_app.hpp"

namespace {

namespace apps = hv::applications;
using apps::AppState;
using apps::DesktopState;
using apps::testing::result_texts;
using Texts = std::vector<std::string>;

// Windows 1 to n with these contents, window 1 focused.
DesktopState desktop_of(std::vector<AppState> contents)
{
    DesktopState desktop;
    std::uint64_t id = 0;
    for (auto& content : contents) {
        ++id;
        // Window ids count from 1 and are also the stacking order, so the last content given is on
        // top although window 1 has the focus.
        desktop.windows.emplace(id, apps::Window { .id = id, .title = fmt::format("w{}", id), .state = std::move(content) });
        desktop.stacking.push_back(id);
    }
    desktop.focused = 1;
    // The next launched window gets the number after the last one, which lets tests name it in
    // advance, as "w2" in RowsAndActivation.
    desktop.next_id = id + 1;
    return desktop;
}

AppState terminal(std::string input = {}) { return { AppState::Terminal { .input = std::move(input), .prompt = "$", .transcript = {}, .history = {} } }; }
AppState editor(std::string text = {}) { return { AppState::Editor { .path = "/e.txt", .text = std::move(text), .cursor = 0, .dirty = false } }; }

// An error appears as a single text starting with "error: ". An empty list means the click
// succeeded and asked for no outside work such as reading or writing a file.
Texts error(std::string_view message) { return { fmt::format("error: {}", message) }; }

TEST(DesktopClicks, FocusIds)
{
    struct Case {
        const char* id;
        Texts result;
    };
    // The number may carry a plus sign but no minus, no trailing letters and no value past 64
    // bits: 18446744073709551616 is 2 to the power 64, one too many. 8 is well formed, so it fails
    // later, at the lookup.
    const Case cases[] = {
        { "focus:7", {} },
        { "focus:+7", {} },
        { "focus:", error("invalid window ID") },
        { "focus:+", error("invalid window ID") },
        { "focus:-1", error("invalid window ID") },
        { "focus:7x", error("invalid window ID") },
        { "focus:18446744073709551616", error("invalid window ID") },
        { "focus:8", error("window not found") },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto desktop = desktop_of({ terminal() });
        // Window 7 is added to windows but not to stacking, so focusing it must also work for a
        // window the stacking order lacks.
        desktop.windows.emplace(7, apps::Window { .id = 7, .title = "seven", .state = editor() });
        EXPECT_EQ(result_texts(desktop.click(c.id)), c.result);
        // A refused id leaves the focus on window 1.
        EXPECT_EQ(desktop.focused, c.result.empty() ? 7u : 1u);
    }

    // A window of another desktop brings its desktop with it.
    auto desktop = desktop_of({ terminal(), editor() });
    desktop.workspaces = 3;
    // The window is moved off the current workspace, so the focus click has to switch workspaces
    // before the window can be seen.
    desktop.windows.at(2).workspace = 2;
    EXPECT_EQ(result_texts(desktop.click("focus:2")), Texts {});
    EXPECT_EQ(desktop.workspace, 2u);
    EXPECT_EQ(desktop.focused, 2u);
    EXPECT_EQ(desktop.stacking.back(), 2u);
}

TEST(DesktopClicks, ScrollBars)
{
    struct Case {
        const char* name;
        // Empty means the pane has no stored offset yet, which counts as 0.
        std::optional<std::int32_t> stored;
        std::string id;
        std::int32_t stored_after;
    };
    // The id carries the pane's name, track length, thumb length and largest offset. The results
    // agree with a step of largest * thumb / (track - thumb): 900 * 100 / 900 = 100. The step is
    // at least 1 and the offset stops at the largest value. When thumb and track are equal the
    // divisor would be 0, and the click goes straight to the end.
    const Case cases[] = {
        { "a page on", std::nullopt, "pane:list:1000:100:900", 100 },
        { "and the next", 100, "pane:list:1000:100:900", 200 },
        { "negative counts as 0", -50, "pane:list:1000:100:900", 100 },
        { "past the end", 950, "pane:list:1000:100:900", 900 },
        { "thumb as long as the track", std::nullopt, "hpane:list:5:5:300", 300 },
        { "at least one", 10, "pane:list:1000:0:900", 11 },
        { "products past 32 bits", 7, "pane:list:4294967295:4294967295:2147483647", 2147483647 },
        { "a large step", 0, "pane:list:4294967295:4294967294:2147483647", 2147483647 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto desktop = desktop_of({ editor() });
        auto& scroll = desktop.windows.at(1).scroll;
        if (c.stored)
            scroll.offsets["list"] = *c.stored;
        EXPECT_EQ(result_texts(desktop.click(c.id)), Texts {});
        EXPECT_EQ(scroll.offsets.at("list"), c.stored_after);
    }

    auto desktop = desktop_of({ editor() });
    desktop.focused.reset();
    EXPECT_EQ(result_texts(desktop.click("pane:list:1000:100:900")), error("no focused window"));
    EXPECT_EQ(result_texts(desktop.click_at("pane:list:1000:100:900", 1, 1)), error("no focused window"));
    // Window 4 does not exist. A plain click reports this as having no focused window, while a
    // point click reports the missing window.
    desktop.focused = 4;
    EXPECT_EQ(result_texts(desktop.click("pane:list:1000:100:900")), error("no focused window"));
    EXPECT_EQ(result_texts(desktop.click_at("pane:list:1000:100:900", 1, 1)), error("window not found"));

    // A point click on the bar drags the thumb there and lets go.
    desktop.focused = 1;
    // The bar is vertical, so y counts and x does not: 1000 is the end of the track and gives the
    // largest offset, 900.
    EXPECT_EQ(result_texts(desktop.click_at("pane:list:1000:100:900", 0, 1000)), Texts {});
    EXPECT_EQ(desktop.windows.at(1).scroll.offsets.at("list"), 900);
    // A grab left in place would make later pointer moves go on dragging the thumb.
    EXPECT_FALSE(desktop.windows.at(1).scroll.grab);
}

TEST(DesktopClicks, ContentIds)
{
    struct Case {
        const char* name;
        AppState content;
        const char* id;
        Texts result;
    };
    // Terminal and editor ids match by prefix, so any suffix after "editor-text" passes but
    // "editor-tex" does not. A scroll id at the wrong window has its own error, and whatever
    // follows "files-" is taken as the command, even nothing.
    const Case cases[] = {
        { "terminal line", terminal(), "terminal-line", {} },
        { "terminal input", terminal(), "terminal-input", {} },
        { "terminal, editor id", terminal(), "editor-text", error("interaction does not belong to focused application") },
        { "editor text", editor(), "editor-text", {} },
        { "editor text, any suffix", editor(), "editor-text-anything", {} },
        { "editor, terminal id", editor(), "terminal-line", error("interaction does not belong to focused application") },
        { "editor, short prefix", editor(), "editor-tex", error("interaction does not belong to focused application") },
        { "browser address", AppState { AppState::Browser { "x" } }, "browser-address", {} },
        { "file manager", AppState { AppState::Files {} }, "terminal-input", error("interaction does not belong to focused application") },
        { "terminal scroll at an editor", editor(), "terminal-scroll:3", error("window is not a terminal") },
        { "no scroll position", terminal(), "terminal-scroll:", error("invalid scroll position") },
        { "a bad scroll position", terminal(), "terminal-scroll:-2", error("invalid scroll position") },
        { "an unknown files command", AppState { AppState::Files {} }, "files-nope", error("unknown file manager command nope") },
        { "files without a command", AppState { AppState::Files {} }, "files-", error("unknown file manager command ") },
        { "open alone", AppState { AppState::Files {} }, "open:", error("invalid entry") },
        { "open a letter", AppState { AppState::Files {} }, "open:x", error("invalid entry") },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto desktop = desktop_of({ c.content });
        // The copy shows that neither an accepted nor a refused id in this table alters the
        // desktop. Placing the caret takes a point click.
        auto before = desktop;
        EXPECT_EQ(result_texts(desktop.click(c.id)), c.result);
        EXPECT_EQ(desktop, before);
    }

    auto desktop = desktop_of({ terminal() });
    // Positions above 4096 are cut to 4096 and not refused.
    EXPECT_EQ(result_texts(desktop.click("terminal-scroll:99999")), Texts {});
    EXPECT_EQ(std::get<AppState::Terminal>(desktop.windows.at(1).state.value).scroll, 4096u);
    // The plus sign is part of the number and not a relative move: the result is 12, not 4108.
    EXPECT_EQ(result_texts(desktop.click("terminal-scroll:+12")), Texts {});
    EXPECT_EQ(std::get<AppState::Terminal>(desktop.windows.at(1).state.value).scroll, 12u);
    // With the focus on a missing window, the scroll id reports the window as not found, while the
    // line id reports no focused window.
    desktop.focused = 3;
    EXPECT_EQ(result_texts(desktop.click("terminal-scroll:1")), error("window not found"));
    EXPECT_EQ(result_texts(desktop.click("terminal-line")), error("no focused window"));
    desktop.focused.reset();
    EXPECT_EQ(result_texts(desktop.click("terminal-scroll:1")), error("no focused window"));

    // The save button is the save chord.
    desktop = desktop_of({ editor("hi") });
    // The content goes out as a write request naming the path and the window; the click itself
    // touches no file.
    EXPECT_EQ(result_texts(desktop.click("editor-save")), Texts { "write /e.txt w1" });
}

TEST(DesktopClicks, RowsAndActivation)
{
    auto tab = apps::FileTab::at("/d");
    // Stored in this order but shown sorted with folders first: a/, b.txt, c.txt. The number in an
    // "open:" id counts shown rows, while selected holds the stored position, so shown row 2
    // becomes stored entry 0.
    tab.set_names({ "c.txt", "a/", "b.txt" });
    tab.searching = true;
    auto desktop = desktop_of({ AppState { AppState::Files { .tabs = { tab }, .active = 0 } } });
    auto& files = std::get<AppState::Files>(desktop.windows.at(1).state.value);
    // Three rows are numbered 0 to 2, so 3 is the first number past the end.
    EXPECT_EQ(result_texts(desktop.click("open:3")), error("entry not found"));
    EXPECT_EQ(result_texts(desktop.click("open:+2")), Texts {});
    EXPECT_EQ(files.tabs[0].selected, 0u); // c.txt is shown last
    EXPECT_FALSE(files.tabs[0].searching);

    // Activation selects and opens: a folder is shown, a file launched.
    EXPECT_EQ(result_texts(desktop.activate("open:0")), Texts { "list /d/a w1 t0" });
    EXPECT_EQ(files.tabs[0].path, "/d/a");
    // Opening the folder only asks for its listing. No one answers here, so the names are put in
    // by hand before the next activation.
    files.tabs[0].set_names({ "n.txt" });
    // The file opens in a new window, which takes id 2 and the focus, and its text is asked for
    // with a read request.
    EXPECT_EQ(result_texts(desktop.activate("open:0")), Texts { "read /d/a/n.txt w2" });
    EXPECT_EQ(desktop.recents, Texts { "/d/a/n.txt" });
    EXPECT_EQ(desktop.focused, 2u);

    // A failed selection opens nothing.
    desktop.focused = 1;
    // Focus has to return to window 1 first, as the launch moved it to the new editor. The window
    // count then shows that no third window was opened.
    EXPECT_EQ(result_texts(desktop.activate("open:5")), error("entry not found"));
    EXPECT_EQ(desktop.windows.size(), 2u);
    // Only one tab exists, so an active index of 4 points at nothing and the click must report
    // that.
    files.active = 4;
    EXPECT_EQ(result_texts(desktop.click("open:0")), error("tab not found"));
    // Ids other than "open:" are activated just as if they were clicked.
    EXPECT_EQ(result_texts(desktop.activate("focus:2")), Texts {});
    EXPECT_EQ(desktop.focused, 2u);
}

TEST(DesktopClicks, CaretByPoint)
{
    // Columns are 8 pixels wide and x goes to the nearest column edge: 11 still gives column 1,
    // while 12 gives column 2, which is byte 3 because é takes two bytes. Points left of the text
    // give 0, and points far to the right give the end, 6.
    struct Case {
        std::int32_t x;
        std::size_t cursor;
    };
    // "héllo": columns start at bytes 0, 1, 3, 4, 5.
    for (auto c : { Case { 3, 0 }, Case { 4, 1 }, Case { 11, 1 }, Case { 12, 3 }, Case { -40, 0 }, Case { 2147483647, 6 } }) {
        SCOPED_TRACE(c.x);
        auto desktop = desktop_of({ terminal("héllo") });
        EXPECT_EQ(result_texts(desktop.click_at("terminal-line", c.x, 9)), Texts {});
        EXPECT_EQ(std::get<AppState::Terminal>(desktop.windows.at(1).state.value).cursor, c.cursor);
    }

    // Row and column come from the point: y 18 is row 1, x 8 is column 1, so the caret is at 3 + 1
    // = 4. A number in the id adds scrolled rows, so ":1" with y 0 gives 4 too. Text that is not a
    // number adds nothing. The largest 64-bit number must not wrap round to row 0 when the point's
    // row is added; the caret goes to the end, 8.
    struct EditorCase {
        const char* id;
        std::int32_t x, y;
        std::size_t cursor;
    };
    // "ab\ncd\nef": rows of 18 pixels, columns of 8.
    for (auto c : { EditorCase { "editor-text", 8, 18, 4 }, EditorCase { "editor-text", 100, 0, 2 }, EditorCase { "editor-text:1", 8, 0, 4 },
             EditorCase { "editor-text::1:0", 0, 18, 6 }, EditorCase { "editor-text:x:y", 8, 18, 4 }, EditorCase { "editor-textual", 8, 36, 7 },
             EditorCase { "editor-text:18446744073709551615", 8, 18, 8 } }) {
        SCOPED_TRACE(c.id);
        auto desktop = desktop_of({ editor("ab\ncd\nef") });
        EXPECT_EQ(result_texts(desktop.click_at(c.id, c.x, c.y)), Texts {});
        EXPECT_EQ(std::get<AppState::Editor>(desktop.windows.at(1).state.value).cursor, c.cursor);
    }

    // Elsewhere the ids are clicks.
    auto desktop = desktop_of({ terminal() });
    // Caret ids are handled by point only in their own kind of window; in another they are refused
    // as a click would be.
    EXPECT_EQ(result_texts(desktop.click_at("editor-text", 1, 1)), error("interaction does not belong to focused application"));
    desktop = desktop_of({ editor() });
    EXPECT_EQ(result_texts(desktop.click_at("terminal-line", 1, 1)), error("interaction does not belong to focused application"));
    desktop.focused.reset();
    // A point click needs a focused window before it looks at the id, even for "focus:1". A plain
    // click does not, so it can bring the focus back.
    EXPECT_EQ(result_texts(desktop.click_at("focus:1", 1, 1)), error("no focused window"));
    EXPECT_EQ(result_texts(desktop.click("focus:1")), Texts {});
}

TEST(DesktopClicks, NativeWindowsTakeTheirIds)
{
    apps::StandInMember calculator { apps::AppTag::calculator, apps::testing::stand_in_member() };
    auto desktop = desktop_of({ AppState { apps::NativeApp::make(apps::AppTag::calculator, apps::testing::StandInApp {}) }, editor() });
    // The refusal names the application, unlike the general message for terminals, editors and
    // file managers.
    const Texts foreign = error("interaction does not belong to the calculator");
    for (auto id : { "files-reload", "open:0", "terminal-scroll:3", "editor-text" }) {
        SCOPED_TRACE(id);
        EXPECT_EQ(result_texts(desktop.click(id)), foreign);
        EXPECT_EQ(result_texts(desktop.click_at(id, 1, 1)), foreign);
        EXPECT_EQ(result_texts(desktop.activate(id)), foreign);
    }
    // "calc:7" is the calculator's own id, so it gets past the check for foreign ids and the
    // answer comes from further on.
    EXPECT_EQ(result_texts(desktop.click("calc:7")), error("application calculator is not available in this world yet"));

    // The desktop's own ids stay the desktop's.
    desktop.windows.at(1).scroll.offsets["p"] = 0;
    // Panes scroll before the application is asked: 90 * 10 / 90 = 10 is added to the stored 0.
    EXPECT_EQ(result_texts(desktop.click("pane:p:100:10:90")), Texts {});
    EXPECT_EQ(desktop.windows.at(1).scroll.offsets.at("p"), 10);
    EXPECT_EQ(result_texts(desktop.click_at("focus:2", 1, 1)), Texts {});
    EXPECT_EQ(desktop.focused, 2u);
}

TEST(DesktopClicks, CloseMenu)
{
    DesktopState desktop;
    // These five are the menus that close_menu clears; other panels stay open, as the calendar
    // below shows.
    for (auto panel : { "app-menu", "file", "edit", "view", "format" }) {
        desktop.panel = panel;
        desktop.close_menu();
        EXPECT_FALSE(desktop.panel) << panel;
    }
    desktop.panel = "calendar";
    desktop.close_menu();
    EXPECT_EQ(desktop.panel, "calendar");
    // Closing with no panel open is allowed and changes nothing.
    desktop.panel.reset();
    desktop.close_menu();
    EXPECT_FALSE(desktop.panel);
}

} // namespace
