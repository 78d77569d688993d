/*
 * Checks how a gradient turns a pixel into a position between 0 and 1, and how apply paints the
 * colour found there. Start and end are in sixteenths of a pixel and positions are taken at pixel
 * centres, so an end of 160 spans ten pixels. The repeat rule then handles values outside the
 * range, and a pixel without a position is left unpainted. The last test covers the two separate
 * sets of names, one for parsing and one for JSON.
 */
#include "hv/raster/gradient.hpp"

#include <gtest/gtest.h>

#include "hv/json/testing.hpp"

namespace hv::raster {
namespace {

constexpr Color black { 0, 0, 0, 255 };
constexpr Color white { 255, 255, 255, 255 };

Gradient horizontal(std::int64_t end_x, Repeat repeat = Repeat::None)
{
    Gradient gradient;
    gradient.start = { 0, 0 };
    gradient.end = { end_x, 0 };
    gradient.from = black;
    gradient.to = white;
    gradient.repeat = repeat;
    return gradient;
}

TEST(RasterGradient, LinearValuesAndBytes)
{
    Gradient gradient = horizontal(160);
    // The centre of pixel 0 is half a pixel along a line of ten: 0.5 / 10 = 0.05.
    EXPECT_EQ(*gradient.position(0, 0), 0.05);
    EXPECT_EQ(*gradient.position(9, 0), 0.95);
    Canvas canvas = Canvas::filled(10, 1, { 0, 0, 0, 0 });
    auto region = gradient.apply(canvas);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->w, 10u);
    EXPECT_EQ(canvas.data[0], 13); // 255 * 0.05 = 12.75 rounds up
}

TEST(RasterGradient, RepeatRules)
{
    // The line is five pixels long, so pixel 5 lies at 5.5 / 5 = 1.1. That is clamped to 1,
    // rejected, wrapped to 0.1 or folded back to 0.9 according to the repeat rule.
    EXPECT_EQ(*horizontal(80).position(5, 0), 1);
    EXPECT_EQ(*horizontal(80).position(9, 0), 1);
    EXPECT_FALSE(horizontal(80, Repeat::Truncate).position(5, 0));
    EXPECT_EQ(*horizontal(80, Repeat::Sawtooth).position(5, 0), 0.10000000000000009);
    EXPECT_EQ(*horizontal(80, Repeat::Triangular).position(5, 0), 0.8999999999999999);

    // Reverse with Truncate: rejected by the unreversed value, then the kept ones reversed.
    Gradient reversed = horizontal(80, Repeat::Truncate);
    reversed.reverse = true;
    EXPECT_FALSE(reversed.position(5, 0));
    EXPECT_EQ(*reversed.position(0, 0), 1 - 0.1);

    Canvas canvas = Canvas::filled(10, 1, { 1, 2, 3, 4 });
    horizontal(80, Repeat::Truncate).apply(canvas);
    EXPECT_EQ(canvas.data[5 * 4], 1); // pixels past the end are left unchanged
}

TEST(RasterGradient, Shapes)
{
    // From the centre of pixel (4, 4) ten pixels to the right.
    Gradient gradient = horizontal(0);
    // 72 / 16 = 4.5, the centre of pixel 4; 232 lies 160 units, or ten pixels, further on.
    gradient.start = { 72, 72 };
    gradient.end = { 232, 72 };
    gradient.shape = GradientShape::BiLinear;
    EXPECT_EQ(*gradient.position(8, 5), *gradient.position(0, 5)); // symmetric about the start

    gradient.shape = GradientShape::ConicalSymmetric;
    EXPECT_EQ(*gradient.position(9, 4), 0);   // along the direction
    EXPECT_EQ(*gradient.position(0, 4), 1);   // opposite
    EXPECT_EQ(*gradient.position(4, 9), 0.5); // at right angles, both sides
    EXPECT_EQ(*gradient.position(4, 0), 0.5);

    // Once around from 0 to below 1, clockwise on the screen (y grows downwards).
    gradient.shape = GradientShape::ConicalAsymmetric;
    EXPECT_EQ(*gradient.position(9, 4), 0);
    EXPECT_EQ(*gradient.position(4, 9), 0.25);
    EXPECT_EQ(*gradient.position(0, 4), 0.5);
    EXPECT_EQ(*gradient.position(4, 0), 0.75);
    EXPECT_LT(*gradient.position(9, 3), 1);
    EXPECT_GT(*gradient.position(9, 3), 0.95); // just above the ray: the jump back to 0 is there

    gradient.shape = GradientShape::Radial;
    // Five pixels below the start on a length of ten. Diamond adds the two offsets, (5 + 5) / 10 =
    // 1, and Square takes the larger one, 5 / 10 = 0.5.
    EXPECT_EQ(*gradient.position(4, 9), 0.5);
    gradient.shape = GradientShape::Diamond;
    EXPECT_EQ(*gradient.position(9, 9), 1);
    gradient.shape = GradientShape::Square;
    EXPECT_EQ(*gradient.position(9, 2), 0.5);
}

TEST(RasterGradient, NothingToPaint)
{
    Canvas canvas = Canvas::filled(4, 4, { 9, 9, 9, 9 });
    Canvas before = canvas;
    // Start and end coincide, so there is no direction or length to measure along and position
    // returns no value.
    Gradient point = horizontal(0);
    EXPECT_FALSE(point.position(0, 0));
    EXPECT_FALSE(point.apply(canvas));
    Mask empty = Mask::make(4, 4);
    EXPECT_FALSE(horizontal(64).apply(canvas, &empty));
    EXPECT_EQ(canvas.data, before.data);
}

TEST(RasterGradient, MaskCoverage)
{
    Canvas canvas = Canvas::filled(3, 3, { 0, 0, 255, 255 });
    Mask mask = Mask::make(3, 3);
    mask.data[4] = 128; // the centre pixel
    Gradient red = horizontal(48);
    // Equal end colours make the result independent of the position, leaving the mask as the one
    // thing that varies.
    red.from = red.to = { 255, 0, 0, 255 };
    auto region = red.apply(canvas, &mask);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->x, 1);
    EXPECT_EQ(region->w, 1u);
    // Coverage of 128 scales the opaque red to alpha 128 before blending. Bytes 16 to 19 are pixel
    // 4, the centre of the 3 x 3 canvas.
    Color expected = blend::composite({ 0, 0, 255, 255 }, { 255, 0, 0, 128 }, 255, BlendMode::Normal);
    EXPECT_EQ((Color { canvas.data[16], canvas.data[17], canvas.data[18], canvas.data[19] }), expected);
    EXPECT_EQ(canvas.data[0], 0); // outside the mask's bounds: untouched
}

