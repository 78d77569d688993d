// `cat`, also spelled `type` and Get-Content: the content of files or of standard
// input, with the numbering and marking letters.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "hv/command/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::system {

using computer::Computer;
using command::CommandOutcome;

// `cat` with -n, -b, -E, -T, -A, -s, -v, -u; `name` is the lower-cased command name.
[[nodiscard]] CommandOutcome cmd_cat(const Computer& computer, std::string_view name,
    std::span<const std::string> words, std::string_view input);
} // namespace hv::commands::system
