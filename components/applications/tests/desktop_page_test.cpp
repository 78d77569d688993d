// The desktop's observation page, compared as JSON text, and the text walk behind it.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "hv/applications/page_text.hpp"
#include "hv/json/codec.hpp"
#include "hv/protocol/page.hpp"

namespace {

namespace apps = hv::applications;
using apps::AppState;
using apps::DesktopState;
using apps::FileTab;

// Content may be a whole AppState, taken as it is, or one of the kinds it holds, such as
// AppState::Browser, which goes into the variant inside it. if constexpr is needed because the
// branch not taken would not compile for the other sort of argument.
template <typename Content>
apps::Window window(std::uint64_t id, std::string title, Content content)
{
    apps::Window made { .id = id, .title = std::move(title), .app_id = "x" };
    if constexpr (std::is_same_v<Content, AppState>)
        made.state = std::move(content);
    else
        made.state.value = std::move(content);
    return made;
}

DesktopState with_windows(std::vector<apps::Window> windows, std::optional<std::uint64_t> focused)
{
    DesktopState desktop;
    // std::move is only a cast until emplace builds the pair, so w.id is still good as the key. An
    // id given twice keeps its first window. The stacking list is not filled in, so the pages
    // below follow from the windows and the focus alone.
    for (auto& w : windows)
        desktop.windows.emplace(w.id, std::move(w));
    desktop.focused = focused;
    return desktop;
}

// The elements of the page as their JSON text.
std::string elements(const hv::protocol::Page& page) { return hv::json::to_text(page.elements); }

std::string focus_button(std::uint64_t id, std::string_view text)
{
    // Doubled braces come out as single ones, and {0} puts the same id in two places. The text
    // goes in without JSON escaping, so a title passed here must need none; the marker character
    // is expected as plain UTF-8.
    return fmt::format(R"({{"kind":"button","id":"focus:{0}","text":"{1}","action":{{"method":"APP","url":"focus:{0}","fields":{{}}}}}})", id, text);
}

std::string button(std::string_view id, std::string_view text, std::string_view url = {})
{
    // With no url given, the button's id is its url too. The file rows pass both, because their id
    // holds a row number while the url holds the entry's name: "open:2" goes with "zeta".
    return fmt::format(R"({{"kind":"button","id":"{}","text":"{}","action":{{"method":"APP","url":"{}","fields":{{}}}}}})", id, text, url.empty() ? id : url);
}

TEST(DesktopPage, WindowButtons)
{
    DesktopState empty;
    auto page = empty.page();
    EXPECT_EQ(page.version, 1u);
    EXPECT_EQ(page.title, "Desktop");
    EXPECT_TRUE(page.elements.empty());
    EXPECT_FALSE(page.theme || page.lang);

    // Every window, whatever its desktop or state; the marker on the focused one only.
    auto hidden = window(2, "Hidden", AppState::Browser { "a" });
    hidden.minimized = true;
    auto away = window(9, "Away", AppState::Browser { "b" });
    away.workspace = 3;
    auto desktop = with_windows({ std::move(away), std::move(hidden) }, 9);
    // Window 9 was put in first, yet the button for 2 leads: the order is by id. After the buttons
    // comes the content of the focused window alone, so the address "b" appears and the hidden
    // window's "a" does not.
    EXPECT_EQ(elements(desktop.page()), "[" + focus_button(2, "Hidden") + "," + focus_button(9, "\u25CF Away")
            + R"(,{"kind":"input","id":"browser-address","label":"Address","value":"b","placeholder":"https://"}])");

    // A focused id naming no window: the buttons alone, none marked.
    desktop.focused = 5;
    EXPECT_EQ(elements(desktop.page()), "[" + focus_button(2, "Hidden") + "," + focus_button(9, "Away") + "]");
}

TEST(DesktopPage, TerminalAndEditor)
{
    // The prompt is empty, yet the input's label is expected to be "$". TextWalk below gives a
    // prompt of "$" and gets the same label.
    AppState::Terminal terminal { .input = "ls -l", .prompt = "", .transcript = {}, .history = {} };
    // An entry holds prompt, command, output, error output and exit code. This one has both
    // outputs empty, so its group has just a command and an exit line; the next one fills both and
    // gets four lines. A negative code is printed with its sign.
    terminal.transcript.push_back({ "u$", "true", "", "", -3 });
    terminal.transcript.push_back({ "u$", "cat x", "out", "err", 1 });
    auto desktop = with_windows({ window(1, "T", terminal) }, 1);
    EXPECT_EQ(elements(desktop.page()),
        "[" + focus_button(1, "\u25CF T")
            + R"(,{"kind":"group","id":"terminal-entry:0","children":[)"
              R"({"kind":"text","id":"terminal-entry:0:command","text":"u$ true"},)"
              R"({"kind":"text","id":"terminal-entry:0:exit","text":"[exit -3]"}]})"
              R"(,{"kind":"group","id":"terminal-entry:1","children":[)"
              R"({"kind":"text","id":"terminal-entry:1:command","text":"u$ cat x"},)"
              R"({"kind":"text","id":"terminal-entry:1:stdout","text":"out"},)"
              R"({"kind":"text","id":"terminal-entry:1:stderr","text":"err"},)"
              R"({"kind":"text","id":"terminal-entry:1:exit","text":"[exit 1]"}]})"
              R"(,{"kind":"input","id":"terminal-input","label":"$","value":"ls -l","placeholder":""}])");

    AppState::Editor editor { .path = "/a.txt", .text = "hi\n", .cursor = 0, .dirty = false };
    desktop = with_windows({ window(1, "E", editor) }, 1);
    auto editor_elements = [](std::string_view heading) {
        // In this raw string \n is a backslash and a letter, the JSON escape expected for the real
        // line break in the editor's text. The heading is the part that varies between the two
        // checks.
        return fmt::format(R"(,{{"kind":"heading","id":"editor-path","text":"{}","level":2}},)"
                           R"({{"kind":"input","id":"editor-text","label":"Document","value":"hi\n","placeholder":""}}])",
            heading);
    };
    EXPECT_EQ(elements(desktop.page()), "[" + focus_button(1, "\u25CF E") + editor_elements("/a.txt"));
    // The state is changed in place and nothing else moves, so the " *" after the path can come
    // only from the dirty flag.
    std::get<AppState::Editor>(desktop.windows.at(1).state.value).dirty = true;
    EXPECT_EQ(elements(desktop.page()), "[" + focus_button(1, "\u25CF E") + editor_elements("/a.txt *"));
}

TEST(DesktopPage, FileManager)
{
    auto files = [](std::vector<FileTab> tabs, std::size_t active) { return AppState { AppState::Files { std::move(tabs), active } }; };
    auto desktop = with_windows({ window(1, "F", files({}, 0)) }, 1);
    EXPECT_EQ(elements(desktop.page()), "[" + focus_button(1, "\u25CF F") + "," + button("files-newtab", "New tab") + "]");

    // An active index past the tabs: the tab buttons unmarked and "New tab" only.
    desktop = with_windows({ window(1, "F", files({ FileTab::at("/"), FileTab::at("/home/u") }, 2)) }, 1);
    // A tab is labelled with the last part of its path, "u" for "/home/u", while "/" stays as it
    // is. The index 2 is one past the last of the two tabs, so no folder heading, toolbar or
    // search box may follow.
    EXPECT_EQ(elements(desktop.page()), "[" + focus_button(1, "\u25CF F") + "," + button("files-tab:0", "/") + ","
            + button("files-tab:1", "u") + "," + button("files-newtab", "New tab") + "]");

    // At "/" with nothing before or after it in the history: no back, forward or up.
    auto toolbar = [](std::vector<std::string> ids) {
        std::string out;
        for (auto& id : ids) {
            // The ids come out in the order given, which makes the button order part of the check.
            // An id without a text here makes at() throw and fails the test, so a new toolbar
            // button needs its entry in this map.
            static const std::map<std::string, std::string> texts { { "files-back", "Back" }, { "files-forward", "Forward" },
                { "files-up", "Up" }, { "files-reload", "Reload" }, { "files-view", "View" }, { "files-sort:name", "Sort by name" },
                { "files-sort:kind", "Sort by kind" } };
            out += "," + button(id, texts.at(id));
        }
        return out;
    };
    const std::string search = R"(,{"kind":"input","id":"files-search","label":"Search this folder","value":"","placeholder":""})";
    desktop = with_windows({ window(1, "F", files({ FileTab::at("/") }, 0)) }, 1);
    EXPECT_EQ(elements(desktop.page()), "[" + focus_button(1, "\u25CF F") + "," + button("files-tab:0", "\u25CF /") + ","
            + button("files-newtab", "New tab") + R"(,{"kind":"heading","id":"files-path","text":"/","level":2})"
            + toolbar({ "files-reload", "files-view", "files-sort:name", "files-sort:kind" }) + search + "]");

    // In the middle of the history every button shows; rows are numbered as shown while
    // the marker follows the selected entry.
    auto tab = FileTab::at("//a//");
    tab.history = { "/", "//a//", "/b" };
    // Position 1 of three has a neighbour on each side, which brings both Back and Forward. The
    // path is not the root, which brings Up. Its extra slashes stay in the heading but are dropped
    // from the tab label, "a".
    tab.position = 1;
    // The selection below counts in this order, so 0 means "zeta". Shown, the names are sorted and
    // ".hidden" is left out: alpha, beta/, zeta. The marker therefore lands on row 2, not row 0.
    tab.set_names({ "zeta", ".hidden", "beta/", "alpha" });
    tab.selected = 0;
    desktop = with_windows({ window(1, "F", files({ tab }, 0)) }, 1);
    EXPECT_EQ(elements(desktop.page()), "[" + focus_button(1, "\u25CF F") + "," + button("files-tab:0", "\u25CF a") + ","
            + button("files-newtab", "New tab") + R"(,{"kind":"heading","id":"files-path","text":"//a//","level":2})"
            + toolbar({ "files-back", "files-forward", "files-up", "files-reload", "files-view", "files-sort:name", "files-sort:kind" })
            + search + "," + button("open:0", "alpha", "alpha") + "," + button("open:1", "beta/", "beta/") + ","
            + button("open:2", "\u25CF zeta", "zeta") + "]");

    // A selection hidden by the search is marked nowhere.
    tab.query = "LPH";
    // "LPH" matches the middle of "alpha" whatever the case. The one row left is numbered open:0,
    // and "zeta", still the selected entry, is not shown.
    desktop = with_windows({ window(1, "F", files({ tab }, 0)) }, 1);
    auto text = elements(desktop.page());
    EXPECT_EQ(text.find("zeta"), std::string::npos);
    EXPECT_NE(text.find(R"("id":"open:0","text":"alpha")"), std::string::npos);
    EXPECT_EQ(text.find("open:1"), std::string::npos);
}

TEST(DesktopPage, WindowPage)
{
    auto desktop = with_windows({ window(1, "A", AppState::Browser { "a" }), window(2, "B", AppState::Browser { "b" }) }, 1);
    // Kept to show that window_page works without touching the desktop: it draws window 2 as if it
    // had the focus, while the real focus stays on 1. An id with no window gives no page.
    auto before = desktop;
    EXPECT_FALSE(desktop.window_page(3));
    auto page = desktop.window_page(2);
    ASSERT_TRUE(page);
    EXPECT_EQ(elements(*page), "[" + focus_button(1, "A") + "," + focus_button(2, "\u25CF B")
            + R"(,{"kind":"input","id":"browser-address","label":"Address","value":"b","placeholder":"https://"}])");
    EXPECT_EQ(desktop, before);
    EXPECT_EQ(elements(desktop.page()), "[" + focus_button(1, "\u25CF A") + "," + focus_button(2, "B")
            + R"(,{"kind":"input","id":"browser-address","label":"Address","value":"a","placeholder":"https://"}])");
}

TEST(DesktopPage, TextWalk)
{
    using hv::json::Array;
    using hv::json::Object;
    using hv::json::Value;
    std::vector<std::string> texts;
    // The second "a" is dropped as a repeat and the label of one space as blank, which leaves a
    // single text.
    Value three(Array { Value(Object { { "text", Value("a") } }), Value(Object { { "text", Value("a") } }),
        Value(Object { { "label", Value(" ") } }) });
    hv::applications::page_text::walk(three, texts);
    EXPECT_EQ(texts, std::vector<std::string> { "a" });

    texts.clear();
    // The expected order, title, value, then children, is neither the order written here nor the
    // alphabetical one, so the walk must pick the fields by its own order.
    Value nested(Object { { "value", Value("v") }, { "children", Value(Array { Value(Object { { "text", Value("t") } }) }) },
        { "title", Value("T") } });
    hv::applications::page_text::walk(nested, texts);
    EXPECT_EQ(texts, (std::vector<std::string> { "T", "v", "t" }));

    // The page's own text: a terminal's command and exit lines, its prompt label.
    AppState::Terminal terminal { .input = "", .prompt = "$", .transcript = { { "$", "ls", "", "", 0 } }, .history = {} };
    auto desktop = with_windows({ window(1, "T", terminal) }, 1);
    // Texts are joined by line breaks, without one at the end. Ids, kinds and action urls stay
    // out, and so do the input's empty value and placeholder.
    EXPECT_EQ(hv::applications::page_text::of(desktop.page()), "\u25CF T\n$ ls\n[exit 0]\n$");
}

} // namespace
