// The shell lexer: a command line into words (with the quoting of each piece) and
// operators. It cuts comments, rewrites backquoted commands as "$( )", finds the end
// of "$( )" substitutions and collects here-document bodies; it expands nothing.
// Errors are short English texts; the caller adds "shell: " and a line break.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "hv/shell/token.hpp"

namespace hv::shell {

// Parentheses one "$( )" substitution may hold open at once.
inline constexpr std::size_t max_substitution_nesting = 32;

// The tokens of `text`; `powershell` makes the backquote the escape character
// (the backslash is then ordinary and there are no backquote substitutions).
[[nodiscard]] std::expected<Tokens, std::string> lex(std::string_view text, bool powershell);

// The position just after the ")" matching the "(" at `open` (the one following a
// "$"), in Unicode characters; fails with "unterminated substitution" or
// "substitution nesting exceeds 32".
[[nodiscard]] std::expected<std::size_t, std::string> balanced_end(std::u32string_view characters, std::size_t open);

} // namespace hv::shell
