// `grep`: options, patterns, inputs, then the output of each input in one of the
// modes (quiet, counts, names, only-matching, context, plain).
#include "hv/commands/grep/grep.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include <fmt/format.h>

#include "hv/base/decimal.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/options.hpp"
#include "hv/command/pattern.hpp"
#include "hv/commands/grep/patterns.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::grep {

using namespace computer;
using namespace command;

namespace {

struct Input {
    std::string name; // what the output shows
    std::string text;
};

// The last value of a context letter, read as a count: nothing when it does not occur.
std::expected<std::optional<std::uint64_t>, Fail> context_value(const ParsedOptions& parsed, char32_t letter)
{
    std::optional<std::string_view> value;
    for (const auto& [option, text] : parsed.options) {
        if (option == letter)
            value = text;
    }
    if (!value)
        return std::nullopt;
    auto number = parse_decimal(*value);
    if (!number)
        return std::unexpected(Fail::usage(fmt::format("grep: option `-{}` expects a number", static_cast<char>(letter))));
    return number;
}

// The bytes of a file named by `path`, read as the computer's user and decoded as
// UTF-8 (invalid sequences replaced by U+FFFD); fails with the file-system error.
std::expected<std::string, VfsError::Kind> read_input(const Computer& computer, const std::string& path)
{
    if (auto access = computer.vfs.check_access(path, computer.user, true, false, false); !access)
        return std::unexpected(access.error().kind);
    auto bytes = computer.vfs.read(path);
    if (!bytes)
        return std::unexpected(bytes.error().kind);
    return utf8::lossy(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
        utf8::Replace::each_byte);
}

} // namespace

