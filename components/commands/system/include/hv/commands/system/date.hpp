// The `date` and `uptime` commands: the simulated clock (see hv/command/clock.hpp)
// as the shell shows it. Both are read-only.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "hv/command/fail.hpp"

namespace hv::commands::system {

using command::CommandOutcome;

// The `date` command at tick `now`: the default form or a "+FORMAT". Read-only.
[[nodiscard]] CommandOutcome cmd_date(std::span<const std::string> words, std::uint64_t now);
// The `uptime` command: time since `boot_tick` in the classic, -p or -s form.
[[nodiscard]] CommandOutcome cmd_uptime(std::uint64_t boot_tick, std::span<const std::string> words,
    std::uint64_t now);

} // namespace hv::commands::system
