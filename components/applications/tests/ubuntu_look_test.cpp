// The Ubuntu look drawn alone: power screens, top bar, dock, Activities overview with
// its grid and workspaces, the panels, the window frames, and a sweep over many screen
// states; golden frames of its overview, menus and lock screen through the renderer.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "desktop_scene_support.hpp"
#include "look_sweep.hpp"
#include "hv/applications/desktop_scene/ubuntu.hpp"

namespace {

using namespace hv::applications::desktop_scene;
using namespace hv::applications::desktop_scene::testing;
using hv::applications::Notice;
using hv::applications::ScreenState;
using shared::ShellContext;
using shared::WindowView;

// Draws the shell on a painter of the context's size, without window frames, and gives back the
// scene. The painter is a local about to go; std::move is needed because a member of it would
// otherwise be copied into the result.
hv::scene::Scene chrome(const ShellContext& context)
{
    auto painter = painter_for(DesktopTheme::ubuntu, context.width, context.height);
    ubuntu::chrome(painter, context);
    return std::move(painter.scene);
}

// Draws one window's frame alone, so node 0 is the first thing the frame draws. KindsAndButtons
// depends on that when it reads nodes by index.
hv::scene::Scene frame_of(const ShellContext& context, const WindowView& view)
{
    auto painter = painter_for(DesktopTheme::ubuntu, context.width, context.height);
    ubuntu::window_frame(painter, context, view);
    return std::move(painter.scene);
}

// The application ids of the grid's cells (launch targets right of the dock), in order.
std::vector<std::string> grid_ids(const hv::scene::Scene& scene)
{
    std::vector<std::string> ids;
    for (const auto& node : scene.nodes)
        if (node.interaction && node.interaction->starts_with("shell:launch:") && node.bounds.x >= 68) {
            // The prefix "shell:launch:" is 13 characters long. An id already listed is skipped,
            // so an application with several regions counts once, at its first place.
            auto id = node.interaction->substr(13);
            if (std::ranges::find(ids, id) == ids.end())
                ids.push_back(id);
        }
    return ids;
}

// The dock's slot regions (56 pixels square, left of x 68), their targets in order.
std::vector<std::string> dock_targets(const hv::scene::Scene& scene)
{
    // The trash has a slot of the same size and column and is left out by its target. A favourite
    // that is running shows up here with a window target and not a launch target.
    std::vector<std::string> targets;
    for (const auto& node : scene.nodes)
        if (node.interaction && node.bounds.x == 6 && node.bounds.width == 56 && node.bounds.height == 56 && *node.interaction != "shell:trash")
            targets.push_back(*node.interaction);
    return targets;
}

TEST(UbuntuChrome, PowerScreens)
{
    for (auto state : { ScreenState::off, ScreenState::locked }) {
        auto context = context_for(DesktopTheme::ubuntu);
        context.screen = state;
        // The open launcher, the panel and the window are set so that their regions would be found
        // if the power screen let them through; nothing but waking may be left.
        context.launcher_open = true;
        context.panel = "quick";
        context.windows = { app_window(1, "files", true) };
        auto scene = chrome(context);
        std::vector<std::string> targets;
        for (const auto& node : scene.nodes)
            if (node.interaction)
                targets.push_back(*node.interaction);
        if (state == ScreenState::off) {
            EXPECT_EQ(targets, std::vector<std::string>({ "shell:power:wake" }));
            EXPECT_EQ(with_text(scene, "Screen off").size(), 1u);
        } else {
            EXPECT_EQ(targets, std::vector<std::string>({ "shell:power:wake", "shell:power:wake" }));
            EXPECT_EQ(with_text(scene, "09:00").size(), 1u);
            EXPECT_EQ(with_text(scene, "Thursday 17 September").size(), 1u);
            // Node 6 is looked up by its place in drawing order, so a node added before it changes
            // the index. Its box is 180 wide, centred on 1024 / 2 = 512, and starts 80 below the
            // middle of the screen.
            EXPECT_EQ(box_of(scene.nodes[6].bounds), Box(512 - 90, 384 + 80, 180, 40));
        }
    }
}

TEST(UbuntuChrome, GridDockAndSearch)
{
    // Everything installed: all 25 applications on one page of a large screen, all eight
    // favourites in the dock.
    auto context = context_for(DesktopTheme::ubuntu, 1600, 1200);
    context.launcher_open = true;
    auto scene = chrome(context);
    auto ids = grid_ids(scene);
    ASSERT_EQ(ids.size(), 25u);
    EXPECT_EQ(ids.front(), "browser");
    EXPECT_EQ(ids.back(), "settings");
    EXPECT_EQ(dock_targets(scene), std::vector<std::string>({ "shell:launch:browser", "shell:launch:mail", "shell:launch:files",
                                       "shell:launch:music", "shell:launch:docs", "shell:launch:terminal", "shell:launch:editor",
                                       "shell:launch:code" }));
    EXPECT_TRUE(with_target(scene, "shell:home-page:0").empty());

    // The search matches names and ids in table order; an installed list narrows both.
    context.search = "calc";
    // The id spreadsheet does not contain calc, so that application is found by its name.
    EXPECT_EQ(grid_ids(chrome(context)), std::vector<std::string>({ "spreadsheet", "calculator" }));
    context.installed = { "calculator", "files" };
    EXPECT_EQ(grid_ids(chrome(context)), std::vector<std::string>({ "calculator" }));
    // The search is still set and does not touch the dock. The dock shows the favourites that are
    // installed, and calculator is not one of the eight.
    EXPECT_EQ(dock_targets(chrome(context)), std::vector<std::string>({ "shell:launch:files" }));

    // 1024 x 768: 6 columns and 4 rows, so two pages; a page past the last shows the last.
    auto small = context_for(DesktopTheme::ubuntu);
    small.launcher_open = true;
    EXPECT_EQ(grid_ids(chrome(small)).size(), 24u);
    small.home_page = 9;
    auto last = chrome(small);
    // 24 of the 25 applications fit on page 0, which leaves settings for page 1. The label counts
    // pages from 1, the target from 0.
    EXPECT_EQ(grid_ids(last), std::vector<std::string>({ "settings" }));
    EXPECT_EQ(target(last, "shell:home-page:1").semantic->label, "Page 2 of 2");
    // The shown page's dot is the larger one: (x + 5, top + rows * 140 - 11, 10, 10).
    std::int32_t cx = (1024 + 68) / 2;
    // The centre between the dock and the right edge is 546. Two dots of 20 start at 526, so the
    // second is at 546 and its circle of 10 at 551, with y at 140 + 560 - 11 = 689.
    EXPECT_EQ(std::ranges::count_if(last.nodes, [&](const auto& n) { return box_of(n.bounds) == Box(cx - 20 + 20 + 5, 140 + 560 - 11, 10, 10); }), 1);
}

TEST(UbuntuChrome, CutOffs)
{
    struct Case {
        std::uint32_t width, height;
        std::string_view target;
        bool drawn;
    };
    // Each pair lies on both sides of a limit up to which a part is left out: thumbnails up to a
    // height of 520, workspaces up to 400, the trash up to 320, and the system menu button up to a
    // width of 380.
    for (auto c : { Case { 1024, 520, "window:1:focus", false }, Case { 1024, 521, "window:1:focus", true },
             Case { 1024, 400, "shell:workspace:0", false }, Case { 1024, 401, "shell:workspace:0", true },
             Case { 1024, 320, "shell:trash", false }, Case { 1024, 321, "shell:trash", true },
             Case { 380, 768, "shell:panel:quick", false }, Case { 381, 768, "shell:panel:quick", true } }) {
        SCOPED_TRACE(fmt::format("{}x{} {}", c.width, c.height, c.target));
        auto context = context_for(DesktopTheme::ubuntu, c.width, c.height);
        context.launcher_open = true;
        context.windows = { app_window(1, "vuvozoz") };
        EXPECT_EQ(!with_target(chrome(context), c.target).empty(), c.drawn);
    }
    for (std::uint32_t height : { 190u, 191u }) {
        auto context = context_for(DesktopTheme::ubuntu, 1024, height);
        EXPECT_EQ(has_label(chrome(context), "Show applications"), height == 191);
    }
}

TEST(UbuntuChrome, ThumbnailsWorkspacesAndRunningMarks)
{
    // Five windows: the newest four, newest first.
    auto context = context_for(DesktopTheme::ubuntu);
    context.launcher_open = true;
    for (std::uint64_t id = 1; id <= 5; ++id)
        context.windows.push_back(app_window(id, "vuvozoz"));
    auto scene = chrome(context);
    std::vector<std::string> thumbnails;
    for (const auto& node : scene.nodes)
        if (node.semantic && node.semantic->label.starts_with("Switch to"))
            thumbnails.push_back(node.semantic->label);
    EXPECT_EQ(thumbnails, std::vector<std::string>({ "Switch to Window 5", "Switch to Window 4", "Switch to Window 3", "Switch to Window 2" }));

    // One workspace: no close button; eight: the new-desktop card is disabled.
    EXPECT_TRUE(with_target(scene, "shell:workspace:close").empty());
    EXPECT_FALSE(with_target(scene, "shell:workspace:new").empty());
    // Workspaces are numbered from 0 in the context and from 1 in the labels, so workspace 7 of 8
    // is called desktop 8.
    context.workspaces = 8;
    context.workspace = 7;
    scene = chrome(context);
    EXPECT_TRUE(with_target(scene, "shell:workspace:new").empty());
    EXPECT_TRUE(std::ranges::any_of(scene.nodes, [](const auto& n) { return n.semantic && n.semantic->disabled && n.semantic->label == "New desktop"; }));
    EXPECT_EQ(target(scene, "shell:workspace:close").semantic->label, "Close desktop 8");

    // A favourite with three windows: three orange dots, the last window focused.
    auto dock = context_for(DesktopTheme::ubuntu);
    for (std::uint64_t id = 1; id <= 3; ++id)
        dock.windows.push_back(app_window(id, "terminal", id == 1));
    auto docked = chrome(dock);
    // The first window has the focus, yet the dock slot leads to window 3, the last in the list.
    EXPECT_EQ(dock_targets(docked)[5], "window:3:focus");
    EXPECT_EQ(std::ranges::count_if(docked.nodes, [](const auto& n) { return n.bounds.x == 1 && n.bounds.width == 4 && n.bounds.height == 4; }), 3);
    // The terminal is focused: its slot (the sixth) is lit.
    EXPECT_EQ(std::ranges::count_if(docked.nodes, [](const auto& n) { return box_of(n.bounds) == Box(6, 41 + 59 * 5, 56, 56) && !n.interaction; }), 1);
}

TEST(UbuntuChrome, TopBar)
{
    auto context = context_for(DesktopTheme::ubuntu);
    // The clock counts microseconds from 09:00 on the first day. 90 minutes are 5,400,000,000 of
    // them, more than a 32-bit int holds, hence the ull.
    context.clock = 90ull * 60'000'000; // 10:30
    auto scene = chrome(context);
    EXPECT_EQ(with_text(scene, "Sep 17  10:30").size(), 1u);
    EXPECT_EQ(target(scene, "shell:panel:quick").semantic->label, "Open system menu");
    EXPECT_EQ(with_text(scene, "").size(), 0u);
    // Without a battery the indicator shows the power symbol.
    EXPECT_TRUE(std::ranges::any_of(scene.nodes, [](const auto& n) {
        auto* s = std::get_if<hv::scene::Symbol>(&n.primitive.value);
        return s && s->asset == "symbol/power" && n.bounds.x == 1024 - 35;
    }));
    // "search" shows the overview without a panel; other panels need the launcher.
    context.panel = "search";
    EXPECT_FALSE(with_target(chrome(context), "shell:search").empty());
    // The menus tested below cover their body with a shell:noop region, so its absence shows that
    // no panel was drawn.
    EXPECT_TRUE(with_target(chrome(context), "shell:noop").empty());
    context.panel = "quick";
    EXPECT_TRUE(with_target(chrome(context), "shell:search").empty());
}

TEST(UbuntuPanels, SystemMenu)
{
    for (bool laptop : { false, true }) {
        auto context = context_for(DesktopTheme::ubuntu);
        // A panel name that is not known opens the system menu, so this also tests the fallback.
        context.panel = "bogus";
        context.laptop = laptop;
        context.settings.wifi = true;
        context.settings.battery_saver = false;
        context.settings.volume = 40;
        auto scene = chrome(context);
        std::int32_t x0 = 1024 - 360;
        // The battery item of a laptop pushes the screenshot button 96 to the right, from 672 to
        // 768, while the power button stays where it is.
        EXPECT_EQ(target(scene, "shell:screenshot").bounds.x, x0 + 8 + (laptop ? 96 : 0));
        EXPECT_EQ(target(scene, "shell:power:off").bounds.x, 1024 - 60);
        EXPECT_EQ(has_label(scene, "Power settings, fully charged"), laptop);
        EXPECT_EQ(target(scene, "shell:toggle:wifi").semantic->label, "Turn Wi-Fi off");
        EXPECT_EQ(target(scene, "shell:toggle:battery_saver").semantic->label, "Turn Power Mode on");
        EXPECT_EQ(with_text(scene, "Balanced").size(), 1u);
        EXPECT_EQ(target(scene, "shell:set:volume:40").semantic->label, "Set volume to 40 %");
        // The track is 284 wide: step 0 covers 0 to 7, step 20 from 276 to 284.
        EXPECT_EQ(box_of(target(scene, "shell:set:volume:0").bounds), Box(x0 + 44, 112, 7, 24));
        // Steps are 5 % apart, so 20 of them span 284 at 14.2 each, and a step reaches half of
        // that to both sides: step 0 ends at 7.1, cut to 7, and step 20 starts at 276.9, cut to
        // 276.
        EXPECT_EQ(box_of(target(scene, "shell:set:brightness:100").bounds), Box(x0 + 44 + 276, 156, 8, 24));
        EXPECT_EQ(scene.nodes.front().interaction, std::nullopt); // the top bar and dock come first
        EXPECT_EQ(target(scene, "shell:dismiss").semantic->label, "Dismiss system menu");
    }
}

TEST(UbuntuPanels, DateMenu)
{
    for (std::uint32_t width : { 899u, 900u }) {
        auto context = context_for(DesktopTheme::ubuntu, width, 768);
        context.panel = "calendar";
        auto scene = chrome(context);
        bool wide = width == 900;
        // From 900 wide the menu has room for the notifications as well as the calendar; one pixel
        // less and they are gone, but the calendar stays.
        EXPECT_EQ(!with_target(scene, "shell:toggle:do_not_disturb").empty(), wide);
        EXPECT_EQ(with_text(scene, "No Notifications").size(), wide ? 1u : 0u);
        EXPECT_EQ(with_text(scene, "September 17 2026").size(), 1u);
        // Days before the world's first day open nothing; the 17th opens the calendar.
        EXPECT_TRUE(with_target(scene, "shell:launch:calendar/2026-09-16").empty());
        const auto& day = target(scene, "shell:launch:calendar/2026-09-17");
        EXPECT_EQ(day.semantic->label, "September 17");
        EXPECT_EQ(day.z, 1);
        EXPECT_EQ(has_label(scene, "Open calendar application"), true);
    }

    // Notifications, a shifted month and no calendar application.
    auto context = context_for(DesktopTheme::ubuntu, 1200, 768);
    // This name opens the same date menu. An offset of 1 moves the calendar from September to
    // October, and with files alone installed there is no calendar application for a day to open.
    context.panel = "notifications";
    context.month_offset = 1;
    context.installed = { "files" };
    for (int k = 0; k < 7; ++k)
        context.notices.push_back(Notice { "mail", fmt::format("N{}", k), "body", 0, std::nullopt, k != 0 });
    auto scene = chrome(context);
    // Of seven notices the first five are listed, with targets numbered from 0, so 4 is the last.
    EXPECT_EQ(target(scene, "shell:notice:4").semantic->label, "N4");
    EXPECT_TRUE(with_target(scene, "shell:notice:5").empty());
    EXPECT_EQ(target(scene, "shell:month:today").semantic->label, "Back to September 2026");
    EXPECT_EQ(with_text(scene, "October 2026").size(), 1u);
    EXPECT_EQ(with_text(scene, "No Events").size(), 1u);
    EXPECT_TRUE(with_target(scene, "shell:launch:calendar/2026-10-01").empty());
    EXPECT_EQ(with_text(scene, "Open Calendar").size(), 0u);
}

TEST(UbuntuPanels, MenusAndAbout)
{
    auto context = context_for(DesktopTheme::ubuntu);
    context.panel = "context";
    auto files = app_window(4, "files", true);
    files.selected = "/home/u/a.txt";
    // These two values change the rows: starred makes the star row read Unstar, and trash brings
    // Restore. The menu then has seven rows of 34 plus 12 for the edges, 250 in all.
    files.chrome = { { "starred", "1" }, { "trash", "1" } };
    context.windows = { files };

    // The anchor, else the pointer, else (W/2, H/3), clamped into the work area.
    struct Case {
        std::optional<std::pair<std::int32_t, std::int32_t>> anchor, pointer;
        Box body;
    };
    // The anchor wins over the pointer: (0, 0) is used although the pointer is at (500, 500), then
    // moved to (72, 36), clear of the dock and the top bar. The pointer at the bottom right corner
    // gives 1024 - 220 - 4 = 800 and 768 - 250 - 2 = 516.
    for (const auto& c : { Case { std::nullopt, std::nullopt, Box(512, 256, 220, 34 * 7 + 12) },
             Case { std::pair(0, 0), std::pair(500, 500), Box(72, 36, 220, 250) },
             Case { std::nullopt, std::pair(1023, 767), Box(800, 768 - 34 * 7 - 14, 220, 250) } }) {
        context.panel_at = c.anchor;
        context.pointer = c.pointer;
        EXPECT_EQ(box_of(target(chrome(context), "shell:noop").bounds), c.body);
    }
    auto scene = chrome(context);
    std::vector<std::string> rows;
    // Rows are picked out by their width: the menu's 220 less 6 on both sides is 208. The anchor
    // and pointer of the last case still apply, but they move the menu and do not change its rows.
    for (const auto& node : scene.nodes)
        if (node.interaction && node.bounds.width == 208)
            rows.push_back(node.semantic->label + " " + *node.interaction);
    EXPECT_EQ(rows, std::vector<std::string>({ "Open window:4:content:files-open", "Unstar window:4:content:files-star",
                        "Restore window:4:content:files-restore", "New Window shell:new", "Open in Terminal shell:launch:terminal",
                        "Show Applications shell:launcher", "Settings shell:settings" }));

    // A narrow screen: the lower bound wins.
    auto narrow = context_for(DesktopTheme::ubuntu, 100, 60);
    narrow.panel = "context";
    // On 100 pixels the right limit would be 100 - 220 - 4 = -124, left of the lower bound 72. The
    // menu keeps clear of the dock and runs off the screen at the right.
    EXPECT_EQ(target(chrome(narrow), "shell:noop").bounds.x, 72);

    // The editor's primary menu under its right edge.
    context.panel = "app-menu";
    auto editor = app_window(9, "editor", true);
    // The frame ends at x 1000; the menu is 220 wide and stops 20 before that, so it starts at
    // 760, and 44 below the frame's top, at 244.
    editor.frame = { 600, 200, 400, 300 };
    context.windows = { editor };
    context.settings.word_wrap = true;
    scene = chrome(context);
    EXPECT_EQ(box_of(target(scene, "shell:noop").bounds), Box(760, 244, 220, 34 * 5 + 12));
    EXPECT_EQ(target(scene, "shell:insert:2026-09-17 09:00").semantic->label, "Insert Date and Time");
    EXPECT_EQ(target(scene, "shell:toggle:word_wrap").semantic->label, "✓ Wrap Text");
    EXPECT_EQ(target(scene, "window:9:close").semantic->label, "Close");
    auto terminal = app_window(2, "terminal", true);
    terminal.maximized = true;
    context.windows = { terminal };
    EXPECT_EQ(target(chrome(context), "window:2:maximize").semantic->label, "Leave Full Screen");
    context.windows = { app_window(3, "files", true) };
    auto without = context;
    without.panel.reset();
    EXPECT_EQ(chrome(context).nodes.size(), chrome(without).nodes.size() + 1); // the dismiss region only

    context.panel = "settings";
    context.windows = { terminal, editor };
    scene = chrome(context);
    EXPECT_EQ(with_text(scene, "alice-ubuntu").size(), 1u);
    EXPECT_EQ(with_text(scene, "1024 × 768").size(), 1u);
    EXPECT_EQ(with_text(scene, "2").size(), 1u);
    EXPECT_EQ(target(scene, "shell:launcher").semantic->label, "Activities / Show applications");
    // Several nodes share this target. The top bar is drawn first, so its label is the first
    // found, and the panel comes last, so back() is the panel's button.
    EXPECT_EQ(with_target(scene, "shell:launcher").back()->semantic->label, "Show Applications");
}

TEST(UbuntuFrame, KindsAndButtons)
{
    auto context = context_for(DesktopTheme::ubuntu);

    // Maximized: no shadow, square corners and the restore glyph.
    auto view = app_window(1, "vuvozoz", true);
    view.maximized = true;
    auto scene = frame_of(context, view);
    // Without a shadow the body box moves up to node 0, while the unmaximized frame below has the
    // shadow at 0 and the box, with corners of 12, at 1.
    EXPECT_FALSE(std::ranges::any_of(scene.nodes, [](const auto& n) { return std::holds_alternative<hv::scene::Shadow>(n.primitive.value); }));
    EXPECT_EQ(std::get<hv::scene::RoundedBox>(scene.nodes[0].primitive.value).radius, 0u);
    EXPECT_EQ(std::ranges::count_if(scene.nodes, [](const auto& n) { return n.bounds.width == 7 && n.bounds.height == 7; }), 3);
    view.maximized = false;
    scene = frame_of(context, view);
    EXPECT_TRUE(std::holds_alternative<hv::scene::Shadow>(scene.nodes[0].primitive.value));
    EXPECT_EQ(std::get<hv::scene::RoundedBox>(scene.nodes[1].primitive.value).radius, 12u);
    EXPECT_EQ(box_of(target(scene, "window:1:close").bounds), Box(600 - 36, 109, 28, 28));
    EXPECT_EQ(target(scene, "window:1:drag").semantic->label, "Move Window 1");
    EXPECT_EQ(with_text(scene, "Window 1").size(), 1u);

    // The code editor draws only the body here.
    view.app = "code";
    scene = frame_of(context, view);
    EXPECT_TRUE(with_target(scene, "window:1:drag").empty());
    EXPECT_TRUE(with_target(scene, "window:1:close").empty());

    // A terminal: its menu button from 421 pixels.
    for (std::uint32_t width : { 420u, 421u }) {
        auto terminal = app_window(2, "terminal", true);
        terminal.frame.width = width;
        // The title is the prompt without its dollar sign and trailing space, with a space put in
        // before the folder.
        terminal.caption = "ada@lab:~$ ";
        terminal.home = "/home/ada";
        scene = frame_of(context, terminal);
        EXPECT_EQ(!with_target(scene, "shell:panel:app-menu").empty(), width == 421);
        EXPECT_EQ(with_text(scene, "ada@lab: ~").size(), 1u);
        EXPECT_EQ(target(scene, "window:2:content:shell:new").semantic->label, "New terminal window");
    }

    // An editor: bullet, base name and folder; a draft.
    auto editor = app_window(3, "editor", true);
    editor.path = "/home/u/notes.txt";
    editor.home = "/home/u";
    editor.modified = true;
    scene = frame_of(context, editor);
    EXPECT_EQ(with_text(scene, "• notes.txt").size(), 1u);
    EXPECT_EQ(with_text(scene, "~").size(), 1u);
    EXPECT_EQ(target(scene, "window:3:content:shell:launch:files").semantic->label, "Open a document in Files");
    editor.path.clear();
    editor.modified = false;
    // With files not installed the button is still drawn and labelled, but it has no target
    // because there is nothing to open.
    context.installed = { "editor" };
    scene = frame_of(context, editor);
    EXPECT_EQ(with_text(scene, "Untitled Document").size(), 1u);
    EXPECT_EQ(with_text(scene, "Draft").size(), 1u);
    EXPECT_TRUE(with_target(scene, "window:3:content:shell:launch:files").empty());
    EXPECT_TRUE(has_label(scene, "Open a document"));
}

TEST(UbuntuFrame, FilesHeader)
{
    auto context = context_for(DesktopTheme::ubuntu);
    // The widths lie on both sides of two limits. Above 470 the back button moves 180 to the right
    // and the search button appears; above 560 the view button follows.
    for (std::uint32_t width : { 470u, 471u, 560u, 561u }) {
        auto view = app_window(1, "files", true);
        view.frame.width = width;
        view.path = "/home/u";
        view.home = "/home/u";
        view.can_back = true;
        auto scene = frame_of(context, view);
        EXPECT_EQ(target(scene, "window:1:content:files-back").bounds.x, width > 470 ? 100 + 188 : 100 + 8);
        EXPECT_EQ(!with_target(scene, "window:1:content:files-search").empty(), width > 470);
        EXPECT_EQ(!with_target(scene, "window:1:content:files-view").empty(), width > 560);
        // It cannot go forward: the chevron is grey and disabled.
        EXPECT_TRUE(with_target(scene, "window:1:content:files-forward").empty());
        EXPECT_TRUE(has_label(scene, "Forward to the next folder"));
    }

    struct Case {
        std::string home, path, caption;
        std::vector<std::string> segments;
        std::string_view icon;
    };
    // A home with a trailing slash still matches. /home/ub begins with the same letters as /home/u
    // but is not inside it, so its path is spelled out from Computer. In the Trash the path gives
    // way to one reload segment, and where the segments do not fit the last one alone is kept.
    for (const auto& c : { Case { "/home/u", "/home/u", "", { "Go to Home" }, "symbol/home" },
             Case { "/home/u/", "/home/u", "", { "Go to Home" }, "symbol/home" },
             Case { "/home/u", "/", "", { "Go to Computer" }, "symbol/drive" },
             Case { "/home/u", "/home/ub", "", { "Go to Computer", "Go to home", "Go to ub" }, "symbol/drive" },
             Case { "/home/u", "/home/u/src", "", { "Go to Home", "Go to src" }, "symbol/home" },
             Case { "/home/u", "/home/u", "Trash", { "Reload Trash" }, "" },
             Case { "/home/u", "/home/u/alpha-beta-gamma/delta-epsilon/zeta-eta-theta/iota-kappa", "", { "Go to iota-kappa" }, "" } }) {
        SCOPED_TRACE(c.path + " " + c.caption);
        auto view = app_window(1, "files", true);
        // The long path is the one case with a single segment and more than 20 characters; it gets
        // a narrower window so that its folders do not fit.
        view.frame.width = c.segments.size() == 1 && c.path.size() > 20 ? 640 : 900;
        view.home = c.home;
        view.path = c.path;
        view.caption = c.caption;
        auto scene = frame_of(context, view);
        std::vector<std::string> segments;
        for (const auto& node : scene.nodes)
            if (node.interaction && (node.interaction->find("files-location") != std::string::npos || node.interaction->ends_with("files-reload")))
                segments.push_back(node.semantic->label);
        EXPECT_EQ(segments, c.segments);
        bool icon = std::ranges::any_of(scene.nodes, [&](const auto& n) {
            auto* s = std::get_if<hv::scene::Symbol>(&n.primitive.value);
            return s && (s->asset == "symbol/home" || s->asset == "symbol/drive") && n.bounds.y == 115;
        });
        EXPECT_EQ(icon, !c.icon.empty());
        if (c.path == "/home/ub")
            EXPECT_FALSE(with_target(scene, "window:1:content:files-location:/home/ub").empty());
        if (!c.caption.empty())
            EXPECT_FALSE(with_target(scene, "window:1:content:files-reload").empty());
    }
}

TEST(UbuntuFrame, Tabs)
{
    auto context = context_for(DesktopTheme::ubuntu);
    auto view = app_window(1, "browser", true);
    view.frame = { 0, 0, 1000, 600 };
    auto scene = frame_of(context, view);
    EXPECT_EQ(target(scene, "shell:tab:new").bounds.x, 12);
    for (int i = 0; i < 20; ++i)
        view.tabs.push_back(fmt::format("Tab {}", i));
    view.active_tab = 2;
    scene = frame_of(context, view);
    int drawn = 0;
    for (const auto& node : scene.nodes)
        if (node.interaction && node.interaction->starts_with("shell:tab:select:")) {
            ++drawn;
            EXPECT_GE(node.bounds.width, 92u);
            EXPECT_LE(node.bounds.x + std::int32_t(node.bounds.width), 1000 - 160);
        }
    // Tabs shrink to 92 at the least, with 2 between them. The eighth ends at 8 + 7 * 94 + 92 =
    // 758, inside the limit of 840; a ninth would end at 852, so the other twelve are not drawn.
    EXPECT_EQ(drawn, 8);
    EXPECT_EQ(target(scene, "shell:tab:close:7").semantic->label, "Close tab");
    EXPECT_EQ(target(scene, "shell:tab:new").bounds.x, 8 + 8 * 94 + 4);
    EXPECT_EQ(std::get<hv::scene::RoundedBox>(target(scene, "shell:tab:select:2").primitive.value).fill, (hv::scene::Color { 255, 255, 255, 255 }));
}

TEST(UbuntuLook, Sweep)
{
    static constexpr std::string_view panels[] = { "", "quick", "search", "overview", "settings", "calendar", "notifications",
        "context", "app-menu", "bogus" };
    std::vector<std::string_view> all;
    // The ids come from the look's own table, so an application added there joins the sweep.
    for (const auto& [id, _] : ubuntu::app_table)
        all.push_back(id);
    auto scenes = sweep(DesktopTheme::ubuntu, panels, all, [](shared::Painter& painter, const ShellContext& context) {
        // Windows are drawn before the shell, so the dock, the bar and the panels lie on top of
        // them.
        for (const auto& view : context.windows)
            ubuntu::window_frame(painter, context, view);
        ubuntu::chrome(painter, context);
        EXPECT_LT(painter.scene.nodes.size(), 2000u);
    });
    // The product is 216 combinations for each of the 10 panels, 2160 scenes; the check fails when
    // one is dropped.
    EXPECT_EQ(scenes, 4u * 3 * 3 * 3 * 2 * std::size(panels));
}

// Frames of the look through the renderer, compared with stored pictures.
TEST(UbuntuLook, GoldenFrames)
{
    static const GoldenCase cases[] = {
        GoldenCase { "activities", std::nullopt, true, ScreenState::active },
        GoldenCase { "system_menu", "quick", false, ScreenState::active },
        GoldenCase { "date_menu", "calendar", false, ScreenState::active },
        GoldenCase { "lock_screen", std::nullopt, false, ScreenState::locked },
    };
    auto terminal = app_window(1, "terminal");
    terminal.caption = "ada@lab:~$ ";
    terminal.home = "/home/ada";
    terminal.frame = { 30, 50, 420, 260 };
    auto files = app_window(2, "files", true);
    files.path = "/home/ada/src";
    files.home = "/home/ada";
    files.can_back = true;
    // The two frames overlap from x 250 to 450 and y 130 to 310, with the focused files window
    // listed last, so the pictures can show one window lying over the other.
    files.frame = { 250, 130, 520, 340 };
    expect_golden_frames(DesktopTheme::ubuntu, "ubuntu_", 1000, 640, { terminal, files }, cases);
}

} // namespace
