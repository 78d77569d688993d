/*
 * Checks the raster filters on small canvases whose results can be worked out by hand or by a
 * slower direct computation. Kernels are fixed-point weights that add up to 16384, and the
 * reference convolution runs them along rows, then down columns, on colour multiplied by alpha.
 * filtered hands back its result as a canvas, while apply changes the canvas in place under a mask
 * and returns the rectangle it covered, or nothing for an empty mask. Random canvases use fixed
 * seeds, so a failing pixel can be reproduced.
 */
#include "hv/raster/filter.hpp"

#include <gtest/gtest.h>

#include <random>

namespace hv::raster::filter {
namespace {

Canvas flat(std::uint32_t width, std::uint32_t height, Color color) { return Canvas::filled(width, height, color); }

TEST(RasterFilter, Kernels)
{
    EXPECT_EQ(gaussian_kernel(1), (Kernel { 1745, 12894, 1745 }));
    EXPECT_EQ(gaussian_kernel(2), (Kernel { 893, 4001, 6596, 4001, 893 }));
    EXPECT_EQ(gaussian_kernel(3), (Kernel { 600, 1823, 3551, 4436, 3551, 1823, 600 }));
    std::vector<double> three(3, 1.0), five(5, 1.0), seven(7, 1.0);
    // The centre tap absorbs the rounding error so that the sum stays 16384. 16384 / 3 rounds to
    // 5461, which leaves 1 over for the middle; 16384 / 7 rounds up to 2341, and seven of those
    // are 3 too many, so the middle drops to 2338.
    EXPECT_EQ(normalise(three), (Kernel { 5461, 5462, 5461 }));
    EXPECT_EQ(normalise(five), (Kernel { 3277, 3277, 3276, 3277, 3277 }));
    EXPECT_EQ(normalise(seven), (Kernel { 2341, 2341, 2341, 2338, 2341, 2341, 2341 }));
    for (std::uint32_t r : { 5u, 37u, 100u }) {
        Kernel kernel = gaussian_kernel(r);
        std::int64_t sum = 0;
        for (auto w : kernel)
            sum += w;
        EXPECT_EQ(sum, 16384) << r;
        EXPECT_EQ(kernel.size(), 2 * r + 1);
    }
}

TEST(RasterFilter, BlursKeepFlatImagesAndTransparency)
{
    Canvas opaque = flat(9, 7, { 10, 120, 250, 255 });
    for (const Filter& blur : { Filter(BoxBlur { 3 }), Filter(GaussianBlur { 2 }), Filter(BoxBlur { 0 }), Filter(GaussianBlur { 0 }) })
        EXPECT_EQ(filtered(opaque, blur).data, opaque.data);
    // Colour hidden under zero alpha does not survive a blur: 200, 100, 50 comes back as 0, 0, 0.
    Canvas clear = flat(5, 5, { 200, 100, 50, 0 });
    EXPECT_EQ(filtered(clear, GaussianBlur { 2 }).data, flat(5, 5, { 0, 0, 0, 0 }).data);
    // No darkening toward transparent neighbours.
    Canvas half = flat(6, 1, { 0, 0, 0, 0 });
    for (int x = 0; x < 3; ++x)
        half.set(x, 0, { 200, 40, 40, 255 });
    Canvas blurred = filtered(half, BoxBlur { 1 });
    // Pixel 2 averages two opaque pixels and one clear one, so its alpha falls to about 170. Its
    // colour stays 200 because the clear pixel has no weight in the colour average.
    Color edge = blurred.get(2, 0);
    EXPECT_EQ(edge[0], 200);
    EXPECT_LT(edge[3], 255);
}

TEST(RasterFilter, SlidingSumsEqualTheTapByTapSum)
{
    // The box kernel takes the sliding-window path: it must equal the tap-by-tap
    // convolution computed here; a kernel with one outer tap changed takes the general
    // path.
    std::mt19937 random(5);
    Canvas canvas = Canvas::make(23, 17);
    for (auto& byte : canvas.data)
        byte = static_cast<std::uint8_t>(random());
    std::vector<double> weights(9, 1.0);
    Kernel box = normalise(weights);
    Kernel general = box;
    // Moving one unit from an outer tap to the centre keeps the sum at 16384, so brightness is
    // unchanged while the kernel stops being the box that normalise produces.
    general[0] -= 1;
    general[4] += 1;
    Canvas fast = convolve(canvas, box);
    Canvas slow = convolve(canvas, general);
    // Colour is weighted by alpha, and alpha is scaled by 255, so the four lanes share the range 0
    // to 65025 and can go through the same arithmetic.
    auto lane = [&](const Canvas& c, std::int64_t x, std::int64_t y, int k) -> std::int64_t {
        Color p = c.get_clamped(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        return k < 3 ? std::int64_t(p[k]) * p[3] : std::int64_t(p[3]) * 255;
    };
    for (std::int64_t y = 0; y < 17; ++y)
        for (std::int64_t x = 0; x < 23; ++x) {
            std::array<std::int64_t, 4> out {};
            for (int c = 0; c < 4; ++c) {
                std::int64_t vertical = 0;
                for (std::int64_t j = -4; j <= 4; ++j) {
                    std::int64_t yy = std::clamp<std::int64_t>(y + j, 0, 16);
                    std::int64_t horizontal = 0;
                    for (std::int64_t i = -4; i <= 4; ++i)
                        horizontal += box[static_cast<std::size_t>(i + 4)] * lane(canvas, std::clamp<std::int64_t>(x + i, 0, 22), yy, c);
                    // Adding 8192 before the shift by 14 rounds to nearest. The row sum is rounded
                    // before it enters the column sum, and the expected bytes depend on that
                    // intermediate rounding.
                    vertical += box[static_cast<std::size_t>(j + 4)] * ((horizontal + 8192) >> 14);
                }
                out[c] = (vertical + 8192) >> 14;
            }
            Color expected { 0, 0, 0, 0 };
            // 128 is the smallest alpha lane that rounds to a visible alpha: (128 + 127) / 255 is
            // 1, while 127 gives 0. Below it the pixel is fully clear, which also avoids dividing
            // by a zero t.
            if (out[3] >= 128) {
                std::uint64_t t = static_cast<std::uint64_t>(std::min<std::int64_t>(out[3], 65025));
                // Divides the alpha back out with rounding. An opaque 200 has the lane 51000, and
                // 51000 * 255 / 65025 is 200 again.
                for (int c = 0; c < 3; ++c)
                    expected[c] = static_cast<std::uint8_t>(std::min<std::uint64_t>((static_cast<std::uint64_t>(std::max<std::int64_t>(out[c], 0)) * 255 + t / 2) / t, 255));
                expected[3] = static_cast<std::uint8_t>((t + 127) / 255);
            }
            ASSERT_EQ(fast.get(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)), expected) << x << "," << y;
        }
    EXPECT_NE(fast.data, slow.data); // the general path ran on a different kernel
}

TEST(RasterFilter, PointFilters)
{
    Canvas image = flat(3, 3, { 100, 100, 100, 255 });
    EXPECT_EQ(filtered(image, Sharpen { 50 }).data, image.data);
    image.set(1, 1, { 200, 200, 200, 255 });
    // The centre is brighter than its neighbours, so sharpening pushes it past the byte range and
    // it must stop at 255 instead of wrapping.
    EXPECT_EQ(filtered(image, Sharpen { 50 }).get(1, 1)[0], 255);
    Canvas one = flat(3, 3, { 100, 100, 100, 255 });
    one.set(1, 0, { 200, 200, 200, 255 });
    // One neighbour is 100 brighter than the centre, and 50 percent of that difference is taken
    // away: 100 - 50 = 50.
    EXPECT_EQ(filtered(one, Sharpen { 50 }).get(1, 1)[0], 50);

    Canvas grey = flat(4, 4, { 90, 90, 90, 77 });
    EXPECT_EQ(filtered(grey, EdgeDetect {}).get(2, 2), (Color { 0, 0, 0, 77 }));
    EXPECT_EQ(filtered(grey, Emboss {}).get(2, 2), (Color { 128, 128, 128, 77 }));

    Canvas speck = flat(5, 5, { 40, 40, 40, 255 });
    speck.set(2, 2, { 250, 0, 250, 255 });
    // The odd pixel is at most one of the nine samples in a window, so it can never be the median
    // and vanishes.
    EXPECT_EQ(filtered(speck, Median { 1 }).data, flat(5, 5, { 40, 40, 40, 255 }).data);
    // Channel 0 has to rise from 250 to the 255 limit, so these settings must not act as a no-op;
    // alpha stays as it was.
    Canvas sharpened = filtered(speck, UnsharpMask { 0, 100, 0 });
    EXPECT_EQ(sharpened.get(2, 2)[0], 255);
    EXPECT_EQ(sharpened.get(2, 2)[3], 255);
}

TEST(RasterFilter, MedianEqualsSorting)
{
    std::mt19937 random(11);
    Canvas canvas = Canvas::make(19, 13);
    // Just seven distinct values, 0 to 240 in steps of 40, give windows full of ties, which a
    // median built on counting or partial ordering has to resolve like a sort.
    for (auto& byte : canvas.data)
        byte = static_cast<std::uint8_t>(random() % 7 * 40);
    for (std::uint32_t r : { 1u, 2u, 3u }) {
        Canvas fast = filtered(canvas, Median { r });
        std::int32_t side = static_cast<std::int32_t>(r);
        for (std::int32_t y = 0; y < 13; ++y)
            for (std::int32_t x = 0; x < 19; ++x)
                for (int c = 0; c < 3; ++c) {
                    std::vector<int> values;
                    for (std::int32_t j = -side; j <= side; ++j)
                        for (std::int32_t i = -side; i <= side; ++i)
                            values.push_back(canvas.get_clamped(x + i, y + j)[c]);
                    // The window holds 9, 25 or 49 samples, an odd number, so the middle element
                    // is unique. Samples past the border repeat the edge pixel, and alpha is not
                    // compared.
                    std::sort(values.begin(), values.end());
                    ASSERT_EQ(fast.get(x, y)[c], values[values.size() / 2]) << r << " at " << x << "," << y;
                }
    }
}

TEST(RasterFilter, VignetteAndPixelate)
{
    Canvas white = flat(100, 100, { 255, 255, 255, 255 });
    Canvas darkened = filtered(white, Vignette { 100 });
    EXPECT_EQ(darkened.get(0, 0), (Color { 10, 10, 10, 255 }));
    EXPECT_EQ(darkened.get(50, 50), (Color { 255, 255, 255, 255 }));
    // A negative amount moves the corner towards white. At -100 black gains 244 of the 255
    // possible; at -50 the value 100 gains 74 of 155, about half that share.
    EXPECT_EQ(filtered(flat(100, 100, { 0, 0, 0, 255 }), Vignette { -100 }).get(0, 0)[0], 244);
    EXPECT_EQ(filtered(flat(100, 100, { 100, 100, 100, 255 }), Vignette { -50 }).get(0, 0)[0], 174);

    Canvas mixed = Canvas::make(2, 1);
    mixed.set(0, 0, { 10, 20, 30, 255 });
    mixed.set(1, 0, { 90, 80, 70, 0 });
    Canvas same = filtered(mixed, Pixelate { 1 });
    EXPECT_EQ(same.get(0, 0), (Color { 10, 20, 30, 255 }));
    // Even a block of one pixel goes through the alpha-weighted average, so the colour of a clear
    // pixel is lost.
    EXPECT_EQ(same.get(1, 0), (Color { 0, 0, 0, 0 }));
    Canvas faint = flat(2, 2, { 200, 200, 200, 0 });
    faint.set(0, 0, { 200, 200, 200, 1 });
    EXPECT_EQ(filtered(faint, Pixelate { 2 }).get(0, 0), (Color { 0, 0, 0, 0 })); // average alpha below 128/255
}

TEST(RasterFilter, Masks)
{
    Canvas canvas = flat(12, 12, { 0, 0, 0, 255 });
    canvas.set(5, 5, { 255, 255, 255, 255 });
    Canvas before = canvas;
    Mask mask = Mask::make(12, 12);
    EXPECT_FALSE(apply(canvas, BoxBlur { 1 }, &mask));
    mask.data[5 * 12 + 4] = 255;
    mask.data[5 * 12 + 5] = 128;
    auto rect = apply(canvas, BoxBlur { 1 }, &mask);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->w, 2u);
    // Computed from the saved copy, because canvas has already been changed by apply.
    Canvas whole = filtered(before, BoxBlur { 1 }); // the margin gives true neighbours
    EXPECT_EQ(canvas.get(4, 5), whole.get(4, 5));
    Color f = whole.get(5, 5);
    // Mask value 128 mixes 128 parts of the blurred pixel with 127 parts of the old 255, rounded.
    // The blur leaves 28 here, so (28 * 128 + 255 * 127 + 127) / 255 = 141.
    EXPECT_EQ(canvas.get(5, 5)[0], (f[0] * 128 + 255 * 127 + 127) / 255);
    EXPECT_EQ(canvas.get(6, 5), before.get(6, 5)); // outside the mask's bounds: untouched
}

} // namespace
} // namespace hv::raster::filter
