// How sort orders lines: the ordering options, sort keys and their specifications
// ("2,3n", "1.2b"), the text a key selects in a line, the comparison of two texts in
// byte, numeric, general numeric, human, month or version order, and the line order
// that combines keys, global options, -s and -r. sort orders, checks and
// de-duplicates with the one line order.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/command/fail.hpp"

namespace hv::commands::textutils {

using command::Fail;

// The ordering options, by their option letters.
struct Ordering {
    bool numeric = false;            // n
    bool general_numeric = false;    // g
    bool human_numeric = false;      // h
    bool month = false;              // M
    bool version = false;            // V
    bool fold_case = false;          // f
    bool ignore_blanks = false;      // b
    bool dictionary = false;         // d
    bool ignore_nonprinting = false; // i
    bool reverse = false;            // r

    // Sets the option of one of the letters "nghMVfbdir"; false for any other.
    bool set(char letter);
};

// A sort key: fields and characters counted from 1 (a start character of 0 counts
// as 1; an end field or end character of 0 means the end of the line or field).
struct Key {
    std::uint64_t start_field = 1;
    std::uint64_t start_char = 1;
    std::optional<std::uint64_t> end_field;
    std::optional<std::uint64_t> end_char;
    Ordering options;
};

// A key specification F[.C][OPTS][,F[.C][OPTS]]. A key naming none of n, g, h, M, V,
// f, d and i takes those of `global`, and b when either has it. Fails with status 2:
// "sort: invalid key specification '{}'" or "sort: unknown key modifier '{}' in '{}'".
[[nodiscard]] std::expected<Key, Fail> parse_key(std::string_view spec, const Ordering& global);

// The part of `line` the key selects, as (start, end) byte offsets. Fields are cut by
// the separator, or are runs of non-blanks carrying the blanks before them.
std::pair<std::size_t, std::size_t> key_bounds(std::string_view line, const Key& key,
    std::optional<char32_t> separator);
std::string key_text(std::string_view line, const Key& key, std::optional<char32_t> separator);

// The text compared under the options, in this order: b drops leading spaces and
// tabs, d keeps letters, digits, spaces and tabs, i drops control characters, f maps
// to upper case.
std::string prepare(std::string_view text, const Ordering& options);

// Value readers: a number with thousands commas (0 when none), a number with a unit
// suffix K M G T P E (powers of 1024), a month from JAN (1) to DEC (12), 0 otherwise.
double numeric_value(std::string_view text);
double human_value(std::string_view text);
int month_rank(std::string_view text);
// The text read as a decimal floating-point number (blanks around it allowed; inf,
// infinity and nan in any case); anything else, nan included, is negative infinity.
double general_value(std::string_view text);

// Version order: runs of digits compare by value, other characters by code point.
int compare_versions(std::string_view a, std::string_view b);

// -1, 0 or 1 as a sorts before, with or after b under the options.
int compare_with(std::string_view a, std::string_view b, const Ordering& options);

// The line order of one sort command.
struct LineOrder {
    std::vector<Key> keys;
    std::optional<char32_t> separator;
    Ordering global; // its reverse is never set
    bool stable = false;
    bool reverse = false;

    int compare(std::string_view a, std::string_view b) const;
};

// Sorts `items` stably by `less` (a strict "comes before" answer). Every index stays
// in bounds whatever the comparison answers, consistent or not.
template<typename T, typename Less>
void merge_sort(std::vector<T>& items, Less less)
{
    const std::size_t n = items.size();
    constexpr std::size_t run = 16;

    // 1. Runs of `run` items by insertion.
    for (std::size_t start = 0; start < n; start += run) {
        std::size_t end = std::min(n, start + run);
        for (std::size_t i = start + 1; i < end; ++i) {
            T item = std::move(items[i]);
            std::size_t j = i;
            while (j > start && less(item, items[j - 1])) {
                items[j] = std::move(items[j - 1]);
                --j;
            }
            items[j] = std::move(item);
        }
    }

    // 2. Merge neighbouring runs, doubling their width; ties take the left run first.
    std::vector<T> buffer(n);
    for (std::size_t width = run; width < n; width *= 2) {
        for (std::size_t left = 0; left < n; left += 2 * width) {
            std::size_t middle = std::min(n, left + width);
            std::size_t right = std::min(n, left + 2 * width);
            std::size_t i = left, j = middle, k = left;
            while (i < middle && j < right)
                buffer[k++] = less(items[j], items[i]) ? std::move(items[j++]) : std::move(items[i++]);
            while (i < middle)
                buffer[k++] = std::move(items[i++]);
            while (j < right)
                buffer[k++] = std::move(items[j++]);
        }
        items.swap(buffer);
    }
}

} // namespace hv::commands::textutils
