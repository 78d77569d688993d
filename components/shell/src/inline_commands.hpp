// The commands the dispatcher serves itself: shell state (cd, export, unset,
// shift), fields of the computer (pwd, hostname, whoami, uname, nproc, env), the
// trivial ones, test-path, sudo, the PowerShell-style file writers, and the names
// that explain what this world does not model.
#pragma once

#include "hv/command/entry.hpp"

namespace hv::shell {

// The table of the commands the shell serves itself.
command::Table inline_entries();

} // namespace hv::shell
