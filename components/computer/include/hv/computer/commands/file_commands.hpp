// The one entry through which the shell's dispatcher reaches the file commands,
// find and the trash commands, by their lower-cased command names. Names routed
// here whose command this world does not have yet (gio forms other than "gio trash")
// answer the not-available failure.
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

// Runs the command `name` (lower-cased; `words` start with the command word as
// typed) at tick `now` and nesting `depth`.
[[nodiscard]] shell::CommandOutcome file_command(Computer& computer, std::string_view name,
    std::span<const std::string> words, std::uint64_t now, shell::ShellHost& host, std::uint32_t depth);

} // namespace hv::computer::commands
