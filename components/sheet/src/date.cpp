/*
 * Reads typed dates and times into serial numbers, where the whole part counts days and the
 * fraction is the time of day. parse_datetime is the widest entry: it tries a date with a time,
 * then a date, then a time, and pairs the number with a matching display format. parse_date
 * recognises the written forms and sends their parts through widen and checked_date to serial,
 * which does the calendar arithmetic. The checks on text are strict, while serial itself folds
 * surplus months and days into the neighbouring ones.
 */
#include "hv/sheet/date.hpp"

#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"

namespace hv::sheet::date {

namespace {

// The serial of 9999-12-31.
constexpr double last_serial = 2958465;

// The text cut at every occurrence of the separator.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    // The parts are views into the text. Separators side by side give an empty part, and an empty
    // text gives one empty part, so callers can rely on the count alone.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// One to four ASCII digits, nothing else.
std::optional<int> numeric_part(std::string_view text)
{
    // Four digits at most also keep the value from overflowing.
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (!ascii::is_digit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A year of one or two characters: below 30 in the 2000s, else in the 1900s.
int widen(int year, std::size_t length)
{
    // The length decides, not the value: "25" becomes 2025 and "30" becomes 1930, but "0025" stays
    // 25 and is later refused by checked_date.
    if (length > 2)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

// The serial of a checked date (1900 to 9999, a real day of the month).
std::optional<double> checked_date(int year, int month, int day)
{
    // The month is tested before days_in_month is asked, because that function answers 31 for a
    // month out of range. 1900 is no leap year there, so a typed 2/29/1900 is refused although
    // serial has a number for that day.
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
        return std::nullopt;
    return serial(year, month, day);
}

std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    // C++ division truncates towards zero; rounding down is needed for negative values. -1 / 12
    // gives 0 with a remainder, which is corrected to -1, the year before.
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// A decimal number of ASCII digits and points only.
std::optional<double> time_part(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    for (char c : text) {
        if (!ascii::is_digit(c) && c != '.')
            return std::nullopt;
    }
    double value = 0;
    // The fixed format takes no exponent, and the end test refuses a second point as in "1.2.3".
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

bool leap(std::int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int days_in_month(std::int64_t year, std::int64_t month)
{
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    case 2: return leap(year) ? 29 : 28;
    default: return 31;
    }
}

std::optional<double> serial(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // 1. Surplus months into the year.
    std::int64_t months;
    // Month 14 of 2023 is 2023 * 12 + 13 = 24289 months, which folds to year 2024 and month_index
    // 1, February. Month 0 becomes December of the year before. Arithmetic that overflows gives
    // none.
    std::int64_t month_offset;
    if (__builtin_sub_overflow(month, 1, &month_offset) || __builtin_mul_overflow(year, 12, &months)
        || __builtin_add_overflow(months, month_offset, &months))
        return std::nullopt;
    std::int64_t folded_year = floor_div(months, 12);
    std::int64_t month_index = months - folded_year * 12; // 0 for January

    // 4. The day the system keeps.
    if (day == 29 && folded_year == 1900 && month_index == 1)
        return 60.0;

    // 2. Days of the proleptic Gregorian calendar in March-based years.
    std::int64_t y = folded_year - (month_index < 2 ? 1 : 0);
    // With the year starting in March, the leap day comes last and does not shift the other
    // months. (153 * mp + 2) / 5 is then the number of days before the month: 0 for March, 31 for
    // April, 61 for May.
    std::int64_t mp = (month_index + 10) % 12; // 0 for March, 11 for February
    std::int64_t era = floor_div(y, 400);
    std::int64_t yoe = y - era * 400;
    // For 2024-03-01 the era is 5 and yoe is 24: 730485 + 8766 + 1 = 739252, and less 693900 that
    // is serial 45352. The day is added unchecked, so January 32 comes out as February 1.
    std::int64_t days;
    if (__builtin_mul_overflow(era, 146097, &days)
        || __builtin_add_overflow(days, (153 * mp + 2) / 5 + yoe * 365 + yoe / 4 - yoe / 100, &days)
        || __builtin_add_overflow(days, day, &days))
        return std::nullopt;

    // 3. Serials from 1899-12-30, one less before 1900-03-01.
    std::int64_t h;
    if (__builtin_sub_overflow(days, 693900, &h))
        return std::nullopt;
    // The step down leaves 60 free for the kept 1900-02-29: February 28 comes to 60 and becomes
    // 59, while March 1 is 61 and stays.
    if (h < 61)
        --h;

    // 5. Only the serials of real dates.
    if (h < 0 || h > static_cast<std::int64_t>(last_serial))
        return std::nullopt;
    return static_cast<double>(h);
}

std::optional<int> month_named(std::string_view text)
{
    static constexpr std::array<std::string_view, 12> names = {
        "january", "february", "march", "april", "may", "june",
        "july", "august", "september", "october", "november", "december",
    };
    if (text.size() < 3)
        return std::nullopt;
    std::string lower = ascii::to_lower(text);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first three letters tell the months apart and the length sets the upper limit, so
        // "Sept" is 9 but "mayo" is no month.
        if (lower.size() <= names[i].size() && lower.compare(0, 3, names[i], 0, 3) == 0)
            return static_cast<int>(i) + 1;
    }
    return std::nullopt;
}

std::optional<double> parse_date(std::string_view text)
{
    // 1. Year-month-day, or day-month name-year, between dashes.
    auto dashed = split(text, '-');
    if (dashed.size() == 3) {
        // Four digits in front settle the form: from here a bad month or day gives none instead of
        // trying the other forms.
        if (dashed[0].size() == 4 && numeric_part(dashed[0])) {
            auto year = numeric_part(dashed[0]);
            auto month = numeric_part(dashed[1]);
            auto day = numeric_part(dashed[2]);
            if (!month || !day)
                return std::nullopt;
            return checked_date(*year, *month, *day);
        }
        // "5-Mar-24" is read here as 2024-03-05. If a part does not fit, the text goes on to the
        // forms below.
        auto day = numeric_part(dashed[0]);
        auto month = month_named(dashed[1]);
        auto year = numeric_part(dashed[2]);
        if (day && month && year)
            return checked_date(widen(*year, dashed[2].size()), *month, *day);
    }

    // 2. Month/day/year.
    auto slashed = split(text, '/');
    if (slashed.size() == 3) {
        auto month = numeric_part(slashed[0]);
        auto day = numeric_part(slashed[1]);
        auto year = numeric_part(slashed[2]);
        if (!month || !day || !year)
            return std::nullopt;
        return checked_date(widen(*year, slashed[2].size()), *month, *day);
    }

    // 3. Month name, day and year as words.
    std::vector<std::string_view> words;
    std::size_t start = 0;
    // The loop runs one step past the end so that the last word is closed too. Runs of commas and
    // blanks make no empty words.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ',' || text[i] == ' ') {
            if (i > start)
                words.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (words.size() != 3)
        return std::nullopt;
    auto month = month_named(words[0]);
    auto day = numeric_part(words[1]);
    auto year = numeric_part(words[2]);
    if (!month || !day || !year)
        return std::nullopt;
    // The year is not widened in this form, so "Mar 5, 24" is refused as year 24.
    return checked_date(*year, *month, *day);
}

std::optional<double> parse_time(std::string_view text)
{
    // 1. An AM or PM suffix, then the rest trimmed.
    std::string upper = ascii::to_upper(text);
    // A view into the upper-cased copy, which has to live as long as rest and the parts cut from
    // it.
    std::string_view rest = upper;
    enum class Half { None, Am, Pm } half = Half::None;
    if (rest.size() >= 2 && (rest.ends_with("AM") || rest.ends_with("PM"))) {
        half = rest.ends_with("AM") ? Half::Am : Half::Pm;
        rest = utf8::trim_white_space(rest.substr(0, rest.size() - 2));
    }

    // 2. Hours, minutes and perhaps seconds.
    auto parts = split(rest, ':');
    if (parts.size() != 2 && parts.size() != 3)
        return std::nullopt;
    auto hours = time_part(parts[0]);
    auto minutes = time_part(parts[1]);
    auto seconds = parts.size() == 3 ? time_part(parts[2]) : std::optional<double>(0.0);
    if (!hours || !minutes || !seconds)
        return std::nullopt;

    // 3. Minutes and seconds below 60.
    if (*minutes >= 60 || *seconds >= 60)
        return std::nullopt;

    // 4. The hour on the 24-hour clock.
    double hour = *hours;
    // 12 AM is hour 0 and 12 PM stays 12; "1:30 PM" becomes 13:30, which is 48600 / 86400 =
    // 0.5625. With a suffix, hours such as 0 or 13 are refused.
    if (half == Half::Am) {
        if (hour == 12)
            hour = 0;
        else if (hour < 1 || hour > 12)
            return std::nullopt;
    } else if (half == Half::Pm) {
        if (hour >= 1 && hour < 12)
            hour += 12;
        else if (hour != 12)
            return std::nullopt;
    }
    if (hour >= 24)
        return std::nullopt;

    // 5. The fraction of the day.
    return (*seconds + *minutes * 60 + hour * 3600) / 86400;
}

std::optional<std::pair<double, std::string_view>> parse_datetime(std::string_view text)
{
    // 1. A date and a time, split at the first blank.
    text = utf8::trim_white_space(text);
    if (std::size_t blank = text.find(' '); blank != std::string_view::npos) {
        // Both halves must be readable. "Mar 5, 2024" and "1:30 PM" also contain a blank, fail
        // here and are read whole by the steps below.
        auto day = parse_date(text.substr(0, blank));
        auto time = parse_time(utf8::trim_white_space(text.substr(blank + 1)));
        if (day && time)
            return std::pair(*day + *time, std::string_view("m/d/yyyy h:mm"));
    }

    // 2. A date alone.
    if (auto day = parse_date(text))
        return std::pair(*day, std::string_view("m/d/yyyy"));

    // 3. A time alone.
    if (auto time = parse_time(text)) {
        // time_part admits only digits and points, so a time that ends in M must have had its AM
        // or PM.
        if (!text.empty() && (text.back() == 'M' || text.back() == 'm'))
            return std::pair(*time, std::string_view("h:mm AM/PM"));
        std::size_t colons = 0;
        for (char c : text)
            colons += c == ':';
        return std::pair(*time, std::string_view(colons == 2 ? "h:mm:ss" : "h:mm"));
    }
    return std::nullopt;
}

} // namespace hv::sheet::date
