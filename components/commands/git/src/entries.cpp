// git's table: the names the shell's registry routes to this family.
#include "hv/command/entry.hpp"
#include "hv/commands/git/command.hpp"

namespace hv::commands::git {

using namespace command;

namespace {

// Served whole, so the "-C" failures keep their text without a line feed.
std::optional<CommandResult> serve(const Invocation& call) { return execute(call.computer, call.args(), call.now, call.host); }

// Reached through the dispatcher (sudo git ...): the same run, as an outcome.
CommandOutcome dispatched(const Invocation& call)
{
    CommandResult result = execute(call.computer, call.args(), call.now, call.host);
    if (result.exit_code == 0)
        return std::move(result.stdout_text);
    Fail fail = Fail::make(std::move(result.stderr_text), result.exit_code);
    fail.raw = true;
    return std::unexpected(std::move(fail));
}

constexpr Entry table[] = {
    { .name = "git", .handler = dispatched, .builtin = serve },
};

} // namespace

Table entries() { return table; }

} // namespace hv::commands::git
