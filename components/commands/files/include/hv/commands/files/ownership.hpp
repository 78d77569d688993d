// Owners, the file-creation mask and directories: chown (also chgrp), umask, mkdir
// and rmdir, with the parent-path rule and the symbolic rendering of a mask.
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

// Runs chown or chgrp (`command`) with the words after the command word at `now`.
[[nodiscard]] CommandOutcome chown(Computer& computer, std::string_view command,
    std::span<const std::string> words, std::uint64_t now);
// Runs umask with the words after the command word.
[[nodiscard]] CommandOutcome umask(Computer& computer, std::span<const std::string> words);
// Runs mkdir with the words after the command word at `now`.
[[nodiscard]] CommandOutcome mkdir(Computer& computer, std::span<const std::string> words, std::uint64_t now);
// Runs rmdir with the words after the command word.
[[nodiscard]] CommandOutcome rmdir(Computer& computer, std::span<const std::string> words);

// The parent of a path text: trailing "/" dropped, then the text before the last
// "/", or "/" when that would be empty.
std::string parent(std::string_view path);

// "u=rwx,g=rx,o=rx" for mask 0o22: the permissions the mask leaves.
std::string symbolic_mask(std::uint16_t mask);

} // namespace hv::commands::files
