/*
 * Checks how changed areas of a frame become a list of rectangles to redraw: tidying a raw list,
 * widening it around blurred backdrops, and deriving it from two versions of a scene. The table
 * tests run one function per case and compare the result with same, and show prints the actual
 * rectangles when a case fails. Results are compared in order, so the ordering of the returned
 * list is tested along with its contents. Each test builds its own scenes and shares no state with
 * the others.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hv/render/renderer.hpp"

namespace hv::render {
namespace {

using Rects = std::vector<Rect>;

// Position matters: equal rectangles in another order count as different, which is what gives the
// sorting cases their force.
bool same(const Rects& a, const Rects& b)
{
    // Comparing the lengths first keeps b[i] in range in the loop below.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].width != b[i].width || a[i].height != b[i].height)
            return false;
    return true;
}

std::string show(const Rects& rects)
{
    std::string out;
    for (const Rect& r : rects)
        out += "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + ","
            + std::to_string(r.height) + ")";
    return out;
}

TEST(NormalizeDamage, Table)
{
    struct Case {
        const char* name;
        Rects damage;
        Rects expected;
    };
    // In the first case -5 to 5 on each axis leaves 0 to 5 after clipping. In the second,
    // (0,-20,5,20) ends exactly at y 0, so nothing of it is left. Rectangles that only share an
    // edge still merge.
    const Case cases[] = {
        { "clipped to the frame", { { -5, -5, 10, 10 } }, { { 0, 0, 5, 5 } } },
        { "outside disappears", { { 100, 0, 10, 10 }, { 0, -20, 5, 20 } }, {} },
        { "adjacent merge", { { 0, 0, 10, 10 }, { 10, 0, 10, 10 } }, { { 0, 0, 20, 10 } } },
        { "far apart sorted", { { 20, 20, 10, 10 }, { 0, 0, 10, 10 } }, { { 0, 0, 10, 10 }, { 20, 20, 10, 10 } } },
        { "same row sorted by x", { { 5, 0, 1, 1 }, { 0, 0, 1, 1 } }, { { 0, 0, 1, 1 }, { 5, 0, 1, 1 } } },
        { "duplicates collapse", { { 3, 3, 4, 4 }, { 3, 3, 4, 4 } }, { { 3, 3, 4, 4 } } },
        { "contained merges", { { 0, 0, 50, 50 }, { 10, 10, 5, 5 } }, { { 0, 0, 50, 50 } } },
        // (0,0,10,10) absorbs (0,10,10,10), and the result then absorbs (0,20,10,10),
        // which comes before the far rectangle in the restarted comparison.
        { "merge restarts after i", { { 0, 20, 10, 10 }, { 60, 0, 5, 5 }, { 0, 0, 10, 10 }, { 0, 10, 10, 10 } },
            { { 0, 0, 10, 30 }, { 60, 0, 5, 5 } } },
        { "huge rectangle clipped in 64 bits", { { -2'000'000'000, -2'000'000'000, 4'000'000'000u, 4'000'000'000u } },
            { { 0, 0, 100, 100 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rects got = normalize_damage(c.damage, Rect { 0, 0, 100, 100 });
        EXPECT_TRUE(same(got, c.expected)) << show(got);
    }
}

scene::Node backdrop_node(std::uint64_t id, Rect bounds, std::uint32_t blur)
{
    scene::Node node;
    node.id = id;
    node.bounds = bounds;
    node.primitive.value = scene::Backdrop { 0, blur };
    return node;
}

TEST(GrowDamage, BackdropReach)
{
    scene::Scene s;
    s.width = 200;
    s.height = 200;
    // The reach extends three times the blur on each side: 3 * 5 = 15, so 50 - 15 = 35 and 20 + 2
    // * 15 = 50.
    s.nodes.push_back(backdrop_node(1, { 50, 50, 20, 20 }, 5)); // reach (35, 35, 50, 50)
    struct Case {
        const char* name;
        Rects damage;
        Rects expected;
    };
    // Damage of 0 to 36 shares just pixel (35, 35) with the reach, and the bounding union runs
    // from 0 to 85. In the last case both pieces lie inside 35 to 85, so the result is the reach
    // itself.
    const Case cases[] = {
        { "untouched reach leaves the damage", { { 0, 0, 10, 10 } }, { { 0, 0, 10, 10 } } },
        { "one-pixel overlap takes the whole reach", { { 0, 0, 36, 36 } }, { { 0, 0, 85, 85 } } },
        { "containing damage stays", { { 30, 30, 60, 60 } }, { { 30, 30, 60, 60 } } },
        { "two pieces unite with the reach", { { 40, 40, 2, 2 }, { 80, 80, 2, 2 } }, { { 35, 35, 50, 50 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rects got = grow_damage(s, c.damage);
        EXPECT_TRUE(same(got, c.expected)) << show(got);
    }
}

TEST(GrowDamage, ReachClampedAndInvisibleBackdropsIgnored)
{
    scene::Scene s;
    s.width = 100;
    s.height = 100;
    // Horizontally the reach runs from 90 - 144 = -54 to 140 + 144 = 284, and vertically from -144
    // to 154, so clipping leaves the whole frame.
    s.nodes.push_back(backdrop_node(1, { 90, 0, 50, 10 }, 500)); // blur clamped to 48: reach 144
    auto hidden = backdrop_node(2, { 0, 50, 10, 10 }, 1);
    hidden.opacity = 0;
    s.nodes.push_back(hidden);
    EXPECT_TRUE(same(grow_damage(s, Rects { { 95, 5, 1, 1 } }), Rects { { 0, 0, 100, 100 } }));
    // A rectangle with no area is dropped rather than grown.
    EXPECT_TRUE(same(grow_damage(s, Rects { { 0, 40, 0, 0 } }), Rects {}));
    scene::Scene only_hidden = s;
    // The first backdrop reaches the whole frame and would mask the hidden one, so it has to go
    // before the hidden one can be tested alone.
    only_hidden.nodes.erase(only_hidden.nodes.begin());
    // The damage lies inside the hidden node's own bounds, so only its zero opacity keeps it from
    // growing.
    EXPECT_TRUE(same(grow_damage(only_hidden, Rects { { 5, 55, 1, 1 } }), Rects { { 5, 55, 1, 1 } }));
}

scene::Node box_node(std::uint64_t id, Rect bounds)
{
    scene::Node node;
    node.id = id;
    node.bounds = bounds;
    node.primitive.value = scene::Box { { 1, 2, 3, 255 }, std::nullopt, 0 };
    return node;
}

TEST(SceneDamage, WholeFrameTriggersAndChangedNodes)
{
    scene::Scene base;
    base.width = 64;
    base.height = 32;
    base.nodes = { box_node(1, { 0, 0, 4, 4 }), box_node(2, { 10, 10, 4, 4 }) };
    const Rects whole { { 0, 0, 64, 32 } };
    EXPECT_TRUE(scene_damage(base, base).empty());

    // Each variant is a fresh copy of base with one change, so a whole-frame result can be traced
    // to that change alone.
    auto background = base;
    background.background.alpha = 1;
    EXPECT_TRUE(same(scene_damage(base, background), whole));
    auto typeface = base;
    typeface.typeface = text::Typeface(1);
    EXPECT_TRUE(same(scene_damage(base, typeface), whole));
    auto count = base;
    count.nodes.pop_back();
    EXPECT_TRUE(same(scene_damage(base, count), Rects { { 0, 0, 64, 32 } }));
    auto ids = base;
    // The node count and bounds stay equal here, so the id alone forces the full redraw.
    ids.nodes[1].id = 7;
    EXPECT_TRUE(same(scene_damage(base, ids), whole));

    auto moved = base;
    moved.nodes[1].bounds.x = 20;
    // A moved node damages both its old and its new place. Columns 14 to 20 lie between them, so
    // they stay separate.
    EXPECT_TRUE(same(scene_damage(base, moved), Rects { { 10, 10, 4, 4 }, { 20, 10, 4, 4 } }));
}

} // namespace
} // namespace hv::render
