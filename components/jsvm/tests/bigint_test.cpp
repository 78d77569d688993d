/*
 * Checks BigInt on fixed cases: arithmetic, both kinds of division, shifts, bit operations,
 * comparison, text, and conversion to and from double. Most tests are tables whose operands are
 * written as text, turned into values by big() and printed back by dec(), so a fault in parsing or
 * printing can show up in any of them. Division is also compared with a slow bitwise reference,
 * and the final tests cover broken preconditions and very large operands.
 */
#include "hv/jsvm/bigint.hpp"

#include "hv/base/assert.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace hv::jsvm {
namespace {

// Reads an optional minus, then an optional 0x, in that order, since parse_digits takes neither.
// "-0xff" thus becomes the digits "ff" in radix 16, negated afterwards.
BigInt big(const char* text)
{
    std::string_view digits = text;
    bool negative = digits.starts_with('-');
    if (negative)
        digits.remove_prefix(1);
    unsigned radix = 10;
    if (digits.starts_with("0x")) {
        digits.remove_prefix(2);
        radix = 16;
    }
    auto value = BigInt::parse_digits(digits, radix);
    EXPECT_TRUE(value.has_value()) << text;
    return negative ? value->negated() : *value;
}

std::string dec(const BigInt& x) { return x.to_str_radix(10); }

// 2^bits +- 1 and other shapes built from limbs.
BigInt power_of_two(std::uint64_t bits) { return BigInt(bigint::shl_mag(Limbs { 1 }, bits), false); }

TEST(BigIntArithmetic, AddSubMul)
{
    struct Case {
        const char* x;
        char op;
        const char* y;
        const char* out;
    };
    const Case cases[] = {
        { "0", '+', "0", "0" },
        { "5", '+', "-5", "0" },
        { "5", '-', "5", "0" },
        { "-5", '+', "3", "-2" },
        { "3", '-', "5", "-2" },
        { "-3", '-', "-5", "2" },
        { "0xffffffff", '+', "1", "4294967296" },
        { "4294967296", '-', "1", "4294967295" },
        { "-2", '*', "0", "0" },
        { "-2", '*', "-3", "6" },
        { "4294967296", '*', "4294967296", "18446744073709551616" },
        { "-18446744073709551616", '*', "18446744073709551616", "-340282366920938463463374607431768211456" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + c.op + c.y);
        BigInt x = big(c.x), y = big(c.y);
        BigInt r = c.op == '+' ? BigInt::add(x, y) : c.op == '-' ? BigInt::sub(x, y) : BigInt::mul(x, y);
        EXPECT_EQ(dec(r), c.out);
        // Zero must not carry a sign: -2 * 0 and 5 + -5 both have to end as plain zero, or
        // equality and printing would see two zeros.
        EXPECT_FALSE(r.is_zero() && r.neg());
    }
    // 2^64 is a one above two zero limbs, so three limbs in all. Two-limb factors can give four,
    // and this checks that an unused top limb is dropped.
    EXPECT_EQ(BigInt::mul(power_of_two(32), power_of_two(32)).mag().size(), 3u);
}

TEST(BigIntArithmetic, Pow)
{
    // Anything to the power 0 is 1, and that includes 0 itself, as in JavaScript.
    EXPECT_EQ(dec(BigInt::pow(big("0"), 0)), "1");
    EXPECT_EQ(dec(BigInt::pow(big("-7"), 0)), "1");
    EXPECT_EQ(dec(BigInt::pow(big("-2"), 3)), "-8");
    EXPECT_EQ(dec(BigInt::pow(big("0"), 5)), "0");
    EXPECT_EQ(dec(BigInt::pow(big("10"), 30)), "1" + std::string(30, '0'));
    EXPECT_EQ(BigInt::pow(big("2"), 1000), power_of_two(1000));
}

TEST(BigIntDivision, TruncAndFloor)
{
    // Columns q and r hold the truncated results, fq and fr the floored ones. For -7 / 2,
    // truncation gives -3 with remainder -1, and flooring gives -4 with remainder 1. The truncated
    // remainder takes the dividend's sign, the floored one the divisor's.
    struct Case {
        const char* x;
        const char* y;
        const char* q;
        const char* r;
        const char* fq;
        const char* fr;
    };
    const Case cases[] = {
        { "7", "2", "3", "1", "3", "1" },
        { "-7", "2", "-3", "-1", "-4", "1" },
        { "7", "-2", "-3", "1", "-4", "-1" },
        { "-7", "-2", "3", "-1", "3", "-1" },
        { "-8", "2", "-4", "0", "-4", "0" },
        { "1", "18446744073709551616", "0", "1", "0", "1" },
        { "-1", "18446744073709551616", "0", "-1", "-1", "18446744073709551615" },
        { "18446744073709551616", "18446744073709551616", "1", "0", "1", "0" },
        { "0", "-3", "0", "0", "0", "0" },
        // A divisor whose top limb has its high bit set: no normalising shift.
        { "340282366920938463463374607431768211455", "0x80000000ffffffff", "36893488130239234059", "9223371972430266378",
          "36893488130239234059", "9223371972430266378" },
        // 2^126 / (2^95 + 2^32 - 1): the first trial quotient limb, 2^31, passes the
        // two-limb test and is one too large, so the add-back step runs.
        { "85070591730234615865843651857942052864", "39614081257132168801066942463", "2147483647",
          "39614081247908796766359650303", "2147483647", "39614081247908796766359650303" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " / " + c.y);
        auto t = BigInt::divrem_trunc(big(c.x), big(c.y));
        EXPECT_EQ(dec(t.quotient), c.q);
        EXPECT_EQ(dec(t.remainder), c.r);
        auto f = BigInt::divmod_floor(big(c.x), big(c.y));
        EXPECT_EQ(dec(f.quotient), c.fq);
        EXPECT_EQ(dec(f.remainder), c.fr);
    }
}

// Shift-and-subtract long division, one bit at a time: slow and plainly right.
BigInt::Division reference_division(const BigInt& x, const BigInt& y)
{
    BigInt q, r;
    // Goes from the highest bit down. The test and decrement in one expression end the loop after
    // bit 0 without an unsigned wrap, and skip it for x = 0.
    for (std::uint64_t bit = x.bit_length(); bit-- > 0;) {
        r = BigInt(bigint::shl_mag(r.mag(), 1), false);
        if ((x.mag()[bit / 32] >> (bit % 32)) & 1)
            r = BigInt::add(r, BigInt::from_u64(1));
        q = BigInt(bigint::shl_mag(q.mag(), 1), false);
        if (BigInt::cmp(r, y) >= 0) {
            r = BigInt::sub(r, y);
            q = BigInt::add(q, BigInt::from_u64(1));
        }
    }
    return { q, r };
}

TEST(BigIntDivision, AddBackCasesMatchTheReference)
{
    // Divisors 2^31 * B^(n-1) + low (B = 2^32, low > 0) under dividends whose limbs
    // below the top two are zero and whose top two are a multiple of 2^31: the trial
    // quotient divides exactly, the correction test sees only zero limbs, and the
    // first quotient limb (when not zero) is one too large: the add-back step runs.
    std::mt19937_64 random(69);
    int checked = 0;
    for (int round = 0; round < 200; ++round) {
        // Divisors have 3 to 7 limbs and dividends 1 to 3 more. The cycles of five and three share
        // no factor, so 200 rounds meet all 15 combinations.
        std::size_t n = 3 + round % 5;
        Limbs divisor(n, 0);
        divisor[n - 1] = 0x80000000u;
        // The limb just under the top stays zero, which hides the low part from a test of the top
        // two limbs. The limbs below it are made odd and therefore nonzero, so the low part is
        // above zero.
        for (std::size_t i = 0; i + 1 < n; ++i)
            divisor[i] = i + 2 == n ? 0 : static_cast<std::uint32_t>(random()) | 1;
        Limbs dividend(n + 1 + round % 3, 0);
        // Clearing the high bit keeps this limb below the divisor's top limb, so the first trial
        // quotient fits in one limb. With 3 here and 0x80000000 in the next limb, the trial is 7
        // and the true limb 6.
        dividend.back() = static_cast<std::uint32_t>(random()) & 0x7FFFFFFFu;
        dividend[dividend.size() - 2] = static_cast<std::uint32_t>(random()) & 0x80000000u;
        BigInt x(dividend, false), y(divisor, false);
        auto d = BigInt::divrem_trunc(x, y);
        auto expected = reference_division(x, y);
        ASSERT_EQ(d.quotient, expected.quotient) << dec(x) << " / " << dec(y);
        ASSERT_EQ(d.remainder, expected.remainder) << dec(x) << " / " << dec(y);
        ++checked;
    }
    // A failed assertion leaves the test at once, so reaching this line with 200 confirms that no
    // round was passed over.
    EXPECT_EQ(checked, 200);
}

// Shifting a negative value rounds toward minus infinity, as JavaScript's >> does: -5 >> 1 is -3.
// For -(2^64 + 1) shifted by 64, the lone lost bit sits in the lowest limb and must still push the
// result from -1 to -2.
TEST(BigIntShift, RightShiftRoundsDown)
{
    struct Case {
        const char* x;
        std::uint64_t n;
        const char* out;
    };
    const Case cases[] = {
        { "-1", 1000, "-1" },
        { "1", 1000, "0" },
        { "-4", 1, "-2" },
        { "-5", 1, "-3" },
        { "-18446744073709551616", 64, "-1" },
        { "-18446744073709551617", 64, "-2" },
        { "-18446744073709551616", 32, "-4294967296" },
        { "0x123456789abcdef0123", 4, "0x123456789abcdef012" },
        { "0", 5, "0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(BigInt::shr(big(c.x), c.n), big(c.out));
    }
    // Magnitude shifts.
    EXPECT_EQ(bigint::shl_mag(Limbs {}, 100), Limbs {});
    // A shift of 33 is one whole limb plus one bit. Doubling 0x80000001 gives 0x100000002, which
    // splits into limbs 2 and 1 above the new zero limb.
    EXPECT_EQ(bigint::shl_mag(Limbs { 0x80000001u }, 33), (Limbs { 0, 2, 1 }));
    EXPECT_EQ(bigint::shr_mag(Limbs { 0, 2, 1 }, 33), (Limbs { 0x80000001u }));
    // A count far beyond the length must give an empty magnitude, not an index out of range.
    EXPECT_EQ(bigint::shr_mag(Limbs { 5 }, std::uint64_t(1) << 60), Limbs {});
}

// Negative operands act as if their sign bits went on without end. -6 ends in 1010 and 3 in 0011,
// so XOR gives ...1001, which is -7.
TEST(BigIntBitwise, TwosComplement)
{
    struct Case {
        const char* x;
        char op;
        const char* y;
        const char* out;
    };
    // -4294967296 has a zero low limb under endless ones, so OR with 4294967295 fills that limb
    // and gives -1.
    const Case cases[] = {
        { "5", '&', "-3", "5" },
        { "-1", '|', "4", "-1" },
        { "-6", '^', "3", "-7" },
        { "-1", '&', "123456789012345678901234567890", "123456789012345678901234567890" },
        { "0", '|', "-7", "-7" },
        { "-123456789012345678901234567890", '^', "-123456789012345678901234567890", "0" },
        { "-4294967296", '&', "-4294967296", "-4294967296" },
        { "-4294967296", '|', "4294967295", "-1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + c.op + c.y);
        BigInt r = BigInt::bitop(big(c.x), big(c.y), c.op);
        EXPECT_EQ(dec(r), c.out);
        EXPECT_FALSE(r.is_zero() && r.neg());
    }
    // The second limb is pure sign extension: -1 is all ones at any width.
    EXPECT_EQ(BigInt::twos(big("-1"), 2), (Limbs { 0xFFFFFFFFu, 0xFFFFFFFFu }));
}

// With equal signs the magnitude decides, and for negatives the order turns round: -2^64 is below
// -2^32 although it has more limbs.
TEST(BigIntCompare, SignThenMagnitude)
{
    EXPECT_TRUE(BigInt::cmp(big("-5"), big("3")) < 0);
    EXPECT_TRUE(BigInt::cmp(big("-5"), big("-3")) < 0);
    EXPECT_TRUE(BigInt::cmp(big("3"), big("-5")) > 0);
    EXPECT_TRUE(BigInt::cmp(big("18446744073709551616"), big("4294967296")) > 0);
    EXPECT_TRUE(BigInt::cmp(big("-18446744073709551616"), big("-4294967296")) < 0);
    // Negating zero must give a value that compares equal to it.
    EXPECT_TRUE(BigInt::cmp(big("-0"), big("0")) == 0);
    EXPECT_EQ(big("7"), big("0x7"));
    EXPECT_NE(big("7"), big("-7"));
}

TEST(BigIntText, ParseAndPrint)
{
    struct Parse {
        const char* text;
        unsigned radix;
        // The expected result is always decimal, whatever radix the text was read in.
        const char* decimal; // nullptr: no result
    };
    // The parser takes digits and nothing else: empty text, a sign, a trailing space and a digit
    // too large for the radix all give no result. Leading zeros are accepted and dropped.
    const Parse parses[] = {
        { "ff", 16, "255" },
        { "FF", 16, "255" },
        { "", 10, nullptr },
        { "12a", 10, nullptr },
        { "z", 36, "35" },
        { "Z", 36, "35" },
        { "2", 2, nullptr },
        { "-1", 10, nullptr },
        { "1 ", 10, nullptr },
        { "\xEF\xBC\x91", 10, nullptr }, // a full-width digit one
        { "000000000000000000000000000012", 10, "12" },
        { "777", 8, "511" },
        { "zzzzzzzzzzzzzzzz", 36, "7958661109946400884391935" },
    };
    for (const Parse& p : parses) {
        SCOPED_TRACE(p.text);
        auto value = BigInt::parse_digits(p.text, p.radix);
        // Fatal, so that a result where none was expected cannot reach the null expected text
        // below.
        ASSERT_EQ(value.has_value(), p.decimal != nullptr);
        if (value) {
            EXPECT_EQ(dec(*value), p.decimal);
        }
    }

    // Adjacent literals join into one 100-digit number, far wider than a machine word.
    std::string hundred = "1234567890" "9876543210" "1111111111" "2222222222" "3333333333" "4444444444" "5555555555"
                          "6666666666" "7777777777" "8888888888";
    EXPECT_EQ(dec(big(hundred.c_str())), hundred);

    struct Print {
        const char* x;
        unsigned radix;
        const char* text;
    };
    // The values around 10^18 check that zeros inside and at the end of the text are kept, since
    // the digits do not come out of a single limb.
    const Print prints[] = {
        { "1000000000", 10, "1000000000" },
        { "1000000000000000001", 10, "1000000000000000001" },
        { "1000000000000000000", 10, "1000000000000000000" },
        { "-255", 16, "-ff" },
        { "0", 10, "0" },
        { "0", 2, "0" },
        { "-4294967296", 2, "-100000000000000000000000000000000" },
        { "35", 36, "z" },
        { "4294967296", 3, "102002022201221111211" },
        { "-18446744073709551615", 32, "-fvvvvvvvvvvvv" },
    };
    for (const Print& p : prints) {
        SCOPED_TRACE(p.x);
        EXPECT_EQ(big(p.x).to_str_radix(p.radix), p.text);
    }
}

TEST(BigIntDouble, ToAndFrom)
{
    struct To {
        BigInt x;
        std::optional<double> value;
    };
    // Rounding is to nearest, ties to even. 2^53 + 1 lies halfway and falls to 2^53, while 2^53 +
    // 3 lies halfway and rises to 2^53 + 4. Near 2^100 doubles are 2^48 apart, so adding 2^47 is a
    // tie, and one more tips it upward. Values that would round to infinity give no result.
    const To tos[] = {
        { BigInt(), 0.0 },
        { BigInt::add(power_of_two(53), BigInt::from_u64(1)), 9007199254740992.0 },
        { BigInt::add(power_of_two(53), BigInt::from_u64(3)), 9007199254740996.0 },
        { BigInt::sub(power_of_two(1024), BigInt::from_u64(1)), std::nullopt },
        { power_of_two(1024), std::nullopt },
        { power_of_two(1023), 8.98846567431158e307 },
        { power_of_two(64).negated(), -18446744073709551616.0 },
        { BigInt::sub(power_of_two(64), BigInt::from_u64(1)), 18446744073709551616.0 },
        // Just above a halfway point, seen only through the sticky bit.
        { BigInt::add(BigInt::add(power_of_two(100), power_of_two(47)), BigInt::from_u64(1)), 1267650600228229682971679916032.0 },
        { BigInt::add(power_of_two(100), power_of_two(47)), 1267650600228229401496703205376.0 },
        // Halfway between the largest double and 2^1024: rounds to even, infinite.
        { BigInt::sub(power_of_two(1024), power_of_two(970)), std::nullopt },
        { BigInt::sub(BigInt::sub(power_of_two(1024), power_of_two(970)), BigInt::from_u64(1)), 1.7976931348623157e308 },
        { BigInt::sub(power_of_two(1024), power_of_two(971)), 1.7976931348623157e308 },
    };
    for (const To& t : tos) {
        SCOPED_TRACE(dec(t.x));
        EXPECT_EQ(t.x.to_f64(), t.value);
    }

    struct From {
        double value;
        const char* text;
    };
    // The fraction is cut off toward zero, so -4.9 gives -4 and -0.5 gives zero without a sign.
    // The literal 18446744073709551615.0 is already 2^64 as a double, hence the expected text
    // ending in 6.
    const From froms[] = {
        { -0.5, "0" },
        { -0.0, "0" },
        { 1e20, "100000000000000000000" },
        { -1180591620717411303424.0, "-1180591620717411303424" },
        { 18446744073709551615.0, "18446744073709551616" },
        { -4.9, "-4" },
        { 1.7976931348623157e308, "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368" },
    };
    for (const From& f : froms) {
        SCOPED_TRACE(f.text);
        BigInt x = BigInt::from_f64(f.value);
        EXPECT_EQ(dec(x), f.text);
        EXPECT_FALSE(x.is_zero() && x.neg());
    }
}

} // namespace
} // namespace hv::jsvm

namespace hv::jsvm {
namespace {

// Zero divisors, radixes outside 2 to 36, NaN, and a two's complement width of one limb for the
// value 1 are caller errors, reported by a Panic and not by an empty result.
TEST(BigIntLimits, BrokenPreconditionsPanic)
{
    EXPECT_THROW((void)BigInt::divrem_trunc(BigInt::from_u64(1), BigInt()), Panic);
    EXPECT_THROW((void)BigInt::divmod_floor(BigInt::from_u64(1), BigInt()), Panic);
    EXPECT_THROW((void)BigInt::from_u64(1).to_str_radix(37), Panic);
    EXPECT_THROW((void)BigInt::parse_digits("1", 1), Panic);
    EXPECT_THROW((void)BigInt::from_f64(std::nan("")), Panic);
    EXPECT_THROW((void)BigInt::twos(BigInt::from_u64(1), 1), Panic);
}

TEST(BigIntLimits, LargeValuesStayExact)
{
    // A 20,000-digit literal reads, prints and divides back exactly.
    std::string digits;
    // The digits cycle through 1 to 9, so the number has no leading zero and its printed form can
    // equal the input.
    for (int i = 0; i < 20000; ++i)
        digits.push_back(static_cast<char>('1' + i % 9));
    BigInt x = *BigInt::parse_digits(digits, 10);
    EXPECT_EQ(x.to_str_radix(10), digits);
    BigInt y = *BigInt::parse_digits(digits.substr(0, 7001), 10);
    auto d = BigInt::divrem_trunc(x, y);
    // Multiplying back checks the quotient without a second division. The remainder bound is
    // needed too, since a quotient one too small would also satisfy the sum.
    EXPECT_EQ(BigInt::add(BigInt::mul(d.quotient, y), d.remainder), x);
    EXPECT_TRUE(BigInt::cmp(d.remainder, y) < 0);
    // Powers of one and zero stay cheap whatever the exponent.
    EXPECT_EQ(BigInt::pow(BigInt::from_i64(-1), (std::uint64_t(1) << 62) + 1), BigInt::from_i64(-1));
    // The exponent alone would demand about 2^62 steps if it were counted down one by one.
    EXPECT_EQ(BigInt::pow(BigInt(), std::uint64_t(1) << 62), BigInt());
    // Every bit of the magnitude is shifted out, and rounding down leaves -1 instead of 0.
    EXPECT_EQ(BigInt::shr(x.negated(), std::uint64_t(1) << 63), BigInt::from_i64(-1));
}

} // namespace
} // namespace hv::jsvm
