/*
 * Checks the scene nodes that a Painter appends for each drawing call: their bounds, primitives,
 * ids, clips and targets. Each test draws into a fresh painter with a known canvas, first id and
 * z, then reads the nodes back in the order they were added. The painter's scene, next id and z
 * are the state that the calls share, so several expectations depend on how many nodes were drawn
 * before. Text widths are taken from the same metrics the painter uses, which keeps the tests
 * independent of particular glyph widths.
 */
#include <gtest/gtest.h>

#include "hv/applications/desktop_scene/shared/painter.hpp"
#include "hv/text/metrics/measure.hpp"

namespace {

using namespace hv::applications::desktop_scene::shared;
using hv::scene::Color;
using hv::scene::Rect;

// Lies far above the 32-bit range, so an id narrowed on its way into a node would fail the
// comparisons. The ull suffix is needed because shifting a plain int by 60 is undefined.
constexpr std::uint64_t first_id = 1ull << 60;
constexpr Color ink { 10, 20, 30, 255 };

// The gradient tests count on the canvas height of 768, and the thumbnail tests on the z of 7 and
// on ids starting at first_id.
Painter make_painter()
{
    Painter painter;
    painter.scene.width = 1024;
    painter.scene.height = 768;
    painter.scene.typeface = hv::text::Typeface::inter;
    painter.next_id = first_id;
    painter.z = 7;
    return painter;
}

// Turns a rectangle into a tuple so that one expectation covers all four numbers. Position is
// signed and size unsigned, hence the u suffix on the expected sizes.
std::tuple<std::int32_t, std::int32_t, std::uint32_t, std::uint32_t> box(const Rect& r) { return { r.x, r.y, r.width, r.height }; }

TEST(Painter, NodeDefaultsAndTargets)
{
    auto painter = make_painter();
    painter.node({ 1, 2, 3, 4 }, hv::scene::Primitive { hv::scene::Region {} });
    painter.node({ 5, 6, 7, 8 }, hv::scene::Primitive { hv::scene::Region {} }, Target { "calc:7", "Seven" });
    ASSERT_EQ(painter.scene.nodes.size(), 2u);
    const auto& plain = painter.scene.nodes[0];
    EXPECT_EQ(plain.id, first_id);
    EXPECT_EQ(plain.z, 7);
    EXPECT_EQ(plain.opacity, 255);
    // Scale is in fixed point, with 1024 standing for 1, so a fresh node is drawn at its natural
    // size.
    EXPECT_EQ(plain.transform.a, 1024);
    EXPECT_EQ(plain.transform.d, 1024);
    EXPECT_FALSE(plain.semantic);
    EXPECT_FALSE(plain.interaction);
    EXPECT_FALSE(plain.clip);
    const auto& button = painter.scene.nodes[1];
    EXPECT_EQ(button.id, first_id + 1);
    // The target's first text becomes the interaction and its second the label of a button.
    // Without a target both stay unset, as on the node before.
    EXPECT_EQ(button.interaction, "calc:7");
    EXPECT_EQ(button.semantic, (hv::scene::Semantic { "button", "Seven", std::nullopt, false, true }));
    EXPECT_EQ(painter.next_id, first_id + 2);
}

TEST(Painter, Label)
{
    auto painter = make_painter();
    auto typeface = painter.scene.typeface;
    auto measured = hv::text::metrics::text_width(typeface, false, "Hello", 12);
    ASSERT_GT(measured, 0u);

    // A text that fits: its measured width, plus 2 for the node.
    EXPECT_EQ(painter.label(10, 20, 300, "Hello", 12, ink, false, Align::Left), measured);
    // The references into the scene are used up before the next label is drawn, because adding a
    // node may move the existing ones.
    const auto& left = painter.scene.nodes.back();
    // The heights expected in this test fit size * 3 / 2 + 2 in integer arithmetic: 12 gives 20,
    // 13 gives 19 + 2 = 21, and 0 gives 2.
    EXPECT_EQ(box(left.bounds), std::tuple(10, 20, measured + 2, 20u));
    ASSERT_TRUE(std::holds_alternative<hv::scene::UiText>(left.primitive.value));
    const auto& text = std::get<hv::scene::UiText>(left.primitive.value);
    EXPECT_EQ(text.text, "Hello");
    EXPECT_EQ(text.size, 12);
    // The node carries no typeface of its own, although the label was measured with the scene's.
    EXPECT_FALSE(text.typeface);
    EXPECT_EQ(text.lang, hv::text::Lang::none);

    // Centred with an odd remainder rounds down; right-aligned ends at the maximum.
    std::uint32_t max = measured + 7;
    // The 7 spare pixels halve to 3, which puts the text at 10 + 3 = 13. Aligned right it gets all
    // 7 and starts at 17.
    painter.label(10, 0, max, "Hello", 12, ink, false, Align::Center);
    EXPECT_EQ(painter.scene.nodes.back().bounds.x, 13);
    painter.label(10, 0, max, "Hello", 12, ink, false, Align::Right);
    EXPECT_EQ(painter.scene.nodes.back().bounds.x, 17);
    // An alignment outside the named values is placed like Right.
    painter.label(10, 0, max, "Hello", 12, ink, false, static_cast<Align>(9));
    EXPECT_EQ(painter.scene.nodes.back().bounds.x, 17);

    // Bold and italic styles; the height of other sizes.
    painter.label(0, 0, 300, "Hello", 13, ink, hv::text::Style { true, true }, Align::Left);
    const auto& bold = painter.scene.nodes.back();
    EXPECT_EQ(bold.bounds.height, 21u);
    // Bold selects another primitive type, while italic is a flag within it.
    ASSERT_TRUE(std::holds_alternative<hv::scene::UiTextBold>(bold.primitive.value));
    EXPECT_TRUE(std::get<hv::scene::UiTextBold>(bold.primitive.value).italic);
    painter.label(0, 0, 300, "Hello", 0, ink, false, Align::Left);
    EXPECT_EQ(painter.scene.nodes.back().bounds.height, 2u);
}

TEST(Painter, LabelTooLongIsEllipsized)
{
    auto painter = make_painter();
    std::string long_text(200, 'w');
    // The returned width is that of the shortened text, not of the 200 letters, so a caller can
    // place something after it.
    auto used = painter.label(0, 0, 80, long_text, 14, ink, false, Align::Center);
    EXPECT_LE(used, 80u);
    const auto& node = painter.scene.nodes.back();
    EXPECT_LE(node.bounds.width, 82u);
    const auto& shown = std::get<hv::scene::UiText>(node.primitive.value).text;
    // The three bytes are the UTF-8 form of the ellipsis character, U+2026.
    EXPECT_TRUE(shown.ends_with("\xE2\x80\xA6")) << shown;
    EXPECT_EQ(shown, hv::text::metrics::ellipsize(painter.scene.typeface, false, long_text, 14, 80));
    // Centring uses the width left after shortening. The subtraction is unsigned and depends on
    // used being at most 80, as checked above.
    EXPECT_EQ(node.bounds.x, std::int32_t((80 - used) / 2));
}

TEST(Painter, Paragraph)
{
    auto painter = make_painter();
    std::string text = "The quick brown fox jumps over the lazy dog";
    // The width at which this text wraps into exactly three lines at size 14.
    std::uint32_t width = 0;
    // Searching from wide to narrow finds the largest width that gives three lines, without
    // writing font measurements into the test. If no width down to 11 does, width stays 0 and the
    // assertion after the loop stops the test.
    for (std::uint32_t w = 400; w > 10; --w) {
        if (hv::text::metrics::wrap(painter.scene.typeface, false, text, 14, w).size() == 3) {
            width = w;
            break;
        }
    }
    ASSERT_NE(width, 0u);
    // Three lines of 18 pixels each at size 14. The node itself is 7 pixels higher than the
    // returned height, 61 against 54.
    EXPECT_EQ(painter.paragraph(5, 6, width, text, 14, ink), 54u);
    const auto& node = painter.scene.nodes.back();
    EXPECT_EQ(box(node.bounds), std::tuple(5, 6, width, 61u));
    // The text is stored whole, without line breaks, so whatever draws the node has to wrap it
    // again within the node's width.
    EXPECT_EQ(std::get<hv::scene::UiText>(node.primitive.value).text, text);

    // The number of lines for an empty text is asked of wrap, so the test holds whether that is
    // zero or one.
    auto empty_lines = hv::text::metrics::wrap(painter.scene.typeface, false, "", 14, 100).size();
    EXPECT_EQ(painter.paragraph(0, 0, 100, "", 14, ink), empty_lines * 18);
}

TEST(Painter, LinesAndPolygons)
{
    auto painter = make_painter();
    // An empty list of points adds no node and uses up no id.
    painter.line({}, ink, 2);
    painter.path({}, ink);
    EXPECT_TRUE(painter.scene.nodes.empty());
    EXPECT_EQ(painter.next_id, first_id);

    // Through one point: a box of 2m around it, m = width + 2.
    painter.line({ { 10, 20 } }, ink, 2);
    const auto& dot = painter.scene.nodes.back();
    // Here m is 4, so the box starts at 10 - 4 = 6 and 20 - 4 = 16. Points are stored relative to
    // that corner, which turns the point itself into (4, 4).
    EXPECT_EQ(box(dot.bounds), std::tuple(6, 16, 8u, 8u));
    const auto& stroke = std::get<hv::scene::Path>(dot.primitive.value);
    EXPECT_EQ(stroke.points, (std::vector<Point> { { 4, 4 } }));
    EXPECT_EQ(stroke.stroke, ink);
    EXPECT_FALSE(stroke.fill);
    EXPECT_EQ(stroke.stroke_width, 2);
    EXPECT_FALSE(stroke.closed);

    painter.path({ { 0, 0 }, { 10, 0 }, { 5, -8 } }, ink);
    const auto& triangle = painter.scene.nodes.back();
    // A filled shape gets a margin of 2. The x values 0 to 10 give -2 and a width of 14, the y
    // values -8 to 0 give -10 and a height of 12, and the tip (5, -8) is stored as (7, 2).
    EXPECT_EQ(box(triangle.bounds), std::tuple(-2, -10, 14u, 12u));
    const auto& fill = std::get<hv::scene::Path>(triangle.primitive.value);
    EXPECT_EQ(fill.points, (std::vector<Point> { { 2, 10 }, { 12, 10 }, { 7, 2 } }));
    EXPECT_EQ(fill.fill, ink);
    EXPECT_FALSE(fill.stroke);
    EXPECT_EQ(fill.stroke_width, 0);
    EXPECT_TRUE(fill.closed);

    // Points at the far ends of the coordinates saturate instead of wrapping.
    const std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    const std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    // The margin would push the left edge below the lowest value, so it stays there. The last
    // point lies 4294967295 from that edge, more than a signed 32-bit number holds, and is stored
    // as the highest one.
    painter.line({ { lowest, 0 }, { highest, 0 } }, ink, 1);
    const auto& wide = painter.scene.nodes.back();
    EXPECT_EQ(wide.bounds.x, lowest);
    EXPECT_EQ(wide.bounds.width, 4294967295u);
    EXPECT_EQ(std::get<hv::scene::Path>(wide.primitive.value).points.back().first, highest);
}

TEST(Painter, RingSymbolAndIcon)
{
    auto painter = make_painter();
    painter.ring(50, 60, 10, 3, ink);
    const auto& ring = painter.scene.nodes.back();
    // The box is the square around the centre: 50 - 10 = 40, 60 - 10 = 50, and a side of twice the
    // radius. A corner radius of 10 on a side of 20 makes it a circle, and the transparent fill
    // leaves only the border.
    EXPECT_EQ(box(ring.bounds), std::tuple(40, 50, 20u, 20u));
    EXPECT_EQ(std::get<hv::scene::RoundedBox>(ring.primitive.value),
        (hv::scene::RoundedBox { Color { 0, 0, 0, 0 }, ink, 3, 10 }));

    painter.symbol("wifi", 1, 2, 16, ink);
    EXPECT_EQ(std::get<hv::scene::Symbol>(painter.scene.nodes.back().primitive.value), (hv::scene::Symbol { "symbol/wifi", ink }));

    painter.platform_icon({ 0, 0, 48, 48 }, "windows", "trash", "shell:open:trash", "Open Recycle Bin");
    // The ring and the symbol are nodes 0 and 1. The icon adds two: an image without a target, and
    // over it a region that takes the clicks and carries the label.
    ASSERT_EQ(painter.scene.nodes.size(), 4u);
    const auto& icon = painter.scene.nodes[2];
    EXPECT_EQ(std::get<hv::scene::AssetImage>(icon.primitive.value).asset, "icon/windows/trash");
    EXPECT_FALSE(icon.interaction);
    const auto& region = painter.scene.nodes[3];
    EXPECT_TRUE(std::holds_alternative<hv::scene::Region>(region.primitive.value));
    EXPECT_EQ(region.interaction, "shell:open:trash");
    EXPECT_EQ(region.semantic->label, "Open Recycle Bin");
}

TEST(Painter, Disabled)
{
    auto painter = make_painter();
    // Disabling works on the node drawn last, so on an empty scene there is nothing to change.
    painter.disabled("Nothing");
    EXPECT_TRUE(painter.scene.nodes.empty());
    painter.node({ 0, 0, 10, 10 }, hv::scene::Primitive { hv::scene::Region {} }, Target { "save", "Save" });
    painter.disabled("Save (disabled)");
    const auto& node = painter.scene.nodes.back();
    EXPECT_FALSE(node.interaction);
    // The interaction is removed, the label is replaced, and both flags at the end are the reverse
    // of those of an active button.
    EXPECT_EQ(node.semantic, (hv::scene::Semantic { "button", "Save (disabled)", std::nullopt, true, false }));
}

// The (top, height, fill) of each band the painter drew.
std::vector<std::tuple<std::int32_t, std::uint32_t, Color>> bands(const Painter& painter)
{
    // Reading the fill throws when a node is not a RoundedBox, so this also requires that the
    // gradient draws nothing else.
    std::vector<std::tuple<std::int32_t, std::uint32_t, Color>> result;
    for (const auto& node : painter.scene.nodes)
        result.emplace_back(node.bounds.y, node.bounds.height, std::get<hv::scene::RoundedBox>(node.primitive.value).fill);
    return result;
}

TEST(Painter, Gradient)
{
    const Color black { 0, 0, 0, 255 };
    // Alpha falls while the colours rise, which shows that it is interpolated as a channel of its
    // own.
    const Color white { 255, 255, 255, 0 };
    {
        // No more bands than rows.
        auto painter = make_painter();
        // The 10 requested bands are cut to the 3 rows. The middle one is halfway, and 255 / 2
        // rounds down to 127.
        painter.gradient({ 4, 100, 50, 3 }, black, white, 10);
        EXPECT_EQ(bands(painter), (std::vector<std::tuple<std::int32_t, std::uint32_t, Color>> {
            { 100, 1, black }, { 101, 1, { 127, 127, 127, 127 } }, { 102, 1, white } }));
        EXPECT_EQ(painter.scene.nodes.front().bounds.x, 4);
        EXPECT_EQ(painter.scene.nodes.front().bounds.width, 50u);
    }
    {
        // Zero bands: one band of the start colour.
        auto painter = make_painter();
        painter.gradient({ 0, 0, 50, 40 }, black, white, 0);
        EXPECT_EQ(bands(painter), (std::vector<std::tuple<std::int32_t, std::uint32_t, Color>> { { 0, 40, black } }));
    }
    {
        // Uneven rows.
        auto painter = make_painter();
        // The band edges lie at 10 * i / 4 rounded down: 0, 2, 5, 7 and 10, giving heights of 2,
        // 3, 2 and 3. Colours divide by one less than the number of bands, so the last band
        // reaches the end colour exactly: 255 / 3 = 85, then 170.
        painter.gradient({ 0, 0, 50, 10 }, black, white, 4);
        EXPECT_EQ(bands(painter), (std::vector<std::tuple<std::int32_t, std::uint32_t, Color>> {
            { 0, 2, black }, { 2, 3, { 85, 85, 85, 170 } }, { 5, 2, { 170, 170, 170, 85 } }, { 7, 3, white } }));
    }
    {
        // A rectangle of zero height: one band, of height 0.
        auto painter = make_painter();
        painter.gradient({ 0, 0, 50, 0 }, black, white, 5);
        EXPECT_EQ(bands(painter), (std::vector<std::tuple<std::int32_t, std::uint32_t, Color>> { { 0, 0, black } }));
    }
}

TEST(Painter, GradientOverAHugeRectangleDrawsOnlyTheCanvasRows)
{
    const Color black { 0, 0, 0, 255 };
    const Color white { 255, 255, 255, 255 };
    auto painter = make_painter();
    // One band per row would mean four billion nodes. Starting at -1000, band 1000 falls on canvas
    // row 0, and just the 768 rows on the canvas are drawn.
    painter.gradient({ 0, -1000, 100, 4'000'000'000u }, black, white, 4'000'000'000u);
    const auto& nodes = painter.scene.nodes;
    ASSERT_EQ(nodes.size(), 768u);
    EXPECT_EQ(nodes.front().bounds.y, 0);
    EXPECT_EQ(nodes.back().bounds.y, 767);
    for (const auto& node : nodes)
        EXPECT_EQ(node.bounds.height, 1u);
    // Band 1000 of 4,000,000,000 is still nearly black.
    EXPECT_EQ(std::get<hv::scene::RoundedBox>(nodes.front().primitive.value).fill, black);

    // Off the canvas entirely: nothing.
    auto below = make_painter();
    // Row 768 is the first one below the canvas.
    below.gradient({ 0, 768, 100, 4'000'000'000u }, black, white, 4'000'000'000u);
    EXPECT_TRUE(below.scene.nodes.empty());

    // Up to 4096 bands are all drawn, on the canvas or not: a pane may still move them in.
    auto many = make_painter();
    // The bands cover rows -5000 to -905, all above the canvas, and are still kept. Exactly 4096
    // is within the limit.
    many.gradient({ 0, -5000, 100, 4096 }, black, white, 4096);
    EXPECT_EQ(many.scene.nodes.size(), 4096u);
}

TEST(Painter, Thumbnail)
{
    hv::scene::Scene source;
    source.width = 1000;
    source.background = Color { 1, 2, 3, 255 };
    // Each node covers (400, 40) to (500, 140) in the source through its translation, not its
    // bounds. It carries an interaction and a semantic so that the test can show that copies lose
    // both.
    auto add = [&](std::uint64_t id, std::int32_t z, std::optional<Rect> clip) {
        hv::scene::Node node;
        node.id = id;
        node.z = z;
        node.bounds = { 0, 0, 100, 100 };
        node.transform.tx = 400;
        node.transform.ty = 40;
        node.clip = clip;
        node.interaction = "click";
        node.semantic = hv::scene::Semantic { "button", "Click", std::nullopt, false, true };
        source.nodes.push_back(node);
    };
    // Ids and z values are added out of order, so the expectations below depend on sorting by z
    // and then by id.
    add(5, 2, std::nullopt);
    add(9, 1, Rect { 400, 40, 100, 100 });
    add(3, 2, Rect { 2000, 0, 100, 100 }); // scaled to x 750: outside the rectangle
    add(4, 1, Rect { -40, 80, 200, 80 });

    auto painter = make_painter();
    painter.thumbnail(source, { 10, 20, 250, 150 }, 0);
    // The background and three copies; the dropped copy still used an id.
    ASSERT_EQ(painter.scene.nodes.size(), 4u);
    EXPECT_EQ(painter.next_id, first_id + 5);
    const auto& background = painter.scene.nodes[0];
    EXPECT_EQ(std::get<hv::scene::RoundedBox>(background.primitive.value).fill, source.background);
    EXPECT_EQ(box(background.bounds), std::tuple(10, 20, 250u, 150u));

    // In (z, id) order: 4, 9, then 3 (dropped), then 5.
    const auto& first = painter.scene.nodes[1];
    EXPECT_EQ(first.id, first_id + 1);
    EXPECT_EQ(first.z, 7);
    // The width sets the scale for both axes: 250 / 1000 is a quarter, and a quarter of 1024 is
    // 256.
    EXPECT_EQ(first.transform.a, 256);
    EXPECT_EQ(first.transform.d, 256);
    // The translation is scaled and moved to the rectangle's corner: 10 + 400 / 4 = 110 and 20 +
    // 40 / 4 = 30. The bounds stay as they were, since the transform already shrinks them.
    EXPECT_EQ(first.transform.tx, 110);
    EXPECT_EQ(first.transform.ty, 30);
    EXPECT_EQ(box(first.bounds), std::tuple(0, 0, 100u, 100u));
    // The clip of node 4 maps to x 0, y 40, 50 wide and 20 high. Cutting it to the rectangle,
    // which starts at x 10, leaves a width of 40.
    EXPECT_EQ(box(*first.clip), std::tuple(10, 40, 40u, 20u));
    EXPECT_FALSE(first.interaction);
    EXPECT_FALSE(first.semantic);
    EXPECT_FALSE(first.rounded_clip);
    EXPECT_EQ(painter.scene.nodes[2].id, first_id + 2);
    EXPECT_EQ(box(*painter.scene.nodes[2].clip), std::tuple(110, 30, 25u, 25u));
    // The number skips first_id + 3, which went to the dropped copy. A node without a clip is
    // clipped to the whole rectangle.
    EXPECT_EQ(painter.scene.nodes[3].id, first_id + 4);
    EXPECT_EQ(box(*painter.scene.nodes[3].clip), std::tuple(10, 20, 250u, 150u));

    // Round corners for everything the call appended.
    auto rounded = make_painter();
    rounded.node({ 0, 0, 1, 1 }, hv::scene::Primitive { hv::scene::Region {} });
    rounded.thumbnail(source, { 10, 20, 250, 150 }, 12);
    // The node drawn before the call keeps its square corners, which is why the loop starts at 1.
    EXPECT_FALSE(rounded.scene.nodes[0].rounded_clip);
    for (std::size_t i = 1; i < rounded.scene.nodes.size(); ++i)
        EXPECT_EQ(rounded.scene.nodes[i].rounded_clip, (hv::scene::RoundedClip { { 10, 20, 250, 150 }, 12 }));
}

TEST(Painter, ThumbnailOfItsOwnSceneAndOfAnEmptyOne)
{
    auto painter = make_painter();
    for (int i = 0; i < 50; ++i)
        painter.node({ i, 0, 10, 10 }, hv::scene::Primitive { hv::scene::Region {} }, Target { "t", "T" });
    // The source is the very scene being appended to. The count of 101 is 50 originals, one
    // background and 50 copies, so neither the background nor the copies are copied again.
    painter.thumbnail(painter.scene, { 0, 0, 512, 384 }, 0);
    ASSERT_EQ(painter.scene.nodes.size(), 101u);
    EXPECT_EQ(painter.scene.nodes[51].transform.a, 512);
    EXPECT_FALSE(painter.scene.nodes[100].interaction);

    // A source of width 0 scales as if it were 1 pixel wide.
    hv::scene::Scene empty;
    auto other = make_painter();
    other.thumbnail(empty, { 0, 0, 3, 3 }, 0);
    // Only the background is drawn, and a width of zero causes no division by zero.
    EXPECT_EQ(other.scene.nodes.size(), 1u);
}

TEST(Painter, ArcPoints)
{
    // Angles are in degrees, with 0 pointing up and growing clockwise, since y grows downwards. At
    // 45 degrees both offsets are 70.7, rounded to 71.
    EXPECT_EQ(arc_points(0, 0, 100, 0, 90, 45), (std::vector<Point> { { 0, -100 }, { 71, -71 }, { 100, 0 } }));
    EXPECT_EQ(arc_points(0, 0, 100, 0, 360, 90),
        (std::vector<Point> { { 0, -100 }, { 100, 0 }, { 0, 100 }, { -100, 0 }, { 0, -100 } }));
    EXPECT_EQ(arc_points(10, 20, 100, 30, 30, 5), (std::vector<Point> { { 60, -66 } }));
    // An end before the start gives just the point at the end angle.
    EXPECT_EQ(arc_points(0, 0, 100, 90, 0, 5), (std::vector<Point> { { 0, -100 } }));
    // A step of 0 counts as 1, and both ends are included, so 10 degrees give 11 points. A
    // negative step is treated the same way.
    EXPECT_EQ(arc_points(0, 0, 100, -90, -80, 0).size(), 11u);
    EXPECT_EQ(arc_points(0, 0, 100, -90, -80, -7), arc_points(0, 0, 100, -90, -80, 1));
    EXPECT_EQ(arc_points(0, 0, 100, -90, -90, 1), (std::vector<Point> { { -100, 0 } }));

    // A span without end stops at the bound, end last.
    auto many = arc_points(0, 0, 100, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), 1);
    EXPECT_EQ(many.size(), max_arc_points);
    // The largest 32-bit value is 127 degrees past a full turn, and the point at 127 degrees on a
    // radius of 100 rounds to (80, 60).
    EXPECT_EQ(many.back(), (Point { 80, 60 }));
}

} // namespace
