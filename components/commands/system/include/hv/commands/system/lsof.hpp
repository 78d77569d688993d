// `lsof`: what the simulated processes hold open (standard streams, files, pipe
// ends, sockets) and the network listeners they own, from the process table and,
// for files, the file system's metadata.
#pragma once

#include <span>
#include <string>

#include "hv/command/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::system {

using computer::Computer;
using command::CommandOutcome;

// `lsof` with -p PIDS, -u USERS, -n and an optional path. Nothing matched is a
// silent failure (status 1).
[[nodiscard]] CommandOutcome cmd_lsof(const Computer& computer, std::span<const std::string> words);

} // namespace hv::commands::system
