/*
 * Looks up code points in constant tables: two-level for properties, sorted by code point for case
 * mappings. A simple mapping is a binary search that falls back to the code point itself; a full
 * mapping tries the expansion table first, then appends the simple one. The whole-string functions
 * decode the text and append one code point at a time, so neighbouring characters have no
 * influence.
 */
#include "hv/unicode/unicode.hpp"

#include <algorithm>
#include <iterator>

#include "tables.hpp"

namespace hv::unicode {

std::string_view version() { return data::version; }

namespace detail {

std::uint8_t properties_slow(char32_t c)
{
    // The index ends at entry 8703, which is 0x10FFFF >> 7; 0x110000 would read one past it.
    if (c > 0x10FFFF)
        return static_cast<std::uint8_t>(GeneralCategory::Cn);
    unsigned block = data::block_index[c >> data::block_shift];
    // A block is 128 bytes, so U+00E9 uses index entry 1 and byte 0x69 of the block named there.
    return data::blocks[(block << data::block_shift) | (c & ((1u << data::block_shift) - 1))];
}

namespace {

template<std::size_t N>
char32_t find_mapping(const data::CaseMapping (&table)[N], char32_t c)
{
    auto it = std::lower_bound(std::begin(table), std::end(table), c,
        [](const data::CaseMapping& entry, char32_t value) { return entry.from < value; });
    // The search stops at the first entry not below c, which may be the end or a larger code
    // point, so both are ruled out.
    return it != std::end(table) && it->from == c ? it->to : c;
}

} // namespace

char32_t simple_lowercase_slow(char32_t c) { return find_mapping(data::lowercase, c); }
char32_t simple_uppercase_slow(char32_t c) { return find_mapping(data::uppercase, c); }

} // namespace detail

bool lowercase_expands(char32_t c) { return std::ranges::binary_search(data::lowercase_expands, c); }
bool uppercase_expands(char32_t c) { return std::ranges::binary_search(data::uppercase_expands, c); }

namespace {

// Appends the expansion of c from `table`, or its simple mapping when it has none.
template<std::size_t N>
void append_full(std::string& out, char32_t c, const data::FullMapping (&table)[N], char32_t simple)
{
    auto it = std::lower_bound(std::begin(table), std::end(table), c,
        [](const data::FullMapping& entry, char32_t value) { return entry.from < value; });
    if (it == std::end(table) || it->from != c) {
        utf8::append(out, simple);
        return;
    }
    // Zeros are padding: U+00DF gives S, S and a skipped 0.
    for (char32_t to : it->to) {
        if (to)
            utf8::append(out, to);
    }
}

} // namespace

void append_full_lowercase(std::string& out, char32_t c) { append_full(out, c, data::lowercase_full, simple_lowercase(c)); }
void append_full_uppercase(std::string& out, char32_t c) { append_full(out, c, data::uppercase_full, simple_uppercase(c)); }

std::string full_lowercase(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    utf8::for_each(text, [&](char32_t c, std::size_t) { append_full_lowercase(out, c); });
    return out;
}

std::string full_uppercase(std::string_view text)
{
    std::string out;
    // A starting size, not a bound: U+0390 grows from two bytes to six.
    out.reserve(text.size());
    utf8::for_each(text, [&](char32_t c, std::size_t) { append_full_uppercase(out, c); });
    return out;
}

} // namespace hv::unicode
