// The built-in time-zone data, generated into zone_table.cpp by
// scripts/gen_tz_table.py: zones with their entry lists, abbreviations and aliases.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace hv::tz::table {

// One period of a zone's local time. An entry is in force from its start to
// the next entry's start; a zone's first entry starts at 0 (1970-01-01T00:00Z).
struct Entry {
    std::int64_t start_delta;    // seconds after the previous entry's start
    std::int32_t offset;         // seconds east of UTC
    std::uint16_t abbreviation;  // index into abbreviations(); past the end reads as "UTC"
    bool daylight;               // daylight-saving time
};

// A zone: its canonical name and its entries, entries()[first, first + count).
struct Zone {
    std::string_view name;
    std::uint32_t first;
    std::uint32_t count;
};

// Another name for a zone, matched without regard to ASCII letter case.
struct Alias {
    std::string_view alias;
    std::string_view zone;
};

std::span<const std::string_view> abbreviations();
std::span<const Entry> entries();
std::span<const Zone> zones();
std::span<const Alias> aliases();

} // namespace hv::tz::table
