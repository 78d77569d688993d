/*
 * Formats a printf-style format and its arguments into one string, or refuses with a usage
 * failure. format_spec scans the format and fills one Spec per conversion, then hands the argument
 * to integral, character, floating or, for s and b, text_of; pad_into applies the width to
 * whatever comes back. Digits come from std::to_chars, so rounding works on the exact value of the
 * double. Numbers under %s go through num_to_str, which may call format_spec again with a default
 * format. A failure returns no partial text.
 */
#include "hv/awk/format.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "hv/base/utf8.hpp"
#include "hv/command/sizes.hpp"
#include "number_text.hpp"

namespace hv::awk {

namespace {

// What one conversion specification asks for.
struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    // Stays empty when the format gives none or its digits do not fit 64 bits; pad_into then adds
    // nothing.
    std::optional<std::uint64_t> width;
    // Empty differs from 0 here: floats then use 6, strings are not cut, and the 0 flag keeps its
    // effect.
    std::optional<std::uint64_t> precision;
    char32_t conversion = 0;
};

// Both powers are exact as doubles, while the largest 64-bit integers are not, so the range checks
// compare against these before casting; a cast of an out-of-range double would be undefined.
constexpr double two_to_64 = 18446744073709551616.0;
constexpr double two_to_63 = 9223372036854775808.0;

// A number truncated toward zero into 64 unsigned bits: NaN gives 0, values past the
// range its largest number.
std::uint64_t saturated_count(double number)
{
    if (std::isnan(number))
        return 0;
    number = std::trunc(number);
    if (number >= two_to_64)
        return std::numeric_limits<std::uint64_t>::max();
    return number <= 0 ? 0 : static_cast<std::uint64_t>(number);
}

// A number truncated toward zero into 64 signed bits: NaN gives 0, values past the
// range the nearest end.
std::int64_t integer_value(double number)
{
    if (std::isnan(number))
        return 0;
    number = std::trunc(number);
    if (number >= two_to_63)
        return std::numeric_limits<std::int64_t>::max();
    if (number < -two_to_63)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(number);
}

// A run of decimal digits as a 64-bit number; nothing when it does not fit.
std::optional<std::uint64_t> digit_run(std::string_view digits)
{
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// `magnitude` (finite, non-negative) in plain decimal with exactly `decimals` digits
// after the point, rounded half to even from its exact value.
std::string fixed(double magnitude, std::uint64_t decimals)
{
    // The largest double has 309 digits before the point, so 330 extra bytes leave room for them
    // and the point, and to_chars cannot run out of space.
    std::string text(decimals + 330, '\0');
    auto result = std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::fixed,
        static_cast<int>(decimals));
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    return text;
}

// The floor of the base-10 logarithm of a positive finite number, exactly.
int decimal_exponent(double magnitude)
{
    // The shortest digits that read back lie on the same side of every power of ten as
    // the number itself, except when they are a power of ten: then the number may lie
    // just below it, which only its exact digits tell.
    char buffer[64];
    auto shortest = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(shortest.ptr - buffer));
    std::size_t e = text.find('e');
    int exponent = 0;
    // from_chars takes a leading minus but not a plus, so a plus is stepped over.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    // Only a lone digit 1 can be a power of ten. 1e23 is stored slightly below that value, so its
    // exact digits start with 9 and the exponent is 22, not 23.
    if (e != 1 || text[0] != '1')
        return exponent;
    // Every double's exact expansion ends within 767 significant digits.
    char exact[800];
    std::to_chars(exact, exact + sizeof exact, magnitude, std::chars_format::scientific, 770);
    return exact[0] == '9' ? exponent - 1 : exponent;
}

