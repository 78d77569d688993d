// git's table: the names the shell's registry routes to this family.
#include "hv/command/entry.hpp"

namespace hv::commands::git {

using namespace command;

// FIXME: the git command itself (entry, dispatch and subcommands) joins this table;
// until then the registry answers "not available in this world yet" for it.
Table entries() { return {}; }

} // namespace hv::commands::git
