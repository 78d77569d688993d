// POSIX regular expressions as grep, sed and nl read them: `translate` rewrites a
// basic (BRE) or extended (ERE) expression into the syntax of the compiled
// expression (hv/command/regex.hpp) in one left-to-right pass, and `build` translates
// and compiles with sed's flags. Back-references, which the engine cannot match in
// linear time, are refused with a message that asks for another expression. Every
// refusal is a usage failure (status 2) whose message begins with "sed: ", whichever
// command asked.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "hv/command/fail.hpp"
#include "hv/command/regex.hpp"

namespace hv::command {

enum class Syntax : bool {
    basic,
    extended,
};

// `pattern` in the compiled expression's syntax. `^` anchors only at the start of the
// expression, of a group or of an alternative, `*` there is a literal, and `$`
// anchors only at the end of the expression, of a group or of an alternative;
// `\<` and `\>` are plain word boundaries. The translated text is internal: messages
// quote the pattern as written.
[[nodiscard]] std::expected<std::string, Fail> translate(std::string_view pattern, Syntax syntax);

// `pattern` translated and compiled with the case-insensitive and multi-line flags.
// An expression the engine refuses fails with
// "sed: bad regular expression /{pattern}/: {the engine's description}".
[[nodiscard]] std::expected<Regex, Fail> build(std::string_view pattern, Syntax syntax, RegexFlags flags = {});

} // namespace hv::command
