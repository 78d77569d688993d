// Word expansion: word tokens into argument texts. `word` gives one text (for
// redirection targets, case subjects, the top-level sleep operand); `word_fields`
// gives the fields of one command argument; `expand` replaces the dollar forms of
// a text; `valid_name` is the rule for variable and function names.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "hv/computer/shell/token.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::computer::shell {

class ShellHost;

// The text a word token stands for; fails with "expected word" for an operator.
[[nodiscard]] std::expected<std::string, std::string> word(const Token& token, Computer& computer, std::int32_t status,
    std::uint64_t now, ShellHost& host, std::uint32_t depth);

// The fields of one command argument word.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> word_fields(const Token& token, Computer& computer,
    std::int32_t status, std::uint64_t now, ShellHost& host, std::uint32_t depth);

// `text` with its dollar forms ($?, $#, $*, $@, $name, ${name}, ${#name},
// ${name:-word}, $env:name) replaced from the computer's environment. Never fails.
std::string expand(std::string_view text, const Computer& computer, std::int32_t status);

// Not empty, not starting with an ASCII digit, only Unicode letters, digits and "_".
bool valid_name(std::string_view text);

} // namespace hv::computer::shell
