/*
 * Routes a file command by name to the function that carries it out, passing on the arguments
 * without the command word. Aliases from other shells share one implementation, as "ls", "dir" and
 * "get-childitem" do. The comparisons are exact and in lower case, so the caller must supply
 * `name` in that form.
 */
#include "hv/computer/commands/file_commands.hpp"

#include "hv/computer/commands/copy_move.hpp"
#include "hv/computer/commands/find.hpp"
#include "hv/computer/commands/links_remove.hpp"
#include "hv/computer/commands/ls.hpp"
#include "hv/computer/commands/ownership.hpp"
#include "hv/computer/commands/paths.hpp"
#include "hv/computer/commands/rsync.hpp"
#include "hv/computer/commands/trash.hpp"
#include "hv/computer/shell/options.hpp"
#include "hv/computer/commands/stat.hpp"
#include "hv/computer/commands/times.hpp"
#include "hv/computer/shell/dispatch.hpp"

namespace hv::computer::commands {

shell::CommandOutcome file_command(Computer& computer, std::string_view name, std::span<const std::string> words,
    std::uint64_t now, shell::ShellHost& host, std::uint32_t depth)
{
    // `words` must hold at least the command word; subspan(1) of an empty span is undefined.
    auto args = words.subspan(1);
    if (name == "ls" || name == "dir" || name == "get-childitem")
        return ls(computer, args);
    if (name == "stat")
        return stat(computer, args);
    if (name == "touch")
        return touch(computer, args, now);
    if (name == "truncate")
        return truncate(computer, args, now);
    // Here and for mv the arguments pass through powershell_switches first; rm receives them
    // unchanged.
    if (name == "cp" || name == "copy-item")
        return cp(computer, shell::powershell_switches(args), now);
    if (name == "mv" || name == "move-item")
        return mv(computer, shell::powershell_switches(args));
    if (name == "rm" || name == "remove-item")
        return rm(computer, args);
    if (name == "ln")
        return ln(computer, args, now);
    // One function serves both commands, so it needs the name to tell them apart.
    if (name == "chown" || name == "chgrp")
        return chown(computer, name, args, now);
    if (name == "mkdir" || name == "md")
        return mkdir(computer, args, now);
    if (name == "rmdir")
        return rmdir(computer, args);
    if (name == "umask")
        return umask(computer, args);
    if (name == "install")
        return install(computer, args, now);
    if (name == "readlink" || name == "realpath")
        return readlink(computer, name, args);
    if (name == "rsync")
        return rsync(computer, args, now);
    if (name == "find")
        return find_command(computer, args, now, host, depth);
    // "gio" is taken only with "trash" as its first argument, which stays in `args`; any other gio
    // call falls through to the refusal below.
    if (name == "trash" || name == "trash-put" || name == "trash-list" || name == "trash-empty"
        || name == "trash-restore" || (name == "gio" && !args.empty() && args[0] == "trash"))
        return trash::command(computer, name, args, now);
    // Reports the first word as given, not the `name` matched above.
    return std::unexpected(shell::not_available(words[0]));
}

} // namespace hv::computer::commands
