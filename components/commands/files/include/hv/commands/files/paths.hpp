// The install command, which copies files into place with a chosen mode or creates
// directories.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "hv/command/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::files {

using computer::Computer;
using command::CommandOutcome;

// Runs install with the words after the command word at tick `now`.
[[nodiscard]] CommandOutcome install(Computer& computer, std::span<const std::string> words, std::uint64_t now);

} // namespace hv::commands::files
