// Date and time functions over serial day numbers. NOW and TODAY read the workbook's
// clock, never the host's. Working days are counted by whole weeks and a sorted list of
// distinct holidays, so spans of any length in the serial range cost the same.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "function_families.hpp"
#include "hv/base/ascii.hpp"
#include "hv/sheet/date.hpp"
#include "saturate.hpp"

namespace hv::sheet::functions {

namespace {

// The serial of 9999-12-31, the last day ymd_of can name. Tests on unrounded serials compare
// against last_serial + 1 with a strict less-than, so a time of day on that final date still
// passes.
constexpr std::int64_t last_serial = 2958465;
// Microseconds in a day, 24 * 3600 * 1000000, used by clock() to split the workbook's clock into
// day and time.
constexpr std::int64_t day_us = 86400000000;

Operand error(ErrorKind kind)
{
    return Operand::error(kind);
}

Operand number(double x)
{
    return Value::number(x);
}

// Division rounded toward minus infinity, for b other than 0. The built-in operator truncates
// toward zero, which would put values before a zero point into the wrong block: floor_div(-1, 12)
// has q = 0 and remainder -1, the signs differ, and the result is -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The weekday index, 0 for Sunday to 6 for Saturday, of any whole serial.
std::int64_t weekday_index(double serial)
{
    // The remainder of an infinity is NaN, and casting NaN to an integer is undefined, so
    // non-finite serials count as index 0.
    if (!std::isfinite(serial))
        return 0;
    // Serial 1 is a Sunday and gives 0. fmod keeps the sign of its dividend, so serial 0 gives -1
    // and needs the 7 added to become 6, Saturday. The reduction happens in double, so a huge
    // serial is cut to a small number before the cast.
    double r = std::fmod(std::floor(serial) - 1, 7);
    return std::int64_t(r < 0 ? r + 7 : r);
}

// Argument i converted by serial_of with its fraction kept; callers that need a whole day round it
// down themselves.
std::expected<double, ErrorKind> serial_arg(const Args& args, std::size_t i)
{
    return serial_of(args.value(i));
}

// Working days in [0, x] of the plain calendar (no holidays), for x >= -1. Serial 0 is a
// Saturday, so every block of seven from 0 holds Saturday, Sunday, then five workdays.
std::int64_t weekdays_through(std::int64_t x)
{
    // n counts the days 0 to x. For x = 8, n is 9: one full block gives 5, and the remainder 2 is
    // Saturday and Sunday, so max(0, 0) adds nothing. For x = -1, n is 0 and so is the result,
    // which lets workdays() pass a - 1 when a is 0.
    std::int64_t n = x + 1;
    return 5 * (n / 7) + std::max<std::int64_t>(0, n % 7 - 2);
}

// The distinct holidays that fall on weekdays, ascending.
struct Holidays {
    // Must stay sorted, free of duplicates and free of weekend days. workdays() finds its bounds
    // by binary search and subtracts one day per entry from a count that already leaves weekends
    // out.
    std::vector<std::int64_t> days;

