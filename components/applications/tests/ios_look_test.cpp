// The iOS look drawn alone: the springboard and home pages, the lock and display-off
// screens, the status bar and its colours, the App Library and search, Control
// Center, the keyboard, the Notification Center, the Today View, the app switcher,
// the browser sheets, and a sweep over many screen states.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "desktop_scene_support.hpp"
#include "hv/applications/desktop_records.hpp"
#include "hv/applications/desktop_scene/ios.hpp"
#include "hv/applications/desktop_scene/shell_screens.hpp"

namespace {

using namespace hv::applications::desktop_scene;
using namespace hv::applications::desktop_scene::testing;
using hv::applications::Bookmark;
using hv::applications::Notice;
using hv::applications::Plane;
using hv::applications::ScreenState;
using hv::applications::Shift;
using shared::ShellContext;
using shared::WindowView;

// The clock counts microseconds, so this is one minute of it; clock 0 reads 9:00 in the cases
// below.
constexpr std::uint64_t minute = 60'000'000;

// Draws the layers above the page and hands over the finished scene. The std::move matters:
// painter.scene is a member of a local, which a plain return would copy with all its nodes.
hv::scene::Scene chrome(const ShellContext& context)
{
    auto painter = painter_for(DesktopTheme::ios, context.width, context.height);
    ios::chrome(painter, context);
    return std::move(painter.scene);
}

// The same for the page beneath. Home icons, dock and page dots come from ios::background, so a
// test of these needs this helper and not chrome().
hv::scene::Scene home(const ShellContext& context)
{
    auto painter = painter_for(DesktopTheme::ios, context.width, context.height);
    ios::background(painter, context);
    return std::move(painter.scene);
}


// Reduces rows to their ids, so that a whole list can be compared in one expectation, order
// included. The result holds views of the text, not copies, and must not outlive it.
std::vector<std::string_view> ids(const std::vector<const ios::App*>& rows)
{
    std::vector<std::string_view> out;
    for (const auto* row : rows)
        out.push_back(row->id);
    return out;
}


TEST(IosHome, Springboard)
{
    // An empty list of installed applications stands for all of them, here four in the dock and
    // fifteen on the home pages.
    auto all = ios::springboard({});
    EXPECT_EQ(ids(all.dock), (std::vector<std::string_view> { "mail", "browser", "messages", "music" }));
    ASSERT_EQ(all.home.size(), 15u);
    EXPECT_EQ(all.home.front()->id, "calendar");
    EXPECT_EQ(all.home.back()->id, "editor");

    // A list that is given filters both parts, and nothing moves between them: the dock is left
    // with Music alone instead of being filled up with Notes.
    std::vector<std::string> two { "music", "notes" };
    auto board = ios::springboard(two);
    EXPECT_EQ(ids(board.dock), (std::vector<std::string_view> { "music" }));
    EXPECT_EQ(ids(board.home), (std::vector<std::string_view> { "notes" }));

    // One dock icon, centred; Notes on the page.
    auto context = context_for(DesktopTheme::ios, 390, 844);
    context.installed = two;
    auto scene = home(context);
    const auto& music = target(scene, "shell:launch:music");
    // Half the screen is 195 and half of a 60 wide icon is 30, so the left edge is 165.
    EXPECT_EQ(music.bounds.x, 195 - 30);
    EXPECT_EQ(with_target(scene, "shell:launch:notes").size(), 1u);
    EXPECT_EQ(ios::asset("editor"), "docs");
    EXPECT_EQ(ios::asset("vuvo"), "vuvo");
}

TEST(IosHome, PagesAndDots)
{
    // 390 x 844: icons 60, six rows, 20 icons beside and below the widget.
    auto context = context_for(DesktopTheme::ios, 390, 844);
    auto scene = home(context);
    std::size_t icons = 0;
    // The limit is y = 740, which keeps the dock's launch targets out of the count.
    for (const auto& node : scene.nodes)
        if (node.interaction && node.interaction->starts_with("shell:launch:") && node.bounds.y < 844 - 92 - 12)
            ++icons;
    EXPECT_EQ(icons, 15u + 1); // every home application fits the first page, beside the widget
    const auto& notes = target(scene, "shell:launch:notes");
    // The fourth column: icons repeat every 92 pixels from a margin of 27, so x is 27 + 276 = 303.
    // The icon ends at 363, which leaves the same 27 on the right.
    EXPECT_EQ(box_of(notes.bounds), Box(27 + 3 * 92, 72, 60, 60));
    EXPECT_EQ(ios::home_pages({}, 390, 844), 1u);

    // No application installed: one page, one dot.
    std::vector<std::string> none { "vuvo" };
    // An empty list would mean all applications, so a name that matches none is the way to say
    // that nothing is installed. The count stays at one page rather than dropping to zero.
    EXPECT_EQ(ios::home_pages(none, 390, 844), 1u);
    context.installed = none;
    EXPECT_EQ(labels_with(home(context), "shell:home-page:"), (std::vector<std::string> { "Page 1 of 1" }));

    // A short screen: one row a page, no widget; page 9 of 4 shows the last.
    context = context_for(DesktopTheme::ios, 320, 300);
    // Fifteen icons in rows of four need four pages of one row, the last holding three. The check
    // is fatal because the dot numbers below depend on it.
    ASSERT_EQ(ios::home_pages({}, 320, 300), 4u);
    // Pages count from 0, and a number past the end is brought back into range: 9 becomes 3, so
    // Calendar on page 0 is not drawn.
    context.home_page = 9;
    scene = home(context);
    EXPECT_TRUE(with_target(scene, "shell:launch:calendar").empty());
    const auto& dot = target(scene, "shell:home-page:3");
    EXPECT_EQ(dot.semantic->value, "Current page");
    EXPECT_EQ(target(scene, "shell:home-page:0").semantic->value, "Page");

    // 20 home applications at 390 x 844: page 9 of 2 shows the second.
    context = context_for(DesktopTheme::ios, 390, 844);
    context.installed = { "calendar", "notes", "docs", "spreadsheet", "files", "photos", "imovie", "maps", "weather", "clock",
        "calculator", "contacts", "settings", "terminal", "editor", "vuvo" };
    EXPECT_EQ(ios::home_pages(context.installed, 390, 844), 1u);
    // The fresh context has no installed list, so all fifteen icons are back. At 640 high they no
    // longer fit one page, and page 9 becomes index 1.
    context = context_for(DesktopTheme::ios, 390, 640);
    ASSERT_EQ(ios::home_pages({}, 390, 640), 2u);
    context.home_page = 9;
    scene = home(context);
    EXPECT_EQ(target(scene, "shell:home-page:1").semantic->value, "Current page");
}

TEST(IosChrome, OffAndLockScreens)
{
    auto context = context_for(DesktopTheme::ios, 390, 844);
    context.screen = ScreenState::off;
    auto scene = chrome(context);
    EXPECT_EQ(target(scene, "shell:power:wake").semantic->label, "Wake the display");
    // Three nodes are the whole picture of a dark display; a status bar drawn by mistake would
    // raise the count.
    EXPECT_EQ(scene.nodes.size(), 3u);

    context.screen = ScreenState::locked;
    struct Case {
        std::uint64_t clock;
        const char* time;
        const char* date;
    };
    // 185 minutes after 9:00 is 12:05. 900 minutes are fifteen hours, which reaches midnight: the
    // twelve-hour clock shows 12:00, not 0:00, and the date moves on to Friday.
    for (auto c : { Case { 0, "9:00", "Thursday, September 17" }, Case { 185 * minute, "12:05", "Thursday, September 17" },
             Case { 900 * minute, "12:00", "Friday, September 18" } }) {
        SCOPED_TRACE(c.time);
        context.clock = c.clock;
        scene = chrome(context);
        EXPECT_EQ(with_text(scene, c.time).size(), 1u);
        EXPECT_EQ(with_text(scene, c.date).size(), 1u);
        // The dark display uses the same target; the label alone tells waking from unlocking.
        EXPECT_EQ(target(scene, "shell:power:wake").semantic->label, "Unlock");
        EXPECT_EQ(target(scene, "shell:toggle:flashlight").semantic->value, "Off");
        EXPECT_TRUE(with_target(scene, "shell:gesture:home").empty());
    }

    auto painter = painter_for(DesktopTheme::ios, 390, 844);
    // Called on a fresh painter, so that the return value and the nodes can be checked without the
    // rest of the lock screen.
    EXPECT_EQ(ios::lock_clock(painter, 0, 390, 92), 254);
    EXPECT_EQ(std::get<hv::scene::UiTextBold>(painter.scene.nodes[1].primitive.value).size, 96);
}

TEST(IosChrome, PanelDispatchAndStatusColours)
{
    auto context = context_for(DesktopTheme::ios, 390, 844);
    // Checks that the time is drawn once and yields its colour. ASSERT_EQ cannot be used in a
    // lambda that returns a value, so an empty result is answered with a default Color instead of
    // reading nodes[0].
    auto time_colour = [&](const hv::scene::Scene& scene) {
        auto nodes = with_text(scene, "9:00");
        EXPECT_EQ(nodes.size(), 1u);
        return nodes.empty() ? hv::scene::Color {} : std::get<hv::scene::UiTextBold>(nodes[0]->primitive.value).color;
    };
    const hv::scene::Color white { 255, 255, 255, 255 }, black { 0, 0, 0, 255 };

    // The home screen: white, no home indicator.
    auto scene = chrome(context);
    EXPECT_EQ(time_colour(scene), white);
    EXPECT_TRUE(with_target(scene, "shell:gesture:home").empty());
    EXPECT_EQ(target(scene, "shell:gesture:control-center").semantic->role, "gesture");

    // A terminal keeps white; another application turns it black.
    context.windows = { phone_window(1, "terminal") };
    // The context is filled by hand: any_visible does not follow from windows and has to be set
    // along with it. It stays set for the rest of the test.
    context.any_visible = true;
    scene = chrome(context);
    EXPECT_EQ(time_colour(scene), white);
    EXPECT_EQ(target(scene, "shell:gesture:home").semantic->role, "gesture");
    context.windows = { phone_window(1, "notes") };
    EXPECT_EQ(time_colour(chrome(context)), black);

    // Settings is black; an unknown panel and "view" without a browser show Control Center.
    context.panel = "settings";
    EXPECT_EQ(time_colour(chrome(context)), black);
    // Notes is still open below and has just been shown to turn the time black, so white in these
    // two cases comes from Control Center and not from the application.
    for (auto name : { "quick", "view" }) {
        context.panel = name;
        scene = chrome(context);
        EXPECT_EQ(target(scene, "shell:dismiss").semantic->label, "Dismiss Control Center");
        EXPECT_EQ(time_colour(scene), white);
    }

    // The Notification Center hides the status time.
    context.panel = "notifications";
    scene = chrome(context);
    EXPECT_EQ(with_text(scene, "9:00").size(), 1u); // the large clock alone
}

TEST(IosPanels, AppLibraryAndSearch)
{
    std::vector<std::string> terminal { "terminal" };
    auto groups = ios::library_groups(terminal);
    // Groups without an installed application are left out. The check is fatal to protect
    // groups[0].
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].first, "Developer");

    auto context = context_for(DesktopTheme::ios, 390, 844);
    context.installed = terminal;
    context.launcher_open = true;
    auto scene = chrome(context);
    const auto& tile = target(scene, "shell:group:Developer");
    EXPECT_EQ(tile.bounds.x, 20);
    EXPECT_EQ(tile.bounds.y, 132);
    EXPECT_EQ(labels_with(scene, "shell:group:"), (std::vector<std::string> { "Developer group" }));
    EXPECT_EQ(with_target(scene, "shell:launch:terminal").size(), 1u);

    struct Query {
        const char* query;
        std::vector<std::string_view> found;
    };
    // "pages" finds docs, whose id does not contain the word, and "lator" finds calculator, so a
    // match is tied neither to the id nor to the start of a word.
    for (const auto& q : { Query { "mail", { "mail" } }, Query { "pages", { "docs" } }, Query { "edit", { "editor" } },
             Query { "lator", { "calculator" } }, Query { "zzz", {} } }) {
        SCOPED_TRACE(q.query);
        EXPECT_EQ(ids(ios::search({}, q.query)), q.found);
    }

    // The search panel lowers the typed text and shows the results above the field.
    context = context_for(DesktopTheme::ios, 390, 844);
    context.panel = "search";
    context.search = "MAIL";
    scene = chrome(context);
    EXPECT_EQ(with_target(scene, "shell:launch:mail").size(), 1u);
    EXPECT_EQ(target(scene, "shell:search").bounds.y, 844 - 92);
    // With the keyboard up, the field rises by 280, from 752 to 472.
    context.text_entry = true;
    scene = chrome(context);
    EXPECT_EQ(target(scene, "shell:search").bounds.y, 844 - 92 - 280);
    EXPECT_EQ(target(scene, "shell:key:Enter").semantic->label, "search");
    context.search = "zzz";
    EXPECT_EQ(with_text(chrome(context), "No Results").size(), 1u);
}

