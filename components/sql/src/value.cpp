/*
 * Converts SQL values between integers, reals, text and blobs, and compares them. Text becomes a
 * number in one of two ways: numeric_prefix takes the longest leading number and falls back to 0,
 * while exact_number demands that the whole text be a number. Both scan with skip_digits and pass
 * the slice they found to read_int64, then to decimal_to_double if it is no 64-bit integer. The
 * to_number method builds on numeric_prefix, and truth, to_f64 and to_i64 build on to_number. In
 * the other direction, format_real lays out 15 significant digits, and quoted reads that text back
 * to see whether it needs 17.
 */
#include "hv/sql/value.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "hv/determinism/significant.hpp"

namespace hv::sql {

namespace {

// The largest 64-bit integer, 2^63 - 1, has no exact double; 2^63 does, so range checks on doubles
// compare against it.
constexpr double two_pow_63 = 9223372036854775808.0;

// Steps by whole decoded characters, so white space longer than one byte is skipped too. The
// result is a view into the caller's text.
std::string_view skip_leading_white(std::string_view text)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        auto d = utf8::decode(text, offset);
        if (!utf8::is_white_space(d.code_point))
            break;
        offset += d.length;
    }
    return text.substr(offset);
}

// Scans forward, since characters are decoded from their first byte, and lets end follow the last
// character that is not white. For " 12 3 " the leading skip leaves "12 3 ", end stops at 4 and
// the result is "12 3". Text that is all white gives an empty view.
std::string_view trim_white(std::string_view text)
{
    text = skip_leading_white(text);
    std::size_t offset = 0, end = 0;
    while (offset < text.size()) {
        auto d = utf8::decode(text, offset);
        offset += d.length;
        if (!utf8::is_white_space(d.code_point))
            end = offset;
    }
    return text.substr(0, end);
}

// Returns i unchanged when no digit stands there; callers compare the two positions to learn
// whether there was a digit.
std::size_t skip_digits(std::string_view text, std::size_t i)
{
    while (i < text.size() && ascii::is_digit(text[i]))
        ++i;
    return i;
}

