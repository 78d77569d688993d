/*
 * Checks the conversions between doubles and text, and from doubles to 32-bit integers, without
 * needing node. Most tests walk a table of inputs and expected results, with the row's text or
 * value as the trace on failure. The building blocks (shortest, exact, round_half_up) are tested
 * on their own as well as through the notations that print digits, and shortest is also compared
 * with a reference generator on millions of doubles. The last tests cover huge inputs, arguments
 * that must panic, and white space.
 */
#include "hv/jsvm/numconv.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "hv/base/assert.hpp"
#include "shortest_reference.hpp"

namespace hv::jsvm::numconv {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Bit-exact comparison that tells -0 from +0 and treats every NaN alike.
void expect_same(double expected, double actual)
{
    // NaN has many bit patterns, so it is settled before the bits are compared.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << actual;
        return;
    }
    // Comparing the doubles with == would accept -0 for +0; their bits differ in the sign.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(expected), std::bit_cast<std::uint64_t>(actual))
        << "expected " << expected << " got " << actual;
}

TEST(NumberToString, Table)
{
    struct Case {
        double x;
        const char* text;
    };
    // The rows 1e20 and 1e21, and 0.000001 and 1e-7, stand on both sides of the switches to
    // exponent notation. Near 1.2e21 neighbouring doubles are 262144 apart, so texts ending in
    // 67e21 and 68e21, only 100000 apart, can name the same double; the closer one is printed.
    const Case cases[] = {
        { 0.1, "0.1" },
        { 123e-20, "1.23e-18" },
        { 1e21, "1e+21" },
        { 1e20, "100000000000000000000" },
        { 0.000001, "0.000001" },
        { 1e-7, "1e-7" },
        { 1.5e-7, "1.5e-7" },
        { 5e-324, "5e-324" },
        { 1.7976931348623157e308, "1.7976931348623157e+308" },
        { -0.0, "0" },
        { nan, "NaN" },
        { inf, "Infinity" },
        { -inf, "-Infinity" },
        { -1.5, "-1.5" },
        { 123.456, "123.456" },
        { 9007199254740992.0, "9007199254740992" },
        { 9007199254740994.0, "9007199254740994" },
        { 1e16, "10000000000000000" },
        { 1.2345678901234567e21, "1.2345678901234568e+21" },
        { 0.3, "0.3" },
        { 0.1 + 0.2, "0.30000000000000004" },
        // The exact value lies halfway between two 17-digit candidates: the larger wins.
        { 1125899906842624.25, "1125899906842624.3" },
        { 1125899906842624.75, "1125899906842624.8" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(number_to_string(c.x), c.text);
    }
}

TEST(Shortest, TieTakesTheLargerCandidate)
{
    // From 2^50 doubles are 0.25 apart, so any text within 0.125 reads back as this one. Both
    // ...624.2 and ...624.3 are 0.05 away: the even choice would end in 2, the larger ends in 3. A
    // point of 16 puts sixteen digits before the decimal point.
    Shortest s = shortest(1125899906842624.25);
    EXPECT_EQ(digits_str(std::span(s.digits, static_cast<std::size_t>(s.count))), "11258999068426243");
    EXPECT_EQ(s.point, 16);
}

// Our generator against the standard library's on every binade's ends and middles,
// the smallest subnormals and four million random doubles: the same digits except at
// exact ties, where the library takes the even candidate and we take the larger.
TEST(Shortest, MatchesTheReferenceExceptAtTies)
{
    std::vector<double> xs;
    // The biased exponent stops at 2046, since 2047 encodes infinity and NaN.
    for (std::uint64_t biased = 0; biased < 2047; ++biased) {
        std::uint64_t base = biased << 52;
        for (std::uint64_t m : { std::uint64_t(0), std::uint64_t(1), std::uint64_t(2), std::uint64_t(3), (std::uint64_t(1) << 51),
                 (std::uint64_t(1) << 52) - 2, (std::uint64_t(1) << 52) - 1 })
            xs.push_back(std::bit_cast<double>(base | m));
    }
    for (std::uint64_t m = 1; m < 5000; ++m)
        xs.push_back(std::bit_cast<double>(m));
    std::mt19937_64 random(113);
    while (xs.size() < 4'000'000) {
        // The shift clears the sign bit, so every random double is non-negative; the fixed seed
        // repeats the same set on each run.
        double x = std::bit_cast<double>(random() >> 1);
        if (std::isfinite(x))
            xs.push_back(x);
    }
    std::size_t ties = 0, failures = 0;
    for (double x : xs) {
        // The first binade's m = 0 is zero, on which shortest panics.
        if (x == 0)
            continue;
        Shortest s = shortest(x);
        std::string digits = digits_str(std::span(s.digits, static_cast<std::size_t>(s.count)));
        // The point counts the digits before the decimal point, so scientific notation needs one
        // less: digits 11258999068426243 with point 16 become 1.1258999068426243e15. A single
        // digit gives a form like "5.e-324", which strtod accepts.
        std::string ours = digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(s.point - 1);
        std::string reference = testing::reference_shortest(x);
        // Equal digits alone say nothing about where the point belongs; reading our text back to x
        // checks that too.
        if (testing::significant_digits(reference) == digits && std::strtod(ours.c_str(), nullptr) == x)
            continue;
        if (testing::is_exact_tie(x, reference, ours)) {
            ++ties;
            continue;
        }
        ADD_FAILURE() << reference << " | ours " << ours;
        // Stops after twenty failures, so a broken generator does not print millions of lines.
        if (++failures == 20)
            break;
    }
    std::printf("%zu doubles, %zu exact ties\n", xs.size(), ties);
    // At least one tie must turn up, or the tie rule went untested here.
    EXPECT_GT(ties, 0u);
}

TEST(Exact, DigitsOfTheBinaryValue)
{
    // The double nearest 1.005 is slightly below it, which is why to_fixed with two digits gives
    // "1.00" and not "1.01". The exponent is that of the first digit: 0 for a value from 1 up to
    // 10.
    Exact one = exact(1.005);
    EXPECT_EQ(one.exponent, 0);
    EXPECT_EQ(digits_str(one.digits), "100499999999999989341858963598497211933135986328125");
    // 5e-324 stands for 2^-1074, which is 5^1074 / 10^1074. 5^1074 has 751 digits, so the first
    // one has the exponent 750 - 1074 = -324.
    Exact tiny = exact(5e-324);
    EXPECT_EQ(tiny.exponent, -324);
    EXPECT_EQ(tiny.digits.size(), 751u);
    EXPECT_EQ(digits_str(tiny.digits).substr(0, 10), "4940656458");
    // 1e22 is exactly representable, and its trailing zeros are not part of the digit list.
    Exact big = exact(1e22);
    EXPECT_EQ(big.exponent, 22);
    EXPECT_EQ(digits_str(big.digits), "1");
}

TEST(RoundHalfUp, Table)
{
    struct Case {
        const char* digits;
        int exponent;
        int keep;
        const char* out;
        int out_exponent;
    };
    // The digits read as d.ddd times ten to the exponent, and keep is how many of them remain. A
    // carry out of the top adds one to the exponent: 9.99 kept to two digits is "10" with exponent
    // 1. With keep 0 the first digit alone decides: 5 gives "1" one place higher, 4 gives nothing.
    // A negative keep gives nothing, and a keep beyond the end pads with zeros.
    const Case cases[] = {
        { "12345", 2, 3, "123", 2 },
        { "12355", 2, 3, "124", 2 },
        { "999", 0, 2, "10", 1 },
        { "999", 0, 0, "1", 1 },
        { "4", 0, 0, "", 0 },
        { "5", -3, 0, "1", -2 },
        { "12", 1, 5, "12000", 1 },
        { "12", 1, -1, "", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        DigitList digits;
        // A DigitList holds the values 0 to 9, not their characters.
        for (const char* p = c.digits; *p; ++p)
            digits.push_back(static_cast<std::uint8_t>(*p - '0'));
        Exact r = round_half_up(digits, c.exponent, c.keep);
        EXPECT_EQ(digits_str(r.digits), c.out);
        EXPECT_EQ(r.exponent, c.out_exponent);
    }
}

TEST(ToFixed, Table)
{
    struct Case {
        double x;
        unsigned f;
        const char* text;
    };
    // Rounding works on the exact binary value, not on the literal: 9.995 is stored just below and
    // gives "9.99", 99.995 just above and gives "100.00". True halves such as 0.5, 2.5 and -1.5
    // move away from zero. A negative value that rounds to zero keeps its sign, while -0 itself
    // prints none. From 1e21 the digit count is ignored and the plain number text returned.
    const Case cases[] = {
        { 1.005, 2, "1.00" },
        { 1.5, 0, "2" },
        { 2.5, 0, "3" },
        { 0.5, 0, "1" },
        { -1.5, 0, "-2" },
        { 1e21, 2, "1e+21" },
        { 0, 2, "0.00" },
        { -0.0, 0, "0" },
        { -0.0001, 2, "-0.00" },
        { 123.456, 10, "123.4560000000" },
        { 0.000001, 2, "0.00" },
        { 0.0005, 3, "0.001" },
        { 9.995, 2, "9.99" },
        { 99.995, 2, "100.00" },
        { 1e-300, 100, "0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000" },
        { 5e-324, 0, "0" },
        { 1e20, 1, "100000000000000000000.0" },
        { inf, 2, "Infinity" },
        { nan, 2, "NaN" },
        { 0.1, 20, "0.10000000000000000555" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(to_fixed(c.f, c.x), c.text);
    }
}

TEST(ToExponential, Table)
{
    struct Case {
        double x;
        bool given;
        unsigned f;
        const char* text;
    };
    // Where given is false the count is not used and the shortest digits are written: 123456 keeps
    // all six although f is 0. The 9.9999 row carries through every digit, so the exponent rises
    // from 0 to 1.
    const Case cases[] = {
        { 0, false, 0, "0e+0" },
        { 0, true, 2, "0.00e+0" },
        { 123456, true, 2, "1.23e+5" },
        { 123456, false, 0, "1.23456e+5" },
        { -1.5e-7, false, 0, "-1.5e-7" },
        { 9.995, true, 2, "9.99e+0" },
        { 9.9999, true, 2, "1.00e+1" },
        { 1, true, 0, "1e+0" },
        { -inf, true, 3, "-Infinity" },
        { 5e-324, true, 3, "4.941e-324" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(to_exponential(c.given, c.f, c.x), c.text);
    }
}

TEST(ToPrecision, Table)
{
    struct Case {
        double x;
        unsigned p;
        const char* text;
    };
    // The precision decides the notation too: 123 has the exponent 2, so three digits print it
    // plainly and two give "1.2e+2". At the small end 1e-6 is still plain and 1e-7 is not. Zeros
    // are kept to fill the precision, as in "0.0000010" for two digits.
    const Case cases[] = {
        { 123.456, 4, "123.5" },
        { 0.000123, 2, "0.00012" },
        { 1e-7, 1, "1e-7" },
        { 123456, 2, "1.2e+5" },
        { 99.99, 3, "100" },
        { 0, 3, "0.00" },
        { -0.0, 1, "0" },
        { 1e-6, 2, "0.0000010" },
        { 123, 3, "123" },
        { 123, 2, "1.2e+2" },
        { -1.25, 2, "-1.3" },
        { nan, 5, "NaN" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(to_precision(c.p, c.x), c.text);
    }
}

TEST(ToRadix, Table)
{
    struct Case {
        double x;
        unsigned radix;
        const char* text;
    };
    // Named so that it outlives the table, whose row holds only a pointer into it.
    const std::string two_pow_60 = "1" + std::string(60, '0');
    // In base 2 a double's fraction ends by itself, so 0.1 shows its stored bits. In base 3 it
    // would never end, so that row pins where the digits stop.
    const Case cases[] = {
        { 255, 16, "ff" },
        { -255.5, 16, "-ff.8" },
        { 0.5, 2, "0.1" },
        { 0.1, 2, "0.0001100110011001100110011001100110011001100110011001101" },
        { 0.1, 3, "0.0022002200220022002200220022002201" },
        { 1152921504606846976.0, 2, two_pow_60.c_str() },
        { -0.0, 2, "0" },
        { nan, 36, "NaN" },
        { -inf, 7, "-Infinity" },
        { 35, 36, "z" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(to_radix(c.radix, c.x), c.text);
    }
    // The largest double and the smallest subnormal end without hanging.
    EXPECT_EQ(to_radix(2, std::numeric_limits<double>::max()), std::string(1024, '1').substr(0, 53) + std::string(971, '0'));
    // 2^-1074 has its single 1 bit at the 1074th binary place, after 1073 zeros.
    EXPECT_EQ(to_radix(2, 5e-324), "0." + std::string(1073, '0') + "1");
}

TEST(StringToNumber, Table)
{
    struct Case {
        const char* text;
        double value;
    };
    // The whole trimmed text must be a number, and an empty one is 0; a sign before a radix prefix
    // makes it NaN. Zero digits stay zero under a huge exponent. In the 2^53 rows a lone 1 far
    // behind the point breaks the tie upwards, so late digits cannot be dropped. The literal
    // before "42" is split because a \x escape would otherwise take 4 and 2 as hexadecimal digits.
    const Case cases[] = {
        { "", 0 },
        { " \t\n ", 0 },
        { " 12 ", 12 },
        { "0x1F", 31 },
        { "0X1f", 31 },
        { "0b101", 5 },
        { "0o17", 15 },
        { "0x", nan },
        { "-0x10", nan },
        { "0x1g", nan },
        { "1_000", nan },
        { ".5", 0.5 },
        { "5.", 5 },
        { "+.5", 0.5 },
        { ".", nan },
        { "+", nan },
        { "1e", nan },
        { "1e+", nan },
        { "1e5", 1e5 },
        { "1E-5", 1e-5 },
        { "Infinity", inf },
        { "+Infinity", inf },
        { "-Infinity", -inf },
        { "infinity", nan },
        { "inf", nan },
        { "nan", nan },
        { "-0", -0.0 },
        { "1e400", inf },
        { "-1e400", -inf },
        { "1e-400", 0 },
        { "-1e-400", -0.0 },
        { "123456789012345678901234567890", 1.2345678901234568e29 },
        { "\xEF\xBB\xBF" "42" "\xE3\x80\x80", 42 },
        { "1 2", nan },
        { "1..2", nan },
        { "0.0000000000000000000000000000001e31", 1 },
        { "1e99999999999999999999999999", inf },
        { "0e99999999999999999999999999", 0 },
        // Halfway between 2^53 and its successor: ties to even.
        { "9007199254740993", 9007199254740992.0 },
        { "9007199254740993.0000000000000000000001", 9007199254740994.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        expect_same(c.value, string_to_number(c.text));
    }
}

TEST(ParseFloat, Table)
{
    struct Case {
        const char* text;
        double value;
    };
    // The longest numeric prefix counts and the rest is ignored: "1e+x" falls back to "1", and
    // "0x10" stops at the x with 0. NaN means that no number starts the text.
    const Case cases[] = {
        { "3.14abc", 3.14 },
        { "3.5abc", 3.5 },
        { "  -.5e1x", -5 },
        { "Infinityx", inf },
        { "-Infinity", -inf },
        { "e5", nan },
        { "1e+", 1 },
        { "1e", 1 },
        { "1e+x", 1 },
        { ".5", 0.5 },
        { "-.5e1", -5 },
        { "abc", nan },
        { "-0", -0.0 },
        { "+.", nan },
        { "5.", 5 },
        { "0x10", 0 },
        { "\xC2\xA0" "7", 7 },
        { "1e1000", inf },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        expect_same(c.value, parse_float(c.text));
    }
}

TEST(ParseInt, Table)
{
    struct Case {
        const char* text;
        std::int64_t radix;
        double value;
    };
    // Radix 0 leaves the choice to the text: a 0x prefix means 16, anything else 10, so "0b11"
    // reads only its 0. The prefix is skipped for radix 0 and 16 but not for 10. Other radixes
    // outside 2 to 36 give NaN, as does a text with no digits left.
    const Case cases[] = {
        { "0x1f", 0, 31 },
        { "0x1f", 16, 31 },
        { "0x1f", 10, 0 },
        { "-0x10", 0, -16 },
        { "  42px", 0, 42 },
        { "12", 1, nan },
        { "12", 37, nan },
        { "12", -1, nan },
        { "z", 36, 35 },
        { "Z", 36, 35 },
        { "-0", 0, -0.0 },
        { "", 0, nan },
        { "0x", 0, nan },
        { "0x", 16, nan },
        { "0b11", 0, 0 },
        { "11", 2, 3 },
        { "+7", 8, 7 },
        { "123456789012345678901234567890", 10, 1.2345678901234568e29 },
        { "9007199254740993", 0, 9007199254740992.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        expect_same(c.value, parse_int(c.text, c.radix));
    }
}

TEST(ToInt32, Table)
{
    struct Case {
        double x;
        std::int32_t i;
        std::uint32_t u;
    };
    // The fraction is cut towards zero before the value wraps modulo 2^32: -3.9 becomes -3, then
    // 4294967293 unsigned. 1e300 is a multiple of 2^32, hence 0. In the last row doubles just
    // above 2^64 are 4096 apart, so adding 3 * 4096 is exact and leaves 12288.
    const Case cases[] = {
        { 2147483648.0, -2147483647 - 1, 2147483648u },
        { -1, -1, 4294967295u },
        { 4294967296.5, 0, 0 },
        { -4294967297.0, -1, 4294967295u },
        { nan, 0, 0 },
        { inf, 0, 0 },
        { -inf, 0, 0 },
        { -0.0, 0, 0 },
        { 3.9, 3, 3 },
        { -3.9, -3, 4294967293u },
        { 1e300, 0, 0 },
        { 18446744073709551616.0 + 4096 * 3, 12288, 12288 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(to_int32(c.x), c.i);
        EXPECT_EQ(to_uint32(c.x), c.u);
    }
}

// Texts of a few million characters read in linear time, and the extreme doubles
// write out in every notation.
TEST(Limits, HugeInputsFinish)
{
    const std::size_t n = 4'000'000;
    std::string ones(n, '1');
    EXPECT_EQ(string_to_number(ones), inf);
    EXPECT_EQ(parse_float(ones + "x"), inf);
    EXPECT_EQ(parse_int(ones, 0), inf);
    EXPECT_EQ(parse_int(ones, 7), inf);
    EXPECT_EQ(string_to_number("0x" + std::string(n, 'f')), inf);
    // The value is 10^-(n+1) * 10^n = 0.1. The exponent must be weighed against the leading zeros
    // before underflow or overflow is decided.
    expect_same(0.1, string_to_number("0." + std::string(n, '0') + "1e" + std::to_string(n)));
    // Here the exponent itself has four million digits, far more than an integer type holds.
    expect_same(0, string_to_number("1e-" + ones));
    expect_same(inf, string_to_number("1e+" + ones));
    expect_same(0, string_to_number(std::string(n, '0')));
    EXPECT_TRUE(std::isnan(string_to_number(std::string(n, ' ') + "x")));
    expect_same(0, string_to_number(std::string(n, ' ')));

    const double extremes[] = { 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, -1.7976931348623157e308 };
    for (double x : extremes) {
        SCOPED_TRACE(x);
        // The shortest text must read back as the same double, even at the ends of the range.
        EXPECT_EQ(string_to_number(number_to_string(x)), x);
        EXPECT_FALSE(to_fixed(100, x).empty());
        EXPECT_FALSE(to_exponential(true, 100, x).empty());
        EXPECT_FALSE(to_precision(100, x).empty());
        for (unsigned radix : { 2u, 3u, 36u })
            EXPECT_FALSE(to_radix(radix, x).empty());
    }
    EXPECT_EQ(to_precision(100, 5e-324).substr(0, 12), "4.9406564584");
    // The first nonzero digit is at place 101, and a 1 there rounds down, leaving one hundred
    // zeros.
    EXPECT_EQ(to_fixed(100, 1e-101), "0." + std::string(100, '0'));
}

TEST(Limits, ArgumentsOutsideTheRangesPanic)
{
    // Digit counts run up to 100, from 1 for to_precision. Radixes run from 2 to 36 without 10,
    // shortest refuses zero and exact refuses a negative value, so callers must deal with these
    // cases first.
    EXPECT_THROW((void)to_fixed(101, 1.0), Panic);
    EXPECT_THROW((void)to_exponential(true, 101, 1.0), Panic);
    EXPECT_THROW((void)to_precision(0, 1.0), Panic);
    EXPECT_THROW((void)to_precision(101, 1.0), Panic);
    EXPECT_THROW((void)to_radix(10, 1.0), Panic);
    EXPECT_THROW((void)to_radix(1, 1.0), Panic);
    EXPECT_THROW((void)to_radix(37, 1.0), Panic);
    EXPECT_THROW((void)shortest(0.0), Panic);
    EXPECT_THROW((void)exact(-1.0), Panic);
}

TEST(Whitespace, TheJavaScriptSet)
{
    // Both lists include neighbours of the set's edges: 0x200A is white space and 0x200B is not.
    for (char32_t c : { 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF })
        EXPECT_TRUE(is_js_whitespace(c)) << static_cast<unsigned>(c);
    for (char32_t c : { 0x08, 0x0E, 0x85, 0x180E, 0x200B, 0xFFFD })
        EXPECT_FALSE(is_js_whitespace(c)) << static_cast<unsigned>(c);
    // With true both ends are trimmed, with false only the start, as the next line shows.
    EXPECT_EQ(trim_js_whitespace("\xE2\x80\xA8 x \xE3\x80\x80", true), "x");
    EXPECT_EQ(trim_js_whitespace("\xE2\x80\xA8 x \xE3\x80\x80", false), "x \xE3\x80\x80");
    // A broken sequence is not white space and stops the trim.
    EXPECT_EQ(trim_js_whitespace(" x\xE3\x80", true), "x\xE3\x80");
}

} // namespace
} // namespace hv::jsvm::numconv
