// What the archive commands share: the conversions between world ticks and Unix
// seconds, civil date texts, the ten-character mode text, and the guards that keep
// extraction inside its destination.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hv::computer {
struct Computer;
struct Vfs;
}

namespace hv::computer::commands {

// Unix seconds of world tick 0 (2026-09-17 09:00:00 UTC).
inline constexpr std::uint64_t epoch_unix_seconds = 1789635600;

// The most bytes one archive may expand to (all its entries together).
inline constexpr std::uint64_t max_archive_output = std::uint64_t { 1 } << 28;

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

// "YYYY-MM-DD HH:MM" in UTC for a tick.
std::string minute_text(std::uint64_t tick);

// "-rw-r--r--" and the like: the type letter, then three triplets with the
// set-id and sticky letters.
std::string mode_string(std::uint16_t mode, bool is_dir, bool is_link);

// The components of an entry name, split at "/" and "\" (the file system takes
// both as separators), empty components dropped.
std::vector<std::string_view> name_components(std::string_view name);

// Whether a name has a component ".." under either separator.
bool has_parent_component(std::string_view name);

// Whether a name starts with a drive letter ("c:"), which the file system reads
// as an absolute path.
bool has_drive_letter(std::string_view name);

// The first node from just below `base` down to `path` (the last one only when
// `include_last`) that is a symbolic link; none when no link lies on the way.
// `path` must lie below `base`.
std::optional<std::string> link_on_the_way(const Vfs& vfs, std::string_view base, std::string_view path,
    bool include_last);

} // namespace hv::computer::commands
