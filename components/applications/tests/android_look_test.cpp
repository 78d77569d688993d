// The Android look drawn alone: the launcher's favourites and pages, the clock and
// short date, the status bar and shade, the app drawer, the power menu, recents, the
// keyboard, the calendar and About-phone pages, the context sheet, and a sweep over
// many screen states.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "desktop_scene_support.hpp"
#include "hv/applications/desktop_records.hpp"
#include "hv/applications/desktop_scene/android.hpp"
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

// One hour in microseconds: 3,600 seconds times 1,000,000.
constexpr std::uint64_t hour = 3'600'000'000;
using I = std::int64_t;

// Each call draws into a new painter, so a scene is a snapshot: after changing the context, a test
// has to call this again to see the effect.
hv::scene::Scene chrome(const ShellContext& context)
{
    auto painter = painter_for(DesktopTheme::android, context.width, context.height);
    android::chrome(painter, context);
    return std::move(painter.scene);
}


// These are views, not copies, so the text behind the entries must outlive the result. The tests
// keep the launcher in a local or compare within the same expression.
std::vector<std::string_view> ids(const std::vector<android::Launcher::Entry>& entries)
{
    std::vector<std::string_view> out;
    for (const auto& entry : entries)
        out.push_back(entry.first);
    return out;
}


// The labels of the buttons with a label, in drawing order, the background left out.
std::vector<std::string> action_labels(const hv::scene::Scene& scene)
{
    std::vector<std::string> out;
    // Role and height together pick out the rows. The semantic part is read without a test, so a
    // node with an interaction other than the two excluded ones must carry it.
    for (const auto& node : scene.nodes)
        if (node.interaction && *node.interaction != "shell:dismiss" && *node.interaction != "shell:gesture:notifications"
            && node.semantic->role == "button" && node.bounds.height == 52)
            out.push_back(node.semantic->label);
    return out;
}

TEST(AndroidLauncher, FavouritesAndPages)
{
    // An empty list of installed apps does not mean an empty launcher: it stands for the full set,
    // as the counts below show.
    auto all = android::Launcher::build({}, 412, 915);
    EXPECT_EQ(ids(all.favourites), (std::vector<std::string_view> { "messages", "browser", "mail", "files" }));
    ASSERT_FALSE(all.pages.empty());
    auto first = ids(all.pages[0]);
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0], "calculator");
    EXPECT_EQ(first[1], "calendar");
    EXPECT_EQ(first[2], "clock");
    // Favourites are left off the pages, so the 15 entries here and the 4 above make 19 apps.
    std::size_t total = 0;
    for (const auto& page : all.pages)
        total += page.size();
    EXPECT_EQ(total, 15u);

    // Neither app is among the four usual favourites, so they move up to fill the row. They come
    // out in the launcher's own order, not in the order given.
    std::vector<std::string> two { "weather", "calculator" };
    auto topped = android::Launcher::build(two, 412, 915);
    EXPECT_EQ(ids(topped.favourites), (std::vector<std::string_view> { "calculator", "weather" }));
    // With both apps in the favourites row nothing is left to page, yet one empty page remains, so
    // the page count never drops to 0 here. A single page draws no page marker, which the last
    // check of this block confirms.
    ASSERT_EQ(topped.pages.size(), 1u);
    EXPECT_TRUE(topped.pages[0].empty());
    EXPECT_EQ(android::home_pages(two, 412, 915), 1u);
    auto context = context_for(DesktopTheme::android, 412, 915);
    context.installed = two;
    auto painter = painter_for(DesktopTheme::android, 412, 915);
    android::launcher_pages(painter, context);
    EXPECT_TRUE(with_target(painter.scene, "shell:home-page:0").empty());

    // Given in reverse on purpose: usual favourites also follow the launcher's order.
    std::vector<std::string> files { "files", "messages" };
    EXPECT_EQ(ids(android::Launcher::build(files, 412, 915).favourites), (std::vector<std::string_view> { "messages", "files" }));
}

