// The printf formatter shared by awk's printf, sprintf and number-to-text conversion
// and by the shell's printf and seq commands, with the escapes of printf formats.
// Digits come from the exact binary value of each double (never the platform's
// printf), so every machine writes the same text.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "hv/awk/value.hpp"

namespace hv::awk {

// Widest padding and longest precision a conversion may ask for; past them the call
// fails instead of building a text of up to 2^64 characters.
inline constexpr std::uint64_t max_width = 1'048'576;
inline constexpr std::uint64_t max_precision = 65'535;

// Formats `args` by the printf format text (conversions d i o u x X c s b e E f F a A
// g G with flags "-+ #0", width and precision, each possibly "*"). Missing arguments
// read as unset values; extra ones are ignored. Fails with status 2 on an unsupported
// or incomplete conversion, a width or precision past the bounds above, or an output
// past the largest file this world holds.
[[nodiscard]] std::expected<std::string, Fail> format_spec(std::string_view format, std::span<const Value> args);

// A non-negative finite number in scientific notation with `precision` digits after
// the point (no point when 0), rounded half to even from its exact value, and an
// exponent of at least two digits: "1.23e+04".
std::string exponential(double magnitude, std::uint64_t precision, bool upper);

// A printf format's backslash escapes resolved: \" \' \\ \a \b \e \f \n \r \t \v, octal
// (\0 and up to three digits, or one to three digits starting 1 to 7) and \x with one
// or two hexadecimal digits as characters (at most U+01FF); \c ends the text there;
// any other escape, and a final backslash, stay as written.
std::string printf_escapes(std::string_view text);

} // namespace hv::awk