    // Working days in [a, b] (a <= b, both in the serial range).
    std::int64_t workdays(std::int64_t a, std::int64_t b) const
    {
        // lower_bound keeps a holiday that falls on a, and upper_bound one that falls on b, so hi
        // - lo covers the span with both ends included.
        auto lo = std::lower_bound(days.begin(), days.end(), a);
        auto hi = std::upper_bound(days.begin(), days.end(), b);
        return weekdays_through(b) - weekdays_through(a - 1) - (hi - lo);
    }
};

// The holiday list of argument 2 (none when absent or omitted): numbers, readable texts,
// booleans and empties, each rounded down; errors and unreadable texts skipped.
Holidays holidays_of(const Args& args)
{
    Holidays out;
    if (args.absent(2) || args.omitted(2))
        return out;
    for (const Value& v : args.grid(2).values) {
        if (v.if_error())
            continue;
        auto s = serial_of(v);
        // Written as a negated range test so that NaN fails it as well; whatever passes can be
        // cast to an integer.
        if (!s || !(*s >= 0 && *s < double(last_serial + 1)))
            continue; // never inside a span
        std::int64_t day = std::int64_t(std::floor(*s));
        std::int64_t w = weekday_index(double(day));
        // A holiday on a weekend is dropped, since weekdays_through never counted that day and
        // subtracting it would take it off twice.
        if (w != 0 && w != 6)
            out.days.push_back(day);
    }
    // Sorting has to come first: unique removes only neighbouring duplicates, and the binary
    // searches in workdays() need ascending order.
    std::sort(out.days.begin(), out.days.end());
    out.days.erase(std::unique(out.days.begin(), out.days.end()), out.days.end());
    return out;
}

// A whole day of the serial range, or "#NUM!".
std::expected<std::int64_t, ErrorKind> day_in_range(double serial)
{
    double f = std::floor(serial);
    // NaN fails both comparisons, so the negated form rejects it along with infinities and
    // out-of-range days before the cast below.
    if (!(f >= 0 && f <= double(last_serial)))
        return std::unexpected(ErrorKind::Num);
    return std::int64_t(f);
}

// Part 0 is the year, 1 the month, anything else the day. The range check is ymd_of's, so a serial
// outside the calendar gives "#NUM!".
Operand part_of_date(const Args& args, int part)
{
    auto s = serial_arg(args, 0);
    if (!s)
        return error(s.error());
    auto ymd = ymd_of(*s);
    if (!ymd)
        return error(ymd.error());
    return number(part == 0 ? double(ymd->year) : part == 1 ? double(ymd->month) : double(ymd->day));
}

// Part 0 is the hour, 1 the minute, anything else the second. Only the fraction above the floor
// matters and there is no range check, so -0.25 reads as 0.75, which is 64800 seconds or 18:00.
Operand part_of_time(const Args& args, int part)
{
    auto s = serial_arg(args, 0);
    if (!s)
        return error(s.error());
    // Rounding to the nearest second absorbs the error of binary fractions. A fraction within half
    // a second of midnight rounds to 86400, and the clamp below holds it at 23:59:59 so that the
    // hour cannot become 24.
    double seconds = std::round((*s - std::floor(*s)) * 86400);
    seconds = std::isnan(seconds) ? 0 : std::clamp(seconds, 0.0, 86399.0); // NaN: a stored NaN cell
    auto whole = std::int64_t(seconds);
    return number(double(part == 0 ? whole / 3600 : part == 1 ? whole / 60 % 60 : whole % 60));
}

// Moves a date by whole months, either keeping its day of the month or going to the month's last
// day. The time of day is lost because the result is rebuilt from year, month and day.
Operand month_shift(const Args& args, bool end_of_month)
{
    auto s = serial_arg(args, 0);
    auto months = args.num(1);
    if (!s)
        return error(s.error());
    if (!months)
        return error(months.error());
    auto ymd = ymd_of(*s);
    if (!ymd)
        return error(ymd.error());
    // Months are counted from year 0 with January as 0, so a shift is one addition. The month
    // argument may be saturated to the limits of the integer type, hence the overflow checks.
    std::int64_t total = 0;
    if (__builtin_mul_overflow(ymd->year, 12, &total) || __builtin_add_overflow(total, std::int64_t(ymd->month) - 1, &total)
        || __builtin_add_overflow(total, saturate_to_i64(*months), &total))
        return error(ErrorKind::Num);
    // January 2024 shifted by -1 gives 24287, which splits into year 2023 and remainder 11, so
    // month 12. Rounding down keeps the remainder in 0 to 11 even for a negative total.
    std::int64_t year = floor_div(total, 12);
    std::int64_t month = total - year * 12 + 1;
    std::int64_t length = date::days_in_month(year, month);
    // A day the target month lacks becomes that month's last: January 31, 2023 plus one month is
    // February 28.
    std::int64_t day = end_of_month ? length : std::min<std::int64_t>(ymd->day, length);
    auto result = date::serial(year, month, day);
    return result ? number(*result) : error(ErrorKind::Num);
}

// Arguments 0 to 2 as numbers, all read before the first error is reported.
std::expected<std::array<double, 3>, ErrorKind> three_numbers(const Args& args)
{
    std::array<std::expected<double, ErrorKind>, 3> read {args.num(0), args.num(1), args.num(2)};
    for (const auto& x : read) {
        if (!x)
            return std::unexpected(x.error());
    }
    return std::array<double, 3> {*read[0], *read[1], *read[2]};
}

// WEEKDAY's and WEEKNUM's serial and truncated type (default 1), both read first.
std::expected<std::pair<double, std::int64_t>, ErrorKind> serial_and_type(const Args& args)
{
    auto s = serial_arg(args, 0);
    auto type = args.num_or(1, 1);
    // The serial's error takes precedence over the type's.
    if (!s)
        return std::unexpected(s.error());
    if (!type)
        return std::unexpected(type.error());
    return std::pair {*s, saturate_to_i64(*type)};
}

// Splits the microsecond clock into whole days and a remainder; 25569 is the serial of 1970-01-01,
// where the clock starts. Rounding down keeps r in [0, day_us) for earlier moments too: -1 gives q
// = -1 and r = day_us - 1, the last microsecond of day 25568.
Operand clock(const Args& args, bool with_time)
{
    std::int64_t now = args.eval().book.now_us;
    std::int64_t q = floor_div(now, day_us);
    std::int64_t r = now - q * day_us;
    double day = 25569 + double(q);
    return number(with_time ? day + double(r) / double(day_us) : day);
}

// DATEVALUE takes the whole part of the parsed serial and TIMEVALUE the fraction, so a text
// holding both date and time works for either.
Operand text_to_serial(const Args& args, bool time_part)
{
    auto text = args.text(0);
    if (!text)
        return error(text.error());
    auto read = date::parse_datetime(*text);
    if (!read)
        return error(ErrorKind::Value);
    double f = std::floor(read->first);
    return number(time_part ? read->first - f : f);
}

} // namespace

// Converts a value by its kind. Text is tried as a date or time before it is tried as a plain
// number, so a text that both parsers accept counts as a date. No range is checked here; ymd_of
// and day_in_range do that.
std::expected<double, ErrorKind> serial_of(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Number: return *v.if_number();
    case Value::Kind::Bool: return *v.if_bool() ? 1.0 : 0.0;
    case Value::Kind::Empty: return 0.0;
    case Value::Kind::Error: return std::unexpected(*v.if_error());
    case Value::Kind::Text: break;
    }
    if (auto d = date::parse_datetime(*v.if_text()))
        return d->first;
    if (auto x = value::parse_number_text(*v.if_text()))
        return *x;
    return std::unexpected(ErrorKind::Value);
}

