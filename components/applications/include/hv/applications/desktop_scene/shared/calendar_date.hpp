// CalendarDate: the calendar date of the world clock, for every clock, calendar and
// date display of the desktop and for the calendar application. The world clock counts
// microseconds from Thursday 2026-09-17 09:00 in the Gregorian calendar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hv::applications::desktop_scene::shared {

struct CalendarDate {
    std::uint64_t year = 2026;
    std::uint64_t month = 9;         // 1 to 12
    std::uint64_t day = 17;          // 1 to 31
    std::uint64_t weekday = 4;       // 0 Sunday to 6 Saturday
    std::uint64_t first_weekday = 2; // weekday of the month's first day
    std::uint64_t days = 30;         // length of the month

    // The date of a world clock (microseconds since 2026-09-17 09:00).
    static CalendarDate from_clock(std::uint64_t clock);

    // The date of the clock moved by whole months (either way), its day cut to the new
    // month's length: from 2027-01-31, one month on is 2027-02-28. A year before year 0
    // is shown as year 0.
    static CalendarDate shifted_months(std::uint64_t clock, std::int32_t months);

    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// The English names of a date's weekday ("Thursday") and month ("September").
std::string_view weekday_name(const CalendarDate& date);
std::string_view month_name(const CalendarDate& date);

// The time of day of a world clock on a 12-hour dial, "9:05 AM" (hour 0 shows as 12).
std::string time_of_day(std::uint64_t clock);

} // namespace hv::applications::desktop_scene::shared