TEST(IosPanels, ControlCenter)
{
    // T is the side of a tile and x0 the left edge of the first column. At 320 the tiles shrink to
    // 56 and the margin is (320 - 224 - 48) / 2 = 24.
    struct Case {
        std::uint32_t width;
        std::int32_t T, x0;
    };
    // x0 = (W - 4T - 48) / 2 centres the four columns: 29 at W = 390.
    for (auto c : { Case { 390, 71, 29 }, Case { 320, 56, 24 } }) {
        SCOPED_TRACE(c.width);
        auto context = context_for(DesktopTheme::ios, c.width, 844);
        context.panel = "control";
        context.settings.wifi = true;
        context.settings.flashlight = false;
        auto scene = chrome(context);
        // The Rotation Lock tile is the second row's first: (x0, 2T + 128, T, T).
        EXPECT_EQ(box_of(target(scene, "shell:toggle:rotation_lock").bounds),
            Box(c.x0, 2 * c.T + 128, std::uint32_t(c.T), std::uint32_t(c.T)));
        std::size_t toggles = 0;
        for (const auto& node : scene.nodes)
            if (node.interaction && node.interaction->starts_with("shell:toggle:")) {
                ++toggles;
                // A fatal check, because the next line reads through the optional value.
                ASSERT_TRUE(node.semantic->value);
                EXPECT_TRUE(*node.semantic->value == "On" || *node.semantic->value == "Off");
            }
        // Had no toggle been drawn, the checks inside the loop would pass unnoticed; the count
        // prevents that.
        EXPECT_EQ(toggles, 10u);
        EXPECT_EQ(target(scene, "shell:toggle:wifi").semantic->value, "On");
        EXPECT_EQ(target(scene, "shell:toggle:flashlight").semantic->value, "Off");
        EXPECT_EQ(target(scene, "shell:set:brightness:100").bounds.y, 2 * c.T + 128);
    }
}