std::expected<Ymd, ErrorKind> ymd_of(double serial)
{
    // The negated test also turns away NaN, which must not reach the integer cast.
    if (!(serial >= 0 && serial < double(last_serial + 1)))
        return std::unexpected(ErrorKind::Num);
    auto s = std::int64_t(std::floor(serial));
    // Serials 0 and 60 are answered here because neither is a real Gregorian date: day 0 of
    // January 1900 and February 29, 1900. The arithmetic below cannot produce them.
    if (s == 0)
        return Ymd {1900, 1, 0};
    if (s == 60)
        return Ymd {1900, 2, 29};
    // Days from 1970-01-01 (serial 25569; one more before the kept 1900-02-29), then
    // the civil date of the proleptic Gregorian calendar in March-based eras.
    std::int64_t z = s - (s < 60 ? 25568 : 25569) + 719468;
    // An era is 400 years or 146097 days, after which the calendar repeats. The added 719468 moves
    // day zero from 1970-01-01 to March 1 of year 0. Serial 25569 gives z = 719468, era 4 and
    // day-of-era 135080.
    std::int64_t era = floor_div(z, 146097);
    std::int64_t doe = z - era * 146097;
    // The corrections remove the leap days before dividing by 365. For 135080 this is (135080 - 92
    // + 3 - 0) / 365 = 369, and the day of the year below becomes 306, counted from March 1.
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Starting the year in March puts the leap day last, so month lengths follow a fixed pattern
    // of 153 days per five months. Day 306 gives mp = 10, day 1 and month 1.
    std::int64_t mp = (5 * doy + 2) / 153;
    std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so they add one: 369 + 1600 + 1
    // = 1970.
    std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return Ymd {year, std::uint32_t(month), std::uint32_t(day)};
}

// Tests one day against an unsorted list by linear search. The holidays must already be whole
// serials, because only the tested serial is rounded down before the exact comparison. A
// non-finite serial has weekday index 0 and so is no workday.
bool is_workday(std::span<const double> holidays, double serial)
{
    std::int64_t w = weekday_index(serial);
    if (w == 0 || w == 6)
        return false;
    double day = std::floor(serial);
    return std::find(holidays.begin(), holidays.end(), day) == holidays.end();
}

Operand f_date(const Args& args)
{
    auto parts = three_numbers(args);
    if (!parts)
        return error(parts.error());
    auto [y, m, d] = *parts;
    std::int64_t year = saturate_to_i64(y);
    // Years 0 to 1899 are offsets from 1900, so 99 means 1999 and 1899 means 3799; from 1900 on a
    // year stands for itself.
    if (year >= 0 && year <= 1899)
        year += 1900;
    auto s = date::serial(year, saturate_to_i64(m), saturate_to_i64(d));
    return s ? number(*s) : error(ErrorKind::Num);
}

