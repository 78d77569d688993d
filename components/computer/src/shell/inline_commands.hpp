// The commands the dispatcher serves itself: shell state (cd, export, unset,
// shift), fields of the computer (pwd, hostname, whoami, uname, nproc, env), the
// trivial ones, test-path, sudo, the PowerShell-style file writers, and the names
// that explain what this world does not model.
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

// Runs the inline command `name` (lower-cased); `words` are all the command's
// words, the command word as typed first.
CommandOutcome run_inline(Computer& computer, std::string_view name, std::span<const std::string> words,
    std::string_view input, std::uint64_t now, ShellHost& host, std::uint32_t depth);

} // namespace hv::computer::shell
