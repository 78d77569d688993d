/*
 * Does the fixed-point arithmetic behind CSS numbers and turns the results into text and tokens.
 * Intermediate values are 128 bits wide and saturate instead of wrapping, then are rounded and
 * clamped to the narrower type the caller stores. Text is built from a sign and an unsigned
 * magnitude, so the smallest negative values need no special case. Token builders write that text
 * into the token next to its numeric value, which keeps the two in step.
 */
#include "hv/web/values/number.hpp"

#include <fmt/format.h>

#include "hv/base/ascii.hpp"

namespace hv::web::values {

i128 sat_add(i128 a, i128 b)
{
    i128 r;
    // A sum overflows only when both operands have the same sign, so the sign of one tells which
    // end to saturate to.
    if (__builtin_add_overflow(a, b, &r))
        return a < 0 ? i128_min : i128_max;
    return r;
}

i128 sat_mul(i128 a, i128 b)
{
    i128 r;
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? i128_min : i128_max;
    return r;
}

// Divides and rounds to the nearest integer, with halves going away from zero: for -7 / 2, half is
// 1, n becomes -8 and the result is -4. The divisor must not be zero.
i128 round_div(i128 n, i128 d)
{
    // Halving before negating keeps the smallest divisor from overflowing.
    i128 half = d < 0 ? -(d / 2) : d / 2;
    n = sat_add(n, n < 0 ? -half : half);
    // The one quotient that does not fit: the smallest value over -1.
    if (n == i128_min && d == -1)
        return i128_max;
    return n / d;
}

namespace {

// The comparisons run in 128 bits, so the narrowing cast is reached only by a value that fits T.
template<typename T>
T clamp_to(i128 v, T lowest, T highest)
{
    return v > highest ? highest : v < lowest ? lowest : static_cast<T>(v);
}

} // namespace

std::int32_t sat_i32(i128 v) { return clamp_to<std::int32_t>(v, INT32_MIN, INT32_MAX); }
std::int64_t sat_i64(i128 v) { return clamp_to<std::int64_t>(v, INT64_MIN, INT64_MAX); }
std::int32_t clamp_length(i128 v) { return clamp_to<std::int32_t>(v, length_min, length_max); }

namespace {

// Appends magnitude / scale, then the remainder as (digits of scale - 1) digits with
// trailing zeros dropped.
void append_fixed(std::string& out, bool negative, std::uint64_t magnitude, std::uint64_t scale, int fraction_digits)
{
    // The sign is passed separately because the whole part can be zero: -500000 at scale 1000000
    // prints as -0.5.
    if (negative)
        out += '-';
    out += fmt::format("{}", magnitude / scale);
    std::uint64_t rest = magnitude % scale;
    if (rest == 0)
        return;
    // Padding keeps the leading zeros of the fraction: 1050000 leaves 50000, which becomes 050000
    // and, once trimmed, gives 1.05. fraction_digits must therefore match the number of zeros in
    // scale.
    std::string digits = fmt::format("{:0{}}", rest, fraction_digits);
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    out += '.';
    out += digits;
}

// Negating in unsigned arithmetic gives the right magnitude for INT64_MIN too, where a signed
// negation would overflow.
std::uint64_t magnitude_of(std::int64_t v) { return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v); }

} // namespace

std::string number_text(std::int64_t millionths)
{
    std::string out;
    append_fixed(out, millionths < 0, magnitude_of(millionths), 1000000, 6);
    return out;
}

namespace {

css::Token numeric_token(css::TokenKind kind, std::int64_t millionths, bool is_integer)
{
    css::Token t { kind };
    t.number = Number { millionths, is_integer };
    t.text = number_text(millionths);
    // Measures the number part alone, since tok_dimension appends the unit to the text afterwards.
    t.repr_length = static_cast<std::uint32_t>(t.text.size());
    return t;
}

} // namespace

ComponentValue tok_number(std::int64_t millionths, bool is_integer)
{
    return ComponentValue(numeric_token(css::TokenKind::Number, millionths, is_integer));
}

ComponentValue tok_dimension(std::int64_t millionths, bool is_integer, std::string_view unit)
{
    css::Token t = numeric_token(css::TokenKind::Dimension, millionths, is_integer);
    t.text += unit;
    return ComponentValue(std::move(t));
}

ComponentValue tok_px(std::int64_t pixels) { return tok_dimension(sat_i64(sat_mul(pixels, 1000000)), true, "px"); }

ComponentValue tok_ident(std::string_view text) { return ComponentValue(css::Token::ident(std::string(text))); }

// Converts to hundredths of a degree, so 90deg, 100grad and 0.25turn each give 9000. An unknown
// unit gives no value.
std::optional<std::int32_t> angle_to_centi(std::int64_t millionths, std::string_view unit)
{
    std::string u = ascii::to_lower(unit);
    i128 v = millionths;
    if (u == "deg")
        return sat_i32(round_div(v, 10000));
    if (u == "grad")
        return sat_i32(round_div(v * 9, 100000));
    if (u == "turn")
        return sat_i32(round_div(v * 36000, 1000000));
    if (u == "rad") {
        // value × 18000 / (π × 1000000), π as 3.141592653589793; both constants fit 128 bits.
        constexpr i128 numerator = static_cast<i128>(18000000000000000000ULL);
        constexpr i128 denominator = static_cast<i128>(3141592653589793LL) * 1000000;
        // Multiplying before the single division keeps the precision: 1rad gives about 5729.58,
        // rounded to 5730.
        return sat_i32(round_div(sat_mul(v, numerator), denominator));
    }
    return std::nullopt;
}

namespace serialize {

// One unit is 1/64 px, which is exactly 15625 millionths, so six digits hold the remainder without
// rounding. For 96 units the whole part is 1 and the rest is 32, giving 500000 and the text 1.5.
std::string au_to_string(std::int32_t units)
{
    std::uint64_t magnitude = units < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(units)) : static_cast<std::uint64_t>(units);
    std::string out;
    if (units < 0)
        out += '-';
    out += fmt::format("{}", magnitude / 64);
    if (std::uint64_t rest = magnitude % 64) {
        std::string digits = fmt::format("{:06}", rest * 15625);
        // The remainder isn't zero here, so a nonzero digit stops the loop before the string runs
        // empty.
        while (digits.back() == '0')
            digits.pop_back();
        out += '.';
        out += digits;
    }
    return out;
}

std::string px(std::int32_t units) { return au_to_string(units) + "px"; }

std::string milli_to_string(std::int64_t value, std::uint64_t scale)
{
    // Counts the zeros of the scale, which must be a power of ten: 1000 gives three digits, so
    // 1500 prints as 1.5.
    int digits = 0;
    for (std::uint64_t s = scale; s >= 10; s /= 10)
        ++digits;
    std::string out;
    append_fixed(out, value < 0, magnitude_of(value), scale, digits);
    return out;
}

} // namespace serialize

} // namespace hv::web::values