TEST(IosPanels, Keyboard)
{
    auto context = context_for(DesktopTheme::ios, 390, 844);
    context.text_entry = true;
    auto scene = chrome(context);
    // Hit boxes stand half a gap (3) above their keys.
    EXPECT_EQ(target(scene, "shell:type:q").bounds.y, 610 - 3);
    // The rows follow 47 apart, from 610 to 751.
    EXPECT_EQ(target(scene, "shell:type:a").bounds.y, 657 - 3);
    EXPECT_EQ(target(scene, "shell:type:z").bounds.y, 704 - 3);
    // The name ends in a space, which is the character this key types.
    EXPECT_EQ(target(scene, "shell:type: ").bounds.y, 751 - 3);
    EXPECT_EQ(target(scene, "shell:key:Enter").semantic->label, "return");
    auto mic = std::ranges::find_if(scene.nodes, [](const auto& n) { return n.semantic && n.semantic->label.starts_with("Dictation"); });
    ASSERT_NE(mic, scene.nodes.end());
    EXPECT_EQ(mic->bounds.x, 346);
    EXPECT_EQ(mic->bounds.y, 813);
    EXPECT_EQ(target(scene, "shell:key:Shift").semantic->value, "Off");

    // Shift "once": capitals, lower-case targets.
    context.keyboard.shift = Shift::once;
    scene = chrome(context);
    // The label shows the capital while the target still names q. Turning a character into its
    // capital is the work of KeyboardState::apply, tested in keyboard_test.cpp.
    EXPECT_EQ(target(scene, "shell:type:q").semantic->label, "Q");
    EXPECT_EQ(target(scene, "shell:key:Shift").semantic->value, "Next character");

    // The symbols plane.
    context.keyboard.plane = Plane::symbols;
    scene = chrome(context);
    EXPECT_EQ(target(scene, "shell:type:€").semantic->label, "€");
    EXPECT_EQ(target(scene, "shell:plane:numbers").semantic->label, "123");
    EXPECT_EQ(target(scene, "shell:plane:letters").semantic->label, "ABC");

    // A browser with a focused address field: "go".
    auto browser = phone_window(1, "browser");
    // An address being edited gives Enter another meaning, hence another name than the usual
    // "return". text_entry is still set from above, so the keyboard is up.
    browser.editing = true;
    context.windows = { browser };
    context.any_visible = true;
    EXPECT_EQ(target(chrome(context), "shell:key:Enter").semantic->label, "go");

    // W = 250: kh 32; too short a screen: no keyboard.
    context = context_for(DesktopTheme::ios, 250, 844);
    context.text_entry = true;
    // The hit box adds a whole gap to the key, half above and half below; on this narrow screen
    // the gap is 4, giving 36.
    EXPECT_EQ(target(chrome(context), "shell:type:q").bounds.height, 32u + 4);
    context = context_for(DesktopTheme::ios, 390, 400);
    context.text_entry = true;
    EXPECT_TRUE(with_target(chrome(context), "shell:type:q").empty());
}

