// `nl`: option values, the inputs, then every line numbered or indented.
#include "hv/commands/grep/nl.hpp"

#include <array>
#include <optional>

#include <fmt/format.h>

#include "hv/base/decimal.hpp"
#include "hv/base/try.hpp"
#include "hv/command/options.hpp"
#include "hv/command/posix_regex.hpp"
#include "hv/commands/textutils/common.hpp"

namespace hv::commands::grep {

using namespace computer;
using namespace command;
using textutils::last_value;

namespace {

// The widest number field nl writes.
constexpr std::uint64_t max_width = 65535;

// How a line is chosen for a number; the `pattern` value is set only together with a compiled
// expression.
enum class Style { all, non_empty, none, pattern };

} // namespace

// Option values are checked in a fixed order, width, first number, then style, so `-w 70000 -b z`
// reports the width. Inputs are read only after these pass, and output is built last, in one
// buffer.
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
        width = HV_TRY(textutils::count("nl", "line-number width", *text));
        // The cap also keeps the width inside the int range that fmt accepts for a run-time width;
        // beyond that range fmt throws.
        if (width > max_width)
            return std::unexpected(Fail::usage(fmt::format("nl: line-number width is at most {}: '{}'", max_width, *text)));
    }

    // 2. The separator, escapes resolved.
    std::string separator = "\t";
    if (auto text = last_value(parsed, U's'))
        separator = textutils::unescape(*text);

    // 3. The first number.
    std::int64_t counter = 1;
    if (auto text = last_value(parsed, U'v')) {
        auto value = parse_signed_decimal(*text);
        if (!value)
            return std::unexpected(Fail::usage(fmt::format("nl: invalid starting line number: '{}'", *text)));
        counter = *value;
    }

    // 4. The body style; `p` compiles a basic regular expression.
    Style style = Style::non_empty;
    // Filled only when the style becomes `pattern`; the dereference in the line loop relies on
    // that pairing.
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
            // Everything after the `p` is the expression: `-b p^a` numbers the lines that start
            // with "a".
            std::string translated = HV_TRY(translate(text->substr(1), Syntax::basic));
            auto compiled = Regex::compile(translated);
            if (!compiled)
                return std::unexpected(Fail::usage("nl: invalid regular expression: " + compiled.error()));
            regex = std::move(*compiled);
        } else {
            return std::unexpected(Fail::usage(fmt::format("nl: invalid body numbering style: '{}'", *text)));
        }
    }
    // Kept as text and not checked yet, so with `-b n`, where no line is numbered, an unknown
    // format is never refused.
    std::string format = last_value(parsed, U'n').value_or("rn");

    // 5. The inputs; the first that cannot be read ends the command.
    auto inputs = HV_TRY(textutils::sources(computer, "nl", parsed.operands, input));

    // Numbering: lines run on across the inputs.
    textutils::Output out;
    // Stands in for number and separator on unnumbered lines: width 6 and a tab give 7 spaces. The
    // separator's size counts bytes.
    std::string indent(width + separator.size(), ' ');
    // The visitor can't return from the command, so it records the failure here and skips every
    // later line.
    std::optional<Fail> failure;
    for (const auto& source : inputs) {
        textutils::for_each_line(source.text, [&](std::string_view line) {
            if (failure || out.full())
                return;
            // Only the empty line is left out by `t`; a line holding just a space still gets a
            // number.
            bool numbered = style == Style::all || (style == Style::non_empty && !line.empty())
                || (style == Style::pattern && regex->matches(line));
            // At width 6 the number 12 becomes "12    " (ln), "    12" (rn) or "000012" (rz). A
            // number wider than the field is written whole.
            if (numbered) {
                // 4, 6. The number in its field; the format is checked only here.
                if (format == "ln")
                    out.add(fmt::format("{:<{}}", counter, width));
                else if (format == "rn")
                    out.add(fmt::format("{:>{}}", counter, width));
                else if (format == "rz")
                    out.add(fmt::format("{:0{}}", counter, width));
                else
                    failure = Fail::usage(fmt::format("nl: invalid number format: '{}'", format));
                out.add(separator);
                // Added as unsigned because signed overflow is undefined; the largest 64-bit value
                // wraps to the smallest.
                counter = static_cast<std::int64_t>(static_cast<std::uint64_t>(counter) + 1);
            } else {
                // 5. The same indent without a number.
                out.add(indent);
            }
            out.add(line);
            out.add('\n');
        });
    }
    // Tested before the output is taken, so a bad format drops whatever was already added,
    // including the rest of the line that failed.
    if (failure)
        return std::unexpected(std::move(*failure));
    return out.take("nl");
}

} // namespace hv::commands::grep
