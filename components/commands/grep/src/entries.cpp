// The grep family's table: every name the shell's registry routes to it.
#include "hv/command/entry.hpp"
#include "hv/commands/grep/grep.hpp"
#include "hv/commands/grep/nl.hpp"

namespace hv::commands::grep {

using namespace command;

namespace {

using enum Flag;
using C = const Invocation&;

CommandOutcome grep(C c) { return cmd_grep(c.computer, c.args(), c.input); }

constexpr Entry table[] = {
    { "grep", grep },
    { "select-string", grep, PowerShell },
    { "nl", [](C c) { return cmd_nl(c.computer, c.args(), c.input); } },
};

} // namespace

Table entries() { return table; }

} // namespace hv::commands::grep
