/*
 * Turns decimal text into doubles and back so that a printed number reads again as the same
 * double. read_decimal parses with from_chars and, on a range error, asks leading_exponent whether
 * the number was too large or too small. number_by_rule tries texts of growing length and keeps
 * the first that reads_back accepts. reads_back goes through read_decimal itself, so the printed
 * form is tested against the very reading it must survive.
 */
#include "number_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "hv/base/ascii.hpp"
#include "hv/determinism/significant.hpp"
#include "hv/sheet/value.hpp"

namespace hv::sheet {

namespace {

// The decimal exponent of the first significant digit of a decimal text that is not
// zero, the exponent saturating far beyond the range of doubles.
std::int64_t leading_exponent(std::string_view text)
{
    std::int64_t position = 0; // of the first significant digit, relative to the point
    bool seen_point = false;
    bool found = false;
    std::int64_t integer_digits = 0;
    std::int64_t zeros_after_point = 0;
    std::size_t i = 0;
    for (; i < text.size() && (ascii::is_digit(text[i]) || text[i] == '.'); ++i) {
        char c = text[i];
        if (c == '.') {
            seen_point = true;
            continue;
        }
        if (!found && c == '0') {
            if (seen_point)
                ++zeros_after_point;
            continue;
        }
        if (!found) {
            found = true;
            position = seen_point ? -(zeros_after_point + 1) : 0;
        }
        if (!seen_point)
            ++integer_digits;
    }
    // A position still at 0 means the first significant digit stood before the point: "1234.5" has
    // four integer digits and gives 3. "0.00125e-3" has two zeros after the point, so position is
    // -3 and the result -6.
    if (found && position == 0)
        position = integer_digits - 1;
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        for (; i < text.size() && ascii::is_digit(text[i]); ++i) {
            // Digits are ignored once the exponent has reached 1000000000, so it stays below 10^10
            // and cannot overflow however long the text is.
            if (exponent < 1000000000)
                exponent = exponent * 10 + (text[i] - '0');
        }
        if (negative)
            exponent = -exponent;
    }
    return position + exponent;
}

// Whether a number text reads back to exactly x.
bool reads_back(std::string_view text, double x)
{
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    auto value = read_decimal(text);
    return value && (negative ? -*value : *value) == x;
}

} // namespace

std::optional<double> read_decimal(std::string_view text)
{
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (end != text.data() + text.size())
        return std::nullopt;
    // from_chars reports overflow and underflow with the same code and leaves value unset, so the
    // exponent decides: "1e-400" gives -400 and reads as zero, "1e400" gives 400 and no number.
    if (ec == std::errc::result_out_of_range)
        return leading_exponent(text) < 0 ? std::optional<double>(0.0) : std::nullopt;
    // Empty text passes the end test above, since nothing is left over, and is refused here.
    if (ec != std::errc())
        return std::nullopt;
    return value;
}

std::string number_by_rule(double x)
{
    std::string general = value::general(x);
    if (reads_back(general, x))
        return general;
    double magnitude = std::fabs(x);
    bool band = magnitude >= 1e-9 && magnitude < 1e15;
    // The count starts one above General's own 15 or 6 digits, which have just failed. For 0.1 +
    // 0.2, 16 digits still read back as 0.3, and 17 give 0.30000000000000004.
    for (std::uint32_t digits = band ? 16 : 7; digits <= 17; ++digits) {
        std::string text = math::format_significant(digits, x);
        if (!band)
            std::replace(text.begin(), text.end(), 'e', 'E');
        if (reads_back(text, x))
            return text;
    }
    return general; // only a non-finite number, which no parsed tree holds
}

} // namespace hv::sheet
