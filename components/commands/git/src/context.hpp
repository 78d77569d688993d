// What git's subcommands inside a repository share: the prepared values and the
// subcommands the table in command.cpp routes to.
#pragma once

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/command/forward.hpp"
#include "hv/commands/git/repository.hpp"
#include "hv/computer/forward.hpp"

namespace hv::commands::git {

// What every subcommand inside a repository works on.
struct Context {
    computer::Computer& computer;
    std::span<const std::string> words; // the subcommand's name first
    std::string root;
    Repository repository;
    Tree head;    // the files of HEAD's commit
    Tree visible; // the work tree without ignored untracked files
    std::set<std::string> tracked_at_start; // index and HEAD paths before the subcommand ran
    std::uint64_t now;
    command::ShellHost& host;

    // The root as paths are joined to it: empty for "/", so no path doubles its '/'.
    std::string_view base() const { return root == "/" ? std::string_view() : std::string_view(root); }
};

// How lines end: a carriage return is dropped at the end of every line, or only
// where a line feed follows it.
enum class LineEnd : bool { any_carriage_return, carriage_return_before_feed };

// The pieces of a text between line feeds; a final line feed starts no further line.
std::vector<std::string_view> lines_of(std::string_view text, LineEnd rule);

Outcome<std::string> log(Context& context);
Outcome<std::string> diff(Context& context);
Outcome<std::string> branch(Context& context);
Outcome<std::string> switch_branch(Context& context);
// The branch form, or the path form when any word is "--".
Outcome<std::string> checkout(Context& context);
Outcome<std::string> restore(Context& context);
Outcome<std::string> reset(Context& context);
Outcome<std::string> remote(Context& context);
Outcome<std::string> config(Context& context);
Outcome<std::string> fetch(Context& context);
Outcome<std::string> pull(Context& context);
Outcome<std::string> push(Context& context);
// Runs without a repository: a new one from a hosted one.
Outcome<std::string> clone(computer::Computer& computer, std::span<const std::string> words, std::uint64_t now,
    command::ShellHost& host);

} // namespace hv::commands::git
