// The desktop panel: opening and toggling panels, the targets the panels carry out,
// their refusals, and the launcher search field's keys and text.
#include <gtest/gtest.h>

#include "browser_web.hpp"
#include "environment_fixture.hpp"
#include "hv/json/codec.hpp"

namespace hv::environment {
namespace {

using applications::DesktopState;
using applications::Notice;
using applications::ScreenState;

// One machine per look: "ubu" (Ubuntu), "mac" (macOS), "ios" (iOS) and "and"
// (Android); "mail" has the mail application installed.
struct Desk {
    // Each Desk builds a world of its own, so a test may change any state directly without
    // disturbing another test.
    Environment environment = testing::build({ {
        { "ubu", "virtual-ubuntu" },
        { "mac", "virtual-macos" },
        { "ios", "virtual-ios" },
        { "and", "virtual-android" },
        { "mail", "virtual-ubuntu", "/home/ana", {}, {}, { "editor", "files", "mail" } },
    } });
    std::string id;
    std::string machine;

    explicit Desk(std::string machine_id = "ubu")
        : machine(std::move(machine_id))
    {
        // The session spans all five machines, whichever one the Desk drives. Its grant has no
        // pixel channel, which is why the screenshot targets below answer with a denial.
        id = *environment.environment(testing::config({ "ubu", "mac", "ios", "and", "mail" }, { "application.v1", "browser.v1" }));
    }

    // There are three outcomes: an error, an empty optional when the target is not the panel's, or
    // the JSON value of a target that was carried out.
    Result<std::optional<json::Value>> act(std::string_view target)
    {
        return environment.desktop_panel_action(id, machine, "ana", target);
    }
    // The answer's compact JSON text; "none" for no panel target, the message for a
    // failure.
    std::string answer(std::string_view target)
    {
        auto result = act(target);
        if (!result)
            return result.error().code + ": " + result.error().message;
        // A target that was carried out with nothing to report holds JSON null and prints "null".
        // That differs from "none", where the panel left the target alone.
        return *result ? json::to_text(**result) : std::string("none");
    }
    // Through the shell's dispatcher, which offers every target to the panel first.
    std::string shell(std::string_view target)
    {
        // The dispatcher's answer is not optional, so "none" cannot come from here.
        auto result = environment.shell_action(id, machine, "ana", target);
        return result ? json::to_text(*result) : result.error().code + ": " + result.error().message;
    }
    // For keys and text, true means the panel took the input and false leaves it to the desktop.
    Result<bool> key(std::string_view name) { return environment.desktop_panel_key(id, machine, "ana", name); }
    Result<bool> text(std::string_view typed) { return environment.desktop_panel_text(id, machine, typed); }

