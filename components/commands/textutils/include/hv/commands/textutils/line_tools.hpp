// Small line tools: `fold` wraps lines at a width, `rev` reverses each line, `tee`
// copies standard input to files and standard output, `yes` repeats a line.
#pragma once

#include "hv/command/fail.hpp"
#include "hv/command/forward.hpp"

namespace hv::commands::textutils {

using command::CommandOutcome;
using command::Invocation;

// `fold [-w N|-N] [-s] [-b] [FILE]...`: every line cut into pieces of at most N
// characters (bytes with -b), with -s after the window's last space.
[[nodiscard]] CommandOutcome cmd_fold(const Invocation& call);

// `rev [FILE]...`: the characters of every line in reverse order.
[[nodiscard]] CommandOutcome cmd_rev(const Invocation& call);

// `tee [-a] [-i] [FILE]...`: standard input written to (or with -a appended to) each
// file as the computer's user, and printed. The first write that fails ends the
// command without output; the files written before it stay.
[[nodiscard]] CommandOutcome cmd_tee(const Invocation& call);

// `yes [WORD]...`: the words (or "y") on 10000 lines.
[[nodiscard]] CommandOutcome cmd_yes(const Invocation& call);

} // namespace hv::commands::textutils