// A sign and decimal digits as a 64-bit integer; none when it does not fit.
std::optional<std::int64_t> read_int64(std::string_view text)
{
    // from_chars accepts a leading minus but not a plus.
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Checking end refuses trailing characters, and ec refuses a value such as
    // 9223372036854775808, one past the limit. Callers then fall back to a real.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Whether a number text whose conversion left the double range did so by overflow
// (the decimal exponent of its first significant digit is not negative) rather than
// by underflow.
bool overflows(std::string_view text)
{
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    std::int64_t position = 0; // exponent of the first significant digit before the written one
    bool found = false;
    std::size_t integer_end = skip_digits(text, i);
    for (; i < integer_end; ++i) {
        if (text[i] != '0') {
            // For "250" the first digit has two more behind it, so the position is 2.
            position = static_cast<std::int64_t>(integer_end - i) - 1;
            found = true;
            break;
        }
    }
    i = integer_end;
    if (i < text.size() && text[i] == '.') {
        std::size_t fraction_end = skip_digits(text, i + 1);
        // Skipped when the integer part already held a significant digit; the end of the fraction
        // is still needed to reach the exponent.
        for (std::size_t k = i + 1; !found && k < fraction_end; ++k) {
            if (text[k] != '0') {
                // For "0.001" the point is at 1 and the digit 1 at 4, giving -3, the exponent of
                // 1e-3.
                position = -static_cast<std::int64_t>(k - i);
                found = true;
            }
        }
        i = fraction_end;
    }
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        for (; i < text.size() && ascii::is_digit(text[i]); ++i) {
            // Once the exponent reaches a billion, further digits are ignored, so a very long one
            // cannot overflow the 64-bit integer.
            if (exponent < 1'000'000'000)
                exponent = exponent * 10 + (text[i] - '0');
        }
        if (negative)
            exponent = -exponent;
    }
    // Both parts are needed: "0.001e400" gives -3 + 400 = 397, an overflow, while "1e-400" gives
    // -400, an underflow.
    return position + exponent >= 0;
}

// Digits and decimal exponent of a text made by format_significant.
struct Significant {
    bool negative = false;
    std::string digits; // no leading or trailing zeros, at least one digit
    int exponent = 0;   // decimal exponent of the first digit
};

// Accepts plain and exponent form alike. "0.0025" has integer length 1 and its first nonzero digit
// at index 3 of "00025", so digits is "25" and exponent is 1 - 3 - 1 = -3. "1.5e-7" gives "15" and
// 1 - 0 - 1 - 7 = -7.
Significant split_significant(std::string_view text)
{
    Significant s;
    if (!text.empty() && text[0] == '-') {
        s.negative = true;
        text.remove_prefix(1);
    }
    auto e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    int written_exponent = 0;
    if (e != std::string_view::npos) {
        auto rest = text.substr(e + 1);
        // from_chars for integers takes no plus sign, and without this step the exponent would
        // stay 0.
        if (!rest.empty() && rest[0] == '+')
            rest.remove_prefix(1);
        std::from_chars(rest.data(), rest.data() + rest.size(), written_exponent);
    }
    auto point = mantissa.find('.');
    std::size_t integer_length = point == std::string_view::npos ? mantissa.size() : point;
    std::string all;
    for (char c : mantissa) {
        if (c != '.')
            all.push_back(c);
    }
    std::size_t first = all.find_first_not_of('0');
    // A mantissa of zeros has no first significant digit, so it gets the digit "0" and exponent 0.
    if (first == std::string::npos) {
        s.digits = "0";
        return s;
    }
    std::size_t last = all.find_last_not_of('0');
    s.digits = all.substr(first, last - first + 1);
    s.exponent = static_cast<int>(integer_length) - static_cast<int>(first) - 1 + written_exponent;
    return s;
}

// The real's text with `digits` significant digits: plain decimal for decimal
// exponents -5 to 14, exponent form otherwise, always holding a point.
std::string layout_real(double value, std::uint32_t digits)
{
    std::string text = math::format_significant(digits, value);
    // These two texts skip the split: "NaN" holds no digits to lay out, and zero needs only its
    // point. Infinities are handled by the callers before they get here.
    if (text == "0" || text == "NaN")
        return text + ".0";
    Significant s = split_significant(text);
    std::string out = s.negative ? "-" : "";
    const std::string& d = s.digits;
    if (s.exponent >= -5 && s.exponent <= 14) {
        if (s.exponent < 0) {
            out += "0.";
            // Exponent -3 with digits "25" needs two zeros after the point: 0.0025.
            out.append(static_cast<std::size_t>(-s.exponent - 1), '0');
            out += d;
        } else {
            std::size_t integer_length = static_cast<std::size_t>(s.exponent) + 1;
            // Zeros dropped by the split are put back: digits "12" with exponent 3 fill four
            // places as 1200.0. With more digits than places the point falls inside them, so "125"
            // with exponent 1 becomes 12.5.
            if (d.size() <= integer_length) {
                out += d;
                out.append(integer_length - d.size(), '0');
                out += ".0";
            } else {
                out += d.substr(0, integer_length);
                out += '.';
                out += d.substr(integer_length);
            }
        }
        return out;
    }
    // One digit stands before the point and at least one after it, and the exponent has a sign and
    // at least two digits: 1.0e+20, 2.5e-07.
    out += d[0];
    out += '.';
    out += d.size() > 1 ? d.substr(1) : std::string("0");
    out += 'e';
    out += s.exponent < 0 ? '-' : '+';
    int magnitude = s.exponent < 0 ? -s.exponent : s.exponent;
    if (magnitude < 10)
        out += '0';
    out += std::to_string(magnitude);
    return out;
}

} // namespace

// Gives none unless the whole text is consumed. A number beyond the double range is still a
// result: infinity or zero, with the sign kept.
std::optional<double> decimal_to_double(std::string_view text)
{
    std::string_view digits = text;
    if (!digits.empty() && digits[0] == '+')
        digits.remove_prefix(1);
    if (digits.empty() || digits[0] == '+')
        return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
    if (end != digits.data() + digits.size())
        return std::nullopt;
    // from_chars leaves value untouched in this case and does not say which end of the range was
    // passed, so overflows decides. "1e999" becomes infinity and "-1e-400" becomes -0.0.
    if (ec == std::errc::result_out_of_range) {
        bool negative = digits[0] == '-';
        double magnitude = overflows(digits) ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }
    if (ec != std::errc())
        return std::nullopt;
    return value;
}

