// The generated Unicode data (tables.cpp, made by scripts/gen_unicode_tables.py).
#pragma once

#include <cstddef>
#include <cstdint>

namespace hv::unicode::data {

inline constexpr unsigned block_shift = 7;

struct CaseMapping {
    char32_t from;
    char32_t to;
};

// A mapping to two or three code points, padded with 0.
struct FullMapping {
    char32_t from;
    char32_t to[3];
};

extern const char version[];
extern const std::uint8_t block_index[0x110000 >> block_shift];
extern const std::uint8_t blocks[];
extern const CaseMapping lowercase[1433];
extern const CaseMapping uppercase[1450];
extern const char32_t lowercase_expands[1];
extern const char32_t uppercase_expands[102];
extern const FullMapping lowercase_full[1];
extern const FullMapping uppercase_full[102];

} // namespace hv::unicode::data
