/*
 * Checks the conversion between ticks, which count microseconds from 2026-09-17 09:00:00 UTC, and
 * civil time. One test goes from ticks to calendar fields, one from fields to ticks, and one from
 * the text of touch dates and stamps to ticks. The last two pass each result through `shown`, so a
 * single expected string covers both a tick and a failure message. The cases are independent table
 * rows, and each is traced so that a failure names its row.
 */
#include "hv/command/clock.hpp"

#include <gtest/gtest.h>

namespace hv::command {
namespace {

// Lengths of time in ticks. The 64-bit type matters, as a day is 86,400,000,000 ticks and would
// not fit 32 bits.
constexpr std::uint64_t second = 1'000'000;
constexpr std::uint64_t minute = 60 * second;
constexpr std::uint64_t hour = 60 * minute;
constexpr std::uint64_t day = 24 * hour;

TEST(Clock, CivilTimeOfTicks)
{
    struct Case {
        std::uint64_t tick;
        std::int64_t year;
        std::uint32_t month, day, hour, minute, second, micros, weekday;
    };
    // The clock starts at 09:00, so midnight comes 15 hours after a whole number of days. From 17
    // September, 105 days (13 + 31 + 30 + 31) lead to 31 December; 15 hours more make the new
    // year, and one tick less is still the old one. Weekdays count from Sunday as 0.
    constexpr Case cases[] = {
        { 0, 2026, 9, 17, 9, 0, 0, 0, 4 },
        { day, 2026, 9, 18, 9, 0, 0, 0, 5 },
        { 3 * day + 1, 2026, 9, 20, 9, 0, 0, 1, 0 },
        { 105 * day + 15 * hour - 1, 2026, 12, 31, 23, 59, 59, 999'999, 4 },
        { 105 * day + 15 * hour, 2027, 1, 1, 0, 0, 0, 0, 5 },
        { 1260 * day, 2030, 2, 28, 9, 0, 0, 0, 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tick);
        CivilTime time = clock(c.tick);
        EXPECT_EQ(time.year, c.year);
        EXPECT_EQ(time.month, c.month);
        EXPECT_EQ(time.day, c.day);
        EXPECT_EQ(time.hour, c.hour);
        EXPECT_EQ(time.minute, c.minute);
        EXPECT_EQ(time.second, c.second);
        EXPECT_EQ(time.micros, c.micros);
        EXPECT_EQ(time.weekday, c.weekday);
        // The division drops the microseconds, so the last tick before midnight still belongs to
        // the second 23:59:59.
        EXPECT_EQ(time.unix_seconds, c.tick / second + 1789635600);
    }
}

constexpr std::string_view before = "touch: timestamps before the simulated epoch (2026-09-17 09:00:00 UTC) cannot be "
                                    "represented";
constexpr std::string_view invalid = "touch: timestamp is not a valid date";
constexpr std::string_view beyond = "touch: timestamp lies too far after the simulated epoch to be represented";

// A tick, or the failure message.
std::string shown(const TickOutcome& outcome)
{
    if (outcome) 
        return std::to_string(*outcome);
    // Every failure must also carry code 2. This is EXPECT because ASSERT returns without a value
    // and cannot be used in a function that returns a string.
    EXPECT_EQ(outcome.error().code, 2);
    return outcome.error().message;
}

TEST(Clock, TickFromCivil)
{
    struct Case {
        std::int64_t year;
        std::uint64_t month, day, hour, minute, second;
        std::string expected;
    };
    // A second of 60 is accepted and runs into the next minute, while 61 is invalid. A day past
    // the end of its month runs on likewise: 31 September and 1 October both give 14 days. 30
    // February 2026 is therefore too early, not invalid. The extreme years check that large values
    // end in a message instead of a wrapped tick.
    const Case cases[] = {
        { 2026, 9, 17, 9, 0, 0, "0" },
        { 2026, 9, 17, 8, 59, 59, std::string(before) },
        { 2026, 2, 30, 0, 0, 0, std::string(before) },
        { 2026, 13, 1, 0, 0, 0, std::string(invalid) },
        { 2027, 1, 1, 24, 0, 0, std::string(invalid) },
        { 2027, 1, 0, 0, 0, 0, std::string(invalid) },
        { 2027, 1, 1, 0, 0, 61, std::string(invalid) },
        { 2026, 12, 31, 23, 59, 60, std::to_string((105 * day + 15 * hour)) },
        { 2026, 9, 31, 9, 0, 0, std::to_string(14 * day) },
        { 2026, 10, 1, 9, 0, 0, std::to_string(14 * day) },
        { -5, 1, 1, 0, 0, 0, std::string(before) },
        { 999'999'999'999, 1, 1, 0, 0, 0, std::string(beyond) },
        { INT64_MAX, 12, 31, 23, 59, 59, std::string(beyond) },
        { INT64_MIN, 1, 1, 0, 0, 0, std::string(before) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year * 100 + static_cast<std::int64_t>(c.month));
        EXPECT_EQ(shown(tick_from_civil(c.year, c.month, c.day, c.hour, c.minute, c.second)), c.expected);
    }
}

TEST(Clock, TouchDatesAndStamps)
{
    // Builds the message with the whole input quoted, so the cases also check that nothing was
    // trimmed from it, such as the trailing blank in `2026-09-18 `.
    auto syntax_d = [](std::string_view text) {
        return "touch: unsupported -d date `" + std::string(text) + "`; use @SECONDS or YYYY-MM-DD[ HH:MM[:SS]]";
    };
    auto syntax_t = [](std::string_view text) { return "touch: unsupported -t stamp `" + std::string(text) + "`"; };
    struct Case {
        // Chooses touch_stamp when true and touch_date when false.
        bool stamp;
        std::string_view text;
        std::string expected;
    };
    // A date without a time means midnight, which is 15 hours after the start: a day less 9 hours.
    const std::string next_day = std::to_string(day - 9 * hour);
    const std::string at_1030 = std::to_string(day + 90 * minute);
    const std::string at_103015 = std::to_string(day + 90 * minute + 15 * second);
    // The rows mark where a syntax error ends and a range error begins. `-1:30` reads as a number
    // and is then out of range, whereas `@9223372036854775808` does not fit 64 signed bits and is
    // refused as text, though one less is read and found too late. Stamps have 8, 10 or 12 digits,
    // depending on whether the year is absent, short or full, with optional seconds after a dot.
    const Case cases[] = {
        { false, "2026-09-18", next_day },
        { false, "2026-09-18 10:30", at_1030 },
        { false, "2026-09-18T10:30:15Z", at_103015 },
        { false, "2026-09-18T10:30:15ZZ", at_103015 },
        { false, "+2026-+09-18 +10:30", at_1030 },
        { false, "2026-09-18 ", syntax_d("2026-09-18 ") },
        { false, "2026/09/18", syntax_d("2026/09/18") },
        { false, "yesterday", syntax_d("yesterday") },
        { false, "2026-09-18 10:30:15:01", syntax_d("2026-09-18 10:30:15:01") },
        { false, "2026-09-18 10:3a", syntax_d("2026-09-18 10:3a") },
        { false, "2026-09--18", syntax_d("2026-09--18") },
        { false, "2026-09-18 -1:30", std::string(invalid) },
        { false, "99999999999999999999-01-01", syntax_d("99999999999999999999-01-01") },
        { false, "9223372036854775807-01-01", std::string(beyond) },
        { false, "@1789635600", "0" },
        { false, "@+1789635601", std::to_string(second) },
        { false, "@0", std::string(before) },
        { false, "@-1", std::string(before) },
        { false, "@", syntax_d("@") },
        { false, "@1e9", syntax_d("@1e9") },
        { false, "@9223372036854775807", std::string(beyond) },
        { false, "@9223372036854775808", syntax_d("@9223372036854775808") },
        { true, "09181030", at_1030 },
        { true, "2609181030.15", at_103015 },
        { true, "202609181030", at_1030 },
        { true, "202609181030.+15", at_103015 },
        { true, "0918103", syntax_t("0918103") },
        { true, "09181030.", syntax_t("09181030.") },
        { true, "09181030.-1", syntax_t("09181030.-1") },
        { true, "0918a030", syntax_t("0918a030") },
        { true, "01011200", std::string(before) },
        { true, "09181030.61", std::string(invalid) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shown(c.stamp ? touch_stamp(c.text) : touch_date(c.text)), c.expected);
    }
}

} // namespace
} // namespace hv::command
