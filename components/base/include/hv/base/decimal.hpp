// Reading counts from command arguments and journal text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace hv {

// One or more decimal digits with an optional leading "+", within 64 bits; nothing for
// anything else (a sign of "-", blanks, an empty text, too many digits).
std::optional<std::uint64_t> parse_decimal(std::string_view text);

} // namespace hv
