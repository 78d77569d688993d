// The sed family's table: every name the shell's registry routes to it.
#include "hv/command/entry.hpp"
#include "hv/commands/sed/sed.hpp"

namespace hv::commands::sed {

using namespace command;

namespace {

using C = const Invocation&;

constexpr Entry table[] = {
    { "sed", [](C c) { return cmd_sed(c.computer, c.args(), c.input, c.now, c.budgets); } },
};

} // namespace

Table entries() { return table; }

} // namespace hv::commands::sed
