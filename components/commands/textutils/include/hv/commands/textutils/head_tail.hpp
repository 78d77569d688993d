// `head` and `tail`: the first or last part of each input, in lines or bytes.
#pragma once

#include "hv/command/fail.hpp"
#include "hv/command/forward.hpp"

namespace hv::commands::textutils {

using command::CommandOutcome;
using command::Invocation;

// `head` (for the name "head") or `tail` (any other name) with `-n [+-]N`, `-c [+-]N`,
// "-N", `-q` and `-v`. Following (-f) and NUL-terminated lines (-z) are refused
// before any input is read.
[[nodiscard]] CommandOutcome cmd_head_tail(const Invocation& call);

} // namespace hv::commands::textutils
