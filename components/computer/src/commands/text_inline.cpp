#include "hv/computer/commands/text_inline.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "commands/file_common.hpp"
#include "hv/computer/shell/options.hpp"
#include "textutils/common.hpp"

namespace hv::computer::commands {

namespace {

bool has_letter(const shell::ParsedOptions& parsed, char32_t letter)
{
    return std::ranges::any_of(parsed.options, [&](const auto& option) { return option.first == letter; });
}

// A byte that continues a UTF-8 character rather than starting one: columns count
// characters, so these take none.
bool continues_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// What expand and unexpand share: their options, tab stops and inputs.
struct TabCommand {
    std::vector<std::uint64_t> stops; // never empty, no zero, in the order given
    bool initial = false;             // expand -i: only tabs before the line's first other character
    bool all = false;                 // unexpand -a: every run of blanks, not only the leading one
    std::vector<textutils::Source> inputs;
};

std::expected<TabCommand, shell::Fail> tab_command(const Computer& computer, std::string_view name,
    std::span<const std::string> words, std::string_view input)
{
    // 1. One option table for both commands; each refuses the other's letter.
    static constexpr std::array<shell::LongOption, 3> long_options = { { { "tabs", U't' }, { "all", U'a' },
        { "initial", U'i' } } };
    auto parsed = shell::options(name, words, U"ai", U"t", long_options);
    if (!parsed)
        return std::unexpected(std::move(parsed.error()));
    char32_t refused = name == "expand" ? U'a' : U'i';
    if (has_letter(*parsed, refused))
        return std::unexpected(shell::invalid_option(name, refused));
    TabCommand command;
    command.initial = has_letter(*parsed, U'i');
    command.all = has_letter(*parsed, U'a');

    // 2. Tab stops: the last -t value, cut at every comma and blank; 8 without one.
    std::optional<std::string_view> list;
    for (const auto& [letter, value] : parsed->options) {
        if (letter == U't')
            list = value;
    }
    if (!list) {
        command.stops = { 8 };
    } else {
        std::string_view rest = *list;
        while (true) {
            auto cut = rest.find_first_of(", ");
            auto stop = textutils::count(name, "tab size", rest.substr(0, cut));
            if (!stop)
                return std::unexpected(std::move(stop.error()));
            command.stops.push_back(*stop);
            if (cut == std::string_view::npos)
                break;
            rest.remove_prefix(cut + 1);
        }
    }
    if (std::ranges::find(command.stops, 0) != command.stops.end())
        return std::unexpected(shell::Fail::usage(fmt::format("{}: tab size cannot be 0", name)));

    // 3. The inputs.
    auto inputs = textutils::sources(computer, name, parsed->operands, input);
    if (!inputs)
        return std::unexpected(std::move(inputs.error()));
    command.inputs = std::move(*inputs);
    return command;
}

// Every line of every input through `convert`, each followed by a line feed; an
// empty input gives nothing and a final line feed does not start another line.
// `convert` appends to the output and returns false to stop.
template <typename Convert>
bool convert_lines(const std::vector<textutils::Source>& inputs, std::string& out, Convert convert)
{
    for (const auto& source : inputs) {
        std::string_view rest = source.text;
        if (rest.empty())
            continue;
        if (rest.ends_with('\n'))
            rest.remove_suffix(1);
        while (true) {
            auto cut = rest.find('\n');
            if (!convert(rest.substr(0, cut), out))
                return false;
            out += '\n';
            if (cut == std::string_view::npos)
                break;
            rest.remove_prefix(cut + 1);
        }
    }
    return true;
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

shell::CommandOutcome cmd_cat(const Computer& computer, std::string_view name, std::span<const std::string> words,
    std::string_view input)
{
    // 1. Options.
    static constexpr std::array<shell::LongOption, 7> long_options = { { { "number", U'n' },
        { "number-nonblank", U'b' }, { "show-ends", U'E' }, { "show-tabs", U'T' }, { "show-all", U'A' },
        { "squeeze-blank", U's' }, { "show-nonprinting", U'v' } } };
    auto parsed = shell::options(name, words, U"nbETAsvu", U"", long_options);
    if (!parsed)
        return std::unexpected(std::move(parsed.error()));

    // 2. The content: standard input, or the operands in order.
    std::string content;
    if (parsed->operands.empty())
        content = input;
    for (const auto& operand : parsed->operands) {
        auto text = shell::read_text(computer, name, operand, input);
        if (!text)
            return std::unexpected(std::move(text.error()));
        content += *text;
    }

    // 3. Unchanged without a processing letter.
    bool number = has_letter(*parsed, U'n');
    bool nonblank = has_letter(*parsed, U'b');
    bool squeeze = has_letter(*parsed, U's');
    bool ends = has_letter(*parsed, U'E') || has_letter(*parsed, U'A');
    bool tabs = has_letter(*parsed, U'T') || has_letter(*parsed, U'A');
    if (!(number || nonblank || squeeze || ends || tabs || has_letter(*parsed, U'v')))
        return content;

    // 4-5. Line by line.
    bool final_newline = content.ends_with('\n');
    if (final_newline)
        content.pop_back();
    std::string out;
    std::size_t counter = 0;
    bool previous_empty = false;
    std::string_view rest = content;
    while (!content.empty()) {
        auto cut = rest.find('\n');
        std::string_view line = rest.substr(0, cut);
        bool empty = line.empty();
        if (!(squeeze && empty && previous_empty)) {
            std::string text;
            for (char c : line)
                text += tabs && c == '\t' ? std::string("^I") : std::string(1, c);
            if (number)
                out += fmt::format("{:>6}\t", ++counter);
            else if (nonblank)
                out += empty ? std::string("      \t") : fmt::format("{:>6}\t", ++counter);
            out += text + (ends ? "$" : "") + "\n";
        }
        previous_empty = empty;
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }

    // 6. No final line feed when the content had none.
    if (!final_newline && out.ends_with('\n'))
        out.pop_back();
    return out;
}

shell::CommandOutcome cmd_dirname(std::span<const std::string> words)
{
    // 1-2. Options and operands.
    static constexpr std::array<shell::LongOption, 1> long_options = { { { "zero", U'z' } } };
    auto parsed = shell::options("dirname", words, U"z", U"", long_options);
    if (!parsed)
        return std::unexpected(std::move(parsed.error()));
    if (has_letter(*parsed, U'z'))
        return std::unexpected(shell::Fail::usage("dirname: -z (NUL output) is not modelled by this world"));
    if (parsed->operands.empty())
        return std::unexpected(shell::Fail::usage("dirname: missing operand\n" + shell::usage_line("dirname")));

    // 3-4. Each operand's directory part.
    std::string out;
    for (const auto& operand : parsed->operands) {
        std::string_view path = operand;
        while (path.ends_with('/'))
            path.remove_suffix(1);
        if (path.empty()) {
            out += operand.starts_with('/') ? "/\n" : ".\n";
            continue;
        }
        auto slash = path.rfind('/');
        if (slash == std::string_view::npos)
            out += ".\n";
        else if (slash == 0)
            out += "/\n";
        else
            out += std::string(path.substr(0, slash)) + "\n";
    }
    return out;
}

shell::CommandOutcome cmd_expand(const Computer& computer, std::span<const std::string> words,
    std::string_view input)
{
    auto command = tab_command(computer, "expand", words, input);
    if (!command)
        return std::unexpected(std::move(command.error()));
    std::string out;
    bool fits = convert_lines(command->inputs, out,
        [&](std::string_view line, std::string& into) { return expand_line(line, *command, into); });
    if (!fits)
        return std::unexpected(shell::Fail::from(
            fmt::format("expand: output too large (this world holds at most {} bytes)", max_file_size)));
    return out;
}

shell::CommandOutcome cmd_unexpand(const Computer& computer, std::span<const std::string> words,
    std::string_view input)
{
    auto command = tab_command(computer, "unexpand", words, input);
    if (!command)
        return std::unexpected(std::move(command.error()));
    // Only the first stop counts, also when a list was given.
    std::string out;
    convert_lines(command->inputs, out, [&](std::string_view line, std::string& into) {
        unexpand_line(line, command->stops.front(), command->all, into);
        return true;
    });
    return out;
}

} // namespace hv::computer::commands
