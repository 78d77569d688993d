#include "hv/sheet/format.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "hv/base/ascii.hpp"
#include "hv/determinism/math.hpp"
#include "hv/determinism/significant.hpp"
#include "number_text.hpp"

namespace hv::sheet::format {

namespace {

using Kind = Tok::Kind;

constexpr std::array<std::string_view, 50> builtin_codes = {
    "General", "0", "0.00", "#,##0", "#,##0.00", "", "", "", "", "0%",
    "0.00%", "0.00E+00", "# ?/?", "# ??/??", "m/d/yyyy", "d-mmm-yy", "d-mmm", "mmm-yy", "h:mm AM/PM", "h:mm:ss AM/PM",
    "h:mm", "h:mm:ss", "m/d/yyyy h:mm", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "#,##0 ;(#,##0)", "#,##0 ;[Red](#,##0)", "#,##0.00;(#,##0.00)",
    "#,##0.00;[Red](#,##0.00)", "", "", "", "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", "mm:ss", "[h]:mm:ss", "mmss.0", "##0.0E+0", "@",
};

struct NamedColor {
    std::string_view name;
    Color color;
};

constexpr std::array<NamedColor, 8> colors = {{
    {"black", {0, 0, 0}},
    {"blue", {0, 0, 255}},
    {"cyan", {0, 255, 255}},
    {"green", {0, 128, 0}},
    {"magenta", {255, 0, 255}},
    {"red", {255, 0, 0}},
    {"white", {255, 255, 255}},
    {"yellow", {255, 255, 0}},
}};

constexpr std::array<std::string_view, 12> month_names = {
    "January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December",
};

constexpr std::array<std::string_view, 7> day_names = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
};

// The length of the UTF-8 character starting with this byte (1 for stray bytes).
std::size_t char_length(char c)
{
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0xF0)
        return 4;
    if (byte >= 0xE0)
        return 3;
    if (byte >= 0xC0)
        return 2;
    return 1;
}

bool is_date_letter(char c)
{
    char lower = ascii::to_lower(c);
    return lower == 'd' || lower == 'm' || lower == 'y' || lower == 'h' || lower == 's';
}

bool has(const std::vector<Tok>& tokens, Kind kind)
{
    return std::any_of(tokens.begin(), tokens.end(), [&](const Tok& t) { return t.kind == kind; });
}

bool shows_date(const std::vector<Tok>& tokens)
{
    return has(tokens, Kind::DatePart) || has(tokens, Kind::AmPm) || has(tokens, Kind::Elapsed);
}

// The General text of a value: the error's literal, or its text.
std::string general_text(const Value& value)
{
    if (auto* error = value.if_error())
        return std::string(error_literal(*error));
    return value.to_text().value_or(std::string());
}

double round_half_away(double x)
{
    return std::round(x);
}

// ---- dates and times ------------------------------------------------------------

struct Civil {
    std::int64_t year;
    int month;
    int day;
};