// The general form of a non-negative finite magnitude.
std::string general(double magnitude, const Spec& spec)
{
    std::uint64_t precision = spec.precision.value_or(6);
    if (precision == 0)
        precision = 1;
    if (magnitude == 0)
        return spec.alternate ? fixed(0, precision - 1) : std::string("0");
    // Taken from the unrounded number: 999999.5 has exponent 5, below the precision of 6, so it
    // stays in fixed form and prints 1000000 with no decimals.
    std::int64_t exponent = decimal_exponent(magnitude);
    bool upper = spec.conversion == U'G';
    if (exponent < -4 || exponent >= static_cast<std::int64_t>(precision)) {
        std::string text = exponential(magnitude, precision - 1, upper);
        if (spec.alternate)
            return text;
        std::size_t letter = text.find(upper ? 'E' : 'e');
        return trim_zeros(text.substr(0, letter)) + text.substr(letter);
    }
    // Turns significant digits into decimals: 123.456 at precision 6 has exponent 2, which leaves
    // 6 - 1 - 2 = 3 decimals.
    std::int64_t decimals = static_cast<std::int64_t>(precision) - 1 - exponent;
    std::string text = fixed(magnitude, decimals > 0 ? static_cast<std::uint64_t>(decimals) : 0);
    return spec.alternate ? text : trim_zeros(std::move(text));
}

// The text of a floating conversion: the magnitude's text behind the float sign.
std::string floating(double number, const Spec& spec)
{
    std::string text;
    // Tests the sign bit rather than comparing with 0, so -0.0 keeps its minus.
    if (std::signbit(number))
        text = "-";
    else if (spec.plus)
        text = "+";
    else if (spec.space)
        text = " ";
    double magnitude = std::fabs(number);
    if (std::isnan(magnitude))
        return text + "NaN";
    if (std::isinf(magnitude))
        return text + "inf";
    switch (spec.conversion) {
    case U'e':
    case U'E':
        return text + exponential(magnitude, spec.precision.value_or(6), spec.conversion == U'E');
    case U'g':
    case U'G':
        return text + general(magnitude, spec);
    // f, F, a and A end up here, so %a prints 1.5 as 1.500000.
    default:
        return text + fixed(magnitude, spec.precision.value_or(6));
    }
}

// Digits of an unsigned magnitude in a base, zero-filled to the precision (which
// makes precision 0 still write "0" for zero: the conversions below want that).
std::string digits_of(std::uint64_t magnitude, int base, bool upper, std::optional<std::uint64_t> precision)
{
    char buffer[72];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
    std::string digits(buffer, result.ptr);
    if (upper)
        for (char& c : digits)
            if (c >= 'a' && c <= 'f')
                c = static_cast<char>(c - 'a' + 'A');
    if (precision && *precision > digits.size())
        digits.insert(0, *precision - digits.size(), '0');
    return digits;
}

std::uint64_t magnitude_of(std::int64_t value)
{
    // Negating as unsigned wraps instead of overflowing, so the smallest value gives 2^63, which
    // has no signed counterpart.
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// The text of an integer conversion.
std::string integral(double number, const Spec& spec)
{
    std::int64_t value = integer_value(number);
    std::uint64_t magnitude = magnitude_of(value);
    switch (spec.conversion) {
    case U'o': {
        std::string digits = digits_of(magnitude, 8, false, spec.precision);
        if (spec.alternate && !digits.starts_with('0'))
            digits.insert(0, "0");
        return value < 0 ? "-" + digits : digits;
    }
    case U'x':
    case U'X': {
        std::string digits = digits_of(magnitude, 16, spec.conversion == U'X', spec.precision);
        // The prefix goes on after the precision fill and is not counted in it; zero gets it too,
        // as 0x0.
        if (spec.alternate)
            digits.insert(0, spec.conversion == U'X' ? "0X" : "0x");
        return value < 0 ? "-" + digits : digits;
    }
    case U'u':
        // A negative value wraps to its two's complement, -1 giving 18446744073709551615, while
        // large positive ones have already stopped at 2^63 - 1 in integer_value.
        return digits_of(static_cast<std::uint64_t>(value), 10, false, spec.precision);
    default: { // d, i
        std::string digits = digits_of(magnitude, 10, false, spec.precision);
        if (value < 0)
            return "-" + digits;
        if (spec.plus)
            return "+" + digits;
        if (spec.space)
            return " " + digits;
        return digits;
    }
    }
}

// At most `count` leading characters of a text.
std::string_view leading_characters(std::string_view text, std::uint64_t count)
{
    // Precision counts characters, not bytes: 2 of three two-byte letters returns 4 bytes, and no
    // character is split.
    std::size_t offset = 0;
    for (std::uint64_t taken = 0; taken < count && offset < text.size(); ++taken)
        offset += utf8::decode(text, offset).length;
    return text.substr(0, offset);
}

// The text an argument gives to s and b.
std::string text_of(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Uninit:
        return {};
    case Value::Kind::Num:
        return num_to_str(default_convfmt, value.number);
    default:
        return value.string;
    }
}

