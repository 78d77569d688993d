/*
 * Reads decimal text into doubles, writes doubles back as text, and compares and combines awk
 * values. Text reaches a number through decimal_prefix, which finds how much of it is numeric, and
 * read_decimal, which must be given exactly that span; str_to_num takes a leading part after
 * blanks, while decimal_number insists on the whole text. In the other direction num_to_str leans
 * on format_spec, which itself uses num_to_str for a number under %s, so a change to either can
 * affect both.
 */
#include "hv/awk/value.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "hv/awk/format.hpp"
#include "hv/base/utf8.hpp"
#include "hv/determinism/math.hpp"
#include "number_text.hpp"

namespace hv::awk {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A carriage return does not count, so input_value keeps 12 followed by one as a plain string.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

} // namespace

std::size_t decimal_prefix(std::string_view text)
{
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    std::size_t digits = 0;
    while (at < text.size() && is_digit(text[at]))
        ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        std::size_t after_point = at + 1;
        while (after_point < text.size() && is_digit(text[after_point]))
            ++after_point, ++digits;
        // The point counts only if a digit stands on at least one side of it: 5. and .5 are
        // numbers, a lone point is not.
        if (digits > 0)
            at = after_point;
    }
    if (digits == 0)
        return 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        // The exponent is taken only once a digit is seen, so 1e+ yields length 1.
        if (exponent < text.size() && is_digit(text[exponent])) {
            while (exponent < text.size() && is_digit(text[exponent]))
                ++exponent;
            at = exponent;
        }
    }
    return at;
}

double read_decimal(std::string_view number)
{
    bool negative = false;
    // from_chars rejects a plus, so the sign is taken off here and applied at the end, which also
    // keeps -0 negative.
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Past the double range either way: the decimal exponent of the first
        // significant digit says whether it overflowed or underflowed.
        std::int64_t exponent = 0;
        bool significant = false;
        std::int64_t position = 0; // digits before the point, from the first significant one
        std::size_t at = 0;
        bool after_point = false;
        for (; at < number.size() && (is_digit(number[at]) || number[at] == '.'); ++at) {
            if (number[at] == '.') {
                after_point = true;
                continue;
            }
            if (!significant && number[at] != '0') {
                significant = true;
                position = 0;
            }
            if (significant && !after_point)
                ++position;
            if (!significant && after_point)
                --position;
        }
        if (at < number.size()) { // the exponent, saturated
            ++at;
            bool exponent_negative = false;
            if (at < number.size() && (number[at] == '+' || number[at] == '-'))
                exponent_negative = number[at++] == '-';
            // The cap stops a long run of exponent digits from overflowing 64 bits.
            for (; at < number.size(); ++at)
                exponent = std::min<std::int64_t>(exponent * 10 + (number[at] - '0'), 1'000'000'000'000);
            if (exponent_negative)
                exponent = -exponent;
        }
        value = significant && position + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

double Value::num() const
{
    switch (kind) {
    case Kind::Uninit:
        return 0;
    case Kind::Num:
    case Kind::StrNum:
        return number;
    case Kind::Str:
        return str_to_num(string);
    }
    return 0;
}

std::string Value::text(std::string_view convfmt) const
{
    switch (kind) {
    case Kind::Uninit:
        return {};
    case Kind::Num:
        return num_to_str(convfmt, number);
    case Kind::Str:
    // Input that looked numeric keeps its spelling, so 007 comes back as 007, not 7.
    case Kind::StrNum:
        return string;
    }
    return {};
}

double str_to_num(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && is_blank(text[start]))
        ++start;
    text.remove_prefix(start);
    std::size_t length = decimal_prefix(text);
    // Hex, inf and nan spellings never reach from_chars as numbers: 0x1A has only the prefix 0 and
    // gives 0.
    return length == 0 ? 0.0 : read_decimal(text.substr(0, length));
}

std::optional<double> decimal_number(std::string_view text)
{
    if (text.empty() || decimal_prefix(text) != text.size())
        return std::nullopt;
    return read_decimal(text);
}

