#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hv/scene/path_work.hpp"
#include "hv/scene/scene.hpp"

namespace hv::scene {
namespace {

using Points = std::vector<std::pair<std::int32_t, std::int32_t>>;

Node path_node(std::uint64_t id, Rect bounds, Points points, std::uint16_t stroke_width, bool closed = false)
{
    Node node;
    node.id = id;
    node.bounds = bounds;
    node.primitive.value = Path { std::move(points), std::nullopt, Color { 0, 0, 0, 255 }, stroke_width, closed };
    return node;
}

// A polyline zigzagging between the top and bottom edges of a width x height area.
Points zigzag(std::size_t count, std::int32_t width, std::int32_t height)
{
    Points points;
    for (std::size_t i = 0; i < count; ++i)
        points.emplace_back(std::int32_t(i * std::size_t(width) / count), i % 2 == 0 ? 0 : height);
    return points;
}

TEST(PathArea, IdentityCutsToThePointsGrownByTheStroke)
{
    const Node node = path_node(1, { 10, 20, 100, 100 }, { { 5, 5 }, { 15, 8 } }, 4);
    const Path& path = std::get<Path>(node.primitive.value);
    // x from 10 + 5 - 2 - 2 to 10 + 15 + 2 + 3; y from 20 + 5 - 4 to 20 + 8 + 5.
    EXPECT_EQ(path_area(node, path, { 0, 0, 200, 200 }), (Rect { 11, 21, 19, 12 }));
    EXPECT_EQ(path_area(node, path, { 0, 0, 12, 200 }), (Rect { 11, 21, 1, 12 }));
    EXPECT_EQ(path_area(node, path, { 0, 0, 11, 200 }), std::nullopt);
    Node turned = node;
    turned.transform.b = 1;
    EXPECT_EQ(path_area(turned, path, { 0, 0, 11, 200 }), (Rect { 0, 0, 11, 200 }));
}

TEST(PathWork, AreaPlusEachSegmentsReach)
{
    // One segment from (0, 0) to (4, 0), stroke 2: its reach is x -4..8, y -4..4.
    const Node node = path_node(1, { 0, 0, 100, 100 }, { { 0, 0 }, { 4, 0 } }, 2);
    const Path& path = std::get<Path>(node.primitive.value);
    EXPECT_EQ(path_work(node, path, { 0, 0, 100, 100 }), 10'000u + 16u + 9u * 5u);
    // Closed, the way back counts again.
    Node closed = node;
    std::get<Path>(closed.primitive.value).closed = true;
    EXPECT_EQ(path_work(closed, std::get<Path>(closed.primitive.value), { 0, 0, 100, 100 }), 10'000u + 2u * 16u + 2u * 9u * 5u);
    // Under a transform each segment counts once per node row the area maps back to:
    // a half-size scale maps the 100 rows to rows 0 to 198, of which the points reach rows 0 to 4
    // within the bounds, and rows 0 to 198 once the bounds and the points reach further.
    Node scaled = node;
    scaled.transform = { 512, 0, 0, 512, 0, 0 };
    EXPECT_EQ(path_work(scaled, path, { 0, 0, 100, 100 }), 10'000u + 16u + 5u);
    scaled.bounds.height = 400;
    std::get<Path>(scaled.primitive.value).points = { { 0, 0 }, { 4, 300 } };
    EXPECT_EQ(path_work(scaled, std::get<Path>(scaled.primitive.value), { 0, 0, 100, 100 }), 10'000u + 16u + 199u);
    // Segments that reach nothing still count to be prepared: a million points off the
    // frame pass the bound.
    Node far_off = path_node(1, { 0, 0, 100, 100 }, Points(1'100'000, { -500, -500 }), 2);
    EXPECT_GT(path_work(far_off, std::get<Path>(far_off.primitive.value), { 0, 0, 100, 100 }), max_path_work);
    // Points past the narrow range count 64 per point and pixel.
    Node far = path_node(1, { 0, 0, 100, 100 }, { { 0, 0 }, { 1 << 26, 0 } }, 2);
    EXPECT_EQ(path_work(far, std::get<Path>(far.primitive.value), { 0, 0, 100, 100 }), 64u * 2u * 10'000u);
}

TEST(Validate, PathWorkBound)
{
    struct Case {
        const char* name;
        Node node;
        bool valid;
    };
    Node hidden = path_node(3, { 0, 0, 1024, 768 }, zigzag(16'384, 1024, 767), 2);
    hidden.clip = Rect { 2000, 0, 10, 10 };
    Node transparent = path_node(3, { 0, 0, 1024, 768 }, zigzag(16'384, 1024, 767), 2);
    transparent.opacity = 0;
    Node turned = path_node(3, { 0, 0, 200, 100 }, zigzag(100, 200, 99), 2);
    turned.transform = { 0, 1024, -1024, 0, 300, 0 };
    const Case cases[] = {
        { "10-point chart", path_node(3, { 0, 0, 360, 170 }, zigzag(10, 360, 169), 2), true },
        { "16,384 points across the frame", path_node(3, { 0, 0, 1024, 768 }, zigzag(16'384, 1024, 767), 2), false },
        { "the same, clipped away", hidden, true },
        { "the same, transparent", transparent, true },
        { "the same, off the frame", path_node(3, { 5000, 0, 1024, 768 }, zigzag(16'384, 1024, 767), 2), true },
        { "100 points turned", turned, true },
        { "a dense chart of 16,384 points", path_node(3, { 0, 0, 1024, 768 }, [] {
              Points points;
              for (std::int32_t i = 0; i < 16'384; ++i)
                  points.emplace_back(i / 16, 384 + (i % 7) * 3);
              return points;
          }(), 2),
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.width = 1024;
        scene.height = 768;
        scene.nodes = { c.node };
        const auto result = scene.validate();
        if (c.valid) {
            EXPECT_TRUE(result) << result.error().display();
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().display(),
                "path of node 3 is too complex to paint: its points times the pixels they reach exceed 16777216");
        }
    }
}

} // namespace
} // namespace hv::scene
