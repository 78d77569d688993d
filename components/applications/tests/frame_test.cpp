/*
 * Builds one window view at a time, draws its frame into a scene and checks the resulting nodes by
 * interaction target, box, label, text or fill colour. Tests often alter the same view step by
 * step and draw it again, so a field set for an early check still holds in later ones unless it is
 * reset. Boxes are in scene pixels and include the window's own position. The cases cover the
 * Windows and macOS title bars and the phone top bars of iOS and Android, and the nav value parser
 * is also tested directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop_scene_support.hpp"
#include "hv/applications/desktop_scene/frame.hpp"

namespace {

using namespace hv::applications::desktop_scene;
using namespace hv::applications::desktop_scene::testing;
using hv::scene::Rect;

// The frame of one view drawn alone.
hv::scene::Scene framed(const shared::WindowView& view, DesktopTheme look = DesktopTheme::windows,
    std::optional<std::pair<int, int>> pointer = std::nullopt, std::uint32_t width = 1280, std::uint32_t height = 800)
{
    auto painter = painter_for(look, width, height);
    // The painter and the context must get the same look and size, since the frame is drawn from
    // both.
    auto context = context_for(look, width, height);
    context.pointer = pointer;
    frame(painter, context, view);
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // scene would be copied.
    return std::move(painter.scene);
}

TEST(WindowsFrame, TabsThatFit)
{
    auto view = window(2, { 10, 20, 1000, 600 }, "files", "Files");
    view.tabs = { "Home", "Documents", "Music" };
    view.active_tab = 1;
    auto three = framed(view);
    // Tabs start 8 pixels inside the window and advance by 242, a width of 240 plus a gap of 2: 10
    // + 8 = 18, then 260, then 502.
    for (auto [tab, x] : { std::pair(0, 18), std::pair(1, 260), std::pair(2, 502) }) {
        SCOPED_TRACE(tab);
        EXPECT_EQ(box_of(target(three, view.tab_select(tab)).bounds), Box(x, 26, 240, 32));
    }
    // The third tab ends at 502 + 240 = 742, so the button follows after 6 pixels.
    EXPECT_EQ(box_of(target(three, view.tab_new()).bounds), Box(748, 26, 26, 26));
    EXPECT_EQ(target(three, view.tab_select(1)).semantic->label, "Documents");
    EXPECT_EQ(with_target(three, view.tab_close(0)).size(), 1u);

    // Ten tabs are more than this window shows: they shrink to 96 pixels with a step of 98, and
    // only eight are drawn. The last one, index 7, starts at 18 + 686 = 704. Tab 1 stays active,
    // which the modified check below relies on.
    view.tabs.assign(10, "Tab");
    auto ten = framed(view);
    auto tabs = std::ranges::count_if(ten.nodes, [](const auto& n) { return n.interaction && n.interaction->starts_with("window:2:content:files-tab:"); });
    EXPECT_EQ(tabs, 8);
    EXPECT_EQ(box_of(target(ten, view.tab_select(7)).bounds), Box(10 + 8 + 7 * 98, 26, 96, 32));

    // The active tab of a modified window shows a dot in place of its close button.
    view.modified = true;
    auto modified = framed(view);
    EXPECT_TRUE(with_target(modified, view.tab_close(1)).empty());
    EXPECT_EQ(with_target(modified, view.tab_close(0)).size(), 1u);
}

TEST(WindowsFrame, CaptionButtons)
{
    auto view = window(4, { 0, 0, 800, 600 }, "notes", "Notes");
    view.focused = true;
    auto plain = framed(view);
    EXPECT_EQ(target(plain, "window:4:minimize").semantic->label, "Minimize");
    // The three buttons are 46 wide and end at the window's right edge: 800 - 3 * 46 = 662 for
    // minimize and 800 - 46 = 754 for close. The drag area runs from 1 to 662, so it stops where
    // minimize begins and never covers a button.
    EXPECT_EQ(box_of(target(plain, "window:4:minimize").bounds), Box(662, 1, 46, 36));
    EXPECT_EQ(target(plain, "window:4:maximize").semantic->label, "Maximize");
    EXPECT_EQ(box_of(target(plain, "window:4:close").bounds), Box(754, 1, 46, 36));
    EXPECT_EQ(box_of(target(plain, "window:4:drag").bounds), Box(1, 1, 661, 37));
    EXPECT_TRUE(std::holds_alternative<hv::scene::Shadow>(plain.nodes[0].primitive.value));

    // Maximized: no shadow, square corners, "Restore down" with the two squares.
    view.maximized = true;
    auto maximized = framed(view);
    EXPECT_FALSE(std::ranges::any_of(maximized.nodes, [](const auto& n) { return std::holds_alternative<hv::scene::Shadow>(n.primitive.value); }));
    EXPECT_EQ(std::get<hv::scene::RoundedBox>(maximized.nodes[0].primitive.value).radius, 0u);
    EXPECT_EQ(target(maximized, "window:4:maximize").semantic->label, "Restore down");
    // The squares are recognised by size alone across the whole frame, so another 9 by 9 rounded
    // box anywhere in it would change this count.
    auto squares = std::ranges::count_if(maximized.nodes, [](const auto& n) {
        return n.bounds.width == 9 && n.bounds.height == 9 && std::holds_alternative<hv::scene::RoundedBox>(n.primitive.value);
    });
    EXPECT_EQ(squares, 3);

    // A hovered close turns red with a white glyph; a hovered minimize gets a grey box.
    view.maximized = false;
    // The pointer at x 770 lies within close, 754 to 800. Further down, 670 lies within minimize,
    // 662 to 708.
    auto red = framed(view, DesktopTheme::windows, std::pair(770, 10));
    // The red may be spread over plain and rounded boxes, so both kinds are counted.
    auto reds = std::ranges::count_if(red.nodes, [](const auto& n) {
        auto* b = std::get_if<hv::scene::Box>(&n.primitive.value);
        auto* r = std::get_if<hv::scene::RoundedBox>(&n.primitive.value);
        hv::scene::Color c { 0xC4, 0x2B, 0x1C, 0xFF };
        return (b && b->fill == c) || (r && r->fill == c);
    });
    EXPECT_EQ(reds, 3);
    auto white_lines = std::ranges::count_if(red.nodes, [](const auto& n) {
        auto* p = std::get_if<hv::scene::Path>(&n.primitive.value);
        return p && p->stroke == hv::scene::Color { 255, 255, 255, 255 };
    });
    EXPECT_EQ(white_lines, 2);
    auto grey = framed(view, DesktopTheme::windows, std::pair(670, 10));
    EXPECT_EQ(std::ranges::count_if(grey.nodes, [](const auto& n) {
        auto* b = std::get_if<hv::scene::Box>(&n.primitive.value);
        return b && b->fill == hv::scene::Color { 0, 0, 0, 0x14 };
    }), 1);
}

TEST(WindowsFrame, TerminalAsASingleTab)
{
    auto view = window(9, { 0, 0, 600, 400 }, "terminal", "bash");
    auto scene = framed(view);
    EXPECT_EQ(target(scene, "window:9:close").semantic->label, "Close window");
    EXPECT_EQ(with_target(scene, "window:9:close").size(), 2u); // the tab's and the caption button
    EXPECT_EQ(target(scene, "window:9:content:shell:new").semantic->label, "New window");
    // At 360 pixels wide the new window button is dropped, while at 600 it is present.
    auto narrow = framed(window(9, { 0, 0, 360, 400 }, "terminal", "bash"));
    EXPECT_TRUE(with_target(narrow, "window:9:content:shell:new").empty());
}

TEST(MacosFrame, FinderToolbar)
{
    auto view = window(7, { 100, 50, 700, 500 }, "files", "Files");
    view.path = "/home/u/Documents/Projects/an-extremely-long-folder-name-that-keeps-going-and-going";
    view.can_back = true;
    auto scene = framed(view, DesktopTheme::macos);
    // The toolbar is laid out from both sides. The search button ends at 758 + 30 = 788, which is
    // 12 short of the window's right edge at 800, and the view switch ends 10 before it, at 748.
    EXPECT_EQ(box_of(target(scene, "window:7:content:files-search").bounds), Box(758, 58, 30, 26));
    EXPECT_EQ(box_of(target(scene, "window:7:content:files-view").bounds), Box(686, 59, 62, 24));
    EXPECT_EQ(box_of(target(scene, "window:7:content:files-back").bounds), Box(282, 58, 28, 26));
    EXPECT_TRUE(with_target(scene, "window:7:content:files-forward").empty());
    // A disabled button has no interaction target, so it has to be found by its label.
    auto forward = std::ranges::find_if(scene.nodes, [](const auto& n) { return n.semantic && n.semantic->label == "Forward"; });
    ASSERT_NE(forward, scene.nodes.end());
    EXPECT_TRUE(forward->semantic->disabled);

    // The folder title may use 658 - 172 - 192 = 294 pixels.
    auto title = std::ranges::find_if(scene.nodes, [](const auto& n) { return std::holds_alternative<hv::scene::UiTextBold>(n.primitive.value); });
    ASSERT_NE(title, scene.nodes.end());
    EXPECT_EQ(title->bounds.x, 100 + 172 + 74);
    // The upper bound allows 2 pixels beyond the 294 of text space. The lower bound makes sure the
    // long name is shortened only as far as needed, not cut to a stub.
    EXPECT_LE(title->bounds.width, 296u);
    EXPECT_GT(title->bounds.width, 250u);

    // Sharing needs a selected file; searching widens the field.
    EXPECT_TRUE(with_target(scene, "shell:share:messages").empty());
    view.selected = "/home/u/a.txt";
    view.editing = true;
    auto searching = framed(view, DesktopTheme::macos);
    EXPECT_EQ(box_of(target(searching, "shell:share:messages").bounds), Box(506, 58, 28, 26));
    // The field grows to the left: 614 + 174 is still 788, the right edge it had as a button.
    EXPECT_EQ(box_of(target(searching, "window:7:content:files-search").bounds), Box(614, 58, 174, 26));
    EXPECT_EQ(with_target(searching, "window:7:content:files-search-clear").size(), 1u);
    EXPECT_EQ(with_text(searching, "Search").size(), 1u); // the placeholder
}

TEST(MacosFrame, EditedTitle)
{
    auto view = window(3, { 0, 0, 600, 400 }, "gimp", "Shopping list");
    view.modified = true;
    auto scene = framed(view, DesktopTheme::macos);
    auto title = with_text(scene, "Shopping list");
    auto edited = with_text(scene, " — Edited");
    ASSERT_EQ(title.size(), 1u);
    ASSERT_EQ(edited.size(), 1u);
    // The suffix starts where the title ends, less 2 pixels of the title's box, so the two read as
    // one line.
    EXPECT_EQ(edited[0]->bounds.x, title[0]->bounds.x + std::int32_t(title[0]->bounds.width) - 2);
    EXPECT_EQ(box_of(target(scene, "window:3:drag").bounds), Box(0, 0, 600, 42));
    view.modified = false;
    EXPECT_TRUE(with_text(framed(view, DesktopTheme::macos), " — Edited").empty());
}

TEST(PhoneFrame, NavValues)
{
    // Only the first two colons split the value, so the label keeps its own: "list:Inbox" stays
    // whole.
    auto nav = parse_nav("back:mail:list:Inbox");
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->kind, "back");
    EXPECT_EQ(nav->target, "mail");
    EXPECT_EQ(nav->label, "list:Inbox");
    // An unknown kind is refused, and so is a known kind without a target. The label is optional.
    EXPECT_FALSE(parse_nav("forward:x"));
    EXPECT_FALSE(parse_nav("back"));
    EXPECT_FALSE(parse_nav("menu").has_value());
    EXPECT_EQ(parse_nav("menu:drawer")->label, std::nullopt);

    auto view = window(8, { 0, 0, 390, 844 }, "mail", "Mail");
    view.chrome = { { "nav", "back:mail:list:Inbox" } };
    auto ios = framed(view, DesktopTheme::ios, std::nullopt, 390, 844);
    EXPECT_EQ(target(ios, "window:8:content:mail").semantic->label, "list:Inbox");
    auto android = framed(view, DesktopTheme::android, std::nullopt, 412, 915);
    EXPECT_EQ(box_of(target(android, "window:8:content:mail").bounds), Box(4, 44, 48, 48));

    // A nav value that does not parse draws no button at all.
    view.chrome = { { "nav", "forward:x" } };
    EXPECT_TRUE(with_target(framed(view, DesktopTheme::ios, std::nullopt, 390, 844), "window:8:content:x").empty());
    // Without a label in the value, the menu button falls back to "Open menu".
    view.chrome = { { "nav", "menu:drawer" } };
    EXPECT_EQ(target(framed(view, DesktopTheme::android, std::nullopt, 412, 915), "window:8:content:drawer").semantic->label, "Open menu");
}

TEST(PhoneFrame, IosTitleCollapse)
{
    auto view = window(5, { 0, 0, 390, 844 }, "mail", "Mail");
    view.content->scrolls.push_back(hv::scene::ScrollArea { "pane:list", std::nullopt, { 0, 96, 390, 700 }, 10, 2000, "Inbox", 40, false });
    auto before = framed(view, DesktopTheme::ios, std::nullopt, 390, 844);
    EXPECT_TRUE(with_text(before, "Inbox").empty());
    // The separator is one pixel high at y 95, directly above the pane that starts at 96.
    auto separator = [](const hv::scene::Scene& s) {
        return std::ranges::count_if(s.nodes, [](const auto& n) { return box_of(n.bounds) == Box(0, 95, 390, 1); });
    };
    EXPECT_EQ(separator(before), 0);

    // An offset equal to the 40 given when the area was built is already enough to bring in the
    // title and the separator.
    view.content->scrolls[0].offset = 40;
    auto after = framed(view, DesktopTheme::ios, std::nullopt, 390, 844);
    auto title = with_text(after, "Inbox");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0]->bounds.y, 62);
    EXPECT_EQ(separator(after), 1);
}

TEST(PhoneFrame, FilesGoUp)
{
    auto view = window(6, { 0, 0, 390, 844 }, "files", "Files");
    // The trailing slash must not count as a folder of its own: the parent of "docs" is "u", and
    // that is the label on iOS.
    view.path = "/home/u/docs/";
    auto ios = framed(view, DesktopTheme::ios, std::nullopt, 390, 844);
    EXPECT_EQ(target(ios, "window:6:content:files-up").semantic->label, "u");
    // The parent here is the root, which has no name to show, so iOS uses "Browse". Android keeps
    // one fixed label whatever the parent is.
    view.path = "/docs";
    EXPECT_EQ(target(framed(view, DesktopTheme::ios, std::nullopt, 390, 844), "window:6:content:files-up").semantic->label, "Browse");
    auto android = framed(view, DesktopTheme::android, std::nullopt, 412, 915);
    EXPECT_EQ(target(android, "window:6:content:files-up").semantic->label, "Navigate up");
    EXPECT_EQ(box_of(target(android, "window:6:content:files-search").bounds), Box(294, 48, 40, 40));
    EXPECT_EQ(box_of(target(android, "shell:panel:context").bounds), Box(338, 48, 40, 40));
    // The root has no parent, so the up button disappears.
    view.path = "/";
    EXPECT_TRUE(with_target(framed(view, DesktopTheme::android, std::nullopt, 412, 915), "window:6:content:files-up").empty());
}

} // namespace
