// Routines every text command of the shell shares: reading a count-valued option,
// gathering a command's inputs from its file operands or standard input, cutting
// text into lines and fields, resolving backslash escapes, quoting a word for a
// command line, and the bound on what one command may produce.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/command/fail.hpp"
#include "hv/command/options.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::textutils {

using computer::Computer;
using command::Fail;

// The value of a count option as typed: an optional "+" and decimal digits only,
// within 64 bits. Anything else fails with status 2 and
// "{command}: invalid number of {noun}: '{text}'" followed by the command's usage line.
[[nodiscard]] std::expected<std::uint64_t, Fail> count(std::string_view command, std::string_view noun,
    std::string_view text);

// The value of the last option `letter` among the parsed options, if any.
std::optional<std::string> last_value(const command::ParsedOptions& parsed, char32_t letter);

// One input of a text command: the operand as written ("-" for standard input) and
// its text (a file's bytes decoded as UTF-8, invalid sequences replaced by U+FFFD).
struct Source {
    std::string name;
    std::string text;
};

// Calls `visit(name, text)` for the inputs named by `operands`, in order, reading
// each just before its visit; with no operand, standard input alone. Every "-"
// yields the whole standard input again. The first file that cannot be read ends
// the walk with its failure ("{command}: {operand}: {reason}", status 1), and so
// does the first failure `visit` returns.
using SourceVisit = std::function<std::expected<void, Fail>(std::string_view name, std::string_view text)>;
[[nodiscard]] std::expected<void, Fail> for_each_source(const Computer& computer, std::string_view command,
    std::span<const std::string> operands, std::string_view input, const SourceVisit& visit);

// The inputs of for_each_source gathered in a list; nothing gathered is returned
// when one cannot be read. Inputs that together pass the largest size this world
// holds fail with too_large.
[[nodiscard]] std::expected<std::vector<Source>, Fail> sources(const Computer& computer,
    std::string_view command, std::span<const std::string> operands, std::string_view input);

// The lines of a text: none for the empty text; otherwise one final line feed is
// dropped and the rest is cut at every line feed (a carriage return stays).
std::vector<std::string_view> lines_of(std::string_view text);

// Calls `visit(line)` for each line of lines_of(text), without building the list.
template<typename Visit>
void for_each_line(std::string_view text, Visit&& visit)
{
    if (text.empty())
        return;
    if (text.ends_with('\n'))
        text.remove_suffix(1);
    while (true) {
        auto cut = text.find('\n');
        visit(text.substr(0, cut));
        if (cut == std::string_view::npos)
            return;
        text.remove_prefix(cut + 1);
    }
}

// Every line followed by a line feed; no line gives the empty text.
std::string joined(std::span<const std::string> lines);

// The fields of a line as (start, end) byte ranges. With a separator character they
// are the pieces between its occurrences (an empty line has one empty field);
// without one, each field is a run of spaces and tabs and the characters up to the
// next blank, trailing blanks forming a last field (an empty line has none).
std::vector<std::pair<std::size_t, std::size_t>> field_bounds(std::string_view line,
    std::optional<char32_t> separator);

// The offset `n` characters after `offset` (a character boundary), stopping at the end.
std::size_t advance_chars(std::string_view text, std::size_t offset, std::uint64_t n);

// The text with "\0", "\\", "\a", "\b", "\f", "\n", "\r", "\t" and "\v" replaced by
// their characters; a backslash before any other character, or at the end, stays.
std::string unescape(std::string_view text);

// A word as it must stand on a command line: unchanged when it is non-empty and made
// of ASCII letters, digits and ". _ - / = : , + @" only; otherwise in single quotes,
// each single quote inside written '\''.
std::string quote(std::string_view word);

// The failure of a command whose output would pass the largest size this world
// holds: "{command}: output too large (this world holds at most {} bytes)", status 1.
Fail too_large(std::string_view command);

// Whether `size` more bytes after `held` stay within the largest size this world holds.
bool fits(std::uint64_t held, std::uint64_t size);

// A command's output as it grows, bounded by the largest size this world holds: once
// an addition would pass it, nothing more is added and `full` answers true.
class Output {
public:
    void add(std::string_view piece)
    {
        if (!m_full && fits(m_text.size(), piece.size()))
            m_text += piece;
        else
            m_full = true;
    }
    void add(char c) { add(std::string_view(&c, 1)); }
    bool full() const { return m_full; }
    std::size_t size() const { return m_text.size(); }
    // The text, or too_large for `command` when it would have passed the bound.
    [[nodiscard]] std::expected<std::string, Fail> take(std::string_view command)
    {
        if (m_full)
            return std::unexpected(too_large(command));
        return std::move(m_text);
    }

private:
    std::string m_text;
    bool m_full = false;
};

} // namespace hv::commands::textutils