TEST(AndroidLauncher, Grid)
{
    // Columns: 4 below 480; icon sizes between 43 and 60.
    struct Case {
        std::uint32_t width;
        std::int32_t columns;
        std::uint32_t size;
    };
    // Widths 479 and 480 sit on both sides of the step from four to five columns. Width 300
    // reaches the smallest icon and 700 shows that the size stays at 60.
    for (auto c : { Case { 479, 4, 60 }, Case { 480, 5, 60 }, Case { 300, 4, 43 }, Case { 700, 5, 60 } }) {
        SCOPED_TRACE(c.width);
        // The height is the same for every case, so differences come from the width alone.
        auto context = context_for(DesktopTheme::android, c.width, 2000);
        auto painter = painter_for(DesktopTheme::android, c.width, 2000);
        android::launcher_pages(painter, context);
        const auto& calculator = target(painter.scene, "shell:launch:calculator");
        EXPECT_EQ(calculator.bounds.width, c.size);
        // The centre of the second column is one and a half column widths from the left, written
        // as 3 * width / (2 * columns) to divide once. For 479 that is 1437 / 8 = 179, less half
        // an icon, 30, giving 149. Dividing in another order could round to a different pixel.
        I x = 3 * std::int64_t(c.width) / (2 * c.columns) - c.size / 2; // the second column
        EXPECT_EQ(target(painter.scene, "shell:launch:calendar").bounds.x, x);
    }

    // A tiny height still gives one row per page; page 9 shows the last.
    EXPECT_EQ(android::home_pages({}, 360, 10), 4u);
    auto context = context_for(DesktopTheme::android, 360, 640);
    // Page 9 lies far beyond the end and must be brought into range by the drawing code, not by
    // the caller.
    context.home_page = 9;
    auto painter = painter_for(DesktopTheme::android, 360, 640);
    android::launcher_pages(painter, context);
    auto pages = android::home_pages({}, 360, 640);
    // Asserted because the next line depends on there being two pages. Targets count pages from 0
    // and labels from 1, so target 1 reads "Page 2 of 2".
    ASSERT_EQ(pages, 2u);
    EXPECT_EQ(target(painter.scene, "shell:home-page:1").semantic->label, "Page 2 of 2");
}

TEST(AndroidStatus, ClockDateAndMarks)
{
    // Time 0 is 9:00 on the starting day. The clock has twelve hours and no suffix, so four hours
    // later, at 13:00, it reads 1:00.
    EXPECT_EQ(android::clock_text(0), "9:00");
    EXPECT_EQ(android::short_date(0), "Thu, Sep 17");
    EXPECT_EQ(android::clock_text(3 * hour), "12:00");
    EXPECT_EQ(android::clock_text(4 * hour), "1:00");
    // Nine plus fifteen hours is exactly midnight, the first moment at which the next date must
    // appear.
    EXPECT_EQ(android::short_date(15 * hour), "Fri, Sep 18");

    auto context = context_for(DesktopTheme::android, 360, 640);
    auto scene = chrome(context);
    EXPECT_EQ(with_text(scene, "9:00").size(), 1u);
    EXPECT_EQ(target(scene, "shell:gesture:notifications").semantic->role, "gesture");
    // Looks at symbol primitives by asset name; nodes of other kinds give a null pointer and are
    // passed over.
    auto has_symbol = [](const hv::scene::Scene& s, std::string_view name) {
        return std::ranges::any_of(s.nodes, [&](const auto& n) {
            const auto* symbol = std::get_if<hv::scene::Symbol>(&n.primitive.value);
            return symbol && symbol->asset == fmt::format("symbol/{}", name);
        });
    };
    EXPECT_TRUE(has_symbol(scene, "wifi-fill"));
    EXPECT_TRUE(has_symbol(scene, "signal"));

    // Airplane mode with Wi-Fi off: only the airplane mark; the Internet tile says so.
    context.settings.wifi = false;
    context.settings.airplane_mode = true;
    context.settings.rotation_lock = true;
    // The tiles checked below belong to this panel, while the status marks are drawn with it as
    // well as without it.
    context.panel = "quick";
    scene = chrome(context);
    EXPECT_TRUE(has_symbol(scene, "airplane"));
    EXPECT_FALSE(has_symbol(scene, "signal"));
    EXPECT_EQ(target(scene, "shell:toggle:wifi").semantic->label, "Internet, Airplane mode");
    EXPECT_EQ(target(scene, "shell:toggle:rotation_lock").semantic->label, "Auto-rotate, Locked");
    EXPECT_EQ(with_text(scene, "Thu, Sep 17").size(), 1u);
    // The brightness control is made of twenty separate targets sharing this prefix, one for each
    // value that can be picked.
    EXPECT_EQ(labels_with(scene, "shell:set:brightness:").size(), 20u);
    context.settings.rotation_lock = false;
    EXPECT_EQ(target(chrome(context), "shell:toggle:rotation_lock").semantic->label, "Auto-rotate, On");

    // The notification form: four tiles, the cards that fit, and the unread mark.
    context.panel = "notifications";
    // More notices than fit, with just the last one unseen. That single one must be enough for the
    // button that marks them seen and for the bell.
    for (int i = 0; i < 8; ++i)
        context.notices.push_back(Notice { "mail", fmt::format("N{}", i), "Body", 0, std::nullopt, i != 7 });
    scene = chrome(context);
    EXPECT_EQ(labels_with(scene, "shell:toggle:").size(), 4u);
    // The cards are 78 apart, so a fourth would start at 452 and have 24 left before the limit.
    EXPECT_EQ(labels_with(scene, "shell:notice:").size(), 3u); // 218, 296 and 374 fit above 476
    EXPECT_EQ(with_target(scene, "shell:notifications:seen").size(), 1u);
    EXPECT_TRUE(has_symbol(scene, "bell"));
}

