// Read-only reports of a computer's simulated hardware and processes: `free`
// (memory in use is the processes' resident sizes; no swap, no cache), `ip` (the
// one network interface of the hardware record) and `top` in batch mode (one
// snapshot of the process table).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "hv/command/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::system {

using computer::Computer;
using command::CommandOutcome;

[[nodiscard]] CommandOutcome cmd_free(const Computer& computer, std::span<const std::string> words);
// `ip addr`, `ip link` and `ip route`, showing only.
[[nodiscard]] CommandOutcome cmd_ip(const Computer& computer, std::span<const std::string> words);
// `top -b -n1`, optionally with `-o [+-]COLUMN`.
[[nodiscard]] CommandOutcome cmd_top(const Computer& computer, std::span<const std::string> words,
    std::uint64_t now);

} // namespace hv::commands::system
