// The text utilities' table: every name the shell's registry routes to this family.
#include "hv/command/entry.hpp"
#include "hv/commands/textutils/dirname.hpp"
#include "hv/commands/textutils/expand.hpp"

namespace hv::commands::textutils {

using namespace command;

namespace {

using C = const Invocation&;

constexpr Entry table[] = {
    { "expand", [](C c) { return cmd_expand(c.computer, c.args(), c.input); } },
    { "unexpand", [](C c) { return cmd_unexpand(c.computer, c.args(), c.input); } },
    { "dirname", [](C c) { return cmd_dirname(c.args()); } },
};

} // namespace

Table entries() { return table; }

} // namespace hv::commands::textutils