TEST(RasterGradient, Names)
{
    // The parser has its own short spellings and is strict about case and spaces. JSON uses the
    // underscore names, so "bilinear" is valid here and an error there.
    EXPECT_EQ(parse_gradient_shape("conical-sym"), GradientShape::ConicalSymmetric);
    EXPECT_EQ(parse_gradient_shape("bilinear"), GradientShape::BiLinear);
    EXPECT_FALSE(parse_gradient_shape("conical_symmetric"));
    EXPECT_FALSE(parse_gradient_shape("Linear"));
    EXPECT_EQ(parse_repeat("triangular"), Repeat::Triangular);
    EXPECT_FALSE(parse_repeat(" none"));
    EXPECT_EQ(json::testing::round_trip<GradientShape>(R"("bi_linear")"), R"("bi_linear")");
    // An object with the name as its key and null as its value is read too, but is written back as
    // a plain string.
    EXPECT_EQ(json::testing::round_trip<GradientShape>(R"({"conical_asymmetric": null})"), R"("conical_asymmetric")");
    EXPECT_EQ(json::testing::round_trip<GradientShape>(R"("bilinear")"),
        "unknown variant `bilinear`, expected one of `linear`, `bi_linear`, `radial`, `square`, `diamond`, "
        "`conical_symmetric`, `conical_asymmetric` at line 1 column 10");
    EXPECT_EQ(json::testing::round_trip<Repeat>(R"("sawtooth")"), R"("sawtooth")");
}

} // namespace
} // namespace hv::raster
