// The commands through which a shell user starts other programs or reaches the
// world: nested shells (`bash`, `sh`), `apps`, the open command (`xdg-open` and its
// spellings), the network client (`curl`, `wget`, Invoke-WebRequest), service
// control (`service`, `systemctl`).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "hv/command/fail.hpp"
#include "hv/command/invocation.hpp"
#include "hv/computer/command_result.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::command {
class ShellHost;
}

namespace hv::commands::system {

using computer::Computer;
using computer::CommandResult;
using command::CommandOutcome;
using command::ShellHost;

// `bash` and `sh`: a script file, or with -c a command text, run as a nested shell
// run; variables and the directory are put back afterwards. Anything the run wrote
// to standard error, a non-zero status or things to open make a complete failure.
[[nodiscard]] CommandOutcome cmd_shell(const command::Invocation& call);

// `apps` (-j for JSON): the installed applications, ascending.
[[nodiscard]] CommandOutcome cmd_apps(const Computer& computer, std::span<const std::string> words);

// The open command, given all words including the command name as typed: one file
// (which must exist) or URL, recorded in the result's open list.
CommandResult cmd_xdg_open(const Computer& computer, std::span<const std::string> words);

// `curl`, `wget` and Invoke-WebRequest: one request through the world; the body is
// printed or, with -o, written to a file as the computer's user.
[[nodiscard]] CommandOutcome cmd_curl(Computer& computer, std::string_view name,
    std::span<const std::string> words, std::uint64_t now, ShellHost& host);

// `service UNIT ACTION` and `systemctl ACTION UNIT`: start, stop, restart, status of
// the services the world places on this computer, each run by a "service UNIT"
// process.
[[nodiscard]] CommandOutcome cmd_service(Computer& computer, std::string_view name,
    std::span<const std::string> words, std::uint64_t now, ShellHost& host);

} // namespace hv::commands::system
