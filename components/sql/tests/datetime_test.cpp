/*
 * Checks the SQL date and time functions in three ways. A table pairs expressions with expected
 * values, covering input forms, modifiers, format codes and null results. Seeded random moments
 * are then compared with a separate calendar walk and parsed back to milliseconds. Last come
 * direct checks of the conversion from date parts and of the time parser.
 */
#include "hv/sql/datetime.hpp"

#include <random>

#include <fmt/format.h>

#include "eval_support.hpp"

using namespace hv::sql;
using namespace sqltest;

TEST(DateTime, Functions)
{
    // The clock stands at zero here, so 'now' is 1970-01-01. Days past a month's end roll over:
    // 2024-01-31 plus one month is February 31, which becomes March 2. A half month counts as 15
    // days, so +1.5 months from January 1 gives February 16. Enormous amounts stop at a far date
    // instead of giving null.
    expect_values({
        { "date()", T("1970-01-01") },
        { "date('now')", T("1970-01-01") },
        { "current_date", T("1970-01-01") },
        { "time()", T("00:00:00") },
        { "current_timestamp", T("1970-01-01 00:00:00") },
        { "datetime('2024-01-15T10:30:45.678')", T("2024-01-15 10:30:45") },
        { "strftime('%f', '2024-01-15 10:30:45.678')", T("45.678") },
        { "datetime('2024-01-15 10:30:00+02:00')", T("2024-01-15 08:30:00") },
        { "datetime('2024-01-15 10:30:00-01:30')", T("2024-01-15 12:00:00") },
        { "datetime('2024-01-15 10:30:00Z')", T("2024-01-15 10:30:00") },
        { "datetime('2024-01-15 10:30:00 -0200')", null },
        { "time('12:34')", T("12:34:00") },
        { "date('12:34')", T("2000-01-01") },
        { "julianday('2000-01-01')", R(2451544.5) },
        { "datetime(2451544.5)", T("2000-01-01 00:00:00") },
        { "datetime('2451544.5')", T("2000-01-01 00:00:00") },
        { "datetime(0, 'unixepoch')", T("1970-01-01 00:00:00") },
        { "datetime(1700000000, 'auto')", T("2023-11-14 22:13:20") },
        { "datetime(2451544.5, 'auto')", T("2000-01-01 00:00:00") },
        { "datetime('2024-01-01', 'unixepoch')", null },
        { "datetime(0, 'start of day', 'unixepoch')", null },
        { "datetime(2451544.5, 'julianday')", T("2000-01-01 00:00:00") },
        { "unixepoch('1969-12-31 23:59:59.5')", I(-1) },
        { "unixepoch('2024-01-01')", I(1704067200) },
        { "date('2024-01-31', '+1 month')", T("2024-03-02") },
        { "date('2024-02-29', '+1 year')", T("2025-03-01") },
        { "date('2024-03-31', '-1 month')", T("2024-03-02") },
        { "date('2024-01-01', '+1.5 months')", T("2024-02-16") },
        { "date('2024-01-01', '-13 months')", T("2022-12-01") },
        { "datetime('2024-01-01 00:00:00', '+90 minutes')", T("2024-01-01 01:30:00") },
        { "date('2024-01-01', '+1 DAYS')", T("2024-01-02") },
        { "date('2024-01-01', '+1 dayss')", T("2024-01-02") },
        { "date('2024-01-01', '++2 days')", T("2024-01-03") },
        { "date('2024-01-01', '+1day')", null },
        { "date('2024-01-01', '1 fortnight')", null },
        { "datetime('2024-01-01', '1e400 days')", T("292272312-07-11 19:12:55") },
        { "date('2024-01-01', '1e300 years')", T("292272312-07-11") },
        { "date('2024-01-01', '-1e300 years')", T("-292281737-04-10") },
        { "date('2024-01-03', 'weekday 0')", T("2024-01-07") },
        { "date('2024-01-07', 'weekday 0')", T("2024-01-07") },
        { "date('2024-01-07', 'weekday 7')", null },
        { "date('2024-01-07', 'weekday')", null },
        { "datetime('2024-05-17 13:45:00', 'start of month')", T("2024-05-01 00:00:00") },
        { "datetime('2024-05-17 13:45:00', 'start of year')", T("2024-01-01 00:00:00") },
        { "datetime('2024-05-17 13:45:00', 'start of day')", T("2024-05-17 00:00:00") },
        { "date('2024-01-15', 'localtime')", T("2024-01-15") },
        { "date('2024-01-15', 'utc')", T("2024-01-15") },
        { "datetime('now', 'subsec')", T("1970-01-01 00:00:00") },
        { "date('2024-13-01')", null },
        { "date('2024-01-32')", null },
        { "date('24-01-01')", null },
        { "date('garbage')", null },
        { "date('2024-01-01', 'bogus')", null },
        { "date(NULL)", null },
        { "date('2024-01-01', NULL)", null },
        { "date('2023-02-30')", T("2023-03-02") },
        { "datetime('2024-01-01 24:00')", T("2024-01-02 00:00:00") },
        { "time('24:00')", T("00:00:00") },
        { "time('25:00')", null },
        { "time('12:60')", null },
        { "time('12:00:60.999')", T("12:01:00") },
        { "strftime('%Y-%m-%d %H:%M:%S', '2024-03-01 07:05:09')", T("2024-03-01 07:05:09") },
        { "strftime('%j %U %W %w %u', '2024-12-31')", T("366 52 53 2 2") },
        { "strftime('%j %U %W %w %u', '2023-01-01')", T("001 01 00 0 7") },
        { "strftime('%I|%l|%p|%P', '2024-01-01 09:30')", T("09| 9|AM|am") },
        { "strftime('%I|%p', '2024-01-01 00:30')", T("12|AM") },
        { "strftime('%I|%p|%k|%e', '2024-01-01 12:00')", T("12|PM|12| 1") },
        { "strftime('%J', '2000-01-01 12:00')", T("2451545") },
        { "strftime('%J', '2000-01-01')", T("2451544.5") },
        { "strftime('%s', '1970-01-02')", T("86400") },
        { "strftime('%F %T %R %%', '2024-02-03 04:05:06')", T("2024-02-03 04:05:06 04:05 %") },
        { "strftime('%Q', 'now')", null },
        { "strftime('abc%')", null },
        { "strftime(NULL, 'now')", null },
        { "strftime('%Y')", T("1970") },
        { "strftime()", null },
        { "date(-1)", T("-4713-11-23") },
        { "strftime('%Y', -1)", T("-4713") },
    });
    Harness h;
    h.env.now_us = 1'704'067'200'123'456; // 2024-01-01 00:00:00.123456
    // The clock's 123456 microseconds print as .123, and 'NOW' works in capitals.
    expect_values({ { "strftime('%Y-%m-%d %f', 'NOW')", T("2024-01-01 00.123") } }, nullptr, &h);
}