// The text of a c conversion.
std::string character(const Value& value)
{
    std::string text;
    switch (value.kind) {
    case Value::Kind::Uninit:
        break;
    case Value::Kind::Num: {
        double number = value.number;
        // Capped before conversion; 5000000000 becomes 4294967295, fails the scalar test below and
        // yields no text. NaN and negative numbers become code 0.
        std::uint64_t code = std::isnan(number) ? 0 : saturated_count(std::min(number, 4294967295.0));
        bool scalar = code < 0x110000 && !(code >= 0xD800 && code <= 0xDFFF);
        if (scalar)
            utf8::append(text, static_cast<char32_t>(code));
        break;
    }
    // Input text that looks like a number also lands here, so a read-in 65 prints 6 and not A.
    default:
        if (!value.string.empty())
            text = value.string.substr(0, utf8::decode(value.string, 0).length);
    }
    return text;
}

// The converted text padded to the width.
void pad_into(std::string& out, std::string text, const Spec& spec)
{
    // Width is measured in characters, so a two-byte letter counts once.
    std::size_t length = spec.width ? utf8::count(text) : 0;
    if (!spec.width || length >= *spec.width) {
        out += text;
        return;
    }
    std::size_t fill = static_cast<std::size_t>(*spec.width - length);
    if (spec.left) {
        out += text;
        out.append(fill, ' ');
        return;
    }
    // A precision turns zero filling off, for floats as well: %08.3f of 3.14159 is filled with
    // blanks.
    bool zeros = spec.zero && spec.conversion != U'c' && spec.conversion != U's' && !spec.precision;
    if (!zeros) {
        out.append(fill, ' ');
        out += text;
        return;
    }
    // Zeros go after a sign, and after a "0x" or "0X" prefix, so the result still
    // reads as the same number.
    std::size_t at = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-' || text[0] == ' '))
        at = 1;
    // For -255 under %#08X the text -0XFF has length 5, so 3 zeros go in at index 3 and give
    // -0X000FF.
    if ((spec.conversion == U'x' || spec.conversion == U'X') && spec.alternate
        && text.compare(at, 2, spec.conversion == U'X' ? "0X" : "0x") == 0)
        at += 2;
    text.insert(at, fill, '0');
    out += text;
}

// Length modifiers are absent, so %ld is refused at the l.
constexpr std::u32string_view conversions = U"diouxXcsbeEfFaAgG";

} // namespace

std::string exponential(double magnitude, std::uint64_t precision, bool upper)
{
    // Allocates from the precision, so callers must bound it first; format_spec does so with
    // max_precision. The magnitude must be finite too, or there is no e to replace below.
    std::string text(precision + 40, '\0');
    auto result = std::to_chars(text.data(), text.data() + text.size(), magnitude,
        std::chars_format::scientific, static_cast<int>(precision));
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    if (upper)
        text[text.find('e')] = 'E';
    return text;
}

