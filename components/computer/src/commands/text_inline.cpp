#include "hv/computer/commands/text_inline.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "hv/computer/shell/options.hpp"

namespace hv::computer::commands {

namespace {

bool has_letter(const shell::ParsedOptions& parsed, char32_t letter)
{
    return std::ranges::any_of(parsed.options, [&](const auto& option) { return option.first == letter; });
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

} // namespace hv::computer::commands
