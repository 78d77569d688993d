// DapSession: answers debugger requests for one program on one computer (start it,
// set breakpoints and exception filters, step, continue, pause, stop, list threads,
// frames, scopes and variables, evaluate and assign) as in-memory records.
//
// A program here runs to its end within one call, so the session never holds a live
// program. Whenever it needs the program standing at a stop it runs it again from its
// start through a DebugRunner, with the host answers of its journal, so the run
// behaves exactly as before; its Replayer re-applies at every earlier stop the actions
// taken there, answers with the resume mode chosen there, and ends the run at the
// stop it was asked to reach after answering one question about the paused program.
// Variable references are held as name paths from a scope or an evaluated expression,
// because the engine's own references change from one run to the next.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "hv/script_host/debug.hpp"
#include "hv/script_host/journal.hpp"

namespace hv::script_host::dap {

using debug::DebugConfig;
using debug::ResumeMode;
using debug::StopEvent;

// Where the program stands.
struct State {
    struct NotStarted {
        friend bool operator==(const NotStarted&, const NotStarted&) = default;
    };
    struct Halted {
        StopEvent event;
        friend bool operator==(const Halted&, const Halted&) = default;
    };
    struct Finished {
        std::int32_t status = 0;
        friend bool operator==(const Finished&, const Finished&) = default;
    };
    std::variant<NotStarted, Halted, Finished> state;
    friend bool operator==(const State&, const State&) = default;
};

// Where a variables reference leads: a scope of a frame, or an evaluated expression,
// then down through the named children.
struct VarRoot {
    struct InScope {
        std::string name;
        std::uint64_t frame = 0;
        friend bool operator==(const InScope&, const InScope&) = default;
    };
    struct Expression {
        std::optional<std::uint64_t> frame;
        std::string expression;
        friend bool operator==(const Expression&, const Expression&) = default;
    };
    std::variant<InScope, Expression> root;
    friend bool operator==(const VarRoot&, const VarRoot&) = default;
};

struct VarPath {
    VarRoot root;
    std::vector<std::string> path; // child names, outermost first
    friend bool operator==(const VarPath&, const VarPath&) = default;
};

struct Request {
    struct Initialize { };
    struct Launch {
        bool stop_on_entry = false;
    };
    struct SetBreakpoints {
        std::string path;
        std::vector<debug::SourceBreakpoint> breakpoints;
    };
    struct SetExceptionBreakpoints {
        std::vector<std::string> filters;
    };
    struct ConfigurationDone { };
    struct Threads { };
    struct StackTrace {
        std::uint64_t thread = 0;
    };
    struct Scopes {
        std::uint64_t frame = 0;
    };
    struct Variables {
        std::uint64_t reference = 0;
    };
    struct Evaluate {
        std::optional<std::uint64_t> frame;
        std::string expression;
    };
    struct SetVariable {
        std::string name;
        std::string value;
        std::uint64_t reference = 0; // the container's
    };
    struct Continue { };
    struct Next { };
    struct StepIn { };
    struct StepOut { };
    struct Pause { };
    struct Terminate { };
    struct Disconnect { };
    std::variant<Initialize, Launch, SetBreakpoints, SetExceptionBreakpoints, ConfigurationDone, Threads, StackTrace,
        Scopes, Variables, Evaluate, SetVariable, Continue, Next, StepIn, StepOut, Pause, Terminate, Disconnect>
        request;
};

struct BreakpointStatus {
    std::uint64_t id = 0;
    std::uint32_t line = 0;
    bool verified = false;
    friend bool operator==(const BreakpointStatus&, const BreakpointStatus&) = default;
};

struct Capabilities {
    std::vector<std::pair<std::string, std::string>> exception_filters; // (filter, label)
    bool configuration_done_request = true;
    bool conditional_breakpoints = true;
    bool hit_conditional_breakpoints = true;
    bool log_points = true;
    bool evaluate_for_hovers = true;
    bool set_variable = true;
    bool terminate_request = true;
    friend bool operator==(const Capabilities&, const Capabilities&) = default;
};

struct Body {
    struct Ack {
        friend bool operator==(const Ack&, const Ack&) = default;
    };
    struct Breakpoints {
        std::vector<BreakpointStatus> breakpoints;
        friend bool operator==(const Breakpoints&, const Breakpoints&) = default;
    };
    struct Threads {
        std::vector<debug::Thread> threads;
        friend bool operator==(const Threads&, const Threads&) = default;
    };
    struct StackTrace {
        std::vector<debug::StackFrame> frames;
        friend bool operator==(const StackTrace&, const StackTrace&) = default;
    };
    struct Scopes {
        std::vector<debug::Scope> scopes;
        friend bool operator==(const Scopes&, const Scopes&) = default;
    };
    struct Variables {
        std::vector<debug::Variable> variables;
        friend bool operator==(const Variables&, const Variables&) = default;
    };
    struct Evaluated {
        debug::Variable variable;
        friend bool operator==(const Evaluated&, const Evaluated&) = default;
    };
    std::variant<Ack, Capabilities, Breakpoints, Threads, StackTrace, Scopes, Variables, Evaluated> body;
    friend bool operator==(const Body&, const Body&) = default;
};

// A body, or an English error text.
using Response = std::expected<Body, std::string>;

struct Event {
    struct Initialized {
        friend bool operator==(const Initialized&, const Initialized&) = default;
    };
    struct Stop {
        StopEvent event;
        friend bool operator==(const Stop&, const Stop&) = default;
    };
    struct Output {
        std::string category; // "stdout", "stderr" or "console"
        std::string text;
        friend bool operator==(const Output&, const Output&) = default;
    };
    struct Exit {
        std::int32_t status = 0;
        friend bool operator==(const Exit&, const Exit&) = default;
    };
    struct Terminated {
        friend bool operator==(const Terminated&, const Terminated&) = default;
    };
    std::variant<Initialized, Stop, Output, Exit, Terminated> event;
    friend bool operator==(const Event&, const Event&) = default;
};

// A debugger action taken at a stop, re-applied by every later run at the same stop.
struct Action {
    struct SetBreakpoints {
        std::string path;
        std::vector<debug::SourceBreakpoint> breakpoints;
    };
    struct SetExceptions {
        bool raised = false;
        bool uncaught = false;
    };
    struct Evaluate {
        std::optional<std::uint64_t> frame;
        std::string expression;
    };
    struct SetVariable {
        VarPath path; // the container's
        std::string name;
        std::string value;
    };
    struct Resume {
        ResumeMode mode = ResumeMode::Continue;
    };
    std::variant<SetBreakpoints, SetExceptions, Evaluate, SetVariable, Resume> action;
};

// The question a run answers at its target stop.
struct Query {
    struct Run { };
    struct Threads { };
    struct StackTrace {
        std::uint64_t thread = 0;
    };
    struct Scopes {
        std::uint64_t frame = 0;
    };
    struct Variables {
        VarPath path;
    };
    struct Evaluate {
        std::optional<std::uint64_t> frame;
        std::string expression;
    };
    struct SetVariable {
        VarPath path;
        std::string name;
        std::string value;
    };
    std::variant<Run, Threads, StackTrace, Scopes, Variables, Evaluate, SetVariable> query;
};

struct Answer {
    struct Nothing { };
    struct Threads {
        std::vector<debug::Thread> threads;
    };
    struct Frames {
        std::vector<debug::StackFrame> frames;
    };
    struct Scopes {
        std::vector<debug::Scope> scopes;
    };
    struct Variables {
        std::vector<debug::Variable> variables;
    };
    struct Value {
        debug::Variable variable;
    };
    struct Error {
        std::string text;
    };
    std::variant<Nothing, Threads, Frames, Scopes, Variables, Value, Error> answer;
};

// What one replayed run produced.
struct Replay {
    Outcome outcome;
    bool abandoned = false;
    bool terminated = false;
    std::optional<StopEvent> event; // the stop where the run was ended
    Answer answer;
    std::string log_text;
};

// The engine's own reference for the value a path names, or an error text.
std::expected<std::uint64_t, std::string> walk(debug::DebugTarget& target, const VarPath& path);

// The Debugger of one replayed run.
class Replayer final : public debug::Debugger {
public:
    Replayer(DebugConfig config, Query query, std::vector<std::optional<std::uint64_t>> marks,
        const std::vector<std::vector<Action>>& actions, std::uint64_t target);