// Arguments are taken strictly in order: a star width first, then a star precision, then the value
// to convert. Surplus arguments are ignored.
std::expected<std::string, Fail> format_spec(std::string_view format, std::span<const Value> args)
{
    // Static because next hands out references to it; it stands in for arguments past the end,
    // giving 0 or empty text.
    static const Value unset;
    std::size_t cursor = 0;
    auto next = [&]() -> const Value& { return cursor < args.size() ? args[cursor++] : (++cursor, unset); };
    auto incomplete = [&] {
        return std::unexpected(Fail::usage(fmt::format("printf: `{}` ends with an incomplete conversion", format)));
    };

    std::string out;
    std::size_t at = 0;
    while (at < format.size()) {
        std::size_t percent = format.find('%', at);
        if (percent == std::string_view::npos) {
            out.append(format.substr(at));
            break;
        }
        out.append(format.substr(at, percent - at));
        at = percent + 1;
        // Only a percent sign directly after the first is a literal; %5% is refused as a
        // conversion.
        if (at < format.size() && format[at] == '%') {
            out += '%';
            ++at;
            continue;
        }

        Spec spec;
        bool star_width = false;
        for (; at < format.size(); ++at) {
            char c = format[at];
            if (c == '-')
                spec.left = true;
            else if (c == '+')
                spec.plus = true;
            else if (c == ' ')
                spec.space = true;
            else if (c == '#')
                spec.alternate = true;
            else if (c == '0')
                spec.zero = true;
            else if (c == '*') {
                star_width = true;
                ++at;
                break;
            } else
                break;
        }
        if (star_width) {
            double number = next().num();
            // A negative width from an argument means left alignment at its absolute value: -5
            // with 42 gives 42 and three blanks.
            if (std::signbit(number) && !std::isnan(number))
                spec.left = true;
            spec.width = saturated_count(std::fabs(number));
        } else {
            std::size_t start = at;
            while (at < format.size() && is_digit(format[at]))
                ++at;
            if (at > start)
                spec.width = digit_run(format.substr(start, at - start));
        }
        if (at < format.size() && format[at] == '.') {
            ++at;
            if (at < format.size() && format[at] == '*') {
                ++at;
                double number = next().num();
                // Zero, negative and NaN precisions all become 0, so -1 with 3.7 under %.*f prints
                // 4.
                spec.precision = number > 0 ? saturated_count(number) : 0;
            } else {
                std::size_t start = at;
                while (at < format.size() && is_digit(format[at]))
                    ++at;
                // A bare point gives an empty run, which digit_run rejects, so the precision is 0.
                spec.precision = digit_run(format.substr(start, at - start)).value_or(0);
            }
        }
        if (at >= format.size())
            return incomplete();
        utf8::Decoded conversion = utf8::decode(format, at);
        if (conversions.find(conversion.code_point) == std::u32string_view::npos)
            return std::unexpected(Fail::usage(
                fmt::format("printf: unsupported conversion `%{}`", format.substr(at, conversion.length))));
        at += conversion.length;
        spec.conversion = conversion.code_point;
        // Both limits are checked before the argument is converted, since the buffers are sized
        // from the precision and the padding from the width.
        if (spec.width && *spec.width > max_width)
            return std::unexpected(
                Fail::usage(fmt::format("printf: width {} is too large (at most {})", *spec.width, max_width)));
        if (spec.precision && *spec.precision > max_precision)
            return std::unexpected(Fail::usage(
                fmt::format("printf: precision {} is too large (at most {})", *spec.precision, max_precision)));

        const Value& argument = next();
        std::string text;
        switch (spec.conversion) {
        case U'd':
        case U'i':
        case U'o':
        case U'u':
        case U'x':
        case U'X':
            text = integral(argument.num(), spec);
            break;
        case U'c':
            text = character(argument);
            break;
        case U's':
        case U'b': {
            std::string value = text_of(argument);
            if (spec.conversion == U'b')
                value = printf_escapes(value);
            // The cut comes after escape expansion, so an escape such as \101 counts as one
            // character.
            text = spec.precision ? std::string(leading_characters(value, *spec.precision)) : std::move(value);
            break;
        }
        default:
            text = floating(argument.num(), spec);
        }
        pad_into(out, std::move(text), spec);
        if (out.size() > command::max_file_size)
            return std::unexpected(Fail::usage(fmt::format(
                "printf: output too large (this world holds at most {} bytes)", command::max_file_size)));
    }
    return out;
}

} // namespace hv::awk
