// Invocation: everything one run of a command receives: the computer, its words and
// standard input, the world time, the world host, the nesting depth, the budgets of
// the run it belongs to, and the NestedRunner through which a command runs further
// command lines. The shell builds one per command; commands never reach the shell
// in any other way.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "hv/command/fail.hpp"
#include "hv/command/forward.hpp"
#include "hv/computer/command_result.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::command {

using computer::CommandResult;
using computer::Computer;

// Simple commands one run (with everything nested in it) may execute.
inline constexpr std::uint64_t command_budget_limit = 10000;
// Loop iterations one run (with everything nested in it) may make, all loops together.
inline constexpr std::uint64_t loop_budget_limit = 10000;
// Script steps (sed's instruction visits, awk's evaluation steps) one run (with
// everything nested in it) may take, all scripts together.
inline constexpr std::uint64_t script_step_budget_limit = 20'000'000;

// The command, loop and script-step budgets. A top-level run owns one set, and every
// run nested in it (command substitutions, scripts, programs' commands, find -exec)
// draws on the same set, so no nesting multiplies them. They belong to that run
// alone: runs on other machines or in other worlds never see them.
struct Budgets {
    std::uint64_t commands = command_budget_limit;
    std::uint64_t loops = loop_budget_limit;
    std::uint64_t script_steps = script_step_budget_limit;
    std::uint32_t running_levels = 0; // syntax-tree nodes being run now, nested runs' included
    std::uint32_t script_levels = 0;  // awk evaluations and statements active now, nested runs' included
};

struct Invocation {
    Computer& computer;
    std::string_view name;              // the command name, ASCII lower-cased
    std::span<const std::string> words; // every word, the command word as typed first
    std::string_view input;             // standard input; empty when none
    std::uint64_t now = 0;              // world time in microseconds
    ShellHost& host;
    std::uint32_t depth = 0; // nesting of the run: 0 for a line typed at a terminal
    Budgets& budgets;        // shared with the run and every run nested in it
    const NestedRunner& runner;

    // The words after the command word.
    std::span<const std::string> args() const { return words.subspan(1); }
};

// How a command runs further command lines. The shell implements it; every run it
// starts is one level deeper than the caller and draws on the caller's budgets.
class NestedRunner {
public:
    // Runs the words as one command line, each quoted for the computer's dialect so
    // that no word can change what runs, with `directory` as the working directory
    // for the call (put back afterwards). Answers the run's whole result.
    virtual CommandResult run_words(const Invocation& caller, std::span<const std::string> words,
        std::string_view directory) const = 0;

    // Runs a script text with `input` as standard input. Non-empty `parameters`
    // become the positional parameters ("0" the first, "#" the count of the rest);
    // variables and the working directory are put back afterwards. A run with a
    // non-zero status, any standard error or anything to open is a complete failure
    // carrying all of it; otherwise its standard output.
    [[nodiscard]] virtual CommandOutcome run_script(const Invocation& caller, std::string_view text,
        std::span<const std::string> parameters, std::string_view input) const = 0;

protected:
    ~NestedRunner() = default;
};

} // namespace hv::command
