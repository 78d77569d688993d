// The ln command (hard and symbolic links, relative link texts) and the rm command
// (files, links and directory trees, each entry removed with its own permission
// check).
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

// Runs ln with the words after the command word at tick `now`.
[[nodiscard]] CommandOutcome ln(Computer& computer, std::span<const std::string> words, std::uint64_t now);
// Runs rm with the words after the command word ("-Force" and "-Recurse" read as -f and -r).
[[nodiscard]] CommandOutcome rm(Computer& computer, std::span<const std::string> words);

// The text of a symbolic link at `link` (absolute) that leads to `source`
// (absolute), relative to the link's directory; "." when they coincide.
std::string relative_link_text(std::string_view link, std::string_view source);

} // namespace hv::commands::files
