/*
 * Checks the numeric base of the value code: fixed-point numbers and their text,
 * length-percentages and how they resolve, and the small readers for times, angles, fractions,
 * identifiers and URLs. Numbers are integers in millionths, lengths are in 1/64 px and percentages
 * in hundredths of a percent, so each expected integer is the written value times its scale. The
 * reader tests run a Parser over component values, and the last test goes the other way, from
 * built tokens to text.
 */
#include "hv/web/values/lp.hpp"

#include <gtest/gtest.h>

#include "hv/web/css/parser.hpp"

namespace hv::web::values {
namespace {

TEST(ValueNumbers, NumberText)
{
    struct Case {
        std::int64_t value;
        const char* text;
    };
    // Trailing zeros and a bare decimal point are dropped, so 1500000 gives "1.5" and 100000000
    // gives "100". INT64_MIN has no positive counterpart in its own type, so its digits cannot be
    // obtained by simply negating it.
    for (Case c : std::initializer_list<Case> { { 1500000, "1.5" }, { 1, "0.000001" }, { -500000, "-0.5" }, { 100000000, "100" },
             { 0, "0" }, { -1, "-0.000001" }, { 123456789, "123.456789" }, { INT64_MIN, "-9223372036854.775808" } }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(number_text(c.value), c.text);
    }
}

TEST(ValueNumbers, LengthTexts)
{
    struct Case {
        std::int32_t units;
        const char* text;
    };
    // Six decimals are exact, since one unit is 1 / 64 = 0.015625. 65 units are therefore
    // 1.015625, with no rounding.
    for (Case c : std::initializer_list<Case> { { 96, "1.5" }, { 1, "0.015625" }, { 65, "1.015625" }, { -32, "-0.5" }, { 0, "0" },
             { 1073741823, "16777215.984375" }, { INT32_MIN, "-33554432" } }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(serialize::au_to_string(c.units), c.text);
    }
    EXPECT_EQ(serialize::px(768), "12px");
    struct Milli {
        std::int64_t value;
        std::uint64_t scale;
        const char* text;
    };
    // The scale says how many steps make one, so the same 5 is "0.005" at 1000 and "0.05" at 100.
    // The zeros after the point must be padded in.
    for (Milli c : std::initializer_list<Milli> { { 1500, 1000, "1.5" }, { 250, 1000, "0.25" }, { 5, 1000, "0.005" }, { 1000, 1000, "1" },
             { 0, 1000, "0" }, { -1, 1000, "-0.001" }, { 5, 100, "0.05" } }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(serialize::milli_to_string(c.value, c.scale), c.text);
    }
}

TEST(ValueNumbers, LengthPercentageTexts)
{
    using LP = LengthPercentage;
    struct Case {
        LP value;
        const char* text;
    };
    // of_calc takes the length before the percentage, and of_clamp takes the lower bound, the
    // base's length and percentage, then the upper bound. Which bounds are present picks the
    // function: upper only gives min(), lower only max(), both clamp(), and neither the plain
    // base. Subtraction writes the length's magnitude, and for INT32_MIN that saturates at
    // 2147483647 units, or 33554431.984375px.
    for (const Case& c : std::initializer_list<Case> {
             { LP::of_length(768), "12px" },
             { LP::of_percentage(5000), "50%" },
             { LP::of_percentage(5050), "50.5%" },
             { LP::of_percentage(1), "0.01%" },
             { LP::of_calc(-640, 5000), "calc(50% - 10px)" },
             { LP::of_calc(0, 5000), "calc(50% + 0px)" },
             { LP::of_calc(INT32_MIN, 0), "calc(0% - 33554431.984375px)" },
             { LP::of_clamp(std::nullopt, 640, 0, LP::Term { 0, 5000 }), "min(10px, calc(50% + 0px))" },
             { LP::of_clamp(LP::Term { 640, 0 }, 0, 5000, LP::Term { 12800, 0 }), "clamp(10px, calc(50% + 0px), 200px)" },
             { LP::of_clamp(LP::Term { 0, 5000 }, 640, 0, std::nullopt), "max(calc(50% + 0px), 10px)" },
             { LP::of_clamp(std::nullopt, 640, 0, std::nullopt), "10px" },
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(serialize::lp(c.value), c.text);
    }
    EXPECT_EQ(serialize::lpa(std::nullopt), "auto");
}

// Resolving needs a basis only when a percentage takes part. Without one, a value that depends on
// it gives nullopt instead of treating the basis as zero.
TEST(ValueNumbers, MaybeResolve)
{
    using LP = LengthPercentage;
    EXPECT_EQ(LP::of_length(5).maybe_resolve(std::nullopt), 5);
    EXPECT_EQ(LP::of_percentage(5000).maybe_resolve(std::nullopt), std::nullopt);
    EXPECT_EQ(LP::of_percentage(5000).maybe_resolve(6400), 3200);
    // 50% of 6400 is 3200, and taking off 640 leaves 2560.
    EXPECT_EQ(LP::of_calc(-640, 5000).maybe_resolve(6400), 2560);
    EXPECT_EQ(LP::of_calc(64, 0).maybe_resolve(std::nullopt), 64);
    // Half of 640 is 320, below the 640 base, so the upper bound wins. On the next line, half of
    // 100000 is 50000, which is cut to the upper bound of 12800.
    EXPECT_EQ(LP::of_clamp(std::nullopt, 640, 0, LP::Term { 0, 5000 }).maybe_resolve(640), 320);
    EXPECT_EQ(LP::of_clamp(LP::Term { 640, 0 }, 0, 5000, LP::Term { 12800, 0 }).maybe_resolve(100000), 12800);
    EXPECT_EQ(LP::of_clamp(std::nullopt, 640, 0, LP::Term { 0, 5000 }).maybe_resolve(std::nullopt), std::nullopt);
    // 100% of the basis plus INT32_MAX does not fit in 32 bits, so the sum saturates instead of
    // wrapping.
    EXPECT_EQ(LP::of_calc(INT32_MAX, 10000).maybe_resolve(1073741823), INT32_MAX);
}

std::vector<css::ComponentValue> values_of(std::string_view text) { return css::parse_component_value_list(text); }

// What the reader gives at the start of the text.
template<typename Reader>
auto read(std::string_view text, Reader reader)
{
    // The values stay in a local for as long as the parser built over them is in use.
    auto values = values_of(text);
    Parser p(values);
    return reader(p);
}

// The computed length of a text read by parse_lp, or none when it does not parse or compute.
std::optional<std::int32_t> length_of(std::string_view text, AllowNegative negative = AllowNegative::Yes, const LengthContext& context = LengthContext::reference())
{
    auto values = values_of(text);
    Parser p(values);
    // The whole text must be consumed, so "10 px" fails instead of being read by its first token.
    auto spec = p.parse_entirely([&](Parser& q) { return parse_lp(q, negative, AllowPercent::Yes); });
    if (!spec)
        return std::nullopt;
    // A percentage parses here but has no length without a basis, so "50%" also ends up as
    // nullopt.
    return spec->compute_length(context);
}

TEST(ValueNumbers, Lengths)
{
    struct Case {
        const char* text;
        std::optional<std::int32_t> units;
    };
    // Rounding is to the nearest unit: 0.01px is 0.64 units and becomes 1, while -0.005px is -0.32
    // and becomes 0. The reference context has a 16px root font and a viewport 1280px wide, so
    // 10vw is 128px, or 8192 units.
    for (const Case& c : std::initializer_list<Case> {
             { "1px", 64 }, { "10PX", 640 }, { "2Rem", 2048 }, { "0", 0 }, { "-0", 0 }, { "5", std::nullopt }, { "10 px", std::nullopt },
             { "0.01px", 1 }, { "-0.005px", 0 }, { "0.5px", 32 }, { "1.99px", 127 }, { "-0.5px", -32 }, { "1e9px", 1073741823 },
             { "20000000px", 1073741823 }, { "-20000000px", -1073741824 }, { "1in", 6144 }, { "1pc", 1024 }, { "1deg", std::nullopt },
             { "calc(-5px)", -320 }, { "50%", std::nullopt }, { "10vw", 8192 } }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(length_of(c.text), c.units);
    }
    EXPECT_EQ(length_of("-5px", AllowNegative::No), std::nullopt);
    // The sign check applies to plain lengths only. A negative calc() parses even here, and
    // clamping it is left to the computing step.
    EXPECT_EQ(length_of("calc(-5px)", AllowNegative::No), -320);
}

TEST(ValueNumbers, MicroPx)
{
    LengthContext c;
    auto micro = [&](std::int64_t v, LengthUnit u) { return static_cast<std::int64_t>(Length { Number { v, false }, u }.to_micro_px(c)); };
    // One centimetre is 96 / 2.54 = 37.7952756px, rounded to 37795276 millionths.
    EXPECT_EQ(micro(1000000, LengthUnit::Cm), 37795276);
    EXPECT_EQ(micro(1000000, LengthUnit::Pt), 1333333);
    EXPECT_EQ(micro(10000000, LengthUnit::Vw), 128000000);
    EXPECT_EQ(micro(1000000, LengthUnit::Q), 944882);
    EXPECT_EQ(micro(1000000, LengthUnit::Vmin), 8000000);
    EXPECT_EQ(parse_length_unit("Q"), LengthUnit::Q);
    EXPECT_EQ(parse_length_unit(""), std::nullopt);
    EXPECT_EQ(parse_length_unit("%"), std::nullopt);
}

TEST(ValueNumbers, PercentAndCalcPermissions)
{
    auto values = values_of("calc(50% + 1px)");
    Parser p(values);
    EXPECT_FALSE(parse_lp(p, AllowNegative::Yes, AllowPercent::No));
    // A refused value leaves the parser where it was, which lets a caller try another reader on
    // it, as the next line does.
    EXPECT_EQ(p.position(), 0u);
    EXPECT_TRUE(parse_lp(p, AllowNegative::Yes, AllowPercent::Yes));
    auto two = values_of("calc(2)");
    Parser q(two);
    // calc(2) is a number, not a length. The failed attempt consumes nothing, so the number reader
    // can still take it.
    EXPECT_FALSE(parse_lp(q, AllowNegative::Yes, AllowPercent::Yes));
    EXPECT_EQ(parse_number_spec(q), (Number { 2000000, false }));
}

TEST(ValueNumbers, Readers)
{
    auto time = [](std::string_view text) { return read(text, [](Parser& p) { return parse_time(p); }); };
    EXPECT_EQ(time("1.5s"), 1500);
    // Times are whole milliseconds, and 0.5 ms rounds up to 1. A bare "0" is refused below because
    // a time needs its unit.
    EXPECT_EQ(time("0.0005s"), 1);
    EXPECT_EQ(time("250MS"), 250);
    EXPECT_EQ(time("-2s"), -2000);
    EXPECT_EQ(time("0"), std::nullopt);
    EXPECT_EQ(time("1e30s"), INT32_MAX);

    struct Angle {
        std::int64_t value;
        const char* unit;
        std::optional<std::int32_t> centi;
    };
    // Angles are in hundredths of a degree: one radian is 57.2958 degrees, giving 5730.
    for (const Angle& a : std::initializer_list<Angle> { { 90000000, "deg", 9000 }, { 100000000, "grad", 9000 }, { 250000, "turn", 9000 },
             { 1000000, "rad", 5730 }, { 1000000, "RAD", 5730 }, { 1000000, "s", std::nullopt }, { INT64_MAX, "deg", INT32_MAX } }) {
        SCOPED_TRACE(a.unit);
        EXPECT_EQ(angle_to_centi(a.value, a.unit), a.centi);
    }

    auto fraction = [](std::string_view text) { return read(text, [](Parser& p) { return percent_fraction(p); }); };
    EXPECT_EQ(fraction("none"), 0);
    EXPECT_EQ(fraction("0%"), 0);
    // The result is in millionths and clamped to 0 through 1000000. A bare number counts as a
    // percentage, so 50 equals 50% and 0.5 gives just 5000.
    EXPECT_EQ(fraction("50%"), 500000);
    EXPECT_EQ(fraction("200%"), 1000000);
    EXPECT_EQ(fraction("-20%"), 0);
    EXPECT_EQ(fraction("50"), 500000);
    EXPECT_EQ(fraction("0.5"), 5000);
    EXPECT_EQ(fraction("calc(25)"), 250000);
    EXPECT_EQ(fraction("red"), std::nullopt);

    auto ident = [](std::string_view text) { return read(text, [](Parser& p) { return parse_custom_ident(p); }); };
    EXPECT_EQ(ident("MyName"), "MyName");
    // "default" and the CSS-wide keywords are refused in any case, while "none" passes, so a
    // property that gives it a meaning has to check for it.
    EXPECT_EQ(ident("Default"), std::nullopt);
    EXPECT_EQ(ident("INHERIT"), std::nullopt);
    EXPECT_EQ(ident("none"), "none");

    auto url = [](std::string_view text) { return read(text, [](Parser& p) { return p.expect_url(); }); };
    EXPECT_EQ(url("url(x.png)"), "x.png");
    EXPECT_EQ(url("url( \"a b\" )"), "a b");
    EXPECT_EQ(url("SRC('y')"), "y");
    // An unquoted URL cannot contain inner whitespace, though whitespace at its edges is trimmed,
    // as in the last case.
    EXPECT_EQ(url("url(a b)"), std::nullopt);
    EXPECT_EQ(url("urls('y')"), std::nullopt);
    EXPECT_EQ(url("url( 1 )"), "1");
}

TEST(ValueNumbers, CommaListAndEntirely)
{
    auto v = values_of("a , b,c d");
    Parser p(v);
    auto list = p.comma_list([](Parser& q) { return q.expect_ident_lower(); });
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<std::string> { "a", "b", "c" }));
    // The list ends where no comma follows. Whitespace counts as a value, so a, space, comma,
    // space, b, comma, c make seven, and " d" is left unread.
    EXPECT_EQ(p.position(), 7u); // just after "c"
    auto trailing = values_of("a, ");
    Parser t(trailing);
    EXPECT_FALSE(t.comma_list([](Parser& q) { return q.expect_ident_lower(); }));
    Parser whole(v);
    EXPECT_FALSE(whole.parse_entirely([](Parser& q) { return q.expect_ident_lower(); }));
    // The leftover input makes the reading fail, and the position returns to the start.
    EXPECT_EQ(whole.position(), 0u);
}

TEST(ValueNumbers, SyntheticTokens)
{
    std::string out;
    css::serialize_component_value(tok_px(12), out);
    css::serialize_component_value(tok_dimension(1500000, false, "em"), out);
    css::serialize_component_value(tok_ident("a{"), out);
    // Each call appends to the same string and adds no separator. The brace in the identifier is
    // escaped so that it cannot be read as a block.
    EXPECT_EQ(out, "12px1.5ema\\{");
    // An attribute's pixel count too large for millionths saturates rather than wrapping.
    EXPECT_EQ(tok_px(99999999999999).if_token()->number.value, INT64_MAX);
    auto v = values_of("url(\"a\\\"b\")");
    std::string url;
    css::serialize_component_value(v[0], url);
    EXPECT_EQ(url, "url(\"a\\\"b\")");
}

} // namespace
} // namespace hv::web::values
