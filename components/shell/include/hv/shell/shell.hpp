// The shell of a simulated computer: its single entry, and the executors a run
// goes through. One command line (which may hold several lines, lists and
// pipelines) runs as one shell process on the terminal "pts/0" and comes back as
// one CommandResult. Runs are plain re-entrant calls; every nested run is bounded
// by the nesting depth and every run by its command and loop budgets.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hv/command/fail.hpp"
#include "hv/command/host.hpp"
#include "hv/command/invocation.hpp"
#include "hv/computer/command_result.hpp"
#include "hv/shell/context.hpp"
#include "hv/shell/forward.hpp"
#include "hv/shell/node.hpp"

namespace hv::shell {

using command::CommandOutcome;

// Runs `text` on the computer at world time `now` as a run of its own, with fresh
// budgets. `depth` is 0 for a line typed at a terminal; an empty input counts as
// none. Refusals (depth, size, lexer and parser errors) come back with exit code 2,
// pid 0 and no process spawned. Never fails otherwise.
CommandResult execute_with_input(Computer& computer, std::string_view text, std::uint64_t now, ShellHost& host,
    std::uint32_t depth, std::optional<std::string_view> input);

// As execute_with_input, for a run nested in another: `depth` is the caller's
// depth + 1 and the run draws on the caller's `budgets`.
CommandResult execute_nested(Computer& computer, std::string_view text, std::uint64_t now, ShellHost& host,
    std::uint32_t depth, std::optional<std::string_view> input, Budgets& budgets);

// Runs one syntax-tree node; answers its status. `status` is the incoming "$?".
std::int32_t run_node(Computer& computer, const Node& node, Ctx& ctx, std::uint64_t now, ShellHost& host,
    std::uint32_t depth, CommandResult& out, std::int32_t status);

// Runs a node sequence while the flow stays normal; answers the last status run
// (`status` when nothing ran).
std::int32_t run_nodes(Computer& computer, std::span<const Node> nodes, Ctx& ctx, std::uint64_t now, ShellHost& host,
    std::uint32_t depth, CommandResult& out, std::int32_t status);

// Runs a flat token list of simple commands joined by newline, ";", "&", "|", "&&"
// and "||"; pipes carry each stage's output to the next. Output is gathered in
// `out` (its exit code and pid are left alone); answers the final status.
std::int32_t run_list(Computer& computer, std::span<const Token> tokens, Ctx& ctx, std::uint64_t now, ShellHost& host,
    std::uint32_t depth, CommandResult& out, std::int32_t status, std::string_view stdin_text);

// Runs one simple command (one segment of a token list) with its standard input.
CommandResult run_simple(Computer& computer, std::span<const Token> segment, Ctx& ctx, std::uint64_t now,
    ShellHost& host, std::uint32_t depth, std::int32_t status, std::string_view stdin_text);

// Calls a shell function: `words` after the first become "1".. and "#" for the
// call, a local scope is pushed, the body runs at depth + 1 without the caller's
// standard input; a `return` ends it. Refused at depth 32 or more.
CommandResult call_function(Computer& computer, std::span<const std::string> words, const NodeList& body, Ctx& ctx,
    std::uint64_t now, ShellHost& host, std::uint32_t depth);

// A command text run as one token list in a fresh context at depth + 1, without
// parsing (for commands that run command texts), drawing on `budgets`.
CommandResult run_piped(Computer& computer, std::string_view text, std::string_view stdin_text, std::uint64_t now,
    ShellHost& host, std::uint32_t depth, Budgets& budgets);

// One word quoted so that the lexer of the dialect gives it back as it is.
std::string quote_word(std::string_view word, bool powershell);

// Runs command words as a nested command line at depth + 1 in `directory`: each
// word quoted for the computer's dialect, the working directory set for the call
// and put back afterwards. The first form is a run of its own with fresh budgets;
// the second draws on the caller's.
CommandResult run_words(Computer& computer, std::span<const std::string> words, std::string_view directory,
    std::uint64_t now, ShellHost& host, std::uint32_t depth);
CommandResult run_words(Computer& computer, std::span<const std::string> words, std::string_view directory,
    std::uint64_t now, ShellHost& host, std::uint32_t depth, Budgets& budgets);

// Runs a script text as a nested run at depth + 1 drawing on `budgets`, with
// `input` as standard input. Non-empty `parameters` become the positional
// parameters ("0" the first, "#" the count of the rest); variables and the working
// directory are put back afterwards. A run with a non-zero status, any standard
// error or anything to open is a complete failure carrying all of it; otherwise
// its standard output.
[[nodiscard]] CommandOutcome run_script(Computer& computer, std::string_view text,
    std::span<const std::string> parameters, std::string_view input, std::uint64_t now, ShellHost& host,
    std::uint32_t depth, Budgets& budgets);

// The shell's NestedRunner: what commands run further command lines through.
const command::NestedRunner& nested_runner();

// Whether the computer's dialect is exactly "powershell".
bool is_powershell(const Computer& computer);

} // namespace hv::shell
