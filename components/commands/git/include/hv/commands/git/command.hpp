// The git command: "-C" pairs, the choice of subcommand, discovery of the repository
// that holds the current directory, its visible work tree (ignore rules applied) and
// the state file written back after a subcommand that changed the repository.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "hv/command/forward.hpp"
#include "hv/commands/git/repository.hpp"
#include "hv/computer/command_result.hpp"

namespace hv::commands::git {

// Runs the words after "git": output on standard output with status 0, or "git: "
// and the failure on standard error with status 2 for an unknown option or an
// unsupported command and 1 otherwise. A "-C" pair runs the rest in that directory
// and puts the current directory back afterwards.
computer::CommandResult execute(computer::Computer& computer, std::span<const std::string> words, std::uint64_t now,
    command::ShellHost& host);

// The subcommand interpreter behind execute: the output text or the failure text.
[[nodiscard]] Outcome<std::string> run(computer::Computer& computer, std::span<const std::string> words,
    std::uint64_t now, command::ShellHost& host);

// Whether the ignore files (path and text, in ascending path order) leave an
// untracked path out of the visible work tree.
bool ignored(std::span<const std::pair<std::string, std::string>> ignore_files, std::string_view path);

} // namespace hv::commands::git
