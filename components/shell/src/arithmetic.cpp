/*
 * Evaluates arithmetic text in one pass by precedence climbing, computing values as it reads and
 * building no tree. expr takes an operand and then folds in the binary operators that bind tightly
 * enough; operand goes back to expr for groups and signs. Both move the same m_position forward,
 * and a failure is passed up as it is. expr stops without an error at a character that is no
 * operator, so a caller that needs the whole text used has to ask at_end afterwards.
 */
#include "arithmetic.hpp"

#include <charconv>

#include "hv/base/utf8.hpp"
#include "hv/computer/computer.hpp"
#include "name_characters.hpp"

namespace hv::shell::arithmetic {

using namespace computer;
using namespace command;

namespace {

// Parentheses and signs nested deeper than this end the evaluation; the text of a
// command line is bounded, but its nesting must not exhaust the native stack.
constexpr std::uint32_t max_arithmetic_nesting = 256;

// The -1 for other characters makes expr stop there, which is how a group ends at its ")".
int power_of(char32_t c)
{
    switch (c) {
    case U'*':
    case U'/':
    case U'%':
        return 2;
    case U'+':
    case U'-':
        return 1;
    default:
        return -1;
    }
}

std::unexpected<std::string> failure(const char* message) { return std::unexpected(std::string(message)); }

} // namespace

std::optional<std::int64_t> parse_signed(std::string_view text)
{
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty() || text[0] == '+')
        return std::nullopt;
    std::int64_t value = 0;
    // from_chars reads a leading "-" but no "+", hence the "+" taken off above. It stops quietly
    // at the first character it cannot use, so the end check is what refuses "5x".
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

void Parser::skip_space()
{
    while (m_position < m_text.size() && utf8::is_white_space(m_text[m_position]))
        ++m_position;
}

bool Parser::at_end()
{
    skip_space();
    return m_position >= m_text.size();
}

std::expected<std::int64_t, std::string> Parser::operand()
{
    // 1. Something must start here.
    skip_space();
    if (m_position >= m_text.size())
        return failure("expected arithmetic operand");
    char32_t c = m_text[m_position];

    // 2-4. A group or a unary sign.
    if (c == U'(' || c == U'+' || c == U'-') {
        if (m_depth >= max_arithmetic_nesting)
            return failure("arithmetic nesting too deep");
        ++m_position;
        ++m_depth;
        // Power 3 is above the binary operators, so a sign takes just the next operand: "-2+3"
        // negates 2 and then adds, giving 1.
        auto value = c == U'(' ? expr(0) : expr(3);
        --m_depth;
        if (!value)
            return value;
        if (c == U'(') {
            skip_space();
            if (m_position >= m_text.size() || m_text[m_position] != U')')
                return failure("unclosed arithmetic group");
            ++m_position;
            return value;
        }
        if (c == U'-') {
            // The negation of INT64_MIN does not fit in 64 bits; a variable or a group can bring
            // that value here.
            if (*value == INT64_MIN)
                return failure("arithmetic overflow");
            return -*value;
        }
        return value;
    }

    // 5. A run of name characters.
    std::size_t start = m_position;
    while (m_position < m_text.size() && is_name_character(m_text[m_position]))
        ++m_position;
    if (m_position == start)
        return failure("expected arithmetic operand");
    std::string run = utf8::from_u32(m_text.substr(start, m_position - start));

    // 6. A decimal literal that fits.
    if (run.find_first_not_of("0123456789") == std::string::npos) {
        std::int64_t value = 0;
        auto [end, error] = std::from_chars(run.data(), run.data() + run.size(), value);
        if (error == std::errc() && end == run.data() + run.size())
            return value;
    }

    // 7. Otherwise a variable: unset is 0, a set value must be a decimal integer.
    auto found = m_computer.env.find(run);
    if (found == m_computer.env.end())
        return 0;
    // The value is read as a number, not evaluated in turn: a variable holding "1+2", or set but
    // empty, is an error.
    auto value = parse_signed(found->second);
    if (!value)
        return failure("invalid arithmetic integer");
    return *value;
}

std::expected<std::int64_t, std::string> Parser::expr(int min_power)
{
    auto left = operand();
    if (!left)
        return left;
    std::int64_t value = *left;
    while (true) {
        // 1-3. A binary operator binding at least `min_power`.
        skip_space();
        if (m_position >= m_text.size())
            return value;
        char32_t op = m_text[m_position];
        int power = power_of(op);
        if (power < 0 || power < min_power)
            return value;

        // 4. Its right operand, and the checked operation.
        ++m_position;
        // Asking for one power more groups equal operators to the left: in "10-4-3" the right side
        // is 4 alone, so 6 and then 3. In "2+3*4" it takes "3*4", giving 14. The power rises with
        // each such call, so this recursion needs no count in m_depth.
        auto right = expr(power + 1);
        if (!right)
            return right;
        std::int64_t r = *right;
        std::int64_t result = 0;
        bool bad = false;
        switch (op) {
        case U'+':
            bad = __builtin_add_overflow(value, r, &result);
            break;
        case U'-':
            bad = __builtin_sub_overflow(value, r, &result);
            break;
        case U'*':
            bad = __builtin_mul_overflow(value, r, &result);
            break;
        default:
            // Besides a zero divisor, INT64_MIN by -1 is undefined for both "/" and "%", so it is
            // caught before either runs.
            bad = r == 0 || (value == INT64_MIN && r == -1);
            if (!bad)
                result = op == U'/' ? value / r : value % r;
            break;
        }
        if (bad)
            return failure("arithmetic overflow or division by zero");
        value = result;
    }
}

} // namespace hv::shell::arithmetic
