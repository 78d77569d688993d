/*
 * Gives values their equality, conversions, ordering and text forms, and reads numbers from
 * free-form text. The conversions hand an error value back as the unexpected result instead of
 * converting it. There are two ways to compare: compare() orders any two values by kind and then
 * content, while formula_compare() first lets errors win and replaces empties, then relies on
 * compare(). Text is compared in lower case throughout, and nothing here keeps state between
 * calls.
 */
#include "hv/sheet/value.hpp"

#include <array>
#include <bit>
#include <cmath>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "hv/determinism/significant.hpp"
#include "number_text.hpp"

namespace hv::sheet {

namespace {

struct ErrorNames {
    std::string_view literal;
    std::string_view json_name;
};

// Indexed by the numeric value of ErrorKind, so the enumerators must follow the order of
// error_kinds.def.
constexpr std::array error_names = {
#define HV_SHEET_ERROR_KIND(member, literal, json_name) ErrorNames { literal, json_name },
#include "hv/sheet/error_kinds.def"
#undef HV_SHEET_ERROR_KIND
};

// Ordering rank of a value's kind: number, text, boolean, error, empty.
int rank(Value::Kind kind)
{
    switch (kind) {
    case Value::Kind::Number: return 0;
    case Value::Kind::Text: return 1;
    case Value::Kind::Bool: return 2;
    case Value::Kind::Error: return 3;
    case Value::Kind::Empty: return 4;
    }
    return 4;
}

} // namespace

std::string_view error_literal(ErrorKind kind)
{
    return error_names[static_cast<std::size_t>(kind)].literal;
}

std::optional<ErrorKind> parse_error_kind(std::string_view text)
{
    for (std::size_t i = 0; i < error_names.size(); ++i) {
        auto kind = static_cast<ErrorKind>(i);
        // Circular is passed over, so no text can be parsed into it, not even its own literal.
        if (kind != ErrorKind::Circular && ascii::equal_ignoring_case(text, error_names[i].literal))
            return kind;
    }
    return std::nullopt;
}

bool operator==(const Value& a, const Value& b)
{
    if (a.kind() != b.kind())
        return false;
    // Numbers must match bit for bit: 0.0 and -0.0 differ here, and a NaN equals one with the same
    // bits. compare() is looser and finds both zeros equivalent.
    if (auto* x = a.if_number())
        return std::bit_cast<std::uint64_t>(*x) == std::bit_cast<std::uint64_t>(*b.if_number());
    return a.data() == b.data();
}

std::expected<bool, ErrorKind> Value::to_bool() const
{
    switch (kind()) {
    case Kind::Empty: return false;
    // Both zeros are false; any other number is true, NaN included.
    case Kind::Number: return !(*if_number() == 0);
    case Kind::Bool: return *if_bool();
    case Kind::Error: return std::unexpected(*if_error());
    case Kind::Text: break;
    }
    // Only text gets this far, so the pointer cannot be null.
    const std::string& text = *if_text();
    if (ascii::equal_ignoring_case(text, "TRUE"))
        return true;
    if (ascii::equal_ignoring_case(text, "FALSE"))
        return false;
    return std::unexpected(ErrorKind::Value);
}

std::expected<std::string, ErrorKind> Value::to_text() const
{
    switch (kind()) {
    case Kind::Empty: return std::string();
    case Kind::Number: return value::general(*if_number());
    case Kind::Text: return *if_text();
    case Kind::Bool: return std::string(*if_bool() ? "TRUE" : "FALSE");
    case Kind::Error: break;
    }
    return std::unexpected(*if_error());
}

namespace value {

std::string general(double x)
{
    // 1. Zero of either sign.
    if (x == 0)
        return "0";

    // 2. The band of 15 digits, as formatted.
    double magnitude = std::fabs(x);
    // 1e-9 is still inside the band, while 1e15 is already outside. NaN and the infinities fail
    // this test too and take the six-digit path.
    if (magnitude >= 1e-9 && magnitude < 1e15)
        return math::format_significant(15, x);

    // 3. Six digits and a capital exponent.
    std::string text = math::format_significant(6, x);
    for (char& c : text) {
        if (c == 'e')
            c = 'E';
    }
    return text;
}

std::string lower(std::string_view text)
{
    bool plain = true;
    for (char c : text)
        plain = plain && static_cast<unsigned char>(c) < 0x80;
    // Pure ASCII avoids ICU; a single byte from 0x80 up sends the whole text through the Unicode
    // mapping.
    if (plain)
        return ascii::to_lower(text);
    std::string out;
    // The size is only a hint for reserving space, since lower case can be longer: U+0130 grows
    // from two bytes to three.
    icu::StringByteSink<std::string> sink(&out, static_cast<std::int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), sink, nullptr, status);
    // Falls back to lowering the ASCII letters alone, and drops whatever ICU had already written.
    if (U_FAILURE(status))
        return ascii::to_lower(text);
    return out;
}

std::weak_ordering text_cmp(std::string_view a, std::string_view b)
{
    std::string la = lower(a);
    std::string lb = lower(b);
    // Comparing UTF-8 bytes orders by code point, not by the rules of a language: "Z" comes before
    // "É", as 0x7A is below 0xC3.
    int order = std::string_view(la).compare(lb);
    return order < 0 ? std::weak_ordering::less : order > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

std::weak_ordering compare(const Value& a, const Value& b)
{
    auto* x = a.if_number();
    auto* y = b.if_number();
    if (x && y) {
        // A NaN is equivalent to every number, because a weak_ordering has no unordered result.
        if (std::isnan(*x) || std::isnan(*y))
            return std::weak_ordering::equivalent;
        return *x < *y ? std::weak_ordering::less : *x > *y ? std::weak_ordering::greater : std::weak_ordering::equivalent;
    }
    if (a.if_text() && b.if_text())
        return text_cmp(*a.if_text(), *b.if_text());
    if (a.if_bool() && b.if_bool())
        return *a.if_bool() <=> *b.if_bool();
    // Kinds that differ are ordered by rank alone, so the number 100 comes before the text "1".
    // Two errors are equivalent whatever their kinds, and so are two empties.
    return rank(a.kind()) <=> rank(b.kind());
}

std::expected<std::weak_ordering, ErrorKind> formula_compare(const Value& a, const Value& b)
{
    // 1. The left operand's error wins.
    if (auto* error = a.if_error())
        return std::unexpected(*error);
    if (auto* error = b.if_error())
        return std::unexpected(*error);

    // 2. An empty side takes the empty value of the other side's kind.
    auto stand_in = [](const Value& other) {
        // An empty value thus equals FALSE, an empty text or 0, depending on the other side. If
        // both are empty, both become 0.
        if (other.if_bool())
            return Value::boolean(false);
        if (other.if_text())
            return Value::text("");
        return Value::number(0);
    };
    if (a.is_empty() || b.is_empty()) {
        Value left = a.is_empty() ? stand_in(b) : a;
        Value right = b.is_empty() ? stand_in(a) : b;
        return compare(left, right);
    }

    // 3. As the sorting order.
    return compare(a, b);
}

std::optional<double> parse_number_text(std::string_view text)
{
    // 1. Trimmed; nothing is no number.
    text = utf8::trim_white_space(text);
    if (text.empty())
        return std::nullopt;

    // 2. Accounting negative: the inside of parentheses.
    bool parenthesised = false;
    // The parentheses must enclose the percent sign: "(5%)" gives -0.05, but "(5)%" ends in "%"
    // here, keeps its parentheses and is refused in step 9.
    if (text.size() > 1 && text.front() == '(' && text.back() == ')') {
        text = utf8::trim_white_space(text.substr(1, text.size() - 2));
        parenthesised = true;
    }

    // 3. A trailing percent and the white space before it.
    bool percent = false;
    if (!text.empty() && text.back() == '%') {
        text = utf8::trim_white_space(text.substr(0, text.size() - 1));
        percent = true;
    }

    // 4. Leading plus signs, then 5. one minus.
    while (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // The order is fixed: "+-5" gives -5, while "-+5" and "$-5" are refused in step 9 because a
    // sign is left in front.
    bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);

    // 6. One currency sign, after the minus.
    for (std::string_view sign : {std::string_view("$"), std::string_view("\u20ac"), std::string_view("\u00a3")}) {
        if (text.starts_with(sign)) {
            text.remove_prefix(sign.size());
            break;
        }
    }

    // 7. The integer part and the tail (fraction and exponent).
    std::size_t split = std::min(text.find_first_of(".eE"), text.size());
    std::string_view integer = text.substr(0, split);
    std::string_view tail = text.substr(split);

    // 8. Thousands separators: groups of 1 to 3, then of exactly 3.
    std::string digits;
    if (integer.find(',') != std::string_view::npos) {
        std::size_t start = 0;
        for (bool first = true;; first = false) {
            std::size_t comma = std::min(integer.find(',', start), integer.size());
            std::size_t length = comma - start;
            // "1,234,567" has lengths 1, 3 and 3 and becomes "1234567"; "12,34" fails on its
            // second group, and "1," on its empty last one.
            if (first ? (length < 1 || length > 3) : length != 3)
                return std::nullopt;
            digits.append(integer.substr(start, length));
            if (comma == integer.size())
                break;
            start = comma + 1;
        }
    } else {
        digits.assign(integer);
    }

    // 9. Digits, signs, points and exponent letters only, starting with a digit or point.
    digits.append(tail);
    // This keeps words such as "inf" or "nan" from reaching read_decimal().
    if (digits.empty() || !(ascii::is_digit(digits[0]) || digits[0] == '.'))
        return std::nullopt;
    for (char c : digits) {
        if (!ascii::is_digit(c) && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E')
            return std::nullopt;
    }

    // 10. The decimal reading, 11. signed, scaled and checked.
    auto number = read_decimal(digits);
    if (!number)
        return std::nullopt;
    double x = negative ? -*number : *number;
    if (percent)
        x /= 100;
    // Applied on top of any minus inside, so "(-5)" gives 5.
    if (parenthesised)
        x = -x;
    // The caller never gets an infinity or a NaN, even for a number too large for a double.
    if (!std::isfinite(x))
        return std::nullopt;
    return x;
}

} // namespace value

} // namespace hv::sheet
