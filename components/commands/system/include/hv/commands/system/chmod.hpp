// The `chmod` command: -R (--recursive) and -v (--verbose), a mode and files. The
// mode texts are those of ModeSpec (hv/command/modes.hpp).
#pragma once

#include <span>
#include <string>

#include "hv/command/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::system {

using command::CommandOutcome;
using computer::Computer;

[[nodiscard]] CommandOutcome cmd_chmod(Computer& computer, std::span<const std::string> words);

} // namespace hv::commands::system