    // Neither dereference is checked, so the machine must exist in the session. The reference
    // leads into the environment, so changes made through it are seen by the next call.
    MachineSession& session() { return **environment.machine_mut(id, machine); }
    DesktopState& desktop() { return session().desktop; }
    std::uint64_t open(std::string_view app, std::string_view argument = "")
    {
        // The launch only hands back its effects; the environment has to carry them out in a
        // second step.
        auto launched = *desktop().launch(app, argument);
        HV_MUST(environment.effects(id, machine, "ana", std::move(launched.effects)));
        // Just the effects were moved from, so the id is still valid to read.
        return launched.id;
    }
    // Shows a page with this address in the machine's browser.
    void visit(std::string url)
    {
        // The entry goes straight into the history and no site has to answer for it. Two visits
        // give two entries to go back through.
        browser::HistoryEntry entry;
        entry.url = std::move(url);
        protocol::Page page;
        page.title = "Example";
        entry.content = std::move(page);
        entry.status = 200;
        session().browser.commit(std::move(entry), false);
    }
};

TEST(Panel, FixedTargetsOpenAndToggle)
{
    Desk d;
    // The search panel stays open and keeps what was typed.
    EXPECT_EQ(d.answer("shell:search"), "null");
    ASSERT_TRUE(d.text("abc"));
    // This is a second name for the search panel. Unlike the notifications target below, asking
    // again does not toggle it closed.
    EXPECT_EQ(d.answer("shell:spotlight"), "null");
    EXPECT_EQ(d.desktop().panel, "search");
    EXPECT_EQ(d.desktop().search, "abc");

    // Another panel replaces it, and toggles closed again.
    EXPECT_EQ(d.answer("shell:notifications"), "null");
    EXPECT_EQ(d.desktop().panel, "notifications");
    EXPECT_EQ(d.desktop().search, "");
    EXPECT_EQ(d.answer("shell:notifications"), "null");
    EXPECT_FALSE(d.desktop().panel);

    // A panel closes the launcher; search opened from the launcher keeps its text.
    d.desktop().launcher_open = true;
    // The launcher and the search panel share one search text, which is how "te" survives the
    // change from one to the other.
    ASSERT_TRUE(d.text("te"));
    EXPECT_EQ(d.answer("shell:search"), "null");
    EXPECT_FALSE(d.desktop().launcher_open);
    EXPECT_EQ(d.desktop().search, "te");
    // The menu name is capitalised in the target but the panel is called "file". In the same way
    // the control center opens the panel "quick".
    EXPECT_EQ(d.answer("shell:menu:File"), "null");
    EXPECT_EQ(d.desktop().panel, "file");
    EXPECT_EQ(d.answer("shell:control-center"), "null");
    EXPECT_EQ(d.desktop().panel, "quick");
}

TEST(Panel, NamedPanelsOpenAtThePointer)
{
    Desk d;
    d.session().pointer_position = Point { 40, 50 };
    // The month and the overview slot are given leftover values, so the checks below show that
    // opening a panel resets both.
    d.desktop().panel_month = 7;
    d.desktop().overview.slot = 0;
    EXPECT_EQ(d.answer("shell:panel:clock"), "null");
    EXPECT_EQ(d.desktop().panel, "calendar");
    EXPECT_EQ(d.desktop().panel_at, (Point { 40, 50 }));
    EXPECT_EQ(d.desktop().panel_month, 0);
    EXPECT_TRUE(d.desktop().overview.is_default());
    // clock and calendar name the same panel. The second call therefore toggles closed what the
    // first one opened, and the remembered position goes with it.
    EXPECT_EQ(d.answer("shell:panel:calendar"), "null");
    EXPECT_FALSE(d.desktop().panel);
    EXPECT_FALSE(d.desktop().panel_at);

    // Power opens over the launcher, which comes back when it is dismissed.
    d.desktop().launcher_open = true;
    EXPECT_EQ(d.answer("shell:panel:power"), "null");
    EXPECT_TRUE(d.desktop().launcher_open);
    // The flag records that the launcher lies under the panel. Dismissing then removes just the
    // upper layer and clears the flag.
    EXPECT_TRUE(d.desktop().panel_over_launcher);
    EXPECT_EQ(d.answer("shell:dismiss"), "null");
    EXPECT_FALSE(d.desktop().panel);
    EXPECT_TRUE(d.desktop().launcher_open);
    EXPECT_FALSE(d.desktop().panel_over_launcher);

    // Any other panel closes the launcher.
    EXPECT_EQ(d.answer("shell:panel:go"), "null");
    EXPECT_FALSE(d.desktop().launcher_open);
    // Panel names are matched by case, so "Power" is refused where "power" opened. The prefix
    // already claims the target for the panel, so this is an error and not "none".
    EXPECT_EQ(d.answer("shell:panel:Power"), "invalid: unknown shell panel");
}

TEST(Panel, UnknownTargetsAreNoPanelTargets)
{
    Desk d;
    // A matching beginning is not enough: "shell:searchx" goes on after a known target,
    // "shell:menu:file" differs in case and "shell:month" lacks its step.
    for (auto target : { "shell:launch:files", "shell:home", "shell:searchx", "shell:menu:file", "shell:month", "files-up" })
        EXPECT_EQ(d.answer(target), "none") << target;
    // Nothing is looked up for them: not even the machine.
    EXPECT_FALSE(*d.environment.desktop_panel_action(d.id, "nowhere", "ana", "shell:home"));
}

TEST(Panel, Refusals)
{
    struct Case {
        const char* target;
        const char* expected;
    };
    // Several entries sit just past a limit: 4294967296 is one more than an unsigned 32-bit number
    // holds, and 256 one more than a byte. Others show the order of the checks: moving to desktop
    // "x" fails on the number, while moving to 1 gets further and fails for want of a window. A
    // well-formed index with nothing behind it is not_found; a malformed one is invalid.
    const Case cases[] = {
        { "shell:home-page:+", "invalid: invalid home screen page" },
        { "shell:home-page:-1", "invalid: invalid home screen page" },
        { "shell:home-page:", "invalid: invalid home screen page" },
        { "shell:home-page:4294967296", "invalid: invalid home screen page" },
        { "shell:month:later", "invalid: unknown month interaction" },
        { "shell:set:volume", "invalid: system level requires a value" },
        { "shell:set:volume:256", "invalid: invalid system level" },
        { "shell:set:volume:-1", "invalid: invalid system level" },
        { "shell:set:loudness:5", "invalid: unknown system level loudness" },
        { "shell:toggle:radio", "invalid: unknown system switch radio" },
        { "shell:workspace:two", "invalid: invalid desktop" },
        { "shell:workspace:move:x", "invalid: invalid desktop" },
        { "shell:workspace:move:1", "invalid: no window to move" },
        { "shell:workspace:5", "invalid: no such desktop" },
        { "shell:workspace:close", "invalid: the last desktop cannot be closed" },
        { "shell:power:sleep", "invalid: unknown power action" },
        { "shell:terminal:clear", "invalid: no terminal" },
        { "shell:recents:select", "invalid: Recents is not open" },
        { "shell:bookmarks", "invalid: unknown bookmark interaction" },
        { "shell:bookmark:open:x", "invalid: unknown bookmark interaction" },
        { "shell:bookmark:open:0", "not_found: bookmark" },
        { "shell:bookmark", "invalid: an empty page cannot be saved" },
        { "shell:notice:x", "invalid: invalid notice" },
        { "shell:notice:0", "not_found: notice" },
        { "shell:share:sms", "invalid: nothing here can receive a share" },
        { "shell:share:mail", "not_found: no application to share with" },
        { "shell:share", "not_found: no application to share with" },
        { "shell:download", "invalid: there is no page to save" },
        { "shell:zoom:in", "invalid: no page to zoom" },
        { "shell:save", "invalid: no focused window" },
        { "shell:screenshot", "denied: pixel capture is not permitted" },
    };
    for (const auto& c : cases) {
        // A new Desk for each case, since a refused target may already have changed something,
        // such as closing a panel.
        Desk d;
        EXPECT_EQ(d.answer(c.target), c.expected) << c.target;
    }
}

TEST(Panel, HomeScreenPages)
{
    Desk ubuntu;
    ubuntu.desktop().launcher_open = true;
    EXPECT_EQ(ubuntu.answer("shell:home-page:+2"), R"({"page":2})");
    EXPECT_EQ(ubuntu.desktop().home_page, 2u);
    // On this desktop look the launcher stays open while its page changes. On the phone below the
    // same target closes the launcher and the panel and empties the search text.
    EXPECT_TRUE(ubuntu.desktop().launcher_open);

    Desk phone("ios");
    phone.desktop().launcher_open = true;
    phone.desktop().panel = "quick";
    phone.desktop().search = "x";
    // This is the largest page number accepted, 2 to the power of 32 minus 1; the next one up is
    // among the refusals.
    EXPECT_EQ(phone.answer("shell:home-page:4294967295"), R"({"page":4294967295})");
    EXPECT_FALSE(phone.desktop().launcher_open);
    EXPECT_FALSE(phone.desktop().panel);
    EXPECT_EQ(phone.desktop().search, "");
}

TEST(Panel, CalendarMonthStaysWithinAHundredYears)
{
    struct Case {
        std::int32_t start;
        const char* step;
        const char* expected;
    };
    // The range is 1200 months each way, 12 times 100 years: 1199 steps to 1200, and 1200 stays
    // there. In the last two cases the step would overflow a 32-bit integer, so the start has to
    // be brought into range, or widened, before the step is applied.
    const Case cases[] = {
        { 0, "next", R"({"month":1})" },
        { 1200, "next", R"({"month":1200})" },
        { -1200, "prev", R"({"month":-1200})" },
        { 1199, "next", R"({"month":1200})" },
        { 5, "today", R"({"month":0})" },
        // A month from a stored desktop outside the range comes back into it.
        { std::numeric_limits<std::int32_t>::max(), "next", R"({"month":1200})" },
        { std::numeric_limits<std::int32_t>::min(), "prev", R"({"month":-1200})" },
    };
    for (const auto& c : cases) {
        Desk d;
        d.desktop().panel_month = c.start;
        EXPECT_EQ(d.answer(std::string("shell:month:") + c.step), c.expected) << c.start << " " << c.step;
    }
}

TEST(Panel, QuickSettings)
{
    Desk d;
    d.desktop().panel = "file";
    // The answer holds the new state: wifi starts on and turns off, airplane mode starts off and
    // turns on.
    EXPECT_EQ(d.answer("shell:toggle:wifi"), R"({"setting":"wifi","value":false})");
    EXPECT_FALSE(d.desktop().panel); // an application menu closes
    EXPECT_EQ(d.answer("shell:toggle:airplane_mode"), R"({"setting":"airplane_mode","value":true})");
    // 150 fits a byte, so it is accepted and lowered to 100. 256 does not fit and is refused
    // outright, as the refusals show.
    EXPECT_EQ(d.answer("shell:set:volume:+150"), R"({"setting":"volume","value":100})");
    EXPECT_EQ(d.answer("shell:set:brightness:7"), R"({"setting":"brightness","value":7})");
    EXPECT_EQ(d.desktop().settings.brightness, 7);
}

TEST(Panel, WorkspacesAndPower)
{
    Desk d;
    auto editor = d.open("editor");
    // A new desktop becomes the current one at once. The editor stays behind on desktop 0, and
    // going back there gives it the focus again.
    EXPECT_EQ(d.answer("shell:workspace:new"), R"({"workspace":1})");
    EXPECT_EQ(d.answer("shell:workspace:0"), R"({"workspace":0})");
    EXPECT_EQ(d.desktop().focused, editor);
    // The window that moves is the focused one, so this relies on the editor having regained the
    // focus just before.
    EXPECT_EQ(d.answer("shell:workspace:move:+1"), R"({"workspace":1})");
    EXPECT_EQ(d.desktop().windows.at(editor).workspace, 1u);
    // Two desktops exist at this point, so one may be closed. With a single desktop left the same
    // target is refused.
    EXPECT_EQ(d.answer("shell:workspace:close"), R"({"workspace":0})");
    EXPECT_EQ(d.desktop().workspaces, 1u);

    d.desktop().panel = "power";
    EXPECT_EQ(d.answer("shell:power:lock"), "null");
    EXPECT_EQ(d.desktop().screen, ScreenState::locked);
    EXPECT_FALSE(d.desktop().panel);
    EXPECT_EQ(d.answer("shell:power:unlock"), "null");
    EXPECT_EQ(d.desktop().screen, ScreenState::active);
    // A restart must empty the windows, the stacking order and the focus together; an id left in
    // either of the last two would name a window that is gone. It ends on the locked screen, not
    // the active one.
    EXPECT_EQ(d.answer("shell:power:restart"), "null");
    EXPECT_TRUE(d.desktop().windows.empty());
    EXPECT_TRUE(d.desktop().stacking.empty());
    EXPECT_FALSE(d.desktop().focused);
    EXPECT_EQ(d.desktop().screen, ScreenState::locked);
    EXPECT_EQ(d.answer("shell:power:shutdown"), "null");
    EXPECT_EQ(d.desktop().screen, ScreenState::off);

    // An unknown action still closed the panel first.
    d.desktop().launcher_open = true;
    EXPECT_EQ(d.answer("shell:power:nap"), "invalid: unknown power action");
    EXPECT_FALSE(d.desktop().launcher_open);
}

TEST(Panel, DesktopGroupsAndTerminal)
{
    Desk d;
    auto terminal = d.open("terminal");
    auto& content = std::get<applications::AppState::Terminal>(d.desktop().windows.at(terminal).state.value);
    content.transcript.push_back({});
    content.scroll = 3;
    d.desktop().panel = "edit";
    EXPECT_EQ(d.answer("shell:terminal:clear"), "null");
    // The state is fetched again because an action may put a new value in the window, which would
    // leave the earlier reference stale.
    const auto& cleared = std::get<applications::AppState::Terminal>(d.desktop().windows.at(terminal).state.value);
    EXPECT_TRUE(cleared.transcript.empty());
    EXPECT_EQ(cleared.scroll, 0u);
    EXPECT_FALSE(d.desktop().panel);

    // Opening the editor takes the focus. The terminal window still exists, but the target acts on
    // the focused window alone and does not search for a terminal.
    d.open("editor");
    EXPECT_EQ(d.answer("shell:terminal:clear"), "invalid: the focused window is not a terminal");

    EXPECT_EQ(d.answer("shell:group:Games"), "null");
    EXPECT_EQ(d.desktop().library_group, "Games");
    // Naming the group that is already open closes it, and the empty name further down closes
    // whichever group is open.
    EXPECT_EQ(d.answer("shell:group:Games"), "null");
    EXPECT_FALSE(d.desktop().library_group);
    d.desktop().library_group = "Tools";
    EXPECT_EQ(d.answer("shell:group:"), "null");
    EXPECT_FALSE(d.desktop().library_group);

    d.desktop().panel = "quick";
    // Showing the desktop minimizes both the terminal and the editor, so no window is left to hold
    // the focus.
    EXPECT_EQ(d.answer("shell:desktop"), "null");
    EXPECT_FALSE(d.desktop().focused);
    EXPECT_FALSE(d.desktop().panel);
    for (const auto& [id, window] : d.desktop().windows)
        EXPECT_TRUE(window.minimized) << id;
}

TEST(Panel, NoticesAndBookmarks)
{
    Desk d;
    d.desktop().notify("mail", "New mail", "hello", std::nullopt);
    d.desktop().notify("files", "Saved", "a.txt", std::nullopt);
    // New notices go to the front, so index 1 is the older "New mail". A leading plus sign is
    // accepted and does not make the index relative.
    EXPECT_EQ(d.answer("shell:notice:+1"), "null");
    EXPECT_TRUE(d.desktop().notifications[1].seen);
    EXPECT_FALSE(d.desktop().notifications[0].seen);
    EXPECT_EQ(d.answer("shell:notifications:seen"), "null");
    EXPECT_TRUE(d.desktop().notifications[0].seen);

    d.visit("http://site.test/a");
    EXPECT_EQ(d.answer("shell:bookmark"), R"({"bookmarked":true})");
    ASSERT_EQ(d.desktop().bookmarks.size(), 1u);
    EXPECT_EQ(d.desktop().bookmarks[0].title, "Example");
    EXPECT_EQ(d.desktop().bookmarks[0].url, "http://site.test/a");
    // The shown page's address is already saved, so the toggle takes the bookmark out again.
    EXPECT_EQ(d.answer("shell:bookmark:toggle"), R"({"bookmarked":false})");
    EXPECT_TRUE(d.desktop().bookmarks.empty());
    // The list is empty by now: "+0" is a well-formed index with no bookmark behind it, hence
    // not_found rather than invalid.
    EXPECT_EQ(d.answer("shell:bookmark:open:+0"), "not_found: bookmark");
}

TEST(Panel, OpeningABookmarkNavigatesTheBrowser)
{
    testing::BrowserWorld w;
    w.site->pages["/second"] = testing::page_of("Second page", { "body" });
    auto& desktop = w.machine_mut("ubu").desktop;
    ASSERT_TRUE(desktop.bookmark("First", "http://site.test/first"));
    ASSERT_TRUE(desktop.bookmark("Second", "http://site.test/second"));
    // Bookmarks keep the order in which they were saved, so index 1 is "Second". Notices count the
    // other way, with the newest at 0.
    auto opened = w.environment.desktop_panel_action(w.id, "ubu", "agent", "shell:bookmark:open:1");
    ASSERT_TRUE(opened) << opened.error().message;
    ASSERT_TRUE(*opened);
    ASSERT_TRUE((*opened)->find("title"));
    EXPECT_EQ((*opened)->find("title")->as_string(), "Second page");
    // Opening a bookmark also brings the browser into view; nothing in this test did so
    // beforehand.
    EXPECT_TRUE(w.machine("ubu").browser_visible);
    EXPECT_EQ(*w.machine("ubu").browser.url(), "http://site.test/second");
}

TEST(Panel, DownloadAndZoomActOnTheShownPage)
{
    testing::BrowserWorld w;
    w.site->pages["/doc"] = testing::page_of("Doc", { "body" });
    ASSERT_TRUE(w.browse("navigate", "ubu", R"({"url":"http://site.test/doc"})"));
    // The optional is dereferenced without a check, so this helper may be used with panel targets
    // only. On failure it gives the message without the error code that Desk::answer puts in
    // front.
    auto panel = [&](std::string_view target) {
        auto result = w.environment.desktop_panel_action(w.id, "ubu", "agent", target);
        return result ? json::to_text(**result) : result.error().message;
    };
    // The zoom target closes the menu it was chosen from, just as a quick setting closes an open
    // application menu.
    w.machine_mut("ubu").desktop.panel = "view";
    EXPECT_EQ(panel("shell:zoom:in"), R"({"zoom":115})");
    EXPECT_FALSE(w.machine("ubu").desktop.panel);
    EXPECT_EQ(panel("shell:zoom:reset"), R"({"zoom":100})");
    EXPECT_EQ(panel("shell:zoom:sideways"), "unknown zoom step sideways");

    // The answer is null on success, so the new entry in the download list is what shows that it
    // worked.
    EXPECT_EQ(panel("shell:download"), "null");
    const auto& downloads = w.machine("ubu").desktop.downloads;
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].url, "http://site.test/doc");
}

TEST(Panel, LauncherThroughTheKeyboard)
{
    // Typed text and keys reach the launcher's search field before any window.
    testing::BrowserWorld w;
    w.machine_mut("ubu").desktop.launcher_open = true;
    // This goes in as a keyboard action, through the full path. Text beyond 1024 bytes is dropped
    // and the action still succeeds.
    ASSERT_TRUE(w.act("keyboard.v1", "type", "ubu", R"({"text":")" + std::string(2000, 'x') + R"("})"));
    EXPECT_EQ(w.machine("ubu").desktop.search, std::string(1024, 'x'));
    // The field is full at this point, so without clearing it there would be no room for the next
    // text.
    w.machine_mut("ubu").desktop.search.clear();
    ASSERT_TRUE(w.act("keyboard.v1", "type", "ubu", R"({"text":"TERM"})"));
    auto entered = w.act("keyboard.v1", "key", "ubu", R"({"key":"Enter"})");
    ASSERT_TRUE(entered) << entered.error().message;
    EXPECT_EQ(json::to_text(*entered), "null");
    const auto& desktop = w.machine("ubu").desktop;
    ASSERT_TRUE(desktop.focused);
    // "TERM" found the terminal regardless of case. Launching also closes the launcher and empties
    // the search text for next time.
    EXPECT_EQ(desktop.windows.at(*desktop.focused).app_id, "terminal");
    EXPECT_FALSE(desktop.launcher_open);
    EXPECT_EQ(desktop.search, "");
}

TEST(Panel, PhoneBackGoesBackInTheBrowserFirst)
{
    Desk d("ios");
    d.open("browser");
    // The window was opened on the desktop state directly. The sync makes browser_visible agree
    // with it, which the back step depends on.
    ASSERT_TRUE(d.environment.sync_desktop_visibility(d.id, "ios"));
    d.visit("http://site.test/a");
    d.visit("http://site.test/b");
    ASSERT_TRUE(d.session().browser_visible);
    auto back = d.act("shell:mobile-back");
    ASSERT_TRUE(back) << back.error().message;
    // The two visits are at positions 0 and 1, so one step back lands on 0, the page /a.
    EXPECT_EQ(d.session().browser.active_tab().position, 0u);
    EXPECT_EQ(*d.session().browser.url(), "http://site.test/a");
}

TEST(Panel, Recents)
{
    Desk d("ios");
    auto first = d.open("editor");
    auto second = d.open("terminal");
    d.desktop().panel = "overview";

    // With two windows the slots are 0 and 1, and -1 stands for none. 5 and -2 are numbers without
    // a card, while 2147483648 is one more than a signed 32-bit integer holds and is refused as
    // unreadable.
    EXPECT_EQ(d.answer("shell:recents:slot:5"), "invalid: no such Recents slot");
    EXPECT_EQ(d.answer("shell:recents:slot:-2"), "invalid: no such Recents slot");
    EXPECT_EQ(d.answer("shell:recents:slot:2147483648"), "invalid: invalid Recents slot");
    EXPECT_EQ(d.answer("shell:recents:swipe"), "invalid: unknown Recents control");

    // The focused window's card is centred until a slot is chosen; slot -1 centres none.
    EXPECT_EQ(d.answer("shell:recents:select"), "null");
    EXPECT_TRUE(d.desktop().overview.select);
    EXPECT_EQ(d.answer("shell:recents:slot:-1"), "null");
    EXPECT_EQ(d.desktop().overview.slot, -1);
    // Choosing a slot turns Select off, so it has to be switched on again for the newly centred
    // card.
    EXPECT_FALSE(d.desktop().overview.select);
    EXPECT_EQ(d.answer("shell:recents:select"), "invalid: no application card is centred");
    EXPECT_EQ(d.answer("shell:recents:screenshot"), "invalid: no application card is centred");
    EXPECT_EQ(d.answer("shell:recents:slot:0"), "null");
    EXPECT_EQ(d.answer("shell:recents:select"), "null");
    // A centred card is captured (this session may not take pixels).
    EXPECT_EQ(d.answer("shell:recents:screenshot"), "denied: pixel capture is not permitted");

    // Clearing closes all the windows and the overview itself, and puts the slot and Select back
    // to their defaults.
    EXPECT_EQ(d.answer("shell:recents:clear"), "null");
    EXPECT_FALSE(d.desktop().windows.contains(first));
    EXPECT_FALSE(d.desktop().windows.contains(second));
    EXPECT_FALSE(d.desktop().panel);
    EXPECT_TRUE(d.desktop().overview.is_default());

    d.desktop().panel = "overview";
    EXPECT_EQ(d.answer("shell:recents:clear"), "invalid: there are no recent applications");
    // Slot -1 was accepted above while there were cards; with none left even that is refused.
    EXPECT_EQ(d.answer("shell:recents:slot:-1"), "invalid: no such Recents slot");
}

TEST(Panel, PhoneBack)
{
    Desk d("ios");
    d.desktop().launcher_open = true;
    // The launcher is the topmost thing to leave, so back closes it before it touches any window.
    EXPECT_EQ(d.answer("shell:mobile-back"), "null");
    EXPECT_FALSE(d.desktop().launcher_open);

    // A file manager goes up a folder until it stands at the root.
    auto files = d.open("files", "/home/ana");
    // Each press goes up one folder: /home/ana, then /home, then /.
    EXPECT_EQ(d.answer("shell:mobile-back"), "null");
    EXPECT_EQ(d.desktop().windows.at(files).state.file_path(), "/home");
    EXPECT_EQ(d.answer("shell:mobile-back"), "null");
    EXPECT_EQ(d.desktop().windows.at(files).state.file_path(), "/");
    EXPECT_EQ(d.desktop().focused, files);
    // At the root there is no folder to go up to, so back leaves the window instead. It is
    // minimized and loses the focus but is not closed.
    EXPECT_EQ(d.answer("shell:mobile-back"), "null");
    EXPECT_FALSE(d.desktop().focused);
    EXPECT_TRUE(d.desktop().windows.at(files).minimized);
}

TEST(Panel, SearchFieldKeepsAtMost1024Bytes)
{
    Desk d;
    EXPECT_FALSE(*d.text("x")); // no search field: the desktop takes it
    d.desktop().launcher_open = true;
    // The answer is true although 976 of the 2000 bytes were dropped: it says the field took the
    // text, not that all of it fitted.
    EXPECT_TRUE(*d.text(std::string(2000, 'a')));
    EXPECT_EQ(d.desktop().search, std::string(1024, 'a'));

    // Control characters are skipped; a character that does not fit ends the text.
    d.desktop().search = std::string(1021, 'a');
    // The field has 3 bytes free. The tab, 0x7f and the two-byte control character are skipped and
    // b brings it to 1022. The euro sign needs 3 bytes and would make 1025, so the text ends there
    // and the c, which would have fitted, is not added. The literal is split before c because c is
    // a hex digit and would otherwise join the escape.
    EXPECT_TRUE(*d.text("\tb\x7f\xc2\x85\xe2\x82\xac" "c"));
    EXPECT_EQ(d.desktop().search, std::string(1021, 'a') + "b");
    // This character is 2 bytes long and fills the field exactly, from 1022 to 1024.
    EXPECT_TRUE(*d.text("\xc3\xa9"));
    EXPECT_EQ(d.desktop().search, std::string(1021, 'a') + "b\xc3\xa9");
    EXPECT_EQ(d.desktop().search.size(), 1024u);
}

TEST(Panel, SearchFieldKeys)
{
    Desk d;
    EXPECT_FALSE(*d.key("a"));
    d.desktop().panel = "search";
    // The second character takes two bytes, so removing a single byte would leave broken UTF-8
    // behind.
    d.desktop().search = "h\xc3\xa9";
    // Other keys are swallowed and change nothing.
    EXPECT_TRUE(*d.key("ArrowLeft"));
    EXPECT_TRUE(*d.key("Ctrl+a"));
    EXPECT_EQ(d.desktop().search, "h\xc3\xa9");
    EXPECT_EQ(d.desktop().panel, "search");
    // Backspace takes one whole character.
    EXPECT_TRUE(*d.key("Backspace"));
    EXPECT_EQ(d.desktop().search, "h");
    EXPECT_TRUE(*d.key("Backspace"));
    // The field is already empty here, yet the key is still taken and does not fall through to the
    // desktop.
    EXPECT_TRUE(*d.key("Backspace"));
    EXPECT_EQ(d.desktop().search, "");
    // Escape closes the field and the launcher.
    d.desktop().search = "q";
    d.desktop().launcher_open = true;
    EXPECT_TRUE(*d.key("Escape"));
    EXPECT_FALSE(d.desktop().panel);
    EXPECT_FALSE(d.desktop().launcher_open);
    EXPECT_EQ(d.desktop().search, "");
    // With the field closed there is nothing left to take the key, so the same Escape now goes to
    // the desktop.
    EXPECT_FALSE(*d.key("Escape"));

    // A desktop look's other panels let keys through; a phone's keep them.
    d.desktop().panel = "quick";
    EXPECT_FALSE(*d.key("a"));
    EXPECT_FALSE(*d.text("a"));
    Desk phone("ios");
    EXPECT_FALSE(*phone.key("a"));
    phone.desktop().panel = "quick";
    EXPECT_TRUE(*phone.key("a"));
    EXPECT_TRUE(*phone.text("a"));
    // The text was taken but not stored, since the quick panel has no search field.
    EXPECT_EQ(phone.desktop().search, "");
}

TEST(Panel, NoticeThatNamesANoticeEndsNestingTooDeeply)
{
    Desk d;
    // A notice naming itself, and two naming each other, as an imported desktop may hold.
    d.desktop().notify("a", "loop", "", "shell:notice:0");
    // A notice's action is dispatched like any other target, so a notice that names itself would
    // recurse without end if the depth were not limited.
    EXPECT_EQ(d.shell("shell:notice:0"), "invalid: actions nest too deeply");
    // The notice is marked seen although its action failed.
    EXPECT_TRUE(d.desktop().notifications[0].seen);
    // The new notice goes to the front and pushes the first one to index 1. Its action
    // "shell:notice:1" therefore names the older notice, and the next line points that one back at
    // index 0.
    d.desktop().notify("b", "pair", "", "shell:notice:1");
    d.desktop().notifications[1].action = "shell:notice:0";
    EXPECT_EQ(d.answer("shell:notice:1"), "invalid: actions nest too deeply");

    // The depth is given back: a notice's action runs as usual afterwards.
    d.desktop().notify("c", "open", "", "shell:notifications");
    // Index 0 is now the newest notice, whose action opens the notifications panel.
    EXPECT_EQ(d.answer("shell:notice:0"), "null");
    EXPECT_EQ(d.desktop().panel, "notifications");
    d.desktop().notify("d", "page", "", "shell:home-page:3");
    // The answer of a notice is that of its action, here the page it turned to.
    EXPECT_EQ(d.shell("shell:notice:0"), R"({"page":3})");
}

TEST(Panel, Gestures)
{
    struct Case {
        const char* machine;
        std::optional<std::string> panel;
        bool launcher;
        const char* gesture;
        const char* answer;
        std::optional<std::string> panel_after;
        bool launcher_after;
    };
    // Going home undoes one thing at a time: with the launcher or the calendar open it turns to
    // page 0, with the quick panel it just closes that, and otherwise it minimizes the windows. A
    // second pull on the open notifications goes on to the quick panel on Android but changes
    // nothing on iOS.
    const Case cases[] = {
        { "ios", {}, true, "home", R"({"page":0})", {}, false },
        { "ubu", {}, true, "home", R"({"page":0})", {}, true },
        { "ios", {}, false, "home", "null", {}, false },
        { "ios", "quick", false, "home", "null", {}, false },
        { "ios", "calendar", false, "home", R"({"page":0})", {}, false },
        { "ios", "power", false, "home", "null", {}, false },
        { "ios", "overview", false, "overview", "null", "overview", false },
        { "ios", {}, false, "overview", "null", "overview", false },
        { "and", "notifications", false, "notifications", "null", "quick", false },
        { "ios", "notifications", false, "notifications", "null", "notifications", false },
        { "ios", "search", false, "notifications", "null", "notifications", false },
        { "ios", "quick", false, "control-center", "null", "quick", false },
        { "ios", {}, false, "control-center", "null", "quick", false },
        { "ios", {}, false, "pinch", "invalid: unknown gesture", {}, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + " " + c.panel.value_or("-") + " " + c.gesture);
        Desk d(c.machine);
        auto window = d.open("editor");
        // The panel and launcher are set after the window is opened, so nothing the launch does to
        // them can alter the case's starting state.
        d.desktop().panel = c.panel;
        d.desktop().launcher_open = c.launcher;
        // Starting on page 2 makes the answer of page 0 a real change.
        d.desktop().home_page = 2;
        EXPECT_EQ(d.answer(std::string("shell:gesture:") + c.gesture), c.answer);
        EXPECT_EQ(d.desktop().panel, c.panel_after);
        EXPECT_EQ(d.desktop().launcher_open, c.launcher_after);
        // Going home minimizes the windows; the other gestures leave them.
        bool home = std::string(c.gesture) == "home" && std::string(c.answer) == "null" && c.panel != "quick";
        // Just two cases expect a minimized window: home on the phone with nothing open, and home
        // with the power panel open.
        EXPECT_EQ(d.desktop().windows.at(window).minimized, home);
    }
}

TEST(Panel, EnterLaunchesTheFirstMatchingApplication)
{
    struct Case {
        const char* typed;
        const char* app;
    };
    // The catalog lists files, browser, terminal, editor in that order.
    // Label, id and other words count, in any case.
    for (auto c : { Case { "", "files" }, Case { "TERM", "terminal" }, Case { "r", "files" }, Case { "Web", "browser" },
             Case { "notepad", "editor" }, Case { "zzz", "" } }) {
        SCOPED_TRACE(c.typed);
        Desk d;
        d.desktop().launcher_open = true;
        // Empty text matches every application, so the first in the catalog opens. "r" also stops
        // at files, although the ids browser, terminal and editor contain the letter too.
        ASSERT_TRUE(*d.text(c.typed));
        EXPECT_TRUE(*d.key("Enter"));
        // An empty app id marks the case where nothing should match.
        if (*c.app) {
            ASSERT_TRUE(d.desktop().focused);
            EXPECT_EQ(d.desktop().windows.at(*d.desktop().focused).app_id, c.app);
            EXPECT_FALSE(d.desktop().launcher_open);
            EXPECT_EQ(d.desktop().search, "");
        } else {
            // Nothing matched: nothing happens.
            EXPECT_TRUE(d.desktop().windows.empty());
            EXPECT_TRUE(d.desktop().launcher_open);
            EXPECT_EQ(d.desktop().search, c.typed);
        }
    }

    // An open window of the application is brought forward instead of a second one.
    Desk d;
    auto editor = d.open("editor");
    // The terminal now has the focus, so the editor can only regain it through the search.
    d.open("terminal");
    d.desktop().panel = "search";
    ASSERT_TRUE(*d.text("edit"));
    EXPECT_TRUE(*d.key("Enter"));
    EXPECT_EQ(d.desktop().focused, editor);
    EXPECT_EQ(d.desktop().windows.size(), 2u);
    EXPECT_FALSE(d.desktop().panel);
}

TEST(Panel, RecentsCopiesTheCentredCardsText)
{
    Desk d("ios");
    auto editor = d.open("editor");
    std::get<applications::AppState::Editor>(d.desktop().windows.at(editor).state.value).text = "hello";
    d.desktop().panel = "overview";
    EXPECT_EQ(d.answer("shell:recents:copy"), "invalid: Select is not on");
    EXPECT_EQ(d.answer("shell:recents:select"), "null");
    // The exact text is not fixed here: it must contain what the editor holds and be the same as
    // what went to the clipboard.
    auto copied = d.answer("shell:recents:copy");
    EXPECT_NE(copied.find("hello"), std::string::npos) << copied;
    EXPECT_EQ(copied, json::to_text(json::Value(json::Object { { "copied", json::Value(*d.desktop().clipboard_text) } })));
    // Copying turns Select off, so a second copy would need it switched on again.
    EXPECT_FALSE(d.desktop().overview.select);

    auto browser = d.open("browser");
    d.desktop().panel = "overview";
    EXPECT_EQ(d.answer("shell:recents:select"), "null");
    EXPECT_EQ(d.desktop().focused, browser);
    // Select can be switched on for a browser card too; only the copy finds that it has no text.
    EXPECT_EQ(d.answer("shell:recents:copy"), "invalid: this card shows no text to copy");
}

TEST(Panel, LaunchingFromThePanel)
{
    Desk d;
    // The trash opens in a file manager.
    EXPECT_EQ(d.answer("shell:trash"), R"({"window":0})");
    EXPECT_EQ(d.desktop().windows.at(0).state.file_path(), "/home/ana/.local/share/Trash/files");
    // Another window of the focused window's application; a file manager without one.
    d.open("editor");
    // Window ids count up from 0: the trash took 0 and the editor 1, so this second editor is 2.
    auto answer = d.answer("shell:new");
    EXPECT_EQ(answer, R"({"window":2})");
    EXPECT_EQ(d.desktop().windows.at(2).app_id, "editor");
    // Going to the home screen takes the focus away, so there is no application to repeat and a
    // file manager opens.
    d.desktop().home_screen();
    EXPECT_EQ(d.answer("shell:new"), R"({"window":3})");
    EXPECT_EQ(d.desktop().windows.at(3).app_id, "files");
}

TEST(Panel, Sharing)
{
    Desk d("mail");
    EXPECT_EQ(d.answer("shell:share:mail"), "invalid: there is nothing to share");
    d.open("editor"); // a document without a file
    // The empty part between the two colons is accepted, and the target fails just as
    // "shell:share:mail" does.
    EXPECT_EQ(d.answer("shell:share::mail"), "invalid: there is nothing to share");
    // Mail is installed on this machine, but a share that names no application does not pick one
    // by itself.
    EXPECT_EQ(d.answer("shell:share"), "not_found: no application to share with");

    // The item goes to the application's launch, whose failure is the share's; no
    // notice tells of a failed share.
    std::get<applications::AppState::Editor>(d.desktop().windows.at(0).state.value).path = "/home/ana/a.txt";
    // With a path the document can be shared, so the request now gets as far as launching mail,
    // and that is the step that fails.
    EXPECT_EQ(d.answer("shell:share:mail"), "invalid: application mail is not available in this world yet");
    EXPECT_TRUE(d.desktop().notifications.empty());
}

} // namespace
} // namespace hv::environment