    const DebugConfig& config() const override { return m_config; }
    ResumeMode stopped(const StopEvent& event, debug::DebugTarget& target) override;
    void log(std::string_view text) override { m_log_text += text; }

    std::optional<StopEvent> take_event() { return std::move(m_event); }
    Answer take_answer() { return std::move(m_answer); }
    std::string take_log_text() { return std::move(m_log_text); }

private:
    DebugConfig m_config;
    std::optional<Query> m_query;
    std::vector<std::optional<std::uint64_t>> m_marks;
    std::optional<StopEvent> m_event;
    Answer m_answer;
    std::string m_log_text;
    const std::vector<std::vector<Action>>& m_actions;
    std::uint64_t m_target;
    std::uint64_t m_position = 0;
};

class DapSession {
public:
    // A session with empty configurations and no stops, replaying `journal` and
    // stopping a paused program after `pause_budget` lines.
    DapSession(Journal journal, std::uint64_t pause_budget);

    // Answers one request, running the program with `runner` where it must.
    std::pair<Response, std::vector<Event>> handle(Request request, debug::DebugRunner& runner);

    static Capabilities capabilities();

    const State& state() const { return m_state; }
    const Journal& journal() const { return m_journal; }
    const DebugConfig& config() const { return m_config; }
    const DebugConfig& launch_config() const { return m_launch_config; }
    const std::vector<std::vector<Action>>& actions() const { return m_actions; }

private:
    Answer query(debug::DebugRunner& runner, Query query);
    Replay replay(debug::DebugRunner& runner, std::uint64_t target, Query query, std::optional<std::uint64_t> mark);
    std::vector<Event> resume(debug::DebugRunner& runner, std::optional<ResumeMode> mode);
    std::vector<debug::Variable> rewrite(const VarPath& parent, std::vector<debug::Variable> variables);
    std::uint64_t register_path(const VarPath& path);
    const VarPath* reference(std::uint64_t reference) const;
    std::pair<Response, std::vector<Event>> step(debug::DebugRunner& runner, ResumeMode mode);
    std::pair<Response, std::vector<Event>> end();
    bool halted() const { return std::holds_alternative<State::Halted>(m_state.state); }
    void record(Action action);

    DebugConfig m_config;
    DebugConfig m_launch_config;
    std::vector<std::vector<Action>> m_actions;
    std::vector<std::optional<std::uint64_t>> m_marks;
    Journal m_journal;
    std::vector<VarPath> m_references;
    State m_state;
    std::uint64_t m_stdout_seen = 0;
    std::uint64_t m_stderr_seen = 0;
    std::uint64_t m_console_seen = 0;
    std::uint64_t m_pause_budget;
    bool m_pause_requested = false;
};

} // namespace hv::script_host::dap
