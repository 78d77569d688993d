// `sed`: the stream editor of the shell. It compiles its script once, runs one
// machine over its inputs (joined into one stream, or one stream per file with -s
// and -i), then writes edited files back in place (with backups) and the files of
// `w` commands.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "hv/command/fail.hpp"
#include "hv/command/forward.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::sed {

using command::Budgets;
using command::CommandOutcome;
using computer::Computer;

// `sed [-n] [-E] [-s] [-i[SUFFIX]] [-e script] [-f script-file] [file ...]` at world
// time `now`; its steps draw on the command line's script-step budget. Files are
// written only after every input ran. Text written to /dev/stderr with `w` reaches
// standard error.
[[nodiscard]] CommandOutcome cmd_sed(Computer& computer, std::span<const std::string> words, std::string_view input,
    std::uint64_t now, Budgets& budgets);

} // namespace hv::commands::sed