TEST(IosPanels, TodayViewAndNotifications)
{
    auto context = context_for(DesktopTheme::ios, 390, 844);
    context.panel = "calendar";
    auto scene = chrome(context);
    // The month card is found by its corner; if it moves, the fatal check below fails before card
    // is read.
    auto card = std::ranges::find_if(scene.nodes, [](const auto& n) { return n.bounds.y == 116 && n.bounds.x == 16; });
    ASSERT_NE(card, scene.nodes.end());
    EXPECT_EQ(card->bounds.height, 226u);
    // The clock stands at September 17, so the day before has passed and has no launch target.
    EXPECT_TRUE(with_target(scene, "shell:launch:calendar/2026-09-16").empty());
    const auto& day17 = target(scene, "shell:launch:calendar/2026-09-17");
    EXPECT_EQ(day17.semantic->label, "September 17");
    // Whole pixels for a weekday: 334 / 7 gives 47. Thursday is column 4 of a week that starts on
    // Sunday, so x = 28 + 188 = 216. The 17th lies in the third week, two rows of 30 below the
    // first, so y = 237.
    std::int32_t u = (390 - 56) / 7;
    EXPECT_EQ(day17.bounds.x, 28 + 4 * u);
    EXPECT_EQ(day17.bounds.y, 177 + 60);
    EXPECT_EQ(with_text(scene, "September 2026").size(), 1u);

    // The offset counts months from the current one. All of August has passed, so none of its days
    // can be opened.
    context.month_offset = -1;
    scene = chrome(context);
    EXPECT_EQ(with_text(scene, "August 2026").size(), 1u);
    EXPECT_EQ(target(scene, "shell:month:today").semantic->label, "Back to September 2026");
    EXPECT_TRUE(labels_with(scene, "shell:launch:calendar/").empty());

    // Ten unread notices: the last card drawn stands at 728.
    context = context_for(DesktopTheme::ios, 390, 844);
    context.panel = "notifications";
    // More notices than fit: seven cards are drawn, numbered 0 to 6, and three notices are left
    // out.
    for (int i = 0; i < 10; ++i)
        context.notices.push_back(Notice { "mail", fmt::format("N{}", i), "Body", 0, std::nullopt, false });
    scene = chrome(context);
    EXPECT_EQ(labels_with(scene, "shell:notice:").size(), 7u);
    EXPECT_EQ(target(scene, "shell:notice:6").bounds.y, 728);
    EXPECT_EQ(with_target(scene, "shell:notifications:seen").size(), 1u);
}

