// Redirections of a simple command: where its two output streams go (sinks) and
// what it reads, set up before it runs; its output is delivered after it ends.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "hv/computer/command_result.hpp"
#include "hv/shell/forward.hpp"
#include "hv/shell/node.hpp"
#include "hv/shell/token.hpp"

namespace hv::shell {

struct Sink {
    struct Stream {
        int number = 0; // 0 standard output, 1 standard error
    };
    struct File {
        std::string path;
        bool append = false;
    };
    std::variant<Stream, File> value;
};

using Sinks = std::array<Sink, 2>;

inline Sinks default_sinks() { return { Sink { Sink::Stream { 0 } }, Sink { Sink::Stream { 1 } } }; }

// A redirection's failure: the standard error text as it is written and a status.
struct RedirectionFailure {
    std::string message;
    std::int32_t code = 2;
};

// Whether the operator duplicates a stream (ends in "&1" or "&2") and so takes no target.
bool is_duplication(std::string_view op);

// Applies one redirection of a simple command; `target` is the token after the
// operator (none at the end of the command).
std::optional<RedirectionFailure> apply_redirection(std::string_view op, const Token* target, Sinks& sinks,
    std::string& stdin_text, Computer& computer, std::int32_t status, std::uint64_t now, ShellHost& host,
    std::uint32_t depth, Budgets& budgets);

// Applies one redirection written after a compound command. `input` becomes set
// by "<" and "<<". Failures: "shell: {expansion message}" (2) and the file
// system's text for an unreadable "<" (1), each with a line feed.
std::optional<RedirectionFailure> apply_node_redirection(std::string_view op, const std::optional<Token>& target,
    Sinks& sinks, std::optional<std::string>& input, Computer& computer, std::int32_t status, std::uint64_t now,
    ShellHost& host, std::uint32_t depth, Budgets& budgets);

// Delivers the result's two streams through the sinks; a failed write adds the
// file system's text to standard error and makes the exit code 1.
void dispatch(Computer& computer, CommandResult& result, const Sinks& sinks, std::uint64_t now);

} // namespace hv::shell
