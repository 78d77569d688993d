// The awk family's table: awk and the names it also answers to.
#include "hv/command/entry.hpp"
#include "hv/commands/awk/interp.hpp"

namespace hv::commands::awk {

using namespace command;

namespace {

using enum Flag;

constexpr Entry table[] = {
    { "awk", execute },
    { "gawk", execute, Unlisted },
    { "mawk", execute, Unlisted },
    { "nawk", execute, Unlisted },
};

} // namespace

Table entries() { return table; }

} // namespace hv::commands::awk