TEST(AndroidChrome, DrawerAndPowerMenu)
{
    auto context = context_for(DesktopTheme::android, 360, 640);
    context.launcher_open = true;
    struct Query {
        const char* query;
        std::vector<std::string> found;
    };
    // The queries cover a match that ignores case, one that finds an app by a word its label
    // lacks, and one without results. The message appears in the last case alone.
    for (const auto& q : { Query { "CAL", { "Calculator", "Calendar" } }, Query { "spreadsheet", { "Sheets" } }, Query { "zzz", {} } }) {
        SCOPED_TRACE(q.query);
        context.search = q.query;
        auto scene = chrome(context);
        EXPECT_EQ(labels_with(scene, "shell:launch:"), q.found);
        EXPECT_EQ(with_text(scene, "No apps found").size(), q.found.empty() ? 1u : 0u);
    }
    // The last query matched nothing and would still hide every app, so it is cleared before the
    // installed list is tried.
    context.search.clear();
    context.installed = { "files" };
    EXPECT_EQ(labels_with(chrome(context), "shell:launch:"), (std::vector<std::string> { "Files" }));

    // The menu is 216 wide and ends 16 before the right edge: 240 - 216 - 16 = 8 and 500 - 216 -
    // 16 = 268. The button is inset by 8 on both sides, hence x0 + 8 and w - 16.
    for (auto [width, x0, w] : { std::tuple(240u, 8, 216u), std::tuple(500u, 268, 216u) }) {
        context = context_for(DesktopTheme::android, width, 640);
        context.panel = "power";
        const auto& lock = target(chrome(context), "shell:power:lock");
        EXPECT_EQ(lock.bounds.x, x0 + 8);
        EXPECT_EQ(lock.bounds.width, w - 16);
    }

    // Off and locked draw nothing else.
    context = context_for(DesktopTheme::android, 360, 640);
    context.screen = ScreenState::off;
    context.text_entry = true;
    auto scene = chrome(context);
    // A dark screen keeps one target, the one that wakes it, and the home button is gone. The
    // locked screen below drops the home button too but shows the date.
    EXPECT_EQ(target(scene, "shell:power:wake").semantic->label, "Turn the display on");
    EXPECT_TRUE(with_target(scene, "shell:home").empty());
    context.screen = ScreenState::locked;
    scene = chrome(context);
    EXPECT_EQ(with_text(scene, "Thu, Sep 17").size(), 1u);
    EXPECT_TRUE(with_target(scene, "shell:home").empty());
}

