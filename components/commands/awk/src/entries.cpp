// The awk family's table. The awk command itself joins it with the interpreter; until
// then the shell's registry answers "not available in this world yet" for awk.
#include "hv/command/entry.hpp"

namespace hv::commands::awk {

command::Table entries() { return {}; }

} // namespace hv::commands::awk
