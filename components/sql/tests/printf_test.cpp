/*
 * Tests the SQL printf function and the number formatting routines in func. Two tests run printf
 * calls as SQL expressions, one against expected values and one mostly against expected errors.
 * The last calls the routines directly and compares func::fixed with reference_fixed on thousands
 * of generated doubles. That reference takes its digits from exact_decimal, which works on a
 * decimal string, and then rounds them in two stages, so the comparison covers the double rounding
 * as well as the digits.
 */
#include <cmath>
#include <cstring>
#include <random>

#include <fmt/format.h>

#include "eval_support.hpp"
#include "hv/sql/func.hpp"

using namespace hv::sql;
using namespace sqltest;

// Integer conversions cut towards zero and saturate: 3.99 gives 3 and 1e30 gives
// 9223372036854775807. NULL, text without a number and a missing argument all count as 0 for %d,
// while a missing argument for %s gives empty text.
TEST(Printf, Conversions)
{
    // A half rounds up on the stored value: 0.125 is exact and gives 0.13, but 2.675 is stored
    // just below the half and gives 2.67. Width and precision count characters, not bytes, so
    // '%3s' puts two spaces before é. Zero padding goes in front of the 0x prefix (000xff), and
    // infinity is padded with spaces even under the 0 flag. A negative * width aligns left, and a
    // negative * precision has no effect.
    expect_values({
        { "printf('%d|%d', 1)", T("1|0") },
        { "printf('%s|%s', 'a')", T("a|") },
        { "printf('%5.1f|%-6d|%06.2f', 3.14159, 42, -1.5)", T("  3.1|42    |-01.50") },
        { "printf('%d', 3.99)", T("3") },
        { "printf('%d', -3.99)", T("-3") },
        { "printf('%d', 1e30)", T("9223372036854775807") },
        { "printf('%d', 'abc')", T("0") },
        { "printf('%d', NULL)", T("0") },
        { "printf('%d', -9223372036854775808)", T("-9223372036854775808") },
        { "printf('%+d|% d|%+d', 5, 5, -5)", T("+5| 5|-5") },
        { "printf('%,d', -1234567)", T("-1,234,567") },
        { "printf('%,d', 123)", T("123") },
        { "printf('%,.2f', 1234567.891)", T("1,234,567.89") },
        { "printf('%,e', 12345.0)", T("1.234500e+04") },
        { "printf('%.5d', -42)", T("-00042") },
        { "printf('%08.3d', 5)", T("00000005") },
        { "printf('%x', -1)", T("ffffffffffffffff") },
        { "printf('%#X', 255)", T("0XFF") },
        { "printf('%#x', 0)", T("0") },
        { "printf('%#o', 8)", T("010") },
        { "printf('%#.3o', 8)", T("0010") },
        { "printf('%5x', 255)", T("   ff") },
        { "printf('%#06x', 255)", T("000xff") },
        { "printf('%.2f', 2.675)", T("2.67") },
        { "printf('%.2f', 0.125)", T("0.13") },
        { "printf('%.0f', 2.5)", T("3") },
        { "printf('%.0f', 0.5)", T("1") },
        { "printf('%.1f', 9.96)", T("10.0") },
        { "printf('%.3f', 0.05)", T("0.050") },
        { "printf('%.1f', -0.04)", T("-0.0") },
        { "printf('%f', NULL)", T("0.000000") },
        { "printf('%.50f', 0.1)", T("0.10000000000000000555111512312578270211816000000000") },
        { "printf('%.0f', 1e20)", T("100000000000000000000") },
        { "printf('%e', 12345.678)", T("1.234568e+04") },
        { "printf('%E', 0)", T("0.000000E+00") },
        { "printf('%.0e', 5)", T("5e+00") },
        { "printf('%.2e', 9.9999999)", T("1.00e+01") },
        { "printf('%e', 1e100)", T("1.000000e+100") },
        { "printf('%e', 5e-324)", T("4.940656e-324") },
        { "printf('%.3e', 2.2250738585072014e-308)", T("2.225e-308") },
        { "printf('%g', 1.5e-310)", T("1.5e-310") },
        { "printf('%e', 1.7976931348623157e308)", T("1.797693e+308") },
        { "printf('%g', 100000)", T("100000") },
        { "printf('%g', 1000000)", T("1e+06") },
        { "printf('%g', 0.0001)", T("0.0001") },
        { "printf('%g', 0.00001)", T("1e-05") },
        { "printf('%g', 123456789)", T("1.23457e+08") },
        { "printf('%#g', 1.5)", T("1.50000") },
        { "printf('%g', 0)", T("0") },
        { "printf('%#g', 0)", T("0") },
        { "printf('%.0g', 2.5)", T("3") },
        { "printf('%G', 1e-10)", T("1E-10") },
        { "printf('%f|%+e|% g', 1e999, 1e999, 1e999)", T("Inf|+Inf| Inf") },
        { "printf('%f', -1e999)", T("-Inf") },
        { "printf('%06f', 1e999)", T("   Inf") },
        { "printf('%.3c', 'xyz')", T("xxx") },
        { "printf('%c', '')", T("") },
        { "printf('%.2s', 'héllo')", T("hé") },
        { "printf('%.0s', 'abc')", T("") },
        { "printf('%5s|%-5s|', 'ab', 'ab')", T("   ab|ab   |") },
        { "printf('%3s|', 'é')", T("  é|") },
        { "printf('%q', 'it''s')", T("it''s") },
        { "printf('%Q', 'it''s')", T("'it''s'") },
        { "printf('%Q', NULL)", T("NULL") },
        { "printf('%q', NULL)", T("(NULL)") },
        { "printf('%w', NULL)", T("(NULL)") },
        { "printf('%w', 'a\"b')", T("a\"\"b") },
        { "printf('%5%')", T("%") },
        { "printf('abc%y')", T("abc") },
        { "printf('abc%')", T("abc") },
        { "printf('abc%5.')", T("abc") },
        { "printf('%lld', 5)", T("5") },
        { "printf('%010.2f', -3.14159)", T("-000003.14") },
        { "printf('%-10.3e|', 12345.678)", T("1.235e+04 |") },
        { "printf('%.3q|%.99999999999Q', 'abcdef', 'x')", T("abcdef|'x'") },
        { "printf('%.*f', 2, 3.14159)", T("3.14") },
        { "printf('%*d|', -4, 7)", T("7   |") },
        { "printf('%.*d', -3, 7)", T("7") },
        { "printf('%!d%z', 5, 'z')", T("5z") },
        { "printf('%.99999999999999999999999s', 'ab')", T("ab") },
    });
}

