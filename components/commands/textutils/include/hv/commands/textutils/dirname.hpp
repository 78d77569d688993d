// `dirname`: the directory part of each operand, worked out from the text alone.
#pragma once

#include <span>
#include <string>

#include "hv/command/fail.hpp"

namespace hv::commands::textutils {

using command::CommandOutcome;

// Each operand's directory part on a line of its own; -z is refused.
[[nodiscard]] CommandOutcome cmd_dirname(std::span<const std::string> words);

} // namespace hv::commands::textutils
