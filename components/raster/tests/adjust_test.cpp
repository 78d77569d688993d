/*
 * Checks the adjustments against fixed expected bytes, in two ways that follow how an adjustment
 * is carried out. Some adjustments prepare to one lookup table per channel, and their tests read
 * table entries directly. The colour functions mix the channels, so they are run through apply on
 * a one-pixel canvas and the resulting colour is compared. The remaining tests cover what a single
 * pixel cannot show: tables that depend on the image, the rectangle and blending that a mask
 * brings, and the HSL conversion on its own.
 */
#include "hv/raster/adjust.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace hv::raster::adjust {
namespace {

// The colour one pixel becomes.
Color adjusted(const Adjustment& adjustment, Color color)
{
    // One pixel is enough only for adjustments whose result does not depend on the rest of the
    // image. No mask is passed, so the pixel takes the full effect.
    Canvas canvas = Canvas::filled(1, 1, color);
    apply(canvas, adjustment);
    return { canvas.data[0], canvas.data[1], canvas.data[2], canvas.data[3] };
}

// The red table of a table adjustment.
Table red_table(const Adjustment& adjustment)
{
    // The canvas is only an argument that prepare needs. std::get throws std::bad_variant_access
    // when the adjustment does not prepare to tables, so a colour function passed here fails the
    // test.
    Canvas canvas = Canvas::make(1, 1);
    return std::get<Prepared::Tables>(prepare(adjustment, canvas, { 0, 0, 1, 1 }).mapping).red;
}

Table identity()
{
    Table table;
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<std::uint8_t>(i);
    return table;
}

// Neutral settings must give exactly i for input i; a rounding slip of one level anywhere in the
// 256 entries fails the comparison.
TEST(RasterAdjust, IdentityTables)
{
    EXPECT_EQ(red_table(BrightnessContrast { 0, 0 }), identity());
    EXPECT_EQ(red_table(Levels {}), identity());
    EXPECT_EQ(red_table(Exposure { 0 }), identity());
    EXPECT_EQ(red_table(ShadowsHighlights {}), identity());
    EXPECT_EQ(curve_table({}), identity());
    std::vector<std::pair<std::uint8_t, std::uint8_t>> diagonal = { { 0, 0 }, { 255, 255 } };
    EXPECT_EQ(curve_table(diagonal), identity());
}

// Entries sit at the ends, at clamping points and on both sides of rounding steps, where a changed
// formula shows first.
TEST(RasterAdjust, TableValues)
{
    struct Case {
        const char* name;
        Adjustment adjustment;
        std::vector<std::pair<int, int>> entries; // input -> output
    };
    // Some entries worked out: brightness 50 moves 128 half way to 255, 191.5, so 192. Contrast
    // 100 has a slope of 99 around 127.5, so 127 gives 127.5 - 49.5 = 78 and 126 clamps to 0.
    // Levels 64..192 maps 65 to 255 / 128, about 2, and gamma 200 takes the square root: 255 *
    // sqrt(64 / 255) is about 128. Posterize 4 has the outputs 0, 85, 170 and 255; 42 * 3 / 255 is
    // 0.49 and 43 * 3 / 255 is 0.51, so the step falls between them. Posterize 0 and 1 act as two
    // levels.
    const Case cases[] = {
        { "contrast -100", BrightnessContrast { 0, -100 }, { { 0, 128 }, { 200, 128 }, { 255, 128 } } },
        { "brightness 100", BrightnessContrast { 100, 0 }, { { 0, 255 }, { 77, 255 } } },
        { "brightness -100", BrightnessContrast { -100, 0 }, { { 255, 0 }, { 77, 0 } } },
        { "brightness 50", BrightnessContrast { 50, 0 }, { { 0, 128 }, { 128, 192 }, { 255, 255 } } },
        { "contrast 100", BrightnessContrast { 0, 100 }, { { 0, 0 }, { 126, 0 }, { 127, 78 }, { 128, 177 }, { 129, 255 }, { 255, 255 } } },
        { "levels 64..192", Levels { 100, 64, 192, 0, 255, Channel::All }, { { 64, 0 }, { 65, 2 }, { 128, 128 }, { 191, 253 }, { 192, 255 } } },
        { "levels gamma 200", Levels { 200, 0, 255, 0, 255, Channel::All }, { { 64, 128 }, { 128, 181 } } },
        { "levels white below black", Levels { 100, 100, 50, 0, 255, Channel::All }, { { 100, 0 }, { 101, 255 } } },
        { "levels black 255", Levels { 100, 255, 255, 0, 255, Channel::All }, { { 0, 0 }, { 254, 0 }, { 255, 255 } } },
        { "posterize 4", Posterize { 4 }, { { 42, 0 }, { 43, 85 }, { 127, 85 }, { 128, 170 }, { 255, 255 } } },
        { "posterize 0", Posterize { 0 }, { { 100, 0 }, { 200, 255 } } },
        { "posterize 1", Posterize { 1 }, { { 127, 0 }, { 128, 255 } } },
        { "invert", Invert {}, { { 0, 255 }, { 100, 155 } } },
        { "curve one point", Curves { { { 30, 200 } }, Channel::All }, { { 0, 200 }, { 255, 200 } } },
    };
    for (const Case& c : cases) {
        Table table = red_table(c.adjustment);
        for (auto [input, output] : c.entries)
            EXPECT_EQ(table[input], output) << c.name << " at " << input;
    }
}

// The order of the points must not matter, and of two points with the same input the first one
// counts.
TEST(RasterAdjust, Curves)
{
    std::vector<std::pair<std::uint8_t, std::uint8_t>> ascending = { { 0, 0 }, { 128, 200 }, { 255, 255 } };
    std::vector<std::pair<std::uint8_t, std::uint8_t>> shuffled = { { 255, 255 }, { 0, 0 }, { 128, 200 } };
    EXPECT_EQ(curve_table(ascending), curve_table(shuffled));
    // Input 10 appears twice; the output 90 has to be dropped, leaving the same curve as the two
    // points below.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> repeated = { { 10, 5 }, { 10, 90 }, { 200, 250 } };
    std::vector<std::pair<std::uint8_t, std::uint8_t>> first = { { 10, 5 }, { 200, 250 } };
    EXPECT_EQ(curve_table(repeated), curve_table(first));
    Table s_curve = curve_table(ascending);
    for (int i = 1; i < 256; ++i)
        EXPECT_GE(s_curve[i], s_curve[i - 1]) << i; // monotone
    Canvas canvas = Canvas::make(1, 1);
    // A curve limited to one channel still prepares tables for the others, which must stay the
    // identity.
    auto green = std::get<Prepared::Tables>(prepare(Curves { ascending, Channel::Green }, canvas, { 0, 0, 1, 1 }).mapping);
    EXPECT_EQ(green.red, identity());
    EXPECT_EQ(green.green, s_curve);
}

// Inputs with an alpha other than 255 also check that the adjustment passes alpha through.
TEST(RasterAdjust, ColourFunctions)
{
    struct Case {
        const char* name;
        Adjustment adjustment;
        Color input;
        Color output;
    };
    // Some results worked out: the HSL lightness of (200, 100, 50) is (200 + 50) / 2 = 125, the
    // grey of saturation -100. Vibrance scales the distances from that 125 by 1.4 or 0.6, so 200
    // becomes 230 or 170. The balance rows move a channel by 89: 128 becomes 217, and blue at 0
    // stays clamped at 0. Shadows and highlights both leave mid grey alone.
    const Case cases[] = {
        { "hue 180", HueSaturation { 180, 0, 0 }, { 255, 0, 0, 255 }, { 0, 255, 255, 255 } },
        { "hue nothing", HueSaturation { 0, 0, 0 }, { 200, 100, 50, 9 }, { 200, 100, 50, 9 } },
        { "saturation -100", HueSaturation { 0, -100, 0 }, { 200, 100, 50, 255 }, { 125, 125, 125, 255 } },
        { "lightness 100", HueSaturation { 0, 0, 100 }, { 200, 100, 50, 7 }, { 255, 255, 255, 7 } },
        { "lightness -50", HueSaturation { 0, 0, -50 }, { 200, 100, 50, 7 }, { 100, 50, 25, 7 } },
        { "balance midtones", ColorBalance { 100, 0, 0, ToneRange::Midtones }, { 128, 128, 128, 255 }, { 217, 128, 128, 255 } },
        { "balance shadows grey", ColorBalance { 100, 0, 0, ToneRange::Shadows }, { 128, 128, 128, 255 }, { 128, 128, 128, 255 } },
        { "balance highlights grey", ColorBalance { 100, 0, 0, ToneRange::Highlights }, { 128, 128, 128, 255 }, { 128, 128, 128, 255 } },
        { "balance black", ColorBalance { 100, 100, -100, ToneRange::Shadows }, { 0, 0, 0, 255 }, { 89, 89, 0, 255 } },
        { "sepia white", Sepia { 100 }, { 255, 255, 255, 255 }, { 255, 255, 238, 255 } },
        { "sepia 100", Sepia { 100 }, { 100, 50, 25, 77 }, { 82, 73, 57, 77 } },
        { "sepia 50", Sepia { 50 }, { 100, 50, 25, 255 }, { 91, 61, 41, 255 } },
        { "sepia 0", Sepia { 0 }, { 100, 50, 25, 255 }, { 100, 50, 25, 255 } },
        { "vibrance 100", Vibrance { 100 }, { 200, 100, 50, 255 }, { 230, 90, 20, 255 } },
        { "vibrance -100", Vibrance { -100 }, { 200, 100, 50, 255 }, { 170, 110, 80, 255 } },
        { "vibrance grey", Vibrance { 100 }, { 90, 90, 90, 255 }, { 90, 90, 90, 255 } },
        { "desaturate red", Desaturate {}, { 255, 0, 0, 3 }, { 54, 54, 54, 3 } },
        { "threshold at 128", Threshold { 128, 128 }, { 128, 128, 128, 255 }, { 255, 255, 255, 255 } },
        { "threshold below", Threshold { 128, 128 }, { 127, 127, 127, 255 }, { 0, 0, 0, 255 } },
        { "temperature warm", Temperature { 100, 0 }, { 100, 100, 100, 255 }, { 125, 100, 75, 255 } },
        { "tint", Temperature { 0, 100 }, { 100, 100, 100, 255 }, { 100, 80, 100, 255 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(adjusted(c.adjustment, c.input), c.output) << c.name;
    // Alpha is 0 here and must play no part. Red's 54 from the desaturate case, 182 and 19 add up
    // to the 255 of white.
    EXPECT_EQ(luma({ 255, 255, 255, 0 }), 255);
    EXPECT_EQ(luma({ 0, 255, 0, 0 }), 182);
    EXPECT_EQ(luma({ 0, 0, 255, 0 }), 19);
}

TEST(RasterAdjust, InvertTwiceRestores)
{
    Canvas canvas = Canvas::make(3, 2);
    // The bytes wrap modulo 256 (7 * 37 = 259 gives 3), so channels and alphas all get varied
    // values.
    for (std::size_t i = 0; i < canvas.data.size(); ++i)
        canvas.data[i] = static_cast<std::uint8_t>(i * 37);
    Canvas before = canvas;
    apply(canvas, Invert {});
    // Without this check an Invert that does nothing would pass the test.
    EXPECT_NE(canvas.data, before.data);
    apply(canvas, Invert {});
    EXPECT_EQ(canvas.data, before.data);
}

TEST(RasterAdjust, AutoLevels)
{
    Canvas canvas = Canvas::make(2, 2);
    Canvas before = canvas;
    apply(canvas, AutoLevels {}); // fully transparent: nothing changes
    EXPECT_EQ(canvas.data, before.data);

    Canvas image = Canvas::filled(4, 4, { 50, 0, 0, 255 });
    for (int y = 2; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.set(x, y, { 200, 0, 0, 255 });
    // The tables come from the pixels in the rectangle, here half at red 50 and half at red 200.
    // That range is stretched to 0..255: 125 gives 75 * 255 / 150 = 127.5, expected as 127, and
    // inputs past 200 clamp to 255.
    auto tables = std::get<Prepared::Tables>(prepare(AutoLevels {}, image, { 0, 0, 4, 4 }).mapping);
    EXPECT_EQ(tables.red[50], 0);
    EXPECT_EQ(tables.red[125], 127);
    EXPECT_EQ(tables.red[200], 255);
    EXPECT_EQ(tables.red[240], 255);
    // Green is 0 in every pixel, so there is no range to stretch and the table stays the identity.
    EXPECT_EQ(tables.green, identity()); // one value only
}

// The returned rectangle is the bounding box of the selected pixels: columns 4 to 13 and rows 3 to
// 7 give x 4, y 3, width 10, height 5. An empty mask gives no rectangle.
TEST(RasterAdjust, Masks)
{
    Canvas canvas = Canvas::filled(20, 20, { 10, 20, 30, 40 });
    Mask mask = Mask::make(20, 20);
    EXPECT_FALSE(apply(canvas, Invert {}, &mask)); // selects nothing: nothing changes
    for (int y = 3; y < 8; ++y)
        for (int x = 4; x < 14; ++x)
            mask.data[y * 20 + x] = 255;
    // A partly selected pixel inside the box. Its red is (31360 + 1270 + 127) / 255 = 128, and
    // green and blue also come to 128.
    mask.data[3 * 20 + 4] = 128;
    auto rect = apply(canvas, Invert {}, &mask);
    ASSERT_TRUE(rect);
    EXPECT_EQ((std::array<std::int64_t, 4> { rect->x, rect->y, rect->w, rect->h }), (std::array<std::int64_t, 4> { 4, 3, 10, 5 }));
    EXPECT_EQ(canvas.get(0, 0), (Color { 10, 20, 30, 40 }));
    EXPECT_EQ(canvas.get(5, 4), (Color { 245, 235, 225, 40 }));
    // A mask byte of 128: (new x 128 + old x 127 + 127) / 255, alpha included.
    EXPECT_EQ(canvas.get(4, 3), (Color { (245 * 128 + 10 * 127 + 127) / 255, (235 * 128 + 20 * 127 + 127) / 255,
                                    (225 * 128 + 30 * 127 + 127) / 255, 40 }));
}

// The arguments are alpha, hue in degrees, then saturation and lightness from 0 to 1. Lightness
// 0.5 is 127.5 and rounds up to 128; at lightness 0.25 and full saturation the top channel is 0.5,
// again 128.
TEST(RasterAdjust, HslToRgb)
{
    EXPECT_EQ(hsl_to_rgb(9, 0, 0, 0.5), (Color { 128, 128, 128, 9 }));
    EXPECT_EQ(hsl_to_rgb(255, 120, 1, 0.5), (Color { 0, 255, 0, 255 }));
    EXPECT_EQ(hsl_to_rgb(255, 240, 1, 0.25), (Color { 0, 0, 128, 255 }));
}

} // namespace
} // namespace hv::raster::adjust
