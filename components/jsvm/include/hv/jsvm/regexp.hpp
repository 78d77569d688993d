// The check of a regular-expression literal: its flags, then its pattern compiled by
// the engine's regular-expression compiler in the JavaScript syntax.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hv::jsvm::regexp {

// None when the literal is valid; otherwise its error text: "Invalid regular expression
// flags" for a flag outside d g i m s u v y or a repeated one, else the compiler's
// message, which names the pattern and the flags ("Invalid regular expression: /(/u:
// Unterminated group"). The compiled pattern is dropped.
std::optional<std::string> validate(std::string_view pattern, std::string_view flags);

} // namespace hv::jsvm::regexp