// Integer and Real share a rank, so rank alone does not order the two against each other.
int Value::rank() const
{
    switch (kind()) {
    case Kind::Null: return 0;
    case Kind::Integer:
    case Kind::Real: return 1;
    case Kind::Text: return 2;
    case Kind::Blob: return 3;
    }
    return 0;
}

// This is identity, not SQL numeric equality: integer 1 differs from real 1.0. Reals compare by
// their bits, so 0.0 differs from -0.0, and a NaN equals a NaN with the same bits.
bool operator==(const Value& a, const Value& b)
{
    if (a.kind() != b.kind())
        return false;
    if (auto* x = a.if_real())
        return std::bit_cast<std::uint64_t>(*x) == std::bit_cast<std::uint64_t>(*b.if_real());
    return a.m_data == b.m_data;
}

// Never fails: text without a leading number reads as integer 0. "12abc" gives 12, "3.5e" gives
// 3.5 and "1e2" gives the real 100.0.
Value numeric_prefix(std::string_view input)
{
    // 1. Leading white space; nothing left reads as 0.
    std::string_view text = skip_leading_white(input);
    if (text.empty())
        return Value::integer(0);

    // 2. An optional sign, which must be followed by something.
    std::size_t p = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (p == text.size())
        return Value::integer(0);

    // 3-5. Integer digits, then a fraction when a digit stands on either side of the point.
    std::size_t i = skip_digits(text, p);
    std::size_t end = i;
    bool real = false;
    if (i < text.size() && text[i] == '.') {
        std::size_t j = skip_digits(text, i + 1);
        // "5." and ".5" both count as reals, but a lone "." leaves end at p and reads as 0.
        if (i > p || j > i + 1) {
            end = j;
            real = true;
        }
    }
    if (end == p)
        return Value::integer(0);

    // 6. An exponent belongs to the number only with at least one digit.
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t k = end + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-'))
            ++k;
        std::size_t digits_end = skip_digits(text, k);
        // Without an exponent digit, end stays before the 'e', so "7e+" is the integer 7.
        if (digits_end > k) {
            end = digits_end;
            real = true;
        }
    }

    // 7-8. Reals are converted correctly rounded; an integer that does not fit becomes a real.
    std::string_view number = text.substr(0, end);
    if (!real) {
        if (auto v = read_int64(number))
            return Value::integer(*v);
    }
    // The slice holds just a sign, digits, point and exponent in valid order, so the conversion
    // always yields a value to dereference. 9223372036854775808 arrives here after read_int64
    // refuses it.
    return Value::real(*decimal_to_double(number));
}

// Follows the same number form as numeric_prefix, but whatever is left over means none: " 12 "
// gives 12, while "12abc", "1e" and "." give nothing.
std::optional<Value> exact_number(std::string_view input)
{
    // 1. White space around the number is allowed; nothing else is.
    std::string_view text = trim_white(input);
    if (text.empty())
        return std::nullopt;

    // 2. Sign, digits, fraction, exponent, and nothing after them.
    std::size_t p = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    std::size_t i = skip_digits(text, p);
    bool real = false;
    bool has_digit = i > p;
    if (i < text.size() && text[i] == '.') {
        std::size_t j = skip_digits(text, i + 1);
        has_digit = has_digit || j > i + 1;
        i = j;
        // A point alone makes the number real, so "5." is 5.0 and not the integer 5.
        real = true;
    }
    if (!has_digit)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t k = i + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-'))
            ++k;
        std::size_t digits_end = skip_digits(text, k);
        if (digits_end == k)
            return std::nullopt;
        i = digits_end;
        real = true;
    }
    if (i != text.size())
        return std::nullopt;

    // 3-4. Integers within 64 bits stay integers; everything else is the nearest double.
    if (!real) {
        if (auto v = read_int64(text))
            return Value::integer(*v);
    }
    return Value::real(*decimal_to_double(text));
}

// The result is Null, Integer or Real, never Text or Blob. Null passes through, which is how
// truth, to_f64 and to_i64 come to return none for it. Blob bytes are first read as UTF-8 text.
Value Value::to_number() const
{
    switch (kind()) {
    case Kind::Null:
    case Kind::Integer:
    case Kind::Real: return *this;
    case Kind::Text: return numeric_prefix(*if_text());
    case Kind::Blob: {
        const Bytes& b = *if_blob();
        return numeric_prefix(utf8::lossy(std::string_view(reinterpret_cast<const char*>(b.data()), b.size())));
    }
    }
    return *this;
}

