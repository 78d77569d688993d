// The sorting and keyed-line tools: `sort` (order, check or de-duplicate lines),
// `uniq` (collapse runs of equal lines), `comm` (two sorted inputs in three columns),
// `join` (the lines of two sorted inputs paired on a field) and `shuf` (a permutation
// or random picks, drawn from the computer's id and the world time).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/command/fail.hpp"
#include "hv/command/forward.hpp"

namespace hv::commands::textutils {

using command::CommandOutcome;
using command::Invocation;

// `sort [-nghMVfbdirsucz] [-k KEYDEF]... [-t SEP] [-o FILE] [FILE]...`.
[[nodiscard]] CommandOutcome cmd_sort(const Invocation& call);

// `uniq [-cdDui] [-f N] [-s N] [-w N] [INPUT [OUTPUT]]`: with OUTPUT the result is
// written to that file (as the computer's user) and nothing is printed.
[[nodiscard]] CommandOutcome cmd_uniq(const Invocation& call);

// `comm [-123] [-D TEXT] FILE1 FILE2`.
[[nodiscard]] CommandOutcome cmd_comm(const Invocation& call);

// `join [-i] [-1 F] [-2 F] [-j F] [-t C] [-a N]... [-v N]... [-e TEXT] [-o FORMAT]
// [--check-order] FILE1 FILE2`. Output past the largest file this world holds fails
// with nothing printed.
[[nodiscard]] CommandOutcome cmd_join(const Invocation& call);

// `shuf [-e] [-i LO-HI] [-n COUNT] [-r] [FILE]`. A range of more than max_shuf_items
// numbers, and more than that many picks, are refused before anything is built.
[[nodiscard]] CommandOutcome cmd_shuf(const Invocation& call);
inline constexpr std::uint64_t max_shuf_items = 1'000'000;

// join's fields of a line: cut at every separator (empty fields kept), or without
// one the runs of characters that are not white space.
std::vector<std::string_view> join_fields(std::string_view line, std::optional<char32_t> separator);

// shuf's random state at the start: from the computer's id and the world time.
std::uint64_t shuf_seed(std::string_view computer_id, std::uint64_t tick);

} // namespace hv::commands::textutils