CommandOutcome cmd_grep(const Computer& computer, std::span<const std::string> words, std::string_view input)
{
    // 1. Options.
    static constexpr std::array<LongOption, 22> long_options = { {
        { "ignore-case", U'i' }, { "invert-match", U'v' }, { "line-number", U'n' }, { "count", U'c' },
        { "files-with-matches", U'l' }, { "files-without-match", U'L' }, { "fixed-strings", U'F' },
        { "extended-regexp", U'E' }, { "basic-regexp", U'G' }, { "regexp", U'e' }, { "quiet", U'q' },
        { "silent", U'q' }, { "no-messages", U's' }, { "no-filename", U'h' }, { "with-filename", U'H' },
        { "word-regexp", U'w' }, { "line-regexp", U'x' }, { "recursive", U'r' }, { "only-matching", U'o' },
        { "after-context", U'A' }, { "before-context", U'B' }, { "context", U'C' },
    } };
    auto parsed = HV_TRY(options("grep", words, U"ivnclLFEGqshHwxrRo", U"eABC", long_options));
    auto has = [&](char32_t letter) { return has_option(parsed, letter); };

    // 2. Context numbers: -C, then -A, then -B.
    auto both = HV_TRY(context_value(parsed, U'C'));
    auto after_value = HV_TRY(context_value(parsed, U'A'));
    auto before_value = HV_TRY(context_value(parsed, U'B'));
    std::uint64_t after = after_value.value_or(both.value_or(0));
    std::uint64_t before = before_value.value_or(both.value_or(0));
    bool context = both || after_value || before_value;

    // 3. Patterns: every -e, or else the first operand.
    std::vector<std::string> patterns;
    for (const auto& [letter, value] : parsed.options) {
        if (letter == U'e')
            patterns.push_back(value);
    }
    std::span<const std::string> operands = parsed.operands;
    if (patterns.empty()) {
        if (operands.empty())
            return std::unexpected(Fail::usage("grep: missing pattern"));
        patterns.push_back(operands.front());
        operands = operands.subspan(1);
    }

    // 4. Syntax: the last of -E and -G; -F wins wherever it stands.
    PatternRules rules;
    for (const auto& [letter, value] : parsed.options) {
        if (letter == U'E')
            rules.syntax = Syntax::extended;
        else if (letter == U'G')
            rules.syntax = Syntax::basic;
    }
    rules.fixed = has(U'F');
    rules.whole_line = has(U'x');
    rules.whole_word = has(U'w');

    // 5-6. One expression, compiled with the engine's limits.
    std::string joined = HV_TRY(prepare_patterns(patterns, rules));
    auto regex = Regex::compile(joined, { .ignore_case = has(U'i') });
    if (!regex)
        return std::unexpected(Fail::usage(std::move(regex.error())));

    // 7. Inputs, all read before anything is matched. A recursive walk skips symbolic
    // links and directories the user may not read and search.
    bool recursive = has(U'r') || has(U'R');
    bool quiet_errors = has(U's');
    std::vector<Input> inputs;
    auto add_input = [&](std::string name, const std::string& path) -> std::expected<void, Fail> {
        auto text = read_input(computer, path);
        if (text) {
            inputs.push_back({ std::move(name), std::move(*text) });
        } else if (!quiet_errors) {
            return std::unexpected(Fail::io("grep", name, text.error()));
        }
        return {};
    };
    for (const auto& operand : operands) {
        std::string path = normalize_path(computer.cwd, operand);
        auto metadata = computer.vfs.metadata(path, false);
        bool directory = metadata && metadata->is_dir;
        if (directory && recursive) {
            for (const auto& entry : walk_tree_readable(computer, path)) {
                if (entry.is_dir)
                    continue;
                auto kind = computer.vfs.metadata(entry.path, false);
                if (kind && kind->is_symlink)
                    continue;
                HV_TRY(add_input(entry.path, entry.path));
            }
        } else if (directory) {
            if (!quiet_errors)
                return std::unexpected(Fail::op("grep", operand, "Is a directory"));
        } else {
            HV_TRY(add_input(operand, path));
        }
    }
    if (operands.empty())
        inputs.push_back({ "(standard input)", std::string(input) });

    // 8. Name prefixes.
    bool prefixed = !has(U'h') && (has(U'H') || recursive || inputs.size() >= 2);

    // 9. Each input in one output mode.
    bool invert = has(U'v');
    bool numbered = has(U'n');
    bool any_selected = false;
    textutils::Output out;
    for (const auto& source : inputs) {
        std::string prefix = prefixed ? source.name + ":" : std::string();
        std::uint64_t selected = 0;
        if (has(U'q') || has(U'c') || has(U'l') || has(U'L')) {
            // 1-4. Quiet, counts, names.
            for_each_selected(source.text, *regex, invert, [&](const Line&) { ++selected; });
            if (has(U'q')) {
                // Nothing printed.
            } else if (has(U'c')) {
                out.add(fmt::format("{}{}\n", prefix, selected));
            } else if (has(U'l') ? selected > 0 : selected == 0) {
                out.add(source.name + "\n");
            }
        } else if (has(U'o')) {
            // 5. Each match of each selected line.
            for_each_selected(source.text, *regex, invert, [&](const Line& line) {
                ++selected;
                regex->for_each_match(line.text, [&](Span span) {
                    std::string_view part = line.text.substr(span.begin, span.size());
                    out.add(numbered ? fmt::format("{}{}:{}\n", prefix, line.index + 1, part)
                                     : fmt::format("{}{}\n", prefix, part));
                    return !out.full();
                });
            });
        } else if (context) {
            // 6. The lines within `before` lines before or `after` lines after a
            // selected line; "--" between runs of shown lines.
            std::vector<bool> chosen;
            for_each_line(source.text, [&](const Line& line) { chosen.push_back(regex->matches(line.text) != invert); });
            selected = static_cast<std::uint64_t>(std::ranges::count(chosen, true));
            std::optional<std::size_t> last_selected;
            std::size_t next_selected = 0; // the first selected index at or after the line, or the end
            std::optional<std::size_t> last_shown;
            for_each_line(source.text, [&](const Line& line) {
                std::size_t k = line.index;
                if (chosen[k])
                    last_selected = k;
                next_selected = std::max(next_selected, k);
                while (next_selected < chosen.size() && !chosen[next_selected])
                    ++next_selected;
                bool shown = (last_selected && k - *last_selected <= after)
                    || (next_selected < chosen.size() && next_selected - k <= before);
                if (!shown || out.full())
                    return;
                if (last_shown && k > *last_shown + 1)
                    out.add("--\n");
                last_shown = k;
                char mark = chosen[k] ? ':' : '-';
                std::string line_prefix = prefixed ? fmt::format("{}{}", source.name, mark) : std::string();
                out.add(numbered ? fmt::format("{}{}{}{}\n", line_prefix, k + 1, mark, line.text)
                                 : fmt::format("{}{}\n", line_prefix, line.text));
            });
        } else {
            // 7. The selected lines.
            for_each_selected(source.text, *regex, invert, [&](const Line& line) {
                ++selected;
                if (!out.full())
                    out.add(numbered ? fmt::format("{}{}:{}\n", prefix, line.index + 1, line.text)
                                     : fmt::format("{}{}\n", prefix, line.text));
            });
        }
        any_selected = any_selected || selected > 0;
    }

    // 10. The exit status.
    bool listed = out.size() > 0;
    std::string text = HV_TRY(out.take("grep"));
    if (has(U'L') ? listed : any_selected)
        return text;
    return std::unexpected(Fail { "", std::move(text), {}, 1, false });
}

} // namespace hv::commands::grep