// Covers widths and precisions that fit 64 bits, that overflow them, and the one width whose
// negation does not fit. The zeroblob case shows that the limit holds for the whole result: each
// piece has 10,000,000 bytes, the sum 20,000,000.
TEST(Printf, SizesPastTheLimitFailAtOnce)
{
    expect_errors({
        { "printf('%.*c', 4000000000, 'x')", "string or blob too big" },
        { "printf('%1000000000000d', 1)", "string or blob too big" },
        { "printf('%99999999999999999999999d', 1)", "string or blob too big" },
        { "printf('%*d', -9223372036854775808, 1)", "string or blob too big" },
        { "printf('%.20000000f', 1)", "string or blob too big" },
        { "printf('%s%s', zeroblob(10000000), zeroblob(10000000))", "string or blob too big" },
    });
    // A width of 16777216 (2^24) must still succeed, which keeps the limit from being set too low.
    expect_values({ { "length(printf('%16777216d', 1))", I(16777216) } });
}

namespace {

// The exact decimal value of a double, by repeated doubling and halving of a
// decimal digit string: independent of the formatter's own arithmetic.
std::string exact_decimal(double x, std::int64_t& point)
{
    int exponent = 0;
    double m = std::frexp(std::fabs(x), &exponent); // x = m * 2^exponent, 0.5 <= m < 1
    // A double has 53 significant bits, so scaling m by 2^53 gives an integer without loss; the
    // exponent drops by 53 to make up for it.
    std::uint64_t mantissa = static_cast<std::uint64_t>(std::ldexp(m, 53));
    exponent -= 53;
    std::string digits = std::to_string(mantissa); // value = digits * 10^(-frac) * 2^exponent
    std::int64_t frac = 0;
    for (; exponent > 0; --exponent) { // times two
        int carry = 0;
        for (std::size_t i = digits.size(); i-- > 0;) {
            int d = (digits[i] - '0') * 2 + carry;
            digits[i] = static_cast<char>('0' + d % 10);
            carry = d / 10;
        }
        // The carry out of a doubling is at most 1 (9 * 2 + 1 = 19), so a literal '1' is enough
        // here.
        if (carry)
            digits.insert(digits.begin(), '1');
    }
    // Halving is done as times 5 / 10, which stays exact in decimal. For 0.5 the mantissa 2^52
    // goes through 53 rounds and becomes 5 followed by 52 zeros with frac 53, so point is 0.
    for (; exponent < 0; ++exponent) { // times five, one more decimal place
        int carry = 0;
        for (std::size_t i = digits.size(); i-- > 0;) {
            int d = (digits[i] - '0') * 5 + carry;
            digits[i] = static_cast<char>('0' + d % 10);
            carry = d / 10;
        }
        while (carry) {
            digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
            carry /= 10;
        }
        ++frac;
    }
    point = static_cast<std::int64_t>(digits.size()) - frac; // digits before the decimal point
    return digits;
}

// fixed() rebuilt from the exact value: 41 significant digits correctly rounded
// (ties to even), then rounded half up at the requested place.
std::string reference_fixed(std::int64_t d, double x)
{
    std::int64_t point = 0;
    std::string all = exact_decimal(x, point);
    std::size_t lead = all.find_first_not_of('0');
    // Zero has no leading nonzero digit to align on, so it gets 41 zeros and one digit before the
    // point.
    if (lead == std::string::npos) {
        all = std::string(41, '0');
        point = 1;
    } else {
        all.erase(0, lead);
        point -= static_cast<std::int64_t>(lead);
    }
    // Round to 41 significant digits.
    if (all.size() > 41) {
        // On an exact tie the last kept digit decides: odd goes up, even stays. Any nonzero digit
        // after the 5 means it is no tie.
        bool up = all[41] > '5'
            || (all[41] == '5' && (all.find_first_not_of('0', 42) != std::string::npos || (all[40] - '0') % 2));
        all.resize(41);
        if (up) {
            std::size_t i = 41;
            while (i > 0 && all[i - 1] == '9')
                all[--i] = '0';
            // All 41 digits were nines: they become 1 and 40 zeros, and the value gains a place
            // before the point.
            if (i == 0) {
                all.insert(all.begin(), '1');
                all.pop_back();
                ++point;
            } else {
                ++all[i - 1];
            }
        }
    }
    all.resize(41, '0');
    // Place the point: pad on the left so the string starts at 10^(point-1) >= 1 digit.
    std::string whole;
    std::string fraction;
    if (point > 0) {
        whole = all.substr(0, static_cast<std::size_t>(std::min<std::int64_t>(point, 41)));
        whole.append(static_cast<std::size_t>(std::max<std::int64_t>(point - 41, 0)), '0');
        fraction = point < 41 ? all.substr(static_cast<std::size_t>(point)) : "";
    } else {
        whole = "0";
        fraction = std::string(static_cast<std::size_t>(-point), '0') + all;
    }
    // The d + 1 extra zeros guarantee that fraction[d], the digit that decides the rounding,
    // exists even when the fraction is empty.
    fraction.append(static_cast<std::size_t>(d) + 1, '0');
    std::string kept = whole + fraction.substr(0, static_cast<std::size_t>(d));
    // Whole and fraction digits are rounded as one string so that a carry can cross the point:
    // 9.96 with d = 1 has kept "99" and next digit 6, becomes "100", and is split again into 10
    // and 0.
    if (fraction[static_cast<std::size_t>(d)] >= '5') {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }
    std::string int_part = kept.substr(0, kept.size() - static_cast<std::size_t>(d));
    std::string dec_part = kept.substr(kept.size() - static_cast<std::size_t>(d));
    int_part.erase(0, std::min(int_part.find_first_not_of('0'), int_part.size()));
    if (int_part.empty())
        int_part = "0";
    // The sign is dropped when every kept digit is zero, so -0.04 with one place gives "0.0".
    bool nonzero = kept.find_first_not_of('0') != std::string::npos;
    return std::string(std::signbit(x) && nonzero ? "-" : "") + int_part + (d > 0 ? "." + dec_part : "");
}

} // namespace