TEST(AndroidChrome, Recents)
{
    auto context = context_for(DesktopTheme::android, 360, 640);
    context.panel = "overview";
    context.windows = { phone_window(1, "files", false) };
    auto scene = chrome(context);
    // The card takes 72 percent of the width and is centred: 25920 / 100 gives 259, and (360 -
    // 259) / 2 gives 50. Both divisions round down, and the expected positions below rely on that.
    I Wc = 360 * 72 / 100, L = (360 - Wc) / 2;
    EXPECT_EQ(target(scene, "window:1:focus").bounds.x, L);
    EXPECT_EQ(with_target(scene, "shell:recents:screenshot").size(), 1u);

    // This slot brings the clear button to the centre in place of a card, so the screenshot
    // button, which acts on a centred card, disappears.
    context.overview.slot = -2;
    scene = chrome(context);
    EXPECT_TRUE(with_target(scene, "shell:recents:screenshot").empty());
    // Half the card width is 129, so the button starts at 50 + 129 - 60 = 119, which centres a
    // button 120 wide.
    EXPECT_EQ(target(scene, "shell:recents:clear").bounds.x, L + 360 * 72 / 200 - 60);
    // The card one pitch right of the centre still reaches into the screen.
    EXPECT_EQ(target(scene, "window:1:focus").bounds.x, L + Wc + 18);

    // The icons in the strip shrink as windows are added: 36 wide for nine windows, 22 for twenty.
    for (auto [count, size] : { std::pair(9u, 36u), std::pair(20u, 22u) }) {
        context.windows.clear();
        for (std::uint64_t k = 1; k <= count; ++k)
            context.windows.push_back(phone_window(k, "files", false));
        // The slot still points at the clear button from the step above; without the reset the
        // strip would be measured in that state.
        context.overview.slot.reset();
        scene = chrome(context);
        auto strip = with_target(scene, "window:1:focus");
        // The card and its strip icon share one target. The strip is drawn later, so the last
        // match is the icon.
        EXPECT_EQ(strip.back()->bounds.width, size);
    }

    // Select mode highlights the centred card's text.
    context.windows = { phone_window(1, "browser") };
    // A small scene stands in for the window's content. Its width of 400 sets the scale at which
    // the card shows it.
    hv::scene::Scene content;
    content.width = 400;
    hv::scene::Node text;
    text.bounds = { 10, 10, 100, 20 };
    text.primitive.value = hv::scene::UiText { "Hello", {}, 13, false, hv::text::Lang::none, std::nullopt };
    content.nodes = { text };
    context.windows[0].content = content;
    context.overview.select = true;
    scene = chrome(context);
    EXPECT_EQ(target(scene, "shell:recents:select").semantic->label, "Done");
    // The highlight is looked up by its fill colour, so a change of that colour in the look has to
    // be repeated here.
    auto highlight = std::ranges::find_if(scene.nodes, [](const auto& n) {
        const auto* box = std::get_if<hv::scene::RoundedBox>(&n.primitive.value);
        return box && box->fill == hv::scene::Color { 0x4C, 0x66, 0x2B, 0x46 };
    });
    ASSERT_NE(highlight, scene.nodes.end());
    // The scale is kept in 1024ths: 259 * 1024 / 400 = 663. The text at x 10 lands at 10 * 663 /
    // 1024 = 6 inside the card, so the highlight starts at 56.
    EXPECT_EQ(highlight->bounds.x, L + 10 * (Wc * 1024 / 400) / 1024);
}

