// What the archive commands share: the minute text of listings, the size bound of
// extraction, the guards that keep extraction inside its destination, and the report
// of directories a walk could not read. Tick and date conversions come from the
// clock, mode texts from the modes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/command/fail.hpp"
#include "hv/command/mode_text.hpp"
#include "hv/command/pattern.hpp"
#include "hv/command/ticks.hpp"

namespace hv::computer {
struct Computer;
struct Vfs;
}

namespace hv::commands::archive {

using computer::Computer;
using computer::Vfs;

// The most bytes one archive may expand to (all its entries together).
inline constexpr std::uint64_t max_archive_output = std::uint64_t { 1 } << 28;

// "YYYY-MM-DD HH:MM" in UTC for a tick.
std::string minute_text(std::uint64_t tick);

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

// The directories among a readable walk's entries that the user may not read and
// search (the walk lists them without their contents), appended to `refused` as the
// file system's refusal texts, in walk order.
void note_unreadable(const Computer& computer, std::span<const command::WalkEntry> entries,
    std::vector<std::string>& refused);

// The command's output, or, when its walks met directories they could not read, a
// failure (status 1) carrying that output and naming each of them after it.
command::CommandOutcome with_unreadable(std::string_view command, std::vector<std::string> refused,
    std::string out);

} // namespace hv::commands::archive
