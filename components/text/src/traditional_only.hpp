// The Han characters of U+4E00-U+9FFF written in Traditional but not in Simplified
// Chinese, as a bit set (generated: src/traditional_only.cpp).
#pragma once

#include <cstdint>

namespace hv::text::data {

extern const std::uint64_t traditional_only[328];

inline bool is_traditional_only(char32_t c)
{
    if (c < 0x4E00 || c > 0x9FFF)
        return false;
    std::uint32_t i = c - 0x4E00;
    return (traditional_only[i / 64] >> (i % 64)) & 1;
}

} // namespace hv::text::data