// Reals are tested without truncation, so "0.5" is true. Text with no leading number counts as 0
// and is false.
std::optional<bool> Value::truth() const
{
    Value n = to_number();
    if (auto* i = n.if_integer())
        return *i != 0;
    if (auto* r = n.if_real())
        return *r != 0.0;
    return std::nullopt;
}

// Integers beyond 2^53 in size may be rounded, since a double cannot hold them all.
std::optional<double> Value::to_f64() const
{
    Value n = to_number();
    if (auto* i = n.if_integer())
        return static_cast<double>(*i);
    if (auto* r = n.if_real())
        return *r;
    return std::nullopt;
}

std::optional<std::int64_t> Value::to_i64() const
{
    Value n = to_number();
    if (auto* i = n.if_integer())
        return *i;
    if (auto* r = n.if_real()) {
        // NaN has to be caught first: it fails both range comparisons and would reach the cast,
        // which is undefined for it.
        if (std::isnan(*r))
            return 0;
        // Values out of range clamp to the nearest limit, because casting them is undefined. The
        // rest truncate toward zero, so -2.9 gives -2.
        if (*r >= two_pow_63)
            return std::numeric_limits<std::int64_t>::max();
        if (*r <= -two_pow_63)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(*r);
    }
    return std::nullopt;
}

// Null gives an empty string, which a caller cannot tell from empty text without checking the
// kind.
std::string Value::to_text() const
{
    switch (kind()) {
    case Kind::Null: return {};
    case Kind::Integer: return std::to_string(*if_integer());
    case Kind::Real: return format_real(*if_real());
    case Kind::Text: return *if_text();
    case Kind::Blob: {
        const Bytes& b = *if_blob();
        return utf8::lossy(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    }
    }
    return {};
}

std::string format_real(double value)
{
    if (std::isinf(value))
        return value > 0 ? "Inf" : "-Inf";
    // Fifteen digits hide the usual binary rounding: 0.1 + 0.2 prints as 0.3. The text may
    // therefore read back as a different double; quoted covers that case.
    return layout_real(value, 15);
}

std::string Value::quoted() const
{
    switch (kind()) {
    case Kind::Null: return "NULL";
    case Kind::Integer: return std::to_string(*if_integer());
    case Kind::Real: {
        double r = *if_real();
        // SQL has no literal for infinity, so a number too large for a double is written;
        // decimal_to_double turns it back into infinity.
        if (std::isinf(r))
            return r > 0 ? "1e999" : "-1e999";
        // A negative zero is written with its sign, which the literal keeps.
        if (r == 0.0 && std::signbit(r))
            return "-0.0";
        std::string text = format_real(r);
        auto back = decimal_to_double(text);
        // The short text is kept only if it reads back to the same bits. The sum 0.1 + 0.2 fails
        // this as 0.3 and is written with 17 digits, enough to identify any finite double.
        if (back && std::bit_cast<std::uint64_t>(*back) == std::bit_cast<std::uint64_t>(r))
            return text;
        return layout_real(r, 17);
    }
    case Kind::Text: {
        std::string out = "'";
        for (char c : *if_text()) {
            out += c;
            // An inner quote is doubled so that it does not end the literal: it's becomes 'it''s'.
            if (c == '\'')
                out += '\'';
        }
        out += '\'';
        return out;
    }
    case Kind::Blob: return "X'" + hex(*if_blob()) + "'";
    }
    return {};
}

// Two upper-case digits per byte, high half first, the order unhex reads them in.
std::string hex(std::span<const std::uint8_t> bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += ascii::hex_digit(b >> 4, ascii::Case::upper);
        out += ascii::hex_digit(b & 0xF, ascii::Case::upper);
    }
    return out;
}

// Accepts whole pairs of hex digits and nothing else. Empty text is valid and gives empty bytes,
// not none.
std::optional<Bytes> unhex(std::string_view text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = ascii::hex_value(text[i]);
        int low = ascii::hex_value(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The pair "4F" gives 4 << 4 | 15 = 79.
        out.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return out;
}

} // namespace hv::sql
