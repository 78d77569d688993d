/*
 * Tests the CSS math functions calc(), min(), max() and clamp() from source text to computed
 * value. Text is split into component values, parsed into a tree, evaluated against a reference
 * length context, and then turned into a LengthPercentage or reported as a plain number. The
 * tables compare the final text, while the later tests read the raw fields or drive the parser
 * directly to check rounding, saturation, deep input and the parser position after a failure.
 */
#include "hv/web/values/calc.hpp"

#include <gtest/gtest.h>

#include "hv/web/css/parser.hpp"

namespace hv::web::values {
namespace {

std::optional<CalcValue> eval_text(std::string_view text)
{
    auto values = css::parse_component_value_list(text);
    Parser p(values);
    auto tree = p.parse_entirely([](Parser& q) { return parse_math_function(q); });
    if (!tree)
        return std::nullopt;
    return tree->eval(LengthContext::reference());
}

std::optional<std::string> computed_text(std::string_view text)
{
    auto v = eval_text(text);
    if (!v)
        return std::nullopt;
    auto lp = v->to_length_percentage();
    // A result with no length-percentage form gets a prefix, so calc(e) gives "number 2.718282".
    // The empty optional is thereby kept for failed parsing or evaluation alone.
    if (!lp)
        return std::string("number ") + number_text(sat_i64(v->number));
    return serialize::lp(*lp);
}

TEST(ValueCalc, Table)
{
    struct Case {
        const char* text;
        std::optional<std::string> computed; // none: parse or evaluation fails
    };
    const std::optional<std::string> fails;
    // Pure lengths fold first: min(10px, 50%, 5px) keeps only 5px against the percentage. A
    // negative factor swaps the bounds, so min(10px, 50%) * -1 becomes a max() of -50% and -10px.
    // When the bounds of clamp() cross, the lower one wins: clamp(30px, 5px, 20px) is 30px. Adding
    // a mixed min() to a mixed max() has no single clamped form and must fail.
    for (const Case& c : std::initializer_list<Case> {
             { "calc(2 * 3px)", "6px" },
             { "calc(3px * 2)", "6px" },
             { "calc(2px * 3px)", fails },
             { "calc(1px + 2)", fails },
             { "calc(10px / 0)", fails },
             { "calc(10px / 4)", "2.5px" },
             { "calc(100% / 3)", "33.33%" },
             { "calc(50% - 10px)", "calc(50% - 10px)" },
             { "calc(50% + 0px)", "calc(50% + 0px)" },
             { "CALC(1px)", "1px" },
             { "-webkit-calc(1px)", "1px" },
             { "-moz-calc(1px)", "1px" },
             { "calc( 1px )", "1px" },
             { "calc()", fails },
             { "calc(1px 2px)", fails },
             { "calc(1px - -2px)", "3px" },
             { "calc(1px -2px)", fails },
             { "calc((1px + 2px) * 2)", "6px" },
             { "calc([1px])", fails },
             { "calc(1deg)", fails },
             { "calc(foo)", fails },
             { "calc(e)", "number 2.718282" },
             { "max(1, 2)", "number 2" },
             { "min(10px)", "10px" },
             { "min()", fails },
             { "min(1px,)", fails },
             { "clamp(1px, 2px)", fails },
             { "clamp(1px, 2px, 3px, 4px)", fails },
             { "sin(1)", fails },
             { "min(10px, 50%)", "min(10px, calc(50% + 0px))" },
             { "max(10px, 50%)", "max(calc(50% + 0px), 10px)" },
             { "min(10px, 50%, 5px)", "min(5px, calc(50% + 0px))" },
             { "min(1px, 1%, calc(1px + 1%))", fails },
             { "min(1px, 2)", fails },
             { "clamp(10px, 5px, 20px)", "10px" },
             { "clamp(30px, 5px, 20px)", "30px" },
             { "clamp(10px, 25px, 20px)", "20px" },
             { "clamp(10px, 50%, 200px)", "clamp(10px, calc(50% + 0px), 200px)" },
             { "clamp(1, 50%, 2px)", fails },
             { "calc(min(10px, 50%) + 5px)", "min(15px, calc(50% + 5px))" },
             { "calc(min(10px, 50%) * -1)", "max(calc(-50% + 0px), -10px)" },
             { "calc(min(10px, 50%) + max(5px, 10%))", fails },
             { "calc(min(10px, 50%) / -2)", "max(calc(-25% + 0px), -5px)" },
             { "calc(16777216px)", "16777215.984375px" },
             { "calc(1e18% * 1e6)", "21474836.47%" },
             { "calc(1px * 2 / 4 * 3)", "1.5px" },
             { "calc(1px / 2px)", fails },
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(computed_text(c.text), c.computed);
    }
}

TEST(ValueCalc, ExactParts)
{
    // Raw lengths count millionths of a pixel, rounded to nearest: 1px / 3 is 333333, but 2px / 3
    // is 666667. Percentages use the same scale, so 100% / 3 is 33333333.
    EXPECT_EQ(eval_text("calc(1px / 3)")->length, 333333);
    EXPECT_EQ(eval_text("calc(2px / 3)")->length, 666667);
    EXPECT_EQ(eval_text("calc(7px / -4)")->length, -1750000);
    EXPECT_EQ(eval_text("calc(100% / 3)")->percent, 33333333);
    EXPECT_EQ(eval_text("calc(pi * 1px)")->length, 3141593);
    auto ten = eval_text("calc(10px / 4)")->to_length_percentage();
    // LengthPercentage is coarser: lengths are 64ths of a pixel and percentages hundredths, so
    // 2.5px is 160, -10px is -640 and 50% is 5000.
    EXPECT_EQ(ten, LengthPercentage::of_length(160));
    EXPECT_EQ(eval_text("calc(50% - 10px)")->to_length_percentage(), LengthPercentage::of_calc(-640, 5000));
    // min() leaves the lower bound absent, with 10px (640) as the middle value and 50% as the
    // upper bound.
    EXPECT_EQ(eval_text("min(10px, 50%)")->to_length_percentage(),
        LengthPercentage::of_clamp(std::nullopt, 640, 0, LengthPercentage::Term { 0, 5000 }));
    EXPECT_EQ(eval_text("clamp(10px, 50%, 200px)")->to_length_percentage(),
        LengthPercentage::of_clamp(LengthPercentage::Term { 640, 0 }, 0, 5000, LengthPercentage::Term { 12800, 0 }));
    // On a tie the earlier argument wins: both are 10px, so compare the node that came first.
    auto tie = eval_text("min(10px, calc(10px))");
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->length, 10000000);
}

std::string repeated(std::string_view piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

// The two limits are not mirror images: 2^30 - 1 64ths of a pixel is 16777215.984375px, while
// -2^30 of them is -16777216px.
TEST(ValueCalc, SaturatesInsteadOfWrapping)
{
    // Every factor is the largest token number; wrapping would flip the sign.
    EXPECT_EQ(computed_text("calc(1px" + repeated(" * 1e30", 8) + ")"), "16777215.984375px");
    EXPECT_EQ(computed_text("calc(-1px" + repeated(" * 1e30", 8) + ")"), "-16777216px");
    // The sum of saturated parts stays saturated.
    EXPECT_EQ(computed_text("calc(1px * 1e30 * 1e30 * 1e30 + 1px * 1e30 * 1e30 * 1e30)"), "16777215.984375px");
    // The one quotient that does not fit 128 bits: the smallest value over -0.000001.
    EXPECT_EQ(computed_text("calc(-1px * 1e30 * 1e30 * 1e30 / -0.000001)"), "16777215.984375px");
}

TEST(ValueCalc, LongChainsAndDeepNesting)
{
    // A long operator chain is a deep Div tree; evaluating, copying and destroying it
    // walk the flat node list.
    std::string chain = "calc(1px" + repeated("/1", 100000) + ")";
    auto values = css::parse_component_value_list(chain);
    Parser p(values);
    auto tree = parse_math_function(p);
    ASSERT_TRUE(tree);
    CalcNode copy = *tree;
    EXPECT_EQ(copy.eval(LengthContext::reference())->length, 1000000);

    std::string nested = repeated("calc(", 200) + "1px" + repeated(")", 200);
    auto deep = css::parse_component_value_list(nested);
    Parser q(deep);
    EXPECT_FALSE(parse_math_function(q)); // past the parser's nesting limit the inner value is dropped
    EXPECT_EQ(computed_text(repeated("calc((", 100) + "1px" + repeated("))", 100)), std::nullopt); // 200 levels: still too deep
    // One calc() and 120 parentheses make 121 levels, which must still parse, so the limit lies
    // somewhere between here and the 200 levels refused above.
    EXPECT_EQ(computed_text("calc(" + repeated("(", 120) + "1px" + repeated(")", 120) + ")"), "1px");
}

TEST(ValueCalc, FailedParseRestoresPosition)
{
    auto values = css::parse_component_value_list(" calc(1px +) x");
    Parser p(values);
    EXPECT_FALSE(parse_math_function(p));
    // The input starts with a space, so position 0 means that the whitespace is given back too,
    // not just the function.
    EXPECT_EQ(p.position(), 0u);
}

} // namespace
} // namespace hv::web::values
