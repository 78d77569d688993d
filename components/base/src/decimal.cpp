/*
 * Turns decimal text into 64-bit integers, checking every character and refusing values out of
 * range instead of wrapping.
 */
#include "hv/base/decimal.hpp"

#include <charconv>
#include <limits>
#include <string>

namespace hv {

std::optional<std::uint64_t> parse_decimal(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so nothing wraps: at 1844674407370955161 a next digit of 5
        // passes, while 6 lowers the limit to 1844674407370955160 and fails.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::int64_t> parse_signed_decimal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Stops a second sign as in "+-5", whose rest from_chars would accept.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // The minus goes back first because the magnitude of -9223372036854775808 does not fit a
    // positive int64.
    std::string digits = (negative ? "-" : "") + std::string(text);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace hv
