// Browser glue: browser actions on live and parked states, the search template,
// priming, the scroll payload and the pointer point a page's scripts are given.
#include <gtest/gtest.h>

#include "browser_web.hpp"
#include "hv/environment/frame.hpp"
#include "hv/json/codec.hpp"
#include "hv/scene/scene.hpp"
#include "page_scripts.hpp"

namespace hv::environment {
namespace {

using testing::BrowserWorld;
using testing::page_of;

// Reads the active tab alone, in stored order, so comparing with a list checks the entries and
// their sequence. The list does not end at the page being shown: after a step back, the entries
// ahead of it are still there.
std::vector<std::string> history_urls(const browser::BrowserState& browser)
{
    std::vector<std::string> urls;
    for (const auto& entry : browser.active_tab().history)
        urls.push_back(entry.url);
    return urls;
}

// Tells a browser by the alternative its state variant holds, so terminals and other windows drop
// out. Ids come in the map's own order; the tests index the result only where it holds a single id
// and otherwise look at its size.
std::vector<std::uint64_t> browser_windows(const applications::DesktopState& desktop)
{
    std::vector<std::uint64_t> ids;
    for (const auto& [id, window] : desktop.windows) {
        if (std::holds_alternative<applications::AppState::Browser>(window.state.value))
            ids.push_back(id);
    }
    return ids;
}

// Takes the address stored on the window itself, not the one in the machine's browser state, so it
// works for a parked window too. The id must belong to a browser window: std::get throws for any
// other kind.
std::string address_of(const applications::DesktopState& desktop, std::uint64_t window)
{
    return std::get<applications::AppState::Browser>(desktop.windows.at(window).state.value).address;
}

struct Served : BrowserWorld {
    explicit Served(std::vector<std::string> actions = { "browser.v1", "application.v1" })
        : BrowserWorld(std::move(actions))
    {
        // Runs after the base has built the environment. That works because the registered service
        // and `site` are the same shared object, so pages added now are served. "/a" gets the
        // title "page /a", a text "body" and an input "name".
        for (const char* path : { "/a", "/b", "/c" })
            site->pages[path] = page_of(std::string("page ") + path, { "body" }, { "name" });
    }
};

TEST(BrowserGlue, TwoWindowsKeepTheirOwnHistoriesThroughFocusChanges)
{
    Served w;
    // The first action launches a browser window; the second window is launched beside it.
    ASSERT_TRUE(w.browse("navigate", "ubu", R"({"url":"http://site.test/a"})"));
    // A copy made before the second launch, so it keeps naming the first window alone while the
    // desktop changes below.
    auto first = browser_windows(w.machine("ubu").desktop);
    ASSERT_EQ(first.size(), 1u);
    // Launched on the desktop directly, so no browser action has dealt with this window yet. The
    // next navigate has to notice it, park the first window's state and start the new one with an
    // empty history; otherwise "/b" would land behind "/a".
    auto second = HV_MUST(w.machine_mut("ubu").desktop.launch("browser", "")).id;

    ASSERT_TRUE(w.browse("navigate", "ubu", R"({"url":"http://site.test/b"})"));
    {
        const auto& machine = w.machine("ubu");
        // machine.browser now belongs to the second window, and the first one's state waits in
        // browser_windows under its id. Both addresses stay readable because each window carries
        // its own.
        EXPECT_EQ(machine.active_browser_window, second);
        EXPECT_EQ(history_urls(machine.browser), (std::vector<std::string> { "http://site.test/b" }));
        ASSERT_TRUE(machine.browser_windows.contains(first[0]));
        EXPECT_EQ(history_urls(machine.browser_windows.at(first[0])), (std::vector<std::string> { "http://site.test/a" }));
        EXPECT_EQ(address_of(machine.desktop, second), "http://site.test/b");
        EXPECT_EQ(address_of(machine.desktop, first[0]), "http://site.test/a");
    }

    // Back to the first window: its own history goes on; the second one's is parked.
    ASSERT_TRUE(w.machine_mut("ubu").desktop.focus(first[0]));
    ASSERT_TRUE(w.browse("navigate", "ubu", R"({"url":"http://site.test/c"})"));
    ASSERT_TRUE(w.browse("back", "ubu"));
    const auto& machine = w.machine("ubu");
    EXPECT_EQ(machine.active_browser_window, first[0]);
    // The step back moves only the position: "/c" stays in the list while url() is "/a" again. Had
    // the parked state not been restored on the focus change, "/a" would be absent here.
    EXPECT_EQ(history_urls(machine.browser), (std::vector<std::string> { "http://site.test/a", "http://site.test/c" }));
    EXPECT_EQ(*machine.browser.url(), "http://site.test/a");
    EXPECT_EQ(history_urls(machine.browser_windows.at(second)), (std::vector<std::string> { "http://site.test/b" }));
    // A window's state lives in one place at a time: made live again, it has left the parked map.
    // A copy left behind would go stale with the next action.
    EXPECT_FALSE(machine.browser_windows.contains(first[0]));
    EXPECT_EQ(browser_windows(machine.desktop).size(), 2u);
}

TEST(BrowserGlue, TheFocusedBrowserWindowWinsElseTheNewest)
{
    Served w;
    auto& desktop = w.machine_mut("ubu").desktop;
    auto older = HV_MUST(desktop.launch("browser", "")).id;
    auto newer = HV_MUST(desktop.launch("browser", "")).id;
    // The terminal takes the focus, so no browser window has it and the choice falls to the newest
    // one. The action then focuses the window it chose, which is why the focus ends on `newer` and
    // not on the terminal.
    HV_MUST(desktop.launch("terminal", ""));
    ASSERT_TRUE(w.browse("new_tab", "ubu"));
    EXPECT_EQ(w.machine("ubu").desktop.focused, newer);

    // Now a browser window has the focus, and that outweighs age: the older window is used
    // although a newer one is open. The count of two at the end shows that neither action launched
    // another.
    ASSERT_TRUE(w.machine_mut("ubu").desktop.focus(older));
    ASSERT_TRUE(w.browse("new_tab", "ubu"));
    EXPECT_EQ(w.machine("ubu").desktop.focused, older);
    EXPECT_EQ(w.machine("ubu").active_browser_window, older);
    EXPECT_EQ(browser_windows(w.machine("ubu").desktop).size(), 2u);
}

TEST(BrowserGlue, AnUnknownOperationFailsAfterShowingTheBrowser)
{
    Served w;
    // These three fields are set to the opposite of what showing the browser leaves behind. Left
    // at their cleared values, the checks after the call would pass even if nothing had happened.
    w.machine_mut("ubu").desktop.launcher_open = true;
    w.machine_mut("ubu").address_focused = true;
    w.machine_mut("ubu").active_app = "notes";
    auto result = w.browse("frobnicate", "ubu");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "invalid");
    EXPECT_EQ(result.error().message, "unsupported browser operation");

    // The error undoes nothing: by the time the operation name is rejected, a window has been
    // launched, focused and made the active one, and the other app has been put away.
    const auto& machine = w.machine("ubu");
    auto windows = browser_windows(machine.desktop);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(machine.desktop.focused, windows[0]);
    EXPECT_EQ(machine.active_browser_window, windows[0]);
    EXPECT_TRUE(machine.browser_visible);
    EXPECT_FALSE(machine.address_focused);
    EXPECT_FALSE(machine.desktop.launcher_open);
    EXPECT_FALSE(machine.active_app);

    // An operation name differing only in case is no operation either.
    EXPECT_EQ(w.browse("Navigate", "ubu", R"({"url":"http://site.test/a"})").error().message,
        "unsupported browser operation");
}

TEST(BrowserGlue, AMachineWithoutALookUsesItsOneBrowser)
{
    // With application.v1 granted as well, "ubu" opens a window for its browser in the tests
    // above. With browser.v1 alone the page still loads and shows, but into machine.browser
    // directly, with no window, no active window id and nothing parked.
    Served w({ "browser.v1" });
    auto page = w.browse("navigate", "ubu", R"({"url":"http://site.test/a"})");
    ASSERT_TRUE(page) << page.error().message;
    EXPECT_EQ(page->find("title")->as_string(), "page /a");
    const auto& machine = w.machine("ubu");
    EXPECT_TRUE(machine.desktop.windows.empty());
    EXPECT_FALSE(machine.active_browser_window);
    EXPECT_TRUE(machine.browser_windows.empty());
    EXPECT_TRUE(machine.browser_visible);
    EXPECT_EQ(*machine.browser.url(), "http://site.test/a");
}

TEST(BrowserGlue, RefusalsAndPayloadErrors)
{
    {
        Served w({ "application.v1" });
        auto refused = w.browse("navigate", "ubu", R"({"url":"http://site.test/a"})");
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, "denied");
        EXPECT_EQ(refused.error().message, "browser interaction is not permitted");
        // A refusal comes before the browser is shown, unlike an unknown operation, which fails
        // only after a window has opened.
        EXPECT_TRUE(w.machine("ubu").desktop.windows.empty());
    }
    Served w;
    struct Case {
        const char* op;
        const char* payload;
        const char* code;
        const char* message;
    };
    // The rows share one world and none of them loads a page, so the last one finds no earlier
    // entry to go back to. A tab of -1, "0" or 1.5 is treated like a missing one, while 4 is a
    // proper index with no tab behind it and gives "not_found". The fill without a value fails on
    // its arguments before the element is looked up. "back" reads no arguments, so an array as
    // payload does not matter.
    for (const auto& c : {
             Case { "close_tab", "{}", "invalid", "tab required" },
             Case { "switch_tab", R"({"tab":-1})", "invalid", "tab required" },
             Case { "switch_tab", R"({"tab":"0"})", "invalid", "tab required" },
             Case { "switch_tab", R"({"tab":1.5})", "invalid", "tab required" },
             Case { "switch_tab", R"({"tab":4})", "not_found", "tab" },
             Case { "navigate", R"({"url":7})", "invalid", "missing string argument" },
             Case { "fill", R"({"id":"name"})", "invalid", "missing string argument" },
             Case { "click", R"({"id":"nothing"})", "not_found", "element nothing" },
             Case { "back", "[]", "not_found", "previous history entry" },
         }) {
        SCOPED_TRACE(c.op + std::string(" ") + c.payload);
        auto result = w.browse(c.op, "plain", c.payload);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, c.code);
        EXPECT_EQ(result.error().message, c.message);
    }
    // A tab given as a whole float is a tab.
    ASSERT_TRUE(w.browse("new_tab", "plain"));
    EXPECT_TRUE(w.browse("switch_tab", "plain", R"({"tab":0.0})"));
    EXPECT_EQ(w.machine("plain").browser.active, 0u);
}

TEST(BrowserGlue, ClicksFillsAndKeysFollowTheFocusedInput)
{
    Served w;
    ASSERT_TRUE(w.browse("navigate", "plain", R"({"url":"http://site.test/a"})"));
    ASSERT_TRUE(w.browse("click", "plain", R"({"id":"name"})"));
    // A click on an input succeeds by focusing it; the id is kept on the machine, not on the tab.
    EXPECT_EQ(w.machine("plain").focused_input, "name");

    auto filled = w.browse("fill", "plain", R"({"id":"name","value":"Ana"})");
    ASSERT_TRUE(filled);
    // Typed text is kept per tab under the input's id, apart from the page the site sent.
    EXPECT_EQ(w.machine("plain").browser.active_tab().fields.at("name"), "Ana");
    // The answer is the page shown, the typed value in its input.
    EXPECT_NE(json::to_text(*filled).find(R"("value":"Ana")"), std::string::npos);

    // A failed click on something that is no input clears the focus it set.
    ASSERT_FALSE(w.browse("click", "plain", R"({"id":"body"})"));
    EXPECT_FALSE(w.machine("plain").focused_input);
}

TEST(BrowserGlue, ScrollOffsetsAreWholeNumbersHeldToTheI32Range)
{
    Served w;
    ASSERT_TRUE(w.browse("navigate", "plain", R"({"url":"http://site.test/a"})"));
    struct Case {
        const char* payload;
        std::int32_t offset;
    };
    // A missing y, a string, a fraction and 1e300 all give 0, and a negative offset is raised to
    // 0. Whole numbers that are too large stop at 2147483647, the i32 maximum, even the largest
    // unsigned 64-bit value in the eighth row. Naming the pane "page" is the same as naming none.
    for (const auto& c : {
             Case { R"({"y":40})", 40 },
             Case { R"({"y":3.5})", 0 },
             Case { R"({"y":12.0})", 12 },
             Case { R"({"y":-5})", 0 },
             Case { R"({"y":1e300})", 0 },
             Case { R"({"y":"9"})", 0 },
             Case { R"({"y":99999999999})", 2'147'483'647 },
             Case { R"({"y":18446744073709551615})", 2'147'483'647 },
             Case { R"({"pane":"page","y":7})", 7 },
             Case { R"({})", 0 },
         }) {
        SCOPED_TRACE(c.payload);
        // Puts the offset at 1 before each row. A payload that was merely ignored would leave 1
        // behind, so an expected 0 proves that the offset was really written.
        ASSERT_TRUE(w.browse("scroll", "plain", R"({"y":1})"));
        ASSERT_TRUE(w.browse("scroll", "plain", c.payload));
        EXPECT_EQ(w.machine("plain").browser.active_tab().scroll_y, c.offset);
    }

    // A row scrolls sideways by x even with a pane given; the page stays where it was.
    ASSERT_TRUE(w.browse("scroll", "plain", R"({"y":30})"));
    ASSERT_TRUE(w.browse("scroll", "plain", R"({"row":"nothing","pane":"page","x":9,"y":1})"));
    EXPECT_EQ(w.machine("plain").browser.active_tab().scroll_y, 30);
}

TEST(BrowserGlue, TheSearchTemplateComesFromTheDefinition)
{
    struct Case {
        const char* metadata;
        std::string expected;
    };
    // Only a string with something besides whitespace replaces the default. The check for blanks
    // does not trim what is kept: the second row's template keeps its outer spaces. In the third
    // row the \t is a JSON escape, so the parsed text holds a real tab.
    for (const auto& c : {
             Case { R"({"search_engine":"https://find.test/?q=%s"})", "https://find.test/?q=%s" },
             Case { R"({"search_engine":"  https://find.test/?q=%s "})", "  https://find.test/?q=%s " },
             Case { R"({"search_engine":" \t "})", browser::default_search_engine() },
             Case { R"({"search_engine":""})", browser::default_search_engine() },
             Case { R"({"search_engine":5})", browser::default_search_engine() },
             Case { R"({})", browser::default_search_engine() },
         }) {
        SCOPED_TRACE(c.metadata);
        BrowserWorld w({ "browser.v1" }, testing::parse(c.metadata));
        EXPECT_EQ(w.environment.search_template(), c.expected);
        // The template is checked twice, as the environment reports it and as priming writes it
        // into a machine's browser state.
        w.environment.prime_browsers(w.id, "plain");
        EXPECT_EQ(w.machine("plain").browser.search_engine, c.expected);
    }
}

TEST(BrowserGlue, PrimingStampsTimeEntropyAndTheTemplateOnEveryState)
{
    BrowserWorld w({ "browser.v1" }, testing::parse(R"({"search_engine":"https://find.test/?q=%s"})"));
    // Moves the world off its starting tick, so that a parked clock which was never stamped would
    // differ from the tick expected below.
    ASSERT_TRUE(w.environment.kernel().advance(5000));
    auto& machine = w.machine_mut("plain");
    machine.browser.clock = 9'000'000; // ahead of the world: kept
    // The index operator creates a parked state under id 4 although no window has that id: priming
    // goes by the map's entries. The scope set here must be overwritten.
    machine.browser_windows[4].entropy_scope = "elsewhere";

    w.environment.prime_browsers(w.id, "plain");
    const auto& primed = w.machine("plain");
    std::uint64_t seed = w.environment.kernel().state().determinism.seed;
    // Priming moves a clock forward only. This one is ahead of the world and stays, while the
    // parked one is behind and takes the current tick.
    EXPECT_EQ(primed.browser.clock, 9'000'000u);
    const auto& parked = primed.browser_windows.at(4);
    EXPECT_EQ(parked.clock, w.environment.kernel().tick());
    for (const auto* state : { &primed.browser, &parked }) {
        EXPECT_EQ(state->entropy_seed, seed);
        // The scope names the machine and not the window, so live and parked states share it.
        EXPECT_EQ(state->entropy_scope, "computer/plain/browser");
        EXPECT_EQ(state->search_engine, "https://find.test/?q=%s");
    }
    // A machine without a look gets no viewport.
    EXPECT_FALSE(primed.browser.viewport);

    // A missing session or machine only ends the work.
    w.environment.prime_browsers("session-404", "plain");
    w.environment.prime_browsers(w.id, "nowhere");
}

TEST(BrowserGlue, TheLiveViewportIsTheWindowLessTheChrome)
{
    Served w;
    struct Case {
        const char* machine;
        std::pair<std::uint32_t, std::uint32_t> viewport;
    };
    for (const auto& c : { Case { "phone", { 390, 660 } }, Case { "droid", { 412, 771 } } }) {
        SCOPED_TRACE(c.machine);
        ASSERT_TRUE(w.browse("new_tab", c.machine));
        // The window became live during the action; the next priming sizes its page.
        w.environment.prime_browsers(w.id, c.machine);
        EXPECT_EQ(w.machine(c.machine).browser.viewport, c.viewport);
        // Priming again with nothing changed must leave the machine as it is, so its whole JSON
        // text is compared before and after.
        auto text = *w.machine(c.machine).json_text();
        w.environment.prime_browsers(w.id, c.machine);
        EXPECT_EQ(*w.machine(c.machine).json_text(), text);
    }

    // A desktop look measures the window's own frame in the work area.
    ASSERT_TRUE(w.browse("new_tab", "ubu"));
    w.environment.prime_browsers(w.id, "ubu");
    const auto& machine = w.machine("ubu");
    // Uses the frame the window really has within the work area of a 1280 by 800 display, not the
    // display size. The page then gets 2 less in width and 47 + 40 = 87 less in height.
    auto frame = machine.desktop.effective_frame(*machine.active_browser_window, work_area(DesktopTheme::ubuntu, 1280, 800));
    EXPECT_EQ(machine.browser.viewport, std::make_pair(frame.width - 2, frame.height - 47 - 40));
}

TEST(BrowserGlue, HoverOutsideABrowserPageReportsNothing)
{
    Served w;
    ASSERT_TRUE(w.browse("navigate", "ubu", R"({"url":"http://site.test/a"})"));
    auto window = *w.machine("ubu").active_browser_window;
    auto terminal = HV_MUST(w.machine_mut("ubu").desktop.launch("terminal", "")).id;
    // A marker value: a hover that wrote to the cursor would replace it.
    w.machine_mut("ubu").pointer_cursor = "grab";

    scene::Scene frame;
    frame.width = 800;
    frame.height = 600;
    auto area = [](std::string target, std::int32_t x) {
        scene::ScrollArea scroll;
        scroll.target = std::move(target);
        scroll.bounds = { x, 0, 100, 100 };
        return scroll;
    };
    // The first area is the page of a real browser window. The others each miss by one part: a
    // terminal's window, a pane called "pages", a negative window id. They are 100 wide and start
    // 200 apart, so x of 50, 250, 450 and 650 falls into one each, and 750 lies beyond the last,
    // which ends at 700.
    frame.scrolls = { area("window:" + std::to_string(window) + ":content:pane:page", 0),
        area("window:" + std::to_string(terminal) + ":content:pane:page", 200),
        area("window:" + std::to_string(window) + ":content:pane:pages", 400),
        area("window:-1:content:pane:page", 600) };
    for (std::int32_t x : { 50, 250, 450, 650, 750 }) {
        SCOPED_TRACE(x);
        auto cursor = w.environment.browser_hover(w.id, "ubu", frame, x, 50);
        // Two layers are checked: the call itself succeeds, and the optional cursor inside it is
        // empty.
        ASSERT_TRUE(cursor);
        // A native page shows no cursor of its own.
        EXPECT_FALSE(*cursor);
        EXPECT_EQ(w.machine("ubu").pointer_cursor, "grab");
    }
}

TEST(PageScripts, PointerPointsAreScaledByTheZoom)
{
    struct Case {
        Point page;
        std::uint16_t zoom;
        Point expected;
    };
    // The point is multiplied by 100 and divided by the zoom, so 101 at 200 is 50.5 and becomes
    // 50. Rounding goes toward zero: -101 gives -50, not -51. A zoom of 0 counts as 1, which
    // avoids dividing by zero and turns 7 into 700. At zoom 10 the extreme coordinates would grow
    // tenfold, so they are held at the i32 limits.
    for (const auto& c : {
             Case { { 101, 51 }, 200, { 50, 25 } },
             Case { { 300, 150 }, 200, { 150, 75 } },
             Case { { 101, 51 }, 100, { 101, 51 } },
             Case { { 7, 9 }, 0, { 700, 900 } },
             Case { { 7, 9 }, 1, { 700, 900 } },
             Case { { -101, 51 }, 200, { -50, 25 } },
             Case { { 2'147'483'647, -2'147'483'647 - 1 }, 10, { 2'147'483'647, -2'147'483'647 - 1 } },
         }) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(page_scripts::event_point(c.page, c.zoom), c.expected);
    }
}

TEST(PageScripts, PageTimeAdvances)
{
    struct Case {
        std::uint64_t now, last_run;
        bool active, animation;
        std::uint64_t expected;
    };
    // The elapsed time is divided by 1000 and rounded down: 10'999 - 1'000 = 9'999 gives 9. The
    // first two rows are 600'000 after dividing and are cut to 60'000, or to 250 with an
    // animation. An inactive page gets 0, and so does a last run later than now, where unsigned
    // subtraction would wrap.
    for (const auto& c : {
             Case { 600'000'000, 0, true, false, 60'000 },
             Case { 600'000'000, 0, true, true, 250 },
             Case { 600'000'000, 0, false, false, 0 },
             Case { 10'999, 1'000, true, true, 9 },
             Case { 1'000, 5'000, true, false, 0 },
         }) {
        EXPECT_EQ(page_scripts::advance_ms(c.now, c.last_run, c.active, c.animation), c.expected);
    }
}

} // namespace
} // namespace hv::environment
