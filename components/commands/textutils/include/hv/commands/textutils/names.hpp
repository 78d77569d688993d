// Path and content names: `basename` (the last component of each operand, from the
// text alone), `realpath` and `readlink` (canonical paths and link targets, one
// routine), and `strings` (the runs of printable bytes in files).
#pragma once

#include "hv/command/fail.hpp"
#include "hv/command/forward.hpp"

namespace hv::commands::textutils {

using command::CommandOutcome;
using command::Invocation;

// `basename NAME [SUFFIX]` or `basename -a|-s SUFFIX NAME...`.
[[nodiscard]] CommandOutcome cmd_basename(const Invocation& call);

// `realpath` and `readlink` (by the invocation's name) with -e, -m, -s, -f, -q.
// readlink without -e, -f or -m prints link targets; otherwise each operand's
// canonical path, links resolved component by component (16 hops at most for one
// component). A directory on the way that the user may not search ends that
// operand with "Permission denied", as a missing path does under -e.
[[nodiscard]] CommandOutcome cmd_realpath(const Invocation& call);

// `strings [-n N] [FILE]...`: every run of at least N (default 4) printable bytes
// (space to "~" and tab) on a line of its own.
[[nodiscard]] CommandOutcome cmd_strings(const Invocation& call);

} // namespace hv::commands::textutils