TEST(IosPanels, SwitcherAndSheets)
{
    auto context = context_for(DesktopTheme::ios, 390, 844);
    context.panel = "overview";
    context.windows = { phone_window(1, "notes", false), phone_window(2, "vuvo", false), phone_window(3, "terminal") };
    auto scene = chrome(context);
    // The cards follow in steps of 106 up to the last at 88: 88 - 106 = -18 and -18 - 106 = -124.
    // Negative positions are expected, as the earlier cards run off the left edge.
    EXPECT_EQ(target(scene, "window:1:focus").bounds.x, -124);
    EXPECT_EQ(target(scene, "window:2:focus").bounds.x, -18);
    EXPECT_EQ(target(scene, "window:3:focus").bounds.x, 88);
    EXPECT_EQ(with_text(scene, "Window 2").size(), 1u); // an unknown application shows its title

    auto browser = phone_window(4, "browser");
    browser.tabs = { "A", "B", "C", "D", "E", "F" };
    browser.path = "https://a.test/";
    context.windows = { browser };
    context.any_visible = true;
    context.panel = "view";
    scene = chrome(context);
    // Two columns fill the width: 16 + 171 + 16 + 171 + 16 = 390. Four tiles are drawn for the six
    // tabs, while the heading counts all six.
    EXPECT_EQ(box_of(target(scene, "shell:tab:select:0").bounds), Box(16, 104, 171, 228));
    EXPECT_EQ(labels_with(scene, "shell:tab:select:").size(), 4u);
    EXPECT_EQ(with_text(scene, "6 Tabs").size(), 1u);
    context.windows[0].tabs = { "A" };
    EXPECT_EQ(with_text(chrome(context), "1 Tab").size(), 1u);

    context.panel = "page";
    // A zoom of 0 is shown as the normal 100%, not as 0%.
    context.windows[0].zoom = 0;
    EXPECT_EQ(with_text(chrome(context), "100%").size(), 1u);

    context.panel = "context";
    // Without an address there is nothing to share or to bookmark; the share targets return once
    // the path is set again.
    context.windows[0].path.clear();
    scene = chrome(context);
    EXPECT_EQ(with_text(scene, "Nothing to Share").size(), 1u);
    EXPECT_TRUE(with_target(scene, "shell:bookmark").empty());
    context.windows[0].path = "https://a.test/";
    EXPECT_EQ(labels_with(chrome(context), "shell:share:"), (std::vector<std::string> { "Messages", "Mail" }));
}

