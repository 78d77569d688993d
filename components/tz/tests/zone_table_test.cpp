// Checks the generated zone table against what is known of each zone: entry
// count, the state at 1970-01-01, the last entry, and the daylight rule of
// every year from 2024 through the last entry.
#include <array>
#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "hv/tz/tz.hpp"
#include "zone_table.hpp"

namespace {

// The yearly pattern of clock changes a zone follows from 2024 on. A zone marked none may still
// have changed its clocks earlier, as the 69 entries of America/Sao_Paulo show; it is merely left
// out of the daylight test.
enum class Rule { none, north_american, european, australian, new_zealand, chilean, egyptian, israeli };

// What a single table entry should hold. It is used for a zone's first and last entries, which
// need not match the zone's current standard time: Europe/Kyiv starts at 10800 "MSK" but has 7200
// "EET" as standard.
struct State {
    std::int32_t offset;
    std::string_view abbreviation;
    bool daylight;
};

// One side of a zone's yearly switch. It carries no daylight flag, because expect_state is given
// that separately, according to the direction of the change.
struct Kind {
    std::int32_t offset;
    std::string_view abbreviation;  // empty: the zone has no daylight time
};

// The expectations for one zone. The first five members are checked against the raw entries, while
// the last three drive the daylight test, which passes over rows whose rule is none.
struct Summary {
    std::string_view zone;
    std::uint32_t entries;
    State at_1970;
    // Must equal the sum of the zone's start_delta values. It also bounds the daylight test, which
    // ignores changes after this instant.
    std::int64_t last_start;  // seconds since 1970-01-01T00:00Z
    State last;
    Kind standard;
    Kind daylight;
    Rule rule;
};

// Rows must stand in the same order as zones(), since the tests pair the two by position. Adding
// or removing a zone therefore means changing its row here and the totals checked below. As an
// example of a row, Asia/Kathmandu has two entries, the second starting at 504901800, which is
// 1985-12-31T18:30Z: midnight at +05:30, when local clocks jumped to 00:15.
const Summary summaries[] = {
    {"UTC", 1, {0, "UTC", false}, 0, {0, "UTC", false}, {0, "UTC"}, {0, ""}, Rule::none},
    {"Africa/Cairo", 143, {7200, "EET", false}, 2519067600, {7200, "EET", false}, {7200, "EET"}, {10800, "EEST"}, Rule::egyptian},
    {"Africa/Johannesburg", 1, {7200, "SAST", false}, 0, {7200, "SAST", false}, {7200, "SAST"}, {0, ""}, Rule::none},
    {"Africa/Lagos", 1, {3600, "WAT", false}, 0, {3600, "WAT", false}, {3600, "WAT"}, {0, ""}, Rule::none},
    {"Africa/Nairobi", 1, {10800, "EAT", false}, 0, {10800, "EAT", false}, {10800, "EAT"}, {0, ""}, Rule::none},
    {"America/Anchorage", 162, {-36000, "AHST", false}, 2519892000, {-32400, "AKST", false}, {-32400, "AKST"}, {-28800, "AKDT"}, Rule::north_american},
    {"America/Argentina/Buenos_Aires", 19, {-10800, "-03", false}, 1237082400, {-10800, "-03", false}, {-10800, "-03"}, {0, ""}, Rule::none},
    {"America/Bogota", 3, {-18000, "-05", false}, 729057600, {-18000, "-05", false}, {-18000, "-05"}, {0, ""}, Rule::none},
    {"America/Chicago", 161, {-21600, "CST", false}, 2519881200, {-21600, "CST", false}, {-21600, "CST"}, {-18000, "CDT"}, Rule::north_american},
    {"America/Denver", 161, {-25200, "MST", false}, 2519884800, {-25200, "MST", false}, {-25200, "MST"}, {-21600, "MDT"}, Rule::north_american},
    {"America/Halifax", 161, {-14400, "AST", false}, 2519874000, {-14400, "AST", false}, {-14400, "AST"}, {-10800, "ADT"}, Rule::north_american},
    {"America/Lima", 9, {-18000, "-05", false}, 765172800, {-18000, "-05", false}, {-18000, "-05"}, {0, ""}, Rule::none},
    {"America/Los_Angeles", 161, {-28800, "PST", false}, 2519888400, {-28800, "PST", false}, {-28800, "PST"}, {-25200, "PDT"}, Rule::north_american},
    {"America/Mexico_City", 55, {-21600, "CST", false}, 1667113200, {-21600, "CST", false}, {-21600, "CST"}, {0, ""}, Rule::none},
    {"America/New_York", 161, {-18000, "EST", false}, 2519877600, {-18000, "EST", false}, {-18000, "EST"}, {-14400, "EDT"}, Rule::north_american},
    {"America/Phoenix", 1, {-25200, "MST", false}, 0, {-25200, "MST", false}, {-25200, "MST"}, {0, ""}, Rule::none},
    {"America/Santiago", 159, {-10800, "-03", true}, 2514427200, {-10800, "-03", true}, {-14400, "-04"}, {-10800, "-03"}, Rule::chilean},
    {"America/Sao_Paulo", 69, {-10800, "-03", false}, 1550368800, {-10800, "-03", false}, {-10800, "-03"}, {0, ""}, Rule::none},
    {"America/St_Johns", 161, {-12600, "NST", false}, 2519872200, {-12600, "NST", false}, {-12600, "NST"}, {-9000, "NDT"}, Rule::north_american},
    {"America/Toronto", 161, {-18000, "EST", false}, 2519877600, {-18000, "EST", false}, {-18000, "EST"}, {-14400, "EDT"}, Rule::north_american},
    {"America/Vancouver", 161, {-28800, "PST", false}, 2519888400, {-28800, "PST", false}, {-28800, "PST"}, {-25200, "PDT"}, Rule::north_american},
    {"Asia/Bangkok", 1, {25200, "+07", false}, 0, {25200, "+07", false}, {25200, "+07"}, {0, ""}, Rule::none},
    {"Asia/Dhaka", 3, {21600, "+06", false}, 1262278800, {21600, "+06", false}, {21600, "+06"}, {0, ""}, Rule::none},
    {"Asia/Dubai", 1, {14400, "+04", false}, 0, {14400, "+04", false}, {14400, "+04"}, {0, ""}, Rule::none},
    {"Asia/Hong_Kong", 17, {28800, "HKT", false}, 309292200, {28800, "HKT", false}, {28800, "HKT"}, {0, ""}, Rule::none},
    {"Asia/Jakarta", 1, {25200, "WIB", false}, 0, {25200, "WIB", false}, {25200, "WIB"}, {0, ""}, Rule::none},
    {"Asia/Jerusalem", 139, {7200, "IST", false}, 2519247600, {7200, "IST", false}, {7200, "IST"}, {10800, "IDT"}, Rule::israeli},
    {"Asia/Kabul", 1, {16200, "+0430", false}, 0, {16200, "+0430", false}, {16200, "+0430"}, {0, ""}, Rule::none},
    {"Asia/Karachi", 8, {18000, "+05", false}, 1257012000, {18000, "PKT", false}, {18000, "PKT"}, {0, ""}, Rule::none},
    {"Asia/Kathmandu", 2, {19800, "+0530", false}, 504901800, {20700, "+0545", false}, {20700, "+0545"}, {0, ""}, Rule::none},
    {"Asia/Kolkata", 1, {19800, "IST", false}, 0, {19800, "IST", false}, {19800, "IST"}, {0, ""}, Rule::none},
    {"Asia/Manila", 5, {28800, "PST", false}, 649177200, {28800, "PST", false}, {28800, "PST"}, {0, ""}, Rule::none},
    {"Asia/Riyadh", 1, {10800, "+03", false}, 0, {10800, "+03", false}, {10800, "+03"}, {0, ""}, Rule::none},
    {"Asia/Seoul", 5, {32400, "KST", false}, 592333200, {32400, "KST", false}, {32400, "KST"}, {0, ""}, Rule::none},
    {"Asia/Shanghai", 13, {28800, "CST", false}, 684867600, {28800, "CST", false}, {28800, "CST"}, {0, ""}, Rule::none},
    {"Asia/Singapore", 2, {27000, "+0730", false}, 378662400, {28800, "+08", false}, {28800, "+08"}, {0, ""}, Rule::none},
    {"Asia/Taipei", 7, {28800, "CST", false}, 307551600, {28800, "CST", false}, {28800, "CST"}, {0, ""}, Rule::none},
    {"Asia/Tehran", 70, {12600, "+0330", false}, 1663788600, {12600, "+0330", false}, {12600, "+0330"}, {0, ""}, Rule::none},
    {"Asia/Tokyo", 1, {32400, "JST", false}, 0, {32400, "JST", false}, {32400, "JST"}, {0, ""}, Rule::none},
    {"Atlantic/Azores", 139, {-3600, "-01", false}, 2519254800, {-3600, "-01", false}, {-3600, "-01"}, {0, "+00"}, Rule::european},
    {"Atlantic/Reykjavik", 1, {0, "GMT", false}, 0, {0, "GMT", false}, {0, "GMT"}, {0, ""}, Rule::none},
    {"Australia/Adelaide", 158, {34200, "ACST", false}, 2516805000, {37800, "ACDT", true}, {34200, "ACST"}, {37800, "ACDT"}, Rule::australian},
    {"Australia/Brisbane", 9, {36000, "AEST", false}, 699379200, {36000, "AEST", false}, {36000, "AEST"}, {0, ""}, Rule::none},
    {"Australia/Melbourne", 158, {36000, "AEST", false}, 2516803200, {39600, "AEDT", true}, {36000, "AEST"}, {39600, "AEDT"}, Rule::australian},
    {"Australia/Perth", 13, {28800, "AWST", false}, 1238263200, {28800, "AWST", false}, {28800, "AWST"}, {0, ""}, Rule::none},
    {"Australia/Sydney", 158, {36000, "AEST", false}, 2516803200, {39600, "AEDT", true}, {36000, "AEST"}, {39600, "AEDT"}, Rule::australian},
    {"Europe/Amsterdam", 147, {3600, "CET", false}, 2519254800, {3600, "CET", false}, {3600, "CET"}, {7200, "CEST"}, Rule::european},
    {"Europe/Athens", 151, {7200, "EET", false}, 2519254800, {7200, "EET", false}, {7200, "EET"}, {10800, "EEST"}, Rule::european},
    {"Europe/Berlin", 141, {3600, "CET", false}, 2519254800, {3600, "CET", false}, {3600, "CET"}, {7200, "CEST"}, Rule::european},
    {"Europe/Brussels", 147, {3600, "CET", false}, 2519254800, {3600, "CET", false}, {3600, "CET"}, {7200, "CEST"}, Rule::european},
    {"Europe/Bucharest", 143, {7200, "EET", false}, 2519254800, {7200, "EET", false}, {7200, "EET"}, {10800, "EEST"}, Rule::european},
    {"Europe/Budapest", 141, {3600, "CET", false}, 2519254800, {3600, "CET", false}, {3600, "CET"}, {7200, "CEST"}, Rule::european},
    {"Europe/Copenhagen", 141, {3600, "CET", false}, 2519254800, {3600, "CET", false}, {3600, "CET"}, {7200, "CEST"}, Rule::european},
    {"Europe/Dublin", 158, {3600, "IST", false}, 2519254800, {0, "GMT", false}, {0, "GMT"}, {3600, "IST"}, Rule::european},
    {"Europe/Helsinki", 139, {7200, "EET", false}, 2519254800, {7200, "EET", false}, {7200, "EET"}, {10800, "EEST"}, Rule::european},
    {"Europe/Istanbul", 80, {7200, "EET", false}, 1473195600, {10800, "+03", false}, {10800, "+03"}, {0, ""}, Rule::none},
    {"Europe/Kyiv", 138, {10800, "MSK", false}, 2519254800, {7200, "EET", false}, {7200, "EET"}, {10800, "EEST"}, Rule::european},
    {"Europe/Lisbon", 148, {3600, "CET", false}, 2519254800, {0, "WET", false}, {0, "WET"}, {3600, "WEST"}, Rule::european},
    {"Europe/London", 158, {3600, "BST", false}, 2519254800, {0, "GMT", false}, {0, "GMT"}, {3600, "BST"}, Rule::european},
    {"Europe/Madrid", 153, {3600, "CET", false}, 2519254800, {3600, "CET", false}, {3600, "CET"}, {7200, "CEST"}, Rule::european},
    {"Europe/Moscow", 64, {10800, "MSK", false}, 1414274400, {10800, "MSK", false}, {10800, "MSK"}, {0, ""}, Rule::none},
    {"Europe/Oslo", 141, {3600, "CET", false}, 2519254800, {3600, "CET", false}, {3600, "CET"}, {7200, "CEST"}, Rule::european},
    {"Europe/Paris", 149, {3600, "CET", false}, 2519254800, {3600, "CET", false}, {3600, "CET"}, {7200, "CEST"}, Rule::european},
    {"Europe/Prague", 143, {3600, "CET", false}, 2519254800, {3600, "CET", false}, {3600, "CET"}, {7200, "CEST"}, Rule::european},
    {"Europe/Rome", 161, {3600, "CET", false}, 2519254800, {3600, "CET", false}, {3600, "CET"}, {7200, "CEST"}, Rule::european},
    {"Europe/Stockholm", 141, {3600, "CET", false}, 2519254800, {3600, "CET", false}, {3600, "CET"}, {7200, "CEST"}, Rule::european},
    {"Europe/Vienna", 141, {3600, "CET", false}, 2519254800, {3600, "CET", false}, {3600, "CET"}, {7200, "CEST"}, Rule::european},
    {"Europe/Warsaw", 147, {3600, "CET", false}, 2519254800, {3600, "CET", false}, {3600, "CET"}, {7200, "CEST"}, Rule::european},
    {"Europe/Zurich", 139, {3600, "CET", false}, 2519254800, {3600, "CET", false}, {3600, "CET"}, {7200, "CEST"}, Rule::european},
    {"Pacific/Auckland", 152, {43200, "NZST", false}, 2516191200, {46800, "NZDT", true}, {43200, "NZST"}, {46800, "NZDT"}, Rule::new_zealand},
    {"Pacific/Fiji", 29, {43200, "+12", false}, 1610805600, {43200, "+12", false}, {43200, "+12"}, {0, ""}, Rule::none},
    {"Pacific/Honolulu", 1, {-36000, "HST", false}, 0, {-36000, "HST", false}, {-36000, "HST"}, {0, ""}, Rule::none},
};

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t year, int month, int day)
{
    // With March as the first month, a leap day comes last in its year: 2024-02-29 counts as day
    // 365 of the year that began in March 2023.
    year -= month <= 2;
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    std::int64_t year_of_era = year - era * 400;
    // Months are numbered from 0 for March to 11 for February, and (153 * m + 2) / 5 gives the
    // days before month m: 31 for April (m = 1), 61 for May (m = 2).
    std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    // Leap days are every fourth year less every hundredth. No term for the 400th is needed, as
    // year_of_era stays below 400.
    std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

// Weekdays are numbered from Sunday as 0, the scale weekday() returns.
constexpr int sunday = 0;
constexpr int thursday = 4;
constexpr int friday = 5;

// 1970-01-01 was a Thursday, hence the 4. The second + 7 and % 7 bring dates before 1970 into 0 to
// 6, since % keeps the sign: day -5 gives -1, then 6, a Saturday.
int weekday(std::int64_t days) { return static_cast<int>(((days + 4) % 7 + 7) % 7); }

// Finds the wanted weekday in the seven days beginning with the given date, which counts itself.
// "Second Sunday in March" is thus the first Sunday on or after the 8th.
std::int64_t first_on_or_after(std::int64_t year, int month, int day, int wanted)
{
    std::int64_t days = days_from_civil(year, month, day);
    // The + 7 keeps the left side of % from going negative. For 2024-03-08, a Friday, and Sunday
    // wanted: (0 - 5 + 7) % 7 = 2, so March 10.
    return days + (wanted - weekday(days) + 7) % 7;
}

std::int64_t last_of_month(std::int64_t year, int month, int wanted)
{
    // The month's last day is found as the day before the next month begins, which takes care of
    // month lengths and leap years; December has to step into the next year.
    std::int64_t days = month == 12 ? days_from_civil(year + 1, 1, 1) - 1 : days_from_civil(year, month + 1, 1) - 1;
    // Steps back zero to six days. 2024-10-31 is a Thursday, so the last Sunday lies (4 - 0 + 7) %
    // 7 = 4 days earlier, on October 27.
    return days - (weekday(days) - wanted + 7) % 7;
}

// A clock change: at is the first second of the new state, and to_daylight tells which state that
// is.
struct Transition {
    std::int64_t at;
    bool to_daylight;
};

// The two changes of a year under a rule, as UTC instants. Local times of a
// change are read in the offset in force just before it.
std::array<Transition, 2> rule_transitions(const Summary& s, std::int64_t year)
{
    // Subtracting an offset turns local time into UTC. Changes to daylight time subtract the
    // standard offset and changes back the daylight one, because the old offset still holds when
    // the clock reaches the hour. The pair lists the change to daylight time first, even for
    // southern zones where it comes later in the year, so callers must not take the array as
    // sorted by time.
    constexpr std::int64_t day = 86400;
    constexpr std::int64_t hour = 3600;
    std::int64_t std_offset = s.standard.offset;
    std::int64_t dst_offset = s.daylight.offset;
    switch (s.rule) {
    // Both changes happen at 02:00 local time. In New York in 2024 that is March 10 at 07:00Z,
    // with -18000, and November 3 at 06:00Z, with -14400.
    case Rule::north_american:
        return {{{first_on_or_after(year, 3, 8, sunday) * day + 2 * hour - std_offset, true},
                 {first_on_or_after(year, 11, 1, sunday) * day + 2 * hour - dst_offset, false}}};
    // All zones under this rule change at the same instant, 01:00Z, so no offset is used: Berlin's
    // clocks then show 02:00 in March and Athens' 03:00.
    case Rule::european:
        return {{{last_of_month(year, 3, sunday) * day + hour, true},
                 {last_of_month(year, 10, sunday) * day + hour, false}}};
    // Daylight time ends at 03:00 daylight time, which is 02:00 standard. In Sydney both changes
    // thus fall at 16:00Z on the Saturday before the local Sunday.
    case Rule::australian:
        return {{{first_on_or_after(year, 10, 1, sunday) * day + 2 * hour - std_offset, true},
                 {first_on_or_after(year, 4, 1, sunday) * day + 3 * hour - dst_offset, false}}};
    case Rule::new_zealand:
        return {{{last_of_month(year, 9, sunday) * day + 2 * hour - std_offset, true},
                 {first_on_or_after(year, 4, 1, sunday) * day + 3 * hour - dst_offset, false}}};
    // The hours are already UTC. With offsets of -4 and -3 hours, 04:00Z and 03:00Z are both local
    // midnight at the start of the Sunday. Counting from the 2nd matters when the 1st is a Sunday:
    // in 2024 the September change falls on the 8th, not the 1st.
    case Rule::chilean:
        return {{{first_on_or_after(year, 9, 2, sunday) * day + 4 * hour, true},
                 {first_on_or_after(year, 4, 2, sunday) * day + 3 * hour, false}}};
    // The end is the midnight closing the last Thursday of October, which need not open the
    // month's last Friday. In 2024 that Thursday is October 31, so daylight time ends as November
    // 1 begins, at 21:00Z on the 31st, while the last Friday of October is the 25th.
    case Rule::egyptian:
        return {{{last_of_month(year, 4, friday) * day - std_offset, true},
                 {(last_of_month(year, 10, thursday) + 1) * day - dst_offset, false}}};
    // The first Friday from March 23 on is always the one two days before the month's last Sunday,
    // as it falls on the 23rd to the 29th.
    case Rule::israeli:
        return {{{first_on_or_after(year, 3, 23, friday) * day + 2 * hour - std_offset, true},
                 {last_of_month(year, 10, sunday) * day + 2 * hour - dst_offset, false}}};
    case Rule::none:
        break;
    }
    // Reached for Rule::none, giving two zeroed transitions that mean nothing; the daylight test
    // skips such zones before calling.
    return {};
}

// Asks through offset_for_utc instead of reading the table, so the lookup is tested along with the
// data. The instant is added to each message because one zone is probed many times.
void expect_state(std::string_view zone, std::int64_t at, Kind kind, bool daylight)
{
    auto found = hv::tz::offset_for_utc(zone, at);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->offset, kind.offset) << "at " << at;
    EXPECT_EQ(found->abbreviation, kind.abbreviation) << "at " << at;
    EXPECT_EQ(found->daylight, daylight) << "at " << at;
}

