/*
 * Turns operands into text, text into lines and fields, and typed words into counts, unescaped
 * strings and quoted words for the text commands. A command hands its operands to for_each_source,
 * which passes each input to a callback in turn; sources builds on that walk and keeps copies
 * instead. A failure comes back as an unexpected Fail, and the first one ends the walk. No state
 * is kept between calls, but lines_of returns views into the caller's text, which must outlive
 * them.
 */
#include "hv/commands/textutils/common.hpp"

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/decimal.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/options.hpp"
#include "hv/command/sizes.hpp"

namespace hv::commands::textutils {

using namespace computer;
using namespace command;

std::expected<std::uint64_t, Fail> count(std::string_view command, std::string_view noun,
    std::string_view text)
{
    if (auto value = parse_decimal(text))
        return *value;
    return std::unexpected(Fail::usage(
        fmt::format("{}: invalid number of {}: '{}'\n{}", command, noun, text, usage_line(command))));
}

std::optional<std::string> last_value(const ParsedOptions& parsed, char32_t letter)
{
    std::optional<std::string> value;
    for (const auto& [l, v] : parsed.options) {
        if (l == letter)
            value = v;
    }
    return value;
}

std::expected<void, Fail> for_each_source(const Computer& computer, std::string_view command,
    std::span<const std::string> operands, std::string_view input, const SourceVisit& visit)
{
    // Standard input as text: its ill-formed bytes read as U+FFFD, as a file's do.
    std::string repaired;
    // `repaired` sits at function scope because `input` is pointed at it for the rest of the walk.
    // Well-formed input is passed on without a copy. A visitor must not keep its views after the
    // call, since this buffer dies with the function.
    if (!utf8::is_valid(input)) {
        repaired = utf8::lossy(input, utf8::Replace::each_byte);
        input = repaired;
    }

    // 1. No operand: standard input alone.
    if (operands.empty())
        return visit("-", input);

    // 2-3. Each operand in order; the first unreadable one ends the walk.
    for (const auto& operand : operands) {
        if (operand == "-") {
            HV_TRY(visit(operand, input));
            continue;
        }
        auto text = HV_TRY(read_text(computer, command, operand, input));
        HV_TRY(visit(operand, text));
    }
    return {};
}

std::expected<std::vector<Source>, Fail> sources(const Computer& computer, std::string_view command,
    std::span<const std::string> operands, std::string_view input)
{
    std::vector<Source> out;
    std::uint64_t held = 0;
    HV_TRY(for_each_source(computer, command, operands, input,
        [&](std::string_view name, std::string_view text) -> std::expected<void, Fail> {
            // Tested before the copy, so the total held stays within max_file_size. A repeated "-"
            // counts again each time: 3 bytes of standard input named twice hold 6.
            if (!fits(held, text.size()))
                return std::unexpected(too_large(command));
            held += text.size();
            out.push_back({ std::string(name), std::string(text) });
            return {};
        }));
    return out;
}

std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    for_each_line(text, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

std::string joined(std::span<const std::string> lines)
{
    std::string out;
    for (const auto& line : lines) {
        out += line;
        out += '\n';
    }
    return out;
}

// Fields are half-open byte offsets into `line`. With ':' the line "a::b" gives (0,1), (2,2),
// (3,4), so empty fields count and an empty line has one field. Without a separator an empty line
// has none, and " a  b" gives (0,2), (2,5).
std::vector<std::pair<std::size_t, std::size_t>> field_bounds(std::string_view line,
    std::optional<char32_t> separator)
{
    std::vector<std::pair<std::size_t, std::size_t>> fields;

    // With a separator: the pieces between its occurrences.
    if (separator) {
        std::string mark;
        utf8::append(mark, *separator);
        std::size_t start = 0;
        while (true) {
            auto at = line.find(mark, start);
            if (at == std::string_view::npos) {
                fields.emplace_back(start, line.size());
                return fields;
            }
            fields.emplace_back(start, at);
            start = at + mark.size();
        }
    }

    // Without: leading blanks belong to the field that follows them.
    std::size_t at = 0;
    // Each turn consumes at least one byte, blank or not, so the loop ends. Trailing blanks form a
    // last field of their own.
    while (at < line.size()) {
        std::size_t start = at;
        while (at < line.size() && ascii::is_blank(line[at]))
            ++at;
        while (at < line.size() && !ascii::is_blank(line[at]))
            ++at;
        fields.emplace_back(start, at);
    }
    return fields;
}

// Stops at the end of the text, so `n` may be far larger than the characters left.
std::size_t advance_chars(std::string_view text, std::size_t offset, std::uint64_t n)
{
    for (std::uint64_t i = 0; i < n && offset < text.size(); ++i)
        offset += utf8::decode(text, offset, utf8::Replace::each_byte).length;
    return offset;
}

std::string unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the end has nothing to escape and is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char replaced = 0;
        switch (text[i + 1]) {
        // Only one digit is read: "\012" becomes a NUL followed by "12".
        case '0': replaced = '\0'; break;
        case '\\': replaced = '\\'; break;
        case 'a': replaced = '\a'; break;
        case 'b': replaced = '\b'; break;
        case 'f': replaced = '\f'; break;
        case 'n': replaced = '\n'; break;
        case 'r': replaced = '\r'; break;
        case 't': replaced = '\t'; break;
        case 'v': replaced = '\v'; break;
        default:
            // Any other character keeps its backslash; the character itself is
            // copied on the next turn, so a second backslash can start an escape.
            out += '\\';
            continue;
        }
        out += replaced;
        ++i;
    }
    return out;
}

std::string quote(std::string_view word)
{
    // 1. A non-empty word of plain characters stands as it is.
    constexpr std::string_view plain = "._-/=:,+@";
    // Starting from non-empty sends the empty word to the quoting below, which yields '' rather
    // than nothing.
    bool bare = !word.empty();
    for (char c : word)
        bare = bare && (ascii::is_alnum(c) || plain.find(c) != std::string_view::npos);
    if (bare)
        return std::string(word);

    // 2. Anything else in single quotes, each inner quote closed, escaped and reopened.
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

Fail too_large(std::string_view command)
{
    return Fail::from(fmt::format("{}: output too large (this world holds at most {} bytes)", command, max_file_size));
}

// Subtracting from the limit avoids a sum that could wrap around, and the first test keeps that
// subtraction from going below zero.
bool fits(std::uint64_t held, std::uint64_t size) { return held <= max_file_size && size <= max_file_size - held; }

} // namespace hv::commands::textutils
