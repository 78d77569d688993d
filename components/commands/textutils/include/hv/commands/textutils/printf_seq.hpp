// The two text commands built on awk's printf formatter: `printf` formats its
// argument words, `seq` prints an arithmetic sequence.
#pragma once

#include "hv/command/fail.hpp"
#include "hv/command/forward.hpp"

namespace hv::commands::textutils {

using command::CommandOutcome;
using command::Invocation;

// `printf FORMAT [ARGUMENT]...`: the format's escapes resolved, then applied to the
// arguments (each read as awk reads input) pass after pass until every argument is
// used. No options: every word is the format or an argument.
[[nodiscard]] CommandOutcome cmd_printf(const Invocation& call);

// `seq [-s SEP] [-f FORMAT] [-w] [FIRST [INCREMENT]] LAST`: the numbers from FIRST
// by INCREMENT up to LAST (within 1e-9), at most 1,000,000 of them.
[[nodiscard]] CommandOutcome cmd_seq(const Invocation& call);

} // namespace hv::commands::textutils
