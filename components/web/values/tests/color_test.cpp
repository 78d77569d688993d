/*
 * Tests CSS colours from parsing through resolution to text, along with the separate legacy
 * attribute parser. Parsing yields a ColorSpec, which may still depend on the current colour, and
 * resolve() turns it into four bytes once that colour is supplied. The tables resolve against
 * white, other tests vary the current colour or go from bytes to text and back, and the legacy
 * parser goes straight from text to a colour.
 */
#include "hv/web/values/color.hpp"

#include <gtest/gtest.h>

#include "hv/web/css/parser.hpp"

namespace hv::web::values {
namespace {

std::optional<ColorSpec> spec_of(std::string_view text)
{
    auto values = css::parse_component_value_list(text);
    Parser p(values);
    return p.parse_entirely([](Parser& q) { return parse_color(q); });
}

// The colour of the text against a white current colour.
std::optional<Color> color_of(std::string_view text)
{
    auto spec = spec_of(text);
    if (!spec)
        return std::nullopt;
    return spec->resolve(Color { 255, 255, 255, 255 });
}

constexpr Color rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) { return Color { r, g, b, a }; }

TEST(ValueColor, Grammar)
{
    struct Case {
        const char* text;
        std::optional<Color> color;
    };
    const std::optional<Color> fails;
    // Halves round up, so 50% of 255 is 128. The same hue of 30 gives green 128 through hsl() but
    // 127 through hwb(), so the two paths cannot simply be merged. Mix weights below 100% in total
    // are scaled up and the shortfall goes to alpha: 30% and 30% mix evenly at alpha 0.6, or 153.
    // A nested mix is rounded before the outer one uses it: 127.5 becomes 128, and (128 + 255) / 2
    // rounds to 192, where the unrounded value would give 191.
    for (const Case& c : std::initializer_list<Case> {
             { "rgb(255 0 0)", rgba(255, 0, 0) },
             { "rgb(255, 0, 0)", rgba(255, 0, 0) },
             { "RGBA(255,0,0)", rgba(255, 0, 0) },
             { "rgb(255, 0 0)", fails },
             { "rgb(255 0, 0)", fails },
             { "rgb(1, 2, 3 / 0.5)", fails },
             { "rgb(1 2 3, 0.5)", fails },
             { "rgb(1, 2, 3,)", fails },
             { "rgb(1 2 3 4)", fails },
             { "rgb(calc(100 + 27) 0 0)", rgba(127, 0, 0) },
             { "rgb(50%, 0%, 0%)", rgba(128, 0, 0) },
             { "rgb(300, -5, 0)", rgba(255, 0, 0) },
             { "rgb(none none none)", rgba(0, 0, 0) },
             { "rgba(0, 0, 0, 0.5)", rgba(0, 0, 0, 128) },
             { "rgb(0 0 0 / 50%)", rgba(0, 0, 0, 128) },
             { "rgb(0 0 0 / none)", rgba(0, 0, 0, 0) },
             { "rgb(0 0 0 / 2)", rgba(0, 0, 0, 255) },
             { "hsl(120, 100%, 50%)", rgba(0, 255, 0) },
             { "hsl(120 100 50)", rgba(0, 255, 0) },
             { "hsl(30 100% 50%)", rgba(255, 128, 0) },
             { "hsla(30 100% 50% / 0.5)", rgba(255, 128, 0, 128) },
             { "hwb(30 0% 0%)", rgba(255, 127, 0) },
             { "hwb(0 60% 60%)", rgba(128, 128, 128) },
             { "hwb(0, 0%, 0%)", fails },
             { "hsl(-120deg 100% 50%)", rgba(0, 0, 255) },
             { "hsl(240 100% 50%)", rgba(0, 0, 255) },
             { "hsl(0.5turn 100% 50%)", rgba(0, 255, 255) },
             { "hsl(1s 100% 50%)", fails },
             { "#abc", rgba(170, 187, 204) },
             { "#abcd", rgba(170, 187, 204, 221) },
             { "#12345", fails },
             { "#AbCdEf", rgba(171, 205, 239) },
             { "#12345678", rgba(0x12, 0x34, 0x56, 0x78) },
             { "transparent", rgba(0, 0, 0, 0) },
             { "Canvas", rgba(255, 255, 255) },
             { "GrayText", rgba(0x6d, 0x6d, 0x6d) },
             { "rebeccapurple", rgba(0x66, 0x33, 0x99) },
             { "currentColor", rgba(255, 255, 255) },
             { "notacolor", fails },
             { "lab(50 0 0)", fails },
             { "color-mix(in srgb, red, blue)", rgba(128, 0, 128) },
             { "color-mix(in srgb, red 30%, blue 30%)", rgba(128, 0, 128, 153) },
             { "color-mix(in srgb, red 150%, blue)", fails },
             { "color-mix(in srgb, red -1%, blue 50%)", fails },
             { "color-mix(in srgb, red 0%, blue 0%)", fails },
             { "color-mix(in hsl, red, blue)", fails },
             { "color-mix(in srgb, 25% red, blue)", rgba(64, 0, 191) },
             { "color-mix(in srgb, red, blue 25%)", rgba(191, 0, 64) },
             { "color-mix(in srgb, red 50% 50%, blue)", fails },
             { "color-mix(in srgb, currentcolor 50%, transparent)", rgba(254, 254, 254, 128) },
             { "color-mix(in srgb, color-mix(in srgb, red, blue), white)", rgba(192, 128, 192) },
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(color_of(c.text), c.color);
    }
}

TEST(ValueColor, NamedTable)
{
    EXPECT_EQ(named_color("aliceblue"), rgba(0xf0, 0xf8, 0xff));
    EXPECT_EQ(named_color("yellowgreen"), rgba(0x9a, 0xcd, 0x32));
    EXPECT_EQ(named_color("grey"), named_color("gray"));
    // parse_color accepts transparent, as the grammar table shows, so that keyword has to be
    // handled outside this lookup.
    EXPECT_EQ(named_color("transparent"), std::nullopt);
    EXPECT_EQ(named_color("Red"), std::nullopt); // callers lower-case first
}

TEST(ValueColor, CurrentColorResolvesLate)
{
    auto spec = spec_of("color-mix(in srgb, currentcolor, blue)");
    ASSERT_TRUE(spec);
    // One parsed spec is resolved twice with different current colours, which works only if the
    // mix keeps currentcolor symbolic instead of fixing it while parsing.
    EXPECT_EQ(spec->resolve(rgba(255, 0, 0)), rgba(128, 0, 128));
    EXPECT_EQ(spec->resolve(rgba(0, 0, 255)), rgba(0, 0, 255));
    ColorSpec copy = *spec;
    EXPECT_EQ(copy, *spec);
    EXPECT_EQ(spec_of("currentcolor")->value.index(), 1u);
}

TEST(ValueColor, Serialize)
{
    struct Case {
        Color color;
        const char* text;
    };
    // Alpha gets two decimals when they read back to the same byte, and three otherwise. For 128,
    // 0.5 * 255 rounds to 128, so "0.5" is enough; for 127 it would come back as 128, so "0.498"
    // is needed.
    for (const Case& c : std::initializer_list<Case> { { rgba(0, 128, 255), "rgb(0, 128, 255)" }, { rgba(9, 9, 9, 0), "rgba(0, 0, 0, 0)" },
             { rgba(10, 20, 30, 128), "rgba(10, 20, 30, 0.5)" }, { rgba(0, 0, 0, 64), "rgba(0, 0, 0, 0.25)" },
             { rgba(0, 0, 0, 127), "rgba(0, 0, 0, 0.498)" }, { rgba(0, 0, 0, 1), "rgba(0, 0, 0, 0.004)" } }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(serialize::color(c.color), c.text);
    }
    // Every alpha's text reads back as that alpha, and so does the synthetic function.
    for (int a = 0; a < 256; ++a) {
        SCOPED_TRACE(a);
        Color c = rgba(1, 2, 3, static_cast<std::uint8_t>(a));
        // Alpha 0 is left out because its text drops the channels: it would read back as 0, 0, 0
        // and not as 1, 2, 3. The token route below keeps them, so it is checked for alpha 0 as
        // well.
        if (a != 0) {
            EXPECT_EQ(color_of(serialize::color(c)), c);
        }
        std::vector<css::ComponentValue> values { tok_color(c) };
        Parser p(values);
        auto spec = parse_color(p);
        ASSERT_TRUE(spec);
        EXPECT_EQ(spec->resolve({}), c);
    }
    std::string text;
    css::serialize_component_value(tok_color(rgba(255, 0, 0, 128)), text);
    // The token form uses its own format, without spaces and with five decimals of 128 / 255,
    // unlike the shortened 0.5 of serialize::color.
    EXPECT_EQ(text, "rgba(255,0,0,0.50196)");
}

TEST(ValueColor, Legacy)
{
    struct Case {
        const char* text;
        std::optional<Color> color;
    };
    const std::optional<Color> fails;
    // Characters that are not hex digits become 0 and the string is padded to three equal parts:
    // chucknorris turns into c00c 0000 0000, and the first two digits of each part give 192, 0, 0.
    // Leading zeros are cut only while all three parts have one, so 000f three times gives 15
    // each. Named colours are looked up first, but canvas is not taken as a system colour and is
    // read as ca 00 a0.
    for (const Case& c : std::initializer_list<Case> {
             { " #fff ", rgba(255, 255, 255) },
             { "chucknorris", rgba(192, 0, 0) },
             { "transparent", fails },
             { "TransParent", fails },
             { "", fails },
             { " \t\n", fails },
             { "#", rgba(0, 0, 0) },
             { "ff0000", rgba(255, 0, 0) },
             { "Red", rgba(255, 0, 0) },
             { "canvas", rgba(0xca, 0x00, 0xa0) },
             { "#1234567890abcdef1234", rgba(0x12, 0x89, 0xef) },
             { "\xF0\x9F\x98\x80" "ff", rgba(0, 15, 15) },
             { "#0000000f00000000f000000f", rgba(0, 0, 0xf0) },
             { "#000f000f000f", rgba(15, 15, 15) },
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_legacy_color(c.text), c.color);
    }
    // At most 128 code points count.
    EXPECT_EQ(parse_legacy_color(std::string(400, 'f')), rgba(255, 255, 255));
}

} // namespace
} // namespace hv::web::values