namespace {

// Days since 1970-01-01 to a civil date, by walking whole years and months.
std::string reference_date(std::int64_t days, std::int64_t ms_of_day)
{
    auto leap = [](std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    std::int64_t year = 1970;
    // Each step back adds the length of the year entered, until days is a zero-based day of that
    // year. For -1 the year becomes 1969 and days 364, which the month loop turns into December
    // 31.
    while (days < 0) {
        --year;
        days += leap(year) ? 366 : 365;
    }
    while (days >= (leap(year) ? 366 : 365)) {
        days -= leap(year) ? 366 : 365;
        ++year;
    }
    // Built after the year is settled, because February's length depends on it.
    int lengths[] = { 31, leap(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    int month = 0;
    // Ends by December, since days is already less than the year's length.
    while (days >= lengths[month])
        days -= lengths[month++];
    // Month and day are counted from zero up to here, hence the + 1. For 45'296'000 ms the time
    // parts are 12, 754 % 60 = 34 and 45296 % 60 = 56.
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", year, month + 1, days + 1, ms_of_day / 3'600'000,
        ms_of_day / 60'000 % 60, ms_of_day / 1000 % 60);
}

} // namespace

TEST(DateTime, SeededMomentsAgreeWithAWalkOverTheCalendar)
{
    // 0001-01-01 is 719162 days before 1970-01-01; 9999-12-31 is 2932896 days after.
    std::mt19937_64 random(55);
    Harness h;
    for (int i = 0; i < 10'000; ++i) {
        // The remainder runs from 0 to 3652058, so the shift gives -719162 to 2932896 with both
        // ends included.
        std::int64_t days = static_cast<std::int64_t>(random() % (719162 + 2932897)) - 719162;
        std::int64_t ms = static_cast<std::int64_t>(random() % datetime::ms_per_day);
        // Whole seconds in this range are far below 2^53, so the double holds them exactly.
        double seconds = static_cast<double>(days * 86400) + static_cast<double>(ms / 1000);
        // Drops the fraction, as the expected text has whole seconds: 86'399'999 becomes
        // 86'399'000.
        std::string expected = reference_date(days, ms / 1000 * 1000);
        SCOPED_TRACE(expected);
        std::vector<Value> args = { Value::integer(static_cast<std::int64_t>(seconds)), Value::text("unixepoch") };
        ASSERT_EQ(datetime::datetime(args, 0), expected);
        // The date is the first ten characters because years in this range fill exactly four
        // digits.
        ASSERT_EQ(datetime::date(args, 0), expected.substr(0, 10));
        // Goes the other way, from the printed text back to a moment.
        auto parts = datetime::moment(std::vector { Value::text(expected) }, 0);
        ASSERT_TRUE(parts);
        // A moment's ms does not start at 1970, so the offset unix_epoch is added to the
        // milliseconds counted from there.
        ASSERT_EQ(parts->ms, days * datetime::ms_per_day + ms / 1000 * 1000 + datetime::unix_epoch);
    }
}

TEST(DateTime, MomentFromParts)
{
    // Noon is 43'200'000 ms into the day, and the expected value is 2451545 days of 86'400'000 ms,
    // the Julian day number of that noon.
    EXPECT_EQ(datetime::Moment::from_parts(2000, 1, 1, 43'200'000).ms, 211'813'488'000'000);
    EXPECT_EQ(datetime::Moment::from_parts(1970, 1, 1, 0).ms, datetime::unix_epoch);
    // February 2021 has 28 days, so day 30 lands on March 2.
    EXPECT_EQ(datetime::Moment::from_parts(2021, 2, 30, 0), datetime::Moment::from_parts(2021, 3, 2, 0));
    // 12:34:56 is 45296 seconds and .7 adds 700 ms. The 10 is the number of characters read, which
    // leaves the x to the caller.
    EXPECT_EQ(datetime::parse_hms("12:34:56.7x"), (std::pair<std::int64_t, std::size_t>(45'296'700, 10)));
    // Seconds need two digits, and a single one rejects the whole text instead of stopping after
    // the minutes.
    EXPECT_EQ(datetime::parse_hms("12:34:5"), std::nullopt);
}
