// The rsync command: one file, or one directory tree in archive mode, copied from
// one place of the computer's file system to another, skipping files whose copy
// already has the same content and optionally deleting what the source lacks.
// There is no network transfer; remote operands are refused.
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

// Runs rsync with the words after the command word at tick `now`.
[[nodiscard]] CommandOutcome rsync(Computer& computer, std::span<const std::string> words, std::uint64_t now);

} // namespace hv::commands::files
