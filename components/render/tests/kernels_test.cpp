/*
 * Checks the pixel kernels for rounded coverage, distance to a polyline, box blur and shadow
 * masks. Tables hold values that can be worked out by hand, while broader inputs go through slower
 * reference code, such as wide_corner_coverage and reference_shadow_mask, and must give equal
 * results. Coverage samples and path queries are measured in eighths of a pixel, which keeps them
 * whole numbers. The random tests use fixed seeds, so a failing input comes back on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "hv/render/kernels.hpp"

namespace hv::render {
namespace {

// An expected value of n samples out of 16 is written as (n * 255 + 8) / 16, which rounds to
// nearest: 10 samples give 2558 / 16 = 159 and 6 give 1538 / 16 = 96. Pixel positions are signed
// because pixels outside the shape may be asked for, and those have coverage 0.
TEST(RoundedCoverage, Table)
{
    struct Case {
        const char* name;
        std::int64_t x, y;
        std::uint32_t width, height, radius;
        int expected;
    };
    static constexpr Case cases[] = {
        { "radius 0 is square", 0, 0, 10, 10, 0, 255 },
        { "left of the rectangle", -1, 0, 10, 10, 3, 0 },
        { "below the rectangle", 0, 10, 10, 10, 3, 0 },
        { "vertical band", 5, 0, 10, 10, 3, 255 },
        { "horizontal band", 0, 5, 10, 10, 3, 255 },
        // Corner pixel of radius 5: samples (i, j) with (40 - i)^2 + (40 - j)^2 <= 1600
        // for i, j in {1, 3, 5, 7}: none, since the closest is 33^2 * 2 = 2178.
        { "outermost corner pixel", 0, 0, 10, 10, 5, 0 },
        // Pixel (1, 1): 10 of its samples lie within the arc, such as (40-15)^2 * 2 = 1250;
        // (40-9)^2 * 2 = 1922 does not.
        { "partly covered corner pixel", 1, 1, 10, 10, 5, (10 * 255 + 8) / 16 },
        // Radius 100 clamps to 2: 6 of the corner pixel's samples lie within 16 eighths.
        { "radius clamped to half the width", 0, 0, 4, 10, 100, (6 * 255 + 8) / 16 },
        { "clamped radius keeps the band", 1, 2, 4, 10, 100, 255 },
        { "empty rectangle", 0, 0, 0, 0, 0, 0 },
        { "huge radius corner stays exact", 0, 0, 4'000'000'000u, 4'000'000'000u, 2'000'000'000u, 0 },
        { "huge radius inside the arc", 600'000'000, 600'000'000, 4'000'000'000u, 4'000'000'000u, 2'000'000'000u, 255 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rounded_coverage(c.x, c.y, c.width, c.height, c.radius), c.expected);
    }
}

TEST(RoundedCoverage, PartialCornerCountsSamples)
{
    // Pixel (1, 1) of radius 5: count the samples by the rule directly.
    int inside = 0;
    for (int j : { 1, 3, 5, 7 })
        for (int i : { 1, 3, 5, 7 }) {
            // The arc's centre is 5 pixels or 40 eighths in, and pixel 1 starts at 8 eighths, so
            // the distances on each axis are 31, 29, 27 and 25. The pair 31 and 25 gives 1586 and
            // counts; 31 and 27 gives 1690 and does not.
            const int dx = 40 - (8 + i), dy = 40 - (8 + j);
            inside += dx * dx + dy * dy <= 1600;
        }
    EXPECT_EQ(inside, 10);
    // Radius 2 of a 4-wide box clamps exactly like radius 100.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(rounded_coverage(x, y, 4, 10, 100), rounded_coverage(x, y, 4, 10, 2));
}

// The coverage rule computed with 128-bit squares for every input, the reference for the
// 64-bit arithmetic the kernel uses where it suffices.
int wide_corner_coverage(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, std::int64_t r)
{
    int inside = 0;
    // The radius in eighths still fits 64 bits for the radii used here, up to 2^31. It is the
    // square, up to 2^68, that needs the wider type.
    const i128 limit = i128(8 * r) * (8 * r);
    for (int j = 1; j < 8; j += 2)
        for (int i = 1; i < 8; i += 2) {
            const i128 sy = 8 * i128(y) + j, sx = 8 * i128(x) + i;
            // Each distance runs to the rectangle inset by r on every side, and is 0 for a sample
            // between the corner centres on that axis. For r = 5, w = 10 and x = 1, the sample i =
            // 7 sits at 15, so dx is 40 - 15 = 25.
            const i128 dy = std::max({ i128(0), 8 * i128(r) - sy, sy - 8 * (i128(h) - r) });
            const i128 dx = std::max({ i128(0), 8 * i128(r) - sx, sx - 8 * (i128(w) - r) });
            if (dx * dx + dy * dy <= limit)
                ++inside;
        }
    return (inside * 255 + 8) / 16;
}

TEST(RoundedCoverage, CornerPixelsMatchTheWideRuleOnRandomInputs)
{
    std::mt19937_64 random(11);
    for (int round = 0; round < 200000; ++round) {
        // Small shapes, and shapes around the largest radius the narrow arithmetic takes.
        const int scale = int(random() % 3);
        // The three ranges give sides of up to 40, 2^28 and 2^32. With r at half a side, (8 * r)^2
        // reaches 2^60 in the middle range, which fits 64 bits, and 2^68 in the last, which does
        // not.
        const std::int64_t base = scale == 0 ? 40 : scale == 1 ? (std::int64_t(1) << 27) : (std::int64_t(1) << 31);
        const std::int64_t w = 1 + std::int64_t(random() % std::uint64_t(base)) + (scale == 0 ? 0 : base);
        const std::int64_t h = 1 + std::int64_t(random() % std::uint64_t(base)) + (scale == 0 ? 0 : base);
        // The radius is drawn from 0 to half the shorter side because wide_corner_coverage does
        // not clamp it.
        const std::int64_t r = std::int64_t(random() % std::uint64_t(std::min(w, h) / 2 + 1));
        // Pixels near the corners, where the samples straddle the arcs.
        auto near = [&](std::int64_t side) {
            const std::int64_t reach = std::max<std::int64_t>(r, 1) + 2;
            // The offset runs from -1, one pixel outside, to max(r, 1), where the arc has ended.
            // The other branch mirrors it to the far side: -1 becomes side and 0 becomes side - 1.
            const std::int64_t offset = std::int64_t(random() % std::uint64_t(reach)) - 1;
            return random() % 2 == 0 ? offset : side - 1 - offset;
        };
        const std::int64_t x = near(w), y = near(h);
        ASSERT_EQ(int(rounded_corner_coverage(x, y, w, h, r)), wide_corner_coverage(x, y, w, h, r))
            << x << "," << y << " " << w << "x" << h << " r " << r;
    }
}

using Points = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Path points are whole units, while the query and the threshold are in eighths; a distance equal
// to the threshold is near. A query 3 and 4 eighths from (1, 1) is 5 away, so 5 accepts it and 4
// does not. In the polyline rows (40, 40) is 40 from both drawn sides but lies on the closing
// diagonal. The last query lies exactly on its segment, whose squared length of about 10^21 is
// beyond 64 bits.
TEST(NearPath, Table)
{
    struct Case {
        const char* name;
        Points points;
        bool closed;
        i128 px, py, threshold;
        bool expected;
    };
    const Case cases[] = {
        { "one point never near", { { 1, 1 } }, false, 8, 8, 100, false },
        { "equal points measure to the point", { { 1, 1 }, { 1, 1 } }, false, 8 + 3, 8 + 4, 5, true },
        { "equal points just too far", { { 1, 1 }, { 1, 1 } }, false, 8 + 3, 8 + 4, 4, false },
        { "perpendicular distance", { { 0, 0 }, { 10, 0 } }, false, 40, 6, 6, true },
        { "perpendicular just too far", { { 0, 0 }, { 10, 0 } }, false, 40, 7, 6, false },
        { "before the start measures to A", { { 0, 0 }, { 10, 0 } }, false, -3, 4, 5, true },
        { "past the end measures to B", { { 0, 0 }, { 10, 0 } }, false, 83, 4, 4, false },
        { "open polyline skips the closing segment", { { 0, 0 }, { 10, 0 }, { 10, 10 } }, false, 40, 40, 2, false },
        { "closed polyline tests it", { { 0, 0 }, { 10, 0 }, { 10, 10 } }, true, 40, 40, 2, true },
        { "huge coordinates stay exact", { { -2'000'000'000, 0 }, { 2'000'000'000, 1 } }, false, 0, 4, 4, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(near_path(c.px, c.py, c.points, c.closed, c.threshold), c.expected);
    }
}

// The output starts as 0xAA so that a byte the kernel leaves unwritten shows up as a difference
// instead of passing for a plausible 0.
std::vector<std::uint8_t> blur(const std::vector<std::uint8_t>& source, std::uint32_t w, std::uint32_t h, std::uint32_t r, bool horizontal)
{
    std::vector<std::uint8_t> out(source.size(), 0xAA);
    box_blur_rgb(source, out, w, h, r, horizontal);
    return out;
}

TEST(BoxBlur, RadiusZeroCopiesAndSinglePixelStays)
{
    std::vector<std::uint8_t> image;
    for (int i = 0; i < 4 * 3 * 3; ++i)
        image.push_back(std::uint8_t(i * 7));
    EXPECT_EQ(blur(image, 4, 3, 0, true), image);
    EXPECT_EQ(blur(image, 4, 3, 0, false), image);
    const std::vector<std::uint8_t> pixel { 10, 200, 33 };
    // With the ends clamped, a lone pixel fills its whole window, however wide: for radius 5, (11
    // * 200 + 5) / 11 is 200 again.
    EXPECT_EQ(blur(pixel, 1, 1, 5, true), pixel);
    EXPECT_EQ(blur(pixel, 1, 1, 7, false), pixel);
}

TEST(BoxBlur, ClampsAtTheEnds)
{
    // One row of values 0, 30, 90 (red only), radius 1: windows [0,0,30], [0,30,90], [30,90,90].
    const std::vector<std::uint8_t> row { 0, 1, 2, 30, 1, 2, 90, 1, 2 };
    const auto out = blur(row, 3, 1, 1, true);
    EXPECT_EQ(out[0], (0 + 0 + 30 + 1) / 3);
    EXPECT_EQ(out[3], (0 + 30 + 90 + 1) / 3);
    EXPECT_EQ(out[6], (30 + 90 + 90 + 1) / 3);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[8], 2);
    // The same values down a column blur the same way.
    const auto column = blur(row, 1, 3, 1, false);
    // One column of three pixels has the same byte layout as one row of three, so the whole
    // buffers can be compared.
    EXPECT_EQ(column, out);
}

TEST(BoxBlur, MatchesTheMovingAverageOnEveryChannel)
{
    const std::uint32_t w = 7, h = 5;
    std::vector<std::uint8_t> image(w * h * 3);
    std::uint32_t state = 12345;
    for (auto& byte : image) {
        state = state * 1'103'515'245u + 12'345u;
        byte = std::uint8_t(state >> 24);
    }
    // Radii 9 and 600 exceed both sides of the 7 x 5 image, so every window runs past both ends at
    // once.
    for (std::uint32_t radius : { 1u, 2u, 4u, 9u, 600u })
        for (bool horizontal : { true, false }) {
            SCOPED_TRACE(radius * 2 + horizontal);
            const auto got = blur(image, w, h, radius, horizontal);
            for (std::uint32_t y = 0; y < h; ++y)
                for (std::uint32_t x = 0; x < w; ++x)
                    for (std::uint32_t c = 0; c < 3; ++c) {
                        std::uint32_t sum = 0;
                        for (int k = -int(radius); k <= int(radius); ++k) {
                            const int xx = horizontal ? std::clamp(int(x) + k, 0, int(w) - 1) : int(x);
                            const int yy = horizontal ? int(y) : std::clamp(int(y) + k, 0, int(h) - 1);
                            sum += image[(yy * w + xx) * 3 + c];
                        }
                        // The divisor is odd, so adding radius rounds to nearest. The largest sum,
                        // 1201 * 255 = 306,255, fits easily.
                        EXPECT_EQ(got[(y * w + x) * 3 + c], (sum + radius) / (2 * radius + 1));
                    }
        }
}

TEST(ShadowMask, BlurZeroIsThePlainShape)
{
    const Mask mask = build_shadow_mask(6, 4, 2, 0);
    ASSERT_EQ(mask.coverage.size(), 24u);
    EXPECT_TRUE(mask.color_layer.empty());
    EXPECT_TRUE(mask.spans.empty());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(mask.coverage[y * 6 + x], rounded_coverage(x, y, 6, 4, 2));
}

TEST(ShadowMask, BlurFadesTowardsTheBorder)
{
    // Blur 3: an inner 4x4 square inside a 10x10 mask, blurred by radius 1 with zeros
    // outside. Reproduce it from the rule with a plain reference.
    const std::uint32_t n = 10, b = 3, r = 1;
    std::vector<int> ref(n * n);
    for (std::uint32_t y = 0; y < n; ++y)
        for (std::uint32_t x = 0; x < n; ++x)
            ref[y * n + x] = rounded_coverage(std::int64_t(x) - b, std::int64_t(y) - b, 4, 4, 0);
    for (int repetition = 0; repetition < 3; ++repetition)
        for (bool horizontal : { true, false }) {
            // Each pass needs its own output, since writing into ref would feed blurred neighbours
            // back into the window. Values are rounded after every pass, so the order of the
            // passes can affect the bytes.
            std::vector<int> next(ref.size());
            for (std::uint32_t y = 0; y < n; ++y)
                for (std::uint32_t x = 0; x < n; ++x) {
                    int sum = 0;
                    for (int k = -int(r); k <= int(r); ++k) {
                        const int xx = int(x) + (horizontal ? k : 0), yy = int(y) + (horizontal ? 0 : k);
                        // Positions outside are left out of the sum while the divisor stays 3, so
                        // they count as 0. box_blur_rgb repeats the end pixel instead.
                        if (xx >= 0 && yy >= 0 && xx < int(n) && yy < int(n))
                            sum += ref[yy * n + xx];
                    }
                    next[y * n + x] = (sum + int(r)) / int(2 * r + 1);
                }
            ref = next;
        }
    const Mask mask = build_shadow_mask(n, n, 0, b);
    for (std::size_t i = 0; i < ref.size(); ++i)
        EXPECT_EQ(mask.coverage[i], ref[i]) << i;
    // Towards the corner only one non-zero value reaches each window, so over the six passes 255
    // becomes 85, 28, 9, 3, 1 and at last (1 + 1) / 3 = 0.
    EXPECT_EQ(mask.coverage[0], 0);
    EXPECT_GT(mask.coverage[5 * n + 5], mask.coverage[5 * n + 1]);
    EXPECT_GT(mask.coverage[5 * n + 1], 0);
}

// The straightforward shadow build the painter's faster one must equal byte for byte:
// every pixel sampled, then three horizontal and vertical passes, each a running sum
// along one line at a time with positions outside the line counting as 0.
std::vector<std::uint8_t> reference_shadow_mask(std::uint32_t width, std::uint32_t height, std::uint32_t radius,
    std::uint32_t blur)
{
    std::vector<std::uint8_t> coverage(std::size_t(width) * height);
    // The margins are taken off only when they fit, as the unsigned difference would wrap: width 9
    // with blur 5 gives an inner width of 0. Comparing in 64 bits keeps the doubled blur from
    // overflowing.
    const std::uint32_t inner_width = width > 2 * std::uint64_t(blur) ? width - 2 * blur : 0;
    const std::uint32_t inner_height = height > 2 * std::uint64_t(blur) ? height - 2 * blur : 0;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            coverage[std::size_t(y) * width + x] = rounded_coverage(
                std::int64_t(x) - blur, std::int64_t(y) - blur, inner_width, inner_height, radius);
    if (blur == 0 || width == 0 || height == 0)
        return coverage;
    auto pass = [&](const std::vector<std::uint8_t>& source, std::vector<std::uint8_t>& destination,
                    std::uint32_t r, bool horizontal) {
        // One loop serves both directions. For a 31 x 24 mask the horizontal pass has 24 lines of
        // 31 bytes with step 1, the vertical one 31 lines of 24 bytes with step 31.
        const std::size_t lines = horizontal ? height : width;
        const std::int64_t n = horizontal ? width : height;
        const std::size_t step = horizontal ? 1 : width;
        const std::size_t line_step = horizontal ? width : 1;
        for (std::size_t line = 0; line < lines; ++line) {
            const std::size_t base = line * line_step;
            auto at = [&](std::int64_t k) -> std::uint64_t {
                return k < 0 || k >= n ? 0 : source[base + std::size_t(k) * step];
            };
            std::uint64_t sum = 0;
            for (std::int64_t k = -std::int64_t(r); k <= std::int64_t(r); ++k)
                sum += at(k);
            for (std::int64_t k = 0; k < n; ++k) {
                destination[base + std::size_t(k) * step] = std::uint8_t((sum + r) / (2 * r + 1));
                // The entering value is added before the leaving one is taken off, so the unsigned
                // sum never dips below 0. With r = 1, moving from k = 2 to 3 adds position 4 and
                // drops position 1.
                sum += at(k + r + 1);
                sum -= at(k - r);
            }
        }
    };
    // Rounding up makes three passes reach at least as far as the blur: 9 gives r = 3, and 128
    // gives 43, a reach of 129.
    const std::uint32_t r = (blur + 2) / 3;
    std::vector<std::uint8_t> scratch(coverage.size());
    for (int repetition = 0; repetition < 3; ++repetition) {
        pass(coverage, scratch, r, true);
        pass(scratch, coverage, r, false);
    }
    return coverage;
}

TEST(ShadowMask, EqualsTheStraightforwardBuild)
{
    struct Case {
        const char* name;
        std::uint32_t width, height, radius, blur;
    };
    // The rows cover the ways the inner shape can shrink: 9 - 2 * 5 leaves nothing, 300 x 290 with
    // blur 128 leaves 44 x 34, and the 34 x 6 shape left of 40 x 12 limits radius 100 to 3.
    static constexpr Case cases[] = {
        { "empty", 0, 7, 3, 4 },
        { "one pixel", 1, 1, 0, 1 },
        { "all blur", 9, 9, 2, 5 },
        { "odd and even sides", 31, 24, 6, 9 },
        { "radius past half", 40, 12, 100, 3 },
        { "widest blur", 300, 290, 12, 128 },
        { "blur beyond the shape", 20, 300, 4, 128 },
        { "a window's shadow", 420, 310, 8, 24 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(build_shadow_mask(c.width, c.height, c.radius, c.blur).coverage,
            reference_shadow_mask(c.width, c.height, c.radius, c.blur));
    }
    std::mt19937 random(44);
    for (int trial = 0; trial < 300; ++trial) {
        // Sides start at 0 and can be less than twice the blur, so empty masks and masks without
        // an inner shape come up too.
        const std::uint32_t width = random() % 90, height = random() % 90;
        const std::uint32_t radius = random() % 40, blur = random() % (max_shadow_blur + 1);
        SCOPED_TRACE(testing::Message() << width << "x" << height << " radius " << radius << " blur " << blur);
        ASSERT_EQ(build_shadow_mask(width, height, radius, blur).coverage,
            reference_shadow_mask(width, height, radius, blur));
    }
}

} // namespace
} // namespace hv::render
