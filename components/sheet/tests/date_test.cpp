// Typed entries: numbers as people type them, dates, times and serial day numbers.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "hv/sheet/date.hpp"
#include "hv/sheet/value.hpp"

namespace hv::sheet {
namespace {

TEST(TypedEntries, NumberTexts)
{
    struct Case {
        const char* text;
        std::optional<double> number;
    };
    // One leading plus may precede a signed number, so +-5 is -5, but -+5 is refused. The currency
    // sign goes after the minus: -$5 reads, $-5 does not. Parentheses negate what they hold, so
    // (-12) is 12 and (5%) is -0.05. Commas must split off groups of exactly three digits, as in
    // 1,000e3. A number too large for a double is refused, while one too small becomes 0.
    // Non-breaking and wide spaces are trimmed at the ends.
    const Case cases[] = {
        {"1,234.50", 1234.5}, {"$1,234", 1234}, {"-$5", -5}, {"\u20ac5", 5}, {"\u00a35", 5},
        {"$-5", std::nullopt}, {"(12)", -12}, {"(-12)", 12}, {"( 5 )", -5}, {"()", std::nullopt},
        {"15%", 0.15}, {"15 %", 0.15}, {"(5%)", -0.05}, {"+5", 5}, {"++5", 5}, {"+-5", -5},
        {"-+5", std::nullopt}, {".5", 0.5}, {"5.", 5}, {"1e3", 1000}, {"1E+3", 1000},
        {"1,000e3", 1000000}, {"12,34", std::nullopt}, {",123", std::nullopt}, {"1,2345", std::nullopt},
        {"1.234,5", std::nullopt}, {"1 000", std::nullopt}, {"1e400", std::nullopt}, {"inf", std::nullopt},
        {"nan", std::nullopt}, {"\u00a0 7 \u3000", 7}, {"", std::nullopt}, {"%", std::nullopt}, {".", std::nullopt},
        {"1e", std::nullopt}, {"1e-400", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = value::parse_number_text(c.text);
        // Presence is compared first and fatally, so both sides are known to hold a number before
        // they are dereferenced.
        ASSERT_EQ(read.has_value(), c.number.has_value());
        if (read)
            EXPECT_EQ(*read, *c.number);
    }
    auto zero = value::parse_number_text("-0");
    ASSERT_TRUE(zero);
    // Since -0 equals 0 under ==, the sign bit has to be tested separately.
    EXPECT_TRUE(*zero == 0 && std::signbit(*zero));
}

TEST(TypedEntries, Dates)
{
    struct Case {
        const char* text;
        std::optional<double> serial;
    };
    // With slashes the month comes first, so 1/5/2024 is 5 January. A two-digit year may land in
    // either century: 24 is read as 2024, while 30 is read as 1930, giving 11206. 2/29/1900 is
    // refused as text, yet its serial stays reserved: 28 February is 59 and 1 March is 61.
    const Case cases[] = {
        {"2024-01-05", 45296}, {"2024-1-5", 45296}, {"5-Jan-24", 45296}, {"1/5/24", 45296},
        {"1/5/2024", 45296}, {"January 5, 2024", 45296}, {"Jan 5 2024", 45296},
        {"5 January 2024", std::nullopt}, {"2024/01/05", std::nullopt}, {"01-05-2024", std::nullopt},
        {"Jan 5 24", std::nullopt}, {"2/30/2024", std::nullopt}, {"2/29/2024", 45351},
        {"2/29/2023", std::nullopt}, {"2/29/1900", std::nullopt}, {"2/28/1900", 59}, {"3/1/1900", 61},
        {"1/1/1899", std::nullopt}, {"12/31/9999", 2958465}, {"5-Sept.-30", 11206}, {"1899-12-31", std::nullopt},
        {"2024-13-01", std::nullopt}, {"1/5/024", std::nullopt}, {"+1/5/2024", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(date::parse_date(c.text), c.serial);
    }
    EXPECT_EQ(date::month_named("Sept."), 9);
    // Extra letters are not treated alike: Janx still reads as January, but Mayo names no month.
    EXPECT_EQ(date::month_named("Janx"), 1);
    EXPECT_EQ(date::month_named("Ma"), std::nullopt);
    EXPECT_EQ(date::month_named("Mayo"), std::nullopt);
}

TEST(TypedEntries, TimesAndDateTimes)
{
    struct Case {
        const char* text;
        std::optional<double> fraction;
    };
    // With AM or PM the hour must be 1 to 12, and 12 AM is midnight, so 12:30 AM is 1800 seconds.
    // The hour may have a fraction: 1.5:00 is 5400 seconds. The expected sums are whole seconds,
    // exact in a double, so only the division rounds and the results can be compared for equality.
    const Case cases[] = {
        {"12:00", 0.5}, {"6:00 PM", 0.75}, {"12:30 AM", 1800.0 / 86400}, {"12:30 PM", 45000.0 / 86400},
        {"0:30 AM", std::nullopt}, {"13:00 PM", std::nullopt}, {"24:00", std::nullopt}, {"9:60", std::nullopt},
        {"9:30:59", (59 + 30 * 60 + 9 * 3600.0) / 86400}, {"9 :30", std::nullopt}, {"9:30PM", (30 * 60 + 21 * 3600.0) / 86400},
        {"1.5:00", 5400.0 / 86400}, {"9", std::nullopt}, {"9:1:2:3", std::nullopt}, {"9:", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(date::parse_time(c.text), c.fraction);
    }

    struct Typed {
        const char* text;
        double serial;
        const char* code;
    };
    // The second result is a number format that follows what was typed: seconds add :ss, and am or
    // pm adds AM/PM. The fractions are exact in binary, 10:30 being 10.5/24 = 0.4375.
    const Typed typed[] = {
        {"2024-01-05 10:30", 45296 + 0.4375, "m/d/yyyy h:mm"},
        {" 5-Jan-24 ", 45296, "m/d/yyyy"},
        {"10:30", 0.4375, "h:mm"},
        {"10:30:15", (15 + 30 * 60 + 10 * 3600.0) / 86400, "h:mm:ss"},
        {"10:30 pm", 0.9375, "h:mm AM/PM"},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(c.text);
        auto read = date::parse_datetime(c.text);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->first, c.serial);
        EXPECT_EQ(read->second, c.code);
    }
    // Both halves can be read on their own, but a date with spaces in it is not accepted in front
    // of a time.
    EXPECT_EQ(date::parse_datetime("January 5, 2024 10:30"), std::nullopt);
}

TEST(TypedEntries, SerialDays)
{
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t year, month, day;
        std::optional<double> serial;
    };
    // Months and days outside their usual range carry over: month 13 of 2024 is January 2025, and
    // month -10 of 1901 is February 1900. Serial 60 is reached by naming 29 February 1900, but
    // counting days passes over it: January 60 gives 61 and March 0 gives 59. Only the final day
    // has to be in range, so year 0 with enough days is accepted. The extreme integers must give
    // nullopt without overflowing on the way.
    const Case cases[] = {
        {1900, 1, 1, 1}, {1899, 12, 31, 0}, {1899, 12, 30, std::nullopt}, {1900, 2, 29, 60},
        {1900, 3, 0, 59}, {1900, 1, 60, 61}, {2024, 13, 1, 45658}, {2025, 1, 1, 45658},
        {2024, 1, 32, 45323}, {2024, 2, 1, 45323}, {10000, 1, 1, std::nullopt}, {9999, 12, 31, 2958465},
        {1901, -10, 29, 60}, {1000000000000000000, 1, 1, std::nullopt}, {max, max, max, std::nullopt},
        {min, min, min, std::nullopt}, {2000, max, 1, std::nullopt}, {2000, 1, min, std::nullopt},
        {2000, min, 1, std::nullopt}, {0, 1, 693961, 0}, {0, 1, 693962, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        EXPECT_EQ(date::serial(c.year, c.month, c.day), c.serial);
    }
}

// Against the standard library's civil calendar: serial = days since 1970 + 25569 from
// 1900-03-01 on, one less before.
TEST(TypedEntries, SerialsAgreeWithTheCivilCalendar)
{
    // A fixed nonzero seed makes each run draw the same dates. Zero would not do, as these shifts
    // and xors would keep it at zero.
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    auto next = [&](std::uint64_t bound) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::int64_t>(state % bound);
    };
    using namespace std::chrono;
    for (int i = 0; i < 10000; ++i) {
        int y = 1900 + static_cast<int>(next(8100));
        unsigned m = 1 + static_cast<unsigned>(next(12));
        unsigned d = 1 + static_cast<unsigned>(next(31));
        year_month_day ymd{year{y}, month{m}, day{d}};
        // Days are drawn from 1 to 31 whatever the month, so combinations such as 30 February turn
        // up and are skipped.
        if (!ymd.ok())
            continue;
        std::int64_t days = sys_days(ymd).time_since_epoch().count() + 25569;
        // 1 March 1900 comes out as 61 and stays. Earlier dates move down by one, so 1 January
        // 1900 goes from 2 to 1.
        if (days < 61)
            --days;
        SCOPED_TRACE(std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d));
        EXPECT_EQ(date::serial(y, m, d), static_cast<double>(days));
    }
}

} // namespace
} // namespace hv::sheet
