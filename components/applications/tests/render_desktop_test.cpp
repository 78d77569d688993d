/*
 * Renders desktops from lists of windows, shell options and a theme, and checks the scene that
 * comes out: its nodes, ids, layers, clips and scroll areas. The tests find nodes mostly by the
 * interaction target that render gives them, since ids depend on all that was drawn before. Where
 * a node has no target they rely on drawing order: the wallpaper comes first, the two cursor nodes
 * last. Expected rectangles follow from the window's rectangle and the theme's frame, so a change
 * of frame sizes moves many of the numbers here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "desktop_scene_support.hpp"
#include "hv/applications/cursor.hpp"
#include "hv/applications/desktop_scene/render_desktop.hpp"

namespace {

using namespace hv::applications::desktop_scene;
using namespace hv::applications::desktop_scene::testing;
using hv::applications::CursorKind;
using hv::applications::ScreenState;
using hv::scene::Rect;

// Content nodes get ids from 2^52 on, well below the 2^60 where the ids of a rendered desktop
// start, so an id that was not replaced would stand out.
constexpr std::uint64_t content_id = 1ull << 52;

// Layers are counted over visible windows only. The third window in the list gets the second band,
// 1100 and not 2100, because the minimized one before it takes none.
TEST(RenderDesktop, LayersOfVisibleWindows)
{
    auto lower = window(1, { 100, 100, 400, 300 });
    auto hidden = window(2, { 150, 150, 400, 300 });
    hidden.minimized = true;
    auto upper = window(3, { 200, 200, 400, 300 });
    upper.focused = true;
    auto scene = render(DesktopTheme::windows, { lower, hidden, upper });

    struct Layer {
        std::uint64_t window;
        std::int32_t frame, content, resize;
    };
    // Within a band of 1000 the frame lies at 100, the content at 110 and the resize regions at
    // 130. Resize regions thus win over the frame and content they overlap, while a higher window
    // still covers all of a lower one.
    for (auto [id, frame_z, content_z, resize_z] : { Layer { 1, 100, 110, 130 }, Layer { 3, 1100, 1110, 1130 } }) {
        SCOPED_TRACE(id);
        auto focus = with_target(scene, fmt::format("window:{}:focus", id));
        ASSERT_EQ(focus.size(), 2u); // the region over the frame, the content's background
        EXPECT_EQ(focus[0]->z, frame_z);
        EXPECT_EQ(focus[1]->z, content_z);
        EXPECT_EQ(target(scene, fmt::format("window:{}:drag", id)).z, frame_z);
        EXPECT_EQ(target(scene, fmt::format("window:{}:content:item", id)).z, content_z);
        for (auto edge : { "n", "s", "w", "e", "nw", "ne", "sw", "se" }) {
            // Every edge and corner has a region of its own, labelled with the window's title and
            // the edge.
            const auto& region = target(scene, fmt::format("window:{}:resize:{}", id, edge));
            EXPECT_EQ(region.z, resize_z);
            EXPECT_EQ(region.semantic->label, fmt::format("Resize Notes {}", edge));
        }
    }
    for (const auto& node : scene.nodes)
        EXPECT_FALSE(node.interaction && node.interaction->starts_with("window:2:")) << *node.interaction;

    // Ids follow drawing order from 2^60 without gaps.
    for (std::size_t i = 0; i < scene.nodes.size(); ++i)
        ASSERT_EQ(scene.nodes[i].id, desktop_first_id + i);
    EXPECT_EQ(scene.revision, 0u);
    EXPECT_EQ(scene.typeface, hv::text::Typeface::open_sans);
}

// Edges are strips 6 thick, 3 on each side of the frame's line, and stop 8 short of the corners:
// for n that is x 100 + 8, y 50 - 3 and width 300 - 16 = 284. Corners are squares of 12 that reach
// 4 outside and 8 inside. The window is only 10 high, so its side strips have no room left.
TEST(RenderDesktop, ResizeRegionsAroundTheFrame)
{
    auto scene = render(DesktopTheme::macos, { window(4, { 100, 50, 300, 10 }) });
    struct Case {
        const char* edge;
        Box area;
    };
    for (auto [edge, area] : {
             Case { "n", { 108, 47, 284, 6 } },
             Case { "s", { 108, 57, 284, 6 } },
             Case { "w", { 97, 58, 6, 0 } }, // h - 16 stops at 0
             Case { "e", { 397, 58, 6, 0 } },
             Case { "nw", { 96, 46, 12, 12 } },
             Case { "ne", { 392, 46, 12, 12 } },
             Case { "sw", { 96, 52, 12, 12 } },
             Case { "se", { 392, 52, 12, 12 } },
         }) {
        SCOPED_TRACE(edge);
        EXPECT_EQ(box_of(target(scene, fmt::format("window:4:resize:{}", edge)).bounds), area);
    }
}

// Puts a content scene with one node for each rule into a window and checks what became of it in
// the desktop's scene.
TEST(RenderDesktop, ContentIsMovedRenamedAndClipped)
{
    auto view = window(3, { 100, 100, 400, 300 }, "calculator", "Calculator");
    // The ids and z values are in different orders on purpose: this node has the lowest id but is
    // second by z, so sorting by id alone would fail the id checks below.
    auto inner = content_node(content_id + 5, { 10, 20, 30, 40 }, "calc:7", 2);
    // Given in the content's own coordinates. Moved by 101 and 146 it becomes 106, 151 and lies
    // wholly inside the content rectangle, so its size stays.
    inner.clip = Rect { 5, 5, 100, 100 };
    inner.rounded_clip = hv::scene::RoundedClip { { 0, 0, 50, 50 }, 4 };
    auto below = content_node(content_id + 9, { 0, 0, 10, 10 }, std::nullopt, 1);
    auto outside = content_node(content_id + 7, { 0, 0, 10, 10 }, "gone", 3);
    // Moved, it starts at x 601 while the content rectangle ends at 101 + 398 = 499. Nothing of it
    // is visible and the node is dropped.
    outside.clip = Rect { 500, 500, 10, 10 }; // past the content rectangle once moved
    auto after = content_node(content_id + 8, { 0, 0, 10, 10 }, "after", 4);
    auto icon = content_node(content_id + 10, { 0, 0, 16, 16 }, std::nullopt, 5);
    // A common icon name, which the renderer replaces by the one of the theme in use.
    icon.primitive.value = hv::scene::AssetImage { "icon/common/folder" };
    view.content = content_scene({ inner, below, outside, after, icon });
    // Moved, it covers y 396 to 496, but the content ends at 146 + 253 = 399, so 3 of its height
    // are left. The width of 400 is cut to 398.
    view.content->scrolls.push_back(hv::scene::ScrollArea { "pane:list", std::nullopt, { 0, 250, 400, 100 }, 30, 900, "List", 20, false });
    // Starts at y 546 once moved, below the content's end at 399, so none of it is left.
    view.content->scrolls.push_back(hv::scene::ScrollArea { "pane:gone", std::nullopt, { 0, 400, 50, 50 }, 0, 0, std::nullopt, 0, false });
    auto scene = render(DesktopTheme::ubuntu, { view });

    // The content rectangle of an Ubuntu window: 46 down, 1 in.
    Rect area { 101, 146, 398, 253 };
    // Targets inside a window get its prefix, so equal targets in two windows stay apart. The
    // label checked below keeps the content's own text.
    const auto& moved = target(scene, "window:3:content:calc:7");
    EXPECT_EQ(moved.transform.tx, 101);
    EXPECT_EQ(moved.transform.ty, 146);
    // The bounds stay in the content's coordinates and the transform does the moving. The clip, in
    // contrast, is in screen coordinates; moving both would shift the node twice.
    EXPECT_EQ(box_of(moved.bounds), Box(10, 20, 30, 40));
    EXPECT_EQ(box_of(*moved.clip), Box(106, 151, 100, 100));
    EXPECT_EQ(moved.semantic->label, "calc:7");
    // The window's own corners replace the content's rounded clip.
    EXPECT_EQ(box_of(moved.rounded_clip->rect), Box(101, 101, 398, 298));
    EXPECT_EQ(moved.rounded_clip->radius, 11u);

    // (z, id) order, one id each, also for the dropped node.
    auto below_copy = std::ranges::find_if(scene.nodes, [&](const auto& n) { return n.z == 110 && !n.interaction && n.bounds.width == 10; });
    // The node has no target, so it is found by its layer and width. Checked before the iterator
    // is dereferenced below.
    ASSERT_NE(below_copy, scene.nodes.end());
    // By z the order is below, inner, outside, after, and the ids follow it although the list
    // passed in began with inner.
    EXPECT_EQ(moved.id, below_copy->id + 1);
    EXPECT_TRUE(with_target(scene, "window:3:content:gone").empty());
    // Two and not one: the dropped node between them used up an id. Code that reads these ids must
    // not expect them to be dense.
    EXPECT_EQ(target(scene, "window:3:content:after").id, moved.id + 2);
    // A node without a clip gets the content rectangle, so it cannot draw over the frame.
    EXPECT_EQ(box_of(*below_copy->clip), box_of(area));

    auto images = std::ranges::count_if(scene.nodes, [](const auto& n) {
        auto* image = std::get_if<hv::scene::AssetImage>(&n.primitive.value);
        return image && image->asset == "icon/ubuntu/folder";
    });
    EXPECT_EQ(images, 1);

    // The scroll area kept, cut to the content, and the one outside dropped.
    ASSERT_EQ(scene.scrolls.size(), 1u);
    // Offset and title come through as they were; only the target, the window and the bounds are
    // set for the desktop.
    const auto& scroll = scene.scrolls[0];
    EXPECT_EQ(scroll.target, "window:3:content:pane:list");
    EXPECT_EQ(scroll.window, 3u);
    EXPECT_EQ(box_of(scroll.bounds), Box(101, 396, 398, 3));
    EXPECT_EQ(scroll.offset, 30);
    EXPECT_EQ(scroll.title, "List");
}

// On a screen this narrow there is no desktop: the content of the topmost visible window is shown
// alone, with its own targets, typeface and buffers. The upper window is minimized, so the one
// below it supplies the content.
TEST(RenderDesktop, SmallScreenShowsTheTopVisibleContent)
{
    auto lower = window(1, { 0, 0, 200, 700 });
    auto node = content_node(content_id, { 0, 0, 500, 500 }, "x");
    // Replaced by the whole screen, as the loop over the nodes below checks.
    node.clip = Rect { 10, 10, 20, 20 };
    lower.content = content_scene({ node, content_node(content_id + 1, { 1, 1, 1, 1 }) });
    lower.content->typeface = hv::text::Typeface::mono;
    lower.content->buffers.push_back(hv::scene::TextBuffer { "t", 1, "terminal", { "line" }, 0, 1, false });
    auto upper = window(2, { 0, 0, 200, 700 });
    upper.minimized = true;
    // The numbers are width, height and revision.
    auto scene = render(DesktopTheme::macos, { lower, upper }, {}, 239, 800, 77);

    EXPECT_EQ(scene.width, 239u);
    EXPECT_EQ(scene.height, 800u);
    EXPECT_EQ(scene.revision, 77u);
    EXPECT_EQ(scene.typeface, hv::text::Typeface::mono);
    ASSERT_EQ(scene.nodes.size(), 2u);
    for (const auto& n : scene.nodes)
        EXPECT_EQ(box_of(*n.clip), Box(0, 0, 239, 800));
    EXPECT_EQ(scene.nodes[0].interaction, "x"); // not renamed
    EXPECT_EQ(scene.buffers.size(), 1u);

    // Nothing visible: an empty white scene.
    auto empty = render(DesktopTheme::windows, { upper }, {}, 1024, 200, 5);
    EXPECT_TRUE(empty.nodes.empty());
    EXPECT_EQ(empty.typeface, hv::text::Typeface::deja_vu);
    EXPECT_EQ(empty.background.alpha, 255);
    EXPECT_EQ(empty.revision, 5u);
}

// A maximized window has neither rounded corners nor edges to pull, and on the phone themes that
// holds for a window that is not maximized too. The content item is still looked up with target,
// so the window itself must have been drawn.
TEST(RenderDesktop, NoCornersOrResizeWhenMaximizedOrOnPhones)
{
    struct Case {
        DesktopTheme look;
        bool maximized;
    };
    for (auto [look, maximized] : { Case { DesktopTheme::windows, true }, Case { DesktopTheme::macos, true },
             Case { DesktopTheme::ios, false }, Case { DesktopTheme::android, false } }) {
        SCOPED_TRACE(int(look));
        auto view = window(6, { 0, 0, 390, 844 });
        view.maximized = maximized;
        auto scene = render(look, { view }, {}, 390, 844);
        EXPECT_FALSE(target(scene, "window:6:content:item").rounded_clip);
        EXPECT_TRUE(with_target(scene, "window:6:resize:se").empty());
    }
}

// Icons depend on what is installed, on the theme and on the room the screen has. The checks by
// index rely on the wallpaper being the first node.
TEST(RenderDesktop, DesktopIcons)
{
    hv::applications::desktop_scene::shared::ShellOptions browser_only;
    // The trash is not in the list, so its icon goes away.
    browser_only.installed = { "browser" };
    auto without = render(DesktopTheme::windows, {}, browser_only);
    EXPECT_TRUE(with_target(without, "shell:open:trash").empty());
    // Below the chrome only the wallpaper: no desktop icon.
    ASSERT_EQ(std::ranges::count_if(without.nodes, [](const auto& n) { return n.z < chrome_z; }), 1);
    EXPECT_EQ(std::get<hv::scene::AssetImage>(without.nodes[0].primitive.value).asset, "wallpaper/windows");

    hv::applications::desktop_scene::shared::ShellOptions selected;
    selected.selection = "trash";
    auto with = render(DesktopTheme::windows, {}, selected);
    EXPECT_EQ(box_of(target(with, "shell:open:trash").bounds), Box(18, 14, 48, 48));
    // The node right after the wallpaper, and so below the icon and its label.
    const auto& highlight = with.nodes[1];
    auto fill = std::get<hv::scene::RoundedBox>(highlight.primitive.value);
    EXPECT_EQ(fill.border_width, 1u);
    // Centred on the icon across: 4 + 76 / 2 and 18 + 48 / 2 are both 42.
    EXPECT_EQ(box_of(highlight.bounds), Box(4, 8, 76, 84));
    EXPECT_EQ(with_text(with, "Recycle Bin").size(), 4u);

    auto mac = render(DesktopTheme::macos, {});
    // The target is the same on each theme, but the label uses the theme's own name for it.
    EXPECT_EQ(target(mac, "shell:open:files").semantic->label, "Open Macintosh HD");
    EXPECT_EQ(with_text(mac, "Macintosh HD").size(), 5u);
    // One pixel short of 640 the macOS icon is already gone; on Ubuntu it is missing at 300.
    auto narrow = render(DesktopTheme::macos, {}, {}, 639, 768);
    EXPECT_TRUE(with_target(narrow, "shell:open:files").empty());
    auto ubuntu = render(DesktopTheme::ubuntu, {});
    // Set from the right edge of the screen: 940 + 52 leaves 32 of the 1024.
    EXPECT_EQ(box_of(target(ubuntu, "shell:open:files").bounds), Box(940, 662, 52, 52));
    EXPECT_TRUE(with_target(render(DesktopTheme::ubuntu, {}, {}, 300, 768), "shell:open:files").empty());
}

// A cursor that is not shown still takes its two places at the end of the scene, as empty regions.
// Code that looks for the cursor in the last two nodes can therefore do so in every scene with a
// shell.
TEST(RenderDesktop, CursorOrItsStandIns)
{
    struct Case {
        const char* name;
        DesktopTheme look;
        std::optional<std::pair<int, int>> pointer;
        ScreenState screen;
    };
    // Valid x values run from 0 to 1023, so the first two cases lie just outside on either side.
    // In the last three the pointer is on the screen and the screen state or the phone theme hides
    // the cursor.
    for (const auto& c : {
             Case { "left of the screen", DesktopTheme::windows, std::pair(-1, 10), ScreenState::active },
             Case { "at the width", DesktopTheme::windows, std::pair(1024, 10), ScreenState::active },
             Case { "no pointer", DesktopTheme::ubuntu, std::nullopt, ScreenState::active },
             Case { "screen off", DesktopTheme::macos, std::pair(10, 10), ScreenState::off },
             Case { "iOS", DesktopTheme::ios, std::pair(10, 10), ScreenState::active },
             Case { "Android", DesktopTheme::android, std::pair(10, 10), ScreenState::active },
         }) {
        SCOPED_TRACE(c.name);
        hv::applications::desktop_scene::shared::ShellOptions options;
        options.pointer = c.pointer;
        options.screen = c.screen;
        auto scene = render(c.look, {}, options);
        // Without this the index of the node before last would wrap around on a scene with fewer
        // nodes.
        ASSERT_GE(scene.nodes.size(), 2u);
        const auto& last = scene.nodes.back();
        const auto& before = scene.nodes[scene.nodes.size() - 2];
        EXPECT_TRUE(empty_region(last));
        EXPECT_TRUE(empty_region(before));
        EXPECT_EQ(last.z, cursor_z);
    }
}

// The cursor's two path nodes and the glyph they draw, back in screen coordinates.
std::vector<std::pair<std::int32_t, std::int32_t>> drawn_cursor(const hv::scene::Scene& scene)
{
    const auto& body = scene.nodes.back();
    const auto& outline = scene.nodes[scene.nodes.size() - 2];
    auto path = std::get<hv::scene::Path>(body.primitive.value);
    auto stroke = std::get<hv::scene::Path>(outline.primitive.value);
    EXPECT_EQ(stroke.stroke_width, 3);
    EXPECT_TRUE(stroke.closed && path.closed);
    EXPECT_FALSE(stroke.fill);
    EXPECT_FALSE(path.stroke);
    EXPECT_EQ(stroke.points, path.points);
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
    // Path points count from the corner of the node's bounds, so adding that corner gives screen
    // coordinates, whatever margin the bounds have.
    for (auto [x, y] : path.points)
        points.emplace_back(x + body.bounds.x, y + body.bounds.y);
    return points;
}

// The same glyph with its origin at the pointer, to compare with what drawn_cursor returns.
std::vector<std::pair<std::int32_t, std::int32_t>> glyph_at(CursorKind kind, int x, int y)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
    for (auto [gx, gy] : hv::applications::cursor_glyph(kind))
        points.emplace_back(gx + x, gy + y);
    return points;
}

// The shape comes from a capture, from what lies under the pointer or from the options, and each
// step below lets one of them decide.
TEST(RenderDesktop, CursorShapes)
{
    auto view = window(5, { 100, 100, 400, 300 });
    hv::applications::desktop_scene::shared::ShellOptions options;

    // Over nothing: the arrow, its box grown by 4, white on macOS with a black outline.
    options.pointer = std::pair(700, 600);
    auto plain = render(DesktopTheme::macos, { view }, options);
    EXPECT_EQ(drawn_cursor(plain), glyph_at(CursorKind::Default, 700, 600));
    // 696 is 700 - 4, and a glyph 12 wide and 20 high with 4 added on each side gives 20 by 28.
    EXPECT_EQ(box_of(plain.nodes.back().bounds), Box(696, 596, 20, 28));
    EXPECT_EQ(std::get<hv::scene::Path>(plain.nodes.back().primitive.value).fill, (hv::scene::Color { 0, 0, 0, 255 }));

    // Over the title bar's drag region: the open hand.
    options.pointer = std::pair(150, 110);
    EXPECT_EQ(drawn_cursor(render(DesktopTheme::windows, { view }, options)), glyph_at(CursorKind::Grab, 150, 110));

    // A resize capture keeps its shape outside the window.
    options.capture = "window:5:resize:se";
    // The window ends at 500, 400, so nothing under this pointer asks for a resize shape; it can
    // only come from the capture.
    options.pointer = std::pair(900, 700);
    EXPECT_EQ(drawn_cursor(render(DesktopTheme::windows, { view }, options)), glyph_at(CursorKind::ResizeNwse, 900, 700));

    // A shape asked for by the page.
    options.capture.reset();
    options.cursor = CursorKind::Text;
    EXPECT_EQ(drawn_cursor(render(DesktopTheme::ubuntu, { view }, options)), glyph_at(CursorKind::Text, 900, 700));
}

// The scene must depend on the arguments alone. The windows overlap, one is a browser with tabs
// and the pointer is over it, so that much of the drawing code takes part, under every theme.
TEST(RenderDesktop, SameInputsSameScene)
{
    auto views = std::vector { window(1, { 10, 40, 500, 400 }), window(2, { 300, 200, 500, 400 }, "browser", "Home — https://example.com/") };
    views[1].focused = true;
    views[1].path = "https://example.com/";
    views[1].tabs = { "Home", "Docs" };
    hv::applications::desktop_scene::shared::ShellOptions options;
    options.pointer = std::pair(320, 215);
    for (auto look : { DesktopTheme::macos, DesktopTheme::windows, DesktopTheme::ubuntu, DesktopTheme::ios, DesktopTheme::android }) {
        SCOPED_TRACE(int(look));
        auto first = render(look, views, options, 1024, 768, 123);
        auto second = render(look, views, options, 1024, 768, 123);
        EXPECT_EQ(hv::scene::to_json(first), hv::scene::to_json(second));
        EXPECT_TRUE(first.validate());
    }
}

// Being focused is not enough: a minimized window is passed over even when it comes first. The
// menu shows the application, Terminal, and not the title Shell, and falls back to Finder when no
// visible window has the focus.
TEST(RenderDesktop, FocusedTitleAndVisibility)
{
    auto hidden = window(1, { 0, 0, 100, 100 }, "editor", "Hidden");
    hidden.minimized = true;
    hidden.focused = true;
    auto shown = window(2, { 0, 0, 100, 100 }, "terminal", "Shell");
    shown.focused = true;
    // The macOS application menu names the focused visible window's application.
    auto scene = render(DesktopTheme::macos, { hidden, shown });
    EXPECT_EQ(target(scene, "shell:panel:window").semantic->label, "Terminal menu");
    auto alone = render(DesktopTheme::macos, { hidden });
    EXPECT_EQ(target(alone, "shell:panel:window").semantic->label, "Finder menu");
}

} // namespace

namespace {

// Feeds in coordinates at the ends of 32 bits, sizes of 0, very long lists and odd strings. Each
// theme must still return a scene with ordered ids and a limited number of nodes.
TEST(RenderDesktop, HostileInputsStayBounded)
{
    constexpr std::int32_t far = std::numeric_limits<std::int32_t>::max();
    // The left edge plus the width of 2^20 goes past the largest 32-bit number, so the right edge
    // fits only in a wider type.
    auto huge = window(1, { far - 10, far - 10, 1u << 20, 50 }, "browser", "x");
    huge.tabs.assign(100'000, "tab");
    huge.path = "https://a/";
    auto content = content_node(content_id, { far, far, 10, 10 }, "edge");
    // The content's own shift is at the limit already, before the window's position is added to
    // it.
    content.transform.tx = far;
    content.clip = Rect { far - 5, -far, std::numeric_limits<std::uint32_t>::max(), 10 };
    huge.content = content_scene({ content });
    // With a size of 0, taking off borders or a title bar would go below zero. -far is one above
    // the smallest value, so negating it back still fits.
    auto negative = window(2, { -far, -far, 0, 0 }, "files", "y");
    negative.tabs.assign(100'000, "tab");
    // Targets made of colons, the character that also separates the parts of the shell's own
    // targets.
    negative.chrome = { { "nav", "back:" }, { "nav", "::::" } };
    negative.path = "////";
    for (auto look : { DesktopTheme::macos, DesktopTheme::windows, DesktopTheme::ubuntu, DesktopTheme::ios, DesktopTheme::android }) {
        SCOPED_TRACE(int(look));
        hv::applications::desktop_scene::shared::ShellOptions options;
        options.pointer = std::pair(far - 1, far - 1);
        options.panel = "window";
        options.home_page = std::numeric_limits<std::uint32_t>::max();
        options.downloads.resize(1000);
        auto scene = render(look, { huge, negative }, options, 1u << 20, 1u << 20, std::numeric_limits<std::uint64_t>::max());
        // Ids rising in drawing order (a dropped content node leaves a gap), and only the
        // tabs that fit drawn.
        ASSERT_FALSE(scene.nodes.empty());
        // Only rising ids are asked for after the first, unlike the layer test, which has no
        // dropped nodes and can ask for steps of one.
        EXPECT_EQ(scene.nodes[0].id, desktop_first_id);
        for (std::size_t i = 1; i < scene.nodes.size(); ++i)
            ASSERT_GT(scene.nodes[i].id, scene.nodes[i - 1].id);
        // The two windows have 200,000 tabs together, so two nodes for each tab would already
        // reach this limit.
        EXPECT_LT(scene.nodes.size(), 400'000u);
    }
}

} // namespace

namespace {

// The toolbar's targets carry the content prefix, but it is drawn with the frame, at z 100. The
// page below it is ordinary content at 110.
TEST(RenderDesktop, BrowserToolbarInsideTheCorners)
{
    auto view = window(7, { 50, 60, 700, 500 }, "browser", "Home — https://example.com/");
    view.path = "https://example.com/";
    auto scene = render(DesktopTheme::windows, { view });
    // The frame keeps square clips; the toolbar and the content get the window's corners.
    EXPECT_FALSE(target(scene, "window:7:drag").rounded_clip);
    const auto& address = target(scene, "window:7:content:shell:address");
    ASSERT_TRUE(address.rounded_clip);
    // The window's rectangle taken in by 1 on each side: 50 + 1, 60 + 1, 700 - 2 and 500 - 2.
    EXPECT_EQ(box_of(address.rounded_clip->rect), Box(51, 61, 698, 498));
    EXPECT_EQ(address.rounded_clip->radius, 7u);
    EXPECT_EQ(address.z, 100);
    // The content starts under the toolbar band.
    const auto& item = target(scene, "window:7:content:item");
    // From the window's top at 60, 38 lie above the toolbar and 40 are the toolbar, so the content
    // starts at 138.
    EXPECT_EQ(item.transform.ty, 60 + 38 + 40);
    EXPECT_EQ(item.z, 110);
}

} // namespace
