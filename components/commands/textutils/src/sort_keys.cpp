#include "hv/commands/textutils/sort_keys.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/decimal.hpp"
#include "hv/base/utf8.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/commands/textutils/letters.hpp"

namespace hv::commands::textutils {

namespace {

constexpr double negative_infinity = -std::numeric_limits<double>::infinity();

int sign_of(double a, double b)
{
    // Comparisons with a value that is not a number are ties.
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    return 0;
}

int sign_of(std::string_view a, std::string_view b)
{
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number a text of decimal syntax spells: an optional sign, digits with an
// optional fraction and exponent (at least one digit before or after the point).
// Nothing when the text is anything else. Values past the double range are
// infinite, values below it zero.
std::optional<double> read_decimal(std::string_view text)
{
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    std::size_t digits_start = at;
    std::size_t integer_digits = 0;
    while (at < text.size() && is_digit(text[at]))
        ++at, ++integer_digits;
    std::size_t fraction_digits = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && is_digit(text[at]))
            ++at, ++fraction_digits;
    }
    if (integer_digits + fraction_digits == 0)
        return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent == text.size() || !is_digit(text[exponent]))
            return std::nullopt;
        at = exponent;
        while (at < text.size() && is_digit(text[at]))
            ++at;
    }
    if (at != text.size())
        return std::nullopt;

    std::string_view magnitude = text.substr(digits_start);
    double value = 0;
    auto [end, error] = std::from_chars(magnitude.data(), magnitude.data() + magnitude.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small: the first significant digit's place tells which.
        bool large = false;
        std::size_t place = 0;
        for (char c : magnitude.substr(0, integer_digits)) {
            if (c != '0' || place > 0)
                ++place;
        }
        auto exponent_at = magnitude.find_first_of("eE");
        long long exponent = 0;
        if (exponent_at != std::string_view::npos) {
            std::string_view e = magnitude.substr(exponent_at + 1);
            bool minus = !e.empty() && e[0] == '-';
            if (!e.empty() && (e[0] == '+' || e[0] == '-'))
                e.remove_prefix(1);
            for (char c : e)
                exponent = std::min<long long>(exponent * 10 + (c - '0'), 1'000'000'000);
            if (minus)
                exponent = -exponent;
        }
        large = static_cast<long long>(place) + exponent > 0;
        value = large ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc() || end != magnitude.data() + magnitude.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// The fields of a line one after another, as field_bounds cuts them.
struct FieldWalk {
    std::string_view line;
    std::optional<char32_t> separator;
    std::string mark;
    std::size_t at = 0;
    bool done = false;

    FieldWalk(std::string_view l, std::optional<char32_t> s)
        : line(l)
        , separator(s)
    {
        if (separator)
            utf8::append(mark, *separator);
        // Without a separator an empty line has no fields; with one it has one.
        done = !separator && line.empty();
    }

    // The next field's bounds, in the manner of field_bounds.
    std::optional<std::pair<std::size_t, std::size_t>> next()
    {
        if (done)
            return std::nullopt;
        std::size_t start = at;
        if (separator) {
            auto found = line.find(mark, at);
            if (found == std::string_view::npos) {
                done = true;
                return std::pair { start, line.size() };
            }
            at = found + mark.size();
            return std::pair { start, found };
        }
        while (at < line.size() && ascii::is_blank(line[at]))
            ++at;
        while (at < line.size() && !ascii::is_blank(line[at]))
            ++at;
        done = at >= line.size();
        return std::pair { start, at };
    }
};

std::size_t skip_blanks(std::string_view line, std::size_t at, std::size_t end)
{
    while (at < end && ascii::is_blank(line[at]))
        ++at;
    return at;
}

Fail invalid_key(std::string_view spec)
{
    return Fail::usage(fmt::format("sort: invalid key specification '{}'", spec));
}

// A position "F" or "F.C": the field and, after a full stop, the character.
struct Position {
    std::uint64_t field = 0;
    std::optional<std::uint64_t> character;
};

std::optional<Position> parse_position(std::string_view text)
{
    Position position;
    auto stop = text.find('.');
    auto field = parse_decimal(text.substr(0, stop));
    if (!field)
        return std::nullopt;
    position.field = *field;
    if (stop != std::string_view::npos) {
        auto character = parse_decimal(text.substr(stop + 1));
        if (!character)
            return std::nullopt;
        position.character = *character;
    }
    return position;
}

// The position and the modifier string of one part of a key specification.
std::pair<std::string_view, std::string_view> split_at_letter(std::string_view part)
{
    auto letter = std::ranges::find_if(part, [](char c) { return ascii::is_alpha(c); });
    auto at = static_cast<std::size_t>(letter - part.begin());
    return { part.substr(0, at), part.substr(at) };
}

} // namespace

bool Ordering::set(char letter)
{
    switch (letter) {
    case 'n': numeric = true; return true;
    case 'g': general_numeric = true; return true;
    case 'h': human_numeric = true; return true;
    case 'M': month = true; return true;
    case 'V': version = true; return true;
    case 'f': fold_case = true; return true;
    case 'b': ignore_blanks = true; return true;
    case 'd': dictionary = true; return true;
    case 'i': ignore_nonprinting = true; return true;
    case 'r': reverse = true; return true;
    default: return false;
    }
}

std::expected<Key, Fail> parse_key(std::string_view spec, const Ordering& global)
{
    // 1. The start part and, after the first comma, the end part.
    auto comma = spec.find(',');
    std::string_view start_part = spec.substr(0, comma);
    std::optional<std::string_view> end_part;
    if (comma != std::string_view::npos)
        end_part = spec.substr(comma + 1);

    // 2-3. The start position: a field from 1, and a character (0 accepted).
    Key key;
    auto [start_position, start_modifiers] = split_at_letter(start_part);
    auto start = parse_position(start_position);
    if (!start || start->field == 0)
        return std::unexpected(invalid_key(spec));
    key.start_field = start->field;
    key.start_char = start->character.value_or(1);

    // 4. The end position: 0 accepted for both numbers.
    std::string_view end_modifiers;
    if (end_part) {
        auto [end_position, modifiers] = split_at_letter(*end_part);
        auto end = parse_position(end_position);
        if (!end)
            return std::unexpected(invalid_key(spec));
        key.end_field = end->field;
        key.end_char = end->character;
        end_modifiers = modifiers;
    }

    // 5-6. The modifiers of both parts set the key's options.
    for (std::string_view modifiers : { start_modifiers, end_modifiers }) {
        for (std::size_t at = 0; at < modifiers.size(); ++at) {
            if (!key.options.set(modifiers[at])) {
                auto length = utf8::decode(modifiers, at, utf8::Replace::each_byte).length;
                return std::unexpected(Fail::usage(
                    fmt::format("sort: unknown key modifier '{}' in '{}'", modifiers.substr(at, length), spec)));
            }
        }
    }

    // 7. A key without an ordering of its own takes the global ones.
    const Ordering& own = key.options;
    bool ordered = own.numeric || own.general_numeric || own.human_numeric || own.month || own.version
        || own.fold_case || own.dictionary || own.ignore_nonprinting;
    if (!ordered) {
        bool reverse = own.reverse;
        bool blanks = own.ignore_blanks || global.ignore_blanks;
        key.options = global;
        key.options.reverse = reverse;
        key.options.ignore_blanks = blanks;
    }
    return key;
}

std::pair<std::size_t, std::size_t> key_bounds(std::string_view line, const Key& key,
    std::optional<char32_t> separator)
{
    bool blanks = key.options.ignore_blanks;

    // 1. One walk over the fields up to the later of the start and end fields.
    std::uint64_t end_field = key.end_field.value_or(0);
    std::uint64_t last = std::max(key.start_field, end_field);
    std::optional<std::pair<std::size_t, std::size_t>> start_field, end_bounds;
    FieldWalk walk(line, separator);
    for (std::uint64_t number = 1; number <= last; ++number) {
        auto field = walk.next();
        if (!field)
            break;
        if (number == key.start_field)
            start_field = field;
        if (number == end_field)
            end_bounds = field;
    }

    // 2. A start field past the last field gives the empty text.
    if (!start_field)
        return { line.size(), line.size() };

    // 3. The start: past the field's blanks under b, then C - 1 characters on.
    std::size_t start = blanks ? skip_blanks(line, start_field->first, start_field->second) : start_field->first;
    std::uint64_t skip = key.start_char == 0 ? 0 : key.start_char - 1;
    start = advance_chars(line, start, skip);

    // 4. The end: the end field's end, or C characters into it; the line's end when
    //    there is no end field, it is 0 or the line has fewer fields.
    std::size_t end = line.size();
    if (end_bounds) {
        end = end_bounds->second;
        if (key.end_char && *key.end_char > 0) {
            std::size_t from = blanks ? skip_blanks(line, end_bounds->first, end_bounds->second) : end_bounds->first;
            end = std::min(end, advance_chars(line, from, *key.end_char));
        }
    }

    // 5. A start past the end gives the empty text.
    return { std::min(start, end), end };
}

std::string key_text(std::string_view line, const Key& key, std::optional<char32_t> separator)
{
    auto [start, end] = key_bounds(line, key, separator);
    return std::string(line.substr(start, end - start));
}

std::string prepare(std::string_view text, const Ordering& options)
{
    // 1. b: leading spaces and tabs.
    if (options.ignore_blanks)
        text.remove_prefix(skip_blanks(text, 0, text.size()));

    // 2-3. d keeps letters, digits and blanks; i drops control characters.
    std::string kept;
    if (options.dictionary || options.ignore_nonprinting) {
        kept.reserve(text.size());
        utf8::for_each(text, [&](char32_t c, std::size_t at) {
            bool keep = true;
            if (options.dictionary)
                keep = is_alphanumeric(c) || c == ' ' || c == '\t';
            if (options.ignore_nonprinting && (c < 0x20 || (c >= 0x7F && c < 0xA0)))
                keep = false;
            if (keep)
                kept += text.substr(at, utf8::decode(text, at, utf8::Replace::each_byte).length);
        }, utf8::Replace::each_byte);
        text = kept;
    }

    // 4. f: upper case.
    if (options.fold_case)
        return upper_case(text);
    return std::string(text);
}

double numeric_value(std::string_view text)
{
    // Blanks, a sign, digits and commas, then a full stop and digits.
    text = utf8::trim_white_space_start(text);
    std::string number;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        number += text[at++];
    while (at < text.size() && (is_digit(text[at]) || text[at] == ',')) {
        if (text[at] != ',')
            number += text[at];
        ++at;
    }
    if (at < text.size() && text[at] == '.') {
        number += text[at++];
        while (at < text.size() && is_digit(text[at]))
            number += text[at++];
    }
    return read_decimal(number).value_or(0.0);
}

double human_value(std::string_view text)
{
    // The longest run of digits, signs and full stops, then a unit letter.
    text = utf8::trim_white_space_start(text);
    std::size_t at = 0;
    while (at < text.size() && (is_digit(text[at]) || text[at] == '+' || text[at] == '-' || text[at] == '.'))
        ++at;
    auto number = read_decimal(text.substr(0, at));
    double value = number ? *number : 0.0;
    double multiplier = 1;
    if (at < text.size()) {
        switch (text[at]) {
        case 'K':
        case 'k': multiplier = 0x1p10; break;
        case 'M': multiplier = 0x1p20; break;
        case 'G': multiplier = 0x1p30; break;
        case 'T': multiplier = 0x1p40; break;
        case 'P': multiplier = 0x1p50; break;
        case 'E': multiplier = 0x1p60; break;
        default: break;
        }
    }
    return value * multiplier;
}

int month_rank(std::string_view text)
{
    static constexpr std::string_view months[] = { "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP",
        "OCT", "NOV", "DEC" };
    text = utf8::trim_white_space_start(text);
    // Three characters decide the first three bytes of their upper case.
    std::string upper = upper_case(text.substr(0, advance_chars(text, 0, 3)));
    if (upper.size() < 3)
        return 0;
    for (std::size_t i = 0; i < std::size(months); ++i) {
        if (std::string_view(upper).substr(0, 3) == months[i])
            return static_cast<int>(i) + 1;
    }
    return 0;
}

double general_value(std::string_view text)
{
    text = utf8::trim_white_space(text);
    std::string lower = ascii::to_lower(text);
    std::string_view word = lower;
    bool negative = false;
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
        negative = word[0] == '-';
        word.remove_prefix(1);
    }
    if (word == "inf" || word == "infinity")
        return negative ? negative_infinity : std::numeric_limits<double>::infinity();
    // Not a number orders with the texts that are no number at all.
    if (word == "nan")
        return negative_infinity;
    return read_decimal(text).value_or(negative_infinity);
}

