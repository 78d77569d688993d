// The commands through which a shell user starts other programs or reaches the
// world: nested shells (`bash`, `sh`), `apps`, the open command (`xdg-open` and its
// spellings), the network client (`curl`, `wget`, Invoke-WebRequest), service
// control (`service`, `systemctl`) and the package managers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "hv/computer/command_result.hpp"
#include "hv/computer/shell/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::computer::shell {
class ShellHost;
}

namespace hv::computer::commands {

// `bash` and `sh`: a script file, or with -c a command text, run as a nested shell
// run; variables and the directory are put back afterwards. Anything the run wrote
// to standard error, a non-zero status or things to open make a complete failure.
[[nodiscard]] shell::CommandOutcome cmd_shell(Computer& computer, std::span<const std::string> words,
    std::string_view input, std::uint64_t now, shell::ShellHost& host, std::uint32_t depth);

// `apps` (-j for JSON): the installed applications, ascending.
[[nodiscard]] shell::CommandOutcome cmd_apps(const Computer& computer, std::span<const std::string> words);

// The open command, given all words including the command name as typed: one file
// (which must exist) or URL, recorded in the result's open list.
CommandResult cmd_xdg_open(const Computer& computer, std::span<const std::string> words);

// `curl`, `wget` and Invoke-WebRequest: one request through the world; the body is
// printed or, with -o, written to a file as the computer's user.
[[nodiscard]] shell::CommandOutcome cmd_curl(Computer& computer, std::string_view name,
    std::span<const std::string> words, std::uint64_t now, shell::ShellHost& host);

// `service UNIT ACTION` and `systemctl ACTION UNIT`: start, stop, restart, status of
// the services the world places on this computer, each run by a "service UNIT"
// process.
[[nodiscard]] shell::CommandOutcome cmd_service(Computer& computer, std::string_view name,
    std::span<const std::string> words, std::uint64_t now, shell::ShellHost& host);

// The package managers (`apt`, `apt-get`, `brew`, `pip`, `npm`, `winget`): list,
// install, remove.
[[nodiscard]] shell::CommandOutcome cmd_packages(Computer& computer, std::span<const std::string> words,
    std::uint64_t now);

} // namespace hv::computer::commands
