// The zip and unzip commands: zip stores files of the computer's file system
// in a zip archive; unzip lists an archive or extracts it, stored or deflated
// entries, as the acting user, staying inside its destination and never
// writing through a symbolic link.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "hv/command/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::archive {

using computer::Computer;
using command::CommandOutcome;

// Runs zip when `command` is "zip" and unzip otherwise, with the words after
// the command word at world tick `now`.
[[nodiscard]] CommandOutcome zip(Computer& computer, std::string_view command,
    std::span<const std::string> words, std::uint64_t now);

} // namespace hv::commands::archive
