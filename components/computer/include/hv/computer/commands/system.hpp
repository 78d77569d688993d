// The system commands the dispatcher routes by name: processes, clock, modes,
// disks, memory and network reports, open files, the network client, service
// control, package managers, nested shells and the inline text commands. One
// entry point so the routing table names a destination, not each command.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "hv/computer/shell/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::computer::shell {
class ShellHost;
}

namespace hv::computer::commands {

// Whether `name` (lower-cased) is one of the system commands.
bool is_system_command(std::string_view name);

// Runs the system command `name` (lower-cased); `words` are all the command's
// words, the first being the command word as typed.
[[nodiscard]] shell::CommandOutcome run_system(Computer& computer, std::string_view name,
    std::span<const std::string> words, std::string_view input, std::uint64_t now, shell::ShellHost& host,
    std::uint32_t depth);

} // namespace hv::computer::commands
