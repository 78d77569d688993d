/*
 * Checks masks drawn as rectangles, ellipses, polygons and flood fills, together with their
 * bounds, JSON form and selection modes. Small masks are compared as hexadecimal pictures. Larger
 * ones are compared pixel by pixel with slow reference counters, which test 16 sample points per
 * pixel in integers and pass the count through one rounding step to get the expected byte. The
 * counters call nothing of the mask code, so a change of the sampling rule has to be made in them
 * too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hv/json/testing.hpp"
#include "hv/raster/mask.hpp"

namespace hv::raster {
namespace {

// Rows follow each other without padding. The row is widened before the multiplication so that
// large masks do not wrap in 32 bits. Nothing checks the range: x and y must lie inside the mask.
std::uint8_t at(const Mask& mask, std::uint32_t x, std::uint32_t y) { return mask.data[std::size_t(y) * mask.width + x]; }

// The mask as rows of hexadecimal bytes, for readable comparisons.
std::string picture(const Mask& mask)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (std::uint32_t y = 0; y < mask.height; ++y) {
        for (std::uint32_t x = 0; x < mask.width; ++x) {
            out += hex[at(mask, x, y) >> 4];
            out += hex[at(mask, x, y) & 15];
            // The blank goes between bytes, not after the last one, so expected pictures have no
            // trailing blanks.
            out += x + 1 < mask.width ? " " : "";
        }
        out += '\n';
    }
    return out;
}

// Inside samples of one pixel, counted straight from the written rule, with exact
// 128-bit products: the reference for the ellipse's per-row bounds.
unsigned ellipse_samples(const IRect& r, std::int64_t px, std::int64_t py)
{
    // The far edges are added as unsigned and turned back to signed, which keeps negative ones
    // negative: x -6 with width 3 gives -3, where a plain mixed sum would give 4294967293. The
    // edge itself must fit in 32 bits.
    std::int64_t x0 = r.x, y0 = r.y, x1 = std::int32_t(std::uint32_t(r.x) + r.w), y1 = std::int32_t(std::uint32_t(r.y) + r.h);
    // Sizes e and f are in sixteenths of a pixel. The centre cx, cy is doubled, so that an odd sum
    // of the edges needs no halving.
    __int128 e = 16 * x1 - 16 * x0, f = 16 * y1 - 16 * y0, cx = 16 * x0 + 16 * x1, cy = 16 * y0 + 16 * y1;
    unsigned n = 0;
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            // Twice the distance from the centre: samples sit at 2, 6, 10 and 14 sixteenths of the
            // pixel, doubled to 4, 12, 20 and 28.
            __int128 dx = 32 * px + 8 * a + 4 - cx, dy = 32 * py + 8 * b + 4 - cy;
            // The ellipse equation multiplied out, so nothing is divided or rounded; a point on
            // the curve counts as inside. For a 1 x 1 rectangle e = f = 16 and the offsets are
            // -12, -4, 4 and 12: a corner gives 144 + 144 = 288 against 256 and is outside, its
            // neighbour 144 + 16 = 160 is inside.
            n += (dx * f) * (dx * f) + (dy * e) * (dy * e) <= (e * f) * (e * f);
        }
    }
    return n;
}

// Even-odd count for one pixel: each edge passing to the right of a sample flips its state. Points
// are in sixteenths of a pixel, and the last one is joined to the first.
unsigned polygon_samples(const std::vector<SubPoint>& points, std::int64_t px, std::int64_t py)
{
    unsigned n = 0;
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            std::int64_t sx = 16 * px + 2 + 4 * a, sy = 16 * py + 2 + 4 * b;
            bool inside = false;
            for (std::size_t i = 0; i < points.size(); ++i) {
                auto [xa, ya] = points[i];
                auto [xb, yb] = points[(i + 1) % points.size()];
                // An edge counts when exactly one end lies below the sample's row. This skips
                // level edges, and a vertex at the sample's own height is counted once, not twice,
                // where two edges meet.
                if ((sy < ya) == (sy < yb))
                    continue;
                // Vertices of 10^12 give products near 10^24, far past 64 bits. The differences
                // themselves are still taken in 64 bits, which limits how far out a vertex may
                // lie.
                __int128 l = __int128(sx - xa) * (yb - ya), r = __int128(sy - ya) * (xb - xa);
                // Comparing the products avoids dividing by the edge's height; for an edge running
                // the other way that height is negative, so the comparison turns round. A sample
                // exactly on the edge does not flip, so a left edge takes its samples in and a
                // right edge leaves them out.
                inside ^= ya < yb ? l < r : r < l;
            }
            n += inside;
        }
    }
    return n;
}

// Rounds n * 255 / 16 to the nearest: 0 gives 0, 6 gives 96 (60 in hex), 12 gives 191 (bf) and 16
// gives 255.
std::uint8_t coverage(unsigned n) { return std::uint8_t((n * 255 + 8) >> 4); }

TEST(Mask, RectangleClips)
{
    EXPECT_EQ(picture(Mask::rect(4, 2, IRect { -5, 1, 10, 1 })), "00 00 00 00\nff ff ff ff\n");
    EXPECT_EQ(picture(Mask::rect(4, 2, IRect { 1, 0, 0, 2 })), "00 00 00 00\n00 00 00 00\n");
    EXPECT_EQ(picture(Mask::rect(4, 2, IRect { 2, -1, 9, 2 })), "00 00 ff ff\n00 00 00 00\n");
    EXPECT_EQ(picture(Mask::rect(4, 2, IRect { 9, 0, 2, 2 })), "00 00 00 00\n00 00 00 00\n");
    // The right edge, INT32_MAX + 2, does not fit in 32 signed bits; the result must still be
    // empty.
    EXPECT_EQ(picture(Mask::rect(4, 2, IRect { INT32_MAX, 0, 2, 2 })), "00 00 00 00\n00 00 00 00\n");
}

TEST(Mask, EllipseSamples)
{
    // One pixel: all samples but the four corners are inside.
    EXPECT_EQ(picture(Mask::ellipse(1, 1, IRect { 0, 0, 1, 1 })), "bf\n");
    EXPECT_EQ(picture(Mask::ellipse(3, 3, IRect { 1, 1, 1, 1 })), "00 00 00\n00 bf 00\n00 00 00\n");

    // 4 x 2: symmetric both ways.
    Mask wide = Mask::ellipse(4, 2, IRect { 0, 0, 4, 2 });
    // One comparison mirrors both axes at once, so each pixel is checked against the one opposite
    // the centre.
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(at(wide, x, y), at(wide, 3 - x, 1 - y));
    // Even the farthest sample of this pixel is inside: offsets -28 and -28 with e = 64, f = 32
    // give 4014080 against 2048 squared = 4194304. The corner pixel next to it is cut by the
    // curve.
    EXPECT_EQ(at(wide, 1, 0), 255);
    EXPECT_LT(at(wide, 0, 0), 255);
    EXPECT_GT(at(wide, 0, 0), 0);

    EXPECT_EQ(Mask::ellipse(4, 2, IRect { 0, 0, 0, 2 }).bounds(), std::nullopt);
    EXPECT_EQ(Mask::ellipse(4, 2, IRect { 0, 0, 4, 0 }).bounds(), std::nullopt);

    // Every pixel agrees with the written rule, for rectangles inside, across and well
    // beyond the canvas.
    const IRect rects[] = { { 3, 2, 17, 11 }, { -6, -3, 20, 9 }, { 5, 1, 2, 30 }, { -40000000, 4, 80000009, 7 },
        { 20, -3000000, 3, 6000011 } };
    for (const IRect& r : rects) {
        SCOPED_TRACE(::testing::Message() << r.x << "," << r.y << "," << r.w << "," << r.h);
        Mask mask = Mask::ellipse(24, 16, r);
        // Counting the differences gives one failure per rectangle instead of up to 384.
        int mismatches = 0;
        for (std::int64_t py = 0; py < 16; ++py) {
            for (std::int64_t px = 0; px < 24; ++px) {
                // The edges are summed in 64 bits here. Pixels outside the rectangle must be 0.
                bool in_rect = px >= r.x && py >= r.y && px < std::int64_t(r.x) + r.w && py < std::int64_t(r.y) + r.h;
                mismatches += at(mask, px, py) != (in_rect ? coverage(ellipse_samples(r, px, py)) : 0);
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
    // Ellipses whose products pass 128 bits. The canvas lies near the centre of the
    // first, deep inside it, so every pixel is fully covered; the second is two rows
    // high and near its centre covers those rows fully.
    Mask huge = Mask::ellipse(24, 16, IRect { -1000000000, -1000000000, 2000000011, 2000000003 });
    // The reference is no use here: e and f are about 3.2 * 10^10, so the square of e * f is near
    // 10^42, while a signed 128-bit value ends near 1.7 * 10^38.
    EXPECT_EQ(huge.data, Bytes(24 * 16, 255));
    Mask thin = Mask::ellipse(24, 16, IRect { -2000000000, 7, 4000000011, 2 });
    EXPECT_EQ(thin.bounds(), (IRect { 0, 7, 24, 2 }));
    // Bounds alone would also accept partly covered pixels. The outermost samples lie 28/32 of the
    // half height from the centre line, so both rows must be full.
    EXPECT_EQ(std::count(thin.data.begin(), thin.data.end(), 255), 2 * 24);
}

TEST(Mask, PolygonEvenOdd)
{
    // 64 sixteenths are 4 pixels, so the edges fall on pixel borders and no partial bytes appear.
    std::vector<SubPoint> square { { 0, 0 }, { 64, 0 }, { 64, 64 }, { 0, 64 } };
    Mask mask = Mask::polygon(6, 6, square);
    for (std::uint32_t y = 0; y < 6; ++y)
        for (std::uint32_t x = 0; x < 6; ++x)
            EXPECT_EQ(at(mask, x, y), (x < 4 && y < 4) ? 255 : 0) << x << "," << y;

    // Two points give one line run there and back, which encloses nothing.
    std::vector<SubPoint> two { { 0, 0 }, { 64, 64 } };
    EXPECT_EQ(Mask::polygon(6, 6, two).bounds(), std::nullopt);

    // Two squares as one polygon, the second inside the first: the doubly enclosed part
    // is left out (even-odd), as a pentagram's centre is.
    std::vector<SubPoint> nested { { 0, 0 }, { 96, 0 }, { 96, 96 }, { 0, 96 }, { 0, 0 }, { 32, 32 }, { 64, 32 },
        { 64, 64 }, { 32, 64 }, { 32, 32 } };
    // The path walks from (0, 0) to (32, 32) and, when it closes, back along the same line. The
    // two crossings of that bridge cancel, so it leaves no trace in the picture.
    EXPECT_EQ(picture(Mask::polygon(6, 6, nested)),
        "ff ff ff ff ff ff\n"
        "ff ff ff ff ff ff\n"
        "ff ff 00 00 ff ff\n"
        "ff ff 00 00 ff ff\n"
        "ff ff ff ff ff ff\n"
        "ff ff ff ff ff ff\n");
    std::vector<SubPoint> pentagram { { 80, 0 }, { 127, 152 }, { 3, 58 }, { 157, 58 }, { 33, 152 } };
    Mask star = Mask::polygon(10, 10, pentagram);
    EXPECT_EQ(at(star, 5, 5), 0); // the centre is enclosed twice

    // A bow tie crossing itself, and shapes partly off the canvas: every pixel agrees
    // with the written rule.
    const std::vector<SubPoint> shapes[] = {
        { { 0, 0 }, { 160, 100 }, { 160, 0 }, { 0, 100 } },
        { { -37, 5 }, { 203, 61 }, { 90, 190 }, { 41, -20 }, { 7, 130 } },
        { { 13, 13 }, { 14, 200 }, { 150, 14 } },
        { { 0, 0 }, { 1000000000000, 3 }, { 5, 1000000000000 } },
        pentagram,
    };
    for (const auto& shape : shapes) {
        Mask m = Mask::polygon(12, 10, shape);
        int mismatches = 0;
        for (std::int64_t py = 0; py < 10; ++py)
            for (std::int64_t px = 0; px < 12; ++px)
                mismatches += at(m, px, py) != coverage(polygon_samples(shape, px, py));
        EXPECT_EQ(mismatches, 0);
    }
    Mask bow = Mask::polygon(12, 10, shapes[0]);
    // Fixed pixels that do not depend on the reference. The lines cross at (80, 50), that is at
    // pixel 5 across and 3 down: (1, 3) is deep in the left wing, while (5, 0) lies in the gap
    // above the crossing.
    EXPECT_EQ(at(bow, 1, 3), 255);
    EXPECT_EQ(at(bow, 5, 0), 0);
}

TEST(Mask, PolygonWithExtremeVerticesStaysExact)
{
    // A triangle over the diagonal from one end of the 64-bit range to the other: its
    // edge products pass 128 bits. The diagonal is y = x exactly, so a sample is inside
    // when sx < sy: pixels below the diagonal are full, pixels on it hold the 6 samples
    // with a < b.
    constexpr std::int64_t big = INT64_MAX, small = INT64_MIN;
    std::vector<SubPoint> triangle { { small, small }, { big, big }, { small, big } };
    // The expected picture is written out because the reference would overflow: it takes sx - xa
    // in 64 bits, and xa is INT64_MIN here. Six samples of 16 give the byte 60.
    EXPECT_EQ(picture(Mask::polygon(4, 4, triangle)),
        "60 00 00 00\n"
        "ff 60 00 00\n"
        "ff ff 60 00\n"
        "ff ff ff 60\n");
}

// Fills the canvas row by row from the list. The width must not be 0 when there are pixels, and
// the list should not hold more than width * height of them.
Canvas canvas_of(std::uint32_t width, std::uint32_t height, const std::vector<Color>& pixels)
{
    Canvas canvas = Canvas::make(width, height);
    for (std::uint32_t i = 0; i < pixels.size(); ++i)
        canvas.set(i % width, i / width, pixels[i]);
    return canvas;
}

TEST(Mask, Flood)
{
    constexpr Color black { 0, 0, 0, 255 }, white { 255, 255, 255, 255 };
    Canvas checker = canvas_of(3, 3, { black, white, black, white, black, white, black, white, black });
    // The corners are black like the centre but touch it only diagonally, so this fixes that a
    // flood spreads across sides alone.
    EXPECT_EQ(picture(Mask::flood(checker, 1, 1, 0)), "00 00 00\n00 ff 00\n00 00 00\n");
    EXPECT_EQ(picture(Mask::flood(checker, 1, 1, 255)), "ff ff ff\nff ff ff\nff ff ff\n");

    // Transparent pixels match whatever their colour bytes; the opaque wall stops it.
    Canvas clear = canvas_of(4, 2,
        { { 1, 2, 3, 0 }, { 200, 0, 9, 0 }, black, { 5, 5, 5, 0 }, { 0, 0, 0, 0 }, { 90, 1, 1, 0 }, black, { 7, 7, 7, 0 } });
    // The last column is transparent too, yet stays out because the wall separates it from the
    // start.
    EXPECT_EQ(picture(Mask::flood(clear, 0, 0, 0)), "ff ff 00 00\nff ff 00 00\n");

    // Tolerance per channel, alpha included.
    Canvas shades = canvas_of(4, 1, { { 100, 100, 100, 255 }, { 105, 95, 100, 255 }, { 100, 100, 100, 249 }, { 100, 100, 100, 255 } });
    // The second pixel is 5 away in red and green and the third 6 away in alpha. At tolerance 5
    // the third blocks the way, so the fourth stays out although it equals the start; at 6
    // everything joins.
    EXPECT_EQ(picture(Mask::flood(shades, 0, 0, 5)), "ff ff 00 00\n");
    EXPECT_EQ(picture(Mask::flood(shades, 0, 0, 6)), "ff ff ff ff\n");

    // A spiral corridor: the span fill must find its way around every turn.
    std::vector<std::string> maze { "..........", "#########.", "........#.", ".######.#.", ".#....#.#.", ".#.##.#.#.",
        ".#..#...#.", ".####.###.", "..........", "#########." };
    Canvas walls = Canvas::make(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            walls.set(x, y, maze[y][x] == '#' ? black : white);
    // The start is column 3, row 4, in the innermost pocket, so the fill has to work its way out
    // to the first row.
    Mask corridor = Mask::flood(walls, 3, 4, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(at(corridor, x, y), maze[y][x] == '#' ? 0 : 255) << x << "," << y;

    // A start outside the canvas, on either side, gives an empty mask of the canvas's size, not an
    // error.
    EXPECT_EQ(Mask::flood(checker, -1, 0, 0).data, Bytes(9, 0));
    EXPECT_EQ(Mask::flood(checker, 3, 0, 0).data, Bytes(9, 0));
    EXPECT_EQ(Mask::flood(checker, 0, 3, 0).width, 3u);
}

TEST(Mask, FloodsAWholeLargeCanvasWithoutRecursion)
{
    Canvas plain = Canvas::filled(8192, 8192, Color { 9, 9, 9, 255 });
    Mask mask = Mask::flood(plain, 4000, 5000, 0);
    EXPECT_EQ(mask.bounds(), (IRect { 0, 0, 8192, 8192 }));
    // Bounds would look the same with holes inside; the count shows that each of the 67108864
    // pixels was reached.
    EXPECT_EQ(std::count(mask.data.begin(), mask.data.end(), 255), std::int64_t(8192) * 8192);
}

TEST(Mask, Bounds)
{
    Mask mask = Mask::make(10, 10);
    EXPECT_EQ(mask.bounds(), std::nullopt);
    // The value 1 is enough: a pixel counts for the bounds as soon as it is not 0.
    mask.data[7 * 10 + 3] = 1;
    EXPECT_EQ(mask.bounds(), (IRect { 3, 7, 1, 1 }));
    mask.data[2 * 10 + 9] = 200;
    mask.data[9 * 10 + 0] = 5;
    // The left edge comes from the last row and the right edge from row 2, so each side has to be
    // tracked over the whole mask: columns 0 to 9 and rows 2 to 9.
    EXPECT_EQ(mask.bounds(), (IRect { 0, 2, 10, 8 }));
}

TEST(Mask, JsonForms)
{
    // A mix of long and short runs: ten 0s, five 255s, then 0, 255 and 0.
    Mask mask = Mask::make(18, 1);
    for (int i = 10; i < 15; ++i)
        mask.data[i] = 255;
    mask.data[16] = 255;
    EXPECT_EQ(json::to_text(mask), R"({"width":18,"height":1,"data":"rle:EgAI/wUA/wA="})");

    // The result is the text written back or, for bad input, the message with its position. In the
    // cases of zero width and of the limit the data is bad as well, which fixes that the size is
    // checked first. The array form is read by position but written as an object.
    const json::testing::Case cases[] = {
        { "round trip", R"({"width":18,"height":1,"data":"rle:EgAI/wUA/wA="})",
            R"({"width":18,"height":1,"data":"rle:EgAI/wUA/wA="})" },
        { "array form", R"([2,1,"rle:AwEC"])", R"({"width":2,"height":1,"data":"rle:AwEC"})" },
        { "zero width first", R"({"width":0,"height":5,"data":"x"})", "an image needs at least one pixel at line 1 column 33" },
        { "over the limit", R"({"width":9000,"height":1,"data":"x"})",
            "9000 x 1 is larger than the 8192 pixel limit at line 1 column 36" },
        { "too few bytes", R"({"width":3,"height":1,"data":"rle:AwEC"})", "pixel data is shorter than the image at line 1 column 40" },
        { "too many bytes", R"({"width":1,"height":1,"data":"rle:AwEC"})", "pixel data is longer than the image at line 1 column 40" },
        { "no tag", R"({"width":1,"height":1,"data":"AA=="})", "pixel data has no encoding tag at line 1 column 36" },
        { "not a mask", "true", "invalid type: boolean `true`, expected struct Wire at line 1 column 4" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json::testing::round_trip<Mask>(c.text), c.result);
    }
    EXPECT_EQ(json::testing::round_trip<std::optional<Mask>>("null"), "null");
}

TEST(Mask, SelectModes)
{
    EXPECT_EQ(parse_select_mode("add"), SelectMode::Add);
    EXPECT_EQ(parse_select_mode("Add"), std::nullopt);
    EXPECT_EQ(parse_select_mode("add "), std::nullopt);
    // For these modes name and parse must undo each other; matching is exact in case and blanks.
    for (auto mode : { SelectMode::Replace, SelectMode::Add, SelectMode::Subtract, SelectMode::Intersect })
        EXPECT_EQ(parse_select_mode(name(mode)), mode);

    EXPECT_EQ(json::testing::round_trip<SelectMode>(R"("subtract")"), R"("subtract")");
    // The object form with a null value is read as well, but the plain string is what gets
    // written.
    EXPECT_EQ(json::testing::round_trip<SelectMode>(R"({"intersect":null})"), R"("intersect")");
    EXPECT_EQ(json::testing::round_trip<SelectMode>(R"("xor")"),
        "unknown variant `xor`, expected one of `replace`, `add`, `subtract`, `intersect` at line 1 column 5");
}

} // namespace
} // namespace hv::raster
