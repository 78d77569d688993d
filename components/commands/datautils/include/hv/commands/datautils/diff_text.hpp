// The comparison engine of diff: the options of one diff command, the comparison
// key of a line, the shortest edit script between two line lists (with a bound on
// its memory and work), its grouping into hunks, and the normal, context, unified
// and brief forms.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/command/fail.hpp"

namespace hv::commands::datautils {

struct DiffOptions {
    bool unified = false;             // -u or any -U
    std::uint64_t unified_context = 3; // the last -U value
    bool context = false;             // -c, always with 3 lines of context
    bool brief = false;               // -q
    bool report_identical = false;    // -s
    bool ignore_case = false;         // -i
    bool ignore_space_change = false; // -b
    bool ignore_all_space = false;    // -w
    bool ignore_blank_lines = false;  // -B
    bool recursive = false;           // -r
    bool new_file = false;            // -N
};

enum class Op : std::uint8_t { Equal, Delete, Insert };

// One edit step: an Equal step names the pair of lines it keeps, a Delete step the
// deleted line and the current position in the second list, an Insert step the
// current position in the first list and the inserted line (0-based).
struct Step {
    Op op = Op::Equal;
    std::size_t old_position = 0;
    std::size_t new_position = 0;
};

// The saved search frontier may hold at most this many positions (256 MiB), and the
// search may make at most this many moves; past either the comparison is refused.
inline constexpr std::uint64_t max_saved_positions = std::uint64_t { 1 } << 26;
inline constexpr std::uint64_t max_search_moves = std::uint64_t { 1 } << 29;

// The shortest edit script from `a` to `b` (lines given as numbers, equal lines equal
// numbers), with the ties of the greedy search: a step that could be a deletion or an
// insertion is a deletion. Nothing when a bound above is passed.
std::optional<std::vector<Step>> edit_script(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b);

// A line's comparison key: -w drops white space, else -b collapses runs of it to one
// space and trims it; -i then maps to upper case.
std::string normalise(std::string_view line, const DiffOptions& options);

struct DiffOutcome {
    std::string text;
    bool differ = false;
};

// Compares two texts named `name1` and `name2`. `bytes_differ` says whether the
// files' bytes differ: without -i, -w, -b and -B such files always differ. Fails when
// the edit script passes its bounds (status 2) or the output the largest file size.
[[nodiscard]] std::expected<DiffOutcome, command::Fail> diff_text(std::string_view name1, std::string_view name2,
    std::string_view text1, std::string_view text2, const DiffOptions& options, bool bytes_differ);

} // namespace hv::commands::datautils