TEST(Printf, FixedMatchesTheExactExpansion)
{
    std::mt19937_64 random(20261218);
    for (int i = 0; i < 10'000; ++i) {
        double x;
        std::uint64_t bits = random();
        std::memcpy(&x, &bits, sizeof x);
        // Random bits are mostly huge, tiny or not finite. Those are replaced by a 53-bit integer
        // times a power of two from 2^-150 to 2^49, so the digits under test fall near the places
        // that d, 0 to 59, asks for.
        if (!std::isfinite(x) || std::fabs(x) > 1e40 || std::fabs(x) < 1e-40)
            x = std::ldexp(static_cast<double>(bits >> 11), static_cast<int>(random() % 200) - 150)
                * ((bits & 1) ? -1 : 1);
        std::int64_t d = static_cast<std::int64_t>(random() % 60);
        SCOPED_TRACE(fmt::format("{:a} with {}", x, d));
        ASSERT_EQ(func::fixed(d, x), reference_fixed(d, x));
    }
    EXPECT_EQ(func::fixed(2, 2.675), "2.67");
    // Here fixed drops the sign, while printf('%.1f', -0.04) above keeps it and gives -0.0.
    EXPECT_EQ(func::fixed(1, -0.04), "0.0");
    EXPECT_EQ(func::fixed(3, 5e-324), "0.000");
    EXPECT_EQ(func::fixed(0, 1.7976931348623157e308).size(), 309u);
    EXPECT_EQ(func::exponent(2, 0, true), "0.00E+00");
    EXPECT_EQ(func::group_thousands("1234567"), "1,234,567");
}
