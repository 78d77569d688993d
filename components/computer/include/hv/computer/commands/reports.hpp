// Read-only reports of a computer's simulated hardware and processes: `free`
// (memory in use is the processes' resident sizes; no swap, no cache), `ip` (the
// one network interface of the hardware record) and `top` in batch mode (one
// snapshot of the process table).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "hv/computer/shell/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::computer::commands {

[[nodiscard]] shell::CommandOutcome cmd_free(const Computer& computer, std::span<const std::string> words);
// `ip addr`, `ip link` and `ip route`, showing only.
[[nodiscard]] shell::CommandOutcome cmd_ip(const Computer& computer, std::span<const std::string> words);
// `top -b -n1`, optionally with `-o [+-]COLUMN`.
[[nodiscard]] shell::CommandOutcome cmd_top(const Computer& computer, std::span<const std::string> words,
    std::uint64_t now);

} // namespace hv::computer::commands