TEST(ZoneTable, ZonesInOrderWithTheirEntryCounts)
{
    auto zones = hv::tz::table::zones();
    // Has to stop the test on a mismatch, because the loop indexes summaries with positions taken
    // from zones().
    ASSERT_EQ(zones.size(), std::size(summaries));
    std::uint32_t total = 0;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        SCOPED_TRACE(summaries[i].zone);
        EXPECT_EQ(zones[i].name, summaries[i].zone);
        EXPECT_EQ(zones[i].count, summaries[i].entries);
        // Each zone's entries must begin where the previous zone's end, without gaps or overlaps:
        // UTC has first 0 and one entry, Africa/Cairo first 1 and 143 entries, so
        // Africa/Johannesburg has first 144.
        EXPECT_EQ(zones[i].first, total);
        total += zones[i].count;
    }
    EXPECT_EQ(total, 6219u);
    // Together with the running check on first, this shows that no entry is left over after the
    // last zone.
    EXPECT_EQ(hv::tz::table::entries().size(), total);
    EXPECT_EQ(hv::tz::table::abbreviations().size(), 70u);
    EXPECT_EQ(hv::tz::table::aliases().size(), 30u);
}

TEST(ZoneTable, FirstAndLastEntriesAndStrictOrder)
{
    auto names = hv::tz::table::abbreviations();
    for (const hv::tz::table::Zone& zone : hv::tz::table::zones()) {
        SCOPED_TRACE(zone.name);
        // The loop variable is a reference into the table, so its distance from the start is the
        // zone's position, which selects the matching row. This relies on zones() viewing the same
        // array at every call.
        const Summary& s = summaries[&zone - hv::tz::table::zones().data()];
        auto entries = hv::tz::table::entries().subspan(zone.first, zone.count);

        // Starts are sums of deltas, so a first delta of 0 places the zone's first entry exactly
        // at 1970-01-01T00:00Z.
        EXPECT_EQ(entries.front().start_delta, 0);
        std::int64_t start = 0;
        for (std::size_t k = 1; k < entries.size(); ++k) {
            // A delta of 0 or less would break the strictly rising order of starts. offset_for_utc
            // depends on that order, because it stops at the first start beyond the instant.
            EXPECT_GT(entries[k].start_delta, 0);
            start += entries[k].start_delta;
        }

        const auto& first = entries.front();
        EXPECT_EQ(first.offset, s.at_1970.offset);
        EXPECT_EQ(names[first.abbreviation], s.at_1970.abbreviation);
        EXPECT_EQ(first.daylight, s.at_1970.daylight);

        const auto& last = entries.back();
        // By now start holds the sum of all the zone's deltas, the absolute start of its last
        // entry. For a zone with one entry the loop does not run and it stays 0.
        EXPECT_EQ(start, s.last_start);
        EXPECT_EQ(last.offset, s.last.offset);
        EXPECT_EQ(names[last.abbreviation], s.last.abbreviation);
        EXPECT_EQ(last.daylight, s.last.daylight);
    }
}

TEST(ZoneTable, DaylightRulesHoldFrom2024ThroughTheLastEntry)
{
    for (const Summary& s : summaries) {
        if (s.rule == Rule::none)
            continue;
        SCOPED_TRACE(s.zone);
        // The last entries of zones with a rule start in 2049: New York's 2519877600, for
        // instance, is 2049-11-07T06:00Z.
        for (std::int64_t year = 2024; year <= 2049; ++year) {
            for (const Transition& t : rule_transitions(s, year)) {
                // Later changes have no entry in the table and would fail. A change falling
                // exactly on last_start is still checked, so the last entry is covered too.
                if (t.at > s.last_start)
                    continue;
                SCOPED_TRACE(year);
                // The second before the change must show the old state and the instant itself the
                // new one, which fixes each start to the second. For New York in March 2024 these
                // are 1710053999 with EST and 1710054000 with EDT.
                expect_state(s.zone, t.at - 1, t.to_daylight ? s.standard : s.daylight, !t.to_daylight);
                expect_state(s.zone, t.at, t.to_daylight ? s.daylight : s.standard, t.to_daylight);
            }
        }
    }
}

} // namespace