// The calendar date of a day serial of the 1900 system (0 is 1900-01-00, 60 the
// 1900-02-29 it keeps).
Civil civil(std::int64_t serial)
{
    if (serial == 0)
        return {1900, 1, 0};
    if (serial == 60)
        return {1900, 2, 29};
    if (serial < 60)
        return serial <= 31 ? Civil{1900, 1, static_cast<int>(serial)} : Civil{1900, 2, static_cast<int>(serial - 31)};
    // Days since 1970-01-01 to a proleptic Gregorian date.
    std::int64_t z = serial - 25569 + 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::string two_digits(std::int64_t n)
{
    std::string text = std::to_string(n);
    return text.size() < 2 ? "0" + text : text;
}

std::string format_date(double v, const std::vector<Tok>& tokens)
{
    // 1. Outside the calendar.
    if (!(v >= 0 && v < 2958466))
        return "##########";

    // 2. Calendar parts and the weekday.
    double floor_v = std::floor(v);
    auto serial = static_cast<std::int64_t>(floor_v);
    Civil date = civil(serial);
    int weekday = static_cast<int>(((serial - 1) % 7 + 7) % 7);

    // 3. Time of day.
    bool twelve_hour = has(tokens, Kind::AmPm);
    auto rounded = static_cast<std::int64_t>(round_half_away((v - floor_v) * 86400));
    std::int64_t seconds_of_day = std::clamp<std::int64_t>(rounded, 0, 86399);
    std::int64_t hour = seconds_of_day / 3600;
    std::int64_t minute = seconds_of_day / 60 % 60;
    std::int64_t second = seconds_of_day % 60;
    if (twelve_hour)
        hour = hour % 12 == 0 ? 12 : hour % 12;
    bool pm = rounded > 43199;

    // 4. Elapsed totals, 5. milliseconds.
    auto total_seconds = static_cast<std::int64_t>(round_half_away(v * 86400));
    auto millis = std::clamp<std::int64_t>(static_cast<std::int64_t>(round_half_away((v - floor_v) * 86400000)), 0, 86399999) % 1000;

    // Whether a run of one or two m at index i means minutes.
    auto minutes_at = [&](std::size_t i) {
        for (std::size_t j = i; j-- > 0;) {
            const Tok& t = tokens[j];
            if (t.kind == Kind::DatePart || t.kind == Kind::Elapsed) {
                if (t.text[0] == 'h')
                    return true;
                break;
            }
        }
        for (std::size_t j = i + 1; j < tokens.size(); ++j) {
            if (tokens[j].kind == Kind::DatePart)
                return tokens[j].text[0] == 's';
        }
        return false;
    };

    // 6. The tokens in order.
    std::string out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Tok& t = tokens[i];
        switch (t.kind) {
        case Kind::Literal: out += t.text; break;
        case Kind::Comma: out += ','; break;
        case Kind::Percent: out += '%'; break;
        case Kind::Point: {
            std::size_t zeros = 0;
            while (i + 1 + zeros < tokens.size() && tokens[i + 1 + zeros].kind == Kind::Digit && tokens[i + 1 + zeros].text == "0")
                ++zeros;
            out += '.';
            if (zeros > 0) {
                std::string ms = std::to_string(millis);
                ms.insert(0, 3 - ms.size(), '0');
                out += ms.substr(0, std::min<std::size_t>(zeros, 3));
            }
            break;
        }
        case Kind::AmPm: out += t.flag ? (pm ? "PM" : "AM") : (pm ? "P" : "A"); break;
        case Kind::Elapsed:
            out += std::to_string(t.text == "h" ? total_seconds / 3600 : t.text == "m" ? total_seconds / 60 : total_seconds);
            break;
        case Kind::DatePart: {
            std::size_t n = t.text.size();
            switch (t.text[0]) {
            case 'd':
                if (n == 1)
                    out += std::to_string(date.day);
                else if (n == 2)
                    out += two_digits(date.day);
                else
                    out += n == 3 ? day_names[weekday].substr(0, 3) : day_names[weekday];
                break;
            case 'm':
                if (n <= 2 && minutes_at(i))
                    out += n == 1 ? std::to_string(minute) : two_digits(minute);
                else if (n <= 2)
                    out += n == 1 ? std::to_string(date.month) : two_digits(date.month);
                else if (n == 3)
                    out += month_names[date.month - 1].substr(0, 3);
                else if (n == 5)
                    out += month_names[date.month - 1].substr(0, 1);
                else
                    out += month_names[date.month - 1];
                break;
            case 'y':
                out += n <= 2 ? two_digits(date.year % 100) : std::to_string(date.year);
                break;
            case 'h': out += n == 1 ? std::to_string(hour) : two_digits(hour); break;
            default: out += n == 1 ? std::to_string(second) : two_digits(second); break;
            }
            break;
        }
        default: break;
        }
    }
    return out;
}

// ---- numbers by placeholders ----------------------------------------------------