Operand f_time(const Args& args)
{
    auto parts = three_numbers(args);
    if (!parts)
        return error(parts.error());
    auto [h, m, s] = *parts;
    // Each part is truncated on its own, and only the total must not be negative: 1 hour and -30
    // minutes is 1800 seconds and valid.
    double total = std::trunc(h) * 3600 + std::trunc(m) * 60 + std::trunc(s);
    if (total < 0)
        return error(ErrorKind::Num);
    // Whole days are dropped: 25 hours is 90000 seconds, leaves 3600 and gives 1/24.
    return number(std::fmod(total, 86400) / 86400);
}

Operand f_datevalue(const Args& args) { return text_to_serial(args, false); }
Operand f_timevalue(const Args& args) { return text_to_serial(args, true); }
Operand f_year(const Args& args) { return part_of_date(args, 0); }
Operand f_month(const Args& args) { return part_of_date(args, 1); }
Operand f_day(const Args& args) { return part_of_date(args, 2); }
Operand f_hour(const Args& args) { return part_of_time(args, 0); }
Operand f_minute(const Args& args) { return part_of_time(args, 1); }
Operand f_second(const Args& args) { return part_of_time(args, 2); }
Operand f_edate(const Args& args) { return month_shift(args, false); }
Operand f_eomonth(const Args& args) { return month_shift(args, true); }
Operand f_now(const Args& args) { return clock(args, true); }
Operand f_today(const Args& args) { return clock(args, false); }

Operand f_days(const Args& args)
{
    auto end = serial_arg(args, 0);
    auto start = serial_arg(args, 1);
    if (!end)
        return error(end.error());
    if (!start)
        return error(start.error());
    // Both sides are rounded down first, so the result counts calendar days whatever the times. It
    // is negative when the end comes first.
    return number(std::floor(*end) - std::floor(*start));
}

Operand f_datedif(const Args& args)
{
    auto start = serial_arg(args, 0);
    auto end = serial_arg(args, 1);
    auto unit = args.text(2);
    if (!start)
        return error(start.error());
    if (!end)
        return error(end.error());
    if (!unit)
        return error(unit.error());
    if (*start > *end)
        return error(ErrorKind::Num);
    auto s = ymd_of(*start);
    auto e = ymd_of(*end);
    if (!s || !e)
        return error(ErrorKind::Num);
    // Complete months between the dates; the last one is taken off while the end's day of the
    // month has not reached the start's. January 31 to March 1 gives 2 - 1 = 1. As start <= end,
    // the count is not negative, so the division and remainder below give whole years and leftover
    // months.
    std::int64_t months = 12 * (e->year - s->year) + (std::int64_t(e->month) - s->month) - (e->day < s->day ? 1 : 0);
    std::string u = ascii::to_upper(*unit);
    if (u == "Y")
        return number(double(months / 12));
    if (u == "M")
        return number(double(months));
    if (u == "D")
        return number(std::floor(*end) - std::floor(*start));
    if (u == "YM")
        return number(double(months % 12));
    if (u == "MD") {
        std::int64_t diff = std::int64_t(e->day) - s->day;
        // A negative difference borrows the length of the month before the end's, which for
        // January is December of the previous year. January 20 to March 5, 2023 gives 5 - 20 + 28
        // = 13.
        if (diff < 0) {
            std::int64_t y = e->month == 1 ? e->year - 1 : e->year;
            std::int64_t m = e->month == 1 ? 12 : e->month - 1;
            diff += date::days_in_month(y, m);
        }
        return number(double(diff));
    }
    if (u == "YD") {
        // Days are counted from the latest anniversary of the start, in the previous year if this
        // year's is still ahead. From 2020-03-10 to 2023-03-05 the anniversary is 2022-03-10 and
        // the result 360.
        bool before = e->month < s->month || (e->month == s->month && e->day < s->day);
        auto anniversary = date::serial(before ? e->year - 1 : e->year, s->month, s->day);
        return number(std::floor(*end) - anniversary.value_or(*start));
    }
    return error(ErrorKind::Num);
}

