// The process commands: `ps`, `pgrep`, `pkill` and `kill`, and the process column
// model they share with `top` and `lsof`: a catalogue of nineteen columns (keyword,
// header, alignment, minimum width), their aliases, the text and sort key of each
// column for one process, the program name of a command line, and the selection
// and ordering of listing rows. The model only reads the process table.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/command/fail.hpp"
#include "hv/command/options.hpp"
#include "hv/computer/process_table.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::command {
class ShellHost;
}

namespace hv::commands::system {

using computer::Computer;
using computer::Process;
using computer::ProcessState;
using command::Fail;
using command::CommandOutcome;
using command::ParsedOptions;
using command::ShellHost;

struct PsColumn {
    std::string_view keyword;
    std::string_view header;
    bool right = false; // right-aligned
    std::size_t min_width = 0;
};

// The nineteen columns in catalogue order.
std::span<const PsColumn> ps_columns();
// The keyword an alias stands for ("%cpu" is pcpu, "cmd" is args); any other name
// as it is.
std::string ps_canonical(std::string_view name);
// The keywords in catalogue order joined by ", ".
std::string ps_column_names();
// The header of a keyword; none for a name that is no keyword.
std::optional<std::string_view> ps_header(std::string_view keyword);
bool ps_right(std::string_view keyword);
std::size_t ps_min_width(std::string_view keyword);

// R, S, T or Z (Z also for an exited process).
char ps_state_letter(const ProcessState& state);
// The share of memory a resident size takes, with one decimal ("12.5").
std::string ps_memory_percent(std::uint64_t rss_bytes, std::uint64_t memory_bytes);
// The program name of a command line: the first word that is no assignment, after
// its last "/" or "\".
std::string ps_program(std::string_view command);

// The text of a column for one process; empty for an unknown keyword.
std::string ps_cell(std::string_view keyword, const Process& process, std::uint64_t memory_bytes, std::uint32_t uid,
    std::uint64_t now);

struct PsKey {
    std::uint64_t number = 0;
    std::string text;
};
// The sort key of a column for one process: numeric columns their number, others
// their text.
PsKey ps_key(std::string_view keyword, const Process& process, std::uint64_t memory_bytes, std::uint32_t uid,
    std::uint64_t now);

struct PsSortKey {
    bool descending = false;
    std::string column; // a keyword, aliases already resolved
};

// The listed processes (exited ones never): those of `pids` and `users` when given,
// else every one with `all`, else the computer user's own; ordered by the sort
// keys with the smaller pid first among equals, or by pid without keys.
std::vector<Process> ps_rows(const Computer& computer, std::uint64_t now, bool all,
    std::span<const std::uint64_t> pids, std::span<const std::string> users, std::span<const PsSortKey> sort_keys);

// `ps` with the words after the command name: a table or, with -j, JSON.
[[nodiscard]] CommandOutcome cmd_ps(const Computer& computer, std::span<const std::string> words,
    std::uint64_t now);

// The processes a pgrep or pkill command line selects, ascending by pid, with its
// parsed options. Init and the shells running the command line itself (live shells
// on pts/0 started at `now`) are never selected.
struct PgrepSelection {
    std::vector<Process> processes;
    ParsedOptions options;
};
[[nodiscard]] std::expected<PgrepSelection, Fail> pgrep_select(std::string_view command,
    const Computer& computer, std::span<const std::string> words, std::uint64_t now);

[[nodiscard]] CommandOutcome cmd_pgrep(const Computer& computer, std::span<const std::string> words,
    std::uint64_t now);
// Signals the selection in pid order as the computer's user; ended processes are
// handed to the host's clean-up one by one.
[[nodiscard]] CommandOutcome cmd_pkill(Computer& computer, std::span<const std::string> words,
    std::uint64_t now, ShellHost& host);

// The signal words `kill -l` lists, and the signal spellings `kill` accepts.
std::span<const std::string_view> kill_listing();
std::span<const std::string_view> kill_accepted();

// `kill` (also Stop-Process): `name` is the lower-cased command name.
[[nodiscard]] CommandOutcome cmd_kill(Computer& computer, std::string_view name,
    std::span<const std::string> words, std::uint64_t now, ShellHost& host);

} // namespace hv::commands::system
