/*
 * Draws screens of the macOS, iOS and Android shells and checks the nodes they leave in the scene.
 * Most tests fill in a context, draw one part of a shell on a fresh painter, and look nodes up by
 * text, interaction target or label; two go through render to see the whole desktop. Boxes are
 * compared exactly, so the expected numbers follow the layout's whole-number arithmetic. Several
 * nodes may share a target, and tests then index them in drawing order, so a change of order fails
 * as well.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "desktop_scene_support.hpp"
#include "hv/applications/desktop_scene/ios.hpp"
#include "hv/applications/desktop_scene/macos.hpp"
#include "hv/applications/desktop_scene/shell_screens.hpp"
#include "hv/text/metrics/measure.hpp"

namespace {

using namespace hv::applications::desktop_scene;
using namespace hv::applications::desktop_scene::testing;
using hv::applications::ScreenState;

// The macOS shell alone, drawn on a fresh painter.
hv::scene::Scene mac_shell(shared::ShellContext context)
{
    auto painter = painter_for(DesktopTheme::macos, context.width, context.height);
    painter.z = chrome_z;
    macos::shell(painter, context);
    // A plain return would copy the scene, since it is a member of the local painter and not the
    // local itself.
    return std::move(painter.scene);
}

TEST(MacosShell, DisplayOff)
{
    auto context = context_for(DesktopTheme::macos, 1280, 800);
    context.screen = ScreenState::off;
    auto scene = mac_shell(context);
    // The exact count shows that nothing else of the shell, such as the menu bar, is drawn while
    // the display is off.
    ASSERT_EQ(scene.nodes.size(), 6u);
    EXPECT_EQ(with_text(scene, "Turn On").size(), 1u);
    auto button = with_target(scene, "shell:power:wake");
    // Two nodes wake the display, and the button is the second. It is centred across the screen:
    // 574 plus half of 132 is 640, half of 1280.
    ASSERT_EQ(button.size(), 2u);
    EXPECT_EQ(button[0]->semantic->label, "Turn on the display");
    EXPECT_EQ(button[1]->semantic->label, "Turn on");
    EXPECT_EQ(box_of(button[1]->bounds), Box(574, 400, 132, 34));
    EXPECT_TRUE(with_target(scene, "shell:panel:apple").empty());

    // The whole desktop under a dark screen: no cursor, only its stand-ins.
    shared::ShellOptions options;
    options.screen = ScreenState::off;
    // A pointer is given on purpose, so that the missing cursor is due to the dark screen and not
    // to a missing position.
    options.pointer = std::pair(10, 10);
    auto desktop = render(DesktopTheme::macos, {}, options, 1280, 800);
    EXPECT_TRUE(empty_region(desktop.nodes.back()));
}

TEST(MacosShell, LockScreen)
{
    auto context = context_for(DesktopTheme::macos, 1280, 800);
    context.screen = ScreenState::locked;
    auto scene = mac_shell(context);
    auto wake = with_target(scene, "shell:power:wake");
    ASSERT_EQ(wake.size(), 2u);
    // The wake button is centred at 640, and the two buttons below it share its span: 72 + 8 + 72
    // is 152, running from 564 to 716.
    EXPECT_EQ(box_of(wake[1]->bounds), Box(564, 556, 152, 32));
    EXPECT_EQ(box_of(target(scene, "shell:power:off").bounds), Box(564, 600, 72, 28));
    EXPECT_EQ(box_of(target(scene, "shell:power:restart").bounds), Box(644, 600, 72, 28));
    // The test context's clock stands at nine in the morning on Thursday 17 September. The date
    // line sits above the time.
    auto date = with_text(scene, "Thursday September 17");
    ASSERT_EQ(date.size(), 1u);
    EXPECT_EQ(date[0]->bounds.y, 133);
    auto time = with_text(scene, "9:00 AM");
    ASSERT_EQ(time.size(), 1u);
    EXPECT_EQ(time[0]->bounds.y, 159);
    EXPECT_TRUE(std::holds_alternative<hv::scene::UiTextBold>(time[0]->primitive.value));
}

TEST(MacosShell, LaunchpadGrid)
{
    struct Case {
        std::uint32_t width, height;
        // The columns are centred, so left is half of the width they leave free: 1024 - 6 * 150 is
        // 124, which gives 62. The drawn field counts applications, not nodes.
        std::int32_t left, cell, icon, columns;
        std::size_t drawn;
    };
    for (auto c : {
             Case { 1024, 768, 62, 150, 84, 6, 18 }, // rows at y0 0, 146 and 292 fit in 768
             Case { 760, 800, 60, 160, 64, 4, 16 },
             Case { 1600, 1200, 212, 168, 84, 7, 26 },
             Case { 760, 500, 60, 160, 64, 4, 8 }, // rows at 0 and 126; the one at 252 is cut
         }) {
        SCOPED_TRACE(fmt::format("{}x{}", c.width, c.height));
        auto context = context_for(DesktopTheme::macos, c.width, c.height);
        context.launcher_open = true;
        auto scene = mac_shell(context);
        const auto& first = target(scene, "shell:launch:files");
        // A cell is the icon's height plus 44, and the first row starts at 118.
        EXPECT_EQ(box_of(first.bounds), Box(c.left, 118, c.cell, c.icon + 44));
        // Each application: the cell's region, then the icon's region (the Dock's
        // launchers lie below the grid).
        auto in_grid = [&](const hv::scene::Node* n) { return n->bounds.y < std::int32_t(c.height) - 80; };
        // With six columns, entries 0 to 5 fill the first row, so the entry whose index equals the
        // column count is the first to wrap to the left edge.
        auto second_row = with_target(scene, fmt::format("shell:launch:{}", macos::app_table[std::size_t(c.columns)].first));
        std::erase_if(second_row, [&](const auto* n) { return !in_grid(n); });
        ASSERT_EQ(second_row.size(), 2u);
        EXPECT_EQ(second_row[0]->bounds.x, c.left);
        // Rows are the icon's height plus 62 apart, which leaves 18 between cells. With an icon of
        // 84 the second row starts at 264.
        EXPECT_EQ(second_row[0]->bounds.y, 118 + c.icon + 62);
        // Other nodes may carry a launch target too, so only regions are counted, and those low
        // enough to belong to the Dock are left out.
        auto launchers = std::ranges::count_if(scene.nodes, [&](const auto& n) {
            return n.interaction && n.interaction->starts_with("shell:launch:") && std::holds_alternative<hv::scene::Region>(n.primitive.value)
                && in_grid(&n);
        });
        // Each application has two regions, hence the doubling. At 1600 by 1200 the 26 drawn are
        // the whole table, so there the list ends before the height does.
        EXPECT_EQ(std::size_t(launchers), 2 * c.drawn);
    }

    // Only the installed applications, in table order.
    auto context = context_for(DesktopTheme::macos, 1024, 768);
    context.launcher_open = true;
    // Listed in the reverse of table order on purpose: files still takes the first cell, and
    // terminal the next one at 62 + 150.
    context.installed = { "terminal", "files" };
    auto scene = mac_shell(context);
    EXPECT_EQ(target(scene, "shell:launch:files").bounds.x, 62);
    EXPECT_EQ(target(scene, "shell:launch:terminal").bounds.x, 212);
    EXPECT_TRUE(with_target(scene, "shell:launch:mail").empty());
}

TEST(MacosShell, MenuBar)
{
    auto context = context_for(DesktopTheme::macos, 1280, 800);
    context.laptop = true;
    auto scene = mac_shell(context);
    // With no window open, the application menu is Finder's.
    EXPECT_EQ(target(scene, "shell:panel:window").semantic->label, "Finder menu");
    EXPECT_EQ(with_text(scene, "Finder").size(), 1u);
    auto clock = with_text(scene, "Thu Sep 17  9:00 AM");
    ASSERT_EQ(clock.size(), 1u);
    // The width is measured with the font metrics instead of being written as a number, so the
    // expected positions move with the font data.
    auto t = std::int32_t(hv::text::metrics::text_width(hv::text::Typeface::inter, false, "Thu Sep 17  9:00 AM", 13));
    EXPECT_EQ(clock[0]->bounds.x, 1280 - t - 14);
    // The clock's region starts 8 before its text and runs to the screen's right edge: 8 + t + 14
    // is t + 22.
    EXPECT_EQ(box_of(target(scene, "shell:panel:notifications").bounds), Box(1280 - t - 22, 0, std::uint32_t(t + 22), 28));

    // Status items, right to left from r - 26.
    auto r = 1280 - t;
    auto control = with_target(scene, "shell:panel:control");
    ASSERT_EQ(control.size(), 3u); // Control Center, Wi-Fi, battery
    EXPECT_EQ(box_of(control[0]->bounds), Box(r - 26 - 16 - 18 - 7, 0, 30, 28));
    EXPECT_EQ(control[1]->semantic->label, "Wi-Fi on");
    EXPECT_EQ(control[2]->semantic->label, "Battery");
    EXPECT_EQ(target(scene, "shell:panel:spotlight").semantic->label, "Spotlight Search");

    // Without a laptop three items; at 720 wide none.
    struct Case {
        std::uint32_t width;
        bool laptop;
        std::size_t items;
    };
    // The battery is the item that a laptop adds, taking three to four. The bar needs more than
    // 720 in width to show these items, so at 720 even a laptop has none.
    for (auto [width, laptop, items] : { Case { 721, false, 3 }, Case { 721, true, 4 }, Case { 720, true, 0 } }) {
        SCOPED_TRACE(width);
        auto narrow = context_for(DesktopTheme::macos, width, 800);
        narrow.laptop = laptop;
        auto bar = mac_shell(narrow);
        EXPECT_EQ(with_target(bar, "shell:panel:control").size() + with_target(bar, "shell:panel:spotlight").size(), items);
    }

    // Settings change the items; open panels light them.
    context.settings.airplane_mode = true;
    context.settings.battery_saver = true;
    // The context calls this panel "quick", while the item that it lights has the target
    // shell:panel:control.
    context.panel = "quick";
    auto lit = mac_shell(context);
    auto items = with_target(lit, "shell:panel:control");
    // Airplane mode takes over the Wi-Fi item's place. Wi-Fi itself is still on here, because the
    // field was set directly and not through toggle, so airplane mode wins when both are on.
    EXPECT_EQ(items[1]->semantic->label, "Airplane Mode on");
    EXPECT_EQ(items[2]->semantic->label, "Battery, Low Power Mode");
    // The highlight shares the left edge and width of the Control Center region, since 18 + 7 is
    // 25, but is inset by 2 at the top and bottom: 24 high instead of 28.
    auto highlight = std::ranges::find_if(lit.nodes, [&](const auto& n) { return box_of(n.bounds) == Box(r - 26 - 16 - 25, 2, 30, 24); });
    EXPECT_NE(highlight, lit.nodes.end());
    context.settings.airplane_mode = false;
    context.settings.wifi = false;
    EXPECT_EQ(with_target(mac_shell(context), "shell:panel:control")[1]->semantic->label, "Wi-Fi off");
}

TEST(MacosShell, ApplicationNames)
{
    EXPECT_EQ(macos::app_table.size(), 26u);
    EXPECT_EQ(macos::app_name("code"), "Visual Studio Code");
    EXPECT_EQ(macos::app_name("settings"), "System Settings");
    // An id that is not in the table has no name; it is not passed through as its own name.
    EXPECT_EQ(macos::app_name("gimp"), std::nullopt);
    // The root has no last component and gets the disk's name instead. A trailing slash is
    // ignored, so a directory keeps its name.
    EXPECT_EQ(macos::basename("/"), "Macintosh HD");
    EXPECT_EQ(macos::basename("/home/u/src/"), "src");
}

// The iOS home screen alone.
hv::scene::Scene ios_home(shared::ShellContext context)
{
    auto painter = painter_for(DesktopTheme::ios, context.width, context.height);
    ios::background(painter, context);
    return std::move(painter.scene);
}

TEST(IosHome, Metrics)
{
    auto scene = ios_home(context_for(DesktopTheme::ios, 390, 844));
    // The dock: backdrop and box at y 740, its icons at 756, four from the margin.
    const auto& mail = with_target(scene, "shell:launch:mail");
    ASSERT_EQ(mail.size(), 1u);
    // Four icons of 60 stand 92 apart, at 27, 119, 211 and 303, so the last ends at 363, as far
    // from the right edge as the first is from the left.
    EXPECT_EQ(box_of(mail[0]->bounds), Box(27, 756, 60, 60));
    EXPECT_EQ(box_of(target(scene, "shell:launch:browser").bounds), Box(119, 756, 60, 60));
    auto dock = std::ranges::find_if(scene.nodes, [](const auto& n) { return std::holds_alternative<hv::scene::Backdrop>(n.primitive.value); });
    ASSERT_NE(dock, scene.nodes.end());
    // The dock keeps 12 from the sides and the bottom: 390 - 24 is 366, and 740 + 92 is 832 of
    // 844. Its icons have 16 above and below.
    EXPECT_EQ(box_of(dock->bounds), Box(12, 740, 366, 92));

    // The widget over the first two columns of two rows, then the icons beside it.
    EXPECT_EQ(box_of(target(scene, "shell:launch:calendar").bounds), Box(27, 72, 152, 164)); // the widget's region comes first
    // The calendar's own icon comes after the widget, which has the same target. The widget covers
    // two cells each way: 92 + 60 is 152 across and 104 + 60 is 164 down.
    EXPECT_EQ(box_of(with_target(scene, "shell:launch:calendar")[1]->bounds), Box(211, 72, 60, 60));
    EXPECT_EQ(box_of(target(scene, "shell:launch:notes").bounds), Box(303, 72, 60, 60));
    EXPECT_EQ(box_of(target(scene, "shell:launch:docs").bounds), Box(211, 176, 60, 60));
    // The third row is the first one below the widget, so its icons start again at the left
    // margin.
    EXPECT_EQ(box_of(target(scene, "shell:launch:files").bounds), Box(27, 280, 60, 60));
    EXPECT_EQ(with_text(scene, "THURSDAY").size(), 1u);
    EXPECT_EQ(with_text(scene, "September 2026").size(), 1u);
    // Targets number the pages from 0, while labels count from 1.
    const auto& dot = target(scene, "shell:home-page:0");
    EXPECT_EQ(dot.semantic->label, "Page 1 of 1");
    EXPECT_EQ(dot.semantic->value, "Current page");
}

bool has_label(const hv::scene::Scene& scene, std::string_view label)
{
    // Not every node has semantics, so that is tested before the label is read.
    return std::ranges::any_of(scene.nodes, [&](const auto& n) { return n.semantic && n.semantic->label == label; });
}

TEST(IosHome, PagesAndRows)
{
    // 320 x 568 gives four rows: 12 home applications fill the first page.
    std::vector<std::string> twelve;
    // Four rows of four columns make 16 cells, and the widget takes four of them, which leaves 12.
    // Dock applications are skipped because they take no cell on the home pages.
    for (auto id : ios::table_ids)
        if (std::ranges::find(ios::dock_ids, id) == ios::dock_ids.end() && twelve.size() < 12)
            twelve.emplace_back(id);
    auto context = context_for(DesktopTheme::ios, 320, 568);
    context.installed = twelve;
    auto scene = ios_home(context);
    // None of the twelve belongs to the dock, so the icon images counted here are those of the
    // grid.
    auto icons = std::ranges::count_if(scene.nodes, [](const auto& n) {
        auto* image = std::get_if<hv::scene::AssetImage>(&n.primitive.value);
        return image && image->asset.starts_with("icon/ios/");
    });
    EXPECT_EQ(icons, 12);
    EXPECT_EQ(with_target(scene, "shell:home-page:1").size(), 0u);
    EXPECT_TRUE(has_label(scene, "Calendar widget"));

    // A thirteenth makes a second page; asking for page 5 shows it, without the widget.
    context.installed.clear(); // every application: 15 on the home pages
    // A page past the end is brought back to the last one: 15 applications with 12 on the first
    // page make two pages, so 5 becomes index 1.
    context.home_page = 5;
    auto later = ios_home(context);
    EXPECT_EQ(target(later, "shell:home-page:1").semantic->value, "Current page");
    EXPECT_FALSE(has_label(later, "Calendar widget"));
    EXPECT_TRUE(with_text(later, "THURSDAY").empty());
    // Installed without the calendar: the widget opens the calendar panel.
    context.home_page = 0;
    // The widget stays even when the calendar is not installed; only its target changes, from
    // launching the application to opening a panel.
    context.installed = { "notes", "mail" };
    EXPECT_EQ(with_target(ios_home(context), "shell:panel:calendar").size(), 1u);

    // One row only: no widget, four icons a row.
    auto low = context_for(DesktopTheme::ios, 320, 300);
    // The widget needs two rows. Without it the calendar's icon moves into the first cell, and the
    // first node with its target is then the icon.
    auto flat = ios_home(low);
    EXPECT_TRUE(with_text(flat, "THURSDAY").empty());
    EXPECT_EQ(target(flat, "shell:launch:calendar").bounds.x, 22);
    EXPECT_EQ(target(flat, "shell:launch:calendar").bounds.y, 60);
}

TEST(IosHome, HiddenBehindWindowsAndPanels)
{
    // Each condition is set alone and put back before the next, so an empty scene is due to just
    // one of them.
    auto context = context_for(DesktopTheme::ios, 390, 844);
    context.any_visible = true;
    EXPECT_TRUE(ios_home(context).nodes.empty());
    context.any_visible = false;
    context.screen = ScreenState::locked;
    EXPECT_TRUE(ios_home(context).nodes.empty());
    context.screen = ScreenState::active;
    context.panel = "calendar";
    EXPECT_TRUE(ios_home(context).nodes.empty());
}

TEST(AndroidHome, LaterPage)
{
    // 360 x 640: four applications on the first page, twelve on the second; page 3 of
    // two shows the second, without the date line and clock widget.
    hv::applications::desktop_scene::shared::ShellOptions options;
    options.home_page = 3;
    auto scene = render(DesktopTheme::android, {}, options, 360, 640);
    EXPECT_FALSE(has_label(scene, "Clock widget, open the calendar"));
    EXPECT_FALSE(has_label(scene, "At a Glance, open the calendar"));
    // The calculator is on the first page only, so its absence here and its return below show
    // which page was drawn.
    EXPECT_TRUE(with_target(scene, "shell:launch:calculator").empty());
    EXPECT_EQ(target(scene, "shell:launch:docs").bounds.y, 70);
    EXPECT_EQ(target(scene, "shell:home-page:1").semantic->label, "Page 2 of 2");
    options.home_page = 0;
    scene = render(DesktopTheme::android, {}, options, 360, 640);
    EXPECT_TRUE(has_label(scene, "Clock widget, open the calendar"));
    EXPECT_EQ(with_target(scene, "shell:launch:calculator").size(), 1u);
}

TEST(AndroidHome, ClockWidget)
{
    auto painter = painter_for(DesktopTheme::android, 412, 915);
    auto context = context_for(DesktopTheme::android, 412, 915);
    android::home_screen(painter, context);
    // A reference into the painter, which has to stay alive and unused for the checks below.
    const auto& scene = painter.scene;

    auto hour = with_text(scene, "09");
    auto minute = with_text(scene, "00");
    ASSERT_EQ(hour.size(), 1u);
    ASSERT_EQ(minute.size(), 1u);
    auto size = std::get<hv::scene::UiText>(hour[0]->primitive.value).size;
    EXPECT_EQ(size, 82);
    // S is the widget's side, 230, and not the text size: 230 * 43 / 100 is 98 in whole numbers,
    // so the hour starts at 203. The minute follows one text size lower, at 285.
    EXPECT_EQ(hour[0]->bounds.y, 301 - 98); // cy - S * 43 / 100
    EXPECT_EQ(minute[0]->bounds.y, 301 - 98 + 82);
    auto clock = with_target(scene, "shell:launch:calendar");
    ASSERT_EQ(clock.size(), 3u); // the date line, the clock widget and the launcher's icon
    // The widget is centred on (206, 301), where 206 is half of the screen's width and 115 half of
    // the widget's side.
    EXPECT_EQ(box_of(clock[1]->bounds), Box(206 - 115, 301 - 115, 230, 230));
    EXPECT_EQ(clock[1]->semantic->label, "Clock widget, open the calendar");
    EXPECT_EQ(box_of(clock[0]->bounds), Box(20, 54, 240, 34));

    // The lobed shape: 180 points from the top, clockwise, within the widget.
    auto shape = std::ranges::find_if(scene.nodes, [](const auto& n) { return std::holds_alternative<hv::scene::Path>(n.primitive.value); });
    ASSERT_NE(shape, scene.nodes.end());
    const auto& path = std::get<hv::scene::Path>(shape->primitive.value);
    ASSERT_EQ(path.points.size(), 180u);
    // Points are relative to the node's bounds, so the bounds' corner is added to get screen
    // positions.
    auto top = path.points[0];
    EXPECT_EQ(top.first + shape->bounds.x, 206);
    // This works out to 301 - 115, or 186, so the first point touches the top edge of the widget's
    // box.
    EXPECT_EQ(top.second + shape->bounds.y, 301 - (940 + 60) * 230 / 2000);
    EXPECT_LE(shape->bounds.width, 230u + 4);

    // In the afternoon the hour reads in twelve hours.
    auto afternoon = painter_for(DesktopTheme::android, 412, 915);
    // The clock counts from 9:00, so five hours of microseconds make 14:00, shown as "02" with its
    // leading zero.
    context.clock = 5 * 3'600'000'000ull; // 14:00
    android::home_screen(afternoon, context);
    EXPECT_EQ(with_text(afternoon.scene, "02").size(), 1u);

    // Nothing under a window.
    auto covered = painter_for(DesktopTheme::android, 412, 915);
    context.any_visible = true;
    android::home_screen(covered, context);
    EXPECT_TRUE(covered.scene.nodes.empty());
}

} // namespace
