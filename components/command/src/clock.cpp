/*
 * Converts between world ticks (microseconds since the simulated epoch), Unix seconds and calendar
 * fields, and reads the date and stamp texts that touch accepts. Ticks become dates through
 * `unix_seconds` and `civil_from_days`; texts become ticks through `tick_from_civil`, which checks
 * the field ranges, or straight from "@" seconds. Both text paths end in `tick_of_epoch_seconds`,
 * so a time that no tick can hold is refused in one place. No state is kept, and no time zone is
 * applied.
 */
#include "hv/command/clock.hpp"

#include "hv/base/decimal.hpp"

#include <array>
#include <limits>
#include <optional>
#include <vector>

#include <fmt/format.h>

namespace hv::command {

using namespace computer;

namespace {

constexpr std::array<std::string_view, 7> weekdays = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday",
    "Friday", "Saturday" };
constexpr std::array<std::string_view, 12> months = { "January", "February", "March", "April", "May", "June", "July",
    "August", "September", "October", "November", "December" };

constexpr std::string_view before_epoch
    = "touch: timestamps before the simulated epoch (2026-09-17 09:00:00 UTC) cannot be represented";
constexpr std::string_view beyond_ticks = "touch: timestamp lies too far after the simulated epoch to be represented";

std::unexpected<Fail> usage(std::string message) { return std::unexpected(Fail::usage(std::move(message))); }

// The tick of a count of seconds since the simulated epoch, refusing what a tick
// cannot hold.
TickOutcome tick_of_epoch_seconds(__int128 seconds)
{
    // The caller has already subtracted the epoch, so a negative count is a moment before tick 0:
    // 08:59:59 on the first day gives -1.
    if (seconds < 0)
        return usage(std::string(before_epoch));
    // The largest count accepted is 18446744073709, the whole seconds that fit 64 bits as
    // microseconds. The comparison comes before the narrowing cast, so no high bits are lost and
    // the product cannot wrap.
    if (seconds > static_cast<__int128>(std::numeric_limits<std::uint64_t>::max() / 1'000'000))
        return usage(std::string(beyond_ticks));
    return static_cast<std::uint64_t>(seconds) * 1'000'000;
}

// A text with n separators gives n + 1 pieces, empty ones kept: "12:" is two pieces and an empty
// text is one. `touch_date` judges the form by that count. The pieces are views into `text`.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> out;
    while (true) {
        auto cut = text.find(separator);
        out.push_back(text.substr(0, cut));
        if (cut == std::string_view::npos)
            return out;
        text.remove_prefix(cut + 1);
    }
}

} // namespace

std::uint64_t unix_seconds(std::uint64_t tick) { return tick / 1'000'000 + epoch_unix_seconds; }

std::uint64_t tick_of_unix(std::uint64_t seconds)
{
    // Tested before the subtraction, which would wrap round in unsigned arithmetic.
    if (seconds < epoch_unix_seconds)
        return 0;
    std::uint64_t since = seconds - epoch_unix_seconds;
    if (since > std::numeric_limits<std::uint64_t>::max() / 1'000'000)
        return std::numeric_limits<std::uint64_t>::max();
    return since * 1'000'000;
}

std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // Years start in March so that the leap day ends a year; eras are 400 years.
    year -= month <= 2 ? 1 : 0;
    // Integer division rounds toward zero, so negative years are shifted first to get the floor:
    // year -1 belongs to era -1, not to era 0.
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    std::int64_t year_of_era = year - era * 400;
    // (153 * m + 2) / 5 is the number of days before month m counted from March as 0: 0, 31, 61,
    // 92 and so on. September is 6, giving 184, so the 17th is day 200.
    std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // The subtraction makes 1970-01-01 day 0. For 2026-09-17 the sum is 5 * 146097 + 9696 - 719468
    // = 20713.
    return era * 146097 + day_of_era - 719468;
}

CivilDate civil_from_days(std::int64_t days)
{
    days += 719468;
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    std::int64_t day_of_era = days - era * 146097;
    // Taking out the leap days before dividing keeps a leap day in its own year: day 1460, the
    // last of the fourth year, gives 1459 / 365 = 3, where a plain division would give 4.
    std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    std::int64_t month_index = (5 * day_of_year + 2) / 153;
    std::int64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
    std::int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
    return { year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day };
}

CivilTime clock(std::uint64_t tick)
{
    // 1-5. The date of the Unix day.
    std::uint64_t seconds = unix_seconds(tick);
    auto days = static_cast<std::int64_t>(seconds / 86400);
    CivilDate date = civil_from_days(days);

    // 6. Time of day, micros and weekday.
    std::uint64_t in_day = seconds % 86400;
    CivilTime time;
    time.year = date.year;
    time.month = static_cast<std::uint32_t>(date.month);
    time.day = static_cast<std::uint32_t>(date.day);
    time.hour = static_cast<std::uint32_t>(in_day / 3600);
    time.minute = static_cast<std::uint32_t>(in_day % 3600 / 60);
    time.second = static_cast<std::uint32_t>(in_day % 60);
    time.micros = static_cast<std::uint32_t>(tick % 1'000'000);
    // Day 0 was a Thursday, index 4 with Sunday as 0. Day 20713 is a multiple of 7, so tick 0
    // falls on a Thursday too.
    time.weekday = static_cast<std::uint32_t>((days + 4) % 7);
    time.unix_seconds = seconds;
    return time;
}

