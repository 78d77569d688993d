/*
 * Checks how a clock in microseconds becomes a calendar date, and how that date moves by whole
 * months. Clock 0 is 09:00 on 2026-09-17, so days change 15 hours after each multiple of 24. Fixed
 * rows cover the edges, and random clocks are compared with a separate day-count algorithm so that
 * both would have to be wrong in the same way to pass.
 */
#include <gtest/gtest.h>

#include <random>

#include "hv/applications/desktop_scene/shared/calendar_date.hpp"
#include "hv/command/ticks.hpp"

namespace {

using hv::applications::desktop_scene::shared::CalendarDate;

constexpr std::uint64_t minute = 60'000'000;
constexpr std::uint64_t day = 1440 * minute;

// The reference: the command component's proleptic Gregorian day count, an algorithm of
// its own (400-year eras, years starting in March).
using hv::command::civil_from_days;

// 2026-09-17 counted from 1970-01-01.
const std::int64_t first_day = hv::command::days_from_civil(2026, 9, 17);

// Puts all six values in one tuple, so that a single comparison covers them and a failure shows
// the whole date. They are year, month, day, weekday with Sunday as 0, weekday of the month's
// first day, and length of the month.
std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t> fields(const CalendarDate& d)
{
    return { d.year, d.month, d.day, d.weekday, d.first_weekday, d.days };
}

TEST(CalendarDate, FromClock)
{
    struct Case {
        std::uint64_t clock;
        std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t> date;
    };
    // Midnight comes 15 hours after clock 0, at 54,000,000,000, and the row one microsecond
    // earlier is still the 17th. A 400-year cycle has 146,097 days, an exact number of weeks, so
    // the same date returns with the same weekday. The last row shows that adding the nine hours
    // does not overflow at the largest clock.
    static const Case cases[] = {
        { 0, { 2026, 9, 17, 4, 2, 30 } },
        { 54'000'000'000 - 1, { 2026, 9, 17, 4, 2, 30 } },
        { 54'000'000'000, { 2026, 9, 18, 5, 2, 30 } },
        { 14 * day, { 2026, 10, 1, 4, 4, 31 } },
        { 45'759'600'000'000, { 2028, 2, 29, 2, 2, 29 } },
        { 45'846'000'000'000, { 2028, 3, 1, 3, 3, 31 } },
        { 105 * day, { 2026, 12, 31, 4, 2, 31 } },
        { 106 * day, { 2027, 1, 1, 5, 5, 31 } },
        // Past whole 400-year cycles.
        { 146'097 * day, { 2426, 9, 17, 4, 2, 30 } },
        { 146'097 * day - 9 * 60 * minute - 1, { 2426, 9, 16, 3, 2, 30 } },
        { std::numeric_limits<std::uint64_t>::max(), { 586'580, 10, 4, 3, 0, 31 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock);
        EXPECT_EQ(fields(CalendarDate::from_clock(c.clock)), c.date);
    }
}

TEST(CalendarDate, FromClockAgreesWithTheReference)
{
    // The fixed seed gives the same clocks on every run, so a failure can be repeated.
    std::mt19937_64 random(20260917);
    std::uniform_int_distribution<std::uint64_t> clocks(0, 3000ull * 366 * day);
    for (int i = 0; i < 10'000; ++i) {
        auto clock = clocks(random);
        SCOPED_TRACE(clock);
        // The 540 minutes are the nine hours already gone at clock 0. At minute 900 the sum is
        // 1440, which makes day 1.
        auto days = (clock / minute + 540) / 1440;
        auto date = CalendarDate::from_clock(clock);
        auto expected = civil_from_days(first_day + std::int64_t(days));
        ASSERT_EQ(std::tuple(std::int64_t(date.year), std::int64_t(date.month), std::int64_t(date.day)),
            std::tuple(expected.year, expected.month, expected.day));
        // 1970-01-01 was a Thursday.
        ASSERT_EQ(date.weekday, std::uint64_t((first_day + std::int64_t(days) + 4) % 7));
        // Going back by the day of the month less one must land on the 1st, which also gives the
        // weekday to expect for it.
        auto first = civil_from_days(first_day + std::int64_t(days) - std::int64_t(date.day) + 1);
        ASSERT_EQ(first.day, 1);
        ASSERT_EQ(date.first_weekday, std::uint64_t((first_day + std::int64_t(days) - std::int64_t(date.day) + 1 + 4) % 7));
        // Adding the month's length to its first day must reach the 1st of another month. The
        // check on the month matters because a length of 0 would also land on a 1st.
        auto next = civil_from_days(first_day + std::int64_t(days) - std::int64_t(date.day) + 1 + std::int64_t(date.days));
        ASSERT_EQ(next.day, 1);
        ASSERT_NE(next.month, expected.month);
    }
}

TEST(CalendarDate, ShiftedMonths)
{
    struct Case {
        const char* name;
        std::uint64_t clock;
        std::int32_t months;
        std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t> date;
    };
    const std::uint64_t jan_31 = 136 * day; // 2027-01-31, a Sunday
    // A day past the end of the target month becomes its last day: 31 January plus 1 month is 28
    // February, and plus 13 is 29 February 2028. Going back before year 0 keeps the month but
    // holds the year at 0. The largest shift is 178,956,970 years and 7 months, which from
    // September 2026 ends in April 178,958,997.
    static const Case cases[] = {
        { "no shift", 0, 0, { 2026, 9, 17, 4, 2, 30 } },
        { "next month", 0, 1, { 2026, 10, 17, 6, 4, 31 } },
        { "previous month", 0, -1, { 2026, 8, 17, 1, 6, 31 } },
        { "into February", jan_31, 1, { 2027, 2, 28, 0, 1, 28 } },
        { "into a leap February", jan_31, 13, { 2028, 2, 29, 2, 2, 29 } },
        { "a year back", 0, -12, { 2025, 9, 17, 3, 1, 30 } },
        { "over the new year", 0, 4, { 2027, 1, 17, 0, 5, 31 } },
        { "far back", 0, -2026 * 12 - 8, { 0, 1, 17, 1, 6, 31 } },
        { "before year 0", 0, -2027 * 12, { 0, 9, 17, 0, 5, 30 } },
        { "far ahead", 0, std::numeric_limits<std::int32_t>::max(), { 178'958'997, 4, 17, 1, 6, 30 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fields(CalendarDate::shifted_months(c.clock, c.months)), c.date);
    }
}

} // namespace
