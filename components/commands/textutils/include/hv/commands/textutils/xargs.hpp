// `xargs`: items read from standard input run as the arguments of a command line,
// once or in batches, one run after another through the shell's nested runner.
#pragma once

#include <cstdint>

#include "hv/command/fail.hpp"
#include "hv/command/forward.hpp"

namespace hv::commands::textutils {

using command::CommandOutcome;
using command::Invocation;

// The most bytes the words of one built command line may hold.
inline constexpr std::uint64_t max_xargs_line = 65536;

// `xargs [-0rt] [-d DELIM] [-I R] [-n N] [-P N] [COMMAND [ARG]...]`. Each run's words
// are quoted for the computer's dialect, so no item can change what runs. Standard
// error of the runs (and the -t trace) comes back as a raw failure, with the runs'
// standard output, when it is not empty or a run failed (status 123, 124, 126, 127).
[[nodiscard]] CommandOutcome cmd_xargs(const Invocation& call);

} // namespace hv::commands::textutils
