/*
 * Checks the formatter and the escape expansion in two ways. Tables hold fixed formats, arguments
 * and expected texts, including the exact message of each refusal. For digits, the tests compute
 * the exact decimal expansion of a double with Decimal, round it in reference_fixed and
 * reference_exponential, and compare that with what format_spec gives for thousands of
 * pseudo-random values. The reference rounds its own digit string instead of calling
 * std::to_chars, so the two results are reached independently.
 */
#include "hv/awk/format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace hv::awk {
namespace {

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf_value = std::numeric_limits<double>::infinity();

Value num(double number) { return Value::of_num(number); }
Value str(const char* text) { return Value::of_str(text); }

struct FormatCase {
    const char* format;
    std::vector<Value> args;
    const char* expected; // nullptr: refused with `message`
    const char* message = "";
};

// Several rows differ in one detail to pin down one rule: num(65) and input_value("65") under %c
// show that input text is not taken as a code, and %08f against %011f shows that a text of nine
// characters is left alone at width 8 and gets two zeros at width 11.
TEST(AwkFormat, Conversions)
{
    const FormatCase cases[] = {
        // Integers.
        { "%d", { num(3.99) }, "3" },
        { "%d", { num(-3.99) }, "-3" },
        { "%d", { num(1e30) }, "9223372036854775807" },
        { "%d", { num(-inf_value) }, "-9223372036854775808" },
        { "%d", { num(nan_value) }, "0" },
        { "%d", { str("12abc") }, "12" },
        { "%5.3d", { num(7) }, "  007" },
        { "%-5d|", { num(7) }, "7    |" },
        { "%+d", { num(0) }, "+0" },
        { "% d", { num(5) }, " 5" },
        { "%+ d", { num(5) }, "+5" },
        { "%.0d", { num(0) }, "0" },
        { "%06d", { num(-42) }, "-00042" },
        { "%x", { num(-255) }, "-ff" },
        { "%X", { num(255) }, "FF" },
        { "%#x", { num(-255) }, "-0xff" },
        { "%u", { num(-1) }, "18446744073709551615" },
        { "%#o", { num(8) }, "010" },
        { "%#o", { num(0) }, "0" },
        { "%#.3o", { num(8) }, "010" },
        { "%#x", { num(0) }, "0x0" },
        { "%#08x", { num(255) }, "0x0000ff" },
        { "%#08X", { num(-255) }, "-0X000FF" },
        { "%08o", { num(-8) }, "-0000010" },
        // Characters and strings.
        { "%c", { num(65) }, "A" },
        { "%c", { num(0x1F600) }, "\xf0\x9f\x98\x80" },
        { "%c", { num(5000000000) }, "" },
        { "%c", { num(0xD800) }, "" },
        { "%c", { str("hello") }, "h" },
        { "%c", { input_value("65") }, "6" },
        { "%c", { str("\xc3\xa9t\xc3\xa9") }, "\xc3\xa9" },
        { "%c|", {}, "|" },
        { "%3c", { num(66) }, "  B" },
        { "%03c", { num(66) }, "  B" },
        { "%.2s", { str("hello") }, "he" },
        { "%.2s", { str("\xc3\xa9\xc3\xa9\xc3\xa9") }, "\xc3\xa9\xc3\xa9" },
        { "%5s", { str("h\xc3\xa9llo") }, "h\xc3\xa9llo" },
        { "%6s", { str("h\xc3\xa9llo") }, " h\xc3\xa9llo" },
        { "%s", { num(1e6) }, "1000000" },
        { "%s", { num(0.1) }, "0.1" },
        { "%s", { num(123456789.5) }, "1.23457e+08" },
        { "%s", { num(-inf_value) }, "-inf" },
        { "%s", { num(nan_value) }, "nan" },
        { "%b", { str("a\\tb\\c|") }, "a\tb" },
        { "%.3b", { str("\\101\\102\\103\\104") }, "ABC" },
        // Widths and precisions from arguments.
        { "%*d", { num(-5), num(42) }, "42   " },
        { "%.*f", { num(-1), num(3.7) }, "4" },
        { "%*.*f|", { num(8), num(2), num(3.14159) }, "    3.14|" },
        { "%*d", { num(nan_value), num(1) }, "1" },
        // Floats.
        { "%e", { num(0) }, "0.000000e+00" },
        { "%E", { num(123456) }, "1.234560E+05" },
        { "%.0e", { num(15) }, "2e+01" },
        { "%.0e", { num(25) }, "2e+01" },
        { "%.2e", { num(12345.678) }, "1.23e+04" },
        { "%e", { num(1e-300) }, "1.000000e-300" },
        { "%.0e", { num(1e100) }, "1e+100" },
        { "%g", { num(100000) }, "100000" },
        { "%g", { num(1000000) }, "1e+06" },
        { "%g", { num(0.0001) }, "0.0001" },
        { "%g", { num(0.00001) }, "1e-05" },
        { "%g", { num(0.00001234) }, "1.234e-05" },
        { "%g", { num(123.456) }, "123.456" },
        { "%g", { num(1234567) }, "1.23457e+06" },
        { "%g", { num(3.14159265) }, "3.14159" },
        { "%g", { num(999999.5) }, "1000000" },
        { "%g", { num(1e23) }, "1e+23" },
        { "%.17g", { num(1e23) }, "9.9999999999999992e+22" },
        { "%G", { num(0.000001234) }, "1.234E-06" },
        { "%#g", { num(1.5) }, "1.50000" },
        { "%#g", { num(1) }, "1.00000" },
        { "%#g", { num(0) }, "0.00000" },
        { "%g", { num(-0.0) }, "-0" },
        { "%.0g", { num(0.25) }, "0.2" },
        { "%f", { num(-0.0) }, "-0.000000" },
        { "%.2f", { num(1.125) }, "1.12" },
        { "%.0f", { num(2.5) }, "2" },
        { "%.1f", { num(0.35) }, "0.3" },
        { "%F", { num(1.5) }, "1.500000" },
        { "%a", { num(1.5) }, "1.500000" },
        { "%#.0f", { num(3) }, "3" },
        { "%+.1f", { num(2) }, "+2.0" },
        { "% .1e", { num(2) }, " 2.0e+00" },
        { "%08.3f", { num(3.14159) }, "   3.142" },
        { "%08.3f", { num(-3.14159) }, "  -3.142" },
        { "%011f", { num(-1.5) }, "-001.500000" },
        { "%08f", { num(-1.5) }, "-1.500000" },
        { "%f", { num(inf_value) }, "inf" },
        { "%f", { num(nan_value) }, "NaN" },
        { "%5.1f", { num(-inf_value) }, " -inf" },
        { "%e", { num(-inf_value) }, "-inf" },
        { "%g", { num(inf_value) }, "inf" },
        { "%.3f", { num(1e22) }, "10000000000000000000000.000" },
        // Scanning.
        { "100%%", {}, "100%" },
        { "%d %d", { num(1) }, "1 0" },
        { "%s|%s", {}, "|" },
        { "%d", { num(1), num(2) }, "1" },
        { "%-+05d|", { num(3) }, "+3   |" },
        { "%99999999999999999999d", { num(7) }, "7" }, // a width past 64 bits counts as none
        { "%.99999999999999999999d", { num(7) }, "7" }, // and such a precision as 0
        { "h\xc3\xa9 %s", { str("x") }, "h\xc3\xa9 x" },
        // Refusals.
        { "%", {}, nullptr, "printf: `%` ends with an incomplete conversion" },
        { "abc%", {}, nullptr, "printf: `abc%` ends with an incomplete conversion" },
        { "%-", {}, nullptr, "printf: `%-` ends with an incomplete conversion" },
        { "%5", {}, nullptr, "printf: `%5` ends with an incomplete conversion" },
        { "%.", {}, nullptr, "printf: `%.` ends with an incomplete conversion" },
        { "%ld", {}, nullptr, "printf: unsupported conversion `%l`" },
        { "%5%", {}, nullptr, "printf: unsupported conversion `%%`" },
        { "%*5d", { num(1) }, nullptr, "printf: unsupported conversion `%5`" },
        { "%\xc3\xa9", {}, nullptr, "printf: unsupported conversion `%\xc3\xa9`" },
        { "%*d", { num(1e300), num(1) }, nullptr, "printf: width 18446744073709551615 is too large (at most 1048576)" },
        { "%1048577d", { num(1) }, nullptr, "printf: width 1048577 is too large (at most 1048576)" },
        { "%.65536f", { num(1) }, nullptr, "printf: precision 65536 is too large (at most 65535)" },
        { "%.99999999999d", { num(1) }, nullptr, "printf: precision 99999999999 is too large (at most 65535)" },
        { "x%.*s", { num(1e10), str("a") }, nullptr, "printf: precision 10000000000 is too large (at most 65535)" },
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.format);
        auto result = format_spec(c.format, c.args);
        if (c.expected) {
            // Assert rather than expect: reading the text of a failed result below would be
            // undefined.
            ASSERT_TRUE(result) << result.error().message;
            EXPECT_EQ(*result, c.expected);
        } else {
            ASSERT_FALSE(result) << *result;
            EXPECT_EQ(result.error().message, c.message);
            EXPECT_EQ(result.error().code, 2);
            // Even when text was already built, as x before %.*s, the failure carries none of it.
            EXPECT_EQ(result.error().stdout_text, "");
        }
    }
}

