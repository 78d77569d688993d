/*
 * Turns the arguments of SQL date and time functions into a Moment, a count of milliseconds on the
 * Julian day scale, and formats it as text. moment() reads the first argument through time_value
 * and passes the result through modifier once per further argument, in order. civil and
 * Moment::from_parts convert between a Moment and calendar parts. date, time, datetime and
 * strftime all start from moment(), and a nullopt at any step becomes their result. Calendar
 * arithmetic uses 128-bit integers and is clamped when it returns to 64 bits.
 */
#include "hv/sql/datetime.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"

namespace hv::sql::datetime {

namespace {

using Wide = __int128;

constexpr std::int64_t int_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int_min = std::numeric_limits<std::int64_t>::min();

// Clamps to the 64-bit range, so a result that is too large sticks at the limit instead of
// wrapping.
std::int64_t saturate(Wide v) { return v > int_max ? int_max : v < int_min ? int_min : static_cast<std::int64_t>(v); }

// A float times a count of milliseconds, rounded half away from zero and saturated
// (NaN reads as 0).
std::int64_t scaled(double x, double unit) { return *Value::real(std::round(x * unit)).to_i64(); }

std::int64_t add(std::int64_t a, std::int64_t b) { return saturate(Wide(a) + b); }

// Rounds toward minus infinity where C++ division rounds toward zero: -1 by 12 gives -1, not 0.
// Dates before an epoch depend on this, or their remainders would be negative.
Wide floor_div(Wide a, Wide b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// The calendar parts of a moment.
struct Civil {
    std::int64_t year;
    int month;
    int day;
    std::int64_t ms_of_day;
    std::int64_t days; // since 1970-01-01
};

// The day is floored, so ms_of_day is never negative: one millisecond before 1970 gives days -1
// and the last millisecond of that day. Worked for day 0: z is 719468, era 4, doe 135080, yoe 369,
// doy 306 and mp 10, which gives 1970-01-01.
Civil civil(Moment m)
{
    Wide since = Wide(m.ms) - unix_epoch;
    Wide days = floor_div(since, ms_per_day);
    std::int64_t tod = static_cast<std::int64_t>(since - days * ms_per_day);

    // Days to a proleptic Gregorian date, counting in 400-year eras from 0000-03-01.
    Wide z = days + 719468;
    Wide era = floor_div(z, 146097);
    Wide doe = z - era * 146097;
    Wide yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    Wide doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    Wide mp = (5 * doy + 2) / 153;
    int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // The internal year starts in March, so January and February belong to the next calendar year.
    Wide year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return { saturate(year), month, d, tod, saturate(days) };
}

// Reads exactly count digits and ignores what follows them, so callers check the next character
// themselves. Short text or a non-digit gives nullopt.
std::optional<std::int64_t> digits(std::string_view text, std::size_t count)
{
    if (text.size() < count)
        return std::nullopt;
    std::int64_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!ascii::is_digit(text[i]))
            return std::nullopt;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

std::string_view trim_space(std::string_view text) { return ascii::trim(text); }

// A zone suffix after a date or a time: its offset to UTC in milliseconds.
std::optional<std::int64_t> zone(std::string_view rest)
{
    rest = trim_space(rest);
    // Having no suffix means UTC, the same as Z.
    if (rest.empty() || rest == "Z" || rest == "z")
        return 0;
    if (rest[0] != '+' && rest[0] != '-')
        return std::nullopt;
    auto hms = parse_hms(rest.substr(1));
    // The offset must use up the rest of the text; anything left over makes the suffix invalid.
    if (!hms || hms->second != rest.size() - 1)
        return std::nullopt;
    // A zone ahead of UTC is subtracted: 12:00+02:00 gives -7,200,000 ms and so 10:00 UTC.
    return rest[0] == '+' ? -hms->first : hms->first;
}

// The raw number is kept beside the moment because "auto" and "unixepoch" read it again as
// seconds, which the converted moment no longer shows.
struct TimeValue {
    Moment moment;
    std::optional<double> number; // the value when it was numeric
};

// Tries the forms in turn and takes the first that fits. Text with dashes at positions 4 and 7 is
// settled as a date: if its parts are bad the result is nullopt, with no later attempt to read it
// as a number.
std::optional<TimeValue> time_value(const Value& v, std::int64_t now_us)
{
    // 2. Numbers are Julian day numbers.
    if (v.if_integer() || v.if_real()) {
        double x = *v.to_f64();
        return TimeValue { { scaled(x, ms_per_day) }, x };
    }

    // 3. Text, trimmed.
    std::string owned = v.to_text();
    std::string_view text = trim_space(owned);

    // 3.1 now.
    if (ascii::equal_ignoring_case(text, "now"))
        return TimeValue { { add(static_cast<std::int64_t>(floor_div(now_us, 1000)), unix_epoch) }, std::nullopt };

    // 3.2 A date, with an optional time and zone.
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        auto y = digits(text, 4);
        auto mo = digits(text.substr(5), 2);
        auto d = digits(text.substr(8), 2);
        // Days up to 31 pass for every month, and from_parts carries the excess over: 2023-02-31
        // becomes 2023-03-03.
        if (!y || !mo || !d || *mo < 1 || *mo > 12 || *d < 1 || *d > 31)
            return std::nullopt;
        std::string_view rest = text.substr(10);
        std::int64_t tod = 0;
        // If no time follows the T or space, rest is left whole for zone(), which trims it. That
        // is how "2024-01-01 +02:00" is accepted, while a stray T is refused.
        if (!rest.empty() && (rest[0] == 'T' || rest[0] == ' ')) {
            if (auto hms = parse_hms(rest.substr(1))) {
                tod = hms->first;
                rest = rest.substr(1 + hms->second);
            }
        }
        auto offset = zone(rest);
        if (!offset)
            return std::nullopt;
        return TimeValue { { add(Moment::from_parts(*y, *mo, *d, tod).ms, *offset) }, std::nullopt };
    }

    // 3.3 A time alone, on 2000-01-01.
    if (auto hms = parse_hms(text); hms && hms->second == text.size())
        return TimeValue { Moment::from_parts(2000, 1, 1, hms->first), std::nullopt };

    // 3.4 A number.
    if (auto n = exact_number(text)) {
        // Numeric text keeps its number too, so '1700000000' works with "unixepoch" just as the
        // integer does.
        double x = *n->to_f64();
        return TimeValue { { scaled(x, ms_per_day) }, x };
    }
    return std::nullopt;
}

// Whole units move the calendar month and the fraction is added as days: 1.5 months is one month
// and 15 days, 1.5 years is 12 months and 182.5 days. The day of the month is kept, so 2023-01-31
// plus one month overflows February and lands on 2023-03-03.
Moment add_months(Moment m, double n, double days_per_unit_fraction, std::int64_t months_per_unit)
{
    double whole = std::trunc(n);
    double fraction = n - whole;
    Civil c = civil(m);
    // Far beyond any calendar; keeps the arithmetic below in range.
    Wide months = static_cast<Wide>(std::clamp(whole, -1e15, 1e15)) * months_per_unit;
    // Counting months from 0 lets floor_div carry into the year: January minus one month is -1,
    // which gives year -1 and month 12.
    Wide month0 = Wide(c.month - 1) + months;
    Wide year = Wide(c.year) + floor_div(month0, 12);
    Wide month = month0 - floor_div(month0, 12) * 12 + 1;
    Moment moved = Moment::from_parts(saturate(year), static_cast<std::int64_t>(month), c.day, c.ms_of_day);
    // An infinite n leaves infinity minus infinity, which is NaN, as its fraction.
    if (!std::isfinite(fraction))
        fraction = 0;
    return { add(moved.ms, scaled(fraction * days_per_unit_fraction, ms_per_day)) };
}

// Expects mod trimmed and in lower case, as moment() passes it, since it is compared exactly.
// index is 0 for the first modifier, and tv is the original time value, not the running moment.
std::optional<Moment> modifier(Moment m, std::string_view mod, std::size_t index, const TimeValue& tv)
{
    if (mod == "utc" || mod == "localtime" || mod == "subsec" || mod == "subsecond")
        return m;
    if (mod == "auto" || mod == "unixepoch" || mod == "julianday") {
        // These reread the original number and would discard earlier shifts, so they are allowed
        // only as the first modifier.
        if (index != 0)
            return std::nullopt;
        if (mod == "auto") {
            // A number from 0 up to 5373484.5 stays a Julian day; others, such as 1700000000 or
            // -1, are read as seconds since 1970. A value that was not numeric is left alone.
            if (!tv.number || (*tv.number >= 0 && *tv.number < 5373484.5))
                return m;
            return Moment { add(scaled(*tv.number, 1000), unix_epoch) };
        }
        if (!tv.number)
            return std::nullopt;
        if (mod == "julianday")
            return m;
        return Moment { add(scaled(*tv.number, 1000), unix_epoch) };
    }
    if (mod.starts_with("start of ")) {
        Civil c = civil(m);
        std::string_view what = mod.substr(9);
        if (what == "day")
            return Moment { m.ms - c.ms_of_day };
        if (what == "month")
            return Moment::from_parts(c.year, c.month, 1, 0);
        if (what == "year")
            return Moment::from_parts(c.year, 1, 1, 0);
        return std::nullopt;
    }
    if (mod.starts_with("weekday ")) {
        std::string_view n = trim_space(mod.substr(8));
        // from_chars does not accept a leading plus sign.
        if (!n.empty() && n[0] == '+')
            n.remove_prefix(1);
        int w = 0;
        auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), w);
        // The whole text must be an integer from 0 to 6, so "2.0" and "7" are refused.
        if (n.empty() || ec != std::errc() || end != n.data() + n.size() || w < 0 || w > 6)
            return std::nullopt;
        Civil c = civil(m);
        // Sunday is 0, and day 0, 1970-01-01, was a Thursday, hence the 4. The second modulo keeps
        // days before 1970 in range: day -5 gives 6, a Saturday.
        std::int64_t today = ((c.days + 4) % 7 + 7) % 7;
        // Moves forward by 0 to 6 days and keeps the time of day: from Thursday (4) to Tuesday (2)
        // is (2 - 4 + 7) % 7 = 5 days, and a day that already matches stays.
        return Moment { add(m.ms, ((w - today + 7) % 7) * ms_per_day) };
    }

