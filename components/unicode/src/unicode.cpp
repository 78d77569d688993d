#include "hv/unicode/unicode.hpp"

#include <algorithm>
#include <iterator>

#include "tables.hpp"

namespace hv::unicode {

std::string_view version() { return data::version; }

namespace detail {

std::uint8_t properties_slow(char32_t c)
{
    if (c > 0x10FFFF)
        return static_cast<std::uint8_t>(GeneralCategory::Cn);
    unsigned block = data::block_index[c >> data::block_shift];
    return data::blocks[(block << data::block_shift) | (c & ((1u << data::block_shift) - 1))];
}

namespace {

template<std::size_t N>
char32_t find_mapping(const data::CaseMapping (&table)[N], char32_t c)
{
    auto it = std::lower_bound(std::begin(table), std::end(table), c,
        [](const data::CaseMapping& entry, char32_t value) { return entry.from < value; });
    return it != std::end(table) && it->from == c ? it->to : c;
}

} // namespace

char32_t simple_lowercase_slow(char32_t c) { return find_mapping(data::lowercase, c); }
char32_t simple_uppercase_slow(char32_t c) { return find_mapping(data::uppercase, c); }

} // namespace detail

bool lowercase_expands(char32_t c) { return std::ranges::binary_search(data::lowercase_expands, c); }
bool uppercase_expands(char32_t c) { return std::ranges::binary_search(data::uppercase_expands, c); }

} // namespace hv::unicode
