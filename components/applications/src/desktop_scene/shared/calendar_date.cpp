#include "hv/applications/desktop_scene/shared/calendar_date.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "hv/command/ticks.hpp"

namespace hv::applications::desktop_scene::shared {

namespace {

constexpr std::uint64_t minutes_per_day = 1440;
constexpr std::uint64_t days_per_cycle = 146'097; // 400 Gregorian years
constexpr std::uint64_t first_minute = 9 * 60;    // the clock starts at 09:00

bool is_leap(std::uint64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The number of days of a month.
std::uint64_t days_in_month(std::uint64_t year, std::uint64_t month)
{
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    case 2: return is_leap(year) ? 29 : 28;
    default: return 31;
    }
}

std::int64_t floor_mod(std::int64_t a, std::int64_t b)
{
    auto r = a % b;
    return r < 0 ? r + b : r;
}

} // namespace

CalendarDate CalendarDate::from_clock(std::uint64_t clock)
{
    // 1. Whole days since the first day's midnight.
    std::uint64_t minutes = clock / 60'000'000 + first_minute;
    std::uint64_t days = minutes / minutes_per_day;

    // 2. 2026-09-17 plus the days: whole 400-year cycles go to the year directly; the
    // rest runs to the end of September, then by whole years from one first of a month
    // to the same first a year later, then month by month.
    CalendarDate date;
    date.year += days / days_per_cycle * 400;
    std::uint64_t rest = days % days_per_cycle;
    auto next_month = [&] {
        date.month = date.month % 12 + 1;
        date.year += date.month == 1;
    };
    auto rest_of_month = days_in_month(date.year, date.month) - date.day + 1;
    if (rest < rest_of_month) {
        date.day += rest;
    } else {
        rest -= rest_of_month;
        next_month();
        for (;;) {
            // The year ahead holds the February of this year or of the next.
            auto february_year = date.month <= 2 ? date.year : date.year + 1;
            std::uint64_t year_length = is_leap(february_year) ? 366 : 365;
            if (rest < year_length)
                break;
            rest -= year_length;
            date.year += 1;
        }
        while (rest >= days_in_month(date.year, date.month)) {
            rest -= days_in_month(date.year, date.month);
            next_month();
        }
        date.day = 1 + rest;
    }

    // 3. Weekdays and the month's length.
    date.weekday = (days + 4) % 7;
    date.first_weekday = (date.weekday + 35 - (date.day - 1) % 7) % 7;
    date.days = days_in_month(date.year, date.month);
    return date;
}

CalendarDate CalendarDate::shifted_months(std::uint64_t clock, std::int32_t months)
{
    // 1. The clock's date; no shift keeps it.
    auto date = from_clock(clock);
    if (months == 0)
        return date;

    // 2. The new month and year, counted in months since year 0.
    std::int64_t total = std::int64_t(date.month) + months + 12 * std::int64_t(date.year) - 1;
    std::int64_t month = floor_mod(total, 12) + 1;
    std::int64_t year = (total - (month - 1)) / 12;
    if (year < 0)
        year = 0;

    // 3. The new month's first weekday: the old one moved by the days between the two firsts.
    auto between = command::days_from_civil(year, month, 1) - command::days_from_civil(std::int64_t(date.year), std::int64_t(date.month), 1);
    auto first_weekday = floor_mod(std::int64_t(date.first_weekday) + floor_mod(between, 7), 7);

    // 4. The day, cut to the new month.
    CalendarDate shifted;
    shifted.year = std::uint64_t(year);
    shifted.month = std::uint64_t(month);
    shifted.days = days_in_month(shifted.year, shifted.month);
    shifted.day = std::min(date.day, shifted.days);
    shifted.first_weekday = std::uint64_t(first_weekday);
    shifted.weekday = (shifted.day + shifted.first_weekday - 1) % 7;
    return shifted;
}

std::string_view weekday_name(const CalendarDate& date)
{
    static constexpr auto names = std::to_array<std::string_view>(
        { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" });
    return names[date.weekday % 7];
}

std::string_view month_name(const CalendarDate& date)
{
    static constexpr auto names = std::to_array<std::string_view>({ "January", "February", "March", "April", "May",
        "June", "July", "August", "September", "October", "November", "December" });
    return names[(date.month + 11) % 12];
}

std::string time_of_day(std::uint64_t clock)
{
    auto minutes = clock / 60'000'000 + first_minute;
    auto hour = minutes / 60 % 24;
    auto twelve = hour % 12 == 0 ? 12 : hour % 12;
    return fmt::format("{}:{:02} {}", twelve, minutes % 60, hour < 12 ? "AM" : "PM");
}

} // namespace hv::applications::desktop_scene::shared
