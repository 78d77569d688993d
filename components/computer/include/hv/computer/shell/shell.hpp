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

#include "hv/computer/command_result.hpp"
#include "hv/computer/shell/context.hpp"
#include "hv/computer/shell/host.hpp"
#include "hv/computer/shell/node.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::computer::shell {

// Runs `text` on the computer at world time `now`. `depth` is 0 for a line typed at
// a terminal and the caller's depth + 1 for a nested run; an empty input counts as
// none. Refusals (depth, size, lexer and parser errors) come back with exit code 2,
// pid 0 and no process spawned. Never fails otherwise.
CommandResult execute_with_input(Computer& computer, std::string_view text, std::uint64_t now, ShellHost& host,
    std::uint32_t depth, std::optional<std::string_view> input);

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
// parsing (for commands that run command texts). Its budgets are its own.
CommandResult run_piped(Computer& computer, std::string_view text, std::string_view stdin_text, std::uint64_t now,
    ShellHost& host, std::uint32_t depth);

// One word quoted so that the lexer of the dialect gives it back as it is.
std::string quote_word(std::string_view word, bool powershell);

// Runs command words as a nested command line at depth + 1 in `directory`: each
// word quoted for the computer's dialect, the working directory set for the call
// and put back afterwards.
CommandResult run_words(Computer& computer, std::span<const std::string> words, std::string_view directory,
    std::uint64_t now, ShellHost& host, std::uint32_t depth);

// Whether the computer's dialect is exactly "powershell".
bool is_powershell(const Computer& computer);

} // namespace hv::computer::shell
