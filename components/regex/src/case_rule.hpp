// The case rule of case-insensitive matching: characters and backreferences compare
// simple lowercases; classes also try the single-code-point uppercase.
#pragma once

#include <optional>

#include "hv/unicode/unicode.hpp"

namespace hv::regex {

// The lowercase mapping of c when it is one code point, else c.
inline char32_t simple_lower(char32_t c)
{
    if (c < 128)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    return unicode::lowercase_expands(c) ? c : unicode::simple_lowercase(c);
}

// The uppercase mapping of c when it is one code point.
inline std::optional<char32_t> single_upper(char32_t c)
{
    if (unicode::uppercase_expands(c))
        return std::nullopt;
    return unicode::simple_uppercase(c);
}

} // namespace hv::regex