// Maps the Sunday-based index to the numbering asked for. No calendar range is checked, so any
// finite serial gets a weekday.
Operand f_weekday(const Args& args)
{
    auto read = serial_and_type(args);
    if (!read)
        return error(read.error());
    std::int64_t w = weekday_index(read->first);
    std::int64_t t = read->second;
    if (t == 1 || t == 17)
        return number(double(w + 1));
    if (t == 2 || t == 11)
        return number(double(w == 0 ? 7 : w));
    if (t == 3)
        return number(double(w == 0 ? 6 : w - 1));
    // Types 12 to 16 start the week on Tuesday through Saturday. For type 12 and a Tuesday, (2 +
    // 17 - 12) % 7 + 1 = 1; the 17 keeps the left operand of the remainder positive.
    if (t >= 12 && t <= 16)
        return number(double((w + 17 - t) % 7 + 1));
    return error(ErrorKind::Num);
}

Operand f_weeknum(const Args& args)
{
    auto read = serial_and_type(args);
    if (!read)
        return error(read.error());
    double serial = read->first;
    auto ymd = ymd_of(serial);
    if (!ymd)
        return error(ymd.error());
    double j = *date::serial(ymd->year, 1, 1);
    std::int64_t w1 = weekday_index(j);
    // The days of week 1 that lie before January 1: weeks start on Monday for type 2 and on Sunday
    // for any other. January 1, 2023 was a Sunday, so type 2 has offset 6 and January 2 gives (1 +
    // 6) / 7 + 1 = 2, while type 1 has offset 0 and reaches week 2 on January 8.
    std::int64_t offset = read->second == 2 ? (w1 + 6) % 7 : w1;
    return number(std::floor((std::floor(serial) - j + double(offset)) / 7) + 1);
}

Operand f_networkdays(const Args& args)
{
    Holidays holidays = holidays_of(args);
    auto start = serial_arg(args, 0);
    if (!start)
        return error(start.error());
    auto end = serial_arg(args, 1);
    if (!end)
        return error(end.error());
    auto a = day_in_range(*start);
    auto b = day_in_range(*end);
    if (!a || !b)
        return error(ErrorKind::Num);
    // workdays() needs its bounds in order, so the ends are sorted here and the direction returns
    // as the sign below. Both ends count: a single workday as start and end gives 1.
    std::int64_t n = holidays.workdays(std::min(*a, *b), std::max(*a, *b));
    return number(double(*a > *b ? -n : n));
}

Operand f_workday(const Args& args)
{
    Holidays holidays = holidays_of(args);
    auto start = serial_arg(args, 0);
    if (!start)
        return error(start.error());
    auto days = args.num(1);
    if (!days)
        return error(days.error());
    auto s = day_in_range(*start);
    if (!s)
        return error(s.error());
    std::int64_t n = saturate_to_i64(*days);
    // A shift of zero returns the start's whole day even if that is a weekend or holiday.
    if (n == 0)
        return number(double(*s));
    // More workdays than the range holds cannot be counted (and |n| cannot overflow).
    if (n > last_serial || n < -last_serial)
        return error(ErrorKind::Num);

    // The first day past the start (or before it) on which the count reaches |n|: a
    // search over the monotone count of working days.
    if (n > 0) {
        // The first test keeps the span from being empty, which workdays() does not allow. The
        // second makes sure the answer exists, so the search always ends on a day that satisfies
        // it.
        if (*s == last_serial || holidays.workdays(*s + 1, last_serial) < n)
            return error(ErrorKind::Num);
        std::int64_t lo = *s + 1;
        std::int64_t hi = last_serial;
        // Finds the smallest day whose count reaches n; it is itself a workday, since the count
        // rises only on workdays. From serial 6, a Friday, with n = 1 and no holidays, days 7 and
        // 8 count 0 and the result is 9.
        while (lo < hi) {
            std::int64_t mid = lo + (hi - lo) / 2;
            if (holidays.workdays(*s + 1, mid) >= n)
                hi = mid;
            else
                lo = mid + 1;
        }
        return number(double(lo));
    }
    // The mirror image for negative n: spans end the day before the start, and the same two checks
    // guard against an empty span and a missing answer.
    if (*s == 0 || holidays.workdays(0, *s - 1) < -n)
        return error(ErrorKind::Num);
    std::int64_t lo = 0;
    std::int64_t hi = *s - 1;
    while (lo < hi) {
        // Rounded up because this search keeps the largest day that still reaches the count and
        // sets lo to mid. Rounded down, mid would equal lo once hi is lo + 1 and the loop would
        // never end.
        std::int64_t mid = lo + (hi - lo + 1) / 2;
        if (holidays.workdays(mid, *s - 1) >= -n)
            lo = mid;
        else
            hi = mid - 1;
    }
    return number(double(lo));
}

} // namespace hv::sheet::functions
