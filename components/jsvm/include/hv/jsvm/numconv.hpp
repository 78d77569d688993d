// Conversions between doubles and text: Number to string (shortest round trip, and
// fixed, exponential and precision notations from the exact binary value), other
// radixes, StringToNumber, parseFloat, parseInt, ToInt32 and ToUint32.
//
// Pure functions: no engine state and no failures. Malformed text reads as NaN. The
// built-ins check their argument ranges first (fraction digits and precision 0 to
// 100, radix 2 to 36); a call outside the stated ranges is a programming error and
// panics. All output is ASCII. Costs: number_to_string is constant time (tens of
// nanoseconds); the exact expansion behind to_fixed, to_exponential and
// to_precision has at most 767 digits (about a microsecond for everyday values,
// up to about 20 for the tiniest); to_radix makes at most about 1,100 fraction steps
// and 1,100 integer steps; reading text is linear in its length.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hv::jsvm::numconv {

// Digit values 0 to 9, most significant first.
using DigitList = std::vector<std::uint8_t>;

// The shortest digits d1..dk (no trailing zeros) with point position n: x is read
// back from 0.d1d2..dk x 10^n.
struct Shortest {
    std::uint8_t digits[17];
    int count;
    int point;
};

// The digits and the exponent of the first one: d1.d2d3.. x 10^exponent.
struct Exact {
    DigitList digits;
    int exponent;
};

// Shortest round-trip digits of a finite x > 0; among the shortest candidates the
// one nearest x, and the larger of two equally near ones.
Shortest shortest(double x);
// Every significant digit of the exact binary value of a finite x > 0 (at most 767).
Exact exact(double x);
// Keeps `keep` digits (padding with zeros), rounding half up on the first dropped
// digit; a carry past the front gives 1 followed by zeros and exponent + 1. A
// negative count gives no digits.
Exact round_half_up(std::span<const std::uint8_t> digits, int exponent, int keep);
// The digit characters of a digit list.
std::string digits_str(std::span<const std::uint8_t> digits);

// ToString of a Number in radix 10.
std::string number_to_string(double x);
// Number.prototype.toFixed with `fraction_digits` 0 to 100.
std::string to_fixed(unsigned fraction_digits, double x);
// Number.prototype.toExponential: with `has_fraction_digits`, exactly that many
// fraction digits (0 to 100); without, the shortest digits.
std::string to_exponential(bool has_fraction_digits, unsigned fraction_digits, double x);
// Number.prototype.toPrecision with `precision` 1 to 100.
std::string to_precision(unsigned precision, double x);
// Number.prototype.toString for `radix` 2 to 36 other than 10 (in double arithmetic).
std::string to_radix(unsigned radix, double x);

// StringToNumber: the Number grammar (trimmed), prefixed binary, octal and hex
// integers, "Infinity"; anything else is NaN.
double string_to_number(std::string_view text);
// parseFloat: the longest decimal prefix after leading white space.
double parse_float(std::string_view text);
// parseInt with `radix` already converted to an integer (0 when not given); radixes
// outside 2 to 36 (other than 0) give NaN.
double parse_int(std::string_view text, std::int64_t radix);

std::int32_t to_int32(double x);
std::uint32_t to_uint32(double x);

// The ECMAScript WhiteSpace and LineTerminator characters: every trim of number and
// BigInt text uses this set.
constexpr bool is_js_whitespace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// The text without leading (and with `both_ends`, trailing) JavaScript white space.
std::string_view trim_js_whitespace(std::string_view text, bool both_ends);

} // namespace hv::jsvm::numconv
