// The stat command: the status of files, directories and symbolic links in a fixed
// layout, a terse line or a %-template, and with -f the status of the file system.
#pragma once

#include <span>
#include <string>

#include "hv/command/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::files {

using computer::Computer;
using command::CommandOutcome;

// Runs stat with the words after the command word, as the computer's user.
[[nodiscard]] CommandOutcome stat(const Computer& computer, std::span<const std::string> words);

} // namespace hv::commands::files
