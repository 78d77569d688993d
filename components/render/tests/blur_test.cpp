/*
 * Holds the fast blur code to a slow, plain moving average, byte for byte and with no tolerance.
 * The checks build on each other: first the division that turns a window sum into a mean, then one
 * pass, then the full run of six passes, and last a backdrop painted by the renderer. Most
 * pictures, radii and areas are drawn from generators with fixed seeds, so a failing round comes
 * back on the next run, and the trace names its size and radius.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "blur.hpp"
#include "hv/render/kernels.hpp"
#include "hv/render/renderer.hpp"
#include "pixel.hpp"

namespace hv::render {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The straightforward moving average, the rule the fast passes must reproduce: every
// output byte sums its window, positions past a line's ends clamped to the end pixel.
Bytes reference_pass(const Bytes& source, std::uint32_t width, std::uint32_t height, std::uint32_t radius, bool horizontal)
{
    Bytes out(source.size());
    // Signed on purpose: x + k goes below zero near the left edge and has to stay negative until
    // it is clamped.
    const std::int64_t r = radius;
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                std::uint64_t sum = 0;
                for (std::int64_t k = -r; k <= r; ++k) {
                    const std::int64_t sx = horizontal ? std::clamp<std::int64_t>(x + k, 0, width - 1) : x;
                    const std::int64_t sy = horizontal ? y : std::clamp<std::int64_t>(y + k, 0, height - 1);
                    sum += source[std::size_t((sy * width + sx) * 3 + c)];
                }
                // The divisor is odd, so adding radius before dividing rounds to the nearest
                // value. With radius 1 and a line of 10, 20, 40, the first pixel sums 10 + 10 + 20
                // = 40 and gives 41 / 3 = 13, the middle one gives 71 / 3 = 23 and the last 101 /
                // 3 = 33.
                out[std::size_t((y * width + x) * 3 + c)] = std::uint8_t((sum + radius) / (2 * radius + 1));
            }
    return out;
}

TEST(BlurDivider, EveryWindowSumOfEveryRadius)
{
    for (std::uint32_t radius = 1; radius <= max_fast_blur_radius; ++radius) {
        const BlurDivider divider = blur_divider(radius);
        const std::uint32_t divisor = 2 * radius + 1;
        // A window of all 255 gives the largest possible sum, 255 times the divisor, so this
        // covers each sum a pass can produce: 0 to 765 for radius 1. The first wrong mean ends the
        // test.
        for (std::uint32_t sum = 0; sum <= 255 * divisor; ++sum)
            if (divider.mean(sum) != (sum + radius) / divisor)
                FAIL() << "radius " << radius << " sum " << sum;
    }
}

// Three bytes a pixel with no padding between rows, so rgb must hold width * height * 3 bytes.
struct Picture {
    std::uint32_t width, height;
    Bytes rgb;
};

// Random pictures, often of long runs of 0 and 255 so that window sums reach their
// extremes, in sizes from one pixel to a few dozen either way.
Picture random_picture(std::mt19937& random)
{
    Picture picture;
    picture.width = std::uniform_int_distribution<std::uint32_t>(1, 45)(random);
    picture.height = std::uniform_int_distribution<std::uint32_t>(1, 45)(random);
    picture.rgb.resize(std::size_t(picture.width) * picture.height * 3);
    const int style = std::uniform_int_distribution<int>(0, 2)(random);
    for (auto& byte : picture.rgb) {
        const std::uint32_t n = random();
        // Style 0 gives any byte, style 1 gives 255 three times in four, and style 2 gives 0 or
        // 255 with even chances. The draw is made for each byte, so the three channels differ and
        // a mix-up between them shows.
        byte = style == 0 ? std::uint8_t(n) : style == 1 ? std::uint8_t(n % 4 == 0 ? 0 : 255) : std::uint8_t(n % 2 * 255);
    }
    return picture;
}

BlurArea random_area(std::mt19937& random, std::uint32_t width, std::uint32_t height)
{
    // The ranges include width and height themselves because an area's far edges are exclusive.
    // Draws of 7 and 3 become columns 3 to 6, and two equal draws give an empty area, which the
    // blur code must accept too.
    std::uniform_int_distribution<std::uint32_t> column(0, width), row(0, height);
    std::uint32_t x0 = column(random), x1 = column(random), y0 = row(random), y1 = row(random);
    return { std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1) };
}

// Near edges belong to the area, far edges do not.
bool inside(const BlurArea& area, std::uint32_t x, std::uint32_t y)
{
    return x >= area.x0 && x < area.x1 && y >= area.y0 && y < area.y1;
}

// Never returns 0, so a test that wants the radius without any blur has to add it. The radius is
// drawn without regard to the picture's size, so a window can be wider than the whole picture.
std::uint32_t random_radius(std::mt19937& random)
{
    // Small radii most often, up to the largest fast one.
    return random() % 3 == 0 ? std::uniform_int_distribution<std::uint32_t>(1, max_fast_blur_radius)(random)
                             : std::uniform_int_distribution<std::uint32_t>(1, 12)(random);
}

TEST(FastBlurPass, MatchesTheStraightforwardPassOnRandomPictures)
{
    std::mt19937 random(42);
    for (int round = 0; round < 400; ++round) {
        const Picture picture = random_picture(random);
        const std::uint32_t radius = random_radius(random);
        // Even rounds blur along rows and odd ones along columns, 200 of each.
        const bool horizontal = round % 2 == 0;
        SCOPED_TRACE(::testing::Message() << "round " << round << " " << picture.width << "x" << picture.height
                                          << " radius " << radius << (horizontal ? " horizontal" : " vertical"));
        const Bytes expected = reference_pass(picture.rgb, picture.width, picture.height, radius, horizontal);
        // Filled with a marker value rather than zeros, so a byte the pass forgets to write does
        // not pass for a correct black one.
        Bytes whole(picture.rgb.size(), 0xAA);
        box_blur_rgb(picture.rgb, whole, picture.width, picture.height, radius, horizontal);
        ASSERT_EQ(whole, expected);
        // A part of the picture: exactly its pixels are written, as the whole pass has them.
        const BlurArea area = random_area(random, picture.width, picture.height);
        Bytes part(picture.rgb.size(), 0xAA);
        fast_blur_pass(picture.rgb, part, picture.width, picture.height, radius, horizontal, area);
        for (std::uint32_t y = 0; y < picture.height; ++y)
            for (std::uint32_t x = 0; x < picture.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    const std::size_t at = (std::size_t(y) * picture.width + x) * 3 + c;
                    // Checks both sides of the border: inside the area the bytes must equal those
                    // of a whole pass, with windows still reading source pixels outside the area,
                    // and outside it the marker must be untouched.
                    ASSERT_EQ(part[at], inside(area, x, y) ? expected[at] : 0xAA) << x << "," << y;
                }
    }
}

TEST(BlurThreeTimes, MatchesSixWholePassesInsideTheKeptArea)
{
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const Picture picture = random_picture(random);
        // Every tenth round uses radius 0, for which the picture must come back unchanged;
        // expected then stays a plain copy of the input.
        const std::uint32_t radius = round % 10 == 0 ? 0 : random_radius(random);
        const BlurArea keep = random_area(random, picture.width, picture.height);
        SCOPED_TRACE(::testing::Message() << "round " << round << " " << picture.width << "x" << picture.height
                                          << " radius " << radius);
        Bytes expected = picture.rgb;
        if (radius != 0)
            for (int repetition = 0; repetition < 3; ++repetition)
                for (bool horizontal : { true, false })
                    expected = reference_pass(expected, picture.width, picture.height, radius, horizontal);
        Bytes got = picture.rgb;
        Bytes scratch(got.size());
        // Blurs got in place, with a scratch buffer of the same size. Only the kept area is
        // compared afterwards; what the call leaves in the other pixels is not checked, and an
        // empty area just has to get through the call.
        blur_rgb_three_times(got, scratch, picture.width, picture.height, radius, keep);
        for (std::uint32_t y = keep.y0; y < keep.y1; ++y)
            for (std::uint32_t x = keep.x0; x < keep.x1; ++x)
                for (int c = 0; c < 3; ++c) {
                    const std::size_t at = (std::size_t(y) * picture.width + x) * 3 + c;
                    ASSERT_EQ(got[at], expected[at]) << x << "," << y;
                }
    }
}

TEST(BlurThreeTimes, RadiiPastTheFastOnesTakeThePlainPasses)
{
    const Picture picture { 9, 4, Bytes(9 * 4 * 3) };
    Bytes rgb = picture.rgb;
    // Wraps at 256, so the eighth byte is 259 - 256 = 3 and neighbouring values jump.
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = std::uint8_t(i * 37);
    Bytes expected = rgb;
    for (int repetition = 0; repetition < 3; ++repetition)
        for (bool horizontal : { true, false })
            expected = reference_pass(expected, 9, 4, 70, horizontal);
    Bytes scratch(rgb.size());
    // A radius of 70 makes a window of 141 positions on a picture 9 wide and 4 high, so most of
    // every sum is repeated edge pixels. The kept area is the whole picture, which is why all the
    // bytes can be compared.
    blur_rgb_three_times(rgb, scratch, 9, 4, 70, BlurArea { 0, 0, 9, 4 });
    EXPECT_EQ(rgb, expected);
}

// A backdrop paints, under its rounded shape, the frame around it blurred: its bounds
// within the frame widened by three times its blur (at most 48) and cut to the frame,
// copied and put through six whole passes. Painted here against that rule worked out
// the long way, for backdrops cut by each edge of the frame and blurs past the frame.
TEST(BackdropPaint, MatchesTheWholeReachBlurredTheLongWay)
{
    struct Case {
        scene::Rect bounds;
        std::uint32_t radius, blur;
        std::uint8_t opacity;
    };
    // In order: a pane well inside the frame, one cut by the left edge, one cut by the top, right
    // and bottom with square corners and partial opacity, one whose blur of 60 is above the limit
    // of 48, and one as large as the frame.
    const Case cases[] = {
        { { 9, 7, 20, 15 }, 5, 2, 255 },
        { { -5, 3, 30, 20 }, 6, 7, 255 },
        { { 14, -9, 40, 50 }, 0, 3, 200 },
        { { 3, 4, 12, 9 }, 4, 60, 255 },
        { { 0, 0, 40, 32 }, 9, 1, 255 },
    };
    constexpr std::uint32_t width = 40, height = 32;
    std::mt19937 random(5);
    scene::Image picture { width, height, {} };
    // Opaque noise over the whole frame: the background never shows, and a patch taken from a
    // place one pixel off would give other values.
    for (std::uint32_t i = 0; i < width * height; ++i)
        picture.rgba.insert(picture.rgba.end(), { std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()), 255 });
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bounds.x << "," << c.bounds.y << " blur " << c.blur);
        scene::Scene s;
        s.width = width;
        s.height = height;
        s.background = { 0, 0, 0, 255 };
        scene::Node below;
        below.id = 1;
        below.bounds = { 0, 0, width, height };
        below.primitive.value = picture;
        s.nodes.push_back(below);
        // Rendered before the pane joins the scene, so this frame holds exactly what the backdrop
        // has beneath it. The pane must not be added earlier.
        Renderer under;
        under.render_full(s);
        scene::Node pane;
        pane.id = 2;
        pane.bounds = c.bounds;
        pane.opacity = c.opacity;
        pane.primitive.value = scene::Backdrop { c.radius, c.blur };
        s.nodes.push_back(pane);
        Renderer painted;
        painted.render_full(s);

        // Three passes in a direction reach r pixels each, so a painted pixel depends on pixels up
        // to 3r away. In the first case r is 2 and the reach 6: the patch runs from column 3 to 35
        // and from row 1 to 28, which makes it 32 by 27.
        const std::int64_t r = std::min<std::uint32_t>(c.blur, 48), reach = 3 * r;
        const std::int64_t left = std::max<std::int64_t>(std::max<std::int64_t>(c.bounds.x, 0) - reach, 0);
        const std::int64_t top = std::max<std::int64_t>(std::max<std::int64_t>(c.bounds.y, 0) - reach, 0);
        const std::int64_t right = std::min<std::int64_t>(std::min<std::int64_t>(c.bounds.right(), width) + reach, width);
        const std::int64_t bottom = std::min<std::int64_t>(std::min<std::int64_t>(c.bounds.bottom(), height) + reach, height);
        const auto patch_width = std::uint32_t(right - left), patch_height = std::uint32_t(bottom - top);
        // Takes red, green and blue from the four-byte frame and leaves alpha out, since
        // reference_pass works on three bytes a pixel.
        Bytes patch;
        for (std::int64_t y = top; y < bottom; ++y)
            for (std::int64_t x = left; x < right; ++x)
                for (int k = 0; k < 3; ++k)
                    patch.push_back(under.frame()[std::size_t((y * width + x) * 4 + k)]);
        for (int repetition = 0; repetition < 3; ++repetition)
            for (bool horizontal : { true, false })
                patch = reference_pass(patch, patch_width, patch_height, std::uint32_t(r), horizontal);
        // Starts from the frame without the pane, so the final comparison also catches paint that
        // lands outside the bounds.
        std::vector<std::uint8_t> expected = under.frame();
        for (std::int64_t y = std::max<std::int64_t>(c.bounds.y, 0); y < std::min<std::int64_t>(c.bounds.bottom(), height); ++y)
            for (std::int64_t x = std::max<std::int64_t>(c.bounds.x, 0); x < std::min<std::int64_t>(c.bounds.right(), width); ++x) {
                // Measured from the pane's own corner even when that lies outside the frame. In
                // the second case column 0 is column 5 of the pane, so a cut edge does not get new
                // rounded corners.
                const std::uint32_t coverage
                    = rounded_coverage(x - c.bounds.x, y - c.bounds.y, c.bounds.width, c.bounds.height, c.radius);
                const std::uint8_t* p = &patch[std::size_t(((y - top) * patch_width + (x - left)) * 3)];
                // Coverage and opacity are first combined into one rounded byte and then scaled by
                // 255 for blend. Coverage 255 with opacity 200 gives (51000 + 127) / 255 = 200 and
                // a weight of 51000. Rounding at another step could shift a result by one and fail
                // the exact comparison.
                blend(&expected[std::size_t((y * width + x) * 4)], p[0], p[1], p[2], 255 * ((coverage * c.opacity + 127) / 255));
            }
        ASSERT_EQ(painted.frame(), expected);
    }
}

} // namespace
} // namespace hv::render