TEST(IosPanels, SettingsPanel)
{
    auto context = context_for(DesktopTheme::ios, 390, 844);
    context.panel = "settings";
    context.settings.brightness = 37;
    auto scene = chrome(context);
    // Sections from 96: four switches (168 high), two (84), then the display section.
    EXPECT_EQ(target(scene, "shell:toggle:airplane_mode").bounds.y, 96);
    // A switch row is 42 high: four make 168 and two make 84. With 12 between sections the second
    // starts at 276.
    EXPECT_EQ(target(scene, "shell:toggle:do_not_disturb").bounds.y, 96 + 168 + 12);
    EXPECT_EQ(target(scene, "shell:toggle:wifi").semantic->value, "On");
    // 37 falls between the slider's steps, so the text must give the stored value unrounded.
    EXPECT_EQ(with_text(scene, "37%").size(), 1u);
    EXPECT_EQ(labels_with(scene, "shell:set:brightness:").size(), 11u);
    EXPECT_EQ(target(scene, "shell:set:volume:0").semantic->label, "Volume 0 percent");
    EXPECT_EQ(labels_with(scene, "shell:power:"), (std::vector<std::string> { "Lock Screen", "Restart", "Shut Down" }));

    // A short screen drops the power actions first.
    context.height = 700;
    scene = chrome(context);
    EXPECT_TRUE(labels_with(scene, "shell:power:").empty());
    EXPECT_EQ(labels_with(scene, "shell:set:volume:").size(), 11u);
}

