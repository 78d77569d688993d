// The install command, which copies files into place with a chosen mode or creates
// directories, and the readlink command, which also serves realpath: a symbolic
// link's target text, or a canonical absolute path.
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

// Runs readlink or realpath (`name`, which its messages use) with the words after
// the command word.
[[nodiscard]] CommandOutcome readlink(const Computer& computer, std::string_view name,
    std::span<const std::string> words);

} // namespace hv::commands::files
