/*
 * Checks how a pane turns nodes drawn between its opening and closing into scrollable content. The
 * pane call looks up the stored offset by name, the caller draws at that offset, and end_pane
 * measures the content, limits the offset, shifts and clips the nodes, records a scroll area and
 * may add a scroll bar. Because the limit is known only at the end, nodes drawn too far along are
 * moved back through their transform. Panes can nest, so an outer pane also shifts and cuts the
 * areas recorded inside it.
 */
#include <gtest/gtest.h>

#include "hv/applications/desktop_scene/shared/painter.hpp"

namespace {

using namespace hv::applications::desktop_scene;
using namespace hv::applications::desktop_scene::shared;
using hv::scene::Rect;

std::tuple<std::int32_t, std::int32_t, std::uint32_t, std::uint32_t> box(const Rect& r) { return { r.x, r.y, r.width, r.height }; }

// With ids starting at 100 and nothing drawn before, the node drawn k-th from zero has id 100 + k,
// which lets tests recognise nodes after others are dropped. The theme decides whether there is a
// bar and how it looks.
Painter make_painter(DesktopTheme theme = DesktopTheme::macos)
{
    Painter painter;
    painter.scene.width = 1024;
    painter.scene.height = 768;
    painter.next_id = 100;
    painter.z = 50;
    painter.theme = theme;
    return painter;
}

// Items of `height` pixels from content position 0 to `length`, drawn at the pane's offset.
void draw_items(Painter& painter, const scroll::Pane& pane, std::int32_t length, std::int32_t height)
{
    // The pane's offset is used as stored, possibly beyond the end, as a real caller would do
    // before the length is known. The height must be positive, or the loop would not end.
    for (std::int32_t p = 0; p < length; p += height)
        painter.node({ pane.rect.x, pane.rect.y + p - pane.offset, pane.rect.width, std::uint32_t(height) },
            hv::scene::Primitive { hv::scene::Box {} });
}

const hv::scene::Node* find(const Painter& painter, std::uint64_t id)
{
    // Searches by id because closing a pane removes nodes and so changes their indexes. A null
    // result means the node was dropped, and a returned pointer is good only until the nodes
    // change again.
    for (const auto& node : painter.scene.nodes) {
        if (node.id == id)
            return &node;
    }
    return nullptr;
}

TEST(Pane, OpensAtTheStoredOffset)
{
    auto painter = make_painter();
    // A negative stored offset opens at 0, just like a name with no entry.
    painter.scroll.offsets = { { "list", 40 }, { "neg", -3 } };
    painter.node({ 0, 0, 1, 1 }, hv::scene::Primitive { hv::scene::Region {} });
    auto pane = painter.pane("list", { 0, 10, 100, 200 });
    EXPECT_EQ(pane.offset, 40);
    // The pane remembers how many nodes existed when it opened, so nodes drawn earlier are not
    // treated as its content.
    EXPECT_EQ(pane.first_node, 1u);
    EXPECT_EQ(pane.first_scroll, 0u);
    EXPECT_FALSE(pane.title);
    EXPECT_FALSE(pane.horizontal);
    EXPECT_EQ(painter.pane("neg", {}).offset, 0);
    EXPECT_EQ(painter.pane("none", {}).offset, 0);
    EXPECT_EQ(painter.scene.nodes.size(), 1u);
}

// A list pane over (0, 100, 300, 200) asked to show `offset`, holding items of 50 pixels
// over `length`, closed.
std::pair<Painter, hv::scene::ScrollArea> list_at(std::int32_t offset, std::int32_t length)
{
    auto painter = make_painter();
    painter.scroll.offsets = { { "list", offset } };
    auto pane = painter.pane("list", { 0, 100, 300, 200 });
    draw_items(painter, pane, length, 50);
    // Without a given extent, the length is measured from the nodes drawn since the pane was
    // opened.
    auto area = painter.end_pane(std::move(pane), std::nullopt);
    return { std::move(painter), std::move(area) };
}

TEST(Pane, ContentThatFitsIsShownFromTheTop)
{
    auto [painter, area] = list_at(30, 150);

    // Drawn from -30, the content is moved back down by 30; no scroll bar.
    EXPECT_EQ(area.extent, 150u);
    EXPECT_EQ(area.offset, 0);
    ASSERT_EQ(painter.scene.nodes.size(), 3u);
    // The first item was drawn at y 70, and the shift of 30 brings it back to the top edge at 100.
    // The correction goes into the transform and leaves the bounds alone.
    EXPECT_EQ(painter.scene.nodes[0].transform.ty, 30);
    EXPECT_EQ(box(*painter.scene.nodes[0].clip), std::tuple(0, 100, 300u, 200u));
    EXPECT_EQ(area.target, "pane:list");
    EXPECT_EQ(box(area.bounds), std::tuple(0, 100, 300u, 200u));
    EXPECT_FALSE(area.window);
    ASSERT_EQ(painter.scene.scrolls.size(), 1u);
    // The area returned to the caller is also recorded in the scene.
    EXPECT_EQ(painter.scene.scrolls[0].target, area.target);
}

TEST(Pane, OffsetPastTheEndIsClampedAndTheContentMoved)
{
    auto [painter, area] = list_at(1000, 500);

    // E = 500 + 12, M = 312, shown at 312: the nodes move down by 688.
    EXPECT_EQ(area.extent, 512u);
    // The largest offset is 512 - 200 = 312. The nodes were drawn for 1000, so they have to move
    // by 1000 - 312 = 688.
    EXPECT_EQ(area.offset, 312);
    // Items at content 300 to 450 are visible, the first from 100 - 312 + 300 = 88 on;
    // the one at 250 ends at 88 and is gone.
    const auto* first_visible = find(painter, 100 + 6);
    ASSERT_TRUE(first_visible);
    EXPECT_EQ(first_visible->transform.ty, 688);
    EXPECT_EQ(first_visible->transform.bounds(first_visible->bounds).y, 88);
    EXPECT_EQ(box(*first_visible->clip), std::tuple(0, 100, 300u, 200u));
    EXPECT_FALSE(find(painter, 100 + 5));
    // The bar: track 196, thumb 200 * 196 / 512 = 76, at the end of its travel.
    const auto& bar = painter.scene.nodes.back();
    // The interaction holds the pane's name, track length, thumb length and largest offset, in
    // that order.
    EXPECT_EQ(bar.interaction, "pane:list:196:76:312");
    EXPECT_EQ(bar.semantic->value, "312 of 312");
    const auto& thumb = painter.scene.nodes[painter.scene.nodes.size() - 2];
    // The travel is 196 - 76 = 120, added to the 2 pixels of inset at the top. Across, the thumb
    // is 7 wide and ends 3 pixels before the right edge: 300 - 7 - 3 = 290.
    EXPECT_EQ(box(thumb.bounds), std::tuple(290, 100 + 2 + 120, 7u, 76u));
}

TEST(Pane, ScrollBar)
{
    struct Case {
        const char* name;
        DesktopTheme theme;
        Rect rect;
        bool horizontal;
        bool bar;
    };
    // The bar needs at least 24 pixels across the scrolling direction, so 23 counts as too narrow
    // for the width of a vertical pane and for the height of a sideways one. The two phone themes
    // show no bar at any of these sizes.
    static const Case cases[] = {
        { "macOS", DesktopTheme::macos, { 10, 20, 300, 200 }, false, true },
        { "Windows", DesktopTheme::windows, { 10, 20, 300, 200 }, false, true },
        { "Ubuntu sideways", DesktopTheme::ubuntu, { 10, 20, 200, 300 }, true, true },
        { "23 wide", DesktopTheme::macos, { 10, 20, 23, 200 }, false, false },
        { "23 high", DesktopTheme::macos, { 10, 20, 200, 23 }, true, false },
        { "24 wide", DesktopTheme::macos, { 10, 20, 24, 200 }, false, true },
        { "iOS", DesktopTheme::ios, { 10, 20, 300, 200 }, false, false },
        { "Android", DesktopTheme::android, { 10, 20, 300, 200 }, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto painter = make_painter(c.theme);
        auto pane = painter.pane("list", c.rect);
        // Direction and title are set on the opened pane and are read when it is closed.
        pane.horizontal = c.horizontal;
        pane.title = "Items";
        pane.title_height = 18;
        // An extent passed in is taken as it is, without the extra 12 pixels, and works even
        // though nothing was drawn.
        auto area = painter.end_pane(std::move(pane), 2000);
        EXPECT_EQ(area.extent, 2000u);
        EXPECT_EQ(area.offset, 0);
        EXPECT_EQ(area.title, "Items");
        EXPECT_EQ(area.title_height, 18u);
        EXPECT_EQ(area.horizontal, c.horizontal);
        // The bar is drawn 3 above the pane's z, and the painter's own z is back to its old value
        // afterwards.
        EXPECT_EQ(painter.z, 50);
        if (!c.bar) {
            EXPECT_TRUE(painter.scene.nodes.empty());
            // Without a bar the pane still records its area, so its content remains scrollable.
            EXPECT_EQ(painter.scene.scrolls.size(), 1u);
            continue;
        }
        ASSERT_EQ(painter.scene.nodes.size(), 2u);
        const auto& thumb = painter.scene.nodes[0];
        const auto& region = painter.scene.nodes[1];
        EXPECT_EQ(thumb.id, 100u);
        EXPECT_EQ(region.id, 101u);
        EXPECT_EQ(thumb.z, 53);
        EXPECT_EQ(region.z, 53);
        EXPECT_FALSE(thumb.interaction);
        const auto& fill = std::get<hv::scene::RoundedBox>(thumb.primitive.value);
        EXPECT_EQ(fill.radius, 3u);
        EXPECT_TRUE(std::holds_alternative<hv::scene::Region>(region.primitive.value));
        // The track leaves 2 pixels free at each end, so a length of 200 gives 196.
        std::uint32_t track = (c.horizontal ? c.rect.width : c.rect.height) - 4;
        std::uint32_t thickness = c.theme == DesktopTheme::macos ? 7 : 6;
        if (c.horizontal) {
            // The thumb would be 200 * 196 / 2000 = 19 pixels long, and is raised to the minimum
            // of 28. The largest offset is 2000 - 200 = 1800.
            EXPECT_EQ(region.interaction, "hpane:list:196:28:1800");
            EXPECT_EQ(region.semantic, (hv::scene::Semantic { "scrollbar", "Scroll list sideways", "0 of 1800", false, false }));
            // The region that takes the pointer is 14 pixels thick, twice the thumb or more, and
            // covers the whole track.
            EXPECT_EQ(box(region.bounds), std::tuple(c.rect.x + 2, c.rect.y + std::int32_t(c.rect.height) - 14, track, 14u));
            EXPECT_EQ(box(thumb.bounds), std::tuple(c.rect.x + 2, c.rect.y + std::int32_t(c.rect.height - thickness - 3), 28u, thickness));
        } else {
            std::uint32_t thumb_length = std::max(28u, c.rect.height * track / 2000);
            EXPECT_EQ(region.interaction, "pane:list:" + std::to_string(track) + ":" + std::to_string(thumb_length) + ":"
                    + std::to_string(2000 - c.rect.height));
            EXPECT_EQ(region.semantic->label, "Scroll list");
            EXPECT_EQ(box(region.bounds), std::tuple(c.rect.x + std::int32_t(c.rect.width) - 14, c.rect.y + 2, 14u, track));
            EXPECT_EQ(box(thumb.bounds), std::tuple(c.rect.x + std::int32_t(c.rect.width - thickness - 3), c.rect.y + 2, thickness, thumb_length));
        }
        if (c.theme == DesktopTheme::windows) {
            EXPECT_EQ(fill.fill, (hv::scene::Color { 110, 110, 110, 170 }));
        }
    }
}

TEST(Pane, BarThumbFollowsTheOffset)
{
    auto painter = make_painter();
    // An offset of 900 is half of the largest one, 2000 - 200, so the thumb belongs in the middle
    // of its travel.
    painter.scroll.offsets = { { "list", 900 } };
    auto pane = painter.pane("list", { 0, 0, 300, 200 });
    painter.end_pane(std::move(pane), 2000);
    // Travel 168 over 1800: 168 * 900 / 1800 = 84 from the track's start at 2.
    EXPECT_EQ(painter.scene.nodes[0].bounds.y, 86);
    EXPECT_EQ(painter.scene.nodes[1].interaction, "pane:list:196:28:1800");
    EXPECT_EQ(painter.scene.nodes[1].semantic->value, "900 of 1800");
}

TEST(Pane, Stretch)
{
    struct Case {
        const char* name;
        std::int32_t offset;
        std::int32_t stretch;
        const char* pane = "list";
        std::int32_t moved = 0; // of the content drawn at the offset
    };
    // A stretch moves the content only when it pulls beyond an end that has been reached: down at
    // offset 0, up at the largest offset. That is 812 here, from 1000 + 12 - 200. The name must
    // also match the pane.
    static const Case cases[] = {
        { "pulled down at the start", 0, 40, "list", 40 },
        { "pulled down in the middle", 500, 40, "list", 0 },
        { "pulled up at the end", 812, -40, "list", -40 },
        { "pulled up in the middle", 500, -40, "list", 0 },
        { "pulled up at the start", 0, -40, "list", 0 },
        { "another pane", 0, 40, "other", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto painter = make_painter();
        painter.scroll.offsets = { { "list", c.offset } };
        painter.scroll.stretch = std::pair(std::string(c.pane), c.stretch);
        auto pane = painter.pane("list", { 0, 0, 300, 200 });
        // One item at each 10 pixels of a 1000 long content.
        draw_items(painter, pane, 1000, 10);
        painter.end_pane(std::move(pane), std::nullopt);
        // The first drawn node still present tells the shift.
        const auto& node = painter.scene.nodes.front();
        // The id tells which item survived. Item i starts at content i * 10 and was drawn at that
        // position less the offset, as the pane's top is at 0.
        auto drawn_y = std::int32_t(node.id - 100) * 10 - c.offset;
        EXPECT_EQ(node.transform.ty, c.moved);
        EXPECT_EQ(node.transform.bounds(node.bounds).y, drawn_y + c.moved);
    }
}

TEST(Pane, StretchIsAtMostTheViewport)
{
    auto painter = make_painter();
    painter.scroll.stretch = std::pair(std::string("list"), 5000);
    auto pane = painter.pane("list", { 0, 0, 300, 200 });
    // The node reaches from -150 to 10, so a shift of 200 puts it at 50 to 210, partly inside the
    // viewport. With the full 5000 it would be dropped and there would be nothing to check.
    painter.node({ 0, -150, 300, 160 }, hv::scene::Primitive { hv::scene::Box {} });
    painter.end_pane(std::move(pane), std::nullopt);
    ASSERT_EQ(painter.scene.nodes.size(), 1u);
    EXPECT_EQ(painter.scene.nodes[0].transform.ty, 200);
}

TEST(Pane, NodesOutsideTheViewportAreCutOrDropped)
{
    auto painter = make_painter();
    auto pane = painter.pane("list", { 0, 100, 300, 200 });
    painter.node({ 0, 20, 50, 50 }, hv::scene::Primitive { hv::scene::Box {} });   // above: dropped
    painter.node({ 0, 75, 50, 50 }, hv::scene::Primitive { hv::scene::Box {} });   // half inside
    painter.node({ 0, 250, 50, 100 }, hv::scene::Primitive { hv::scene::Box {} }); // half below
    painter.node({ 0, 150, 50, 50 }, hv::scene::Primitive { hv::scene::Box {} });  // clipped away by its own clip
    // The box itself is visible, but this clip starts at x 400, beyond the pane's right edge at
    // 300, so nothing of it can show.
    painter.scene.nodes.back().clip = Rect { 400, 0, 10, 10 };
    painter.node({ 0, 150, 50, 50 }, hv::scene::Primitive { hv::scene::Box {} });  // its own clip kept, cut
    painter.scene.nodes.back().clip = Rect { 10, 90, 20, 100 };
    painter.node({ 0, 100, 0, 50 }, hv::scene::Primitive { hv::scene::Box {} });   // an empty box on the edge
    // The viewport covers y 100 up to but not including 300, so this node has no row in common
    // with it.
    painter.node({ 0, 300, 50, 50 }, hv::scene::Primitive { hv::scene::Box {} });  // touching the bottom edge
    // An extent of 400 exceeds the viewport's 200 and brings up a scroll bar. Its thumb takes id
    // 107, after the seven nodes drawn above.
    painter.end_pane(std::move(pane), 400);
    std::vector<std::uint64_t> ids;
    for (const auto& node : painter.scene.nodes) {
        // Skips the bar's region, the one node here with an interaction.
        if (!node.interaction)
            ids.push_back(node.id);
    }
    // The thumb of the bar comes last.
    EXPECT_EQ(ids, (std::vector<std::uint64_t> { 101, 102, 104, 107 }));
    EXPECT_EQ(box(*find(painter, 101)->clip), std::tuple(0, 100, 300u, 200u));
    // The node's own clip runs from y 90 to 190. The 10 rows above the viewport are cut off,
    // leaving 90 from y 100 on.
    EXPECT_EQ(box(*find(painter, 104)->clip), std::tuple(10, 100, 20u, 90u));
}

TEST(Pane, NestedPanesMoveWithTheirParent)
{
    auto painter = make_painter();
    painter.scroll.offsets = { { "outer", 300 } };
    auto outer = painter.pane("outer", { 0, 0, 400, 200 });
    // The inner pane is placed at the outer offset too: at content 150 it opens at 150 - 300 =
    // -150, above the outer viewport.
    auto inner = painter.pane("inner", { 0, 150 - outer.offset, 400, 100 });
    painter.node({ 0, 150 - outer.offset, 400, 80 }, hv::scene::Primitive { hv::scene::Box {} });
    // The inner pane closes first and is already recorded when the outer one shifts its content.
    painter.end_pane(std::move(inner), std::nullopt);
    auto leaving = painter.pane("leaving", { 0, -400, 400, 50 });
    painter.end_pane(std::move(leaving), 10);
    ASSERT_EQ(painter.scene.scrolls.size(), 2u);
    // The content is 230 long (+ 12): shown at 42, everything moves down by 258; the
    // inner area is cut to the outer one and the area of the pane above it is gone.
    auto area = painter.end_pane(std::move(outer), std::nullopt);
    // The length comes from the node, which ends at 150 + 80 = 230, and not from the inner area,
    // which ends at 250.
    EXPECT_EQ(area.extent, 242u);
    EXPECT_EQ(area.offset, 42);
    ASSERT_EQ(painter.scene.scrolls.size(), 2u);
    EXPECT_EQ(painter.scene.scrolls[0].target, "pane:inner");
    // The inner area moves to -150 + 258 = 108. It would end at 208, so it is cut at the outer
    // edge of 200 and keeps 92 rows. The other pane only reaches -400 + 258 + 50 = -92 and is
    // removed.
    EXPECT_EQ(box(painter.scene.scrolls[0].bounds), std::tuple(0, 108, 400u, 92u));
    EXPECT_EQ(painter.scene.nodes.front().transform.ty, 258);
    EXPECT_EQ(painter.scene.scrolls[1].target, "pane:outer");
}

TEST(Pane, ClosedOutOfOrderStillReturns)
{
    auto painter = make_painter();
    auto outer = painter.pane("outer", { 0, 0, 100, 100 });
    painter.node({ 0, 0, 10, 10 }, hv::scene::Primitive { hv::scene::Box {} });
    auto inner = painter.pane("inner", { 0, 0, 100, 100 });
    painter.node({ 0, 0, 10, 10 }, hv::scene::Primitive { hv::scene::Box {} });
    painter.end_pane(std::move(outer), std::nullopt);
    // The inner pane remembers that its content starts at node 1, which no longer exists after
    // this. Closing it has to cope with a start beyond the end, and reports an extent of 0.
    painter.scene.nodes.clear();
    auto area = painter.end_pane(std::move(inner), std::nullopt);
    EXPECT_EQ(area.extent, 0u);
    EXPECT_EQ(painter.scene.scrolls.size(), 2u);
}

TEST(Pane, HugeViewportsAndExtentsSaturate)
{
    auto painter = make_painter();
    // Position plus size goes far beyond the signed 32-bit range on both axes, so the edges cannot
    // be computed in that type without overflow.
    auto pane = painter.pane("big", { 2147483000, 2147483000, 4294967295u, 4294967295u });
    painter.node({ 0, 0, 10, 10 }, hv::scene::Primitive { hv::scene::Box {} });
    auto area = painter.end_pane(std::move(pane), 4294967295u);
    EXPECT_EQ(area.extent, 4294967295u);
    // Extent and viewport height are equal, which leaves nothing to scroll.
    EXPECT_EQ(area.offset, 0);
}

} // namespace
