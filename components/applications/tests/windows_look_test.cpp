// The Windows look drawn alone: power screens, the taskbar and its pins, Start, search,
// the power menu, quick settings, the notification centre and calendar, Task view, the
// context menu, the About panel and the text editor's menus, and a sweep over many
// screen states; golden frames of its Start menu, flyouts and lock screen.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "desktop_scene_support.hpp"
#include "look_sweep.hpp"
#include "hv/applications/desktop_scene/windows.hpp"

namespace {

using namespace hv::applications::desktop_scene;
using namespace hv::applications::desktop_scene::testing;
using hv::applications::Notice;
using hv::applications::ScreenState;
using shared::ShellContext;
using shared::WindowView;

// Draws into a fresh painter and hands back its scene. The scene is a member of the local painter,
// so a plain return would copy it; std::move avoids that.
hv::scene::Scene chrome(const ShellContext& context)
{
    auto painter = painter_for(DesktopTheme::windows, context.width, context.height);
    windows::chrome(painter, context);
    return std::move(painter.scene);
}

// The default size of 1024 x 768 underlies the fixed coordinates in the tests below: the taskbar
// is 48 high, so its top is at 720.
ShellContext with_panel(std::string panel, std::uint32_t width = 1024, std::uint32_t height = 768)
{
    auto context = context_for(DesktopTheme::windows, width, height);
    context.panel = std::move(panel);
    return context;
}

bool has_symbol(const hv::scene::Scene& scene, std::string_view name)
{
    return std::ranges::any_of(scene.nodes, [&](const auto& n) {
        // get_if gives null for a node that holds another kind of primitive, so such nodes are
        // passed over before asset is read.
        auto* s = std::get_if<hv::scene::Symbol>(&n.primitive.value);
        return s && s->asset == fmt::format("symbol/{}", name);
    });
}

// The distinct application ids launched from above the taskbar, in order.
std::vector<std::string> launched_above(const hv::scene::Scene& scene, std::int32_t bottom)
{
    std::vector<std::string> ids;
    for (const auto& node : scene.nodes)
        if (node.interaction && node.interaction->starts_with("shell:launch:") && node.bounds.y < bottom) {
            // 13 is the length of "shell:launch:", so "shell:launch:mail" leaves "mail". Whatever
            // follows the application id, such as a file path, stays in the result.
            auto id = node.interaction->substr(13);
            // One application may have several launch nodes, for instance a tile and its label.
            // The first occurrence fixes its place in the list.
            if (std::ranges::find(ids, id) == ids.end())
                ids.push_back(id);
        }
    return ids;
}

// The flyout of the panel: the bounds of its "shell:noop" surface.
Box flyout_of(const hv::scene::Scene& scene) { return box_of(target(scene, "shell:noop").bounds); }

TEST(WindowsChrome, PowerScreensAndClock)
{
    auto context = context_for(DesktopTheme::windows);
    context.user = "bob";
    context.screen = ScreenState::locked;
    // Start and a panel are left open on purpose: the lock screen must hide both, which the count
    // of exactly one interactive node confirms.
    context.launcher_open = true;
    context.panel = "quick";
    auto scene = chrome(context);
    EXPECT_EQ(with_text(scene, "9:00 AM").size(), 1u);
    EXPECT_EQ(with_text(scene, "Thursday, September 17").size(), 1u);
    EXPECT_EQ(with_text(scene, "bob").size(), 1u);
    EXPECT_EQ(target(scene, "shell:power:wake").semantic->label, "Sign in as alice");
    EXPECT_EQ(std::ranges::count_if(scene.nodes, [](const auto& n) { return n.interaction.has_value(); }), 1);

    context.screen = ScreenState::off;
    scene = chrome(context);
    EXPECT_EQ(with_target(scene, "shell:power:wake").size(), 2u);
    // The first wake target belongs to the screen, the second to the button. The button is 168 x
    // 44 and centred on (512, 384), hence the halves 84 and 22 taken off.
    EXPECT_EQ(box_of(with_target(scene, "shell:power:wake")[1]->bounds), Box(512 - 84, 384 - 22, 168, 44));
    EXPECT_EQ(std::ranges::count_if(scene.nodes, [](const auto& n) { return n.interaction.has_value(); }), 2);

    context.screen = ScreenState::active;
    // The context is reused, so the panel and Start must be closed again before the ordinary
    // taskbar is examined.
    context.panel.reset();
    context.launcher_open = false;
    // The clock counts microseconds from 9:00 AM here: 200 minutes of 60,000,000 are 3 h 20 min,
    // which gives 12:20 PM and also covers the change to hour 12.
    context.clock = 200ull * 60'000'000; // 12:20 PM
    scene = chrome(context);
    EXPECT_EQ(with_text(scene, "12:20 PM").size(), 1u);
    EXPECT_EQ(with_text(scene, "9/17/2026").size(), 1u);
    EXPECT_EQ(target(scene, "shell:panel:calendar").semantic->label, "Date and time");
}

TEST(WindowsChrome, TaskbarPins)
{
    struct Case {
        std::vector<std::string> installed;
        std::vector<std::string> pins;
        // The left edge s moves as the centred row shrinks: a pin takes 44, so one pin fewer
        // shifts s right by 22. Six pins start at 280, one at 280 + 5 * 22 = 390, none at 412. The
        // search box is 104 wide at this screen width.
        std::int32_t task_view; // t = s + sw + 52
    };
    // An empty installed list means no restriction, so the six pins appear. The spreadsheet is
    // installed in the other two cases but is not a pin, so it adds no button.
    for (const auto& c : { Case { {}, { "browser", "files", "mail", "terminal", "editor", "code" }, 280 + 104 + 52 },
             Case { { "mail", "spreadsheet" }, { "mail" }, 390 + 104 + 52 }, Case { { "spreadsheet" }, {}, 412 + 104 + 52 } }) {
        auto context = context_for(DesktopTheme::windows);
        context.installed = c.installed;
        auto scene = chrome(context);
        std::vector<std::string> pins;
        // A width of 40 picks out the taskbar buttons among the launch targets, and their drawing
        // order is compared with the expected order.
        for (const auto& node : scene.nodes)
            if (node.interaction && node.interaction->starts_with("shell:launch:") && node.bounds.width == 40)
                pins.push_back(node.interaction->substr(13));
        EXPECT_EQ(pins, c.pins);
        EXPECT_EQ(target(scene, "shell:overview").bounds.x, c.task_view);
    }

    // A focused spreadsheet has no button; the files pin shows its topmost window.
    auto context = context_for(DesktopTheme::windows);
    auto files = app_window(1, "files", true);
    auto minimized = app_window(2, "files");
    minimized.minimized = true;
    // The list runs from bottom to top, so window 2 is the topmost files window although it is
    // minimized. The pin therefore targets window 2 and not the focused window 1.
    context.windows = { app_window(5, "spreadsheet", true), files, minimized };
    auto scene = chrome(context);
    EXPECT_TRUE(std::ranges::none_of(scene.nodes, [](const auto& n) { return n.interaction && n.interaction->starts_with("window:5"); }));
    EXPECT_EQ(target(scene, "window:2:focus").semantic->label, "File Explorer");
    // Task view sits at 436 and buttons follow in steps of 44: the first pin at 480, the second,
    // files, at 524.
    std::int32_t pin = 280 + 104 + 52 + 44 + 44; // the second pin
    // The mark under a pin whose topmost window is not focused is 6 wide, centred in the 40 wide
    // button: (40 - 6) / 2 = 17.
    EXPECT_EQ(std::ranges::count_if(scene.nodes, [&](const auto& n) { return box_of(n.bounds) == Box(pin + 17, 720 + 41, 6, 3); }), 1);
    context.windows = { files };
    scene = chrome(context);
    // With the focused window on top, a click on its pin minimizes it instead of focusing it, and
    // the mark grows to 16 wide, so its offset becomes (40 - 16) / 2 = 12.
    EXPECT_FALSE(with_target(scene, "window:1:minimize").empty());
    EXPECT_EQ(std::ranges::count_if(scene.nodes, [&](const auto& n) { return box_of(n.bounds) == Box(pin + 12, 720 + 41, 16, 3); }), 1);

    // The tooltip only while hovering with nothing open.
    context.pointer = std::pair(pin + 20, 740);
    EXPECT_EQ(with_text(chrome(context), "File Explorer").size(), 1u);
    context.panel = "power";
    EXPECT_EQ(with_text(chrome(context), "File Explorer").size(), 0u);
}

TEST(WindowsChrome, WidthsAndTray)
{
    // The widths straddle two limits. The calendar and desktop buttons appear from 760, and the
    // search box grows from 104 to 200 at 1100. Testing both sides of a limit catches a comparison
    // that is off by one.
    for (std::uint32_t width : { 759u, 760u, 1099u, 1100u }) {
        auto context = context_for(DesktopTheme::windows, width, 600);
        context.laptop = true;
        context.settings.volume = 0;
        auto scene = chrome(context);
        // The presence of the target is compared with the width condition, so one line checks both
        // that it appears and that it is absent.
        EXPECT_EQ(!with_target(scene, "shell:panel:calendar").empty(), width > 759);
        EXPECT_EQ(!with_target(scene, "shell:desktop").empty(), width > 759);
        EXPECT_EQ(target(scene, "shell:search").bounds.width, width > 1099 ? 200u : 104u);
        if (width > 759) {
            EXPECT_EQ(target(scene, "shell:panel:quick").semantic->label, "Network, volume and battery");
            EXPECT_TRUE(has_symbol(scene, "volume-mute"));
            EXPECT_TRUE(has_label(scene, "Hidden icons"));
        }
    }
}

TEST(WindowsPanels, DispatchAndQuickSettings)
{
    // Any unknown name shows quick settings over the dismiss region.
    auto scene = chrome(with_panel("launcher"));
    EXPECT_EQ(target(scene, "shell:dismiss").semantic->label, "Dismiss panel");
    // The dismiss region stops at 720, which keeps the taskbar clickable while a panel is open.
    EXPECT_EQ(box_of(target(scene, "shell:dismiss").bounds), Box(0, 0, 1024, 720));
    EXPECT_EQ(target(scene, "shell:toggle:hotspot").semantic->label, "Mobile hotspot, off");
    // The flyout keeps 12 pixels from the right edge and from the taskbar: 652 + 360 = 1012 and
    // 316 + 392 = 708.
    EXPECT_EQ(flyout_of(scene), Box(1024 - 372, 768 - 392 - 60, 360, 392));

    auto context = with_panel("quick");
    context.settings.volume = 0;
    context.settings.brightness = 100;
    context.settings.airplane_mode = true;
    scene = chrome(context);
    EXPECT_EQ(target(scene, "shell:toggle:airplane_mode").semantic->label, "Airplane mode, on");
    EXPECT_EQ(target(scene, "shell:toggle:wifi").semantic->label, "Wi-Fi, on");
    EXPECT_EQ(target(scene, "shell:set:volume:40").semantic->label, "Volume 40%");
    // The track is 264 wide from x + 60: step k spans k*264/20 - 1 to (k+1)*264/20 + 1.
    std::int32_t x = 652, sy = 316 + 222 + 48;
    // Step 0 sets 5 and spans -1 to 264 / 20 + 1 = 14 in whole numbers, so it is 15 wide. Step 1
    // sets 10 and spans 12 to 27, also 15 wide. Neighbours overlap by a little, so there is no
    // dead gap between them.
    EXPECT_EQ(box_of(target(scene, "shell:set:volume:5").bounds), Box(x + 59, sy - 6, 15, 24));
    EXPECT_EQ(box_of(target(scene, "shell:set:volume:10").bounds), Box(x + 59 + 13, sy - 6, 15, 24));
    // The steps begin at 5, so the slider itself offers no target for a volume of 0.
    EXPECT_TRUE(with_target(scene, "shell:set:volume:0").empty());
    EXPECT_TRUE(has_symbol(scene, "volume-mute"));
    // At volume 0 the filled part is still 1 wide. At brightness 100 it covers the whole track, so
    // two nodes share the same 264 wide bounds on the next line.
    EXPECT_EQ(std::ranges::count_if(scene.nodes, [&](const auto& n) { return box_of(n.bounds) == Box(x + 60, sy + 6, 1, 4); }), 1);
    EXPECT_EQ(std::ranges::count_if(scene.nodes, [&](const auto& n) { return box_of(n.bounds) == Box(x + 60, sy - 48 + 6, 264, 4); }), 2);
    EXPECT_TRUE(has_label(scene, "Edit quick settings"));
    EXPECT_FALSE(has_label(scene, "Power and battery settings"));
}

TEST(WindowsPanels, StartMenu)
{
    auto context = context_for(DesktopTheme::windows);
    context.launcher_open = true;
    context.user = "ada";
    auto scene = chrome(context);
    // Start is centred, (1024 - 642) / 2 = 191, and ends at 68 + 640 = 708, 12 above the taskbar.
    EXPECT_EQ(flyout_of(scene), Box(191, 68, 642, 640));
    // A full page holds 18 applications. The limit of 720 keeps the taskbar's own pins out of the
    // count.
    EXPECT_EQ(launched_above(scene, 720).size(), 18u);
    EXPECT_EQ(target(scene, "shell:home-page:0").semantic->label, "Pinned page 1 of 2");
    EXPECT_EQ(target(scene, "shell:home-page:1").semantic->label, "Pinned page 2 of 2");
    EXPECT_EQ(target(scene, "shell:settings").semantic->label, "Account settings for ada");
    EXPECT_EQ(with_text(scene, "Files you open will appear here.").size(), 1u);

    // Page 5 does not exist, so the last page is shown: the six applications left after the first
    // 18. The 8 x 8 dot checked below marks that second page as current.
    context.home_page = 5;
    scene = chrome(context);
    EXPECT_EQ(launched_above(scene, 720), std::vector<std::string>({ "music", "maps", "weather", "calculator", "clock", "settings" }));
    EXPECT_EQ(std::ranges::count_if(scene.nodes, [](const auto& n) { return box_of(n.bounds) == Box(191 + 642 - 27, 68 + 157 + 18 - 4, 8, 8); }), 1);

    // Recent files while the editor is installed, else the windows.
    context.home_page = 0;
    // One recent file has a folder and one has none. The launch target joins "editor/" and the
    // path, which gives the double slash, and the folder is drawn as a text of its own.
    context.recents = { "/home/ada/notes.txt", "todo.md" };
    context.windows = { app_window(3, "files") };
    scene = chrome(context);
    EXPECT_EQ(target(scene, "shell:launch:editor//home/ada/notes.txt").semantic->label, "Open notes.txt");
    EXPECT_EQ(with_text(scene, "/home/ada").size(), 1u);
    // Without the editor the recent files cannot be opened, so their place is taken by the open
    // windows under "Open now".
    context.installed = { "files", "mail" };
    scene = chrome(context);
    EXPECT_TRUE(with_target(scene, "shell:launch:editor//home/ada/notes.txt").empty());
    // The files pin in the taskbar can carry the same focus target, so the last match is taken to
    // reach the row in Start.
    EXPECT_EQ(with_target(scene, "window:3:focus").back()->semantic->label, "Switch to Window 3");
    EXPECT_EQ(with_text(scene, "Open now").size(), 1u);

    // A short screen: one pinned row, no Recommended; a narrow one: four columns, no All apps.
    auto small = context_for(DesktopTheme::windows, 440, 337);
    small.launcher_open = true;
    scene = chrome(small);
    // The taskbar's top is at 337 - 48 = 289 on this screen, and one row of four columns leaves
    // four applications.
    EXPECT_EQ(launched_above(scene, 289).size(), 4u);
    EXPECT_TRUE(with_text(scene, "Recommended").empty());
    EXPECT_FALSE(has_label(scene, "All apps"));
}

TEST(WindowsPanels, SearchAndPower)
{
    auto context = with_panel("search");
    // The query is upper case and is not part of the id "browser", so this checks that case is
    // ignored and that more than the id is searched.
    context.search = "EDGE";
    auto scene = chrome(context);
    EXPECT_EQ(launched_above(scene, 720), std::vector<std::string>({ "browser" }));
    context.search = "code";
    EXPECT_EQ(launched_above(chrome(context), 720), std::vector<std::string>({ "code" }));
    // An empty query lists seven suggestions and shows the hint text. The name "spotlight" opens
    // the same search panel as "search".
    context.search.clear();
    context.panel = "spotlight";
    scene = chrome(context);
    EXPECT_EQ(launched_above(scene, 720).size(), 7u);
    EXPECT_EQ(with_text(scene, "Type here to search").size(), 1u);
    // The first result is highlighted without the pointer.
    EXPECT_EQ(std::ranges::count_if(scene.nodes, [](const auto& n) { return box_of(n.bounds) == Box(191 + 24, 188 + 112, 594, 42) && !n.interaction; }), 1);

    // The last two widths exercise the limits. At 400 the menu is held 4 from the right edge, 400
    // - 216 - 4 = 180. At 150 that would be negative, so the left limit of 4 wins.
    for (auto [width, left] : { std::pair(1024u, 653), std::pair(400u, 180), std::pair(150u, 4) }) {
        auto power = with_panel("power", width, 768);
        scene = chrome(power);
        EXPECT_EQ(flyout_of(scene), Box(left, 768 - 176, 216, 116));
        EXPECT_EQ(target(scene, "shell:power:restart").semantic->label, "Restart");
    }
}

TEST(WindowsPanels, Calendar)
{
    auto scene = chrome(with_panel("calendar"));
    EXPECT_EQ(with_text(scene, "September 2026").size(), 1u);
    // The days before today, September 17, offer no launch target.
    for (int day = 1; day <= 16; ++day)
        EXPECT_TRUE(with_target(scene, fmt::format("shell:launch:calendar/2026-09-{:02}", day)).empty());
    const auto& today = target(scene, "shell:launch:calendar/2026-09-17");
    EXPECT_EQ(today.z, 1);
    EXPECT_EQ(today.semantic->label, "September 17");
    // September 1 is a Tuesday: the third column.
    std::int32_t px = 1024 - 336 - 12, py = 768 - 388 - 60;
    EXPECT_EQ(with_text(scene, "1")[0]->bounds.y, py + 128);
    // With Sunday as column 0, September 1 is in column 2, so the 17th has index 2 + 16 = 18: week
    // row 18 / 7 = 2 and column 18 % 7 = 4. The cells step by 44 across and 40 down.
    EXPECT_EQ(box_of(today.bounds), Box(px + 12 + 4 * 44, py + 128 + 2 * 40 - 8, 44, 36));
    // The 34 x 34 shape marks today. It must be gone when another month is shown, as the October
    // scene below checks.
    EXPECT_EQ(std::ranges::count_if(scene.nodes, [](const auto& n) { return n.bounds.width == 34 && n.bounds.height == 34; }), 1);
    EXPECT_EQ(with_text(scene, "No new notifications").size(), 1u);
    EXPECT_FALSE(has_label(scene, "Back to September 2026"));

    auto context = with_panel("notifications");
    context.month_offset = 1;
    context.settings.do_not_disturb = true;
    // Three notices are given but there is room for two, so index 2 has no target. A and B differ
    // in their last flag, and just one of them gets the 6 x 6 dot.
    context.notices = { Notice { "mail", "A", "", 0, std::nullopt, true }, Notice { "mail", "B", "", 0, std::nullopt, false },
        Notice { "mail", "C", "", 0, std::nullopt, false } };
    scene = chrome(context);
    EXPECT_EQ(with_text(scene, "October 2026").size(), 1u);
    EXPECT_EQ(target(scene, "shell:month:today").semantic->label, "Back to September 2026");
    EXPECT_EQ(std::ranges::count_if(scene.nodes, [](const auto& n) { return n.bounds.width == 34 && n.bounds.height == 34; }), 0);
    EXPECT_EQ(target(scene, "shell:notice:1").semantic->label, "B");
    EXPECT_TRUE(with_target(scene, "shell:notice:2").empty());
    EXPECT_EQ(std::ranges::count_if(scene.nodes, [](const auto& n) { return n.bounds.width == 6 && n.bounds.height == 6; }), 1);
    EXPECT_EQ(target(scene, "shell:toggle:do_not_disturb").semantic->label, "Do not disturb, on");
    EXPECT_EQ(target(scene, "shell:notifications:seen").semantic->label, "Mark all as read");

    // No room for notifications below a height of 599; no calendar application: no targets.
    for (std::uint32_t height : { 598u, 599u }) {
        auto low = with_panel("calendar", 1024, height);
        // Without the calendar application the flyout still opens and keeps its labels, but
        // neither the days nor the agenda may launch anything.
        low.installed = { "files" };
        scene = chrome(low);
        EXPECT_EQ(with_text(scene, "Notifications").size(), height == 599 ? 1u : 0u);
        EXPECT_TRUE(with_target(scene, "shell:launch:calendar/2026-09-17").empty());
        EXPECT_TRUE(has_label(scene, "Expand agenda"));
        EXPECT_TRUE(with_target(scene, "shell:launch:calendar").empty());
    }
}

TEST(WindowsPanels, TaskView)
{
    auto context = with_panel("overview");
    auto scene = chrome(context);
    EXPECT_EQ(with_text(scene, "No open windows").size(), 1u);
    EXPECT_EQ(target(scene, "shell:workspace:0").semantic->label, "Desktop 1");
    // A single desktop cannot be closed, so its close target is absent.
    EXPECT_TRUE(with_target(scene, "shell:workspace:close").empty());
    EXPECT_TRUE(with_target(scene, "shell:noop").empty()); // no panel surface
    EXPECT_EQ(target(scene, "shell:dismiss").semantic->label, "Close Task view");

    // Seven windows are one more than Task view shows. The cards start with the topmost, window 7,
    // so window 1 at the bottom gets none. Its unknown id "zzz" is a fallback case for the look.
    for (std::uint64_t id = 1; id <= 7; ++id)
        context.windows.push_back(app_window(id, id == 1 ? "zzz" : "editor", id == 6));
    context.windows[6].path = "/home/u/notes.txt";
    // Eight is the limit of desktops: the button keeps its label but loses its target.
    context.workspaces = 8;
    scene = chrome(context);
    std::vector<std::string> cards;
    for (const auto& node : scene.nodes)
        if (node.semantic && node.semantic->label.starts_with("Switch to"))
            cards.push_back(node.semantic->label);
    EXPECT_EQ(cards.size(), 6u);
    EXPECT_EQ(cards.front(), "Switch to Window 7");
    EXPECT_EQ(with_text(scene, "notes.txt — Notepad").size(), 1u);
    EXPECT_TRUE(with_target(scene, "shell:workspace:new").empty());
    EXPECT_TRUE(has_label(scene, "New desktop"));
    EXPECT_EQ(target(scene, "shell:workspace:0").bounds.x, 512 - 412);
    EXPECT_EQ(target(scene, "shell:workspace:close").semantic->label, "Close Desktop 1");
    // The focused window's card has the blue border.
    const auto& focused = *with_target(scene, "window:6:focus").front();
    // The address of the focus node gives its index in scene.nodes, and the card's bordered box is
    // drawn five nodes earlier. The 5 must follow any change to the order in which a card is
    // drawn; std::get throws if another primitive stands there.
    EXPECT_EQ(std::get<hv::scene::RoundedBox>(scene.nodes[std::size_t(&focused - scene.nodes.data()) - 5].primitive.value).border,
        (hv::scene::Color { 0, 95, 184, 255 }));

    for (std::uint32_t height : { 443u, 444u }) {
        auto low = with_panel("overview", 1024, height);
        // An application without a taskbar pin is used, so the focus target can come from a card
        // alone. At 443 there is no room for cards, at 444 there is.
        low.windows = { app_window(1, "zzz") };
        EXPECT_EQ(with_target(chrome(low), "window:1:focus").empty(), height == 443);
    }
}

TEST(WindowsPanels, MenusAndAbout)
{
    struct Case {
        std::optional<std::pair<std::int32_t, std::int32_t>> anchor, pointer;
        std::uint32_t width, height;
        Box body;
    };
    // The anchor goes before the pointer, and with neither the menu opens at a third of the
    // screen, 1024 / 3 = 341 and 768 / 3 = 256. It is kept 4 from the sides: 1024 - 240 - 4 = 780
    // on the right, 4 on the left. The 200 wide screen is too small for both, and the left and top
    // limits win.
    for (const auto& c : { Case { std::pair(10, 10), std::nullopt, 1024, 768, Box(10, 10, 240, 152) },
             Case { std::pair(1023, 767), std::pair(5, 5), 1024, 768, Box(780, 548, 240, 152) },
             Case { std::nullopt, std::nullopt, 1024, 768, Box(341, 256, 240, 152) },
             Case { std::nullopt, std::pair(2, 300), 1024, 768, Box(4, 300, 240, 152) },
             Case { std::pair(100, 100), std::nullopt, 200, 200, Box(4, 4, 240, 152) } }) {
        auto context = with_panel("context", c.width, c.height);
        context.panel_at = c.anchor;
        context.pointer = c.pointer;
        auto scene = chrome(context);
        EXPECT_EQ(flyout_of(scene), c.body);
        EXPECT_EQ(target(scene, "shell:panel:overview").semantic->label, "View");
    }

    auto context = with_panel("edit");
    auto editor = app_window(4, "editor", true);
    // The menu would start 9 right of the window's edge, at 909, and run off the screen, so it is
    // moved back to 1024 - 244 = 780. Its top is 50 + 72 = 122.
    editor.frame = { 900, 50, 300, 200 };
    context.windows = { editor };
    auto scene = chrome(context);
    // The text to insert is part of the target itself, so the time is the one at which the menu
    // was drawn.
    EXPECT_EQ(target(scene, "shell:insert:9:00 AM 9/17/2026").semantic->label, "Time/Date");
    EXPECT_EQ(flyout_of(scene), Box(1024 - 244, 122, 240, 44));
    EXPECT_EQ(with_text(scene, "F5").size(), 1u);
    context.panel = "view";
    context.settings.word_wrap = true;
    EXPECT_EQ(with_text(chrome(context), "✓").size(), 1u);
    context.panel = "app-settings";
    scene = chrome(context);
    EXPECT_EQ(with_text(scene, "On").size(), 1u);
    EXPECT_EQ(with_text(scene, "Off").size(), 1u);
    context.panel = "file";
    // At x = 100 the menu fits and keeps its natural place, 100 + 9 = 109.
    context.windows[0].frame.x = 100;
    scene = chrome(context);
    EXPECT_EQ(flyout_of(scene), Box(109, 122, 240, 116));
    EXPECT_EQ(target(scene, "window:4:close").semantic->label, "Close window");
    // The editor's menus belong to the focused window; without focus no menu surface is drawn,
    // even though the panel is still named.
    context.windows[0].focused = false;
    EXPECT_TRUE(with_target(chrome(context), "shell:noop").empty());

    context.panel = "settings";
    scene = chrome(context);
    EXPECT_EQ(with_text(scene, "alice-pc").size(), 1u);
    EXPECT_EQ(with_text(scene, "Windows 11 Pro").size(), 1u);
    EXPECT_EQ(with_text(scene, "1024 × 768").size(), 1u);
    EXPECT_EQ(with_text(scene, "System  ›  About").size(), 1u);
    EXPECT_EQ(target(scene, "shell:overview").semantic->label, "Task view");
    // The taskbar is drawn first and has the same targets, so the first match is its button and
    // the last is the link in the About panel.
    EXPECT_EQ(with_target(scene, "shell:overview").back()->semantic->label, "Show open windows");
    EXPECT_EQ(with_target(scene, "shell:launcher").back()->semantic->label, "Open Start");
}

TEST(WindowsLook, Sweep)
{
    // Besides the known panels the list has the empty name and an unknown one, which must also
    // draw without trouble.
    static constexpr std::string_view panels[] = { "", "quick", "overview", "search", "spotlight", "power", "calendar",
        "notifications", "context", "settings", "file", "edit", "view", "app-settings", "bogus" };
    std::vector<std::string_view> all;
    for (const auto& [id, _] : windows::app_table)
        all.push_back(id);
    auto scenes = sweep(DesktopTheme::windows, panels, all, [](shared::Painter& painter, const ShellContext& context) {
        windows::chrome(painter, context);
        // The bound stops a state that would flood the scene with nodes, for example through a
        // loop over a bad size.
        EXPECT_LT(painter.scene.nodes.size(), 2000u);
    });
    // The count proves that the sweep skipped no combination: 4 * 3 * 3 * 3 * 2 = 216 states for
    // each of the 15 panels, 3240 scenes.
    EXPECT_EQ(scenes, 4u * 3 * 3 * 3 * 2 * std::size(panels));
}

// Frames of the look through the renderer, compared with stored pictures.
TEST(WindowsLook, GoldenFrames)
{
    static const GoldenCase cases[] = {
        GoldenCase { "start_menu", std::nullopt, true, ScreenState::active },
        GoldenCase { "quick_settings", "quick", false, ScreenState::active },
        GoldenCase { "calendar", "calendar", false, ScreenState::active },
        GoldenCase { "task_view", "overview", false, ScreenState::active },
        GoldenCase { "lock_screen", std::nullopt, false, ScreenState::locked },
    };
    // The windows overlap on purpose: the terminal spans x from 30 to 450 and the editor begins at
    // 250. The editor comes last in the list and is thus on top.
    auto terminal = app_window(1, "terminal");
    terminal.caption = "ada@lab:~$ ";
    terminal.frame = { 30, 40, 420, 260 };
    auto editor = app_window(2, "editor", true);
    editor.path = "/home/ada/notes.txt";
    editor.frame = { 250, 120, 520, 340 };
    expect_golden_frames(DesktopTheme::windows, "windows_", 1000, 700, { terminal, editor }, cases);
}

} // namespace