// The number laid out through the digit placeholders of a section (x not negative).
std::string layout_number(double x, const std::vector<Tok>& tokens)
{
    // 1. Each percent scales by 100.
    auto percents = std::count_if(tokens.begin(), tokens.end(), [](const Tok& t) { return t.kind == Kind::Percent; });
    if (percents > 0)
        x = x * math::pow(100, static_cast<double>(percents));

    // 2. Without placeholders only the literals and percent signs show.
    std::size_t first_digit = tokens.size();
    std::size_t last_digit = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Kind::Digit) {
            first_digit = std::min(first_digit, i);
            last_digit = i;
        }
    }
    if (first_digit == tokens.size()) {
        std::string out;
        for (const Tok& t : tokens) {
            if (t.kind == Kind::Literal)
                out += t.text;
            else if (t.kind == Kind::Percent)
                out += '%';
        }
        return out;
    }

    // 3. The integer part, scaling commas, grouping and decimals.
    auto find = [&](Kind kind) {
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (tokens[i].kind == kind)
                return i;
        }
        return tokens.size();
    };
    std::size_t point = find(Kind::Point);
    std::size_t exponent_at = find(Kind::Exponent);
    bool has_point = point < tokens.size();
    bool has_exponent = exponent_at < tokens.size();
    std::size_t integer_end; // one past the integer part
    std::size_t scaling = 0;
    std::size_t suffix_start;
    if (!has_point && !has_exponent) {
        integer_end = last_digit + 1;
        while (integer_end + scaling < tokens.size() && tokens[integer_end + scaling].kind == Kind::Comma)
            ++scaling;
        suffix_start = integer_end + scaling;
    } else {
        std::size_t boundary = has_point ? point : exponent_at;
        while (scaling < boundary && tokens[boundary - 1 - scaling].kind == Kind::Comma)
            ++scaling;
        integer_end = std::max(first_digit, boundary - scaling);
        suffix_start = last_digit + 1;
    }
    if (scaling > 0)
        x = x / math::pow(1000, static_cast<double>(scaling));
    bool grouping = false;
    std::size_t integer_placeholders = 0;
    std::size_t integer_zeros = 0;
    bool integer_hash = false;
    bool integer_literal = false;
    for (std::size_t i = first_digit; i < integer_end; ++i) {
        const Tok& t = tokens[i];
        grouping = grouping || t.kind == Kind::Comma;
        integer_literal = integer_literal || t.kind == Kind::Literal;
        if (t.kind == Kind::Digit) {
            ++integer_placeholders;
            integer_zeros += t.text == "0";
            integer_hash = integer_hash || t.text == "#";
        }
    }
    std::string decimal_placeholders;
    if (has_point) {
        for (std::size_t i = point + 1; i < std::min(tokens.size(), has_exponent && exponent_at > point ? exponent_at : tokens.size()); ++i) {
            if (tokens[i].kind == Kind::Digit)
                decimal_placeholders += tokens[i].text;
        }
    }
    auto decimals = static_cast<std::uint32_t>(decimal_placeholders.size());

    // 4. The exponent and the mantissa (its digits kept when they stand).
    std::string exponent_text;
    std::string digits;
    if (has_exponent) {
        std::size_t k = std::max<std::size_t>(integer_placeholders, 1);
        std::size_t exponent_digits = 0;
        for (std::size_t i = exponent_at + 1; i < tokens.size(); ++i)
            exponent_digits += tokens[i].kind == Kind::Digit;
        exponent_digits = std::max<std::size_t>(exponent_digits, 1);
        std::int64_t e = 0;
        if (x != 0) {
            double log = std::floor(math::log_base(x, 2.302585092994046, -2.170756223382249e-16));
            e = static_cast<std::int64_t>(std::clamp(log, double(std::numeric_limits<std::int32_t>::min()), double(std::numeric_limits<std::int32_t>::max())));
        }
        auto kk = static_cast<std::int64_t>(k);
        std::int64_t exponent = (k >= 2 && integer_hash) ? (e >= 0 ? e / kk : -((-e + kk - 1) / kk)) * kk : e - kk + 1;
        double mantissa = x / math::pow(10, static_cast<double>(exponent));
        if (k == 1) {
            digits = fixed(mantissa, decimals);
            if (digits.starts_with("10")) {
                mantissa = mantissa / 10;
                ++exponent;
                digits.clear();
            }
        }
        std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
        if (magnitude.size() < exponent_digits)
            magnitude.insert(0, exponent_digits - magnitude.size(), '0');
        exponent_text = "E";
        if (exponent < 0)
            exponent_text += '-';
        else if (tokens[exponent_at].flag)
            exponent_text += '+';
        exponent_text += magnitude;
        x = mantissa;
    }

    // 5. The digits.
    if (digits.empty())
        digits = fixed(x, decimals);
    std::size_t dot = digits.find('.');
    std::string integer_digits = digits.substr(0, dot);
    std::string decimal_digits = dot == std::string::npos ? std::string() : digits.substr(dot + 1);

    // 6. Trailing decimal zeros under "?" and "#".
    for (std::size_t i = decimal_digits.size(); i-- > 0;) {
        if (decimal_digits[i] != '0' || decimal_placeholders[i] == '0')
            break;
        if (decimal_placeholders[i] == '?')
            decimal_digits[i] = ' ';
        else
            decimal_digits.erase(i, 1);
    }

    // 7. Integer digits: a lone zero only under "0", zero padding, grouping.
    if (integer_digits == "0" && integer_zeros == 0)
        integer_digits.clear();
    if (integer_digits.size() < integer_zeros)
        integer_digits.insert(0, integer_zeros - integer_digits.size(), '0');
    if (grouping) {
        for (std::size_t i = integer_digits.size(); i > 3; i -= 3)
            integer_digits.insert(i - 3, 1, ',');
    }

    // 8. Prefix, and 13. the percent signs before the first placeholder.
    std::string out;
    for (std::size_t i = 0; i < first_digit; ++i) {
        if (tokens[i].kind == Kind::Percent)
            out.insert(out.begin(), '%');
    }
    for (std::size_t i = 0; i < first_digit; ++i) {
        if (tokens[i].kind == Kind::Literal)
            out += tokens[i].text;
    }

    // 9. The integer text, through the placeholders when literals stand among them.
    if (integer_literal && !grouping) {
        std::string padded = integer_digits;
        if (padded.size() < integer_placeholders)
            padded.insert(0, integer_placeholders - padded.size(), ' ');
        std::size_t overflow = padded.size() - integer_placeholders;
        std::string laid = padded.substr(0, overflow);
        std::size_t next = overflow;
        for (std::size_t i = first_digit; i < integer_end; ++i) {
            const Tok& t = tokens[i];
            if (t.kind == Kind::Literal) {
                laid += t.text;
            } else if (t.kind == Kind::Digit) {
                char c = padded[next++];
                if (c != ' ')
                    laid += c;
            }
        }
        out += ascii::trim_start(laid);
    } else {
        out += integer_digits;
    }

    // 10. The point and the decimals, 11. the exponent.
    if (has_point) {
        if (!decimal_digits.empty())
            out += "." + decimal_digits;
        else if (decimal_placeholders.empty())
            out += '.';
    }
    out += exponent_text;

    // 12. The suffix.
    for (std::size_t i = suffix_start; i < tokens.size(); ++i) {
        if (tokens[i].kind == Kind::Literal)
            out += tokens[i].text;
        else if (tokens[i].kind == Kind::Percent)
            out += '%';
    }
    return out;
}

