// The command dispatcher: the names a simple command may run after the flow
// words, the builtins and the shell functions. Names are matched after ASCII
// lower-casing: PowerShell names, language runtimes, the command registry (the
// shell's own commands and every command family's), then program files on PATH.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hv/command/fail.hpp"
#include "hv/computer/command_result.hpp"
#include "hv/shell/context.hpp"
#include "hv/shell/forward.hpp"

namespace hv::shell {

using command::Fail;
using command::CommandOutcome;

// The language runtimes a command name can start.
enum class RuntimeKind : std::uint8_t { Python, Node };

// The runtime a command name or path denotes: "python", "python3", "python3.12",
// "node", "nodejs", bare or under "/bin/", "/usr/bin/" or "/usr/local/bin/".
std::optional<RuntimeKind> runtime_for(std::string_view name);
// The runtime the "#!" line of a program text asks for.
std::optional<RuntimeKind> shebang_runtime(std::string_view text);

// Runs the command `words` (the first is the command word as typed); `input` is its
// standard input; the command draws on the run's `budgets`. Answers its standard
// output or a Fail.
[[nodiscard]] CommandOutcome run(Computer& computer, std::span<const std::string> words, std::string_view input,
    std::uint64_t now, ShellHost& host, std::uint32_t depth, Budgets& budgets);

// Whether a command of that name exists (for programs spawning commands): a path
// that exists, a name of the command table, or a file found on PATH.
bool command_exists(const Computer& computer, std::string_view name);

// The `which` command; `words` are those after the command name.
[[nodiscard]] CommandOutcome cmd_which(const Computer& computer, std::span<const std::string> words);

// A language runtime's result in the dispatcher's form: a non-zero status or any
// standard error makes a raw Fail carrying all of it.
CommandOutcome runtime_result(CommandResult result);

// The builtins served before functions and the dispatcher: the stateful ones of
// the shell, then the registry's builtins by the word as typed; none when the
// word is not one of them or its builtin declines it.
std::optional<CommandResult> shell_builtin(Computer& computer, std::span<const std::string> words,
    std::string_view input, Ctx& ctx, std::uint64_t now, ShellHost& host, std::uint32_t depth);

// The 130 names of the command table (the registry's listed names), in byte order.
std::span<const std::string_view> command_table();

} // namespace hv::shell
