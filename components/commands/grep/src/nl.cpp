// `nl`: option values, the inputs, then every line numbered or indented.
#include "hv/commands/grep/nl.hpp"

#include <array>
#include <charconv>
#include <optional>

#include <fmt/format.h>

#include "hv/base/decimal.hpp"
#include "hv/base/try.hpp"
#include "hv/command/options.hpp"
#include "hv/command/posix_regex.hpp"
#include "hv/command/sizes.hpp"

namespace hv::commands::grep {

using namespace computer;
using namespace command;

namespace {

// The widest number field nl writes.
constexpr std::uint64_t max_width = 65535;

std::optional<std::string_view> last_value(const ParsedOptions& parsed, char32_t letter)
{
    std::optional<std::string_view> value;
    for (const auto& [option, text] : parsed.options) {
        if (option == letter)
            value = text;
    }
    return value;
}

// The separator's escapes: \0 \\ \a \b \f \n \r \t \v; any other backslash is kept.
std::string unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        constexpr std::string_view letters = "0\\abfnrtv";
        constexpr std::string_view values = std::string_view("\0\\\a\b\f\n\r\t\v", 9);
        auto found = letters.find(text[i + 1]);
        if (found == std::string_view::npos) {
            out += text[i];
            continue;
        }
        out += values[found];
        ++i;
    }
    return out;
}

// An optional sign and decimal digits, within 64 signed bits.
std::optional<std::int64_t> signed_number(std::string_view text)
{
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-'))
            return std::nullopt;
    }
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

enum class Style { all, non_empty, none, pattern };

} // namespace

CommandOutcome cmd_nl(const Computer& computer, std::span<const std::string> words, std::string_view input)
{
    static constexpr std::array<LongOption, 5> long_options = { {
        { "body-numbering", U'b' }, { "number-format", U'n' }, { "number-width", U'w' },
        { "number-separator", U's' }, { "starting-line-number", U'v' },
    } };
    auto parsed = HV_TRY(options("nl", words, U"", U"bnwsv", long_options));

    // 1. The width, a count of at most 65535.
    std::uint64_t width = 6;
    if (auto text = last_value(parsed, U'w')) {
        auto value = parse_decimal(*text);
        if (!value)
            return std::unexpected(Fail::usage(
                fmt::format("nl: invalid number of line-number width: '{}'\n{}", *text, usage_line("nl"))));
        if (*value > max_width)
            return std::unexpected(Fail::usage(fmt::format("nl: line-number width is at most {}: '{}'", max_width, *text)));
        width = *value;
    }

    // 2. The separator, escapes resolved.
    std::string separator = "\t";
    if (auto text = last_value(parsed, U's'))
        separator = unescape(*text);

    // 3. The first number.
    std::int64_t counter = 1;
    if (auto text = last_value(parsed, U'v')) {
        auto value = signed_number(*text);
        if (!value)
            return std::unexpected(Fail::usage(fmt::format("nl: invalid starting line number: '{}'", *text)));
        counter = *value;
    }

    // 4. The body style; `p` compiles a basic regular expression.
    Style style = Style::non_empty;
    std::optional<Regex> regex;
    if (auto text = last_value(parsed, U'b')) {
        if (*text == "a") {
            style = Style::all;
        } else if (*text == "t") {
            style = Style::non_empty;
        } else if (*text == "n") {
            style = Style::none;
        } else if (text->starts_with('p')) {
            style = Style::pattern;
            std::string translated = HV_TRY(translate(text->substr(1), Syntax::basic));
            auto compiled = Regex::compile(translated);
            if (!compiled)
                return std::unexpected(Fail::usage("nl: invalid regular expression: " + compiled.error()));
            regex = std::move(*compiled);
        } else {
            return std::unexpected(Fail::usage(fmt::format("nl: invalid body numbering style: '{}'", *text)));
        }
    }
    std::string_view format = last_value(parsed, U'n').value_or("rn");

    // 5. The inputs; the first that cannot be read ends the command.
    std::vector<std::string> texts;
    if (parsed.operands.empty())
        texts.emplace_back(input);
    for (const auto& operand : parsed.operands)
        texts.push_back(HV_TRY(read_text(computer, "nl", operand, input)));

    // Numbering: numbered lines carry the counter, the others the same indent.
    std::string out;
    std::string indent(width + separator.size(), ' ');
    for (std::string_view text : texts) {
        if (text.empty())
            continue;
        if (text.ends_with('\n'))
            text.remove_suffix(1);
        while (true) {
            auto cut = text.find('\n');
            std::string_view line = text.substr(0, cut);
            bool numbered = style == Style::all || (style == Style::non_empty && !line.empty())
                || (style == Style::pattern && regex->matches(line));
            if (numbered) {
                std::string number;
                if (format == "ln")
                    number = fmt::format("{:<{}}", counter, width);
                else if (format == "rn")
                    number = fmt::format("{:>{}}", counter, width);
                else if (format == "rz")
                    number = fmt::format("{:0{}}", counter, width);
                else
                    return std::unexpected(Fail::usage(fmt::format("nl: invalid number format: '{}'", format)));
                out += number;
                out += separator;
                counter = static_cast<std::int64_t>(static_cast<std::uint64_t>(counter) + 1);
            } else {
                out += indent;
            }
            out += line;
            out += '\n';
            if (out.size() > max_file_size)
                return std::unexpected(
                    Fail::usage(fmt::format("nl: output too large (this world holds at most {} bytes)", max_file_size)));
            if (cut == std::string_view::npos)
                break;
            text.remove_prefix(cut + 1);
        }
    }
    return out;
}

} // namespace hv::commands::grep
