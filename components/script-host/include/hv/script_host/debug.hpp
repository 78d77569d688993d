// What a program runs under when it is debugged, and the three interfaces that join
// a language engine, the debug adapter session and whoever runs the program:
// Debugger (what the engine reports to while it runs), DebugTarget (the engine's view
// of a paused program) and DebugRunner (runs a program under a given Debugger). These
// records belong to the script host; the records the rest of the system exchanges
// about debugging are in records.hpp.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/script_host/journal.hpp"
#include "hv/script_host/script_host.hpp"

namespace hv::script_host::debug {

// One breakpoint inside a source file.
struct SourceBreakpoint {
    std::uint32_t line = 0; // from 1
    std::optional<std::string> condition;     // stops only when it evaluates to true
    std::optional<std::string> hit_condition; // stops only when met (hit_condition_met)
    std::optional<std::string> log_message;   // a logpoint: logs instead of stopping

    friend bool operator==(const SourceBreakpoint&, const SourceBreakpoint&) = default;
};

struct DebugConfig {
    std::optional<std::uint64_t> pause_after; // stop after this many lines without a stop
    std::map<std::string, std::vector<SourceBreakpoint>> breakpoints; // by source path
    bool raised = false;
    bool uncaught = false;
    bool stop_on_entry = false;

    // The identifier of the first breakpoint of `path` on `line`: its position from 1
    // over all breakpoints, sources in path order and each list in its order.
    std::optional<std::uint64_t> breakpoint_id(std::string_view path, std::uint32_t line) const;
    // The breakpoints of `path` on `line`, in list order.
    std::vector<SourceBreakpoint> breakpoints_at(std::string_view path, std::uint32_t line) const;

    friend bool operator==(const DebugConfig&, const DebugConfig&) = default;
};

// Stop reasons, numbered as the stop records' variants.
enum class StopReason : std::uint8_t { Entry = 0, Breakpoint = 1, Step = 2, Pause = 3, Exception = 4 };

// What an engine reports when it stops.
struct StopEvent {
    std::uint8_t reason = 0; // a StopReason value
    std::vector<std::uint64_t> breakpoint_ids; // the breakpoints that held; reason 1 only
    std::uint64_t thread = 1;
    std::string exception_name;    // reason 4 only
    std::string exception_message; // reason 4 only

    friend bool operator==(const StopEvent&, const StopEvent&) = default;
};

struct Thread {
    std::uint64_t id = 0;
    std::string name;
    friend bool operator==(const Thread&, const Thread&) = default;
};

struct StackFrame {
    std::uint64_t id = 0; // position from 1, innermost first
    std::string name;
    std::string path;
    std::uint32_t line = 0;
    friend bool operator==(const StackFrame&, const StackFrame&) = default;
};

struct Scope {
    std::string name;
    std::uint64_t reference = 0;
    bool expensive = false;
    friend bool operator==(const Scope&, const Scope&) = default;
};

struct Variable {
    std::string name;
    std::string value;
    std::string kind;
    std::uint64_t reference = 0; // 0: no children
    std::uint64_t named = 0;
    std::uint64_t indexed = 0;
    friend bool operator==(const Variable&, const Variable&) = default;
};

// The answer of Debugger::stopped. Any other byte behaves as Continue.
enum class ResumeMode : std::uint8_t { Continue = 0, StepOver = 1, StepIn = 2, StepOut = 3, Abandon = 4, Terminate = 5 };

struct RunResult {
    Outcome outcome;
    bool abandoned = false;  // a stopped call answered Abandon
    bool terminated = false; // a stopped call answered Terminate
    Journal journal;         // the run's journaling host's journal
};

// Whether a hit condition holds after `hits` visits: an optional operator (">=", "<=",
// "==", "%", "<", ">", "=", none meaning "==") and a decimal number. A condition
// that is not of that form holds at every count; "%0" never does.
bool hit_condition_met(std::string_view condition, std::uint64_t hits);

// A stopped engine's view of the paused program, offered during Debugger::stopped
// only. References and frame ids hold only at the stop where they were handed out.
class DebugTarget {
public:
    virtual ~DebugTarget() = default;
    virtual std::vector<Thread> threads() = 0;
    virtual std::vector<StackFrame> stack_trace(std::uint64_t thread) = 0;
    virtual std::vector<Scope> scopes(std::uint64_t frame) = 0;
    virtual std::vector<Variable> variables(std::uint64_t reference) = 0;
    // No frame: the innermost; a frame past the stack: "no such frame".
    virtual std::expected<Variable, std::string> evaluate(std::string_view expression, std::optional<std::uint64_t> frame) = 0;
    virtual std::expected<Variable, std::string> set_variable(std::uint64_t reference, std::string_view name,
        std::string_view value) = 0;
};

// What an engine reports to while it runs a program under the debugger. The engine
// reads config afresh at every line and exception, since it can change at each stop.
class Debugger {
public:
    virtual ~Debugger() = default;
    virtual const DebugConfig& config() const = 0;
    virtual ResumeMode stopped(const StopEvent& event, DebugTarget& target) = 0;
    virtual void log(std::string_view text) = 0;
};

// Runs the whole program from its start under the debugger, answering host calls
// from the journal while it has entries; returns when the program ends or a stopped
// call answers Abandon or Terminate.
class DebugRunner {
public:
    virtual ~DebugRunner() = default;
    virtual RunResult run(Debugger& debugger, const Journal& journal) = 0;
};

} // namespace hv::script_host::debug