// Whether a literal holding "/" stands between the first and the last placeholder: a
// fraction layout, which is not built, so the number shows its General text.
bool fraction_layout(const std::vector<Tok>& tokens)
{
    std::size_t first = tokens.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Kind::Digit) {
            first = std::min(first, i);
            last = i;
        }
    }
    for (std::size_t i = first; i < last; ++i) {
        if (tokens[i].kind == Kind::Literal && tokens[i].text.find('/') != std::string::npos)
            return true;
    }
    return false;
}

Shown format_number(double number, const std::vector<std::string_view>& codes)
{
    if (!std::isfinite(number))
        return {value::general(number), std::nullopt};
    if (number == 0)
        number = 0; // negative zero counts as zero

    // 1. The section serving the number.
    std::size_t index = 0;
    if (codes.size() == 2 && number < 0)
        index = 1;
    else if (codes.size() >= 3)
        index = number > 0 ? 0 : number < 0 ? 1 : 2;
    bool minus = number < 0 && index != 1;

    // 2. Its tokens and colour.
    Section section = tokenize(codes[index]);
    const auto& tokens = section.tokens;
    auto signed_text = [&](std::string text) { return minus ? "-" + text : text; };
    double magnitude = std::fabs(number);

    // 3. Text only: the number's own text.
    if (has(tokens, Kind::Text) && !has(tokens, Kind::Digit) && !has(tokens, Kind::General))
        return {value::general(number), section.color};

    // 4. Dates and times.
    if (shows_date(tokens))
        return {format_date(number, tokens), section.color};

    // 5. General inside a section.
    if (has(tokens, Kind::General)) {
        std::string out;
        for (const Tok& t : tokens) {
            if (t.kind == Kind::Literal)
                out += t.text;
            else if (t.kind == Kind::General)
                out += value::general(magnitude);
        }
        return {signed_text(out), section.color};
    }

    // 6. Placeholders.
    if (fraction_layout(tokens))
        return {signed_text(value::general(magnitude)), section.color};
    return {signed_text(layout_number(magnitude, tokens)), section.color};
}

// 15 significant digits of |x| and the decimal exponent of the first one; "0" and 0
// for zero.
std::pair<std::string, std::int64_t> significant_digits(double x)
{
    std::string text = math::format_significant(15, std::fabs(x));
    std::int64_t exponent = 0;
    if (std::size_t e = text.find('e'); e != std::string::npos) {
        std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
        text.resize(e);
    }
    std::size_t dot = text.find('.');
    std::int64_t before_point = static_cast<std::int64_t>(dot == std::string::npos ? text.size() : dot);
    if (dot != std::string::npos)
        text.erase(dot, 1);
    std::size_t zeros = text.find_first_not_of('0');
    if (zeros == std::string::npos)
        return {"0", 0};
    text.erase(0, zeros);
    return {text, before_point - 1 - static_cast<std::int64_t>(zeros) + exponent};
}

} // namespace

