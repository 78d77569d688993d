/*
 * Exercises zone lookup by name, by instant and by local time against real clock changes. Each
 * test walks a table of cases and labels failures with the case's text. Dates are turned into
 * seconds by seconds_at, which knows nothing of zones: the same helper gives local seconds for
 * offset_for_local and UTC seconds for offset_for_utc, and the function receiving the number
 * decides how it is read.
 */
#include "hv/tz/tz.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using hv::tz::Reading;

// Seconds since 1970-01-01 00:00 of a proleptic Gregorian date and time.
constexpr std::int64_t seconds_at(std::int64_t year, int month, int day, int hour, int minute)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end, where it shifts no other month.
    year -= month <= 2;
    // Integer division rounds toward zero, so negative years are moved down first: -1 becomes -400
    // / 400 = -1 and not 0.
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    std::int64_t year_of_era = year - era * 400;
    std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // 146097 is the number of days in 400 Gregorian years, and 719468 the days from 0000-03-01 to
    // 1970-01-01. For 2024-03-10, era 5 and day_of_era 8775 give 730485 + 8775 - 719468 = 19792.
    std::int64_t days = era * 146097 + day_of_era - 719468;
    return days * 86400 + hour * 3600 + minute * 60;
}
// Both checks run at compile time, so a slip in the date arithmetic stops the build before it can
// distort a case below.
static_assert(seconds_at(1970, 1, 1, 0, 0) == 0);
static_assert(seconds_at(2024, 3, 10, 7, 0) == 1710054000);

struct Expected {
    std::string_view abbreviation;
    std::int32_t offset;
    bool daylight;
};

// Returns void because ASSERT_TRUE needs it. A missing result ends only this helper, before the
// optional is read, and the caller goes on with its next case.
void expect_offset(const std::optional<hv::tz::ZoneOffset>& got, const Expected& want)
{
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->abbreviation, want.abbreviation);
    EXPECT_EQ(got->offset, want.offset);
    EXPECT_EQ(got->daylight, want.daylight);
}

