// The macOS look's chrome drawn alone: menu titles and menus, the Dock, Control Center,
// Spotlight, the System Settings card, Notification Center, Mission Control with its
// spaces bar and the title-bar controls, and a sweep over many screen states.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "desktop_scene_support.hpp"
#include "look_sweep.hpp"
#include "hv/applications/desktop_scene/macos.hpp"
#include "hv/applications/desktop_scene/shell_screens.hpp"
#include "hv/text/metrics/measure.hpp"

namespace {

using namespace hv::applications::desktop_scene;
using namespace hv::applications::desktop_scene::testing;
using hv::applications::Bookmark;
using hv::applications::Notice;
using shared::ShellContext;
using shared::WindowView;

using Draw = void (*)(shared::Painter&, const ShellContext&);

// Draws one piece of chrome alone on a new painter sized from the context, so a test that changes
// the context's width or height changes the canvas too. `Draw` is a plain function pointer, which
// takes functions such as macos::dock but no lambda with captures.
hv::scene::Scene drawn(const ShellContext& context, Draw draw)
{
    auto painter = painter_for(DesktopTheme::macos, context.width, context.height);
    draw(painter, context);
    return std::move(painter.scene);
}

// Draws one panel by name, without the rest of the shell. The context's own `panel` field is left
// alone, so a test can ask for several panels in turn from one context.
hv::scene::Scene panel(const ShellContext& context, std::string_view name)
{
    auto painter = painter_for(DesktopTheme::macos, context.width, context.height);
    macos::panel_surface(painter, context, name);
    return std::move(painter.scene);
}

// The labels of a scene's enabled buttons in drawing order, the popover's "Panel" and
// the background's "Close menu" left out.
std::vector<std::string> menu_rows(const hv::scene::Scene& scene)
{
    // Disabled rows carry no interaction and so drop out here. The label is read without a check,
    // which requires that a node with an interaction also has a semantic entry.
    std::vector<std::string> rows;
    for (const auto& node : scene.nodes)
        if (node.interaction && *node.interaction != "shell:noop" && *node.interaction != "shell:dismiss")
            rows.push_back(node.semantic->label);
    return rows;
}

// Joins the menu bar's titles with blanks for one comparison; a bar with no room for a title gives
// "".
std::string titles_of(const ShellContext& context)
{
    std::string text;
    for (const auto& title : macos::menu_layout(hv::text::Typeface::inter, context))
        text += (text.empty() ? "" : " ") + title.title;
    return text;
}

// Checks the titles, their geometry and what removes them. The context starts without windows,
// which makes the Finder the front application and brings in the Go menu.
TEST(MacosMenus, BarTitles)
{
    auto context = context_for(DesktopTheme::macos, 1280, 800);
    EXPECT_EQ(titles_of(context), "File Edit View Go Window Help");
    auto layout = macos::menu_layout(hv::text::Typeface::inter, context);
    // Positions are derived from measured text instead of fixed numbers. The first title starts 66
    // pixels plus the width of "Finder" from the left, a title is 20 pixels wider than its text,
    // and the next one starts where it ends.
    auto finder = hv::text::metrics::text_width(hv::text::Typeface::inter, true, "Finder", 13);
    EXPECT_EQ(layout[0].x, std::int32_t(finder) + 66);
    EXPECT_EQ(layout[0].width, hv::text::metrics::text_width(hv::text::Typeface::inter, false, "File", 13) + 20);
    EXPECT_EQ(layout[1].x, layout[0].x + std::int32_t(layout[0].width));

    // A focused application has no Go menu; a minimized one does not count.
    context.windows = { app_window(1, "terminal", true) };
    EXPECT_EQ(titles_of(context), "File Edit View Window Help");
    context.windows[0].minimized = true;
    EXPECT_EQ(titles_of(context), "File Edit View Go Window Help");

    // Narrow screens drop titles from the right.
    context.windows.clear();
    // The screen ends 300 pixels to the right of "File", which leaves room for that title and not
    // for "Edit". The View menu can still be opened without its title, and then sits 260 pixels
    // from the right edge.
    context.width = std::uint32_t(layout[0].x + layout[0].width + 300);
    EXPECT_EQ(titles_of(context), "File");
    auto view = panel(context, "view");
    EXPECT_EQ(target(view, "shell:noop").bounds.x, std::int32_t(context.width) - 260);
    context.width = 200;
    EXPECT_EQ(titles_of(context), "");
}

// Goes through the desktop's own menus while changing one context step by step, so each block
// depends on what the earlier ones left behind or cleared.
TEST(MacosMenus, GenericMenus)
{
    auto context = context_for(DesktopTheme::macos, 1280, 800);

    // Without a window the file menu holds three items.
    auto file = panel(context, "file");
    EXPECT_EQ(menu_rows(file), (std::vector<std::string> { "New Window", "New Finder Window", "New Text Document" }));
    // The dismiss area begins under the 28-pixel menu bar and reaches the bottom, 28 + 772 = 800,
    // so a click on the bar itself does not land on it. The menu starts one pixel lower and is 10
    // pixels plus 24 for a row high, 82 for three.
    EXPECT_EQ(box_of(target(file, "shell:dismiss").bounds), Box(0, 28, 1280, 772));
    EXPECT_EQ(target(file, "shell:noop").bounds.height, 10u + 3 * 24);
    EXPECT_EQ(target(file, "shell:noop").bounds.y, 29);

    // A Finder in Trash puts back; a focused editor saves.
    auto finder = app_window(4, "files", true);
    // This chrome entry is what marks the Finder window as showing Trash, and it brings in "Put
    // Back". Its target carries the window's id, 4, so the action reaches that window.
    finder.chrome = { { "trash", "1" } };
    context.windows = { finder };
    EXPECT_EQ(menu_rows(panel(context, "file")),
        (std::vector<std::string> { "New Window", "New Finder Window", "New Text Document", "Put Back", "Close Window" }));
    EXPECT_EQ(with_target(panel(context, "file"), "window:4:content:files-restore").size(), 1u);
    context.windows = { app_window(5, "editor", true) };
    EXPECT_EQ(with_target(panel(context, "file"), "shell:save").size(), 1u);

    // A focused but minimized window still counts for the menus.
    context.windows[0].minimized = true;
    EXPECT_EQ(with_target(panel(context, "window"), "window:5:minimize").size(), 1u);
    EXPECT_EQ(with_target(panel(context, "file"), "window:5:close").size(), 1u);

    // Bookmarks: the first eight.
    context.windows.clear();
    // Twelve bookmarks exceed the eight that the menu shows. The one at index 3 has an empty title
    // and has to be labelled with its address instead.
    for (int k = 0; k < 12; ++k)
        context.bookmarks.push_back(Bookmark { k == 3 ? "" : fmt::format("Mark {}", k), fmt::format("https://{}.test/", k) });
    auto view = panel(context, "view");
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(with_target(view, fmt::format("shell:bookmark:open:{}", k)).size(), 1u);
    EXPECT_TRUE(with_target(view, "shell:bookmark:open:8").empty());
    EXPECT_EQ(target(view, "shell:bookmark:open:3").semantic->label, "https://3.test/");

    // A browser's zoom items.
    context.bookmarks.clear();
    auto browser = app_window(6, "browser", true);
    browser.path = "https://a.test/";
    // At 100 there is nothing to reset, so the reset item is absent; at 110 it appears. Setting
    // `bookmarked` turns the bookmark item into its opposite, "Remove Bookmark".
    browser.zoom = 100;
    context.windows = { browser };
    EXPECT_TRUE(with_target(panel(context, "view"), "shell:zoom:reset").empty());
    context.windows[0].zoom = 110;
    context.bookmarked = true;
    auto zoomed = panel(context, "view");
    EXPECT_EQ(with_target(zoomed, "shell:zoom:reset").size(), 1u);
    EXPECT_EQ(target(zoomed, "shell:bookmark").semantic->label, "Remove Bookmark");

    // The Go menu of a Finder on a side-bar place, and of none.
    finder.chrome.clear();
    // The caption tells which side-bar place the window shows, and can_back adds the "Back" row.
    // The Trash entry is cleared first because this window is the one used above.
    finder.caption = "Recents";
    finder.can_back = true;
    context.windows = { finder };
    // The slash at the end must not be doubled: the Documents target below is "/home/u/Documents".
    context.home = "/home/u/";
    auto go = panel(context, "go");
    EXPECT_EQ(menu_rows(go), (std::vector<std::string> { "Back", "Recents", "Documents", "Desktop", "Downloads", "Home", "Computer" }));
    EXPECT_EQ(with_target(go, "window:4:content:files-location:/home/u/Documents").size(), 1u);
    context.windows.clear();
    // Without a window to navigate, the places launch the Finder instead. The target is the id
    // "files", a slash, and then the path "/", which explains the two slashes.
    EXPECT_EQ(with_target(panel(context, "go"), "shell:launch:files//").size(), 1u);
    // With the Finder not installed there is nothing to open the places, and the menu has no rows.
    context.installed = { "terminal" };
    EXPECT_TRUE(menu_rows(panel(context, "go")).empty());
}

// Covers where popovers open and how a hovered row is drawn.
TEST(MacosMenus, PlacesAndHighlight)
{
    auto context = context_for(DesktopTheme::macos, 1024, 768);

    // The context menu at its anchor, below the bar and 200 pixels above the bottom.
    struct Case {
        std::int32_t anchor_y;
        std::uint32_t height;
        std::int32_t y;
    };
    // The anchor is held between 30 and the screen height minus 200: 10 becomes 30, 900 becomes
    // 768 - 200 = 568, and 300 stays. On a screen 200 pixels high the upper bound is 0, and the
    // lower bound wins with 30.
    for (auto c : { Case { 10, 768, 30 }, Case { 900, 768, 568 }, Case { 300, 768, 300 }, Case { 100, 200, 30 } }) {
        context.height = c.height;
        context.panel_at = std::pair(400, c.anchor_y);
        auto menu = panel(context, "context");
        EXPECT_EQ(target(menu, "shell:noop").bounds.y, c.y) << c.anchor_y;
        EXPECT_EQ(target(menu, "shell:noop").bounds.x, 400);
    }
    context.height = 768;
    // Without an anchor the context menu opens a third of the way across, at 341 on this screen by
    // integer division. The Apple menu has a fixed place at x = 8.
    context.panel_at.reset();
    EXPECT_EQ(target(panel(context, "context"), "shell:noop").bounds.x, 1024 / 3);
    EXPECT_EQ(target(panel(context, "apple"), "shell:noop").bounds.x, 8);

    // The hovered row turns blue with white text.
    auto menu = panel(context, "help");
    // The row's place is taken from a first drawing without a pointer, and the menu is then drawn
    // again with the pointer four pixels inside it, so the test needs no knowledge of the row's
    // position.
    auto row = target(menu, "shell:settings").bounds;
    context.pointer = std::pair(row.x + 4, row.y + 4);
    auto lit = panel(context, "help");
    auto label = with_text(lit, "System Settings");
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(std::get<hv::scene::UiText>(label[0]->primitive.value).color, (hv::scene::Color { 255, 255, 255, 255 }));
}

// The CAD and code applications bring menus of their own, which replace the desktop's for the same
// name.
TEST(MacosMenus, ApplicationMenus)
{
    auto context = context_for(DesktopTheme::macos, 1280, 800);

    // The CAD application's menu from its chrome: enabled, disabled and separator rows.
    auto cad = app_window(9, "vuvozoz", true);
    // Rows are separated by 0x1E and their fields by 0x1F: label, action id, reason for being
    // disabled, shortcut. The empty row between two 0x1E is a separator line. The literal is
    // broken before "Ctrl", "Export" and "Close" because their first letters are hex digits and
    // would be taken into the escape.
    cad.chrome = { { "mac:file", "Save\x1F" "save\x1F\x1F" "Ctrl+S\x1E\x1E" "Export\x1F" "export\x1FNo board\x1E" "Close" } };
    context.windows = { cad };
    auto menu = panel(context, "file");
    EXPECT_EQ(target(menu, "window:9:content:save").semantic->label, "Save");
    // The shortcut is given as "Ctrl+S" and shown in the Mac's notation.
    EXPECT_EQ(with_text(menu, "⌘S").size(), 1u);
    // Three rows of 24, 10 pixels of padding and 11 for the separator make 93.
    EXPECT_EQ(target(menu, "shell:noop").bounds.height, 10u + 3 * 24 + 11);
    EXPECT_EQ(target(menu, "shell:noop").bounds.width, 300u);
    std::vector<std::string> disabled;
    // A row is disabled by a reason, as "Export" is, or by having no action id, as "Close" is. The
    // label joins name and reason with a colon, so without a reason it ends in ": ".
    for (const auto& node : menu.nodes)
        if (node.semantic && node.semantic->disabled)
            disabled.push_back(node.semantic->label);
    EXPECT_EQ(disabled, (std::vector<std::string> { "Export: No board", "Close: " }));

    // A menu the CAD application does not give is the desktop's.
    EXPECT_EQ(with_target(panel(context, "help"), "shell:panel:spotlight").size(), 1u);

    // The code editor's menus have no rows until it publishes its tables.
    context.windows = { app_window(3, "code", true) };
    // A menu with no rows still opens as a popover, here 280 pixels wide and 8 from the right
    // edge.
    auto code = panel(context, "selection");
    EXPECT_TRUE(menu_rows(code).empty());
    EXPECT_EQ(target(code, "shell:noop").bounds.x, 1280 - 280 - 8);
}

// Checks how many icons fit and how the Dock is centred. From 700 pixels on, an icon takes 56
// pixels and the Dock adds 79, Trash included: 16 × 56 + 79 = 975. Below that an icon takes 46,
// the rest is 8, and Trash is dropped: 12 × 46 + 8 = 560. The left edge is half the remaining
// width rounded down, so (1280 - 975) / 2 gives 152.
TEST(MacosDock, Layout)
{
    struct Case {
        std::uint32_t width;
        std::size_t icons;
        bool trash;
        std::int32_t x0;
        std::uint32_t total;
    };
    for (auto c : { Case { 1280, 16, true, 152, 975 }, Case { 600, 12, false, 20, 560 }, Case { 699, 14, false, 23, 652 },
             Case { 700, 10, true, 30, 639 } }) {
        SCOPED_TRACE(c.width);
        auto context = context_for(DesktopTheme::macos, c.width, 800);
        auto scene = drawn(context, macos::dock);
        std::size_t icons = 0;
        // Trash is left out of the count because it has a check of its own below.
        for (const auto& node : scene.nodes)
            if (const auto* image = std::get_if<hv::scene::AssetImage>(&node.primitive.value); image && image->asset != "icon/macos/trash")
                ++icons;
        EXPECT_EQ(icons, c.icons);
        EXPECT_EQ(with_target(scene, "shell:trash").size(), c.trash ? 1u : 0u);
        const auto& body = scene.nodes[2]; // shadow, backdrop, body
        EXPECT_EQ(body.bounds.x, c.x0);
        EXPECT_EQ(body.bounds.width, c.total);
        // An application's target appears on two nodes in the Dock, so 2 means one icon. It has to
        // be present at the narrow widths too, where other icons are dropped.
        EXPECT_EQ(with_target(scene, "shell:settings").size(), 2u); // System Settings stays last
    }

    // Only the terminal installed: Launchpad, Terminal and System Settings.
    auto context = context_for(DesktopTheme::macos, 1280, 800);
    context.installed = { "terminal" };
    auto scene = drawn(context, macos::dock);
    EXPECT_EQ(with_target(scene, "shell:launch:terminal").size(), 2u);
    EXPECT_TRUE(with_target(scene, "shell:launch:files").empty());
    EXPECT_EQ(scene.nodes[2].bounds.width, 3u * 56 + 79);
}

// An icon of a running application focuses a window instead of launching. Of the two browser
// windows the later one, 8, is the target. The spreadsheet has no place in the Dock, so its window
// adds neither a target nor a dot.
TEST(MacosDock, RunningAndHover)
{
    auto context = context_for(DesktopTheme::macos, 1280, 800);
    context.windows = { app_window(3, "browser"), app_window(8, "browser"), app_window(9, "spreadsheet") };
    auto scene = drawn(context, macos::dock);
    EXPECT_EQ(with_target(scene, "window:8:focus").size(), 2u);
    EXPECT_TRUE(with_target(scene, "window:3:focus").empty());
    EXPECT_TRUE(with_target(scene, "window:9:focus").empty());
    // The running mark is recognized by its size and height on the screen; two browser windows
    // share one.
    auto dots = std::ranges::count_if(scene.nodes, [](const auto& n) { return n.bounds.width == 4 && n.bounds.y == 800 - 13; });
    EXPECT_EQ(dots, 1);

    // Hovering Safari (the third icon) grows it to 60 pixels and shows its name.
    std::int32_t x = 152 + 7 + 2 * 56;
    context.pointer = std::pair(x + 10, 800 - 40);
    auto hovered = drawn(context, macos::dock);
    auto icon = std::ranges::find_if(hovered.nodes, [](const auto& n) {
        const auto* image = std::get_if<hv::scene::AssetImage>(&n.primitive.value);
        return image && image->asset == "icon/macos/browser";
    });
    ASSERT_NE(icon, hovered.nodes.end());
    // The enlarged icon grows to the left and upward as well: it starts 5 pixels before its slot,
    // at (266, 724).
    EXPECT_EQ(box_of(icon->bounds), Box(x - 5, 800 - 65 - 1 - 10, 60, 60));
    EXPECT_EQ(with_text(hovered, "Safari").size(), 1u);
    context.pointer = std::pair(5, 5);
    EXPECT_TRUE(with_text(drawn(context, macos::dock), "Safari").empty());
}

// Checks the toggles, whose labels give the present state, and the volume slider, which is made of
// 20 separate buttons for the steps 5% to 100%.
TEST(MacosPanels, ControlCenter)
{
    auto context = context_for(DesktopTheme::macos, 1024, 768);
    context.settings.wifi = true;
    context.settings.bluetooth = false;
    context.settings.volume = 0;
    auto scene = panel(context, "control");
    EXPECT_EQ(target(scene, "shell:toggle:wifi").semantic->label, "Wi-Fi on");
    EXPECT_EQ(target(scene, "shell:toggle:bluetooth").semantic->label, "Bluetooth off");
    EXPECT_EQ(target(scene, "shell:set:volume:35").semantic->label, "Sound 35%");
    EXPECT_EQ(target(scene, "shell:dismiss").semantic->label, "Close Control Center");

    // The track is 276 pixels wide; segment k spans 276k/20 to 276(k+1)/20.
    std::int32_t left = 1024 - 324 + 14;
    // By integer division the first segment is 276 / 20 = 13 pixels wide, while the last runs from
    // 262 to 276 and is 14, so the segments cover the track without a gap.
    EXPECT_EQ(box_of(target(scene, "shell:set:volume:5").bounds), Box(left, 250, 13, 22));
    EXPECT_EQ(box_of(target(scene, "shell:set:volume:100").bounds), Box(left + 262, 250, 14, 22));
    // Track, fill and first segment share the same corner. Having no interaction excludes the
    // segment, and a width under 276 excludes the full track, which leaves the fill.
    auto filled = std::ranges::find_if(scene.nodes, [&](const auto& n) {
        return n.bounds.x == left && n.bounds.y == 250 && n.bounds.height == 22 && !n.interaction && n.bounds.width < 276;
    });
    ASSERT_NE(filled, scene.nodes.end());
    EXPECT_EQ(filled->bounds.width, 22u); // volume 0 still fills the knob's width
    // "quick" and "control" are two names for the same panel.
    EXPECT_EQ(panel(context, "quick").nodes.size(), scene.nodes.size());
}

// Checks the results for several queries. The bare search field is 56 pixels high, which is also
// the height when nothing matches; results make it taller.
TEST(MacosPanels, Spotlight)
{
    auto context = context_for(DesktopTheme::macos, 1024, 768);
    // Stores the query in the shared context, so the panels drawn after a call still use it: the
    // "search" panel below has the empty query, and the check for "Applications" has "zzz".
    auto height = [&](std::string query) {
        context.search = std::move(query);
        auto scene = panel(context, "spotlight");
        return target(scene, "shell:noop").bounds.height;
    };
    EXPECT_EQ(height(""), 334u);
    auto all = panel(context, "search");
    // An empty query lists six suggestions in a fixed order, and the field shows its placeholder.
    std::vector<std::string> names;
    for (const auto& node : all.nodes)
        if (node.interaction && node.interaction->starts_with("shell:launch:"))
            names.push_back(node.semantic->label);
    EXPECT_EQ(names, (std::vector<std::string> { "Finder", "Safari", "Mail", "Calendar", "Notes", "Messages" }));
    EXPECT_EQ(with_text(all, "Spotlight Search").size(), 1u);
    EXPECT_EQ(height("zzz"), 56u);
    EXPECT_TRUE(with_text(panel(context, "spotlight"), "Applications").empty());
    // Matching ignores case.
    context.search = "TERM";
    EXPECT_EQ(with_target(panel(context, "spotlight"), "shell:launch:terminal").size(), 1u);
    // The application's name on this look is "Numbers", so this query can match only through the
    // id "spreadsheet".
    context.search = "sheet";
    auto sheet = panel(context, "spotlight");
    EXPECT_EQ(with_target(sheet, "shell:launch:spreadsheet").size(), 1u);
    EXPECT_EQ(with_text(sheet, "sheet").size(), 1u);
    // Applications that are not installed are left out of the results, so the query that matched
    // before now gives the bare field.
    context.installed = { "files" };
    context.search = "sheet";
    EXPECT_EQ(height("sheet"), 56u);
}

// A low and a high screen test the card's vertical place: 40 on 400 pixels and 330 on 1000. The
// card shows the screen's size and, as a bare "2", the number of open windows.
TEST(MacosPanels, SettingsCard)
{
    for (auto [height, y] : { std::pair(400u, 40), std::pair(1000u, 330) }) {
        auto context = context_for(DesktopTheme::macos, 1024, height);
        context.windows = { app_window(1, "notes"), app_window(2, "mail") };
        auto scene = panel(context, "settings");
        EXPECT_EQ(target(scene, "shell:noop").bounds.y, y);
        EXPECT_EQ(with_text(scene, "1024 × " + std::to_string(height)).size(), 1u);
        EXPECT_EQ(with_text(scene, "2").size(), 1u);
        EXPECT_EQ(target(scene, "shell:panel:overview").semantic->label, "Show all windows");
    }
}

// Covers the clock, the month and the notices in one panel. A clock of 0 stands for Thursday,
// September 17, 2026, 9:00 AM. The 17th can be opened in the calendar, the day before it cannot,
// and the button back to today appears once another month is shown.
TEST(MacosPanels, NotificationCenter)
{
    auto context = context_for(DesktopTheme::macos, 1024, 768);
    auto scene = panel(context, "notifications");
    EXPECT_EQ(with_text(scene, "THURSDAY").size(), 1u);
    EXPECT_EQ(with_text(scene, "9:00").size(), 1u);
    EXPECT_EQ(with_text(scene, "AM").size(), 1u);
    EXPECT_EQ(with_text(scene, "SEPTEMBER").size(), 1u);
    EXPECT_TRUE(with_target(scene, "shell:month:today").empty());
    EXPECT_EQ(target(scene, "shell:launch:calendar/2026-09-17").semantic->label, "September 17");
    EXPECT_TRUE(with_target(scene, "shell:launch:calendar/2026-09-16").empty());
    EXPECT_EQ(with_text(scene, "No Notifications").size(), 1u);

    // 13 h 30 min later.
    context.clock = (13ull * 60 + 30) * 60'000'000;
    auto later = panel(context, "calendar");
    EXPECT_EQ(with_text(later, "10:30").size(), 1u);
    EXPECT_EQ(with_text(later, "PM").size(), 1u);

    // A month back: no day can be opened.
    context.clock = 0;
    context.month_offset = -1;
    auto august = panel(context, "calendar");
    EXPECT_EQ(with_text(august, "AUGUST 2026").size(), 1u);
    EXPECT_EQ(target(august, "shell:month:today").semantic->label, "Back to September 2026");
    EXPECT_EQ(std::ranges::count_if(august.nodes, [](const auto& n) { return n.interaction && n.interaction->starts_with("shell:launch:calendar/"); }), 0);
    // August 2026 begins on a Saturday: day 1 in column 6, day 2 in column 0 of row 1.
    std::int32_t L = 1024 - 340, cellw = (340 - 28) / 7;
    EXPECT_EQ(with_text(august, "1")[0]->bounds.y, 271);
    EXPECT_EQ(with_text(august, "2")[0]->bounds.y, 271 + 28);
    EXPECT_LT(with_text(august, "2")[0]->bounds.x, L + 2 + cellw);

    // Four notices on a 768-pixel screen: three cards, no Clear.
    context.month_offset = 0;
    // Cards are 70 pixels apart, and a fourth at 666 no longer fits. The notice at index 1 has its
    // last flag set and gets no dot, so two of the three cards shown have one.
    for (int k = 0; k < 4; ++k)
        context.notices.push_back(Notice { "mail", fmt::format("Notice {}", k), "Body", 0, std::nullopt, k == 1 });
    auto notices = panel(context, "notifications");
    EXPECT_EQ(target(notices, "shell:notice:0").bounds.y, 456);
    EXPECT_EQ(target(notices, "shell:notice:1").bounds.y, 526);
    EXPECT_EQ(target(notices, "shell:notice:2").bounds.y, 596);
    EXPECT_TRUE(with_target(notices, "shell:notice:3").empty());
    EXPECT_TRUE(with_target(notices, "shell:notifications:seen").empty());
    auto dots = std::ranges::count_if(notices.nodes, [](const auto& n) { return n.bounds.x == 1024 - 36 && n.bounds.width == 8; });
    EXPECT_EQ(dots, 2);
    context.notices.resize(1);
    EXPECT_EQ(with_target(panel(context, "notifications"), "shell:notifications:seen").size(), 1u);

    // A low screen has no room for the empty card.
    context.notices.clear();
    context.height = 596;
    EXPECT_TRUE(with_text(panel(context, "notifications"), "No Notifications").empty());
}

// Covers the window tiles, the spaces bar above them and the limits of both.
TEST(MacosPanels, MissionControl)
{
    auto context = context_for(DesktopTheme::macos, 1280, 800);
    auto empty = panel(context, "overview");
    EXPECT_EQ(with_text(empty, "No Open Windows")[0]->bounds.y, 390);
    EXPECT_EQ(with_target(empty, "shell:workspace:new").size(), 1u);

    context.windows = { app_window(4, "notes", true) };
    context.windows[0].title = "Groceries";
    auto one = panel(context, "overview");
    // A single window takes the full row: 1280 minus 76 on either side is 1128. The application's
    // icon of 64 pixels is centred in it, at 76 + 564 - 32 = 608.
    EXPECT_EQ(box_of(target(one, "window:4:focus").bounds), Box(76, 96, 1128, 190));
    EXPECT_EQ(target(one, "window:4:close").semantic->label, "Close Groceries");
    EXPECT_EQ(with_text(one, "Notes").size(), 1u);
    auto icon = std::ranges::find_if(one.nodes, [](const auto& n) { return std::holds_alternative<hv::scene::AssetImage>(n.primitive.value); });
    EXPECT_EQ(box_of(icon->bounds), Box(76 + 564 - 32, 166, 64, 64));

    // Seven windows: the six newest, newest first, two rows of three.
    context.windows.clear();
    for (std::uint64_t id = 1; id <= 7; ++id)
        context.windows.push_back(app_window(id, "mail"));
    // Minimized windows are tiled as well: 7 is still the first tile. Window 1 is missing for its
    // age, not for being minimized. The order is 7, 6, 5 in the first row and 4, 3, 2 in the
    // second, 250 pixels lower.
    context.windows[0].minimized = true;
    context.windows[6].minimized = true;
    auto seven = panel(context, "overview");
    EXPECT_TRUE(with_target(seven, "window:1:focus").empty());
    EXPECT_EQ(target(seven, "window:7:focus").bounds.x, 76);
    EXPECT_EQ(target(seven, "window:4:focus").bounds.y, 96 + 250);

    // Desktops: three with the second current, then eight.
    context.workspaces = 3;
    // Workspaces count from 0 in targets and from 1 in labels, so workspace 1 is "Desktop 2".
    // Slots are 132 pixels apart, and the second one starts at 640 - 258 + 132 = 514.
    context.workspace = 1;
    auto three = panel(context, "overview");
    EXPECT_EQ(target(three, "shell:workspace:1").bounds.x, 640 - 258 + 132);
    EXPECT_EQ(target(three, "shell:workspace:close").semantic->label, "Close Desktop 2");
    // Eight desktops are the limit: the button for a new one remains visible but is disabled and
    // has no target. At the other end, a single desktop cannot be closed.
    context.workspaces = 8;
    auto eight = panel(context, "overview");
    EXPECT_TRUE(with_target(eight, "shell:workspace:new").empty());
    auto disabled = std::ranges::find_if(eight.nodes, [](const auto& n) { return n.semantic && n.semantic->label == "New desktop"; });
    ASSERT_NE(disabled, eight.nodes.end());
    EXPECT_TRUE(disabled->semantic->disabled);
    context.workspaces = 1;
    EXPECT_TRUE(with_target(panel(context, "overview"), "shell:workspace:close").empty());

    // A hostile count draws only the slots on the screen.
    context.workspaces = 4'000'000'000u;
    // The current workspace is far from both ends of the row, so the bar has to move to it and
    // work out the visible slots directly; looping over four billion would not finish in useful
    // time.
    context.workspace = 1'999'999'999u;
    auto many = panel(context, "overview");
    auto slots = std::ranges::count_if(many.nodes, [](const auto& n) { return n.interaction && n.interaction->starts_with("shell:workspace:"); });
    EXPECT_GT(slots, 8);
    EXPECT_LT(slots, 20);
    EXPECT_EQ(with_target(many, "shell:workspace:1999999999").size(), 1u);
    context.workspace = 0;
    // On a screen this low the spaces bar is not drawn at all, so even the current desktop has no
    // target.
    context.height = 419;
    EXPECT_TRUE(with_target(panel(context, "overview"), "shell:workspace:0").empty());
}

// Checks the three title-bar buttons in their grey, coloured and hovered states. The click area is
// larger than the 12-pixel circle: the maximize target is 19 × 20.
TEST(MacosControls, TrafficLights)
{
    auto context = context_for(DesktopTheme::macos, 1024, 768);
    auto view = app_window(7, "notes");
    view.frame = { 100, 200, 400, 300 };
    // Context and view are captured by reference, so changes to focus or pointer made between
    // calls show in the next drawing.
    auto lights = [&](std::int32_t lift) {
        auto painter = painter_for(DesktopTheme::macos);
        macos::traffic_lights(painter, context, view, lift);
        return std::move(painter.scene);
    };
    // Throws if the node is not a rounded box, so it suits the circles, such as node 0, and not
    // the glyphs.
    auto fill = [](const hv::scene::Node& node) { return std::get<hv::scene::RoundedBox>(node.primitive.value).fill; };
    auto grey = lights(0);
    ASSERT_EQ(grey.nodes.size(), 6u);
    EXPECT_EQ(fill(grey.nodes[0]), (hv::scene::Color { 0xCE, 0xCD, 0xCF, 255 }));
    EXPECT_EQ(box_of(grey.nodes[0].bounds), Box(114, 215, 12, 12));
    EXPECT_EQ(box_of(target(grey, "window:7:maximize").bounds), Box(151, 211, 19, 20));

    view.focused = true;
    EXPECT_EQ(fill(lights(0).nodes[0]), (hv::scene::Color { 0xFF, 0x5F, 0x57, 255 }));
    EXPECT_EQ(lights(0).nodes.size(), 6u);

    // The pointer in the band shows the glyphs; x + 82 is outside; lift moves all up.
    view.focused = false;
    // The band ends before x + 82: 181 is the last pixel inside for a window at x = 100. Hovering
    // adds five glyph nodes and colours the circles even though the window is not focused.
    context.pointer = std::pair(181, 220);
    auto hovered = lights(0);
    EXPECT_EQ(hovered.nodes.size(), 6u + 5);
    EXPECT_EQ(fill(hovered.nodes[0]), (hv::scene::Color { 0xFF, 0x5F, 0x57, 255 }));
    context.pointer = std::pair(182, 220);
    EXPECT_EQ(lights(0).nodes.size(), 6u);
    // At y = 205 the pointer is above the band. A lift of 4 moves the band up far enough to
    // include it, and the first circle moves from 215 to 211.
    context.pointer = std::pair(120, 205);
    EXPECT_EQ(lights(0).nodes.size(), 6u);
    EXPECT_EQ(lights(4).nodes.size(), 11u);
    EXPECT_EQ(lights(4).nodes[0].bounds.y, 211);
}

// The symbol is at most 16 pixels high and is centred in its rectangle: in 28 pixels it starts at
// 10 + (28 - 16) / 2 = 16. In 12 pixels it shrinks to 12 and starts at the top edge.
TEST(MacosControls, Tool)
{
    auto context = context_for(DesktopTheme::macos, 1024, 768);
    for (auto [height, y] : { std::pair(12u, 10), std::pair(28u, 16) }) {
        auto painter = painter_for(DesktopTheme::macos);
        macos::tool(painter, context, { 10, 10, 40, height }, "star", { 0, 0, 0, 255 });
        ASSERT_EQ(painter.scene.nodes.size(), 1u);
        EXPECT_EQ(painter.scene.nodes[0].bounds.y, y);
        EXPECT_EQ(painter.scene.nodes[0].bounds.height, std::min(height, 16u));
    }
}

// Whether a target id parses as one of the desktop's families or a window action.
TEST(MacosLook, Sweep)
{
    // Both names of a panel that has two are included, along with "selection", which belongs to
    // the code editor, and "bogus", a name that the shell has to survive without a match.
    static constexpr std::string_view panels[] = { "", "quick", "control", "search", "spotlight", "settings", "calendar",
        "notifications", "overview", "apple", "file", "edit", "view", "go", "window", "help", "context", "selection", "bogus" };
    std::vector<std::string_view> all;
    for (const auto& [id, _] : macos::app_table)
        all.push_back(id);
    // The lights are drawn after the shell with the same painter, so the z level has to be
    // restored across both. The lambda captures nothing and depends on its arguments alone, as
    // drawing twice requires.
    auto scenes = sweep(DesktopTheme::macos, panels, all, [](shared::Painter& painter, const ShellContext& context) {
        macos::shell(painter, context);
        for (const auto& view : context.windows)
            macos::traffic_lights(painter, context, view, 4);
    });
    // The factors are screens, window counts, installed lists, screen states and launcher states;
    // with 19 panel names they make 4104 scenes. A new value in one of the sweep's loops has to be
    // reflected here.
    EXPECT_EQ(scenes, 4u * 3 * 3 * 3 * 2 * std::size(panels));
}

} // namespace