namespace {

// The sections as views into the code: every character but a splitting ";" stays.
std::vector<std::string_view> section_views(std::string_view code)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    bool quoted = false;
    bool bracketed = false;
    bool escaped = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (escaped) {
            escaped = false;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == '[' || c == ']') {
            if (!quoted)
                bracketed = c == '[';
        } else if (c == '\\') {
            escaped = !quoted;
        } else if (c == ';' && !quoted && !bracketed) {
            out.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(code.substr(start));
    return out;
}

} // namespace

std::vector<std::string> sections(std::string_view code)
{
    std::vector<std::string> out;
    for (std::string_view section : section_views(code))
        out.emplace_back(section);
    return out;
}

Section tokenize(std::string_view s)
{
    Section section;
    auto& tokens = section.tokens;
    tokens.reserve(s.size());
    auto literal = [&](std::string_view text) {
        if (!tokens.empty() && tokens.back().kind == Kind::Literal)
            tokens.back().text += text;
        else
            tokens.push_back({Kind::Literal, std::string(text), false});
    };
    std::size_t i = 0;
    while (i < s.size()) {
        // 1. General and the AM/PM markers, in any case.
        if (ascii::starts_with_ignoring_case(s.substr(i), "GENERAL")) {
            tokens.push_back({Kind::General, {}, false});
            i += 7;
            continue;
        }
        if (ascii::starts_with_ignoring_case(s.substr(i), "AM/PM")) {
            tokens.push_back({Kind::AmPm, {}, true});
            i += 5;
            continue;
        }
        if (ascii::starts_with_ignoring_case(s.substr(i), "A/P")) {
            tokens.push_back({Kind::AmPm, {}, false});
            i += 3;
            continue;
        }

        // 2. The character's meaning.
        char c = s[i];
        switch (c) {
        case '"': {
            std::size_t close = s.find('"', i + 1);
            std::size_t end = close == std::string_view::npos ? s.size() : close;
            literal(s.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? s.size() : close + 1;
            break;
        }
        case '\\':
            if (i + 1 < s.size()) {
                std::size_t length = std::min(char_length(s[i + 1]), s.size() - i - 1);
                literal(s.substr(i + 1, length));
                i += 1 + length;
            } else {
                i = s.size();
            }
            break;
        case '_':
        case '*':
            if (c == '_')
                literal(" ");
            i += 1;
            if (i < s.size())
                i += std::min(char_length(s[i]), s.size() - i);
            break;
        case '0':
        case '#':
        case '?':
            tokens.push_back({Kind::Digit, std::string(1, c), false});
            ++i;
            break;
        case '.': tokens.push_back({Kind::Point, {}, false}); ++i; break;
        case ',': tokens.push_back({Kind::Comma, {}, false}); ++i; break;
        case '%': tokens.push_back({Kind::Percent, {}, false}); ++i; break;
        case '@': tokens.push_back({Kind::Text, {}, false}); ++i; break;
        case '[': {
            std::size_t close = s.find(']', i + 1);
            std::size_t end = close == std::string_view::npos ? s.size() : close;
            std::string_view inside = s.substr(i + 1, end - i - 1);
            std::string lower = ascii::to_lower(inside);
            i = close == std::string_view::npos ? s.size() : close + 1;
            if (lower == "h" || lower == "hh" || lower == "m" || lower == "mm" || lower == "s" || lower == "ss") {
                tokens.push_back({Kind::Elapsed, std::string(1, lower[0]), false});
                break;
            }
            auto named = std::find_if(colors.begin(), colors.end(), [&](const NamedColor& n) { return n.name == lower; });
            if (named != colors.end()) {
                section.color = named->color;
                break;
            }
            if (inside.starts_with('$')) {
                std::string_view currency = inside.substr(1);
                literal(currency.substr(0, std::min(currency.find('-'), currency.size())));
            }
            break;
        }
        default:
            if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
                tokens.push_back({Kind::Exponent, {}, s[i + 1] == '+'});
                i += 2;
            } else if (is_date_letter(c)) {
                std::size_t end = i + 1;
                while (end < s.size() && ascii::to_lower(s[end]) == ascii::to_lower(c))
                    ++end;
                tokens.push_back({Kind::DatePart, ascii::to_lower(s.substr(i, end - i)), false});
                i = end;
            } else {
                std::size_t length = std::min(char_length(c), s.size() - i);
                literal(s.substr(i, length));
                i += length;
            }
            break;
        }
    }

    // 4. Empty literals go.
    std::erase_if(tokens, [](const Tok& t) { return t.kind == Kind::Literal && t.text.empty(); });
    return section;
}