TEST(IosChrome, DoNotDisturbMovesTheTime)
{
    auto context = context_for(DesktopTheme::ios, 390, 844);
    // context is captured by reference, so the second call sees the changed setting. The scene is
    // a temporary that lives to the end of the full expression, long enough for the node pointer;
    // the coordinate is returned as a copy.
    auto time_x = [&] { return with_text(chrome(context), "9:00").at(0)->bounds.x; };
    auto x = time_x();
    context.settings.do_not_disturb = true;
    EXPECT_EQ(time_x(), x - 10);

    // On the lock screen the moon stands alone at (W/2 - 85)/2 + 8.
    context.screen = ScreenState::locked;
    auto scene = chrome(context);
    // Other primitives than symbols are in the scene too; get_if yields null for those, which has
    // to be ruled out before asset is read.
    auto moon = std::ranges::find_if(scene.nodes, [](const auto& n) {
        const auto* symbol = std::get_if<hv::scene::Symbol>(&n.primitive.value);
        return symbol && symbol->asset == "symbol/moon";
    });
    ASSERT_NE(moon, scene.nodes.end());
    EXPECT_EQ(moon->bounds.x, (195 - 85) / 2 + 8);

    // An unlisted library group shows the tiles.
    context = context_for(DesktopTheme::ios, 390, 844);
    context.launcher_open = true;
    context.installed = { "terminal" };
    context.library_group = "Travel";
    EXPECT_EQ(labels_with(chrome(context), "shell:group:"), (std::vector<std::string> { "Developer group" }));
    // An open group replaces the tiles, and the one group target left is the one that closes it.
    context.library_group = "Developer";
    EXPECT_EQ(labels_with(chrome(context), "shell:group:"), (std::vector<std::string> { "Close Developer" }));
}

TEST(IosLook, Sweep)
{
    static constexpr std::string_view panels[] = { "", "view", "file", "page", "context", "search", "overview", "calendar",
        "settings", "notifications", "control", "bogus" };
    // The page goes first because the chrome lies over it on the same painter.
    auto draw = [](shared::Painter& painter, const ShellContext& context) {
        ios::background(painter, context);
        ios::chrome(painter, context);
    };
    // 4 * 3 * 3 * 2 * 10 is 720 drawings for one panel name and 8640 for the twelve. Comparing the
    // count catches a sweep that skips some of them.
    EXPECT_EQ(sweep_phone(DesktopTheme::ios, panels, draw), 4u * 3 * 3 * 2 * 10 * std::size(panels));
}

} // namespace
