/*
 * Checks the picture transforms: quarter turns, flips, crops, free rotation, straightening, warps
 * and resizing. Most tests start from seeded noise, in which a misplaced pixel shows up. The
 * higher-level operations are compared byte for byte with a direct warp call using the matrix they
 * should arrive at, so rounding of angle, size and matrix is fixed as well. Angles are in
 * hundredths of a degree and matrix entries in 65536ths.
 */
#include "hv/raster/transform.hpp"

#include <gtest/gtest.h>

#include <random>

namespace hv::raster::transform {
namespace {

// The standard fixes this generator's sequence, so a seed gives the same pixels on each platform.
// Without opaque the alpha bytes are random too, and may be 0.
Canvas noisy(std::uint32_t width, std::uint32_t height, unsigned seed, bool opaque = true)
{
    std::mt19937 random(seed);
    Canvas canvas = Canvas::make(width, height);
    for (std::size_t i = 0; i < canvas.data.size(); ++i)
        canvas.data[i] = static_cast<std::uint8_t>(random());
    if (opaque)
        for (std::size_t i = 3; i < canvas.data.size(); i += 4)
            canvas.data[i] = 255;
    return canvas;
}

// The canvas with every pixel of alpha 0 made transparent black.
Canvas cleared(Canvas canvas)
{
    // Filters drop the colour of fully transparent pixels, so this is what an identity transform
    // should give. The canvas is taken by value and the caller's stays as it was.
    for (std::size_t i = 0; i < canvas.data.size(); i += 4)
        if (canvas.data[i + 3] == 0)
            canvas.data[i] = canvas.data[i + 1] = canvas.data[i + 2] = 0;
    return canvas;
}

TEST(RasterTransform, QuarterTurnsFlipsAndExactRotations)
{
    Canvas canvas = noisy(5, 3, 1);
    Canvas turned = canvas;
    for (int i = 0; i < 4; ++i)
        turned = rotate_quarter(turned, 1);
    EXPECT_EQ(turned.data, canvas.data);
    EXPECT_EQ(rotate_quarter(canvas, 1).get(2, 0), canvas.get(0, 0)); // (x, y) lands at (h - 1 - y, x)
    // Three turns take the first pixel to the bottom left: (0, 0), (2, 0), (4, 2), then (0, 4).
    EXPECT_EQ(rotate_quarter(canvas, 3).get(0, 4), canvas.get(0, 0));
    EXPECT_EQ(flip(flip(canvas, true), true).data, canvas.data);
    EXPECT_EQ(flip(flip(canvas, false), false).data, canvas.data);
    EXPECT_EQ(flip(canvas, true).get(0, 1), canvas.get(4, 1));
    // A full turn either way must give the very same bytes, with no trace of filtering, whether or
    // not the canvas may grow.
    for (std::int32_t angle : { 0, 36000, -36000 })
        for (bool expand : { false, true })
            EXPECT_EQ(rotate(canvas, angle, expand).data, canvas.data) << angle;
    EXPECT_EQ(rotate(canvas, -9000, true).data, rotate(canvas, 27000, true).data);
    EXPECT_EQ(rotate(canvas, -9000, true).data, rotate_quarter(canvas, 3).data);
}

TEST(RasterTransform, QuarterTurnWithoutExpandCrops)
{
    Canvas canvas = noisy(5, 2, 2);
    Canvas out = rotate(canvas, 9000, false);
    ASSERT_EQ(out.width, 5u);
    ASSERT_EQ(out.height, 2u);
    Canvas quarter = rotate_quarter(canvas, 1); // 2 x 5; the crop is x -1, y 1
    // Output column x shows column x - 1 of the turned picture and row y shows row y + 1. The
    // turned picture is 2 wide, so columns 1 and 2 are filled and the other three are transparent.
    for (std::int32_t y = 0; y < 2; ++y) {
        EXPECT_EQ(out.get(1, y), quarter.get(0, y + 1));
        EXPECT_EQ(out.get(2, y), quarter.get(1, y + 1));
        for (std::int32_t x : { 0, 3, 4 })
            EXPECT_EQ(out.get(x, y), (Color { 0, 0, 0, 0 }));
    }
}

TEST(RasterTransform, Crop)
{
    Canvas canvas = noisy(4, 4, 3);
    // A crop keeps the size asked for and fills what lies off the canvas with transparent black; a
    // side of 0 becomes 1.
    Canvas outside = crop(canvas, { 10, 10, 3, 2 });
    EXPECT_EQ(outside.width, 3u);
    EXPECT_EQ(outside.data, Canvas::make(3, 2).data);
    EXPECT_EQ(crop(canvas, { 0, 0, 0, 2 }).width, 1u);
    Canvas part = crop(canvas, { -1, 1, 3, 3 });
    EXPECT_EQ(part.get(0, 0), (Color { 0, 0, 0, 0 }));
    EXPECT_EQ(part.get(1, 0), canvas.get(0, 1));
    EXPECT_EQ(part.get(2, 2), canvas.get(1, 3));
}

TEST(RasterTransform, AnglesAndMatrices)
{
    auto [c, s] = angle(9000);
    // Near, not equal: a quarter turn in radians has no exact binary value.
    EXPECT_NEAR(c, 0, 1e-15);
    EXPECT_NEAR(s, 1, 1e-15);
    // rotate by 4500 uses (46341, 46341, -46341, 46341): the output's corner pixels are
    // transparent and the side is ceil(141.42...) = 142.
    Canvas square = Canvas::filled(100, 100, { 9, 9, 9, 255 });
    Canvas turned = rotate(square, 4500, true);
    EXPECT_EQ(turned.width, 142u);
    EXPECT_EQ(turned.height, 142u);
    EXPECT_EQ(turned.get(0, 0), (Color { 0, 0, 0, 0 }));
    EXPECT_EQ(turned.get(71, 71), (Color { 9, 9, 9, 255 }));
    Canvas wide = Canvas::filled(200, 100, { 9, 9, 9, 255 });
    Canvas thirty = rotate(wide, 3000, true);
    // 200 * cos 30 + 100 * sin 30 = 223.2 and 200 * sin 30 + 100 * cos 30 = 186.6, both rounded up
    // so no part of the picture is lost.
    EXPECT_EQ(thirty.width, 224u);
    EXPECT_EQ(thirty.height, 187u);
    // 0.8660 * 65536 rounds to 56756, and 0.5 * 65536 is 32768.
    EXPECT_EQ(thirty.data, warp(wide, 224, 187, { 56756, 32768, -32768, 56756 }, false).data);
    EXPECT_EQ(rotate(square, 4500, false).data, warp(square, 100, 100, { 46341, 46341, -46341, 46341 }, false).data);

    // Straightening a 100 x 50 canvas by 10 degrees: z = 1.3321041083460685, matrix
    // (48450, 8543, -8543, 48450); no transparent corners on an opaque picture.
    Canvas photo = noisy(100, 50, 4);
    // The zoom is cos 10 + (100 / 50) * sin 10 = 0.9848 + 0.3473. Dividing the rotation by it
    // shrinks the sampled area until it fits inside the picture.
    Canvas straight = straighten(photo, 1000);
    EXPECT_EQ(straight.data, warp(photo, 100, 50, { 48450, 8543, -8543, 48450 }, true).data);
    for (std::size_t i = 3; i < straight.data.size(); i += 4)
        ASSERT_EQ(straight.data[i], 255);
    EXPECT_EQ(straighten(photo, 0).data, photo.data);
}

TEST(RasterTransform, IdentityWarpAffineAndResize)
{
    Canvas canvas = noisy(7, 5, 5, false);
    Canvas expected = cleared(canvas);
    EXPECT_EQ(warp(canvas, 7, 5, { 65536, 0, 0, 65536 }, false).data, expected.data);
    // The two offsets are half the width and half the height in 65536ths: 7 * 32768 stands for
    // 3.5.
    EXPECT_EQ(affine(canvas, 7, 5, { 65536, 0, 0, 65536 }, 7 * 32768, 5 * 32768).data, expected.data);
    // Mode 0 copies whole pixels and so keeps the colour under alpha 0; modes 1 and 2 clear it
    // even when the size does not change.
    EXPECT_EQ(resize(canvas, 7, 5, 0).data, canvas.data);
    EXPECT_EQ(resize(canvas, 7, 5, 1).data, expected.data);
    EXPECT_EQ(resize(canvas, 7, 5, 2).data, expected.data);
    Canvas empty = warp(canvas, 0, 3, { 65536, 0, 0, 65536 }, false);
    EXPECT_EQ(empty.width, 1u);
    EXPECT_EQ(empty.data, Canvas::make(1, 3).data);
    EXPECT_EQ(affine(canvas, 4, 0, { 65536, 0, 0, 65536 }, 0, 0).data, Canvas::make(4, 1).data);
}

TEST(RasterTransform, Kernels)
{
    auto down = kernel(4, 2, 1);
    ASSERT_EQ(down.size(), 2u);
    // Halving spreads the triangle over two source pixels each way: 0.75, 0.75 and 0.25, divided
    // by their sum 1.75 and scaled to 16384. Rounding gives 7022, 7022 and 2341, one too many, so
    // one weight is lowered. The sum must stay 16384, or flat areas would change brightness.
    EXPECT_EQ(down[0], (Taps { 0, { 7021, 7022, 2341 } }));
    EXPECT_EQ(down[1], (Taps { 1, { 2341, 7021, 7022 } }));
    auto up = kernel(2, 4, 1);
    // The second output lies at 0.75 in source units, 0.25 from the first pixel's centre and 0.75
    // from the second's: weights 3/4 and 1/4. At the ends one pixel is in reach and gets the whole
    // weight.
    EXPECT_EQ(up, (std::vector<Taps> { { 0, { 16384 } }, { 0, { 12288, 4096 } }, { 0, { 4096, 12288 } }, { 1, { 16384 } } }));
    EXPECT_TRUE(kernel(5, 0, 1).empty());
}

TEST(RasterTransform, Resize)
{
    Canvas pair = Canvas::make(2, 1);
    pair.set(0, 0, { 0, 0, 0, 255 });
    pair.set(1, 0, { 255, 255, 255, 255 });
    auto greys = [](const Canvas& canvas) {
        std::vector<int> values;
        for (std::int32_t x = 0; x < std::int32_t(canvas.width); ++x) {
            EXPECT_EQ(canvas.get(x, 0)[3], 255);
            values.push_back(canvas.get(x, 0)[0]);
        }
        return values;
    };
    // 255 / 4 = 63.75 rounds to 64 and 255 * 3 / 4 = 191.25 to 191; mode 2 rises more steeply in
    // the middle.
    EXPECT_EQ(greys(resize(pair, 4, 1, 1)), (std::vector<int> { 0, 64, 191, 255 }));
    EXPECT_EQ(greys(resize(pair, 4, 1, 2)), (std::vector<int> { 0, 53, 202, 255 }));
    Canvas nearest = resize(pair, 4, 1, 0);
    EXPECT_EQ(nearest.get(1, 0), pair.get(0, 0));
    EXPECT_EQ(nearest.get(2, 0), pair.get(1, 0));
    Canvas four = noisy(4, 1, 6);
    Canvas halved = resize(four, 2, 1, 0);
    // Nearest takes the pixel under the output's centre: (0 + 0.5) * 2 = 1 and (1 + 0.5) * 2 = 3.
    EXPECT_EQ(halved.get(0, 0), four.get(1, 0));
    EXPECT_EQ(halved.get(1, 0), four.get(3, 0));

    Canvas bleed = Canvas::make(2, 1);
    bleed.set(0, 0, { 255, 0, 0, 255 });
    bleed.set(1, 0, { 0, 0, 255, 0 });
    Canvas three = resize(bleed, 3, 1, 1);
    EXPECT_EQ(three.get(0, 0), (Color { 255, 0, 0, 255 }));
    // The middle pixel is half of each, so alpha is 127.5, rounded to 128. Colours are weighted by
    // alpha, so the invisible blue does not tint the red.
    EXPECT_EQ(three.get(1, 0), (Color { 255, 0, 0, 128 }));
    EXPECT_EQ(three.get(2, 0), (Color { 0, 0, 0, 0 }));

    EXPECT_EQ(resize(pair, 0, 0, 1).width, 1u);
    // Sizes are limited to the range 1 to 8192 without an error.
    EXPECT_EQ(resize(pair, 10000, 1, 0).width, 8192u);
    Canvas opaque = noisy(9, 9, 7);
    // The cubic filter has negative weights; alpha must still come out as exactly 255 everywhere.
    Canvas cubic = resize(opaque, 23, 17, 2);
    for (std::size_t i = 3; i < cubic.data.size(); i += 4)
        ASSERT_EQ(cubic.data[i], 255);
}

} // namespace
} // namespace hv::raster::transform
