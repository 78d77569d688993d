/*
 * Renders small scenes and compares pixels or whole frames with values worked out by hand or by a
 * second route. A test builds a scene with make_scene, adds nodes from node_of, paints it through
 * rendered on a new Renderer and reads it back with at. The background is transparent by default,
 * so a painted pixel shows the source colour itself, with coverage and opacity in its alpha. Asset
 * tests take their expected pixels from decoded frames, and the blending and division helpers are
 * also called directly.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "hv/base/assert.hpp"
#include "hv/render/assets.hpp"
#include "hv/render/renderer.hpp"
#include "pixel.hpp"

namespace hv::render {
namespace {

using Pixel = std::array<int, 4>;
using scene::Color;

scene::Scene make_scene(std::uint32_t width, std::uint32_t height, Color background = { 0, 0, 0, 0 })
{
    scene::Scene s;
    s.width = width;
    s.height = height;
    s.background = background;
    return s;
}

scene::Node node_of(std::uint64_t id, Rect bounds, auto primitive)
{
    scene::Node node;
    node.id = id;
    node.bounds = bounds;
    node.primitive.value = primitive;
    return node;
}

scene::Box box(Color fill, std::optional<Color> border = std::nullopt, std::uint32_t border_width = 0)
{
    return scene::Box { fill, border, border_width };
}

// Pixels are four bytes each, row by row. x must stay below the width, as a larger one would
// silently read from a later row.
Pixel at(const Renderer& r, std::uint32_t x, std::uint32_t y)
{
    const auto* p = &r.frame()[(std::size_t(y) * r.width() + x) * 4];
    return { p[0], p[1], p[2], p[3] };
}

Renderer rendered(const scene::Scene& s)
{
    Renderer r;
    r.render_full(s);
    return r;
}

// The weight goes up to 255 * 255 = 65,025, and the rows sit where w / 255 rounds to a new share
// s: 127 gives 0 and 128 gives 1, 64,897 gives 254 and 64,898 gives 255. With s = 254 over opaque
// black, red is (64,770 * 200 + 32,512) / 65,025 = 199. Over a transparent pixel the old colour
// has no weight, so red stays 200 and the alpha is 128.
TEST(Blend, RoundingAtTheEnds)
{
    struct Case {
        const char* name;
        std::uint32_t w;
        Pixel before, after;
    };
    static const Case cases[] = {
        { "127 changes nothing", 127, { 10, 20, 30, 40 }, { 10, 20, 30, 40 } },
        // s = 1: S = 255, Dw = 254 * 255, T = 65,025.
        { "128 blends with s = 1", 128, { 0, 0, 0, 255 }, { (255 * 200 + 32'512) / 65'025, 0, 0, 255 } },
        { "64,897 still blends", 64'897, { 0, 0, 0, 255 }, { 199, 0, 0, 255 } },
        { "64,898 overwrites", 64'898, { 7, 7, 7, 7 }, { 200, 0, 0, 255 } },
        { "over transparent keeps the colour", 128 * 255, { 9, 9, 9, 0 }, { 200, 0, 0, 128 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<std::uint8_t, 4> pixel { std::uint8_t(c.before[0]), std::uint8_t(c.before[1]), std::uint8_t(c.before[2]),
            std::uint8_t(c.before[3]) };
        blend(pixel.data(), 200, 0, 0, c.w);
        EXPECT_EQ((Pixel { pixel[0], pixel[1], pixel[2], pixel[3] }), c.after);
    }
}

TEST(Blend, RunsOfOneColourBlendLikeSinglePixels)
{
    // Every old channel value under opaque and translucent pixels, at every weight an
    // opaque colour takes under some opacity.
    std::vector<std::uint8_t> row;
    // The alpha pattern 255, 255, 90, 255 puts a translucent pixel among opaque ones, so a run
    // that treated all its pixels as opaque would give different bytes.
    for (int old = 0; old < 256; ++old)
        for (std::uint8_t alpha : { std::uint8_t(255), std::uint8_t(255), std::uint8_t(90), std::uint8_t(255) })
            row.insert(row.end(), { std::uint8_t(old), std::uint8_t(255 - old), std::uint8_t(old / 2), alpha });
    for (std::uint32_t opacity = 0; opacity < 256; ++opacity) {
        const Color colour { 200, 17, 99, 255 };
        std::vector<std::uint8_t> expected = row, got = row;
        const std::uint32_t w = 255 * ((colour.alpha * opacity + 127) / 255);
        for (std::size_t i = 0; i < row.size(); i += 4)
            blend(&expected[i], colour.red, colour.green, colour.blue, w);
        // The row is split into a run of 1023 pixels starting at the second one and a run of just
        // the first. Each pixel is still blended exactly once, as by the single calls above, while
        // uneven starts and lengths are covered.
        SolidBlender(colour, opacity).run(got.data() + 4, row.size() / 4 - 1);
        SolidBlender(colour, opacity).run(got.data(), 1);
        ASSERT_EQ(got, expected) << opacity;
        // The same weight given directly, as the shadow painter gives its mask's weights.
        got = row;
        SolidBlender::weighted(colour, w).run(got.data(), row.size() / 4);
        ASSERT_EQ(got, expected) << opacity;
    }
}

TEST(EuclidSteps, MatchTheQuotientOfEveryStep)
{
    std::mt19937_64 random(3);
    // Magnitudes have up to the given number of bits, and about one in three is multiplied by a
    // number of up to 24 bits, so they reach 86 bits. bits must be at least 1, because shifting a
    // 64-bit value by 64 is undefined.
    auto wide = [&](int bits) {
        const i128 magnitude = i128(random() >> (64 - bits)) * i128(random() % 3 == 0 ? random() >> 40 : 1);
        return random() % 2 == 0 ? magnitude : -magnitude;
    };
    for (int round = 0; round < 2000; ++round) {
        i128 divisor = 0;
        while (divisor == 0)
            divisor = wide(1 + int(random() % 62));
        const i128 step = wide(1 + int(random() % 50)), start = wide(1 + int(random() % 62));
        EuclidSteps steps(start, step, divisor);
        // The quotient is read before each advance, so k = 0 checks the start itself and each
        // later k compares the accumulated steps with one full division.
        for (int k = 0; k < 40; ++k, steps.advance())
            ASSERT_TRUE(steps.quotient() == div_euclid(start + k * step, divisor)) << round << " " << k;
    }
}

TEST(Paint, BackgroundAndOpaqueBox)
{
    auto s = make_scene(4, 3, { 1, 2, 3, 4 });
    // The box covers columns 1 and 2 of row 1. The end of a Rect is exclusive, so column 3 keeps
    // the background, which is stored as given with its alpha of 4.
    s.nodes.push_back(node_of(1, { 1, 1, 2, 1 }, box({ 200, 100, 50, 255 })));
    const Renderer r = rendered(s);
    EXPECT_EQ(at(r, 0, 0), (Pixel { 1, 2, 3, 4 }));
    EXPECT_EQ(at(r, 1, 1), (Pixel { 200, 100, 50, 255 }));
    EXPECT_EQ(at(r, 2, 1), (Pixel { 200, 100, 50, 255 }));
    EXPECT_EQ(at(r, 3, 1), (Pixel { 1, 2, 3, 4 }));
}

TEST(Paint, AlphaOpacityAndClip)
{
    struct Case {
        const char* name;
        Color fill;
        std::uint8_t opacity;
        Pixel expected;
    };
    // On a transparent frame the final alpha is the fill's alpha scaled by the opacity: (255 * 128
    // + 127) / 255 = 128. Where that is 0 the pixel is not touched, so its colour bytes stay 0
    // too.
    static const Case cases[] = {
        { "half alpha over transparent", { 90, 60, 30, 128 }, 255, { 90, 60, 30, 128 } },
        { "opacity 0 leaves the frame", { 90, 60, 30, 255 }, 0, { 0, 0, 0, 0 } },
        { "opacity scales alpha", { 90, 60, 30, 255 }, 128, { 90, 60, 30, 128 } },
        { "alpha 254 blends", { 90, 60, 30, 254 }, 255, { 90, 60, 30, 254 } },
        { "alpha 0 changes nothing", { 90, 60, 30, 0 }, 255, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = make_scene(2, 2);
        auto node = node_of(1, { 0, 0, 2, 2 }, box(c.fill));
        node.opacity = c.opacity;
        s.nodes.push_back(node);
        EXPECT_EQ(at(rendered(s), 1, 1), c.expected);
    }
    // A clip that misses the bounds paints nothing.
    auto s = make_scene(4, 4);
    auto node = node_of(1, { 0, 0, 2, 2 }, box({ 9, 9, 9, 255 }));
    // The clip begins at 2, exactly where the node's bounds end, so the two touch without sharing
    // a pixel.
    node.clip = Rect { 2, 2, 2, 2 };
    s.nodes.push_back(node);
    const Renderer r = rendered(s);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(at(r, x, y), (Pixel { 0, 0, 0, 0 }));
}

TEST(Paint, ZOrderTiesGoByListOrder)
{
    auto s = make_scene(1, 1);
    auto red = node_of(1, { 0, 0, 1, 1 }, box({ 255, 0, 0, 255 }));
    auto green = node_of(2, { 0, 0, 1, 1 }, box({ 0, 255, 0, 255 }));
    auto blue = node_of(3, { 0, 0, 1, 1 }, box({ 0, 0, 255, 255 }));
    // Blue is last in the list but has the lowest z, so it must be hidden; later, with z = 1, it
    // is first and must still win. Red and green share one z, so swapping them swaps which is on
    // top.
    blue.z = -1;
    s.nodes = { red, green, blue };
    EXPECT_EQ(at(rendered(s), 0, 0), (Pixel { 0, 255, 0, 255 }));
    s.nodes = { green, red, blue };
    EXPECT_EQ(at(rendered(s), 0, 0), (Pixel { 255, 0, 0, 255 }));
    blue.z = 1;
    s.nodes = { blue, green, red };
    EXPECT_EQ(at(rendered(s), 0, 0), (Pixel { 0, 0, 255, 255 }));
}

TEST(Paint, BoxBorders)
{
    const Color fill { 10, 10, 10, 255 }, border { 200, 0, 0, 255 };
    auto s = make_scene(4, 4);
    s.nodes.push_back(node_of(1, { 0, 0, 4, 4 }, box(fill, border, 1)));
    Renderer r = rendered(s);
    EXPECT_EQ(at(r, 0, 0), (Pixel { 200, 0, 0, 255 }));
    EXPECT_EQ(at(r, 3, 2), (Pixel { 200, 0, 0, 255 }));
    EXPECT_EQ(at(r, 1, 1), (Pixel { 10, 10, 10, 255 }));
    EXPECT_EQ(at(r, 2, 2), (Pixel { 10, 10, 10, 255 }));
    // A border of half the width leaves no inner area.
    s.nodes[0].primitive.value = box(fill, border, 2);
    r = rendered(s);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(at(r, x, y), (Pixel { 200, 0, 0, 255 }));
}

TEST(Paint, RoundedBoxRadiusZeroHasNoMixedPixels)
{
    auto s = make_scene(5, 5);
    s.nodes.push_back(node_of(1, { 0, 0, 5, 5 }, scene::RoundedBox { { 0, 0, 250, 255 }, Color { 250, 0, 0, 255 }, 1, 0 }));
    const Renderer r = rendered(s);
    for (std::uint32_t y = 0; y < 5; ++y)
        for (std::uint32_t x = 0; x < 5; ++x) {
            const bool edge = x == 0 || y == 0 || x == 4 || y == 4;
            EXPECT_EQ(at(r, x, y), edge ? (Pixel { 250, 0, 0, 255 }) : (Pixel { 0, 0, 250, 255 })) << x << "," << y;
        }
}

TEST(Paint, RoundedBoxCornerBlendsWithCoverage)
{
    auto s = make_scene(10, 10);
    s.nodes.push_back(node_of(1, { 0, 0, 10, 10 }, scene::RoundedBox { { 100, 100, 100, 255 }, std::nullopt, 0, 5 }));
    const Renderer r = rendered(s);
    EXPECT_EQ(at(r, 0, 0), (Pixel { 0, 0, 0, 0 }));
    // Pixel (1, 1) has coverage (10 * 255 + 8) / 16 = 159, which becomes its alpha.
    EXPECT_EQ(at(r, 1, 1), (Pixel { 100, 100, 100, 159 }));
    EXPECT_EQ(at(r, 5, 5), (Pixel { 100, 100, 100, 255 }));
}

TEST(Paint, RoundedClipOnTheFastPathMatchesThePixelPainter)
{
    for (std::uint32_t radius : { 0u, 3u, 40u }) {
        SCOPED_TRACE(radius);
        auto s = make_scene(16, 12, { 5, 6, 7, 255 });
        auto node = node_of(1, { 1, 0, 14, 12 }, box({ 250, 200, 10, 255 }));
        node.rounded_clip = scene::RoundedClip { { 2, 1, 12, 9 }, radius };
        s.nodes.push_back(node);
        const Renderer fast = rendered(s);

        // The second renderer paints only the background and then gets the node through
        // paint_pixels directly, with the node's bounds as the rectangle. Comparing whole frames
        // also covers the pixels outside the clip.
        Renderer slow = rendered(make_scene(16, 12, { 5, 6, 7, 255 }));
        Rect rect { 1, 0, 14, 12 };
        slow.paint_pixels(node, rect, {});
        EXPECT_EQ(fast.frame(), slow.frame());
    }
}

// The alphas follow from path points sitting at pixel centres, so the line runs through the middle
// of row 2. Width 2 reaches 1 unit down to the middle of row 3, where 8 of 16 samples give (8 *
// 255 + 8) / 16 = 128. Width 1 ends at the lower edge of row 2. Row 1 would be half covered as
// well, but it lies above the node's bounds, which start at y = 2.
TEST(Paint, PathStrokeWidths)
{
    const Color ink { 20, 40, 60, 255 };
    struct Case {
        const char* name;
        std::uint16_t width;
        std::uint32_t row; // frame row, the line lies on row 2
        int alpha;
    };
    static const Case cases[] = {
        { "width 2 core", 2, 2, 255 },
        { "width 2 edge is sampled", 2, 3, 128 },
        { "width 1 on the line", 1, 2, 255 },
        { "width 1 next row", 1, 3, 0 },
        { "width 0 draws nothing", 0, 2, 0 },
        { "above the bounds", 2, 1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = make_scene(20, 8);
        s.nodes.push_back(node_of(1, { 2, 2, 14, 4 }, scene::Path { { { 0, 0 }, { 10, 0 } }, std::nullopt, ink, c.width, false }));
        const Pixel p = at(rendered(s), 7, c.row);
        EXPECT_EQ(p[3], c.alpha);
        if (c.alpha != 0) {
            EXPECT_EQ(p, (Pixel { 20, 40, 60, c.alpha }));
        }
    }
}

TEST(Paint, PathFill)
{
    const Color fill { 1, 2, 3, 255 };
    // With points at pixel centres the filled area ends in the middle of pixel 8, so pixel 9 is
    // fully outside.
    const std::vector<std::pair<std::int32_t, std::int32_t>> square { { 0, 0 }, { 8, 0 }, { 8, 8 }, { 0, 8 } };
    auto s = make_scene(10, 10);
    s.nodes.push_back(node_of(1, { 0, 0, 10, 10 }, scene::Path { square, fill, std::nullopt, 0, true }));
    Renderer r = rendered(s);
    EXPECT_EQ(at(r, 4, 4), (Pixel { 1, 2, 3, 255 }));
    EXPECT_EQ(at(r, 9, 9), (Pixel { 0, 0, 0, 0 }));
    // The pixel on the top edge is sampled: half its samples lie inside.
    EXPECT_EQ(at(r, 4, 0), (Pixel { 1, 2, 3, 128 }));
    // An open path is never filled, and a single point draws nothing.
    s.nodes[0].primitive.value = scene::Path { square, fill, std::nullopt, 0, false };
    EXPECT_EQ(at(rendered(s), 4, 4), (Pixel { 0, 0, 0, 0 }));
    s.nodes[0].primitive.value = scene::Path { { { 4, 4 } }, fill, fill, 3, true };
    EXPECT_EQ(at(rendered(s), 4, 4), (Pixel { 0, 0, 0, 0 }));
}

TEST(Paint, Transforms)
{
    const Color ink { 7, 8, 9, 255 };
    // Translation shows the point (x - tx, y - ty).
    auto s = make_scene(8, 8);
    // The red values 1 to 4 number the image's pixels in row order, so each check tells which one
    // was shown: frame pixel (4, 5) less (3, 4) is (1, 1), the fourth.
    auto node = node_of(1, { 0, 0, 2, 2 }, scene::Image { 2, 2, { 1, 0, 0, 255, 2, 0, 0, 255, 3, 0, 0, 255, 4, 0, 0, 255 } });
    node.transform.tx = 3;
    node.transform.ty = 4;
    s.nodes.push_back(node);
    Renderer r = rendered(s);
    EXPECT_EQ(at(r, 3, 4), (Pixel { 1, 0, 0, 255 }));
    EXPECT_EQ(at(r, 4, 5), (Pixel { 4, 0, 0, 255 }));
    EXPECT_EQ(at(r, 2, 4), (Pixel { 0, 0, 0, 0 }));
    // Doubling each axis covers four times the pixels.
    s.nodes[0].transform = scene::Transform { 2048, 0, 0, 2048, 0, 0 };
    // Matrix entries are in 1/1024, so 2048 doubles. Frame pixel (2, 1) maps back to (1, 0), value
    // 2, and (4, 4) to (2, 2), which is past the image.
    r = rendered(s);
    EXPECT_EQ(at(r, 1, 1), (Pixel { 1, 0, 0, 255 }));
    EXPECT_EQ(at(r, 2, 1), (Pixel { 2, 0, 0, 255 }));
    EXPECT_EQ(at(r, 3, 3), (Pixel { 4, 0, 0, 255 }));
    EXPECT_EQ(at(r, 4, 4), (Pixel { 0, 0, 0, 0 }));
    // A singular transform paints nothing.
    s.nodes[0] = node_of(1, { 0, 0, 4, 4 }, box(ink));
    // The determinant is 1024 * 1024 - 1024 * 1024 = 0, so there is no inverse to lead from a
    // frame pixel back to a point of the node.
    s.nodes[0].transform = scene::Transform { 1024, 1024, 1024, 1024, 0, 0 };
    r = rendered(s);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(at(r, x, y), (Pixel { 0, 0, 0, 0 }));
}

TEST(Paint, ImageNearestSampling)
{
    auto s = make_scene(4, 2);
    s.nodes.push_back(node_of(1, { 0, 0, 4, 2 }, scene::Image { 2, 1, { 10, 0, 0, 255, 20, 0, 0, 128 } }));
    Renderer r = rendered(s);
    EXPECT_EQ(at(r, 1, 1), (Pixel { 10, 0, 0, 255 }));
    EXPECT_EQ(at(r, 2, 0), (Pixel { 20, 0, 0, 128 }));
    // Too few bytes for a pixel draws nothing there.
    s.nodes[0].primitive.value = scene::Image { 2, 1, { 10, 0, 0, 255 } };
    r = rendered(s);
    EXPECT_EQ(at(r, 0, 0), (Pixel { 10, 0, 0, 255 }));
    // Column 3 shows image pixel 3 * 2 / 4 = 1, which needs bytes 4 to 7, while the image holds
    // only the first four.
    EXPECT_EQ(at(r, 3, 0), (Pixel { 0, 0, 0, 0 }));
}

TEST(Paint, ShadowWithoutBlurIsTheRoundedShape)
{
    auto s = make_scene(10, 10);
    s.nodes.push_back(node_of(1, { 0, 0, 10, 10 }, scene::Shadow { { 0, 0, 0, 255 }, 5, 0 }));
    const Renderer r = rendered(s);
    EXPECT_EQ(at(r, 0, 0), (Pixel { 0, 0, 0, 0 }));
    EXPECT_EQ(at(r, 1, 1), (Pixel { 0, 0, 0, 159 }));
    EXPECT_EQ(at(r, 5, 5), (Pixel { 0, 0, 0, 255 }));
}

TEST(Paint, ShadowBlurIsClampedTo128)
{
    auto s = make_scene(300, 300);
    // Blur 128 leaves an inner shape of 300 - 256 = 44 pixels a side, whereas a real blur of 200
    // would leave none, so the two could not match without the limit.
    s.nodes.push_back(node_of(1, { 0, 0, 300, 300 }, scene::Shadow { { 0, 0, 0, 255 }, 2, 128 }));
    const Renderer clamped = rendered(s);
    s.nodes[0].primitive.value = scene::Shadow { { 0, 0, 0, 255 }, 2, 200 };
    EXPECT_EQ(rendered(s).frame(), clamped.frame());
    s.nodes[0].primitive.value = scene::Shadow { { 0, 0, 0, 255 }, 2, 100 };
    // Blur 100 must differ, which shows that the equality above comes from the limit and not from
    // the blur being ignored.
    EXPECT_NE(rendered(s).frame(), clamped.frame());
}

TEST(Paint, PathsAreBoundedByWorkNotByPoints)
{
    // 16,385 points, the last one far along: every point is drawn.
    std::vector<std::pair<std::int32_t, std::int32_t>> points(16'384, { 0, 0 });
    // The other points coincide, so only the last segment has any length, and pixel 6 is painted
    // only if this point is reached.
    points.emplace_back(10, 0);
    auto s = make_scene(12, 2);
    s.nodes.push_back(node_of(1, { 0, 0, 12, 2 }, scene::Path { points, std::nullopt, Color { 5, 5, 5, 255 }, 2, false }));
    ASSERT_TRUE(s.validate());
    const Renderer r = rendered(s);
    EXPECT_EQ(at(r, 0, 0), (Pixel { 5, 5, 5, 255 }));
    EXPECT_EQ(at(r, 6, 0), (Pixel { 5, 5, 5, 255 }));

    // A zigzag whose every segment reaches the whole frame passes the bound: validation
    // refuses it, and an unvalidated scene paints nothing for it instead of stalling.
    points.clear();
    for (std::int32_t i = 0; i < 10'000; ++i)
        points.emplace_back(i % 300, i % 2 == 0 ? 0 : 199);
    // 10,000 points times 300 * 200 pixels come to 600,000,000, far over the bound of 16,777,216,
    // or 2^24.
    s = make_scene(300, 200, { 9, 9, 9, 255 });
    s.nodes.push_back(node_of(7, { 0, 0, 300, 200 }, scene::Path { points, std::nullopt, Color { 5, 5, 5, 255 }, 2, false }));
    ASSERT_FALSE(s.validate());
    EXPECT_EQ(s.validate().error().display(),
        "path of node 7 is too complex to paint: its points times the pixels they reach exceed 16777216");
    const Renderer refused = rendered(s);
    EXPECT_EQ(at(refused, 150, 100), (Pixel { 9, 9, 9, 255 }));
}

TEST(Paint, BackdropCopiesOrBlursWhatLiesBelow)
{
    auto s = make_scene(12, 4, { 0, 0, 0, 255 });
    s.nodes.push_back(node_of(1, { 0, 0, 6, 4 }, box({ 255, 255, 255, 255 })));
    const Renderer below = rendered(s);
    s.nodes.push_back(node_of(2, { 2, 0, 8, 4 }, scene::Backdrop { 0, 0 }));
    EXPECT_EQ(rendered(s).frame(), below.frame());
    s.nodes[1].primitive.value = scene::Backdrop { 0, 1 };
    const Renderer blurred = rendered(s);
    EXPECT_EQ(at(blurred, 1, 0), (Pixel { 255, 255, 255, 255 })); // outside the backdrop
    // Column 5 is the last white one and column 6 the first black one. The blur mixes them across
    // the edge, yet each keeps more of its own side, and the alpha stays 255 because everything
    // below is opaque.
    const Pixel left = at(blurred, 5, 0), right = at(blurred, 6, 0);
    EXPECT_GT(left[0], right[0]);
    EXPECT_GT(left[0], 0);
    EXPECT_LT(left[0], 255);
    EXPECT_EQ(left[3], 255);
    // Under a transform a backdrop has nothing to draw.
    s.nodes[1].transform.tx = 1;
    s.nodes[1].bounds.x = 1;
    EXPECT_EQ(rendered(s).frame(), below.frame());
}

TEST(RenderFull, SizeLimitsAndEmptyFrames)
{
    Renderer r;
    r.render_full(make_scene(0, 10));
    EXPECT_EQ(r.width(), 0u);
    EXPECT_EQ(r.height(), 10u);
    EXPECT_TRUE(r.frame().empty());
    try {
        // This is 4096 pixels more than the 4096 x 4096 frame accepted further down. FAIL is
        // reached only if nothing was thrown.
        r.render_full(make_scene(4097, 4096));
        FAIL() << "oversized frame accepted";
    } catch (const hv::Panic& e) {
        EXPECT_NE(std::string(e.what()).find("frame exceeds dimension safety limit; call try_render for untrusted scenes"),
            std::string::npos);
    }
    // 2^31 pixels of four bytes are 2^33 bytes, which would wrap to 0 in 32 bits, so a size check
    // done in that width would let this frame through.
    EXPECT_THROW(r.render_full(make_scene(0x8000'0000u, 1)), hv::Panic);
    auto big = make_scene(4096, 4096, { 1, 2, 3, 4 });
    big.revision = 9;
    r.render_full(big);
    EXPECT_EQ(r.frame().size(), 4096u * 4096u * 4u);
    EXPECT_EQ(r.last_revision(), 9u);
}

TEST(RenderFull, ANewRendererPaintsAsOnNewMemory)
{
    // A new renderer may take the frame memory a dropped one left: what that one painted
    // must not show through a translucent scene.
    auto translucent = make_scene(40, 30, { 10, 20, 30, 40 });
    translucent.nodes.push_back(node_of(1, { 5, 5, 20, 10 }, box({ 200, 100, 0, 90 })));
    const std::vector<std::uint8_t> expected = rendered(translucent).frame();
    // The sides give 4096, 1600 and 64 pixels against the 40 * 30 = 1200 of the translucent scene,
    // so the dropped frame is larger in two rounds and smaller in one.
    for (std::uint32_t side : { 64u, 40u, 8u }) {
        SCOPED_TRACE(side);
        auto opaque = make_scene(side, side, { 255, 0, 0, 255 });
        opaque.nodes.push_back(node_of(1, { 0, 0, side, side }, box({ 0, 255, 0, 255 })));
        (void)rendered(opaque);
        // The opaque renderer is a temporary, destroyed at the end of the statement above, so its
        // memory may already be free when this one allocates.
        EXPECT_EQ(rendered(translucent).frame(), expected);
    }
}

TEST(RenderFrame, UnchangedFramesAndBackgroundChanges)
{
    auto s = make_scene(6, 6, { 9, 9, 9, 255 });
    s.nodes.push_back(node_of(1, { 1, 1, 2, 2 }, box({ 200, 0, 0, 255 })));
    Renderer r;
    r.render_frame(nullptr, s);
    const auto first = r.frame();
    r.render_frame(&s, s);
    EXPECT_EQ(r.frame(), first);
    auto next = s;
    // Only the background's alpha changes, by 1, and no node does. Pixel (5, 5) must still show
    // it, and the box must lie on top of it again.
    next.background = { 9, 9, 9, 254 };
    r.render_frame(&s, next);
    EXPECT_EQ(at(r, 5, 5), (Pixel { 9, 9, 9, 254 }));
    EXPECT_EQ(at(r, 1, 1), (Pixel { 200, 0, 0, 255 }));
}

TEST(Paint, DamageLeavesOtherPixelsAlone)
{
    auto s = make_scene(6, 6, { 9, 9, 9, 255 });
    Renderer r = rendered(s);
    // Blending this nearly transparent background over the old one would leave alpha 255, so
    // reading back (1, 1, 1, 1) proves that damaged pixels are replaced.
    s.background = { 1, 1, 1, 1 };
    const Rect damage[] = { { 2, 2, 2, 1 } };
    r.paint(s, damage);
    EXPECT_EQ(at(r, 2, 2), (Pixel { 1, 1, 1, 1 }));
    EXPECT_EQ(at(r, 3, 2), (Pixel { 1, 1, 1, 1 }));
    EXPECT_EQ(at(r, 4, 2), (Pixel { 9, 9, 9, 255 }));
    EXPECT_EQ(at(r, 2, 3), (Pixel { 9, 9, 9, 255 }));
}

Pixel frame_pixel(const Frame& frame, std::uint64_t x, std::uint64_t y)
{
    const auto* p = &frame.pixels[(y * frame.width + x) * 4];
    return { p[0], p[1], p[2], p[3] };
}

// What a sampled colour leaves on a transparent frame pixel at opacity 255: itself, or
// nothing where its alpha is 0.
Pixel over_transparent(Pixel p)
{
    // Alpha 0 means weight 0, so nothing is written and the colour bytes are lost: (10, 20, 30, 0)
    // is expected as all zeros. For other alphas the transparent pixel beneath has no weight, and
    // the colour comes through unchanged.
    return p[3] == 0 ? Pixel { 0, 0, 0, 0 } : p;
}

TEST(AssetPaint, SmallFramesAreResampledToTheBoundsAndCopied)
{
    auto s = make_scene(40, 30);
    s.nodes.push_back(node_of(1, { 3, 2, 33, 25 }, scene::AssetImage { "icon/ubuntu/files" }));
    const Renderer r = rendered(s);
    // The expected frame comes from resample_frame itself, so the test checks the placement and
    // the copying, not the quality of the resampling.
    const Frame expected = resample_frame(*assets::decode("icon/ubuntu/files"), 33, 25);
    for (std::uint32_t y = 0; y < 30; ++y)
        for (std::uint32_t x = 0; x < 40; ++x) {
            const bool inside = x >= 3 && x < 36 && y >= 2 && y < 27;
            ASSERT_EQ(at(r, x, y), inside ? over_transparent(frame_pixel(expected, x - 3, y - 2)) : (Pixel { 0, 0, 0, 0 }))
                << x << "," << y;
        }
}

TEST(AssetPaint, HugeNodesSampleTheDecodedFrameNearest)
{
    // 520 x 520 is over 262,144 pixels, so the 128 x 128 icon is not resampled.
    auto s = make_scene(520, 520);
    s.nodes.push_back(node_of(1, { 0, 0, 520, 520 }, scene::AssetImage { "icon/files" }));
    const Renderer r = rendered(s);
    const SharedFrame frame = assets::decode("icon/files");
    // The steps of 7 and 3 keep the check short. Column x shows icon column x * 128 / 520 rounded
    // down, so x = 519 gives 127, the last one.
    for (std::uint32_t y = 0; y < 520; y += 7)
        for (std::uint32_t x = 0; x < 520; x += 3)
            ASSERT_EQ(at(r, x, y), over_transparent(frame_pixel(*frame, x * 128 / 520, y * 128 / 520))) << x << "," << y;
}

TEST(AssetPaint, SymbolsTintTheirShapeWithTheNodeColour)
{
    const Color colour { 10, 20, 30, 128 };
    auto s = make_scene(24, 24);
    s.nodes.push_back(node_of(1, { 0, 0, 24, 24 }, scene::Symbol { "symbol/at", colour }));
    const Renderer r = rendered(s);
    const Frame shape = resample_frame(*assets::decode("symbol/at"), 24, 24);
    int opaque = 0;
    for (std::uint32_t y = 0; y < 24; ++y)
        for (std::uint32_t x = 0; x < 24; ++x) {
            const int alpha = frame_pixel(shape, x, y)[3];
            // The two alphas are multiplied with rounding: a shape alpha of 255 gives (32,640 +
            // 127) / 255 = 128. The decoded frame's own colours play no part in the result.
            const int painted = (alpha * 128 + 127) / 255;
            opaque += alpha == 255;
            ASSERT_EQ(at(r, x, y), over_transparent({ 10, 20, 30, painted })) << x << "," << y;
        }
    // An empty shape would match an empty frame, so the loop alone could pass with nothing
    // painted.
    EXPECT_GT(opaque, 0); // fully opaque shape pixels paint alpha 128
}

TEST(AssetPaint, OpacityScalesTheFrameAlpha)
{
    auto s = make_scene(16, 16);
    auto node = node_of(1, { 0, 0, 16, 16 }, scene::AssetImage { "icon/windows/calc" });
    node.opacity = 100;
    s.nodes.push_back(node);
    const Renderer r = rendered(s);
    // The scene asks for calc and this line for calculator, so the test also needs both names to
    // lead to the same image.
    const Frame expected = resample_frame(*assets::decode("icon/windows/calculator"), 16, 16);
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 16; ++x) {
            Pixel p = frame_pixel(expected, x, y);
            // The scaled alpha decides whether a pixel is drawn at all: 1 becomes (100 + 127) /
            // 255 = 0 and leaves nothing, while 2 becomes 1.
            p[3] = (p[3] * 100 + 127) / 255;
            ASSERT_EQ(at(r, x, y), over_transparent(p)) << x << "," << y;
        }
}

TEST(AssetPaint, UnknownNamesDrawNothing)
{
    // Some of these are close to working names: wallpaper/macos/ differs from one only by its last
    // slash. Each is tried both as an image and as a symbol, and the frame must equal the bare
    // background.
    for (const char* name : { "symbol/nope", "icon", "icon/linux/files", "icon/a/b/c", "wallpaper/macos/" }) {
        SCOPED_TRACE(name);
        auto s = make_scene(8, 8, { 1, 2, 3, 4 });
        s.nodes.push_back(node_of(1, { 0, 0, 8, 8 }, scene::AssetImage { name }));
        s.nodes.push_back(node_of(2, { 0, 0, 8, 8 }, scene::Symbol { name, { 255, 255, 255, 255 } }));
        EXPECT_EQ(rendered(s).frame(), rendered(make_scene(8, 8, { 1, 2, 3, 4 })).frame());
    }
}

TEST(AssetPaint, LargeFramesCoverTheBoundsBilinearly)
{
    const SharedFrame wall = assets::decode("wallpaper/macos"); // 1586 x 992
    // The four frame pixels from (x0, y0) mixed by (fx, fy) in 1/256.
    auto mixed = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t fx, std::uint32_t fy) {
        Pixel out;
        for (int c = 0; c < 4; ++c) {
            const int upper = frame_pixel(*wall, x0, y0)[c] * int(256 - fx) + frame_pixel(*wall, x0 + 1, y0)[c] * int(fx);
            const int lower = frame_pixel(*wall, x0, y0 + 1)[c] * int(256 - fx) + frame_pixel(*wall, x0 + 1, y0 + 1)[c] * int(fx);
            // The weights add up to 256 on each axis, so the total is 65,536 and adding 32,768
            // rounds to nearest. The sum is at most about 255 * 65,536, which fits an int.
            out[c] = (upper * int(256 - fy) + lower * int(fy) + 32'768) / 65'536;
        }
        return out;
    };
    struct Case {
        const char* name;
        Rect bounds;
        std::uint32_t x0, y0, fx, fy; // what frame pixel (0, 0) shows
    };
    // X and Y are in 1/256 of a frame pixel, so X / 256 is x0 and the remainder fx. Dividing by
    // twice the node's size gives the centre of its first pixel, and the 128 accounts for frame
    // pixels being sampled at their centres. In the first row X = 50,752 - 128 = 50,624 = 197 *
    // 256 + 192. In the last row X is about 51 - 128, below 0, and becomes 0.
    static const Case cases[] = {
        // Relatively taller node: the frame's height is cut evenly, 793 of its rows kept
        // from row 99 on. X = 256 * 1586 / 8 - 128, Y = 256 * 793 / 4 + 99 * 256 - 128.
        { "fitted to the width", { 0, 0, 4, 2 }, 197, 296, 192, 192 },
        // Relatively wider node: 496 columns kept from column 545 on.
        // X = 256 * 496 / 4 + 545 * 256 - 128, Y = 256 * 992 / 8 - 128.
        { "fitted to the height", { 0, 0, 2, 4 }, 668, 123, 128, 128 },
        // Positions before the first pixel clamp to it.
        { "clamped at the start", { 0, 0, 4000, 2500 }, 0, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = make_scene(1, 1);
        s.nodes.push_back(node_of(1, c.bounds, scene::AssetImage { "wallpaper/macos" }));
        EXPECT_EQ(at(rendered(s), 0, 0), mixed(c.x0, c.y0, c.fx, c.fy));
    }
    // Positions past the last pixel clamp to it: u = 3999 of 4000 is past column 1585.
    auto s = make_scene(1, 1);
    // The bounds start 3999 columns and 2499 rows before the frame, so its single pixel shows the
    // node's last one. The mixed helper cannot give the expected value, as it would read column
    // 1586, one past the end.
    s.nodes.push_back(node_of(1, { -3999, -2499, 4000, 2500 }, scene::AssetImage { "wallpaper/macos" }));
    EXPECT_EQ(at(rendered(s), 0, 0), frame_pixel(*wall, 1585, 991));
}

TEST(AssetPaint, TransformsMapFramePixelsToNodePixels)
{
    // Doubling both axes shows node pixel (u, v) at frame pixels (2u..2u+1, 2v..2v+1).
    auto s = make_scene(20, 20);
    auto node = node_of(1, { 0, 0, 8, 8 }, scene::Symbol { "symbol/star", { 200, 100, 0, 255 } });
    node.transform = scene::Transform { 2048, 0, 0, 2048, 2, 3 };
    s.nodes.push_back(node);
    const Renderer r = rendered(s);
    const Frame shape = resample_frame(*assets::decode("symbol/star"), 8, 8);
    for (std::uint32_t y = 0; y < 20; ++y)
        for (std::uint32_t x = 0; x < 20; ++x) {
            const bool inside = x >= 2 && x < 18 && y >= 3 && y < 19;
            // The lookup runs only inside the drawn area, because x - 2 is unsigned and would wrap
            // for x below 2. Frame columns 2 and 3 both give node column 0, and column 17 gives 7.
            const int alpha = inside ? frame_pixel(shape, (x - 2) / 2, (y - 3) / 2)[3] : 0;
            ASSERT_EQ(at(r, x, y), over_transparent({ 200, 100, 0, alpha })) << x << "," << y;
        }
}

} // namespace
} // namespace hv::render