Value input_value(std::string text)
{
    // The view points into text, so the number must be worked out before text is moved into the
    // result. Blanks are trimmed only for the test; the value keeps them.
    std::string_view trimmed = text;
    while (!trimmed.empty() && is_blank(trimmed.front()))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && is_blank(trimmed.back()))
        trimmed.remove_suffix(1);
    auto number = decimal_number(trimmed);
    if (!number)
        return Value::of_str(std::move(text));
    return Value::of_strnum(std::move(text), *number);
}

bool truth(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Uninit:
        return false;
    case Value::Kind::Num:
    case Value::Kind::StrNum:
        return value.number != 0; // NaN != 0 holds, so NaN is true
    // A Str holding 0 is true because it is not empty, while a StrNum holding 0 is false by its
    // number.
    case Value::Kind::Str:
        return !value.string.empty();
    }
    return false;
}

bool compare(Relation relation, const Value& left, const Value& right, std::string_view convfmt)
{
    // One plain string is enough to compare as text: the string 10 sorts before the number 9, but
    // 10 read from input is compared as a number and is greater.
    if (left.kind == Value::Kind::Str || right.kind == Value::Kind::Str) {
        int order = left.text(convfmt).compare(right.text(convfmt));
        switch (relation) {
        case Relation::Less: return order < 0;
        case Relation::LessEqual: return order <= 0;
        case Relation::Equal: return order == 0;
        case Relation::NotEqual: return order != 0;
        case Relation::GreaterEqual: return order >= 0;
        case Relation::Greater: return order > 0;
        }
        return false;
    }
    // An unset value counts as 0 here. With NaN on either side only NotEqual holds.
    double a = left.num();
    double b = right.num();
    switch (relation) {
    case Relation::Less: return a < b;
    case Relation::LessEqual: return a <= b;
    case Relation::Equal: return a == b;
    case Relation::NotEqual: return a != b;
    case Relation::GreaterEqual: return a >= b;
    case Relation::Greater: return a > b;
    }
    return false;
}

std::string num_to_str(std::string_view format, double number)
{
    if (std::isnan(number))
        return "nan";
    if (std::isinf(number))
        return number < 0 ? "-inf" : "inf";
    // Whole numbers skip the format, so 1e6 gives 1000000 even under %.6g; the bound also keeps
    // the cast in range.
    if (number == std::trunc(number) && std::fabs(number) < 1e16)
        return fmt::format("{}", static_cast<std::int64_t>(number));
    Value argument = Value::of_num(number);
    if (auto text = format_spec(format, std::span(&argument, 1)))
        return std::move(*text);
    return shortest_plain(number);
}

std::string shortest_plain(double number)
{
    if (std::isnan(number))
        return "nan";
    // Long enough for the longest plain text: 5e-324 needs 326 characters, the largest double 309.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::string trim_zeros(std::string text)
{
    // Without a point the zeros belong to the number, and 100 would shrink to 1.
    if (text.find('.') == std::string::npos)
        return text;
    while (text.ends_with('0'))
        text.pop_back();
    while (text.ends_with('.'))
        text.pop_back();
    return text;
}

std::expected<double, Fail> arith(char32_t op, double left, double right)
{
    // Apart from an unknown operator, only a zero divisor is refused; a sum or product past the
    // range comes back as infinity.
    switch (op) {
    case U'+':
        return left + right;
    case U'-':
        return left - right;
    case U'*':
        return left * right;
    case U'/':
        if (right == 0)
            return std::unexpected(Fail::usage("awk: division by zero"));
        return left / right;
    case U'%':
        if (right == 0)
            return std::unexpected(Fail::usage("awk: division by zero in %"));
        // The result takes the sign of the left side: -7 % 3 is -1.
        return std::fmod(left, right);
    case U'^':
        return math::pow(left, right);
    default: {
        std::string character;
        utf8::append(character, op);
        return std::unexpected(Fail::usage("awk: unknown operator " + character));
    }
    }
}

} // namespace hv::awk