// Both limits are inclusive; the conversion table refuses the values one above them.
TEST(AwkFormat, LargestWidthAndPrecisionAreWritten)
{
    Value one = num(1);
    EXPECT_EQ(format_spec("%1048576d", std::span(&one, 1))->size(), 1'048'576u);
    auto digits = format_spec("%.65535f", std::span(&one, 1));
    ASSERT_TRUE(digits);
    EXPECT_EQ(digits->size(), 2u + 65'535u);
}

TEST(AwkFormat, Exponential)
{
    EXPECT_EQ(exponential(12345.678, 2, false), "1.23e+04");
    EXPECT_EQ(exponential(0, 6, false), "0.000000e+00");
    EXPECT_EQ(exponential(1e-300, 6, true), "1.000000E-300");
    EXPECT_EQ(exponential(1e100, 0, false), "1e+100");
    // A tie goes to the even digit, so 9.5 becomes 10, and the text is rescaled to 1e+01 instead
    // of growing a digit.
    EXPECT_EQ(exponential(9.5, 0, false), "1e+01");
}

TEST(AwkFormat, PrintfEscapes)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Octal and hex escapes are code points: \777 is 511, written as C7 BF. \101, \x41 and \0101
    // are all 65, and \1018 stops after three octal digits and leaves the 8.
    const Case cases[] = {
        { "\\101\\x41\\0101", "AAA" },
        { "a\\cb", "a" },
        { "\\\"\\'\\\\", "\"'\\" },
        { "\\a\\b\\e\\f\\n\\r\\t\\v", "\a\b\x1b\f\n\r\t\v" },
        { "\\0", std::string_view("\0", 1).data() },
        { "\\377", "\xc3\xbf" },
        { "\\777", "\xc7\xbf" },
        { "\\1018", "A8" },
        { "\\xg", std::string_view("\0g", 2).data() },
        { "\\x4A1", "J1" },
        { "\\q", "\\q" },
        { "end\\", "end\\" },
        { "\\8", "\\8" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string expected = c.expected;
        // A C string ends at its first NUL, so the expected text of the two rows holding one is
        // rebuilt here with its length.
        if (std::string_view(c.text) == "\\0")
            expected = std::string(1, '\0');
        if (std::string_view(c.text) == "\\xg")
            expected = std::string("\0g", 2);
        EXPECT_EQ(printf_escapes(c.text), expected);
    }
}

// Exact decimal digits of a double, computed with a small big integer in base 10^9:
// the reference the formatter's digits are checked against.
class Decimal {
public:
    // The exact value of a positive finite double as digits and a decimal exponent:
    // value = 0.d1 d2 d3 ... x 10^point.
    explicit Decimal(double value)
    {
        // frexp gives a fraction from 0.5 up to but not including 1; scaled by 2^53 it is a whole
        // number, since a double has at most 53 significant bits. After the subtraction the value
        // is exactly mantissa x 2^exponent.
        int exponent = 0;
        double fraction = std::frexp(value, &exponent);
        auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
        exponent -= 53;
        // Limbs run from least to most significant. The mantissa is below 2^53, about 9.0 x 10^15,
        // so two limbs already cover it and the third starts at 0.
        std::vector<std::uint32_t> limbs = { static_cast<std::uint32_t>(mantissa % base),
            static_cast<std::uint32_t>(mantissa / base % base), static_cast<std::uint32_t>(mantissa / base / base) };
        int scale = 0; // value = limbs x 10^scale
        for (; exponent > 0; --exponent)
            multiply(limbs, 2);
        // Halving would leave the integers, so each step multiplies by 5 and lowers the scale by
        // one, because 1/2 = 5/10. For 0.5 the mantissa 2^52 is multiplied by 5 fifty-three times.
        for (; exponent < 0; ++exponent, --scale)
            multiply(limbs, 5);
        std::string text;
        // Each limb is written with nine digits, or zeros inside the number would be lost.
        for (auto limb = limbs.rbegin(); limb != limbs.rend(); ++limb)
            text += fmt::format("{:09}", *limb);
        // A zero value would have no such digit and substr would throw, so callers pass positive
        // values only.
        std::size_t first = text.find_first_not_of('0');
        m_digits = text.substr(first);
        // 1.5 ends with 53 digits and scale -52, so the point is 1: 0.15 x 10^1.
        m_point = static_cast<int>(m_digits.size()) + scale;
    }

    // One more than the exponent of scientific notation, because the digits start after the point.
    int point() const { return m_point; }

    // The first `count` significant digits rounded half to even; a carry makes the
    // result one digit longer.
    std::string rounded(std::int64_t count) const
    {
        if (count < 0)
            return "";
        std::string kept = m_digits.substr(0, static_cast<std::size_t>(std::min<std::int64_t>(count, m_digits.size())));
        kept.append(static_cast<std::size_t>(count) - kept.size(), '0');
        if (static_cast<std::size_t>(count) >= m_digits.size())
            return kept;
        char next = m_digits[static_cast<std::size_t>(count)];
        bool rest = m_digits.find_first_not_of('0', static_cast<std::size_t>(count) + 1) != std::string::npos;
        // Rounds up above half, and at an exact half only when the last kept digit is odd: 2.5
        // stays 2, 3.5 becomes 4. With no kept digit a tie goes down, so 0.5 gives zero.
        bool up = next > '5' || (next == '5' && (rest || (!kept.empty() && (kept.back() - '0') % 2 == 1)));
        if (!up)
            return kept;
        // Carries leftwards through nines. 99 turns into 00 and leaves the loop, and the leading 1
        // makes it 100, which reference_exponential must shorten.
        for (std::size_t i = kept.size(); i-- > 0;) {
            if (kept[i] != '9') {
                ++kept[i];
                return kept;
            }
            kept[i] = '0';
        }
        return "1" + kept;
    }

private:
    // Nine decimal digits fit 32 bits, and a limb times 5 plus carry fits the 64-bit product.
    static constexpr std::uint32_t base = 1'000'000'000;

    static void multiply(std::vector<std::uint32_t>& limbs, std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (auto& limb : limbs) {
            std::uint64_t product = std::uint64_t(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product % base);
            carry = product / base;
        }
        // The carry is always smaller than the factor, so one new limb is enough.
        if (carry)
            limbs.push_back(static_cast<std::uint32_t>(carry));
    }

    // Has no leading zeros but may have trailing zeros; rounded looks past them when testing for a
    // tie.
    std::string m_digits;
    int m_point = 0;
};

// "%.Nf" of a positive value from the exact digits.
std::string reference_fixed(double value, int decimals)
{
    Decimal exact(value);
    // 0.001 has point -2, so at 2 decimals no significant digit is kept and only the digits after
    // decide the rounding.
    std::int64_t count = exact.point() + decimals; // significant digits kept
    std::string digits;
    // The value is then below a tenth of the last decimal place, so it cannot round up.
    if (count < 0) {
        digits = "0";
    } else {
        digits = exact.rounded(count);
        if (digits.empty() || digits.find_first_not_of('0') == std::string::npos)
            digits = "0";
    }
    // `digits` stands for value x 10^decimals as an integer.
    if (digits.size() <= static_cast<std::size_t>(decimals))
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    // By now at least one digit stands before the point position: 0 at 2 decimals was widened to
    // 000 and becomes 0.00.
    if (decimals > 0)
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    return digits;
}

// "%.Ne" of a positive value from the exact digits.
std::string reference_exponential(double value, int decimals)
{
    Decimal exact(value);
    std::string digits = exact.rounded(decimals + 1);
    int exponent = exact.point() - 1;
    // A carry such as 9.5 to 10 adds a digit; the last one is then a zero and moves into the
    // exponent.
    if (digits.size() > static_cast<std::size_t>(decimals) + 1) {
        digits.pop_back();
        ++exponent;
    }
    if (decimals > 0)
        digits.insert(1, ".");
    return fmt::format("{}e{}{:02}", digits, exponent < 0 ? '-' : '+', std::abs(exponent));
}

TEST(AwkFormat, DigitsAreTheExactValueRoundedHalfToEven)
{
    // The fixed seed repeats the same sequence in each run, so a failure can be reproduced.
    std::mt19937_64 random(20261218);
    for (int i = 0; i < 3000; ++i) {
        double value;
        switch (i % 3) {
        case 0: // any positive finite double
            // The mask clears the sign bit; zero, infinities and NaN are drawn again, because
            // Decimal cannot handle them.
            do
                value = std::bit_cast<double>(random() & 0x7FFF'FFFF'FFFF'FFFFull);
            while (!std::isfinite(value) || value == 0);
            break;
        case 1: // a few binary places: exact ties at the rounding digit are common
            // The value is a whole number over a power of two up to 2^11, so its decimal digits
            // end early, as 2.5 does.
            value = std::ldexp(static_cast<double>(random() % 100000 + 1), -static_cast<int>(random() % 12));
            break;
        default: // ordinary magnitudes
            // The small addend keeps a drawn 0 positive.
            value = static_cast<double>(random() % 1000000) / std::pow(10.0, static_cast<double>(random() % 8)) + 1e-3;
        }
        int decimals = static_cast<int>(random() % 41);
        if (i % 3 == 0 && decimals > 20 && std::fabs(std::log10(value)) > 100)
            decimals %= 20; // keep the reference's work small for extreme magnitudes
        Value argument = num(value);
        SCOPED_TRACE(fmt::format("{} at {} decimals", value, decimals));
        std::string fixed_format = fmt::format("%.{}f", decimals);
        std::string exponential_format = fmt::format("%.{}e", decimals);
        EXPECT_EQ(*format_spec(fixed_format, std::span(&argument, 1)), reference_fixed(value, decimals));
        EXPECT_EQ(*format_spec(exponential_format, std::span(&argument, 1)), reference_exponential(value, decimals));

        // Seventeen significant digits tell every double apart, so reading the text back has to
        // give the same value. This also covers the choice between fixed and exponential form.
        std::string general = *format_spec("%.17g", std::span(&argument, 1));
        double back = 0;
        std::from_chars(general.data(), general.data() + general.size(), back);
        EXPECT_EQ(back, value) << general;
    }
}

TEST(AwkFormat, LongestPrecisionGivesEveryExactDigit)
{
    // The smallest subnormal's exact expansion has 751 significant digits; the rest are zeros.
    Value smallest = num(4.9406564584124654e-324);
    auto exact = format_spec("%.65535e", std::span(&smallest, 1));
    ASSERT_TRUE(exact);
    EXPECT_EQ(*exact, reference_exponential(4.9406564584124654e-324, 65535));
    EXPECT_TRUE(exact->starts_with("4.9406564584124654417656879286822137236505980"));
    // One of the 751 digits stands before the point, so 750 decimals are exact digits and the rest
    // zeros.
    EXPECT_TRUE(exact->ends_with("533447265625" + std::string(65535 - 750, '0') + "e-324"));
}

} // namespace
} // namespace hv::awk
