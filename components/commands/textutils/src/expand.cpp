// `expand` and `unexpand`: tabs into blanks up to the tab stops, and leading runs of
// blanks back into tabs.
#include "hv/commands/textutils/expand.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "hv/commands/textutils/common.hpp"
#include "hv/base/try.hpp"
#include "hv/command/options.hpp"
#include "hv/command/sizes.hpp"

namespace hv::commands::textutils {

using namespace computer;
using namespace command;

namespace {

// A byte that continues a UTF-8 character rather than starting one: columns count
// characters, so these take none.
bool continues_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// What expand and unexpand share: their options, tab stops and inputs.
struct TabCommand {
    std::vector<std::uint64_t> stops; // never empty, no zero, in the order given
    bool initial = false;             // expand -i: only tabs before the line's first other character
    bool all = false;                 // unexpand -a: every run of blanks, not only the leading one
    std::vector<Source> inputs;
};

std::expected<TabCommand, Fail> tab_command(const Computer& computer, std::string_view name,
    std::span<const std::string> words, std::string_view input)
{
    // 1. One option table for both commands; each refuses the other's letter.
    static constexpr std::array<LongOption, 3> long_options = { { { "tabs", U't' }, { "all", U'a' },
        { "initial", U'i' } } };
    auto parsed = HV_TRY(options(name, words, U"ai", U"t", long_options));
    char32_t refused = name == "expand" ? U'a' : U'i';
    if (has_option(parsed, refused))
        return std::unexpected(invalid_option(name, refused));
    TabCommand command;
    command.initial = has_option(parsed, U'i');
    command.all = has_option(parsed, U'a');

    // 2. Tab stops: the last -t value, cut at every comma and blank; 8 without one.
    std::optional<std::string_view> list;
    for (const auto& [letter, value] : parsed.options) {
        if (letter == U't')
            list = value;
    }
    if (!list) {
        command.stops = { 8 };
    } else {
        std::string_view rest = *list;
        while (true) {
            auto cut = rest.find_first_of(", ");
            auto stop = HV_TRY(textutils::count(name, "tab size", rest.substr(0, cut)));
            command.stops.push_back(stop);
            if (cut == std::string_view::npos)
                break;
            rest.remove_prefix(cut + 1);
        }
    }
    if (std::ranges::find(command.stops, 0) != command.stops.end())
        return std::unexpected(Fail::usage(fmt::format("{}: tab size cannot be 0", name)));

    // 3. The inputs.
    auto inputs = HV_TRY(sources(computer, name, parsed.operands, input));
    command.inputs = std::move(inputs);
    return command;
}

// Every line of every input through `convert`, each followed by a line feed.
// `convert` appends to the output and returns false to stop.
template <typename Convert>
bool convert_lines(const std::vector<Source>& inputs, std::string& out, Convert convert)
{
    bool going = true;
    for (const auto& source : inputs) {
        for_each_line(source.text, [&](std::string_view line) {
            going = going && convert(line, out);
            if (going)
                out += '\n';
        });
    }
    return going;
}

// The column a tab at `column` moves to: the next multiple of a single stop; with a
// list, the first stop past the column, or the next column past the last stop.
std::uint64_t next_stop(std::span<const std::uint64_t> stops, std::uint64_t column)
{
    if (stops.size() == 1)
        return column - column % stops[0] + stops[0];
    auto found = std::ranges::find_if(stops, [&](std::uint64_t stop) { return stop > column; });
    return found == stops.end() ? column + 1 : *found;
}

// One line of expand. False when its blanks would make the output larger than this
// world holds (a large tab stop would otherwise ask for any amount of memory).
bool expand_line(std::string_view line, const TabCommand& command, std::string& out)
{
    std::uint64_t column = 0;
    bool at_start = true;
    for (char byte : line) {
        if (byte == ' ') {
            out += ' ';
            ++column;
        } else if (byte == '\t' && (!command.initial || at_start)) {
            std::uint64_t stop = next_stop(command.stops, column);
            std::uint64_t blanks = stop - column;
            if (blanks > max_file_size || out.size() + blanks > max_file_size)
                return false;
            out.append(blanks, ' ');
            column = stop;
        } else {
            out += byte;
            if (!continues_character(byte))
                ++column;
            if (byte != '\t')
                at_start = false;
        }
    }
    return true;
}

// One line of unexpand with tab size `size`: a run of blanks from column c to d
// becomes a tab for every stop it reaches, then the blanks left after the last one.
void unexpand_line(std::string_view line, std::uint64_t size, bool all, std::string& out)
{
    std::uint64_t column = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] != ' ') {
            out += line[i];
            if (!continues_character(line[i]))
                ++column;
            ++i;
            continue;
        }
        std::size_t end = std::min(line.find_first_not_of(' ', i), line.size());
        std::uint64_t to = column + (end - i);
        if (all || i == 0) {
            for (std::uint64_t stop = column - column % size + size; stop <= to;
                 stop = column - column % size + size) {
                out += '\t';
                column = stop;
            }
            out.append(to - column, ' ');
        } else {
            out.append(end - i, ' ');
        }
        column = to;
        i = end;
    }
}

} // namespace

CommandOutcome cmd_expand(const Computer& computer, std::span<const std::string> words,
    std::string_view input)
{
    auto command = HV_TRY(tab_command(computer, "expand", words, input));
    std::string out;
    bool fits = convert_lines(command.inputs, out,
        [&](std::string_view line, std::string& into) { return expand_line(line, command, into); });
    if (!fits)
        return std::unexpected(too_large("expand"));
    return out;
}

CommandOutcome cmd_unexpand(const Computer& computer, std::span<const std::string> words,
    std::string_view input)
{
    auto command = HV_TRY(tab_command(computer, "unexpand", words, input));
    // Only the first stop counts, also when a list was given.
    std::string out;
    convert_lines(command.inputs, out, [&](std::string_view line, std::string& into) {
        unexpand_line(line, command.stops.front(), command.all, into);
        return true;
    });
    return out;
}

} // namespace hv::commands::textutils
