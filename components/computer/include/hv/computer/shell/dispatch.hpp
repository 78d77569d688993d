// The command dispatcher: the names a simple command may run after the flow
// words, the stateful builtins and the shell functions. Names are matched after
// ASCII lower-casing: language runtimes, the text and data utilities, the routing
// table of inline commands and command libraries, then program files on PATH.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hv/computer/command_result.hpp"
#include "hv/computer/shell/context.hpp"
#include "hv/computer/shell/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::computer::shell {

class ShellHost;

// The language runtimes a command name can start.
enum class RuntimeKind : std::uint8_t { Python, Node };

// The runtime a command name or path denotes: "python", "python3", "python3.12",
// "node", "nodejs", bare or under "/bin/", "/usr/bin/" or "/usr/local/bin/".
std::optional<RuntimeKind> runtime_for(std::string_view name);
// The runtime the "#!" line of a program text asks for.
std::optional<RuntimeKind> shebang_runtime(std::string_view text);

// Runs the command `words` (the first is the command word as typed); `input` is its
// standard input. Answers its standard output or a Fail.
[[nodiscard]] CommandOutcome run(Computer& computer, std::span<const std::string> words, std::string_view input,
    std::uint64_t now, ShellHost& host, std::uint32_t depth);

// Whether a command of that name exists (for programs spawning commands): a path
// that exists, a name of the command table, or a file found on PATH.
bool command_exists(const Computer& computer, std::string_view name);

// The `which` command; `words` are those after the command name.
[[nodiscard]] CommandOutcome cmd_which(const Computer& computer, std::span<const std::string> words);

// A language runtime's result in the dispatcher's form: a non-zero status or any
// standard error makes a raw Fail carrying all of it.
CommandOutcome runtime_result(CommandResult result);

// The stateful builtins served before functions and the dispatcher; none when the
// name is not one of them.
std::optional<CommandResult> shell_builtin(Computer& computer, std::span<const std::string> words,
    std::string_view input, Ctx& ctx, std::uint64_t now, ShellHost& host, std::uint32_t depth);

// The 130 names of the command table, in table order.
std::span<const std::string_view> command_table();

// The failure of a known command whose implementation this world does not have yet.
Fail not_available(std::string_view word);

} // namespace hv::computer::shell
