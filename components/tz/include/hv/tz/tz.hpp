// The simulation's own time-zone database: a fixed table of zones and aliases
// built into the program, so that world time converts to local wall-clock time
// (and back) without ever consulting the host.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace hv::tz {

// The local time rules in force for a zone at some moment.
struct ZoneOffset {
    std::string_view abbreviation;  // "EST", "CEST", "+0545"
    std::int32_t offset;            // seconds east of UTC
    bool daylight;                  // daylight-saving time
};

// Which reading of a local time that occurs twice (when clocks go back) to take.
enum class Reading { earlier, later };

// The canonical name of a zone: a zone name given exactly, or an alias in any
// ASCII letter case ("US/PACIFIC", "gmt"). Nothing for an unknown name,
// including a zone name in the wrong case.
std::optional<std::string_view> canonical(std::string_view name);

// The rules in force in the zone at an instant, given in seconds since
// 1970-01-01T00:00:00Z. Instants before the first or after the last entry use
// that entry. Nothing for an unknown zone.
std::optional<ZoneOffset> offset_for_utc(std::string_view zone, std::int64_t utc_seconds);

// The rules that apply to a local wall-clock time, given in seconds since
// 1970-01-01 00:00 of the local calendar. A repeated local time takes the
// chosen reading; a skipped one is read with the offset in force before the
// gap. Nothing for an unknown zone.
std::optional<ZoneOffset> offset_for_local(std::string_view zone, std::int64_t local_seconds, Reading reading);

} // namespace hv::tz
