// Conditional expressions: `test_primary`, the condition of at most three words
// behind `test`, `[` and `[[ ]]` (string tests, integer comparisons, file tests),
// and the evaluator of `[[ ]]` with "!", "( )", "&&", "||", string order, pattern
// matching and regular-expression matching.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

#include "hv/command/fail.hpp"
#include "hv/shell/forward.hpp"

namespace hv::shell {

using command::Fail;

// One element of a `[[ ]]` expression: an expanded word, with `pattern` set when
// some part of it was unquoted, or an operator token's text.
struct Item {
    enum class Kind : std::uint8_t { Word, Op };
    Kind kind = Kind::Word;
    std::string text;
    bool pattern = false;
};

// True or false for 0 to 3 words; fails with "unsupported test operator `{word}`"
// or "unsupported test expression" (status 2) and "invalid integer" (status 1).
[[nodiscard]] std::expected<bool, Fail> test_primary(const Computer& computer, std::span<const std::string> words);

// Evaluates a `[[ ]]` expression from `position`, leaving it after the last item
// used; the error is a message for "[[: ".
[[nodiscard]] std::expected<bool, std::string> cond_or(const Computer& computer, std::span<const Item> items,
    std::size_t& position);

} // namespace hv::shell
