// World ticks and calendar days: the Unix seconds of a tick and back, and the
// proleptic Gregorian day count. What archive headers, listings and the clock
// commands convert with.
#pragma once

#include <cstdint>

namespace hv::command {

// Unix seconds of world tick 0 (2026-09-17 09:00:00 UTC, a Thursday).
inline constexpr std::uint64_t epoch_unix_seconds = 1789635600;

// Unix seconds of a tick: tick / 1,000,000 + the epoch.
std::uint64_t unix_seconds(std::uint64_t tick);
// The tick of Unix seconds: 0 before the epoch, the largest value on overflow.
std::uint64_t tick_of_unix(std::uint64_t seconds);

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day);
struct CivilDate {
    std::int64_t year = 1970;
    std::int64_t month = 1;
    std::int64_t day = 1;
};
CivilDate civil_from_days(std::int64_t days);

} // namespace hv::command
