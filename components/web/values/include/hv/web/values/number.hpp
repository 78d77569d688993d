// The fixed-point number model of CSS property values. No floating point: a CSS number
// is a count of millionths (css::Number), a computed length a count of 1/64 px, a
// percentage a count of hundredths of a percent. Wide intermediate products use 128-bit
// integers, and every operation here saturates instead of wrapping.
//
//   number_text(1500000) == "1.5";  serialize::px(96) == "1.5px";
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hv/web/css/token.hpp"

namespace hv::web::values {

using i128 = __int128;
using css::ComponentValue;
using css::Number;

inline constexpr i128 i128_max = static_cast<i128>((static_cast<unsigned __int128>(1) << 127) - 1);
inline constexpr i128 i128_min = -i128_max - 1;
// The range of a computed length in 1/64 px.
inline constexpr std::int32_t length_min = -1073741824;
inline constexpr std::int32_t length_max = 1073741823;

// Sum and product saturating at the 128-bit limits.
i128 sat_add(i128 a, i128 b);
i128 sat_mul(i128 a, i128 b);
// n / d rounded to nearest, halves away from zero (half the divisor, with the sign of
// the dividend, added before a truncating division); saturates; d must not be 0.
i128 round_div(i128 n, i128 d);
// Narrowing that saturates at the target's limits.
std::int32_t sat_i32(i128 v);
std::int64_t sat_i64(i128 v);
std::int32_t clamp_length(i128 v);

// The decimal text of a count of millionths: "1.5", "-0.5", "0.000001"; never an exponent.
std::string number_text(std::int64_t millionths);

// Synthetic tokens for declarations built from HTML attributes.
ComponentValue tok_dimension(std::int64_t millionths, bool is_integer, std::string_view unit);
// A number token whose text is number_text of the value.
ComponentValue tok_number(std::int64_t millionths, bool is_integer);
// A whole number of pixels; a count whose millionths do not fit 64 bits saturates.
ComponentValue tok_px(std::int64_t pixels);
ComponentValue tok_ident(std::string_view text);

// An angle in "deg", "grad", "turn" or "rad" (any case) as hundredths of a degree,
// saturated to 32 bits; none for any other unit.
std::optional<std::int32_t> angle_to_centi(std::int64_t millionths, std::string_view unit);

namespace serialize {
// The exact decimal text of a count of 1/64 px: 96 is "1.5", 1 is "0.015625".
std::string au_to_string(std::int32_t units);
// au_to_string followed by "px".
std::string px(std::int32_t units);
// value / scale in decimal (scale a power of ten, at least 10), trailing zeros dropped.
std::string milli_to_string(std::int64_t value, std::uint64_t scale);
} // namespace serialize

} // namespace hv::web::values
