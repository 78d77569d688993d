/*
 * Pins down the integer geometry that painting and hit testing rest on: cutting rects, finding the
 * exposed part of a rect, mapping through a transform, and the coverage and painted bounds of a
 * node. Most tests run a table of named cases through one call, with the edge cases next to the
 * plain ones. Two small builders supply nodes that the Node tests then alter. Many cases sit at
 * the ends of the 32-bit range, where careless arithmetic would overflow.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hv/scene/node.hpp"

namespace hv::scene {
namespace {

constexpr std::int32_t i32_max = 2'147'483'647;
// Built by subtraction because 2147483648 does not fit a 32-bit int, so the minimum cannot be
// written as one negated int literal.
constexpr std::int32_t i32_min = -2'147'483'647 - 1;

// Rects are half-open: one ending at 10 and one starting at 10 share no pixel, and the result is
// no value rather than an empty rect. In the last case the right edges lie beyond the 32-bit
// range, yet the width must come out as 4000000000 - 3 = 3999999997.
TEST(Rect, IntersectionNeedsArea)
{
    struct Case {
        const char* name;
        Rect a, b;
        std::optional<Rect> expected;
    };
    const Case cases[] = {
        { "shared edge", { 0, 0, 10, 10 }, { 10, 0, 5, 5 }, std::nullopt },
        { "corner touch", { 0, 0, 10, 10 }, { 10, 10, 5, 5 }, std::nullopt },
        { "overlap", { 0, 0, 10, 10 }, { 5, -5, 10, 10 }, Rect { 5, 0, 5, 5 } },
        { "inside", { 0, 0, 10, 10 }, { 3, 3, 4, 4 }, Rect { 3, 3, 4, 4 } },
        { "empty meets nothing", { 2, 2, 0, 5 }, { 0, 0, 10, 10 }, std::nullopt },
        { "far edges past i32", { i32_max - 5, 0, 4'000'000'000u, 1 }, { i32_max - 2, 0, 4'000'000'000u, 1 },
            Rect { i32_max - 2, 0, 3'999'999'997u, 1 } },
    };
    for (const auto& c : cases) {
        // Adds the case name to a failure message. EXPECT_EQ does not stop the test, so the
        // remaining cases still run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.intersection(c.b), c.expected);
    }
}

// Comparing vectors makes the order of the pieces part of the contract: above, below, left, right.
// The first two span the full width and the others only the height of the hole, so no pixel is
// counted twice: 30 + 30 + 12 + 12 = 84, which is 100 less the hole's 16.
TEST(Rect, SubtractOrderAndClamps)
{
    struct Case {
        const char* name;
        Rect a, b;
        std::vector<Rect> expected;
    };
    // In the clamped cases the remaining band would be 95 long, but it starts 5 before the largest
    // coordinate and is cut to 5.
    const Case cases[] = {
        { "hole: above, below, left, right", { 0, 0, 10, 10 }, { 3, 3, 4, 4 },
            { { 0, 0, 10, 3 }, { 0, 7, 10, 3 }, { 0, 3, 3, 4 }, { 7, 3, 3, 4 } } },
        { "shared edge leaves it whole", { 0, 0, 10, 10 }, { 10, 0, 5, 5 }, { { 0, 0, 10, 10 } } },
        { "no overlap keeps an empty rect", { 4, 4, 0, 0 }, { 0, 0, 10, 10 }, { { 4, 4, 0, 0 } } },
        { "exactly covered", { 0, 0, 10, 10 }, { 0, 0, 10, 10 }, {} },
        { "covered by a larger one", { 0, 0, 10, 10 }, { -5, -5, 30, 30 }, {} },
        { "right band only", { 0, 0, 10, 10 }, { -5, -5, 10, 30 }, { { 5, 0, 5, 10 } } },
        { "bottom band clamped to the largest coordinate", { 0, i32_max - 10, 4, 100 }, { 0, i32_max - 10, 4, 5 },
            { { 0, i32_max - 5, 4, 5 } } },
        { "right part clamped", { i32_max - 10, 0, 100, 4 }, { i32_max - 10, 0, 5, 4 },
            { { i32_max - 5, 0, 5, 4 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.subtract(c.b), c.expected);
    }
}

// The expected answer is a single rect: the largest piece left over, on equal areas the one nearer
// the top, then the one nearer the left.
TEST(Exposed, PiecesCoversAndTies)
{
    struct Case {
        const char* name;
        Rect rect;
        std::vector<Rect> covers;
        std::optional<Rect> expected;
    };
    // The 32 fillers lie far from the tested rect, so only the position of the last cover matters.
    // Here it is the 33rd and changes nothing; in the next list it is the 32nd and hides the rect
    // completely.
    std::vector<Rect> thirty_two_then_one(32, Rect { 500, 500, 10, 10 });
    thirty_two_then_one.push_back(Rect { 0, 0, 100, 100 });
    std::vector<Rect> thirty_one_then_one(31, Rect { 500, 500, 10, 10 });
    thirty_one_then_one.push_back(Rect { 0, 0, 100, 100 });
    // An empty rect comes back as it is without covers, but disappears as soon as there is one,
    // even one that does not touch it.
    const Case cases[] = {
        { "top half covered", { 0, 0, 100, 100 }, { { 0, 0, 100, 50 } }, Rect { 0, 50, 100, 50 } },
        { "fully covered", { 0, 0, 100, 100 }, { { 0, 0, 100, 100 } }, std::nullopt },
        { "the 33rd cover is ignored", { 0, 0, 100, 100 }, thirty_two_then_one, Rect { 0, 0, 100, 100 } },
        { "the 32nd cover counts", { 0, 0, 100, 100 }, thirty_one_then_one, std::nullopt },
        // A middle band leaves equal pieces above and below: the upper one wins.
        { "equal area: nearer the top", { 0, 0, 100, 100 }, { { 0, 40, 100, 20 } }, Rect { 0, 0, 100, 40 } },
        // A middle column leaves equal pieces left and right at the same height.
        { "equal area and height: nearer the left", { 0, 0, 100, 100 }, { { 40, 0, 20, 100 } }, Rect { 0, 0, 40, 100 } },
        // The smaller piece comes first in the list; the larger one wins.
        { "largest piece wins", { 0, 0, 100, 10 }, { { 10, 0, 10, 10 } }, Rect { 20, 0, 80, 10 } },
        { "empty rect, no covers", { 7, 7, 0, 3 }, {}, Rect { 7, 7, 0, 3 } },
        { "empty rect under a cover", { 7, 7, 0, 3 }, { { 500, 500, 1, 1 } }, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exposed(c.rect, c.covers), c.expected);
    }
}

// Transforms are written as a, b, c, d, tx, ty. The quarter turn has x' = -y and y' = x, so a rect
// of 10 by 20 becomes 20 by 10 starting at x = -20.
TEST(Transform, Bounds)
{
    struct Case {
        const char* name;
        Transform t;
        Rect rect;
        Rect expected;
    };
    // In the floor case, -1/1024 must become -1; cutting toward zero would give 0 and lose the
    // column. In the saturating cases both edges end at the same limit, which leaves a width of 0.
    const Case cases[] = {
        { "identity", {}, { -4, 5, 6, 7 }, { -4, 5, 6, 7 } },
        { "half scale", { 512, 0, 0, 512, 0, 0 }, { 10, 10, 20, 20 }, { 5, 5, 10, 10 } },
        { "moved left", { 1024, 0, 0, 1024, -3, 0 }, { 10, 10, 20, 20 }, { 7, 10, 20, 20 } },
        { "floor toward minus infinity", { 1, 0, 0, 1024, 0, 0 }, { -1, 0, 1, 1 }, { -1, 0, 1, 1 } },
        { "far edge clamped before mapping", {}, { 2'147'483'640, 0, 100, 1 }, { 2'147'483'640, 0, 7, 1 } },
        { "rotation by a quarter turn", { 0, 1024, -1024, 0, 0, 0 }, { 0, 0, 10, 20 }, { -20, 0, 20, 10 } },
        { "saturates to the i32 range", { 4096, 0, 0, 1024, 0, 0 }, { i32_max - 1, 0, 1, 1 }, { i32_max, 0, 0, 1 } },
        { "negative saturation", { 4096, 0, 0, 1024, 0, 0 }, { i32_min, 0, 10, 1 }, { i32_min, 0, 0, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.t.bounds(c.rect), c.expected);
    }
}

// Leaves everything but the bounds at its default; the tests count on that meaning no clip and an
// identity transform.
Node box_node(Rect bounds)
{
    Node node;
    node.bounds = bounds;
    return node;
}

Node rounded_node(Rect bounds, std::uint32_t radius)
{
    Node node;
    node.bounds = bounds;
    node.primitive.value = RoundedBox { .radius = radius };
    return node;
}

// Each node is set up so that one step of Node::covers decides its cases.
TEST(Node, Covers)
{
    auto scaled = box_node({ 0, 0, 10, 10 });
    scaled.transform = { 2048, 0, 0, 2048, 0, 0 };
    // The bounds are made large enough to hold the tested point, so the refusal has to come from
    // the zero determinant.
    auto singular = box_node({ -100, -100, 1000, 1000 });
    singular.transform = { 0, 0, 0, 1024, 0, 0 };
    auto clipped = box_node({ 0, 0, 100, 100 });
    clipped.clip = Rect { 10, 10, 10, 10 };
    auto round_clipped = box_node({ 0, 0, 100, 100 });
    round_clipped.rounded_clip = RoundedClip { { 0, 0, 20, 20 }, 10 };
    auto mirrored = box_node({ 0, 0, 10, 10 });
    mirrored.transform = { -1024, 0, 0, 1024, 0, 0 }; // x' = -x: covers -9..0
    auto far_out = box_node({ 0, 0, 10, 10 });
    far_out.transform = { 1, 0, 0, 1024, 0, 0 }; // inverse maps x=1 to 1024: outside
    // The tested point equals the translation, so it maps back to 0, 0, the first pixel of the
    // box.
    auto translated = box_node({ 0, 0, 10, 10 });
    translated.transform.tx = i32_max;
    translated.transform.ty = i32_min;

    // Holds a reference, so the nodes are not copied and have to outlive the table.
    struct Case {
        const char* name;
        const Node& node;
        std::int32_t x, y;
        bool expected;
    };
    const auto round10 = rounded_node({ 0, 0, 20, 20 }, 10);
    const auto round0 = rounded_node({ 0, 0, 20, 20 }, 0);
    // The radius far exceeds the box and is expected to act as 5, half the height: the corner is
    // cut, while 0, 5 and 10, 0 stay covered.
    const auto round_big = rounded_node({ 0, 0, 20, 10 }, 1000);
    // The mirrored box covers -9 to 0, not -10 to -1, because pixel coordinates are mapped as
    // points: -9 goes back to 9, the last column, and 1 goes back to -1, outside.
    const Case cases[] = {
        { "scaled by 2: last pixel", scaled, 19, 19, true },
        { "scaled by 2: past it", scaled, 20, 20, false },
        { "singular transform covers nothing", singular, 0, 0, false },
        { "clip refuses", clipped, 5, 5, false },
        { "clip admits", clipped, 15, 15, true },
        { "clip is half-open", clipped, 20, 15, false },
        { "rounded clip corner", round_clipped, 0, 0, false },
        { "rounded clip edge middle", round_clipped, 10, 0, true },
        { "outside the rounded clip rect", round_clipped, 50, 50, false },
        { "rounded box corner", round10, 0, 0, false },
        { "rounded box top middle", round10, 10, 0, true },
        { "rounded box left middle", round10, 0, 10, true },
        { "rounded box centre", round10, 10, 10, true },
        { "radius 0 covers the corner", round0, 0, 0, true },
        { "radius cut to half the height: corner", round_big, 0, 0, false },
        { "radius cut to half the height: row middle", round_big, 10, 0, true },
        { "radius cut to half the height: left middle", round_big, 0, 5, true },
        { "mirror: far column", mirrored, -9, 3, true },
        { "mirror: origin column", mirrored, 0, 3, true },
        { "mirror: past the far column", mirrored, -10, 3, false },
        { "mirror: right of the origin", mirrored, 1, 3, false },
        { "inverse out of the i32 range", far_out, 5000000, 0, false },
        { "translation at the extremes", translated, i32_max, i32_min, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.node.covers(c.x, c.y), c.expected);
    }
}

// One node is altered step by step, so each expectation depends on the assignments before it.
TEST(Node, PaintedBounds)
{
    auto node = box_node({ 10, 10, 20, 20 });
    // The parentheses around the Rect keep the preprocessor from splitting its braces at the
    // commas into further macro arguments.
    EXPECT_EQ(node.painted_bounds(), (Rect { 10, 10, 20, 20 }));
    node.clip = Rect { 0, 0, 15, 100 };
    EXPECT_EQ(node.painted_bounds(), (Rect { 10, 10, 5, 20 }));
    node.clip = Rect { 100, 100, 5, 5 };
    EXPECT_EQ(node.painted_bounds(), (Rect { 0, 0, 0, 0 }));
    // Without this the disjoint clip would still empty the next result.
    node.clip.reset();
    node.transform = { 2048, 0, 0, 2048, 1, 1 };
    // Scaling comes before the shift: 10 * 2 + 1 = 21, and the side of 20 doubles to 40.
    EXPECT_EQ(node.painted_bounds(), (Rect { 21, 21, 40, 40 }));
}

} // namespace
} // namespace hv::scene
