// Disk usage: `df` reports the one simulated disk (the whole file system, mounted at
// "/") and `du` the space directory trees take, their sizes written
// by `human` (hv/command/sizes.hpp). Files count in whole blocks of 4096 bytes and
// every directory as one block.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "hv/command/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::system {

using computer::Computer;
using command::CommandOutcome;

// A node's size rounded up to whole blocks of 4096 bytes.
std::uint64_t allocated_size(std::uint64_t size);

// `df` with -h, -k and -T.
[[nodiscard]] CommandOutcome cmd_df(const Computer& computer, std::span<const std::string> words);
// `du` with -s, -a, -h, -k, -b, -c, -m and -d DEPTH. Directories the user may not
// read are reported, not listed.
[[nodiscard]] CommandOutcome cmd_du(const Computer& computer, std::span<const std::string> words);

} // namespace hv::commands::system
