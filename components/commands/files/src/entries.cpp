// The file commands' table: every name the shell's registry routes to this family.
#include "hv/command/entry.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/files/copy_move.hpp"
#include "hv/commands/files/find.hpp"
#include "hv/commands/files/links_remove.hpp"
#include "hv/commands/files/ls.hpp"
#include "hv/commands/files/ownership.hpp"
#include "hv/commands/files/paths.hpp"
#include "hv/commands/files/rsync.hpp"
#include "hv/commands/files/stat.hpp"
#include "hv/commands/files/times.hpp"
#include "hv/commands/files/trash.hpp"

namespace hv::commands::files {

using namespace command;

namespace {

using enum Flag;
using C = const Invocation&;

// One handler serves all the trash names; the invoked name is passed along so that trash::command
// can tell them apart.
CommandOutcome trash_command(C c) { return trash::command(c.computer, c.name, c.args(), c.now); }

// `gio trash` belongs to the trash; the open command serves every other `gio`
// before the dispatcher, and anything else reaching here is not modelled yet.
CommandOutcome gio(C c)
{
    // The emptiness test has to come first, as args()[0] needs an element. The invocation is
    // passed on whole, so trash::command still receives "trash" as its first argument.
    if (!c.args().empty() && c.args()[0] == "trash")
        return trash_command(c);
    return std::unexpected(not_available(c.words[0]));
}

// Rows are a name, a handler and, where needed, a flag. The lambdas capture nothing and draw
// everything from the Invocation, which lets the table be a constant. An alias is a separate row
// that repeats its handler, so a change to the "cp" row must be made in "copy-item" too, and
// likewise for mv, rm, ls and mkdir. The cp and mv rows pass their arguments through
// powershell_switches before any option is parsed. chown and chgrp share one function, which
// receives the invoked name to tell them apart.
constexpr Entry table[] = {
    { "ls", [](C c) { return ls(c.computer, c.args()); } },
    { "dir", [](C c) { return ls(c.computer, c.args()); }, Unlisted },
    { "get-childitem", [](C c) { return ls(c.computer, c.args()); }, PowerShell },
    { "stat", [](C c) { return stat(c.computer, c.args()); } },
    { "touch", [](C c) { return touch(c.computer, c.args(), c.now); } },
    { "truncate", [](C c) { return truncate(c.computer, c.args(), c.now); } },
    { "cp", [](C c) { return cp(c.computer, powershell_switches(c.args()), c.now); } },
    { "copy-item", [](C c) { return cp(c.computer, powershell_switches(c.args()), c.now); }, PowerShell },
    { "mv", [](C c) { return mv(c.computer, powershell_switches(c.args())); } },
    { "move-item", [](C c) { return mv(c.computer, powershell_switches(c.args())); }, PowerShell },
    { "rm", [](C c) { return rm(c.computer, c.args()); } },
    { "remove-item", [](C c) { return rm(c.computer, c.args()); }, PowerShell },
    { "ln", [](C c) { return ln(c.computer, c.args(), c.now); } },
    { "chown", [](C c) { return chown(c.computer, c.name, c.args(), c.now); } },
    { "chgrp", [](C c) { return chown(c.computer, c.name, c.args(), c.now); } },
    { "mkdir", [](C c) { return mkdir(c.computer, c.args(), c.now); } },
    { "md", [](C c) { return mkdir(c.computer, c.args(), c.now); }, Unlisted },
    { "rmdir", [](C c) { return rmdir(c.computer, c.args()); } },
    { "umask", [](C c) { return umask(c.computer, c.args()); } },
    { "install", [](C c) { return install(c.computer, c.args(), c.now); } },
    { "rsync", [](C c) { return rsync(c.computer, c.args(), c.now); } },
    { "find", find_command },
    { "trash", trash_command },
    { "trash-put", trash_command },
    { "trash-list", trash_command },
    { "trash-empty", trash_command },
    { "trash-restore", trash_command },
    { "gio", gio },
};

} // namespace

// The array is a namespace-scope constant and lasts as long as the program.
Table entries() { return table; }

} // namespace hv::commands::files