int compare_versions(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (true) {
        // 1. The ends.
        if (i >= a.size() && j >= b.size())
            return 0;
        if (i >= a.size())
            return -1;
        if (j >= b.size())
            return 1;

        // 2. Two digit runs compare by value: leading zeros dropped, longer greater.
        if (is_digit(a[i]) && is_digit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && is_digit(a[ei]))
                ++ei;
            while (ej < b.size() && is_digit(b[ej]))
                ++ej;
            std::string_view ra = a.substr(i, ei - i), rb = b.substr(j, ej - j);
            ra.remove_prefix(std::min(ra.find_first_not_of('0'), ra.size()));
            rb.remove_prefix(std::min(rb.find_first_not_of('0'), rb.size()));
            if (ra.size() != rb.size())
                return ra.size() < rb.size() ? -1 : 1;
            if (int c = sign_of(ra, rb); c != 0)
                return c;
            i = ei, j = ej;
            continue;
        }

        // 3. Other characters by code point.
        auto ca = utf8::decode(a, i, utf8::Replace::each_byte);
        auto cb = utf8::decode(b, j, utf8::Replace::each_byte);
        if (ca.code_point != cb.code_point)
            return ca.code_point < cb.code_point ? -1 : 1;
        i += ca.length, j += cb.length;
    }
}

