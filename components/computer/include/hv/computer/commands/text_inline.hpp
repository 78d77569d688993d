// Small text commands served beside the shell's own: `cat` (also `type` and
// Get-Content) and `dirname`.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "hv/computer/shell/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::computer::commands {

// `cat` with -n, -b, -E, -T, -A, -s, -v, -u; `name` is the lower-cased command name.
[[nodiscard]] shell::CommandOutcome cmd_cat(const Computer& computer, std::string_view name,
    std::span<const std::string> words, std::string_view input);
// `dirname`: each operand's directory part.
[[nodiscard]] shell::CommandOutcome cmd_dirname(std::span<const std::string> words);

} // namespace hv::computer::commands
