// The expression language of "$(( ))": signed 64-bit integers, + - * / % with
// unary signs and parentheses, decimal literals and variables read by bare name.
// Every operation checks for overflow; nothing wraps.
#pragma once

#include "hv/shell/forward.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace hv::shell::arithmetic {

// A decimal integer of int64 range with one optional sign ("+5", "-5", "5"), as the
// shell reads numbers in expressions, tests and ranges; none for anything else.
std::optional<std::int64_t> parse_signed(std::string_view text);

class Parser {
public:
    Parser(std::u32string_view text, const Computer& computer) : m_text(text), m_computer(computer) { }

    // Evaluates from the current position, stopping before a binary operator that
    // binds less than `min_power` or any character that is no binary operator.
    std::expected<std::int64_t, std::string> expr(int min_power);
    // Skips white space; answers whether the text is used up.
    bool at_end();

private:
    std::expected<std::int64_t, std::string> operand();
    void skip_space();

    std::u32string_view m_text;
    const Computer& m_computer;
    std::size_t m_position = 0;
    std::uint32_t m_depth = 0;
};

} // namespace hv::shell::arithmetic
