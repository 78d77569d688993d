// The system commands' table: every name the shell's registry routes to this family.
#include "hv/command/entry.hpp"
#include "hv/commands/system/cat.hpp"
#include "hv/commands/system/chmod.hpp"
#include "hv/commands/system/date.hpp"
#include "hv/commands/system/disks.hpp"
#include "hv/commands/system/lsof.hpp"
#include "hv/commands/system/processes.hpp"
#include "hv/commands/system/programs.hpp"
#include "hv/commands/system/reports.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::system {

using namespace command;

namespace {

using enum Flag;
using C = const Invocation&;

// The named wrappers serve handlers that several table entries share. No command name is passed on
// here, so both spellings of this command behave alike.
CommandOutcome ps(C c) { return cmd_ps(c.computer, c.args(), c.now); }
// The name goes along because one handler serves several spellings and needs it to tell them
// apart; the same holds for `cat`, `curl` and `service` below.
CommandOutcome kill(C c) { return cmd_kill(c.computer, c.name, c.args(), c.now, c.host); }
CommandOutcome cat(C c) { return cmd_cat(c.computer, c.name, c.args(), c.input); }
CommandOutcome nested_shell(C c) { return cmd_shell(c); }
CommandOutcome curl(C c) { return cmd_curl(c.computer, c.name, c.args(), c.now, c.host); }
CommandOutcome service(C c) { return cmd_service(c.computer, c.name, c.args(), c.now, c.host); }

// The open command, served before shell functions by the word as typed: its own
// names, `gio` but for `gio trash`, `open` on macOS and `start` on a powershell
// computer. Other words go on to functions and the dispatcher.
std::optional<CommandResult> open(C c)
{
    // Reads the command word itself, so the caller must supply at least one word. The comparisons
    // below are exact, with no folding of case.
    const std::string& name = c.words[0];
    bool opens = name == "xdg-open" || name == "kde-open"
        || (name == "gio" && !(c.words.size() > 1 && c.words[1] == "trash"))
        || (name == "open" && c.computer.os_family == "macos")
        || (name == "start" && c.computer.dialect == "powershell");
    // Returning nothing declines the word rather than failing it. `gio trash` ends up here, while
    // a bare `gio` does not, since the size test guards the look at the second word.
    if (!opens)
        return std::nullopt;
    // Gets all the words, command name included, where the other handlers get only the arguments.
    return cmd_xdg_open(c.computer, c.words);
}

// Positional entries give a name, a handler and, where needed, a flag; the last five set `builtin`
// by field name and have no ordinary handler. The lambdas capture nothing, which lets the table be
// a compile-time constant. A further name for `open` needs more than a row here: the name test in
// `open` must accept it too, or the word is declined.
constexpr Entry table[] = {
    { "date", [](C c) { return cmd_date(c.args(), c.now); } },
    { "uptime", [](C c) { return cmd_uptime(c.computer.hardware.boot_tick, c.args(), c.now); } },
    { "chmod", [](C c) { return cmd_chmod(c.computer, c.args()); } },
    { "ps", ps },
    { "get-process", ps, PowerShell },
    { "pgrep", [](C c) { return cmd_pgrep(c.computer, c.args(), c.now); } },
    { "pkill", [](C c) { return cmd_pkill(c.computer, c.args(), c.now, c.host); } },
    { "kill", kill },
    { "stop-process", kill, PowerShell },
    { "df", [](C c) { return cmd_df(c.computer, c.args()); } },
    { "du", [](C c) { return cmd_du(c.computer, c.args()); } },
    { "free", [](C c) { return cmd_free(c.computer, c.args()); } },
    { "ip", [](C c) { return cmd_ip(c.computer, c.args()); } },
    { "top", [](C c) { return cmd_top(c.computer, c.args(), c.now); } },
    { "lsof", [](C c) { return cmd_lsof(c.computer, c.args()); } },
    { "cat", cat },
    { "type", cat, Unlisted },
    { "get-content", cat, PowerShell },
    { "bash", nested_shell },
    { "sh", nested_shell },
    { "apps", [](C c) { return cmd_apps(c.computer, c.args()); } },
    { "curl", curl },
    { "wget", curl },
    { "invoke-webrequest", curl, PowerShell },
    { "service", service },
    { "systemctl", service },
    { .name = "xdg-open", .builtin = open },
    { .name = "kde-open", .flags = Unlisted, .builtin = open },
    { .name = "gio", .flags = Unlisted, .builtin = open },
    { .name = "open", .flags = Unlisted, .builtin = open },
    { .name = "start", .flags = Unlisted, .builtin = open },
};

} // namespace

// The array has static storage, so it lasts for the whole run and a result that refers to it stays
// valid.
Table entries() { return table; }

} // namespace hv::commands::system