int compare_with(std::string_view a, std::string_view b, const Ordering& options)
{
    // 1. The prepared texts; without d, i and f they are views of the originals.
    std::string prepared_a, prepared_b;
    if (options.dictionary || options.ignore_nonprinting || options.fold_case) {
        prepared_a = prepare(a, options);
        prepared_b = prepare(b, options);
        a = prepared_a;
        b = prepared_b;
    } else if (options.ignore_blanks) {
        a.remove_prefix(skip_blanks(a, 0, a.size()));
        b.remove_prefix(skip_blanks(b, 0, b.size()));
    }

    // 2-8. The first mode set decides; plain bytes without one.
    int result = 0;
    if (options.numeric)
        result = sign_of(numeric_value(a), numeric_value(b));
    else if (options.general_numeric)
        result = sign_of(general_value(a), general_value(b));
    else if (options.human_numeric)
        result = sign_of(human_value(a), human_value(b));
    else if (options.month)
        result = sign_of(static_cast<double>(month_rank(a)), static_cast<double>(month_rank(b)));
    else if (options.version)
        result = compare_versions(a, b);
    else
        result = sign_of(a, b);

    // 10. r reverses this comparison.
    return options.reverse ? -result : result;
}

int LineOrder::compare(std::string_view a, std::string_view b) const
{
    // 1. The first key that tells the lines apart decides.
    int result = 0;
    for (const Key& key : keys) {
        auto [sa, ea] = key_bounds(a, key, separator);
        auto [sb, eb] = key_bounds(b, key, separator);
        result = compare_with(a.substr(sa, ea - sa), b.substr(sb, eb - sb), key.options);
        if (result != 0)
            break;
    }

    // 2. Ties fall back to the whole lines, unless -s holds them equal.
    if (result == 0 && !(stable && !keys.empty()))
        result = compare_with(a, b, global);

    // 3. -r reverses the whole answer.
    return reverse ? -result : result;
}

} // namespace hv::commands::textutils
