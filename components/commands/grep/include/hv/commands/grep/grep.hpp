// `grep` (also `select-string` on a powershell computer): the lines of files or of
// standard input that match POSIX regular expressions, with counts, names, only the
// matched parts, or context lines.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "hv/command/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::grep {

using command::CommandOutcome;
using computer::Computer;

// `grep [OPTION]... PATTERNS [FILE]...` with -i -v -n -c -l -L -F -E -G -e -q -s -h -H
// -w -x -r -R -o -A -B -C. Every input is read before anything is matched. Fails with
// status 1 and the output kept when nothing is selected (with -L: nothing listed),
// status 1 for an input that cannot be read, status 2 for a bad command line or
// pattern.
[[nodiscard]] CommandOutcome cmd_grep(const Computer& computer, std::span<const std::string> words,
    std::string_view input);

} // namespace hv::commands::grep