std::optional<std::string_view> builtin(std::uint32_t id)
{
    if (id >= builtin_codes.size() || builtin_codes[id].empty())
        return std::nullopt;
    return builtin_codes[id];
}

std::optional<std::uint32_t> builtin_id(std::string_view code)
{
    for (std::uint32_t id = 0; id <= 48; ++id) {
        if (!builtin_codes[id].empty() && ascii::equal_ignoring_case(builtin_codes[id], code))
            return id;
    }
    if (code == "@")
        return 49;
    return std::nullopt;
}

bool is_date_format(std::string_view code)
{
    return shows_date(tokenize(section_views(code).front()).tokens);
}

Shown format(const Value& value, std::string_view code)
{
    // 1. The General format.
    if (code.empty() || ascii::equal_ignoring_case(code, "General"))
        return {general_text(value), std::nullopt};

    // 2. By the value's kind.
    std::vector<std::string_view> codes = section_views(code);
    if (auto* number = value.if_number())
        return format_number(*number, codes);
    auto* text = value.if_text();
    if (!text)
        return {general_text(value), std::nullopt};
    const std::string_view* chosen = nullptr;
    if (codes.size() >= 4) {
        chosen = &codes[3];
    } else {
        for (auto& section : codes) {
            if (section.find('@') != std::string_view::npos) {
                chosen = &section;
                break;
            }
        }
    }
    if (!chosen)
        return {*text, std::nullopt};
    Section section = tokenize(*chosen);
    std::string out;
    for (const Tok& t : section.tokens) {
        if (t.kind == Kind::Literal)
            out += t.text;
        else if (t.kind == Kind::Text)
            out += *text;
    }
    return {out, section.color};
}

std::string fixed(double x, std::uint32_t decimals)
{
    // 1. Fifteen significant digits and the exponent of the first.
    auto [digits, exponent] = significant_digits(x);
    std::int64_t n = decimals;

    // 2. The digits kept: those before the point and `decimals` after it.
    std::int64_t keep = exponent + 1 + n;
    std::string kept;
    if (keep > 0) {
        kept = digits.substr(0, static_cast<std::size_t>(std::min<std::int64_t>(keep, static_cast<std::int64_t>(digits.size()))));
        kept.resize(static_cast<std::size_t>(keep), '0');
    }

    // 3. Halves away from zero on the first dropped digit, carrying through nines.
    if (keep >= 0 && keep < static_cast<std::int64_t>(digits.size()) && digits[static_cast<std::size_t>(keep)] >= '5') {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }

    // 4. The kept digits count units of the last decimal: zeros in front up to one
    //    integer digit, 5. the integer digits without leading zeros, then the decimals.
    if (kept.size() < static_cast<std::size_t>(n) + 1)
        kept.insert(0, static_cast<std::size_t>(n) + 1 - kept.size(), '0');
    std::string integer = kept.substr(0, kept.size() - static_cast<std::size_t>(n));
    std::size_t nonzero = integer.find_first_not_of('0');
    integer = nonzero == std::string::npos ? "0" : integer.substr(nonzero);
    if (n == 0)
        return integer;
    return integer + "." + kept.substr(kept.size() - static_cast<std::size_t>(n));
}

double round_decimal(std::int32_t places, double x)
{
    // 1. Nothing to round.
    if (x == 0 || !std::isfinite(x))
        return x;
    double sign = std::signbit(x) ? -1.0 : 1.0;

    // 2. Decimal places.
    if (places >= 0) {
        auto read = read_decimal(fixed(x, static_cast<std::uint32_t>(std::min(places, 30))));
        return sign * read.value_or(0);
    }

    // 3. Tens, hundreds, ...: a power too large for a double leaves nothing.
    double p = math::pow(10, -static_cast<double>(places));
    if (!std::isfinite(p))
        return sign * 0.0;
    auto read = read_decimal(fixed(std::fabs(x) / p, 0));
    return sign * (p * read.value_or(0));
}

} // namespace hv::sheet::format