TEST(AndroidChrome, Keyboard)
{
    // At width 360 this is the smallest height that still shows a keyboard; the case of 533
    // further down is the other side of the limit.
    auto context = context_for(DesktopTheme::android, 360, 534);
    context.text_entry = true;
    context.keyboard.shift = Shift::once;
    auto scene = chrome(context);
    // The target keeps the lower-case letter and the label follows Shift, so a lookup by target
    // works in either state.
    const auto& q = target(scene, "shell:type:q");
    EXPECT_EQ(q.semantic->label, "Q");
    EXPECT_EQ(q.bounds.width, 30u + 5); // kw and one gap
    EXPECT_EQ(q.bounds.height, 36u + 5);
    EXPECT_EQ(target(scene, "shell:key:Shift").semantic->value, "Next character");
    EXPECT_EQ(target(scene, "shell:key:Enter").semantic->label, "Enter");

    // The gap's bounds: 4 below W 280, at most 8; the key height at most 48.
    struct Size {
        std::uint32_t width;
        std::uint32_t hit_width, hit_height;
    };
    // Expected sizes are the key plus one gap, as the touch area covers both: 27 by 38 for the
    // narrow screen and 120 by 56 for the wide one. Width 279 is one below the bound for the gap.
    for (auto c : { Size { 279, 23 + 4, 34 + 4 }, Size { 1200, 112 + 8, 48 + 8 } }) {
        SCOPED_TRACE(c.width);
        // A height of 2000 in both cases leaves the width as the one thing that changes the keys.
        auto wide = context_for(DesktopTheme::android, c.width, 2000);
        wide.text_entry = true;
        const auto& key = target(chrome(wide), "shell:type:w");
        EXPECT_EQ(key.bounds.width, c.hit_width);
        EXPECT_EQ(key.bounds.height, c.hit_height);
    }

    // One pixel too short: no keyboard.
    context = context_for(DesktopTheme::android, 360, 533);
    context.text_entry = true;
    EXPECT_TRUE(with_target(chrome(context), "shell:type:q").empty());

    // The numbers plane is unaffected by Shift; the search field asks "Search".
    context = context_for(DesktopTheme::android, 360, 640);
    context.text_entry = true;
    // Shift is locked here, the stronger of the two states tested, and the digit's label still
    // stays as it is.
    context.keyboard = { Shift::lock, Plane::numbers };
    context.panel = "search";
    scene = chrome(context);
    EXPECT_EQ(target(scene, "shell:type:1").semantic->label, "1");
    EXPECT_EQ(target(scene, "shell:plane:symbols").semantic->label, "=\\<");
    EXPECT_EQ(target(scene, "shell:key:Enter").semantic->label, "Search");
}

TEST(AndroidChrome, CalendarAndAbout)
{
    auto context = context_for(DesktopTheme::android, 412, 915);
    context.panel = "calendar";
    auto scene = chrome(context);
    EXPECT_EQ(with_text(scene, "September 2026").size(), 1u);
    // The way back to the current month is offered only when another month is shown, so it must be
    // missing here and present after the offset changes.
    EXPECT_TRUE(with_target(scene, "shell:month:today").empty());
    const auto& day = target(scene, "shell:launch:calendar/2026-09-17");
    // 380 / 7 rounds down to 54. The two empty cells before the 1st put the 17th in cell 2 + 16 =
    // 18, which is column 4 and row 2. That gives x = 4 * 54 + 16 = 232 and y = 2 * 54 + 164 + 32
    // - 4 = 300.
    I wd = (412 - 32) / 7;
    EXPECT_EQ(day.bounds.x, (18 % 7) * wd + 16); // the 1st is a Tuesday: cell 18
    EXPECT_EQ(day.bounds.y, (18 / 7) * std::min<I>(wd, 54) + 164 + 32 - 4);

    context.month_offset = 1;
    scene = chrome(context);
    EXPECT_EQ(with_text(scene, "October 2026").size(), 1u);
    EXPECT_EQ(target(scene, "shell:month:today").semantic->label, "Back to September 2026");
    // The grid's base is 220 instead of 164: it sits 56 lower in a month that also shows the
    // button back. The 1st is in the top row, so no row height is added.
    EXPECT_EQ(target(scene, "shell:launch:calendar/2026-10-01").bounds.y, 220 + 32 - 4 + 0);

    context.panel = "settings";
    // The last field is the seen flag, so B is the one unread notice.
    context.notices = { Notice { "mail", "A", "", 0, std::nullopt, true }, Notice { "mail", "B", "", 0, std::nullopt, false },
        Notice { "mail", "C", "", 0, std::nullopt, true } };
    scene = chrome(context);
    EXPECT_EQ(with_text(scene, "412 × 915 pixels").size(), 1u);
    EXPECT_EQ(target(scene, "shell:notifications").semantic->label, "Notifications, 1 unread");
    // With nothing unread the label changes from counting unread notices to counting the read
    // ones, so it says 3 and not 0.
    for (auto& notice : context.notices)
        notice.seen = true;
    EXPECT_EQ(target(chrome(context), "shell:notifications").semantic->label, "Notifications, 3 read");
}

