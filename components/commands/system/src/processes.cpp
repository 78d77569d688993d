/*
 * Lists, selects and signals processes for ps, pgrep, pkill and kill. The listing command turns
 * its words into filters, sort keys and columns, gets the rows from ps_rows and prints them as
 * JSON or as an aligned table. The pattern search is shared by pgrep, which prints the selection,
 * and pkill, which signals it. Both signalling commands follow one sequence for each process:
 * send, ask whether it has ended, and only then let the host clean up. They stop at the first
 * error, and signals already sent are not taken back.
 */
#include "hv/commands/system/processes.hpp"

#include "hv/base/decimal.hpp"
#include "hv/base/try.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include <fmt/format.h>

#include "hv/base/utf8.hpp"
#include "hv/command/host.hpp"
#include "hv/computer/computer.hpp"
#include "hv/json/codec.hpp"

namespace hv::commands::system {

using namespace computer;
using namespace command;

namespace {

std::unexpected<Fail> usage(std::string message) { return std::unexpected(Fail::usage(std::move(message))); }

// With keep_empty, "a,,b" gives "a", "" and "b", without it only "a" and "b". An empty text gives
// one empty piece or none at all.
std::vector<std::string> split_commas(std::string_view text, bool keep_empty)
{
    std::vector<std::string> out;
    while (true) {
        auto cut = text.find(',');
        std::string_view piece = text.substr(0, cut);
        if (keep_empty || !piece.empty())
            out.emplace_back(piece);
        if (cut == std::string_view::npos)
            return out;
        text.remove_prefix(cut + 1);
    }
}

// Compact JSON re-laid with two blanks of indentation per level, one member or
// element per line and ": " after keys; empty arrays and objects stay "[]", "{}".
std::string pretty_json(std::string_view compact)
{
    std::string out;
    std::size_t indent = 0;
    bool in_string = false;
    // Uses the indentation at the moment of the call, so the callers change the level first and
    // break the line second.
    auto new_line = [&] {
        out.push_back('\n');
        out.append(indent * 2, ' ');
    };
    for (std::size_t i = 0; i < compact.size(); ++i) {
        char c = compact[i];
        if (in_string) {
            out.push_back(c);
            // The character after a backslash is copied together with it, so an escaped quote does
            // not end the string.
            if (c == '\\' && i + 1 < compact.size())
                out.push_back(compact[++i]);
            else if (c == '"')
                in_string = false;
            continue;
        }
        switch (c) {
        case '"':
            in_string = true;
            out.push_back(c);
            break;
        case '{':
        case '[':
            out.push_back(c);
            // Only the very next character is examined, which relies on the input having no blanks
            // between brackets. For [] both characters are written at once and the level stays as
            // it was.
            if (i + 1 < compact.size() && (compact[i + 1] == '}' || compact[i + 1] == ']')) {
                out.push_back(compact[++i]);
                break;
            }
            ++indent;
            new_line();
            break;
        case '}':
        case ']':
            // The level is unsigned, so the input must be balanced; a surplus closing bracket
            // would wrap it around.
            --indent;
            new_line();
            out.push_back(c);
            break;
        case ',':
            out.push_back(c);
            new_line();
            break;
        case ':':
            out += ": ";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

// Whether the first word is a BSD-style word: only the letters a, u, x, e, w, f, j, r.
bool is_bsd_word(std::string_view word)
{
    return !word.empty() && word.find_first_not_of("auxewfjr") == std::string_view::npos;
}

// The shells running the current command line: live shell processes on the
// terminal, started at this very tick. A command line runs within one tick.
bool is_running_shell(const Process& process, std::uint64_t now)
{
    return process.tty == "pts/0" && process.started == now
        && std::holds_alternative<ProcessState::Running>(process.state.value);
}

} // namespace

// The format is chosen in a fixed order: -o first, then "u" in the BSD word, then -f, then the
// short default. The filters and the sort keys apply to each of these and to the JSON form as
// well.
CommandOutcome cmd_ps(const Computer& computer, std::span<const std::string> words, std::uint64_t now)
{
    // 1. The BSD word.
    std::string bsd;
    // The BSD word counts only in first place and is removed before option parsing, since it would
    // otherwise be refused as an operand. Of its letters, "u" selects the format and "a" or "x"
    // lists everyone's processes; the rest are accepted without effect.
    if (!words.empty() && is_bsd_word(words[0])) {
        bsd = words[0];
        words = words.subspan(1);
    }

    // 2. Options.
    static constexpr std::array<LongOption, 7> long_options = { { { "json", U'j' }, { "full", U'f' },
        { "user", U'u' }, { "pid", U'p' }, { "every", U'e' }, { "format", U'o' }, { "sort", U's' } } };
    auto parsed = HV_TRY(options("ps", words, U"efAwjr", U"upos", long_options));

    // 3. Operands.
    if (!parsed.operands.empty())
        return usage(fmt::format("ps: unsupported operand `{}`; this world models `ps`, `ps aux`, `ps -ef`, "
                                 "`ps -e`/`-A`, `-f`, `-u USER`, `-p PID`, `-o COLUMNS`, `--sort=[+-]COLUMN` and "
                                 "`--json`",
            parsed.operands[0]));

    // 4-5. Pids and users.
    std::vector<std::uint64_t> pids;
    std::vector<std::string> users;
    for (const auto& [letter, value] : parsed.options) {
        if (letter == U'p') {
            // Each -p and -u adds to its list, and a comma list counts like repeated options, so
            // "-p 1,2 -p 3" selects three pids.
            for (const auto& piece : split_commas(value, false)) {
                auto pid = parse_decimal(piece);
                if (!pid)
                    return usage("ps: option `-p` expects a pid");
                pids.push_back(*pid);
            }
        } else if (letter == U'u') {
            for (auto& piece : split_commas(value, false))
                users.push_back(std::move(piece));
        }
    }

    // 6-7. The user format and the sort keys.
    bool user_format = bsd.find('u') != std::string::npos;
    std::vector<PsSortKey> sort_keys;
    for (const auto& [letter, value] : parsed.options) {
        if (letter != U's')
            continue;
        // The pieces are views into the temporary vector, which lives until the loop ends.
        // ps_canonical returns a string of its own, so the stored key does not point into that
        // vector. For "-rss,+pid" the keys are rss descending, then pid ascending.
        for (std::string_view piece : split_commas(value, false)) {
            bool descending = false;
            if (piece.starts_with('+')) {
                piece.remove_prefix(1);
            } else if (piece.starts_with('-')) {
                piece.remove_prefix(1);
                descending = true;
            }
            std::string name = ps_canonical(piece);
            if (!ps_header(name))
                return usage(fmt::format("ps: unknown sort column `{}`; this world sorts by {}", name,
                    ps_column_names()));
            sort_keys.push_back({ descending, std::move(name) });
        }
    }

    // 8. Columns: the last -o, or a default format.
    std::vector<std::string> columns;
    std::vector<std::string> headers;
    // Points at a value inside parsed, which therefore has to stay in place until the columns have
    // been read.
    const std::string* format = nullptr;
    for (const auto& [letter, value] : parsed.options) {
        if (letter == U'o')
            format = &value;
    }
    bool full = has_option(parsed, U'f');
    if (format) {
        // The list is checked completely before any output, so an unsupported column fails the
        // command without a partial table.
        for (const auto& piece : split_commas(*format, false)) {
            if (piece.find('=') != std::string::npos)
                return usage("ps: `-o` header renaming is not modelled; name the column alone");
            std::string name = ps_canonical(piece);
            if (!ps_header(name))
                return usage(fmt::format("ps: unsupported column `{}`; this world models {}", piece,
                    ps_column_names()));
            columns.push_back(std::move(name));
        }
        if (columns.empty())
            return usage("ps: option `-o` expects a column list");
        // The dereference is sound because each name has already passed the ps_header check above.
        for (const auto& column : columns)
            headers.emplace_back(*ps_header(column));
    } else if (user_format) {
        columns = { "user", "pid", "pcpu", "pmem", "vsz", "rss", "tty", "stat", "start", "time", "args" };
        for (const auto& column : columns)
            headers.emplace_back(*ps_header(column));
    } else if (full) {
        // This format sets its own headers, such as STIME for "start" where the catalogue has
        // START. The two lists must stay equal in length and order, as widths and cells are
        // matched to them by index.
        columns = { "user", "pid", "ppid", "c", "start", "tty", "time", "args" };
        headers = { "UID", "PID", "PPID", "C", "STIME", "TTY", "TIME", "CMD" };
    } else {
        columns = { "pid", "tty", "time", "args" };
        headers = { "PID", "TTY", "TIME", "CMD" };
    }

    // 9-10. The rows.
    bool json = has_option(parsed, U'j');
    // JSON output implies the full list, so without filters it is not limited to the current
    // user's processes.
    bool all = json || has_option(parsed, U'e') || has_option(parsed, U'A')
        || bsd.find_first_of("ax") != std::string::npos;
    // The JSON form serializes these rows whole, so the column choice has no effect there, though
    // a bad column name has already failed above.
    auto rows = ps_rows(computer, now, all, pids, users, sort_keys);

    // 11. JSON, or the table.
    if (json)
        return pretty_json(json::to_text(rows)) + "\n";

    const auto memory = computer.hardware.memory_bytes;
    const auto uid = computer.hardware.uid;
    std::vector<std::vector<std::string>> cells;
    std::vector<std::size_t> widths;
    // A width starts as the larger of the column's minimum and its header, and the cells below can
    // only widen it. All cells must therefore be built before the first line is rendered.
    for (std::size_t i = 0; i < columns.size(); ++i)
        widths.push_back(std::max(ps_min_width(columns[i]), utf8::count(headers[i], utf8::Replace::each_byte)));
    for (const auto& row : rows) {
        // The reference stays valid because cells does not grow again until the next row.
        auto& line = cells.emplace_back();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            line.push_back(ps_cell(columns[i], row, memory, uid, now));
            widths[i] = std::max(widths[i], utf8::count(line.back(), utf8::Replace::each_byte));
        }
    }
    auto render = [&](const std::vector<std::string>& line) {
        std::string text;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (i > 0)
                text.push_back(' ');
            // The inner minimum keeps the unsigned subtraction from wrapping if a text were wider
            // than its column. The pid "42" in a column of width 7 gets five blanks.
            std::string padding(widths[i] - std::min(widths[i], utf8::count(line[i], utf8::Replace::each_byte)), ' ');
            bool last = i + 1 == line.size();
            // Right-aligned columns take the padding in front. A left-aligned last column takes
            // none, so long commands do not drag blanks to the width of the longest one.
            if (ps_right(columns[i]))
                text += padding + line[i];
            else
                text += line[i] + (last ? "" : padding);
        }
        // An empty last cell still leaves the separator and earlier padding behind, which are
        // removed here.
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.pop_back();
        return text + "\n";
    };
    std::string out = render(headers);
    for (const auto& line : cells)
        out += render(line);
    return out;
}

// The parsed options travel back with the processes, so that the caller can read switches that do
// not affect the selection, such as -l. An empty selection is not an error here; the callers
// decide what it means. With -n, the last entry in list order is the one kept.
std::expected<PgrepSelection, Fail> pgrep_select(std::string_view command, const Computer& computer,
    std::span<const std::string> words, std::uint64_t now)
{
    // 1. Options.
    static constexpr std::array<LongOption, 5> long_options = { { { "full", U'f' }, { "list-name", U'l' },
        { "exact", U'x' }, { "newest", U'n' }, { "euid", U'u' } } };
    auto parsed = HV_TRY(options(command, words, U"flxn", U"u", long_options));

    // 2-3. The pattern, a plain substring.
    std::optional<std::vector<std::string>> users;
    // Unlike in ps, a later -u replaces an earlier one. The optional keeps "no -u given" apart
    // from "-u with an empty value", which becomes a list holding one empty name.
    for (const auto& [letter, value] : parsed.options) {
        if (letter == U'u')
            users = split_commas(value, true);
    }
    std::string pattern;
    // The pattern may be left out only together with -u, and then every process of those users
    // matches.
    if (parsed.operands.empty()) {
        if (!users)
            return usage(fmt::format("{}: missing pattern", command));
    } else if (parsed.operands.size() > 1) {
        return usage(fmt::format("{}: expected one pattern; this world matches a substring, not a regex", command));
    } else {
        pattern = parsed.operands[0];
    }
    // These characters are refused so that a regular expression does not quietly match nothing. A
    // dot passes and stands for itself.
    if (pattern.find_first_of("$*+?[^|") != std::string::npos)
        return usage(fmt::format("{}: regular expressions are not modelled; the pattern is matched as a plain "
                                 "substring of the program name, or of the command line with `-f`",
            command));

    // 4-7. Every listed process but init and the shells running this command line.
    bool full = has_option(parsed, U'f');
    bool exact = has_option(parsed, U'x');
    PgrepSelection selection;
    for (auto& process : computer.processes.list()) {
        // With -f, the shell's own command line could contain the pattern, so without this test
        // pkill might end the shell that runs it.
        if (process.pid == 1 || is_running_shell(process, now))
            continue;
        if (users && std::ranges::find(*users, process.owner) == users->end())
            continue;
        std::string text = full ? process.command : ps_program(process.command);
        bool matched = exact ? text == pattern : text.find(pattern) != std::string::npos;
        // The test for an empty pattern matters with -x, where comparing for equality with an
        // empty text would drop the processes picked by -u alone.
        if (pattern.empty() || matched)
            selection.processes.push_back(std::move(process));
    }

    // 8. The newest only.
    if (has_option(parsed, U'n') && selection.processes.size() > 1)
        selection.processes.erase(selection.processes.begin(), selection.processes.end() - 1);
    // Moved only now, because the has_option calls above still read it.
    selection.options = std::move(parsed);
    return selection;
}

CommandOutcome cmd_pgrep(const Computer& computer, std::span<const std::string> words, std::uint64_t now)
{
    auto selection = HV_TRY(pgrep_select("pgrep", computer, words, now));
    // No match is reported by exit code 1 alone, with an empty message, as scripts expect from
    // pgrep.
    if (selection.processes.empty())
        return std::unexpected(Fail::make("", 1));
    bool names = has_option(selection.options, U'l');
    std::string out;
    for (const auto& process : selection.processes)
        out += names ? fmt::format("{} {}\n", process.pid, ps_program(process.command))
                     : fmt::format("{}\n", process.pid);
    return out;
}

// The signal word has to be taken off before pgrep_select runs, whose option parser would read
// "-KILL" or "-9" as option letters. Words in small letters, such as "-f", are left for that
// parser.
CommandOutcome cmd_pkill(Computer& computer, std::span<const std::string> words, std::uint64_t now,
    ShellHost& host)
{
    // 1. A leading signal word: capitals only or digits only after the dashes.
    std::string signal = "TERM";
    if (!words.empty() && words[0].starts_with('-')) {
        std::string_view rest = words[0];
        // For a word made only of dashes the search finds nothing, and the minimum turns that into
        // the full length. The rest is then empty and counts as neither a name nor a number.
        rest.remove_prefix(std::min(rest.find_first_not_of('-'), rest.size()));
        bool capitals = !rest.empty() && rest.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string_view::npos;
        bool digits = !rest.empty() && rest.find_first_not_of("0123456789") == std::string_view::npos;
        if (capitals || digits) {
            signal = rest;
            words = words.subspan(1);
        }
    }

    // 2-3. The selection.
    auto selection = HV_TRY(pgrep_select("pkill", computer, words, now));
    if (selection.processes.empty())
        return std::unexpected(Fail::make("", 1));

    // 4. Signal each, cleaning up after the ended ones at once.
    for (const auto& process : selection.processes) {
        // The loop walks the selection's own list, so a process that ends does not disturb the
        // iteration.
        auto sent = computer.processes.signal(process.pid, signal, computer.user, now);
        if (!sent)
            return std::unexpected(Fail::from(sent.error()));
        // A signal need not end its target, STOP for example, so the host cleans up only after the
        // table confirms the end.
        if (process_terminated(computer.processes, process.pid))
            host.cleanup_process(process.pid);
    }
    return std::string();
}

std::span<const std::string_view> kill_listing()
{
    static constexpr std::array<std::string_view, 10> listing = { "HUP", "INT", "QUIT", "KILL", "TERM", "STOP",
        "TSTP", "CONT", "USR1", "USR2" };
    return listing;
}

// Besides the listed names this holds the numeric forms. It serves both the check in cmd_kill and
// the text of its error message, so the two cannot drift apart.
std::span<const std::string_view> kill_accepted()
{
    static constexpr std::array<std::string_view, 20> accepted = { "TERM", "KILL", "INT", "STOP", "TSTP", "CONT",
        "HUP", "QUIT", "USR1", "USR2", "0", "1", "2", "3", "9", "10", "12", "15", "18", "19" };
    return accepted;
}

// A signal is recognized only in the first word; without one, TERM is sent. The specification is
// checked before any pid is touched, but the pids are parsed one by one, so a bad pid in third
// place leaves the first two signalled.
CommandOutcome cmd_kill(Computer& computer, std::string_view name, std::span<const std::string> words,
    std::uint64_t now, ShellHost& host)
{
    auto joined = [](std::span<const std::string_view> names) {
        std::string out;
        for (auto n : names)
            out += (out.empty() ? "" : " ") + std::string(n);
        return out;
    };

    // 1-2. The listing, or nothing to do.
    if (!words.empty() && (words[0] == "-l" || words[0] == "--list"))
        return joined(kill_listing()) + "\n";
    if (words.empty())
        return std::unexpected(Fail::from("missing operand"));

    // 3-4. The signal specification and the pids.
    std::string spec = "TERM";
    std::span<const std::string> pids = words;
    if (words[0].starts_with('-')) {
        const std::string& word = words[0];
        std::string_view rest = word;
        rest.remove_prefix(std::min(rest.find_first_not_of('-'), rest.size()));
        // The list option was handled above, so any other word with two dashes ends here,
        // including a bare "--".
        if (word.size() > 1 && word.starts_with("--"))
            return std::unexpected(unrecognized_option(name, rest));
        // Both spellings reach the table in one form: "-SIGKILL" becomes "KILL" and "-SIG9"
        // becomes "9". A lone "-" leaves an empty rest, which the table does not contain.
        while (rest.starts_with("SIG"))
            rest.remove_prefix(3);
        if (std::ranges::find(kill_accepted(), rest) == kill_accepted().end())
            return usage(fmt::format("{}: {}: invalid signal specification; this world delivers {}", name, word,
                joined(kill_accepted())));
        if (words.size() == 1)
            return usage("kill: missing pid");
        spec = rest;
        pids = words.subspan(1);
    }

    // 5. Each pid in order, stopping at the first failure.
    for (const auto& word : pids) {
        auto pid = parse_decimal(word);
        if (!pid)
            return std::unexpected(Fail::from("invalid pid"));
        auto sent = computer.processes.signal(*pid, spec, computer.user, now);
        if (!sent)
            return std::unexpected(Fail::from(sent.error()));
        // Same order as in cmd_pkill: the end is confirmed first, then the host cleans up.
        if (process_terminated(computer.processes, *pid))
            host.cleanup_process(*pid);
    }
    return std::string();
}

} // namespace hv::commands::system
