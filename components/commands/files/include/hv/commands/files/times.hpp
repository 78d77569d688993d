// The touch and truncate commands, and the full date text of a tick that stat
// prints.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "hv/command/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::files {

using computer::Computer;
using command::CommandOutcome;

// Runs touch with the words after the command word at tick `now`.
[[nodiscard]] CommandOutcome touch(Computer& computer, std::span<const std::string> words, std::uint64_t now);
// Runs truncate with the words after the command word at tick `now`. Sizes past the
// largest file this world holds (see max_file_size) are refused.
[[nodiscard]] CommandOutcome truncate(Computer& computer, std::span<const std::string> words, std::uint64_t now);

// "2026-09-17 09:00:00.000000000 +0000" for tick 0: the UTC date and time of a tick.
std::string stamp_of(std::uint64_t tick);

} // namespace hv::commands::files