std::string_view weekday_name(std::uint32_t weekday) { return weekdays.at(weekday); }
// Months count from 1. Month 0 wraps to a huge index, for which `at` throws as it does for 13.
std::string_view month_name(std::uint32_t month) { return months.at(month - 1); }

// A day past the end of its month runs on into the next one: 2027-02-31 is taken as 2027-03-03.
// Second 60 is accepted and becomes the first second of the next minute.
TickOutcome tick_from_civil(std::int64_t year, std::uint64_t month, std::uint64_t day, std::uint64_t hour,
    std::uint64_t minute, std::uint64_t second)
{
    // 1. Field ranges; the day is not checked against its month.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour >= 24 || minute >= 60 || second > 60)
        return usage("touch: timestamp is not a valid date");

    // 2. Days since 1970-01-01, in 128 bits so that no year can overflow.
    auto m = static_cast<__int128>(month);
    __int128 y = static_cast<__int128>(year) - (month <= 2 ? 1 : 0);
    __int128 era = (y >= 0 ? y : y - 399) / 400;
    __int128 yoe = y - era * 400;
    __int128 doy = (153 * (month > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<__int128>(day) - 1;
    __int128 doe = 365 * yoe + yoe / 4 - yoe / 100 + doy;
    __int128 days = era * 146097 + doe - 719468;

    // 3-4. Seconds since the simulated epoch, then the tick.
    __int128 seconds = days * 86400 + static_cast<__int128>(hour * 3600 + minute * 60 + second)
        - static_cast<__int128>(epoch_unix_seconds);
    return tick_of_epoch_seconds(seconds);
}

TickOutcome touch_date(std::string_view text)
{
    auto syntax = [&] {
        return usage(fmt::format("touch: unsupported -d date `{}`; use @SECONDS or YYYY-MM-DD[ HH:MM[:SS]]", text));
    };

    // 1. "@" and Unix seconds.
    if (text.starts_with("@")) {
        auto seconds = parse_signed_decimal(text.substr(1));
        if (!seconds)
            return syntax();
        return tick_of_epoch_seconds(static_cast<__int128>(*seconds) - static_cast<__int128>(epoch_unix_seconds));
    }

    // 2-3. Date part and time part, trailing "Z"s dropped.
    std::string_view date_part = text;
    // A date alone means midnight, so "2026-09-17" lies 32400 seconds before tick 0 and is
    // refused.
    std::string_view time_part = "00:00:00";
    if (auto cut = text.find_first_of(" T"); cut != std::string_view::npos) {
        date_part = text.substr(0, cut);
        time_part = text.substr(cut + 1);
    }
    while (time_part.ends_with('Z'))
        time_part.remove_suffix(1);

    // 4-5. Their pieces as signed numbers.
    auto date_pieces = split(date_part, '-');
    auto time_pieces = split(time_part, ':');
    if (date_pieces.size() != 3 || time_pieces.size() < 2 || time_pieces.size() > 3)
        return syntax();
    std::array<std::int64_t, 6> fields {};
    for (std::size_t i = 0; i < 3; ++i) {
        auto value = parse_signed_decimal(date_pieces[i]);
        if (!value)
            return syntax();
        fields[i] = *value;
    }
    for (std::size_t i = 0; i < time_pieces.size(); ++i) {
        auto value = parse_signed_decimal(time_pieces[i]);
        if (!value)
            return syntax();
        fields[3 + i] = *value;
    }

    // 6. The fields as unsigned values: a negative one is out of range.
    auto field = [&](std::size_t i) { return static_cast<std::uint64_t>(fields[i]); };
    // A negative hour such as -1 becomes the largest 64-bit value here and fails the range check
    // of `tick_from_civil`.
    return tick_from_civil(fields[0], field(1), field(2), field(3), field(4), field(5));
}

TickOutcome touch_stamp(std::string_view text)
{
    auto syntax = [&] { return usage(fmt::format("touch: unsupported -t stamp `{}`", text)); };

    // 1. Seconds after the first ".".
    std::string_view main = text;
    std::uint64_t seconds = 0;
    if (auto dot = text.find('.'); dot != std::string_view::npos) {
        auto value = parse_decimal(text.substr(dot + 1));
        if (!value)
            return syntax();
        seconds = *value;
        main = text.substr(0, dot);
    }

    // 2. Digits only.
    if (main.find_first_not_of("0123456789") != std::string_view::npos)
        return syntax();
    // Relies on the digit check above, since `c - '0'` is a digit's value for digits alone. At
    // most four digits are read at once, so the value cannot overflow.
    auto number = [&](std::size_t at, std::size_t length) {
        std::uint64_t value = 0;
        for (char c : main.substr(at, length))
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        return value;
    };

    // 3. The year by the length.
    std::int64_t year = 0;
    // Where the month starts, after a year of 0, 2 or 4 digits: "2609180930.15" has ten digits
    // before the dot and gives 2026-09-18 09:30:15.
    std::size_t at = 0;
    switch (main.size()) {
    case 8:
        year = 2026;
        break;
    case 10:
        year = 2000 + static_cast<std::int64_t>(number(0, 2));
        at = 2;
        break;
    case 12:
        year = static_cast<std::int64_t>(number(0, 4));
        at = 4;
        break;
    default:
        return syntax();
    }

    // 4-5. Month, day, hour, minute.
    return tick_from_civil(year, number(at, 2), number(at + 2, 2), number(at + 4, 2), number(at + 6, 2), seconds);
}

} // namespace hv::command
