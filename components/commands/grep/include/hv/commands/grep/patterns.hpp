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

// The lines of a text: cut at each line feed, a carriage return right before a line
// feed dropped, a last piece without line feed kept; the empty text has none.
std::vector<Line> lines_of(std::string_view text);

// The lines in which the expression finds a match (with `invert`, finds none).
std::vector<Line> select_lines(std::span<const Line> lines, const Regex& regex, bool invert);

} // namespace hv::commands::grep
