/*
 * Pins down how awk values convert between text and numbers, and how those conversions decide
 * truth, comparison and arithmetic. Most tests walk a table of literal cases and compare results
 * exactly, with no tolerance. Where a value came from matters throughout: the same characters can
 * act as a number when they arrive as input and as plain text when they are a string constant. The
 * tests share only two constants and depend on no order.
 */
#include "hv/awk/value.hpp"
#include "hv/determinism/math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace hv::awk {
namespace {

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf_value = std::numeric_limits<double>::infinity();

TEST(AwkValue, TextReadAsANumber)
{
    struct Case {
        const char* text;
        double number;
    };
    // The longest numeric prefix counts and the rest is ignored, so "1e+" falls back to 1. Space,
    // tab and line feed may lead, but carriage return and vertical tab stop the parse at 0. Range
    // is judged on the whole value: "0.000001e400" is 1e394, beyond a double, hence infinity,
    // while thirty digits with e-400 come to about 1.2e-371 and give 0.
    const Case cases[] = {
        { "12abc", 12 }, { " -3.5e2x", -350 }, { "1e", 1 }, { "1e+", 1 }, { "+.5", 0.5 }, { "5.", 5 },
        { ".", 0 }, { "-", 0 }, { "0x1A", 0 }, { "inf", 0 }, { "nan", 0 }, { "\r5", 0 }, { "\t\n 5", 5 },
        { "\v5", 0 }, { "1e400", inf_value }, { "-1e400", -inf_value }, { "1e-400", 0 }, { "", 0 },
        { "0.000001e400", inf_value }, { "123456789012345678901234567890e-400", 0 },
        { "1e99999999999999999999999", inf_value }, { "4.9406564584124654e-324", 4.9406564584124654e-324 },
        { "0.1", 0.1 }, { "٣", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Value::of_str(c.text).num(), c.number);
    }
    // Negative zero compares equal to zero, so only the sign bit shows that the minus survives
    // underflow.
    EXPECT_TRUE(std::signbit(str_to_num("-1e-400")));
    EXPECT_TRUE(std::signbit(str_to_num("-0")));
}

TEST(AwkValue, InputValueKinds)
{
    struct Case {
        const char* text;
        bool numeric;
        double number;
    };
    // Input is numeric only if the entire text, less surrounding spaces, tabs and line feeds, is a
    // number. Otherwise it stays a string whose prefix still converts, as "1,000" gives 1.
    const Case cases[] = {
        { " 12 ", true, 12 }, { "+5", true, 5 }, { ".5", true, 0.5 }, { "5.", true, 5 }, { "1E3", true, 1000 },
        { "0x1A", false, 0 }, { "inf", false, 0 }, { "1,000", false, 1 }, { "", false, 0 }, { " ", false, 0 },
        { "1e", false, 1 }, { "-", false, 0 }, { ".", false, 0 }, { "\r1", false, 0 }, { "1\r", false, 1 },
        { "\n-2.5e-1\t", true, -0.25 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Value value = input_value(c.text);
        EXPECT_EQ(value.kind, c.numeric ? Value::Kind::StrNum : Value::Kind::Str);
        EXPECT_EQ(value.string, c.text); // the untrimmed text is kept
        EXPECT_EQ(value.num(), c.number);
    }
}

TEST(AwkValue, NumberToText)
{
    struct Case {
        const char* format;
        double number;
        const char* text;
    };
    // Whole numbers bypass the format while below 1e16 in size: 1e15 prints every digit, where
    // %.6g would give 1e+15. A format without a usable conversion, such as "%" or "%ld", falls
    // back to plain decimal without an exponent. 0.125 is exact in binary, so its tie rounds to
    // the even digit, 0.12. A second conversion finds no argument left and prints 0.
    const Case cases[] = {
        { "%.6g", 0.1 + 0.2, "0.3" },
        { "%.6g", 1e16, "1e+16" },
        { "%.6g", 1e15, "1000000000000000" },
        { "%.6g", -0.0, "0" },
        { "%.6g", 1.0 / 3, "0.333333" },
        { "%.6g", std::sqrt(2.0), "1.41421" },
        { "%.6g", 9999999999999998, "9999999999999998" },
        { "%.6g", -123456789, "-123456789" },
        { "%d", 3.7, "3" },
        { "%", 0.5, "0.5" },
        { "%ld", 0.1, "0.1" },
        { "%", 1e20, "100000000000000000000" },
        { "%", 1.5e-7, "0.00000015" },
        { "%.2f%%", 0.125, "0.12%" },
        { "%.6g", nan_value, "nan" },
        { "%.6g", inf_value, "inf" },
        { "%.6g", -inf_value, "-inf" },
        { "x%dy%d", 2.5, "x2y0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(num_to_str(c.format, c.number), c.text);
    }
    EXPECT_EQ(Value::of_num(0.5).text("%.6g"), "0.5");
    // A numeric string keeps its own spelling instead of being reformatted to 1000.
    EXPECT_EQ(Value::of_strnum("1e3", 1000).text("%.6g"), "1e3");
    EXPECT_EQ(Value().text("%d"), "");
}

TEST(AwkValue, TrimZeros)
{
    EXPECT_EQ(trim_zeros("1.500"), "1.5");
    EXPECT_EQ(trim_zeros("2.000"), "2");
    EXPECT_EQ(trim_zeros("0.0"), "0");
    EXPECT_EQ(trim_zeros("100"), "100");
    // Zeros in an exponent are significant and must stay, as must those of a whole number like
    // 100.
    EXPECT_EQ(trim_zeros("1e+05"), "1e+05");
}

TEST(AwkValue, Truth)
{
    EXPECT_FALSE(truth(Value()));
    EXPECT_FALSE(truth(Value::of_num(-0.0)));
    EXPECT_TRUE(truth(Value::of_num(nan_value)));
    // A string constant is true when non-empty, whatever number it spells; the input fields below
    // are judged by value when numeric.
    EXPECT_TRUE(truth(Value::of_str("0")));
    EXPECT_FALSE(truth(Value::of_str("")));
    for (const char* field : { "0", "0.0", " 0 " })
        EXPECT_FALSE(truth(input_value(field))) << field;
    EXPECT_TRUE(truth(input_value(" 0x")));
}

TEST(AwkValue, Comparison)
{
    auto less = [](const Value& a, const Value& b) { return compare(Relation::Less, a, b, default_convfmt); };
    auto equal = [](const Value& a, const Value& b) { return compare(Relation::Equal, a, b, default_convfmt); };
    EXPECT_TRUE(less(Value::of_str("abc"), Value::of_str("abd")));
    EXPECT_TRUE(less(Value::of_str(""), Value::of_str("a")));
    EXPECT_TRUE(less(Value::of_str("10"), Value::of_str("9")));
    EXPECT_TRUE(less(Value::of_num(9), input_value("10"))); // both numbers
    EXPECT_TRUE(less(input_value("10"), Value::of_str("9"))); // a constant string makes it textual
    // An unset value equals both 0 and the empty string, taking the type of the other operand.
    EXPECT_TRUE(equal(Value(), Value::of_num(0)));
    EXPECT_TRUE(equal(Value(), Value::of_str("")));
    EXPECT_TRUE(equal(Value::of_num(-0.0), Value::of_num(0)));
    // With signed bytes 0xc3 would be negative and sort before "a".
    EXPECT_TRUE(less(Value::of_str("a"), Value::of_str("\xc3\xa9"))); // unsigned bytes
    EXPECT_TRUE(equal(Value::of_num(0.1 + 0.2), Value::of_str("0.3"))); // through the conversion format
    Value nan = Value::of_num(nan_value);
    // NaN fails every ordered relation and equality even against itself, so LessEqual cannot be
    // computed as the negation of Greater.
    for (Relation r : { Relation::Less, Relation::LessEqual, Relation::Equal, Relation::GreaterEqual, Relation::Greater })
        EXPECT_FALSE(compare(r, nan, nan, default_convfmt));
    EXPECT_TRUE(compare(Relation::NotEqual, nan, nan, default_convfmt));
}

TEST(AwkValue, Arithmetic)
{
    // The remainder takes the sign of the dividend: 7 = -3 * -2 + 1, and -7 = 3 * -2 - 1.
    EXPECT_EQ(*arith(U'%', 7, -3), 1);
    EXPECT_EQ(*arith(U'%', -7, 3), -1);
    EXPECT_EQ(*arith(U'%', 5.5, 2), 1.5);
    EXPECT_EQ(*arith(U'^', 2, 10), 1024);
    // ^ is the deterministic pow, never the platform's.
    for (double base : { 2.0, 1.1, 10.0, 0.7 })
        EXPECT_EQ(*arith(U'^', base, 0.37), hv::math::pow(base, 0.37)) << base;
    EXPECT_EQ(*arith(U'*', 1e308, 10), inf_value);
    // A NaN divisor is not zero, so the result is a NaN value and not an error.
    EXPECT_TRUE(std::isnan(*arith(U'/', 1, nan_value)));
    EXPECT_TRUE(std::isnan(*arith(U'%', 1, nan_value)));
    struct Case {
        char32_t op;
        double right;
        const char* message;
    };
    const Case failures[] = {
        { U'/', 0, "awk: division by zero" },
        { U'/', -0.0, "awk: division by zero" },
        { U'%', 0, "awk: division by zero in %" },
        { U'&', 1, "awk: unknown operator &" },
        { U'é', 1, "awk: unknown operator \xc3\xa9" },
    };
    for (const Case& c : failures) {
        auto result = arith(c.op, 1, c.right);
        // Stops the test here on an unexpected success, since reading error() from a result that
        // holds a value is undefined.
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message, c.message);
        EXPECT_EQ(result.error().code, 2);
    }
}

} // namespace
} // namespace hv::awk