TEST(AndroidChrome, ContextSheet)
{
    auto context = context_for(DesktopTheme::android, 360, 640);
    context.panel = "context";
    // Without a window the sheet offers the home screen's actions. The comparison also fixes their
    // order, since labels come in drawing order.
    EXPECT_EQ(action_labels(chrome(context)), (std::vector<std::string> { "All apps", "Recent apps", "Settings", "Lock screen" }));

    context.windows = { phone_window(3, "editor") };
    EXPECT_EQ(action_labels(chrome(context)),
        (std::vector<std::string> { "New window", "Save", "Close Text Editor", "Settings", "Lock screen" }));

    context.windows = { phone_window(4, "browser") };
    // The number on the tabs entry comes from this list.
    context.windows[0].tabs = { "a", "b", "c" };
    auto scene = chrome(context);
    EXPECT_EQ(target(scene, "shell:panel:window").semantic->label, "Tabs (3)");
    // Reload is addressed to the content of window 4, not to the shell, so the target must carry
    // the window's id.
    EXPECT_EQ(with_target(scene, "window:4:content:shell:reload").size(), 1u);

    // For this app the entry reads "Close app", without a name as in "Close Text Editor".
    context.windows = { phone_window(5, "vuvo") };
    EXPECT_EQ(target(chrome(context), "window:5:close").semantic->label, "Close app");
    // A minimized window no longer counts as the one in front, so the sheet falls back to the home
    // actions.
    context.windows[0].minimized = true;
    EXPECT_EQ(action_labels(chrome(context)).front(), "All apps");
}

TEST(AndroidChrome, NavigationAndOverlays)
{
    // The home button is recognised by its shape, a box with radius 8 and a border, and the first
    // such box wins. Another bordered box of that radius drawn earlier would be taken for it.
    auto colour_of_home = [](const hv::scene::Scene& scene) {
        for (const auto& node : scene.nodes)
            if (const auto* box = std::get_if<hv::scene::RoundedBox>(&node.primitive.value); box && box->radius == 8 && box->border)
                return *box->border;
        return hv::scene::Color {};
    };
    auto context = context_for(DesktopTheme::android, 360, 640);
    EXPECT_EQ(colour_of_home(chrome(context)), (hv::scene::Color { 255, 255, 255, 255 }));
    context.windows = { phone_window(1, "terminal") };
    // The context does not work this out from the windows, so the test sets both to agree.
    context.any_visible = true;
    EXPECT_EQ(colour_of_home(chrome(context)), (hv::scene::Color { 0xE2, 0xE4, 0xD8, 255 }));
    // The border follows the app in front: light over the terminal, dark over the notes.
    context.windows = { phone_window(1, "notes") };
    EXPECT_EQ(colour_of_home(chrome(context)), (hv::scene::Color { 0x44, 0x48, 0x3C, 255 }));

    // "window" with only a minimized browser: the generic overlay.
    context.windows = { phone_window(1, "browser") };
    context.windows[0].minimized = true;
    context.any_visible = false;
    context.panel = "window";
    EXPECT_EQ(target(chrome(context), "shell:dismiss").semantic->label, "Close menu");
    // any_visible is still false, so it is the window's own flag that makes the overlay give way.
    context.windows[0].minimized = false;
    EXPECT_TRUE(with_target(chrome(context), "shell:dismiss").empty());

    // "search" opens the drawer without the launcher flag.
    context.panel = "search";
    EXPECT_EQ(target(chrome(context), "shell:search").semantic->label, "Search installed applications");
}

TEST(AndroidLook, Sweep)
{
    // The empty name means no panel, and "bogus" is a name that is not used elsewhere here; both
    // must be drawn like the rest.
    static constexpr std::string_view panels[] = { "", "power", "notifications", "quick", "context", "overview", "calendar",
        "settings", "search", "window", "bogus" };
    auto draw = [](shared::Painter& painter, const ShellContext& context) {
        // The home screen goes first so that the chrome lies over it.
        android::home_screen(painter, context);
        android::chrome(painter, context);
    };
    // The sweep returns how many states it drew. With 11 panels that is 720 * 11 = 7920, so a
    // skipped combination fails the test. A new panel is counted through std::size, but a change
    // to the other ranges in sweep_phone needs new factors here.
    EXPECT_EQ(sweep_phone(DesktopTheme::android, panels, draw), 4u * 3 * 3 * 2 * 10 * std::size(panels));
}

} // namespace
