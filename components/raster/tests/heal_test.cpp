/*
 * Checks two ways of repairing pixels. heal copies a source into a rectangle and adds the
 * difference between destination and source, interpolated from the ring around it, so the patch
 * takes on the surrounding tone; coverage, strength and a mask then limit how much is mixed in.
 * inpaint has no source: it fills the masked hole from the rest of the canvas by matching patches,
 * or by diffuse when the canvas is small. Both return a rectangle, or nothing when there is no
 * area to work on.
 */
#include "hv/raster/heal.hpp"

#include <gtest/gtest.h>

#include <random>

namespace hv::raster::heal {
namespace {

Canvas noisy(std::uint32_t width, std::uint32_t height, unsigned seed)
{
    std::mt19937 random(seed);
    Canvas canvas = Canvas::make(width, height);
    // Alpha is random as well, so tests on this canvas also cover partly transparent pixels.
    for (auto& byte : canvas.data)
        byte = static_cast<std::uint8_t>(random());
    return canvas;
}

// Full coverage leaves strength and mask as the limits on what is written.
Coverage full() { return [](std::int32_t, std::int32_t) -> std::uint8_t { return 255; }; }

TEST(RasterHeal, SourceEqualToDestinationChangesNothing)
{
    Canvas canvas = noisy(12, 10, 1);
    const Canvas before = canvas;
    // The source reads the saved copy because heal writes into canvas. The ring difference is
    // zero, so source plus difference equals the old pixel exactly.
    auto rect = heal(canvas, { 3, 2, 5, 4 }, full(), [&](std::int32_t x, std::int32_t y) { return before.get(x, y); }, 255);
    ASSERT_TRUE(rect);
    EXPECT_EQ(canvas.data, before.data);
}

TEST(RasterHeal, UniformSourceOverUniformDestination)
{
    Canvas canvas = Canvas::filled(8, 8, { 200, 100, 50, 255 });
    // The difference is the same around the ring, 200 - 10 = 190 in the first channel, so the
    // inside becomes 10 + 190 = 200 and nothing changes.
    heal(canvas, { 2, 2, 4, 4 }, full(), [](std::int32_t, std::int32_t) { return Color { 10, 20, 30, 40 }; }, 255);
    EXPECT_EQ(canvas.data, Canvas::filled(8, 8, { 200, 100, 50, 255 }).data);
}

TEST(RasterHeal, NothingWrittenButTheRectangleReturned)
{
    Canvas canvas = noisy(8, 8, 2);
    const Canvas before = canvas;
    auto other = [](std::int32_t, std::int32_t) { return Color { 1, 2, 3, 4 }; };
    Mask empty = Mask::make(8, 8);
    // Zero strength, zero coverage and an empty mask run one after another on the same canvas, so
    // the comparison after the loop covers the three of them.
    for (auto result : { heal(canvas, { 1, 1, 4, 4 }, full(), other, 0),
             heal(canvas, { 1, 1, 4, 4 }, [](std::int32_t, std::int32_t) -> std::uint8_t { return 0; }, other, 255),
             heal(canvas, { 1, 1, 4, 4 }, full(), other, 255, &empty) }) {
        ASSERT_TRUE(result);
        EXPECT_EQ(result->w, 4u);
    }
    EXPECT_EQ(canvas.data, before.data);
    // A rectangle wholly outside the canvas is a different case and returns nothing.
    EXPECT_FALSE(heal(canvas, { 20, 20, 4, 4 }, full(), other, 255));
}

TEST(RasterHeal, SmoothDifferenceAndCorners)
{
    // Destination a horizontal ramp, source flat grey: the healed inside follows the ramp
    // closely (the difference is interpolated from the ring).
    Canvas canvas = Canvas::make(20, 9);
    for (std::int32_t y = 0; y < 9; ++y)
        for (std::int32_t x = 0; x < 20; ++x)
            canvas.set(x, y, { static_cast<std::uint8_t>(x * 10), 0, 0, 255 });
    const Canvas before = canvas;
    heal(canvas, { 5, 2, 10, 5 }, full(), [](std::int32_t, std::int32_t) { return Color { 100, 0, 0, 255 }; }, 255);
    // The ramp climbs 10 per pixel, so a tolerance of 12 allows an error of little more than one
    // step.
    for (std::int32_t x = 5; x < 15; ++x)
        EXPECT_NEAR(canvas.get(x, 4)[0], before.get(x, 4)[0], 12) << x;
    // A dab at the corner: the ring exists on two sides only.
    Canvas corner = Canvas::filled(6, 6, { 50, 50, 50, 255 });
    heal(corner, { 0, 0, 3, 3 }, full(), [](std::int32_t, std::int32_t) { return Color { 0, 0, 0, 255 }; }, 255);
    EXPECT_EQ(corner.get(0, 0), (Color { 50, 50, 50, 255 }));
    // A 1 x 1 canvas: no neighbour at all, the source plus the ring mean (none: 0).
    Canvas single = Canvas::filled(1, 1, { 9, 9, 9, 255 });
    heal(single, { 0, 0, 1, 1 }, full(), [](std::int32_t, std::int32_t) { return Color { 70, 80, 90, 255 }; }, 255);
    EXPECT_EQ(single.get(0, 0), (Color { 70, 80, 90, 255 }));
}

TEST(RasterHeal, PartialStrengthMixes)
{
    Canvas canvas = Canvas::filled(5, 5, { 100, 100, 100, 255 });
    // The source matches the destination around pixel (2, 2) and is black on it, so the ring adds
    // nothing and the healed colour is plain 0. Strength 128 keeps 127 parts of the old 100: 12827
    // / 255 = 50.
    heal(canvas, { 2, 2, 1, 1 }, [](std::int32_t, std::int32_t) -> std::uint8_t { return 255; },
        [](std::int32_t x, std::int32_t y) { return x == 2 && y == 2 ? Color { 0, 0, 0, 255 } : Color { 100, 100, 100, 255 }; }, 128);
    // The healed colour: source 0 plus the ring's difference 0 = 0; mixed at strength 128.
    EXPECT_EQ(canvas.get(2, 2)[0], (128 * 0 + 127 * 100 + 127) / 255);
    EXPECT_EQ(canvas.get(2, 2)[3], 255);
}

TEST(RasterInpaint, Diffuse)
{
    Canvas canvas = Canvas::make(3, 1);
    canvas.set(0, 0, { 10, 0, 0, 255 });
    canvas.set(2, 0, { 11, 0, 0, 255 });
    std::vector<std::uint8_t> hole { 0, 1, 0 };
    // The hole is filled with the rounded mean of its known neighbours. diffuse clears the flags
    // as it fills, so a caller that needs the hole afterwards must keep a copy.
    EXPECT_EQ(diffuse(canvas, { 0, 0, 3, 1 }, hole).w, 3u);
    EXPECT_EQ(canvas.get(1, 0)[0], 11); // (21 + 1) / 2
    EXPECT_EQ(hole[1], 0);
}

TEST(RasterInpaint, SmallCanvasFallsBackToDiffuse)
{
    Canvas canvas = Canvas::filled(6, 6, { 40, 80, 120, 255 });
    canvas.set(2, 2, { 255, 0, 0, 255 });
    canvas.set(3, 3, { 255, 0, 0, 255 });
    Mask mask = Mask::make(6, 6);
    mask.data[2 * 6 + 2] = 255;
    mask.data[3 * 6 + 3] = 255;
    auto rect = inpaint(canvas, mask);
    ASSERT_TRUE(rect);
    // Neither red pixel may leak into the result: masked pixels are unknown and must not serve as
    // samples for each other.
    EXPECT_EQ(canvas.get(2, 2), (Color { 40, 80, 120, 255 }));
    EXPECT_EQ(canvas.get(3, 3), (Color { 40, 80, 120, 255 }));
}

TEST(RasterInpaint, FillsFromMatchingPatches)
{
    // Vertical stripes; a hole in the middle is filled with stripes again.
    Canvas canvas = Canvas::make(40, 30);
    for (std::int32_t y = 0; y < 30; ++y)
        for (std::int32_t x = 0; x < 40; ++x)
            canvas.set(x, y, x % 4 < 2 ? Color { 255, 255, 255, 255 } : Color { 0, 0, 0, 255 });
    const Canvas expected = canvas;
    Mask mask = Mask::make(40, 30);
    for (std::int32_t y = 12; y < 17; ++y)
        for (std::int32_t x = 18; x < 23; ++x) {
            mask.data[std::size_t(y) * 40 + std::size_t(x)] = 255;
            // Red occurs nowhere in the stripes, so a pixel left unfilled would show up in the
            // final comparison. The hole is five wide, more than one stripe period of four.
            canvas.set(x, y, { 255, 0, 0, 255 });
        }
    auto rect = inpaint(canvas, mask);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->x, 18);
    EXPECT_EQ(rect->w, 5u);
    EXPECT_EQ(canvas.data, expected.data);

    Canvas untouched = expected;
    // An empty mask means no hole, so there is no rectangle to return.
    EXPECT_FALSE(inpaint(untouched, Mask::make(40, 30)));
    EXPECT_EQ(untouched.data, expected.data);
}

TEST(RasterInpaint, LargeHoleFinishes)
{
    Canvas canvas = noisy(200, 200, 3);
    Mask mask = Mask::make(200, 200);
    for (std::int32_t y = 60; y < 150; ++y)
        for (std::int32_t x = 50; x < 160; ++x)
            mask.data[std::size_t(y) * 200 + std::size_t(x)] = 255; // search area past 40,000: every second centre
    // Noise offers no good match for a hole of 110 x 90 pixels, so the test asks just that the
    // fill ends and reports the hole's width.
    auto rect = inpaint(canvas, mask);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->w, 110u);
}

} // namespace
} // namespace hv::raster::heal
