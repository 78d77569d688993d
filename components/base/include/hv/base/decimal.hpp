// Reading counts from command arguments and journal text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace hv {

// One or more decimal digits with an optional leading "+", within 64 bits; nothing for
// anything else (a sign of "-", blanks, an empty text, too many digits).
std::optional<std::uint64_t> parse_decimal(std::string_view text);

// One or more decimal digits with an optional leading "+" or "-", within the signed
// 64-bit range; nothing for anything else.
std::optional<std::int64_t> parse_signed_decimal(std::string_view text);

} // namespace hv
