/*
 * Supplies the column model behind a process listing: which keywords exist, how a cell is printed,
 * how rows are filtered and in what order they come. A name given by the user first goes through
 * the alias table, and the result is then looked up in the catalogue, whose entries set header,
 * alignment and minimum width. Cell text and sort keys are built by separate functions, so that
 * numbers sort by value and not by their printed form. Sizes are held in bytes and times in
 * microseconds until a cell is formatted.
 */
#include "hv/commands/system/processes.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include <fmt/format.h>

#include "hv/base/utf8.hpp"
#include "hv/command/clock.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::system {

using namespace computer;
using namespace command;

namespace {

// Only canonical keywords stand here, and their order is the order in which error messages list
// them. A minimum width of 0 leaves the width to the header and the cells. A keyword added here
// also needs a branch in ps_cell, or its cells stay empty, and one in ps_key if its text does not
// sort correctly.
constexpr std::array<PsColumn, 19> catalogue = { {
    { "pid", "PID", true, 7 },
    { "ppid", "PPID", true, 7 },
    { "pgid", "PGID", true, 7 },
    { "user", "USER", false, 8 },
    { "uid", "UID", false, 8 },
    { "comm", "COMMAND", false, 0 },
    { "args", "COMMAND", false, 0 },
    { "stat", "STAT", false, 4 },
    { "state", "S", false, 1 },
    { "tty", "TTY", false, 8 },
    { "time", "TIME", true, 8 },
    { "etime", "ELAPSED", true, 11 },
    { "etimes", "ELAPSED", true, 7 },
    { "rss", "RSS", true, 6 },
    { "vsz", "VSZ", true, 7 },
    { "pmem", "%MEM", true, 4 },
    { "pcpu", "%CPU", true, 4 },
    { "c", "C", true, 2 },
    { "start", "START", true, 5 },
} };

struct Alias {
    std::string_view alias;
    std::string_view keyword;
};
// Resolution takes a single step, so each right-hand name must be a catalogue keyword and not
// another alias.
constexpr std::array<Alias, 17> aliases = { {
    { "s", "state" }, { "tt", "tty" }, { "tname", "tty" }, { "cmd", "args" }, { "command", "args" },
    { "rsz", "rss" }, { "rssize", "rss" }, { "pgrp", "pgid" }, { "%mem", "pmem" }, { "%cpu", "pcpu" },
    { "ucomm", "comm" }, { "ruser", "user" }, { "vsize", "vsz" }, { "stime", "start" }, { "lstart", "start" },
    { "bsdstart", "start" }, { "cputime", "time" },
} };

// Virtual size: the resident bytes and 64 MiB of mappings.
constexpr std::uint64_t virtual_extra = 67'108'864;

// The match is exact, so callers pass names through ps_canonical first. The pointer refers to the
// constant table and stays valid for the whole run; null means an unknown keyword.
const PsColumn* column_of(std::string_view keyword)
{
    auto found = std::ranges::find(catalogue, keyword, &PsColumn::keyword);
    return found == catalogue.end() ? nullptr : &*found;
}

std::uint64_t elapsed_micros(const Process& process, std::uint64_t now)
{
    // A start time later than now counts as 0, since the unsigned subtraction would otherwise wrap
    // to a huge value.
    return now > process.started ? now - process.started : 0;
}

// Hours are not folded into days and simply grow wider past 99. For 3'725'000'000 microseconds,
// 3725 seconds give "01:02:05".
std::string cpu_time(std::uint64_t cpu_us)
{
    std::uint64_t seconds = cpu_us / 1'000'000;
    return fmt::format("{:02}:{:02}:{:02}", cpu_us / 3'600'000'000, seconds % 3600 / 60, seconds % 60);
}

// The layout grows with the value: 65 seconds give "01:05", 3725 give "1:02:05" and 93784 give
// "1-02:03:04".
std::string elapsed_text(std::uint64_t elapsed)
{
    std::uint64_t seconds = elapsed / 1'000'000;
    std::uint64_t days = elapsed / 86'400'000'000;
    if (days >= 1)
        return fmt::format("{}-{:02}:{:02}:{:02}", days, seconds % 86400 / 3600, seconds % 3600 / 60, seconds % 60);
    if (seconds >= 3600)
        return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
}

// The sort comparison: -1, 0 or 1 for a before, equal to or after b.
int compare(const PsKey& a, const PsKey& b)
{
    // A key carries either a number or a text and leaves the other part at its default, so
    // comparing both in turn serves both kinds.
    if (a.number != b.number)
        return a.number < b.number ? -1 : 1;
    int text = a.text.compare(b.text);
    return text < 0 ? -1 : text > 0 ? 1 : 0;
}

} // namespace

std::span<const PsColumn> ps_columns() { return catalogue; }

// An unknown name comes back unchanged, so that the caller's ps_header check can reject it and
// still quote it.
std::string ps_canonical(std::string_view name)
{
    auto found = std::ranges::find(aliases, name, &Alias::alias);
    return std::string(found == aliases.end() ? name : found->keyword);
}

std::string ps_column_names()
{
    std::string out;
    for (const auto& column : catalogue)
        out += (out.empty() ? "" : ", ") + std::string(column.keyword);
    return out;
}

// Callers use the empty result as the test for an unknown column, so it must stay distinct from an
// empty header.
std::optional<std::string_view> ps_header(std::string_view keyword)
{
    const PsColumn* column = column_of(keyword);
    if (!column)
        return std::nullopt;
    return column->header;
}

bool ps_right(std::string_view keyword)
{
    const PsColumn* column = column_of(keyword);
    return column && column->right;
}

std::size_t ps_min_width(std::string_view keyword)
{
    const PsColumn* column = column_of(keyword);
    return column ? column->min_width : 0;
}

char ps_state_letter(const ProcessState& state)
{
    // Indexed by the position of the held alternative, so the letters must follow the order of the
    // state variant. A new alternative needs a letter here, or the index runs past the array.
    static constexpr char letters[] = { 'R', 'S', 'T', 'Z', 'Z' };
    return letters[state.value.index()];
}

std::string ps_memory_percent(std::uint64_t rss_bytes, std::uint64_t memory_bytes)
{
    // One decimal, rounded from the exact double value (ties to even).
    double percent = static_cast<double>(rss_bytes) * 100.0 / static_cast<double>(memory_bytes == 0 ? 1 : memory_bytes);
    // Even the largest 64-bit byte count against a divisor of 1 needs about two dozen characters,
    // so the buffer cannot truncate. As an example, 1 GiB of 8 GiB gives "12.5".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", percent);
    return buffer;
}

// Words with "=" are passed over as variable assignments, so "LANG=C /usr/bin/vim notes" gives
// "vim". The result is empty if no word qualifies or if the chosen word ends in a separator.
std::string ps_program(std::string_view command)
{
    // 1-2. The first white-space separated word without "=".
    std::u32string chars = utf8::to_u32(command, utf8::Replace::each_byte);
    std::u32string word;
    bool found = false;
    // The loop runs one step past the end, so that the last word is tested just like one followed
    // by white space.
    for (std::size_t i = 0; i <= chars.size(); ++i) {
        if (i < chars.size() && !utf8::is_white_space(chars[i])) {
            word.push_back(chars[i]);
            continue;
        }
        if (!word.empty() && word.find(U'=') == std::u32string::npos) {
            found = true;
            break;
        }
        // Reached after a rejected word and also between consecutive blanks, where the word is
        // already empty.
        word.clear();
    }
    if (!found)
        return {};

    // 3. What follows its last separator.
    auto cut = word.find_last_of(U"/\\");
    return utf8::from_u32(cut == std::u32string::npos ? std::u32string_view(word)
                                                          : std::u32string_view(word).substr(cut + 1));
}

// Expects a canonical keyword; an unknown one falls through to an empty cell. The uid argument
// stands for every owner other than root.
std::string ps_cell(std::string_view keyword, const Process& process, std::uint64_t memory_bytes, std::uint32_t uid,
    std::uint64_t now)
{
    if (keyword == "pid")
        return std::to_string(process.pid);
    if (keyword == "ppid")
        return std::to_string(process.parent);
    if (keyword == "pgid")
        return std::to_string(process.group);
    if (keyword == "user")
        return process.owner;
    if (keyword == "uid")
        return process.owner == "root" ? "0" : std::to_string(uid);
    if (keyword == "comm")
        return ps_program(process.command);
    if (keyword == "args") {
        bool zombie = std::holds_alternative<ProcessState::Zombie>(process.state.value);
        return zombie ? process.command + " <defunct>" : process.command;
    }
    if (keyword == "stat" || keyword == "state")
        return std::string(1, ps_state_letter(process.state));
    if (keyword == "tty")
        return process.tty.empty() ? "?" : process.tty;
    if (keyword == "time")
        return cpu_time(process.cpu_us);
    if (keyword == "etime")
        return elapsed_text(elapsed_micros(process, now));
    if (keyword == "etimes")
        return std::to_string(elapsed_micros(process, now) / 1'000'000);
    if (keyword == "rss")
        return std::to_string(process.rss_bytes / 1024);
    // Both parts are added in bytes before the division: 1 MiB resident gives 1024 + 65536 =
    // 66560.
    if (keyword == "vsz")
        return std::to_string((process.rss_bytes + virtual_extra) / 1024);
    if (keyword == "pmem")
        return ps_memory_percent(process.rss_bytes, memory_bytes);
    if (keyword == "pcpu")
        return "0.0";
    if (keyword == "c")
        return "0";
    if (keyword == "start") {
        // Only the time of day is printed, however long ago the process started.
        CivilTime time = clock(process.started);
        return fmt::format("{:02}:{:02}", time.hour, time.minute);
    }
    return {};
}

// Numeric columns return the raw number, because as text "10" would sort before "9". Columns
// without a branch of their own compare by the text that ps_cell prints.
PsKey ps_key(std::string_view keyword, const Process& process, std::uint64_t memory_bytes, std::uint32_t uid,
    std::uint64_t now)
{
    if (keyword == "pid")
        return { process.pid, {} };
    if (keyword == "ppid")
        return { process.parent, {} };
    if (keyword == "pgid")
        return { process.group, {} };
    // Total memory is the same for all rows, so the resident bytes give the order of the
    // percentages without the ties that rounding to one decimal would add.
    if (keyword == "rss" || keyword == "pmem")
        return { process.rss_bytes, {} };
    if (keyword == "vsz")
        return { process.rss_bytes + virtual_extra, {} };
    if (keyword == "time")
        return { process.cpu_us, {} };
    if (keyword == "etimes")
        return { elapsed_micros(process, now), {} };
    // All rows tie on these columns, which leaves the order to the next sort key or to the pid.
    if (keyword == "pcpu" || keyword == "uid")
        return { 0, {} };
    return { 0, ps_cell(keyword, process, memory_bytes, uid, now) };
}

std::vector<Process> ps_rows(const Computer& computer, std::uint64_t now, bool all,
    std::span<const std::uint64_t> pids, std::span<const std::string> users, std::span<const PsSortKey> sort_keys)
{
    // 1-2. The listed processes that pass the filters.
    std::vector<Process> rows;
    for (auto& process : computer.processes.list()) {
        bool pid_ok = pids.empty() || std::ranges::find(pids, process.pid) != pids.end();
        bool user_ok = users.empty() || std::ranges::find(users, process.owner) != users.end();
        // Without "all", only the current user's processes are shown, but naming pids or users
        // lifts that limit.
        bool shown = !pids.empty() || !users.empty() || all || process.owner == computer.user;
        if (pid_ok && user_ok && shown)
            rows.push_back(std::move(process));
    }

    // 3. The sort keys, the smaller pid first among equals.
    if (sort_keys.empty())
        return rows;
    const auto memory = computer.hardware.memory_bytes;
    const auto uid = computer.hardware.uid;
    // Keys are tried in the order given, and the first one that tells the rows apart decides.
    std::ranges::stable_sort(rows, [&](const Process& a, const Process& b) {
        for (const auto& key : sort_keys) {
            int order = compare(ps_key(key.column, a, memory, uid, now), ps_key(key.column, b, memory, uid, now));
            if (order != 0)
                return key.descending ? order > 0 : order < 0;
        }
        // This stays ascending even when the sort keys are descending.
        return a.pid < b.pid;
    });
    return rows;
}

} // namespace hv::commands::system
