// The steps grep takes from its patterns to one compiled expression, and its line
// selection: shared by grep's command line and its tests.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/command/fail.hpp"
#include "hv/command/posix_regex.hpp"
#include "hv/command/regex.hpp"

namespace hv::commands::grep {

using command::Fail;
using command::Regex;
using command::Syntax;

struct PatternRules {
    bool fixed = false;       // -F: every character literal
    Syntax syntax = Syntax::basic;
    bool whole_line = false;  // -x
    bool whole_word = false;  // -w (-x wins)
};

// One expression for all pattern texts: each text is cut at its line feeds (empty
// pieces kept), each piece quoted (-F) or translated, wrapped in "^(?:{})$" (-x),
// "\b(?:{})\b" (-w) or "(?:{})", and the pieces joined with "|". The first refusal of
// the translation is the failure.
[[nodiscard]] std::expected<std::string, Fail> prepare_patterns(std::span<const std::string> texts,
    const PatternRules& rules);

// One line of an input: its index from 0 and its text.
struct Line {
    std::size_t index = 0;
    std::string_view text;
};

// Calls `visit(line)` for each line of a text: cut at each line feed, a carriage
// return right before a line feed dropped, a last piece without line feed kept; the
// empty text has none.
template<typename Visit>
void for_each_line(std::string_view text, Visit&& visit)
{
    std::size_t start = 0;
    std::size_t index = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            visit(Line { index, text.substr(start) });
            return;
        }
        std::size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
        visit(Line { index++, text.substr(start, stop - start) });
        start = end + 1;
    }
}

// Calls `visit(line)` for each line in which the expression finds a match (with
// `invert`, finds none).
template<typename Visit>
void for_each_selected(std::string_view text, const Regex& regex, bool invert, Visit&& visit)
{
    for_each_line(text, [&](const Line& line) {
        if (regex.matches(line.text) != invert)
            visit(line);
    });
}

} // namespace hv::commands::grep
