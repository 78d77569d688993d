// Numeric literals: radix-prefixed integers, decimal numbers with fractions and
// exponents, and BigInt literals with their size cap.
#include "hv/jsvm/lexer.hpp"

#include <algorithm>
#include <cmath>

#include "hv/jsvm/bigint.hpp"
#include "hv/jsvm/numconv.hpp"
#include "hv/unicode/unicode.hpp"

namespace hv::jsvm::lexer {

namespace {

// Turns the characters at the lexer's cursor m_i into one number token. Both entry points advance
// m_i past what they accept and return either a Tok::Num holding a double or a Tok::BigNum holding
// plain decimal text, whatever radix the source used. Malformed text is reported through error_at,
// while an oversized BigInt becomes a hand-built ParseError of kind Range. The argument start
// marks where the literal begins and serves only for error positions.
constexpr const char* invalid_token = "Invalid or unexpected token";
constexpr const char* bigint_too_large = "Maximum BigInt size exceeded";

bool is_decimal_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Letters are valued up to 35 first and the radix test comes last, so '9' in radix 8 and 'n' (23)
// in radix 16 both give -1 and end a digit run.
int digit_in_radix(char32_t c, unsigned radix)
{
    int value = -1;
    if (c >= U'0' && c <= U'9')
        value = static_cast<int>(c - U'0');
    else if (c >= U'a' && c <= U'z')
        value = static_cast<int>(c - U'a' + 10);
    else if (c >= U'A' && c <= U'Z')
        value = static_cast<int>(c - U'A' + 10);
    return value >= 0 && static_cast<unsigned>(value) < radix ? value : -1;
}

// The bit length of digits of radix 2, 8 or 16 without leading zeros.
std::uint64_t bit_length(std::string_view digits, unsigned radix)
{
    if (digits.empty())
        return 0;
    std::uint64_t bits_per_digit = radix == 16 ? 4 : radix == 8 ? 3 : 1;
    auto first = static_cast<unsigned>(digit_in_radix(static_cast<char32_t>(digits[0]), radix));
    std::uint64_t first_bits = 0;
    for (; first > 0; first >>= 1)
        ++first_bits;
    // Only the leading digit can use fewer bits than its radix allows: "1ff" in radix 16 is 2 * 4
    // + 1 = 9 bits. A leading zero would overstate the result.
    return (digits.size() - 1) * bits_per_digit + first_bits;
}

bool follows_number(char32_t c)
{
    return c == U'$' || c == U'_' || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')
        || (c >= 0xAA && unicode::is_alphabetic(c));
}

} // namespace

// Expects m_i on the "0" of the prefix.
std::expected<Tok, ParseError> Lexer::prefixed_number(unsigned radix, std::size_t start)
{
    // Digits of the radix; "_" is skipped wherever it stands.
    m_i += 2;
    std::size_t first = m_i;
    std::string digits;
    std::size_t count = 0;
    double value = 0;
    while (true) {
        char32_t c = at(m_i);
        if (c == U'_') {
            ++m_i;
            continue;
        }
        int digit = at_end() ? -1 : digit_in_radix(c, radix);
        if (digit < 0)
            break;
        // Leading zeros still raise count but are not stored, so "0x0" is valid with empty digits,
        // while "0x" alone fails on count.
        if (!(digits.empty() && digit == 0))
            digits.push_back(static_cast<char>(c));
        value = value * radix + digit;
        ++count;
        ++m_i;
    }
    if (count == 0)
        return std::unexpected(error_at(first, invalid_token));

    if (at(m_i) == U'n') {
        ++m_i;
        // The size is worked out from the digit text, so an oversized literal is refused before
        // any BigInt is built. The column is 1-based and the length takes in the prefix and the
        // "n".
        if (bit_length(digits, radix) > MAX_BIGINT_BITS)
            return std::unexpected(ParseError { bigint_too_large, m_line, static_cast<std::uint32_t>(start - m_line_start + 1),
                                                static_cast<std::uint32_t>(m_i - start), ErrorKind::Range });
        if (digits.empty())
            return Tok { Tok::BigNum { JsStr("0") } };
        auto big = BigInt::parse_digits(digits, radix);
        // Converted to decimal text, so 0xFFn yields "255".
        return Tok { Tok::BigNum { JsStr(big->to_str_radix(10)) } };
    }
    if (!at_end() && follows_number(at(m_i)))
        return std::unexpected(error_at(m_i, invalid_token));
    return Tok { Tok::Num { value } };
}

// Expects m_i on a digit or a point.
std::expected<Tok, ParseError> Lexer::decimal_number(std::size_t start)
{
    // The common case first: up to 15 plain digits (exact as a double) followed by
    // nothing that continues a number.
    if (at(m_i) != U'.') {
        std::size_t end = m_i;
        std::uint64_t small = 0;
        // One digit more than the fast path accepts, so a longer run is noticed without reading it
        // all, and small cannot overflow.
        std::size_t limit = std::min(m_chars.size(), m_i + 16);
        while (end < limit && is_decimal_digit(m_chars[end])) {
            small = small * 10 + (m_chars[end] - U'0');
            ++end;
        }
        char32_t next = at(end);
        // m_i has not moved yet, so when a test fails, as for "42.5", the general path below
        // rescans from the first digit.
        if (end - m_i <= 15 && !is_decimal_digit(next) && next != U'.' && next != U'e' && next != U'E'
            && next != U'n' && next != U'_' && !follows_number(next)) {
            m_i = end;
            return Tok { Tok::Num { static_cast<double>(small) } };
        }
    }

    std::string text;

    // Integer digits, "_" dropped.
    bool leading_point = at(m_i) == U'.';
    if (!leading_point) {
        while (is_decimal_digit(at(m_i)) || at(m_i) == U'_') {
            if (at(m_i) != U'_')
                text.push_back(static_cast<char>(at(m_i)));
            ++m_i;
        }
        // A BigInt: the integer digits without leading zeros.
        if (at(m_i) == U'n') {
            ++m_i;
            std::size_t zeros = text.find_first_not_of('0');
            std::string digits = zeros == std::string::npos ? "0" : text.substr(zeros);
            // The text is already decimal, so its length is compared with a digit cap and no bit
            // count is needed.
            if (digits.size() > MAX_BIGINT_DECIMAL_DIGITS)
                return std::unexpected(ParseError { bigint_too_large, m_line,
                                                    static_cast<std::uint32_t>(start - m_line_start + 1),
                                                    static_cast<std::uint32_t>(m_i - start), ErrorKind::Range });
            return Tok { Tok::BigNum { JsStr(std::move(digits)) } };
        }
    }

    // A fraction.
    if (at(m_i) == U'.') {
        text.push_back('.');
        ++m_i;
        // A second point is left unread: "1..x" gives the number 1 and leaves ".x" for the next
        // token.
        while (is_decimal_digit(at(m_i)) || at(m_i) == U'_') {
            if (at(m_i) != U'_')
                text.push_back(static_cast<char>(at(m_i)));
            ++m_i;
        }
    }

    // An exponent: a sign and at least one digit.
    if (at(m_i) == U'e' || at(m_i) == U'E') {
        // Kept so that "1e+" is reported at the "e" and not at the missing digit.
        std::size_t e = m_i;
        text.push_back('e');
        ++m_i;
        if (at(m_i) == U'+' || at(m_i) == U'-') {
            text.push_back(static_cast<char>(at(m_i)));
            ++m_i;
        }
        if (!is_decimal_digit(at(m_i)))
            return std::unexpected(error_at(e, invalid_token));
        // "_" is not skipped here; in "1e1_0" it stops the loop and the follow check below rejects
        // it.
        while (is_decimal_digit(at(m_i))) {
            text.push_back(static_cast<char>(at(m_i)));
            ++m_i;
        }
    }

    // Nothing of a name or a digit may follow.
    if (!at_end() && (follows_number(at(m_i)) || is_decimal_digit(at(m_i))))
        return std::unexpected(error_at(start, invalid_token));
    if (text.starts_with('.'))
        text.insert(text.begin(), '0');
    // The text has no separators left and fits the decimal grammar, so the reader rounds it
    // correctly; "1e999" becomes infinity, not an error.
    return Tok { Tok::Num { numconv::string_to_number(text) } };
}

} // namespace hv::jsvm::lexer
