// The simulated clock as the shell shows it. Computers have no wall clock: their
// only time is the world tick, a count of microseconds since 2026-09-17 09:00:00
// UTC. This turns ticks into calendar time and back (always UTC, no leap-second
// table), and reads the date arguments of `touch`.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "hv/command/fail.hpp"
#include "hv/command/ticks.hpp"

namespace hv::command {

// The calendar time of one tick, in UTC.
struct CivilTime {
    std::int64_t year = 0;
    std::uint32_t month = 1;  // 1 to 12
    std::uint32_t day = 1;    // 1 to 31
    std::uint32_t hour = 0;   // 0 to 23
    std::uint32_t minute = 0; // 0 to 59
    std::uint32_t second = 0; // 0 to 59
    std::uint32_t micros = 0; // 0 to 999,999
    std::uint32_t weekday = 0; // 0 = Sunday
    std::uint64_t unix_seconds = 0;
};

// The calendar time of a tick. Never fails.
CivilTime clock(std::uint64_t tick);

// "Sunday" ... "Saturday" by weekday and "January" ... "December" by month - 1.
std::string_view weekday_name(std::uint32_t weekday);
std::string_view month_name(std::uint32_t month);

using TickOutcome = std::expected<std::uint64_t, Fail>;

// The tick of a calendar time. The day is not checked against its month and a
// second of 60 is the next minute's first. Fails (status 2) on a field out of
// range, an instant before tick 0, or one too far ahead for a tick to hold.
[[nodiscard]] TickOutcome tick_from_civil(std::int64_t year, std::uint64_t month, std::uint64_t day,
    std::uint64_t hour, std::uint64_t minute, std::uint64_t second);

// The tick a `touch -d` argument names: "@SECONDS" or "YYYY-MM-DD[ HH:MM[:SS]]"
// (also with "T" between the parts and trailing "Z"s). Fails with status 2.
[[nodiscard]] TickOutcome touch_date(std::string_view text);
// The tick a `touch -t` argument names: [[CC]YY]MMDDhhmm[.ss]. Fails with status 2.
[[nodiscard]] TickOutcome touch_stamp(std::string_view text);

} // namespace hv::command
