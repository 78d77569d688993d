// Decimal texts of numbers shared by the values and the formatter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hv::awk {

// The length of the longest decimal number at the start of `text` (optional sign,
// digits with an optional fraction, at least one digit, optional exponent); 0 when
// there is none. An "e" without digits after it is not part of the number.
std::size_t decimal_prefix(std::string_view text);

// A whole decimal number (as decimal_prefix accepts it) rounded to the nearest
// double; past the range an infinity of its sign, below it a zero of its sign.
double read_decimal(std::string_view number);

} // namespace hv::awk
