/*
 * Exercises the questions asked of a finished scene: which node a point hits, in what order nodes
 * are painted and scroll areas are offered, whether the scene is valid, which window a target
 * names, and how a text buffer is cut to its limits. Small builders make nodes, scenes and buffers
 * with just the fields a case varies, and tables list input beside the expected answer. Where
 * several rules could apply at once, the cases also fix which one wins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hv/scene/scene.hpp"

namespace hv::scene {
namespace {

Node interactive(std::uint64_t id, Rect bounds, std::int32_t z = 0)
{
    Node node;
    node.id = id;
    node.bounds = bounds;
    node.z = z;
    node.interaction = "control:" + std::to_string(id);
    return node;
}

// The 100 x 50 size matters to the hit cases, which probe points just past its edges.
Scene screen(std::vector<Node> nodes)
{
    Scene scene;
    scene.width = 100;
    scene.height = 50;
    scene.nodes = std::move(nodes);
    return scene;
}

// Returns an id instead of the pointer because callers pass a temporary scene, which is gone once
// the full expression ends. As 0 stands for no hit, nodes in the hit cases need ids above 0.
std::uint64_t hit_id(const Scene& scene, std::int32_t x, std::int32_t y)
{
    const Node* node = scene.hit_test(x, y);
    return node ? node->id : 0;
}

TEST(HitTest, ScreenEdgesTiesZAndDisabled)
{
    // This node and the passive and singular ones cover the whole screen at a higher z than the
    // node beneath, so they would win if their one disqualifying trait were ignored.
    auto disabled = interactive(3, { 0, 0, 100, 50 }, 9);
    disabled.semantic = Semantic { .role = "button", .label = "off", .disabled = true };
    auto enabled_semantic = interactive(4, { 0, 0, 10, 10 }, 9);
    enabled_semantic.semantic = Semantic { .role = "button", .label = "on" };
    auto passive = interactive(5, { 0, 0, 100, 50 }, 100);
    passive.interaction.reset();
    auto singular = interactive(6, { 0, 0, 100, 50 }, 50);
    // An all-zero matrix has determinant 0 and no inverse, so a screen point cannot be mapped back
    // into the node.
    singular.transform = { 0, 0, 0, 0, 0, 0 };

    struct Case {
        const char* name;
        std::vector<Node> nodes;
        std::int32_t x, y;
        std::uint64_t expected; // 0: no node
    };
    // The edge cases use nodes larger than the screen, so a miss at x 100 or y 50 comes from the
    // screen bounds and not from the node's own. Both orders of unequal z are listed to show that
    // list position decides nothing but ties.
    const Case cases[] = {
        { "origin", { interactive(1, { 0, 0, 100, 50 }) }, 0, 0, 1 },
        { "x at the width", { interactive(1, { 0, 0, 200, 200 }) }, 100, 0, 0 },
        { "y at the height", { interactive(1, { 0, 0, 200, 200 }) }, 0, 50, 0 },
        { "negative x", { interactive(1, { -10, -10, 200, 200 }) }, -1, 0, 0 },
        { "equal z: later wins", { interactive(1, { 0, 0, 50, 50 }), interactive(2, { 0, 0, 50, 50 }) }, 5, 5, 2 },
        { "greater z wins, first", { interactive(1, { 0, 0, 50, 50 }, 5), interactive(2, { 0, 0, 50, 50 }, 3) }, 5, 5, 1 },
        { "greater z wins, last", { interactive(1, { 0, 0, 50, 50 }, 3), interactive(2, { 0, 0, 50, 50 }, 5) }, 5, 5, 2 },
        { "disabled on top does not block", { interactive(1, { 0, 0, 50, 50 }), disabled }, 5, 5, 1 },
        { "enabled semantic is hit", { interactive(1, { 0, 0, 50, 50 }), enabled_semantic }, 5, 5, 4 },
        { "no interaction: never hit", { interactive(1, { 0, 0, 50, 50 }), passive }, 5, 5, 1 },
        { "singular on top is not hit", { interactive(1, { 0, 0, 50, 50 }), singular }, 5, 5, 1 },
        { "outside every node", { interactive(1, { 0, 0, 10, 10 }) }, 20, 20, 0 },
        { "empty scene", {}, 5, 5, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hit_id(screen(c.nodes), c.x, c.y), c.expected);
    }
}

TEST(OrderedNodes, StableByZ)
{
    auto scene = screen({ interactive(1, {}, 2), interactive(2, {}, 1), interactive(3, {}, 2), interactive(4, {}, 1) });
    std::vector<std::uint64_t> ids;
    for (const Node* node : scene.ordered_nodes())
        ids.push_back(node->id);
    // Nodes 2 and 4 have z 1, nodes 1 and 3 have z 2; within each pair the list order is kept.
    EXPECT_EQ(ids, (std::vector<std::uint64_t> { 2, 4, 1, 3 }));
    EXPECT_TRUE(screen({}).ordered_nodes().empty());
}

ScrollArea area(std::string target, Rect bounds, std::optional<std::uint64_t> window = std::nullopt)
{
    ScrollArea a;
    a.target = std::move(target);
    a.bounds = bounds;
    a.window = window;
    return a;
}

TEST(ScrollsAt, InnermostFirstLaterFirstOnTies)
{
    auto scene = screen({});
    // The areas measure 5000, 400, 100, 100 and 5000 square pixels. The equal sizes are
    // deliberate: they make list position the tie-breaker, once between the twins and once between
    // "outer" and "window-2".
    scene.scrolls = {
        area("outer", { 0, 0, 100, 50 }, 1),
        area("inner", { 10, 10, 20, 20 }, 1),
        area("twin-a", { 40, 10, 10, 10 }),
        area("twin-b", { 40, 10, 10, 10 }, 2),
        area("window-2", { 0, 0, 100, 50 }, 2),
    };
    struct Case {
        const char* name;
        std::optional<std::uint64_t> window;
        std::int32_t x, y;
        std::vector<std::string> expected;
    };
    // At (45, 15) both twins match and the later one comes first, then the two large areas, again
    // later first. Asking for window 2 drops "twin-a" as well, since an area without a window
    // matches no given window. "inner" spans x 10 to 29, so x 30 already misses it.
    const Case cases[] = {
        { "nested: smaller first", std::nullopt, 15, 15, { "inner", "window-2", "outer" } },
        { "equal size: later first", std::nullopt, 45, 15, { "twin-b", "twin-a", "window-2", "outer" } },
        { "window given skips others and windowless areas", 2, 45, 15, { "twin-b", "window-2" } },
        { "window 1", 1, 15, 15, { "inner", "outer" } },
        { "half-open edge", std::nullopt, 30, 15, { "window-2", "outer" } },
        { "outside everything", std::nullopt, 100, 0, {} },
        { "unknown window", 9, 15, 15, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> targets;
        for (const ScrollArea* a : scene.scrolls_at(c.window, c.x, c.y))
            targets.push_back(a->target);
        EXPECT_EQ(targets, c.expected);
    }
}

// The first point stays at the origin, so a range error can come from the second alone.
Node path_node(std::uint64_t id, std::int32_t x, std::int32_t y)
{
    Node node;
    node.id = id;
    node.primitive.value = Path { .points = { { 0, 0 }, { x, y } } };
    return node;
}

// The byte count is passed separately from the size so that a case can make the two disagree.
Node image_node(std::uint64_t id, std::uint32_t width, std::uint32_t height, std::size_t bytes)
{
    Node node;
    node.id = id;
    node.primitive.value = Image { width, height, std::vector<std::uint8_t>(bytes, 7) };
    return node;
}

TEST(Validate, RulesAndOrder)
{
    struct Case {
        const char* name;
        std::uint32_t width, height;
        std::vector<Node> nodes;
        std::string expected; // empty: valid
    };
    const std::string size = "scene dimensions exceed raster bounds";
    const std::string path = "path coordinates exceed fixed-point raster range";
    const std::string image = "image byte length mismatch";
    // Size is checked before any node, then nodes are checked in list order and the first problem
    // found is reported: in 5 7 5 7 the third node repeats 5 before the fourth repeats 7. A side
    // of 2^31 is rejected even when the other is 0 and the area is therefore 0. Path coordinates
    // may reach 16,777,216 in either direction but not one more. An image needs width x height x 4
    // bytes, 16 for 2 x 2; for the largest sides that product no longer fits 64 bits and must
    // still not pass for 0.
    const Case cases[] = {
        { "4096 x 4096", 4096, 4096, {}, "" },
        { "4097 x 4096", 4097, 4096, {}, size },
        { "0 x 100", 0, 100, {}, "" },
        { "width 2^31 with height 0", 2'147'483'648u, 0, {}, size },
        { "height 2^31 with width 0", 0, 2'147'483'648u, {}, size },
        { "size before nodes", 5000, 5000, { path_node(1, 1 << 30, 0), path_node(1, 0, 0) }, size },
        { "ids 5 7 5 7", 10, 10, { path_node(5, 0, 0), path_node(7, 0, 0), path_node(5, 0, 0), path_node(7, 0, 0) },
            "duplicate node id 5" },
        { "duplicate before a later bad path", 10, 10, { path_node(7, 0, 0), path_node(7, 0, 0), path_node(8, 1 << 30, 0) },
            "duplicate node id 7" },
        { "bad path before a later duplicate", 10, 10, { path_node(7, 1 << 30, 0), path_node(7, 0, 0) }, path },
        { "largest id", 10, 10, { path_node(UINT64_MAX, 0, 0), path_node(UINT64_MAX, 0, 0) },
            "duplicate node id 18446744073709551615" },
        { "path x at the limit", 10, 10, { path_node(1, 16'777'216, -16'777'216) }, "" },
        { "path x past it", 10, 10, { path_node(1, 16'777'217, 0) }, path },
        { "path x past it, negative", 10, 10, { path_node(1, -16'777'217, 0) }, path },
        { "path y at i32 min", 10, 10, { path_node(1, 0, INT32_MIN) }, path },
        { "2 x 2 image, 16 bytes", 10, 10, { image_node(1, 2, 2, 16) }, "" },
        { "2 x 2 image, 15 bytes", 10, 10, { image_node(1, 2, 2, 15) }, image },
        { "2 x 2 image, 17 bytes", 10, 10, { image_node(1, 2, 2, 17) }, image },
        { "empty image", 10, 10, { image_node(1, 0, 5, 0) }, "" },
        { "huge image without bytes", 10, 10, { image_node(1, UINT32_MAX, UINT32_MAX, 0) }, image },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.width = c.width;
        scene.height = c.height;
        scene.nodes = c.nodes;
        auto result = scene.validate();
        // A valid scene maps to the empty string, so one comparison covers both outcomes and the
        // exact message.
        EXPECT_EQ(result ? std::string() : result.error().display(), c.expected);
    }
}

TEST(SceneError, DisplayTexts)
{
    using Kind = SceneError::Kind;
    EXPECT_EQ((SceneError { Kind::RevisionMismatch }).display(), "scene revision mismatch");
    // Id 0 is printed like any other and does not count as a missing id.
    EXPECT_EQ((SceneError { Kind::DuplicateNode, 0 }).display(), "duplicate node id 0");
}

TEST(WindowOf, Targets)
{
    struct Case {
        const char* target;
        std::optional<std::uint64_t> expected;
    };
    // The number must stand between "window:" and a second colon; whatever follows that colon is
    // ignored, even further colons. A leading plus is accepted, but a minus, a space, an empty
    // number or a value past 64 bits gives no window. The prefix is case-sensitive.
    const Case cases[] = {
        { "window:12:close", 12 },
        { "window:+12:close", 12 },
        { "window:0:", 0 },
        { "window:12:a:b", 12 },
        { "window:18446744073709551615:x", UINT64_MAX },
        { "window:18446744073709551616:x", std::nullopt },
        { "window:12", std::nullopt },
        { "window::x", std::nullopt },
        { "window:+:x", std::nullopt },
        { "window:-1:x", std::nullopt },
        { "window:1 :x", std::nullopt },
        { "tab:3:x", std::nullopt },
        { "Window:3:x", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(window_of(c.target), c.expected);
    }
}

// Letters cycle from line to line so that neighbours differ, which reveals a result that kept the
// wrong end of the list. The handle and the two view fields get recognizable values to show that
// bounding leaves them alone.
TextBuffer buffer_of(std::size_t count, std::size_t length)
{
    TextBuffer buffer;
    buffer.handle = "term";
    buffer.kind = "terminal";
    buffer.first_visible = 3;
    buffer.visible = 9;
    for (std::size_t i = 0; i < count; ++i)
        buffer.lines.push_back(std::string(length, char('a' + i % 26)));
    return buffer;
}

TEST(TextBufferBound, Limits)
{
    struct Case {
        const char* name;
        std::size_t count, length;
        bool was_truncated;
        std::size_t kept;
        bool truncated;
    };
    // Two limits apply, 4096 lines and 262,144 bytes, with each line costing its length plus one.
    // Of ten 30,000-byte lines eight cost 240,008 and a ninth would bring 270,009, so eight stay.
    // The truncated flag is set anew by each call and does not carry over from the input.
    const Case cases[] = {
        { "5000 one-byte lines", 5000, 1, false, 4096, true },
        { "exactly 4096 lines", 4096, 1, false, 4096, false },
        { "10 lines of 30,000 bytes", 10, 30'000, false, 8, true },
        { "3 short lines", 3, 5, false, 3, false },
        { "a flag already set is cleared when it fits", 3, 5, true, 3, false },
        // 2 x (131,071 + 1) = 262,144: exactly the limit.
        { "bytes exactly at the limit", 2, 131'071, false, 2, false },
        { "one byte over the limit", 2, 131'072, false, 1, true },
        { "empty buffer", 0, 0, false, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto buffer = buffer_of(c.count, c.length);
        buffer.truncated = c.was_truncated;
        // Copied before the move, since the buffer's lines cannot be relied on afterwards.
        auto original = buffer;
        auto bounded = TextBuffer::bound(std::move(buffer));
        // Has to stop the case on a mismatch: the comparison below would read past the end of the
        // original lines if more than c.kept came back.
        ASSERT_EQ(bounded.lines.size(), c.kept);
        // The kept lines must be the newest ones, in their original order.
        EXPECT_TRUE(std::equal(bounded.lines.begin(), bounded.lines.end(), original.lines.end() - std::ptrdiff_t(c.kept)));
        EXPECT_EQ(bounded.truncated, c.truncated);
        EXPECT_EQ(bounded.handle, "term");
        EXPECT_EQ(bounded.first_visible, 3u);
        EXPECT_EQ(bounded.visible, 9u);
    }
}

TEST(TextBufferBound, OverlongNewestLineIsCutNotLost)
{
    // The newest line alone passes the byte limit: it is kept, cut to 262,143 bytes
    // (plus one for the line makes the limit), and the older lines go.
    auto buffer = buffer_of(2, 10);
    buffer.lines.push_back(std::string(300'000, 'x'));
    auto bounded = TextBuffer::bound(std::move(buffer));
    ASSERT_EQ(bounded.lines.size(), 1u);
    EXPECT_EQ(bounded.lines[0], std::string(262'143, 'x'));
    EXPECT_TRUE(bounded.truncated);

    // The cut never splits a character: a three-byte character straddling the limit
    // is dropped whole.
    TextBuffer wide;
    // One byte short of the 262,143 that fit, so the first three-byte character would have only
    // its lead byte inside the limit. The cut therefore falls back to 262,142.
    std::string text(262'142, 'y');
    for (int i = 0; i < 10; ++i)
        text += "\xE2\x82\xAC"; // U+20AC, three bytes
    wide.lines.push_back(text);
    bounded = TextBuffer::bound(std::move(wide));
    ASSERT_EQ(bounded.lines.size(), 1u);
    EXPECT_EQ(bounded.lines[0], std::string(262'142, 'y'));
    EXPECT_TRUE(bounded.truncated);

    // And the result is within bounds: bounding again changes nothing but the flag.
    auto again = TextBuffer::bound(bounded);
    // bounded was passed as a copy and is still intact for this comparison. Its one line costs
    // 262,143 with the extra byte, so nothing more is cut and the flag is cleared.
    EXPECT_EQ(again.lines, bounded.lines);
    EXPECT_FALSE(again.truncated);
}

} // namespace
} // namespace hv::scene