    // A number, white space and a unit.
    std::size_t split = std::string_view::npos;
    utf8::for_each(mod, [&](char32_t c, std::size_t at) {
        // Only the first white space splits; the test against npos keeps later ones from moving
        // it.
        if (split == std::string_view::npos && utf8::is_white_space(c))
            split = at;
    });
    if (split == std::string_view::npos)
        return std::nullopt;
    std::string_view number = mod.substr(0, split);
    while (!number.empty() && number[0] == '+')
        number.remove_prefix(1);
    double n = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    // The number must fill everything before the white space, so "1x days" is refused.
    if (number.empty() || end != number.data() + number.size())
        return std::nullopt;
    if (ec == std::errc::result_out_of_range)
        n = decimal_to_double(number).value_or(0.0); // the infinity or zero it stands for
    else if (ec != std::errc())
        return std::nullopt;
    std::string_view unit = trim_space(mod.substr(split));
    // Lets plural and singular units share the comparisons below.
    while (!unit.empty() && unit.back() == 's')
        unit.remove_suffix(1);
    // Days and smaller units have a fixed length, so fractions scale directly: 1.5 days is
    // 129,600,000 ms. Months and years vary in length and go through add_months.
    if (unit == "day")
        return Moment { add(m.ms, scaled(n, 86'400'000)) };
    if (unit == "hour")
        return Moment { add(m.ms, scaled(n, 3'600'000)) };
    if (unit == "minute")
        return Moment { add(m.ms, scaled(n, 60'000)) };
    if (unit == "second")
        return Moment { add(m.ms, scaled(n, 1000)) };
    if (unit == "month")
        return add_months(m, n, 30, 1);
    if (unit == "year")
        return add_months(m, n, 365, 12);
    return std::nullopt;
}

// Milliseconds are cut off, not rounded, so 59.999 seconds prints as 59.
std::string hms_text(std::int64_t tod)
{
    return fmt::format("{:02}:{:02}:{:02}", tod / 3'600'000, tod / 60'000 % 60, tod / 1000 % 60);
}

std::string year_text(std::int64_t year)
{
    // The sign is written outside the padding, since a width of 4 would count it: -5 gives -0005.
    // The unsigned subtraction also holds for the smallest 64-bit year.
    if (year < 0)
        return fmt::format("-{:04}", 0 - static_cast<std::uint64_t>(year));
    return fmt::format("{:04}", year);
}

} // namespace

// month must be 1 to 12, but day and ms_of_day may run past their usual range, as they are simply
// added. For 2000-01-01 the March-based year is 1999, so era is 4, yoe 399 and mp 10, and the day
// sum is 584388 + 145635 + 99 - 3 + 306 + 1 = 730426. The constant then moves it onto the Julian
// day scale.
Moment Moment::from_parts(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t ms_of_day)
{
    // 1. Years counted from March, in 400-year eras.
    Wide y = Wide(year) - (month <= 2 ? 1 : 0);
    Wide era = floor_div(y, 400);
    Wide yoe = y - 400 * era;

    // 2. March is month 0.
    Wide mp = (Wide(month) + 9) % 12;

    // 3. Days.
    Wide days = 146097 * era + 365 * yoe + yoe / 4 - yoe / 100 + (153 * mp + 2) / 5 + day;

    // 4. Milliseconds.
    return { saturate(days * ms_per_day + 148'704'638'400'000 + ms_of_day) };
}

// Returns the milliseconds together with the number of characters read, so that callers can parse
// a zone after the time or insist that nothing follows.
std::optional<std::pair<std::int64_t, std::size_t>> parse_hms(std::string_view text)
{
    // 1. HH:MM.
    auto hh = digits(text, 2);
    if (!hh || text.size() < 5 || text[2] != ':')
        return std::nullopt;
    auto mm = digits(text.substr(3), 2);
    if (!mm)
        return std::nullopt;
    std::size_t read = 5;
    std::int64_t ss = 0;
    std::int64_t fraction = 0;

    // 2. Seconds and a fraction.
    if (read < text.size() && text[read] == ':') {
        // The colon at index 5 proves there are at least 6 characters, so substr(6) can't throw;
        // at worst it is empty and digits fails.
        auto s = digits(text.substr(6), 2);
        if (!s)
            return std::nullopt;
        ss = *s;
        read = 8;
        if (read < text.size() && text[read] == '.') {
            std::size_t end = read + 1;
            while (end < text.size() && ascii::is_digit(text[end]))
                ++end;
            std::string decimal = "0." + std::string(text.substr(read + 1, end - read - 1));
            // Rounds to whole milliseconds, so .9996 becomes 1000 and carries into the next second
            // through the sum below.
            fraction = static_cast<std::int64_t>(std::round(decimal_to_double(decimal).value_or(0.0) * 1000));
            read = end;
        }
    }

    // 3. Range.
    if (*hh > 24 || *mm > 59 || ss * 1000 + fraction > 60'999)
        return std::nullopt;
    // Hour 24 and second 60 pass the test above, so the value can reach a full day or more; 24:00
    // gives 86,400,000, which from_parts turns into the next day's midnight.
    return std::pair { *hh * 3'600'000 + *mm * 60'000 + ss * 1000 + fraction, read };
}

// The first argument is the time value and the rest are modifiers, applied from left to right, so
// their order can change the result. No arguments means the current time, and a NULL anywhere
// gives nullopt before anything is parsed.
std::optional<Moment> moment(std::span<const Value> args, std::int64_t now_us)
{
    static const Value now = Value::text("now");
    for (const Value& v : args)
        if (v.is_null())
            return std::nullopt;
    auto tv = time_value(args.empty() ? now : args[0], now_us);
    if (!tv)
        return std::nullopt;
    Moment m = tv->moment;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string text = ascii::to_lower(trim_space(args[i].to_text()));
        // i - 1 makes the first modifier index 0, and tv stays that of the first argument
        // throughout.
        auto next = modifier(m, text, i - 1, *tv);
        if (!next)
            return std::nullopt;
        m = *next;
    }
    return m;
}

std::string ymd(Moment m)
{
    Civil c = civil(m);
    return fmt::format("{}-{:02}-{:02}", year_text(c.year), c.month, c.day);
}

std::optional<std::string> date(std::span<const Value> args, std::int64_t now_us)
{
    auto m = moment(args, now_us);
    if (!m)
        return std::nullopt;
    return ymd(*m);
}

std::optional<std::string> time(std::span<const Value> args, std::int64_t now_us)
{
    auto m = moment(args, now_us);
    if (!m)
        return std::nullopt;
    return hms_text(civil(*m).ms_of_day);
}

std::optional<std::string> datetime(std::span<const Value> args, std::int64_t now_us)
{
    auto m = moment(args, now_us);
    if (!m)
        return std::nullopt;
    return ymd(*m) + " " + hms_text(civil(*m).ms_of_day);
}

std::optional<std::string> strftime(std::span<const Value> args, std::int64_t now_us)
{
    // The format comes first and the rest goes to moment(), so a format alone formats the current
    // time.
    if (args.empty() || args[0].is_null())
        return std::nullopt;
    auto m = moment(args.subspan(1), now_us);
    if (!m)
        return std::nullopt;
    Civil c = civil(*m);
    std::int64_t hour = c.ms_of_day / 3'600'000;
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    std::int64_t hour12 = hour % 12 == 0 ? 12 : hour % 12;
    std::int64_t weekday = ((c.days + 4) % 7 + 7) % 7;
    // Days since 1 January, counted from 0; %j adds 1, while %U and %W use it as it is.
    std::int64_t yday = static_cast<std::int64_t>(
        floor_div(Wide(m->ms) - Moment::from_parts(c.year, 1, 1, 0).ms, ms_per_day));
    std::string format = args[0].to_text();
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        // A lone % at the end makes the whole result nullopt, as an unknown letter does below; no
        // partial text is returned.
        if (++i == format.size())
            return std::nullopt;
        switch (format[i]) {
        case 'd':
            out += fmt::format("{:02}", c.day);
            break;
        case 'e':
            out += fmt::format("{:2}", c.day);
            break;
        case 'f':
            out += fmt::format("{:02}.{:03}", c.ms_of_day / 1000 % 60, c.ms_of_day % 1000);
            break;
        case 'F':
            out += ymd(*m);
            break;
        case 'H':
            out += fmt::format("{:02}", hour);
            break;
        case 'I':
            out += fmt::format("{:02}", hour12);
            break;
        case 'j':
            out += fmt::format("{:03}", yday + 1);
            break;
        case 'J': {
            // A whole day number loses its ".0", so 2451545.0 prints as 2451545.
            std::string j = format_real(static_cast<double>(m->ms) / static_cast<double>(ms_per_day));
            if (j.ends_with(".0"))
                j.resize(j.size() - 2);
            out += j;
            break;
        }
        case 'k':
            out += fmt::format("{:2}", hour);
            break;
        case 'l':
            out += fmt::format("{:2}", hour12);
            break;
        case 'm':
            out += fmt::format("{:02}", c.month);
            break;
        case 'M':
            out += fmt::format("{:02}", c.ms_of_day / 60'000 % 60);
            break;
        case 'p':
            out += hour < 12 ? "AM" : "PM";
            break;
        case 'P':
            out += hour < 12 ? "am" : "pm";
            break;
        case 'R':
            out += hms_text(c.ms_of_day).substr(0, 5);
            break;
        case 's':
            // Floors, so 1.5 seconds before 1970 prints -2.
            out += fmt::format("{}", static_cast<std::int64_t>(floor_div(Wide(m->ms) - unix_epoch, 1000)));
            break;
        case 'S':
            out += fmt::format("{:02}", c.ms_of_day / 1000 % 60);
            break;
        case 'T':
            out += hms_text(c.ms_of_day);
            break;
        case 'u':
            out += fmt::format("{}", weekday == 0 ? 7 : weekday);
            break;
        case 'U':
            // Weeks start on Sunday, and days before the first Sunday are week 00. If 1 January is
            // a Saturday, it gives (0 + 7 - 6) / 7 = 0 and the next day (1 + 7 - 0) / 7 = 1.
            out += fmt::format("{:02}", (yday + 7 - weekday) / 7);
            break;
        case 'w':
            out += fmt::format("{}", weekday);
            break;
        case 'W':
            // The same count with weeks starting on Monday: (weekday + 6) % 7 renumbers Monday to
            // 0 and Sunday to 6.
            out += fmt::format("{:02}", (yday + 7 - (weekday + 6) % 7) / 7);
            break;
        case 'Y':
            out += fmt::format("{:04}", c.year);
            break;
        case '%':
            out += '%';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace hv::sql::datetime