TEST(TimeZones, LocalTimesInGapsAndOverlaps)
{
    struct Case {
        const char* what;
        std::string_view zone;
        std::int64_t local;
        Expected earlier;  // the default reading
        Expected later;    // the reading asked for with Reading::later
    };
    // In New York's gap, 02:30 is 07:30Z with the EST offset, past the change at 07:00Z, and
    // 06:30Z with the EDT offset, before it. Neither entry claims the time, so EST, the last one
    // started, answers for both readings. In November, 01:30 is 05:30Z as EDT and 06:30Z as EST,
    // either side of the change at 06:00Z, so the readings differ. The last two rows make the
    // subtraction of the offset overflow: Anchorage saturates at the maximum and ends on its last
    // entry, Tokyo at the minimum and stays on its first.
    const Case cases[] = {
        {"New York, skipped hour", "America/New_York", seconds_at(2024, 3, 10, 2, 30),
         {"EST", -18000, false}, {"EST", -18000, false}},
        {"New York, end of the gap", "America/New_York", seconds_at(2024, 3, 10, 3, 0),
         {"EDT", -14400, true}, {"EDT", -14400, true}},
        {"New York, repeated hour", "America/New_York", seconds_at(2024, 11, 3, 1, 30),
         {"EDT", -14400, true}, {"EST", -18000, false}},
        {"New York, after the repeated hour", "America/New_York", seconds_at(2024, 11, 3, 2, 0),
         {"EST", -18000, false}, {"EST", -18000, false}},
        {"London, repeated hour", "Europe/London", seconds_at(2024, 10, 27, 1, 30),
         {"BST", 3600, true}, {"GMT", 0, false}},
        {"London, skipped hour", "Europe/London", seconds_at(2024, 3, 31, 1, 30),
         {"GMT", 0, false}, {"GMT", 0, false}},
        {"Sydney, repeated hour", "Australia/Sydney", seconds_at(2024, 4, 7, 2, 30),
         {"AEDT", 39600, true}, {"AEST", 36000, false}},
        {"Sydney, skipped hour", "Australia/Sydney", seconds_at(2024, 10, 6, 2, 30),
         {"AEST", 36000, false}, {"AEST", 36000, false}},
        {"Kathmandu, skipped quarter hour", "Asia/Kathmandu", seconds_at(1986, 1, 1, 0, 10),
         {"+0530", 19800, false}, {"+0530", 19800, false}},
        {"Kathmandu, after the skip", "Asia/Kathmandu", seconds_at(1986, 1, 1, 0, 20),
         {"+0545", 20700, false}, {"+0545", 20700, false}},
        {"New York long before the table", "America/New_York", seconds_at(1800, 7, 1, 12, 0),
         {"EST", -18000, false}, {"EST", -18000, false}},
        {"Sydney long after the table", "Australia/Sydney", seconds_at(2200, 7, 1, 12, 0),
         {"AEDT", 39600, true}, {"AEDT", 39600, true}},
        {"latest local time, west of UTC", "America/Anchorage", INT64_MAX,
         {"AKST", -32400, false}, {"AKST", -32400, false}},
        {"earliest local time, east of UTC", "Asia/Tokyo", INT64_MIN,
         {"JST", 32400, false}, {"JST", 32400, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_offset(hv::tz::offset_for_local(c.zone, c.local, Reading::earlier), c.earlier);
        expect_offset(hv::tz::offset_for_local(c.zone, c.local, Reading::later), c.later);
    }
}

TEST(TimeZones, InstantsBeforeAndAfterTheTable)
{
    struct Case {
        const char* what;
        std::string_view zone;
        std::int64_t utc;
        Expected expected;
    };
    // After the last entry no yearly rule is applied, so a July instant in 2060 keeps whatever
    // state the table ended in: daylight time for the southern zones here, although July is their
    // winter. The London row shows that the daylight flag is stored apart from the offset, being
    // false at +3600. The final two rows fix the change to the second: the start instant already
    // belongs to the new entry.
    const Case cases[] = {
        {"New York, July 1960: the first entry", "America/New_York", seconds_at(1960, 7, 1, 12, 0), {"EST", -18000, false}},
        {"New York, July 2060: standard after the last entry", "America/New_York", seconds_at(2060, 7, 1, 12, 0), {"EST", -18000, false}},
        {"Sydney, July 2060", "Australia/Sydney", seconds_at(2060, 7, 1, 12, 0), {"AEDT", 39600, true}},
        {"Adelaide, July 2060", "Australia/Adelaide", seconds_at(2060, 7, 1, 12, 0), {"ACDT", 37800, true}},
        {"Melbourne, July 2060", "Australia/Melbourne", seconds_at(2060, 7, 1, 12, 0), {"AEDT", 39600, true}},
        {"Auckland, July 2060", "Pacific/Auckland", seconds_at(2060, 7, 1, 12, 0), {"NZDT", 46800, true}},
        {"Santiago, July 2060", "America/Santiago", seconds_at(2060, 7, 1, 12, 0), {"-03", -10800, true}},
        {"London 1971: British Standard Time", "Europe/London", seconds_at(1971, 1, 1, 0, 0), {"BST", 3600, false}},
        {"Dublin, winter: standard GMT", "Europe/Dublin", seconds_at(2024, 1, 15, 12, 0), {"GMT", 0, false}},
        {"Dublin, summer: daylight IST", "Europe/Dublin", seconds_at(2024, 7, 15, 12, 0), {"IST", 3600, true}},
        {"alias resolves first", "US/Eastern", seconds_at(2024, 7, 1, 0, 0), {"EDT", -14400, true}},
        {"New York, the instant daylight time begins", "America/New_York", seconds_at(2024, 3, 10, 7, 0), {"EDT", -14400, true}},
        {"New York, one second earlier", "America/New_York", seconds_at(2024, 3, 10, 7, 0) - 1, {"EST", -18000, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_offset(hv::tz::offset_for_utc(c.zone, c.utc), c.expected);
    }
}

TEST(TimeZones, NamesAndAliases)
{
    struct Case {
        std::string_view name;
        std::optional<std::string_view> canonical;
    };
    // Letter case is forgiven for aliases only, so "asia/calcutta" resolves and "asia/kolkata"
    // does not. The trailing space in one name shows that input is not trimmed.
    const Case cases[] = {
        {"Asia/Calcutta", "Asia/Kolkata"},
        {"asia/calcutta", "Asia/Kolkata"},
        {"Asia/Kolkata", "Asia/Kolkata"},
        {"asia/kolkata", std::nullopt},  // zone names match only exactly
        {"utc", std::nullopt},
        {"", std::nullopt},
        {"Etc/UTC", "UTC"},
        {"GMT", "UTC"},
        {"Zulu", "UTC"},
        {"zulu", "UTC"},
        {"Europe/Kiev", "Europe/Kyiv"},
        {"US/PACIFIC", "America/Los_Angeles"},
        {"gmt", "UTC"},
        {"America/New_York ", std::nullopt},
        {"Mars/Olympus_Mons", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hv::tz::canonical(c.name), c.canonical);
    }
}

TEST(TimeZones, UnknownZoneGivesNothing)
{
    EXPECT_FALSE(hv::tz::canonical("Mars/Olympus_Mons"));
    EXPECT_FALSE(hv::tz::offset_for_utc("Mars/Olympus_Mons", 0));
    EXPECT_FALSE(hv::tz::offset_for_local("Mars/Olympus_Mons", 0, Reading::later));
    // A real zone in the wrong case fails like an invented one, because no alias matches it
    // either.
    EXPECT_FALSE(hv::tz::offset_for_utc("america/new_york", 0));
}

} // namespace
