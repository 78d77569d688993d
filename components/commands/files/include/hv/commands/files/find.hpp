// The find command: walks the trees below its start paths without following
// symbolic links, evaluates its expression of tests and actions on every entry,
// and runs the commands of -exec and -execdir as nested command lines one level
// deeper, sharing the budgets of the run that started it.
#pragma once

#include "hv/command/fail.hpp"
#include "hv/command/invocation.hpp"

namespace hv::commands::files {

using command::CommandOutcome;

// Runs find with the words after the command word, at the invocation's tick and
// nesting; the commands of -exec and -execdir go through its NestedRunner. Problems
// met on the walk end it with status 1, the output gathered still delivered.
[[nodiscard]] CommandOutcome find_command(const command::Invocation& call);

} // namespace hv::commands::files
