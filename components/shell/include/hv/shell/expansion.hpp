// Word expansion: word tokens into argument texts. `word` gives one text (for
// redirection targets, case subjects, the top-level sleep operand); `word_fields`
// gives the fields of one command argument; `expand_argument` adds brace and
// pathname expansion to them; `expand_commands` runs the substitutions of one
// quoted or bare part; `expand` replaces the dollar forms of a text; `brace_expand`
// turns brace lists and ranges into words; `valid_name` is the rule for variable
// and function names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "hv/shell/forward.hpp"
#include "hv/shell/token.hpp"

namespace hv::shell {

// Largest text one word may expand to, and so the largest value an assignment,
// `read` or `local` can give a variable, and the largest command substitution.
inline constexpr std::size_t max_expansion_bytes = 1 << 20;
// Most words, and most bytes in all of them, that brace expansion of one field
// may produce.
inline constexpr std::size_t max_brace_words = 65536;
inline constexpr std::size_t max_brace_bytes = 4 << 20;

// The text a word token stands for; fails with "expected word" for an operator.
[[nodiscard]] std::expected<std::string, std::string> word(const Token& token, Computer& computer, std::int32_t status,
    std::uint64_t now, ShellHost& host, std::uint32_t depth, Budgets& budgets);

// The fields of one command argument word.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> word_fields(const Token& token, Computer& computer,
    std::int32_t status, std::uint64_t now, ShellHost& host, std::uint32_t depth, Budgets& budgets);

// The words of one command argument (or `for` item): its fields, brace-expanded
// when a bare part as written holds "{", then matched against the file system when
// a bare part holds "*", "?" or "["; an item matching nothing stays as it is.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> expand_argument(const Token& token,
    Computer& computer, std::int32_t status, std::uint64_t now, ShellHost& host, std::uint32_t depth, Budgets& budgets);

// One double-quoted or bare part's text with its command substitutions "$( )",
// arithmetic substitutions "$(( ))" and the escapes \", \$ and \\ done, the rest
// through `expand`. A command substitution runs as a nested run at depth + 1 and
// leaves the caller's variables and working directory as they were.
[[nodiscard]] std::expected<std::string, std::string> expand_commands(std::string_view text, Computer& computer,
    std::int32_t status, std::uint64_t now, ShellHost& host, std::uint32_t depth, Budgets& budgets);

// The words a field's brace groups stand for: comma lists, numeric ranges with an
// optional step, character ranges. A group that cannot expand stays as written;
// fails only when the words pass max_brace_words or max_brace_bytes.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> brace_expand(std::string_view text);

// `text` with its dollar forms ($?, $#, $*, $@, $name, ${name}, ${#name},
// ${name:-word}, $env:name) replaced from the computer's environment. Never fails.
std::string expand(std::string_view text, const Computer& computer, std::int32_t status);

// Not empty, not starting with an ASCII digit, only Unicode letters, digits and "_".
bool valid_name(std::string_view text);

} // namespace hv::shell
