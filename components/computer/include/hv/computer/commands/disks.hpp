// Disk usage: `df` reports the one simulated disk (the whole file system, mounted at
// "/"), `du` the space directory trees take, and `human` writes byte counts as
// short numbers with a unit letter. Files count in whole blocks of 4096 bytes and
// every directory as one block.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "hv/computer/shell/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::computer::commands {

// "512", "1.5K", "10K", "4.0M", "1024P": powers of 1024, one decimal below 9.95.
std::string human(std::uint64_t bytes);

// A node's size rounded up to whole blocks of 4096 bytes.
std::uint64_t allocated_size(std::uint64_t size);

// `df` with -h, -k and -T.
[[nodiscard]] shell::CommandOutcome cmd_df(const Computer& computer, std::span<const std::string> words);
// `du` with -s, -a, -h, -k, -b, -c, -m and -d DEPTH. Directories the user may not
// read are reported, not listed.
[[nodiscard]] shell::CommandOutcome cmd_du(const Computer& computer, std::span<const std::string> words);

} // namespace hv::computer::commands
