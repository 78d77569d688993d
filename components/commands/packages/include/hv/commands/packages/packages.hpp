// The package managers (`apt`, `apt-get`, `brew`, `pip`, `npm`, `winget`) as the
// shell offers them: one front end over the computer's package state, whichever
// spelling is typed.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "hv/command/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::packages {

using command::CommandOutcome;
using computer::Computer;

// The package managers (`apt`, `apt-get`, `brew`, `pip`, `npm`, `winget`): list,
// install, remove.
[[nodiscard]] CommandOutcome cmd_packages(Computer& computer, std::span<const std::string> words,
    std::uint64_t now);

} // namespace hv::commands::packages
