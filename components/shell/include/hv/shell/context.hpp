// Ctx: the state of one shell run: the pending control transfer (Flow), the
// functions defined so far, the budgets that keep every run finite (owned by the
// outermost run, shared by reference with the runs nested in it) and a few counters
// for builtins. Variables are not here: they live in the computer's environment map
// and outlive the run; everything in a Ctx ends with it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "hv/command/invocation.hpp"
#include "hv/shell/node.hpp"

namespace hv::shell {

// The deepest nesting of shell runs, function calls and subshells.
inline constexpr std::uint32_t max_nesting_depth = 32;
// The most syntax-tree nodes being run inside each other at once, a run's and the
// runs nested in it together: each tree is at most max_syntax_nesting high, and this
// keeps 32 nested runs of such trees within a small part of the native stack.
inline constexpr std::uint32_t max_running_levels = 1024;
// Longest command text accepted by the entry, in bytes.
inline constexpr std::size_t max_command_bytes = 65536;

using command::Budgets;
using command::command_budget_limit;
using command::loop_budget_limit;

struct Flow {
    struct Normal { };
    struct Break {
        std::uint32_t levels = 1;
    };
    struct Continue {
        std::uint32_t levels = 1;
    };
    struct Return {
        std::int32_t status = 0;
    };
    struct Exit {
        std::int32_t status = 0;
    };
    struct Fatal {
        std::string message;
    };
    std::variant<Normal, Break, Continue, Return, Exit, Fatal> value;

    bool is_normal() const { return std::holds_alternative<Normal>(value); }
    template <typename T>
    const T* get() const { return std::get_if<T>(&value); }
};

// What a loop does after one iteration, as settled by `caught`.
enum class LoopStep : std::uint8_t {
    GoOn,         // run the next iteration
    Leave,        // leave this loop
    LeaveAndPass, // leave and let the pending transfer reach the caller
};

struct Ctx {
    // One list per active function call: (name, value before `local`, none when unset).
    std::vector<std::vector<std::pair<std::string, std::optional<std::string>>>> scopes;
    std::optional<std::string> input; // standard input not yet taken by a command
    Flow flow;
    std::map<std::string, SharedNodes> functions;
    Budgets* budgets = nullptr; // the run's budgets, shared with the runs nested in it
    std::uint64_t getopts_offset = 0;
    std::uint64_t getopts_optind = 0;
    std::int32_t loop_depth = 0;
    std::int32_t function_depth = 0;

    // A fresh context drawing on `budgets`, which must outlive it; an empty input
    // counts as none.
    static Ctx create(std::optional<std::string> input, Budgets& budgets);

    // Takes one unit of the command budget; at 0 the flow becomes Fatal and the
    // answer is false.
    bool take_command();
    // Takes one unit of the loop budget; at 0 the flow becomes Fatal and the answer
    // is false.
    bool take_iteration();
};

// Settles the flow after one loop iteration.
LoopStep caught(Ctx& ctx);

// Leaves a function level (a function call or a sourced file) that ended with
// `status`: a pending `return` stops there and gives the status; other transfers
// stay for the caller.
std::int32_t leave_function(Ctx& ctx, std::int32_t status);

} // namespace hv::shell
