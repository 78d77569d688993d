/*
 * Parses image and position values from text, computes them against the initial style and
 * reference lengths, and compares short descriptions of the results. Failure to parse and failure
 * to compute are described differently, so a table row shows which step refused the value. Details
 * that these descriptions leave out, such as whether a gradient repeats, are checked on the parsed
 * form. The last test only requires that very deep nesting does not bring the parser down.
 */
#include "hv/web/values/image.hpp"

#include <gtest/gtest.h>

#include "hv/web/css/parser.hpp"
#include "hv/web/values/box.hpp"

namespace hv::web::values {
namespace {

using style::BackgroundImage;

std::optional<ImageSpec> image_of(std::string_view text)
{
    auto values = css::parse_component_value_list(text);
    Parser p(values);
    // Parsing has to use up the whole input, which is why a gradient followed by a stray x is
    // invalid.
    return p.parse_entirely([](Parser& q) { return parse_image(q); });
}

// The computed image as text: "none", "url(x)", "linear(angle: stops)", "radial(circle: stops)".
std::string computed_text(std::string_view text)
{
    auto spec = image_of(text);
    if (!spec)
        return "invalid";
    // The initial style supplies the current colour, black, and the reference context supplies
    // font-relative lengths: calc(10px + 1em) comes out as 26px.
    auto image = apply::compute_image(*spec, style::ComputedStyle::initial(), LengthContext::reference());
    if (!image)
        return "not computed";
    if (std::holds_alternative<BackgroundImage::None>(image->value))
        return "none";
    if (const auto* url = std::get_if<BackgroundImage::Url>(&image->value))
        return "url(" + url->url + ")";
    // The angle is a whole number of hundredths of a degree, so 18000 is 180 degrees. Repetition
    // is not printed.
    if (const auto* linear = std::get_if<BackgroundImage::Linear>(&image->value))
        return "linear(" + std::to_string(linear->angle) + ": " + serialize::gradient_stops(linear->stops) + ")";
    // The other three kinds have returned by now. A new kind of image would make this std::get
    // throw, so it needs its own branch above.
    const auto& radial = std::get<BackgroundImage::Radial>(image->value);
    return std::string("radial(") + (radial.circle ? "circle" : "ellipse") + ": " + serialize::gradient_stops(radial.stops) + ")";
}

TEST(ValueImage, Images)
{
    struct Case {
        const char* text;
        const char* computed;
    };
    // Without a direction the angle is 18000, and corners have fixed angles: to top right is 4500
    // in either word order. Only zero may omit its angle unit. A stop with two positions becomes
    // two stops of one colour. A position standing alone takes the colour before it, so red, 50%,
    // blue gives red, red 50%, blue; it cannot come first, and it does not count towards the two
    // colours a gradient needs. For radial gradients, circle wins over ellipse in either order.
    for (const Case& c : std::initializer_list<Case> {
             { "none", "none" },
             { "NONE", "none" },
             { "url(a.png)", "url(a.png)" },
             { "url('a b.png')", "url(a b.png)" },
             { "-WEBKIT-Linear-Gradient(red, blue)", "linear(18000: rgb(255, 0, 0), rgb(0, 0, 255))" },
             { "-moz-linear-gradient(red, blue)", "invalid" },
             { "conic-gradient(red, blue)", "invalid" },
             { "linear-gradient(to top right, red, blue)", "linear(4500: rgb(255, 0, 0), rgb(0, 0, 255))" },
             { "linear-gradient(to right top, red, blue)", "linear(4500: rgb(255, 0, 0), rgb(0, 0, 255))" },
             { "linear-gradient(to left, red, blue)", "linear(27000: rgb(255, 0, 0), rgb(0, 0, 255))" },
             { "linear-gradient(to bottom left, red, blue)", "linear(22500: rgb(255, 0, 0), rgb(0, 0, 255))" },
             { "linear-gradient(to top, red, blue)", "linear(0: rgb(255, 0, 0), rgb(0, 0, 255))" },
             { "linear-gradient(0, red, blue)", "linear(0: rgb(255, 0, 0), rgb(0, 0, 255))" },
             { "linear-gradient(0.5turn, red, blue)", "linear(18000: rgb(255, 0, 0), rgb(0, 0, 255))" },
             { "linear-gradient(10, red, blue)", "invalid" },
             { "linear-gradient(45deg red, blue)", "invalid" },
             { "linear-gradient(to, red, blue)", "invalid" },
             { "linear-gradient(to top bottom, red, blue)", "invalid" },
             { "linear-gradient(to left right, red, blue)", "invalid" },
             { "linear-gradient(red, blue) x", "invalid" },
             { "repeating-linear-gradient(red, blue 20%)", "linear(18000: rgb(255, 0, 0), rgb(0, 0, 255) 20%)" },
             { "radial-gradient(circle at 10px 20px, red, blue)", "radial(circle: rgb(255, 0, 0), rgb(0, 0, 255))" },
             { "radial-gradient(ellipse circle, red, blue)", "radial(circle: rgb(255, 0, 0), rgb(0, 0, 255))" },
             { "radial-gradient(circle ellipse, red, blue)", "radial(circle: rgb(255, 0, 0), rgb(0, 0, 255))" },
             { "radial-gradient(farthest-corner 40px, red, blue)", "radial(ellipse: rgb(255, 0, 0), rgb(0, 0, 255))" },
             { "radial-gradient(at, red, blue)", "invalid" },
             { "radial-gradient(-10px, red, blue)", "invalid" },
             { "radial-gradient(circle red, blue)", "invalid" },
             { "image-set('a.png' 1x, 'b.png' 2x)", "url(a.png)" },
             { "image-set(linear-gradient(red, blue) 1x)", "linear(18000: rgb(255, 0, 0), rgb(0, 0, 255))" },
             { "image-set()", "invalid" },
             { "linear-gradient(red 10% 20%, blue)", "linear(18000: rgb(255, 0, 0) 10%, rgb(255, 0, 0) 20%, rgb(0, 0, 255))" },
             { "linear-gradient(red, 50%, blue)", "linear(18000: rgb(255, 0, 0), rgb(255, 0, 0) 50%, rgb(0, 0, 255))" },
             { "linear-gradient(red, blue, 50%)", "linear(18000: rgb(255, 0, 0), rgb(0, 0, 255), rgb(0, 0, 255) 50%)" },
             { "linear-gradient(red, 30%, 60%, blue)", "linear(18000: rgb(255, 0, 0), rgb(255, 0, 0) 30%, rgb(255, 0, 0) 60%, rgb(0, 0, 255))" },
             { "linear-gradient(50%, red, blue)", "invalid" },
             { "linear-gradient(red)", "invalid" },
             { "linear-gradient(red, 50%)", "invalid" },
             { "linear-gradient(red -10px, currentcolor)", "linear(18000: rgb(255, 0, 0) -10px, rgb(0, 0, 0))" },
             { "linear-gradient(red calc(10px + 1em), blue)", "linear(18000: rgb(255, 0, 0) 26px, rgb(0, 0, 255))" },
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(computed_text(c.text), c.computed);
    }
}

TEST(ValueImage, SpecifiedForms)
{
    auto repeating = image_of("repeating-linear-gradient(red, blue 20%)");
    ASSERT_TRUE(repeating);
    EXPECT_TRUE(std::get<ImageSpec::LinearGradient>(repeating->value).repeating);
    auto plain = image_of("linear-gradient(red, 50%, blue)");
    // The assertion has to stop the test here, because the lines below dereference the optional.
    ASSERT_TRUE(plain);
    // This refers into the parsed value, so plain must stay alive and unchanged while the stops
    // are read.
    const auto& stops = std::get<ImageSpec::LinearGradient>(plain->value).stops;
    ASSERT_EQ(stops.size(), 3u);
    // The lone 50% has no colour yet at this stage; the earlier colour is filled in when the image
    // is computed.
    EXPECT_FALSE(stops[1].color);
    EXPECT_EQ(std::get<ImageSpec::LinearGradient>(plain->value).direction, GradientDirection {});
}

// The position as computed text "x | y".
std::string position_text(std::string_view text)
{
    auto values = css::parse_component_value_list(text);
    Parser p(values);
    // The position is parsed without demanding the end of the input, so whatever it leaves behind
    // can be reported as " + rest".
    auto pos = parse_position(p);
    if (!pos)
        return "invalid";
    std::string out;
    for (const LpSpec* lp : { &pos->first, &pos->second }) {
        // Negative results are allowed through, since an offset may point outside the box.
        auto v = apply::compute_lp(*lp, LengthContext::reference(), apply::NonNegative::No);
        out += (out.empty() ? "" : " | ") + (v ? serialize::lp(*v) : std::string("?"));
    }
    if (!p.only_whitespace_left())
        out += " + rest";
    return out;
}

TEST(ValueImage, Positions)
{
    struct Case {
        const char* text;
        const char* position;
    };
    // A single value sets one axis and leaves the other at 50%. Two keywords may come in either
    // order if they name different axes, but next to a length the order is x then y, so top 10px
    // is invalid. Offsets from right or bottom are turned round: right 10px is calc(100% - 10px),
    // and bottom 5% is 100 - 5 = 95%. With four values taken, the extra 5px is left as rest.
    for (const Case& c : std::initializer_list<Case> {
             { "left", "0% | 50%" },
             { "top", "50% | 0%" },
             { "10px", "10px | 50%" },
             { "top left", "0% | 0%" },
             { "left top", "0% | 0%" },
             { "center left", "0% | 50%" },
             { "center", "50% | 50%" },
             { "center bottom", "50% | 100%" },
             { "10px top", "10px | 0%" },
             { "left 20%", "0% | 20%" },
             { "10px 20px", "10px | 20px" },
             { "left left", "invalid" },
             { "top bottom", "invalid" },
             { "top 10px", "invalid" },
             { "10px left", "invalid" },
             { "right 10px bottom 5%", "calc(100% - 10px) | 95%" },
             { "right bottom 5%", "100% | 95%" },
             { "center left 10px", "invalid" },
             { "left 10px 20px", "invalid" },
             { "left 10px center", "10px | 50%" },
             { "left 10px top 20px 5px", "10px | 20px + rest" },
             { "bottom 10px right", "100% | calc(100% - 10px)" },
             { "", "invalid" },
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(position_text(c.text), c.position);
    }
}

TEST(ValueImage, DeepImageSetIsBounded)
{
    std::string text;
    // The functions are never closed, which CSS parsing permits at the end of input, so this
    // really builds 2000 levels. Unlimited recursion could exhaust the stack here.
    for (int i = 0; i < 2000; ++i)
        text += "image-set(";
    text += "'a.png'";
    // The result is ignored on purpose: either accepting or refusing the value is fine as long as
    // the call returns.
    EXPECT_NO_FATAL_FAILURE(image_of(text));
}

} // namespace
} // namespace hv::web::values
