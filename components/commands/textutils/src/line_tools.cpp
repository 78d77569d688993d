// `fold`, `rev`, `tee` and `yes`.
#include "hv/commands/textutils/line_tools.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/command/sizes.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::textutils {

using namespace computer;
using namespace command;

namespace {

// The lines yes prints.
constexpr std::uint64_t yes_lines = 10000;

// One line of fold: pieces of at most `width` units (characters, or bytes), each on
// a line; with `spaces` a piece that does not end the line ends after the last space
// of its window past the window's first unit.
void fold_line(std::string_view line, std::uint64_t width, bool spaces, bool bytes, Output& out)
{
    if (line.empty()) {
        out.add('\n');
        return;
    }
    // Unit boundaries as byte offsets: every byte, or every character's start.
    std::vector<std::size_t> starts;
    if (!bytes) {
        starts.reserve(line.size() + 1);
        utf8::for_each(line, [&](char32_t, std::size_t at) { starts.push_back(at); }, utf8::Replace::each_byte);
        starts.push_back(line.size());
    }
    std::size_t units = bytes ? line.size() : starts.size() - 1;
    auto offset = [&](std::size_t unit) { return bytes ? unit : starts[unit]; };

    std::size_t p = 0;
    while (p < units && !out.full()) {
        std::size_t end = width >= units - p ? units : p + static_cast<std::size_t>(width);
        if (spaces && end < units) {
            for (std::size_t u = end; u > p + 1; --u) {
                if (line[offset(u - 1)] == ' ') {
                    end = u;
                    break;
                }
            }
        }
        std::string_view piece = line.substr(offset(p), offset(end) - offset(p));
        // A byte cut through a character reads as U+FFFD; ASCII stays as it is.
        if (bytes && !utf8::is_valid(piece))
            out.add(utf8::lossy(piece, utf8::Replace::each_byte));
        else
            out.add(piece);
        out.add('\n');
        p = end;
    }
}

} // namespace

CommandOutcome cmd_fold(const Invocation& call)
{
    // 1. "-20" stands for "-w20".
    std::vector<std::string> words;
    for (const auto& word : call.args()) {
        bool digits = word.size() > 1 && word[0] == '-' && std::all_of(word.begin() + 1, word.end(), ascii::is_digit);
        words.push_back(digits ? "-w" + word.substr(1) : word);
    }
    static constexpr std::array<LongOption, 3> long_options = { {
        { "width", U'w' },
        { "spaces", U's' },
        { "bytes", U'b' },
    } };
    auto parsed = HV_TRY(options("fold", words, U"sb", U"w", long_options));

    // 2. The width, 80 unless given; never 0.
    std::uint64_t width = 80;
    if (auto value = last_value(parsed, U'w')) {
        width = HV_TRY(textutils::count("fold", "width", *value));
        if (width == 0)
            return std::unexpected(Fail::usage(fmt::format("fold: invalid number of columns: '{}'", *value)));
    }
    bool spaces = has_option(parsed, U's');
    bool bytes = has_option(parsed, U'b');

    // 3-6. Every line of every input.
    Output out;
    HV_TRY(for_each_source(call.computer, "fold", parsed.operands, call.input,
        [&](std::string_view, std::string_view text) -> std::expected<void, Fail> {
            for_each_line(text, [&](std::string_view line) { fold_line(line, width, spaces, bytes, out); });
            return {};
        }));
    return out.take("fold");
}

CommandOutcome cmd_rev(const Invocation& call)
{
    auto parsed = HV_TRY(options("rev", call.args(), U"", U"", {}));
    Output out;
    std::string reversed;
    HV_TRY(for_each_source(call.computer, "rev", parsed.operands, call.input,
        [&](std::string_view, std::string_view text) -> std::expected<void, Fail> {
            for_each_line(text, [&](std::string_view line) {
                // Characters from the last: step back over continuation bytes.
                reversed.clear();
                std::size_t end = line.size();
                while (end > 0) {
                    std::size_t start = end - 1;
                    while (start > 0 && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80)
                        --start;
                    reversed.append(line.substr(start, end - start));
                    end = start;
                }
                reversed += '\n';
                out.add(reversed);
            });
            return {};
        }));
    return out.take("rev");
}

CommandOutcome cmd_tee(const Invocation& call)
{
    // 1. -i changes nothing.
    static constexpr std::array<LongOption, 2> long_options = { { { "append", U'a' }, { "ignore-interrupts", U'i' } } };
    auto parsed = HV_TRY(options("tee", call.args(), U"ai", U"", long_options));
    bool append = has_option(parsed, U'a');

    // 2-3. Each file in turn, as the computer's user; the first failure ends the command.
    Computer& computer = call.computer;
    Bytes bytes(call.input.begin(), call.input.end());
    for (const auto& operand : parsed.operands) {
        if (operand == "/dev/null")
            continue;
        std::string path = normalize_path(computer.cwd, operand);
        auto written = append ? computer.vfs.append_as(path, bytes, computer.user, call.now)
                              : computer.vfs.write_as(path, bytes, computer.user, call.now);
        if (!written)
            return std::unexpected(Fail::io("tee", operand, written.error().kind));
    }

    // 4. Standard input, unchanged.
    return std::string(call.input);
}

CommandOutcome cmd_yes(const Invocation& call)
{
    // 1. Only a first word such as "--help" is an option, and none is known.
    auto words = call.args();
    if (!words.empty() && words[0].size() > 2 && words[0].starts_with("--"))
        return std::unexpected(unrecognized_option("yes", std::string_view(words[0]).substr(2)));

    // 2-3. The words joined by blanks (or "y"), 10000 times.
    std::string line = words.empty() ? "y" : words[0];
    for (std::size_t i = 1; i < words.size(); ++i)
        line += " " + words[i];
    line += '\n';
    if (line.size() > max_file_size / yes_lines)
        return std::unexpected(too_large("yes"));
    std::string out;
    out.reserve(line.size() * yes_lines);
    for (std::uint64_t i = 0; i < yes_lines; ++i)
        out += line;
    return out;
}

} // namespace hv::commands::textutils
