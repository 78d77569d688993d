// Dates and times as serial day numbers: the day count is the integer part (1 is
// 1900-01-01, 60 the 1900-02-29 the system keeps, 61 1900-03-01, 2958465 9999-12-31)
// and the time of day the fraction. Readers of the typed forms ("1/5/2024",
// "5-Jan-24", "January 5, 2024", "2024-01-05 10:30", "9:30 PM") answer none for text
// of another kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace hv::sheet::date {

// The serial of a date, surplus months folded into the year and surplus days into the
// neighbouring months ((2024, 13, 1) is 2025-01-01, (1900, 3, 0) is 1900-02-28);
// (1900, 2, 29) is 60. None outside serials 0 to 2958465, and for arguments whose
// arithmetic would leave 64-bit integers.
std::optional<double> serial(std::int64_t year, std::int64_t month, std::int64_t day);

// Leap years of the proleptic Gregorian calendar, and the days of a month (1 to 12)
// in a year: February 1900 has 28.
bool leap(std::int64_t year);
int days_in_month(std::int64_t year, std::int64_t month);

// The month an English name or its abbreviation names: at least three letters, no
// longer than the name, the first three matching in any ASCII case ("Sept.", "jan").
std::optional<int> month_named(std::string_view text);

// A date as 2024-01-05, 5-Jan-24, 1/5/2024 (or 1/5/24) or January 5, 2024 (not
// trimmed); years 1900 to 9999, two-digit years below 30 in the 2000s.
std::optional<double> parse_date(std::string_view text);

// A time of day as 10:30, 10:30:15 or 9:30 PM: the fraction of a day.
std::optional<double> parse_time(std::string_view text);

// A typed date, time or both (trimmed): the serial and the format code the entry
// implies ("m/d/yyyy h:mm", "m/d/yyyy", "h:mm AM/PM", "h:mm:ss" or "h:mm").
std::optional<std::pair<double, std::string_view>> parse_datetime(std::string_view text);

} // namespace hv::sheet::date
