// The find command: walks the trees below its start paths without following
// symbolic links, evaluates its expression of tests and actions on every entry,
// and runs the commands of -exec and -execdir as nested command lines one level
// deeper, sharing the budgets of the run that started it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "hv/computer/shell/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::computer::shell {
class ShellHost;
}

namespace hv::computer::commands {

// Runs find with the words after the command word at tick `now`, the shell running
// at nesting `depth`. Problems met on the walk end it with status 1, the output
// gathered still delivered.
[[nodiscard]] shell::CommandOutcome find_command(Computer& computer, std::span<const std::string> words,
    std::uint64_t now, shell::ShellHost& host, std::uint32_t depth);

} // namespace hv::computer::commands
