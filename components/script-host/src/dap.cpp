/*
 * Answers debugger requests by running the program again from its start instead of keeping it
 * alive between requests. Queries and resumes both go through replay, which gives the runner a
 * Replayer and the journal of the last run. At each earlier stop the Replayer repeats what was
 * done there; at the target stop it answers the question and abandons the run. Stops are known by
 * index into m_actions and m_marks, so the two grow together and past stops must fall the same way
 * again. References handed to the client are the session's own numbers for paths, walked anew by
 * name in each run.
 */
#include "hv/script_host/dap.hpp"

#include <algorithm>

#include "hv/base/try.hpp"

namespace hv::script_host::dap {

namespace {

// Joins several lambdas into one visitor. The using line brings their call operators into one
// overload set; without it a call would be ambiguous between the bases. A variant alternative that
// no lambda accepts does not compile.
template <typename... F>
struct Overload : F... {
    using F::operator()...;
};

// The status kept by a session that is ended before its program finished; a status the program
// already reached takes precedence over it in end().
constexpr std::int32_t terminated_status = 143;

// Built with push_back because an initializer list would copy the event.
std::vector<Event> single(Event event)
{
    std::vector<Event> events;
    events.push_back(std::move(event));
    return events;
}

// The part of `text` after the first `seen` bytes, started at a character boundary:
// when the count falls inside a multi-byte character (the text differs from the
// earlier runs), the partial character is skipped rather than split.
std::string unseen_part(const std::string& text, std::uint64_t seen)
{
    // The count must not exceed the size of the text, or substr throws; the caller has already
    // returned when there is nothing longer than what was seen.
    std::size_t start = static_cast<std::size_t>(seen);
    // UTF-8 continuation bytes have the top bits 10. With the bytes 61 C3 A9 and 2 seen, the start
    // falls on A9 and moves to 3, so the result is empty.
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        ++start;
    return text.substr(start);
}

} // namespace

// ---- walking a variable path ---------------------------------------------------------

std::expected<std::uint64_t, std::string> walk(debug::DebugTarget& target, const VarPath& path)
{
    // 1. The root's reference: a scope of the frame, or an evaluated expression.
    std::uint64_t current = 0;
    // For a scope "Locals" and the path user, tags, the walk takes the reference of the scope,
    // then of user, then of tags, and returns the last. An empty path returns the root's own
    // reference.
    if (auto* scope = std::get_if<VarRoot::InScope>(&path.root.root)) {
        auto scopes = target.scopes(scope->frame);
        // The first match by name is taken, here and among the children below, so two siblings of
        // the same name lead to the same one.
        auto found = std::ranges::find(scopes, scope->name, &debug::Scope::name);
        if (found == scopes.end())
            return std::unexpected("no scope " + scope->name);
        current = found->reference;
    } else {
        // The expression is evaluated again because the reference an earlier run gave for it means
        // nothing in this one.
        auto& expression = std::get<VarRoot::Expression>(path.root.root);
        auto value = HV_TRY(target.evaluate(expression.expression, expression.frame));
        current = value.reference;
    }

    // 2. Down through the named children, each of which must have children itself.
    for (auto& name : path.path) {
        auto variables = target.variables(current);
        auto found = std::ranges::find(variables, name, &debug::Variable::name);
        // A reference of 0 means no children, so such a variable can neither be descended into nor
        // serve as the end of the path.
        if (found == variables.end() || found->reference == 0)
            return std::unexpected("no variable " + name);
        current = found->reference;
    }
    return current;
}

// ---- the replayer ------------------------------------------------------------------

Replayer::Replayer(DebugConfig config, Query query, std::vector<std::optional<std::uint64_t>> marks,
    const std::vector<std::vector<Action>>& actions, std::uint64_t target)
    : m_config(std::move(config))
    , m_query(std::move(query))
    , m_marks(std::move(marks))
    , m_actions(actions)
    , m_target(target)
{
}

// Called at each stop of a run; the returned mode says how the run goes on. It depends on being
// called once per stop, as the count of calls is what matches a stop with its recorded actions and
// its pause budget.
ResumeMode Replayer::stopped(const StopEvent& event, debug::DebugTarget& target)
{
    // 1. The index of this stop.
    std::uint64_t k = m_position++;

    // 2. The actions taken at this stop in earlier runs, in order.
    std::optional<ResumeMode> mode;
    // This holds for the target stop of a query too, so the question sees the evaluations and
    // assignments already made there. For a resume the target is a new stop without a list, and
    // nothing is applied.
    if (k < m_actions.size()) {
        for (auto& action : m_actions[k]) {
            std::visit(Overload {
                           [&](const Action::SetBreakpoints& a) { m_config.breakpoints[a.path] = a.breakpoints; },
                           [&](const Action::SetExceptions& a) {
                               m_config.raised = a.raised;
                               m_config.uncaught = a.uncaught;
                           },
                           [&](const Action::Evaluate& a) { (void)target.evaluate(a.expression, a.frame); },
                           [&](const Action::SetVariable& a) {
                               // The path is walked again to find this run's reference. If it
                               // leads nowhere, the assignment is skipped and the replay goes on.
                               if (auto reference = walk(target, a.path))
                                   (void)target.set_variable(*reference, a.name, a.value);
                           },
                           [&](const Action::Resume& a) { mode = a.mode; },
                       },
                action.action);
        }
    }

    // 3. An earlier stop: on to the next one with the budget of that way.
    if (k < m_target) {
        // The element k + 1 belongs to the way from stop k to the next one. With marks of none and
        // 500, the run starts without a budget and gets 500 on leaving stop 0.
        m_config.pause_after = k + 1 < m_marks.size() ? m_marks[k + 1] : std::nullopt;
        // A stop without a recorded resume mode is passed with Continue.
        return mode.value_or(ResumeMode::Continue);
    }

    // 4. The target stop: answer the question, then end the run.
    m_event = event;
    // Exchanged rather than just moved, since a moved-from optional still holds a value and the
    // question would look unasked.
    std::optional<Query> query = std::exchange(m_query, std::nullopt);
    if (!query) {
        m_answer = Answer { Answer::Nothing {} };
        return ResumeMode::Abandon;
    }
    m_answer = std::visit(Overload {
                              [&](const Query::Run&) { return Answer { Answer::Nothing {} }; },
                              [&](const Query::Threads&) { return Answer { Answer::Threads { target.threads() } }; },
                              [&](const Query::StackTrace& q) {
                                  return Answer { Answer::Frames { target.stack_trace(q.thread) } };
                              },
                              [&](const Query::Scopes& q) { return Answer { Answer::Scopes { target.scopes(q.frame) } }; },
                              [&](const Query::Variables& q) {
                                  // A path that no longer leads anywhere gives an empty list here,
                                  // while the assignment below reports it as an error.
                                  auto reference = walk(target, q.path);
                                  if (!reference)
                                      return Answer { Answer::Variables {} };
                                  return Answer { Answer::Variables { target.variables(*reference) } };
                              },
                              [&](const Query::Evaluate& q) {
                                  auto value = target.evaluate(q.expression, q.frame);
                                  if (!value)
                                      return Answer { Answer::Error { value.error() } };
                                  return Answer { Answer::Value { std::move(*value) } };
                              },
                              [&](const Query::SetVariable& q) {
                                  auto reference = walk(target, q.path);
                                  if (!reference)
                                      return Answer { Answer::Error { reference.error() } };
                                  auto value = target.set_variable(*reference, q.name, q.value);
                                  if (!value)
                                      return Answer { Answer::Error { value.error() } };
                                  return Answer { Answer::Value { std::move(*value) } };
                              },
                          },
        query->query);
    // The question is answered, so the program must not go past this stop; the next resume runs it
    // again from the start.
    return ResumeMode::Abandon;
}

// ---- the session -------------------------------------------------------------------

DapSession::DapSession(Journal journal, std::uint64_t pause_budget)
    : m_journal(std::move(journal))
    , m_state { State::NotStarted {} }
    , m_pause_budget(pause_budget)
{
}

Capabilities DapSession::capabilities()
{
    Capabilities capabilities;
    // The identifiers must match the strings that the SetExceptionBreakpoints branch looks for; a
    // name changed on one side alone would leave its filter off without an error.
    capabilities.exception_filters = { { "raised", "Raised Exceptions" }, { "uncaught", "Uncaught Exceptions" } };
    return capabilities;
}

// Adds the action to the latest stop, where every later run repeats it. Before the first stop
// there is no list, and the action is dropped.
void DapSession::record(Action action)
{
    if (!m_actions.empty())
        m_actions.back().push_back(std::move(action));
}

const VarPath* DapSession::reference(std::uint64_t reference) const
{
    // Numbers start at 1, so that 0 can mean no children: reference 1 is element 0. A number
    // handed out before the last resume may be out of range and gives null.
    if (reference == 0 || reference > m_references.size())
        return nullptr;
    return &m_references[reference - 1];
}

// The same path gets the same number until the next resume, so asking twice for a list does not
// change its references. The search is linear over the paths registered at this stop.
std::uint64_t DapSession::register_path(const VarPath& path)
{
    auto found = std::ranges::find(m_references, path);
    if (found != m_references.end())
        return static_cast<std::uint64_t>(found - m_references.begin()) + 1;
    m_references.push_back(path);
    return m_references.size();
}

// Replaces the engine's references, which end with the run that gave them, by the session's own.
// The path of a child is the parent's path plus its name; a child without children keeps 0.
std::vector<debug::Variable> DapSession::rewrite(const VarPath& parent, std::vector<debug::Variable> variables)
{
    for (auto& variable : variables) {
        if (variable.reference == 0)
            continue;
        VarPath child = parent;
        child.path.push_back(variable.name);
        variable.reference = register_path(child);
    }
    return variables;
}

// The mark of the last way is passed separately because a resume has not stored it yet. Halted at
// stop 2, a query passes target 2, the first two marks and the stored third; a resume passes
// target 3, all three marks and a new one.
Replay DapSession::replay(debug::DebugRunner& runner, std::uint64_t target, Query query, std::optional<std::uint64_t> mark)
{
    // 1. The pause budgets of the ways to each stop up to the target.
    std::vector<std::optional<std::uint64_t>> marks(
        m_marks.begin(), m_marks.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(target, m_marks.size())));
    marks.push_back(mark);

    // 2. The replayer, starting from the launch configuration.
    DebugConfig config = m_launch_config;
    // Read before marks is moved into the replayer. There is at least one element, as the mark was
    // just added; it covers the way to stop 0.
    config.pause_after = marks.front();
    Replayer replayer(std::move(config), std::move(query), std::move(marks), m_actions, target);

    // 3. and 4. The run, from the start, over the journal; its journal is kept.
    debug::RunResult result = runner.run(replayer, m_journal);
    // Replaced after queries as well as resumes, so the next run starts from the answers this one
    // ended with.
    m_journal = std::move(result.journal);

    // 5. What it produced.
    return Replay { std::move(result.outcome), result.abandoned, result.terminated, replayer.take_event(),
        replayer.take_answer(), replayer.take_log_text() };
}

Answer DapSession::query(debug::DebugRunner& runner, Query query)
{
    // This check also protects the subtraction below, which would wrap around if no stop had been
    // reached.
    if (!halted())
        return Answer { Answer::Error { "the program is not stopped" } };
    std::uint64_t t = m_actions.size() - 1;
    // The budget that led to this stop is used again; with another one, a stop caused by a pause
    // would not come at the same point.
    std::optional<std::uint64_t> mark = t < m_marks.size() ? m_marks[t] : std::nullopt;
    return replay(runner, t, std::move(query), mark).answer;
}

// Runs on to the next stop or to the end. The mode is stored at the current stop before the run,
// because the replayer finds it there when it passes that stop. The first start has no stop and
// gives no mode, so its target is stop 0.
std::vector<Event> DapSession::resume(debug::DebugRunner& runner, std::optional<ResumeMode> mode)
{
    // 1. The mode chosen at the current stop.
    if (mode && !m_actions.empty())
        m_actions.back().push_back(Action { Action::Resume { *mode } });

    // 2. The index of the next stop, and the pause budget of the way to it.
    std::uint64_t t = m_actions.size();
    // A pause request counts for one resume and is then cleared. Its budget is kept in m_marks
    // when a stop is reached, so later runs pause on the same way.
    std::optional<std::uint64_t> mark = std::exchange(m_pause_requested, false) ? std::optional(m_pause_budget) : std::nullopt;

    // 3. The run.
    Replay run = replay(runner, t, Query { Query::Run {} }, mark);

    // 4. Only the output this run adds to what earlier runs reported; nothing when
    //    no whole character was added.
    std::vector<Event> events;
    // Each run produces the whole output from the start, so only the tail is new: with 10 bytes
    // seen and 14 produced, 4 are reported. A text no longer than before reports nothing and
    // leaves the count as it is.
    auto report = [&](const std::string& text, std::uint64_t& seen, const char* category) {
        if (text.size() <= seen)
            return;
        if (auto added = unseen_part(text, seen); !added.empty())
            events.emplace_back(Event::Output { category, std::move(added) });
        // Moved on even when no event was sent, so a character skipped as partial is not looked at
        // again.
        seen = text.size();
    };
    // Output is queued before the stop or exit event, so the client gets the text that led to the
    // stop first.
    report(run.outcome.stdout_text, m_stdout_seen, "stdout");
    report(run.outcome.stderr_text, m_stderr_seen, "stderr");
    report(run.log_text, m_console_seen, "console");

    // 5. Every reference handed out before is void.
    m_references.clear();

    // 6. The program reached the next stop, 7. or it ended.
    if (run.event && run.abandoned) {
        // The new stop gets an empty action list and its mark together, so that its index is the
        // same in both.
        m_actions.emplace_back();
        m_marks.push_back(mark);
        // The state copies the event first, because the next step moves it into the reply.
        m_state = State { State::Halted { *run.event } };
        events.emplace_back(Event::Stop { std::move(*run.event) });
        return events;
    }
    std::int32_t status = run.outcome.status;
    m_state = State { State::Finished { status } };
    events.emplace_back(Event::Exit { status });
    events.emplace_back(Event::Terminated {});
    return events;
}

std::pair<Response, std::vector<Event>> DapSession::handle(Request request, debug::DebugRunner& runner)
{
    using Result = std::pair<Response, std::vector<Event>>;
    auto ack = [](std::vector<Event> events = {}) { return Result { Body { Body::Ack {} }, std::move(events) }; };
    auto error = [](std::string text) { return Result { std::unexpected(std::move(text)), {} }; };
    auto body = [](auto value) { return Result { Body { std::move(value) }, {} }; };
    // Taken before the request is carried out. It stays false for a finished session too, so such
    // a session cannot be started again.
    bool not_started = std::holds_alternative<State::NotStarted>(m_state.state);

    return std::visit(
        Overload {
            [&](Request::Initialize&) {
                // In the protocol, the Initialized event tells the client that it may now send
                // breakpoints and the rest of its configuration.
                return Result { Body { capabilities() }, single(Event { Event::Initialized {} }) };
            },
            [&](Request::Launch& r) {
                // Only stores the setting; the program first runs at ConfigurationDone.
                m_config.stop_on_entry = r.stop_on_entry;
                m_launch_config.stop_on_entry = r.stop_on_entry;
                return ack();
            },
            [&](Request::SetBreakpoints& r) {
                // 1. and 2. Identifiers as they are once the list is in place.
                DebugConfig next = m_config;
                // The list replaces the earlier one of that path. Identifiers are asked of a copy
                // that already holds it, and a line without one gets 0.
                next.breakpoints[r.path] = r.breakpoints;
                std::vector<BreakpointStatus> statuses;
                for (auto& breakpoint : r.breakpoints)
                    statuses.push_back({ next.breakpoint_id(r.path, breakpoint.line).value_or(0), breakpoint.line, true });

                // 3. and 4. In force now; before the start also from the first line, and
                //    once started, re-applied at this stop by every later run.
                m_config.breakpoints[r.path] = r.breakpoints;
                // Once the program has started, the launch configuration must stay as it was.
                // Breakpoints set at stop 2 are recorded there, so later runs pass stops 0 and 1
                // under the old ones and the stop indices do not shift.
                if (halted())
                    record(Action { Action::SetBreakpoints { r.path, r.breakpoints } });
                else if (not_started)
                    m_launch_config.breakpoints = m_config.breakpoints;
                return body(Body::Breakpoints { std::move(statuses) });
            },
            [&](Request::SetExceptionBreakpoints& r) {
                // The request gives the full set: a filter not listed is turned off, an empty list
                // turns off both, and an unknown name is ignored.
                bool raised = std::ranges::find(r.filters, "raised") != r.filters.end();
                bool uncaught = std::ranges::find(r.filters, "uncaught") != r.filters.end();
                m_config.raised = raised;
                m_config.uncaught = uncaught;
                if (halted()) {
                    record(Action { Action::SetExceptions { raised, uncaught } });
                } else if (not_started) {
                    m_launch_config.raised = raised;
                    m_launch_config.uncaught = uncaught;
                }
                return ack();
            },
            [&](Request::ConfigurationDone&) {
                if (!not_started)
                    return error("already running");
                return ack(resume(runner, std::nullopt));
            },
            [&](Request::Threads&) {
                Answer answer = query(runner, Query { Query::Threads {} });
                if (auto* threads = std::get_if<Answer::Threads>(&answer.answer))
                    return body(Body::Threads { std::move(threads->threads) });
                if (auto* failure = std::get_if<Answer::Error>(&answer.answer))
                    return error(std::move(failure->text));
                // An answer of another kind gives an empty list rather than an error, as it does
                // for frames, scopes and variables.
                return body(Body::Threads {});
            },
            [&](Request::StackTrace& r) {
                Answer answer = query(runner, Query { Query::StackTrace { r.thread } });
                if (auto* frames = std::get_if<Answer::Frames>(&answer.answer))
                    return body(Body::StackTrace { std::move(frames->frames) });
                if (auto* failure = std::get_if<Answer::Error>(&answer.answer))
                    return error(std::move(failure->text));
                return body(Body::StackTrace {});
            },
            [&](Request::Scopes& r) {
                Answer answer = query(runner, Query { Query::Scopes { r.frame } });
                if (auto* failure = std::get_if<Answer::Error>(&answer.answer))
                    return error(std::move(failure->text));
                auto* scopes = std::get_if<Answer::Scopes>(&answer.answer);
                if (!scopes)
                    return body(Body::Scopes {});
                // Each scope becomes the root of a path made of its name and frame, which walk
                // looks up again when its variables are asked for.
                for (auto& scope : scopes->scopes)
                    scope.reference = register_path(VarPath { VarRoot { VarRoot::InScope { scope.name, r.frame } }, {} });
                return body(Body::Scopes { std::move(scopes->scopes) });
            },
            [&](Request::Variables& r) {
                const VarPath* known = reference(r.reference);
                if (!known)
                    return error("unknown variables reference");
                // Copied because rewrite registers further paths while it reads this one, and
                // growing m_references could move the element that the pointer refers to.
                VarPath path = *known;
                Answer answer = query(runner, Query { Query::Variables { path } });
                if (auto* variables = std::get_if<Answer::Variables>(&answer.answer))
                    return body(Body::Variables { rewrite(path, std::move(variables->variables)) });
                if (auto* failure = std::get_if<Answer::Error>(&answer.answer))
                    return error(std::move(failure->text));
                return body(Body::Variables {});
            },
            [&](Request::Evaluate& r) {
                Answer answer = query(runner, Query { Query::Evaluate { r.frame, r.expression } });
                // Recorded after the query, not before, or the same run would evaluate it twice.
                // If x is 1, evaluating x += 1 answers 2, and later runs repeat it once and also
                // reach 2. A failed evaluation is recorded as well, since it may have changed
                // something before it failed.
                if (halted())
                    record(Action { Action::Evaluate { r.frame, r.expression } });
                if (auto* value = std::get_if<Answer::Value>(&answer.answer)) {
                    // A value with children becomes a root of its own, named by frame and
                    // expression. Listing its children later evaluates the expression again.
                    if (value->variable.reference != 0)
                        value->variable.reference
                            = register_path(VarPath { VarRoot { VarRoot::Expression { r.frame, r.expression } }, {} });
                    return body(Body::Evaluated { std::move(value->variable) });
                }
                if (auto* failure = std::get_if<Answer::Error>(&answer.answer))
                    return error(std::move(failure->text));
                return error("evaluation failed");
            },
            [&](Request::SetVariable& r) {
                const VarPath* known = reference(r.reference);
                if (!known)
                    return error("unknown variables reference");
                VarPath path = *known;
                Answer answer = query(runner, Query { Query::SetVariable { path, r.name, r.value } });
                // As with Evaluate, the assignment is recorded after it was answered, so that
                // later runs make it once at this stop.
                if (halted())
                    record(Action { Action::SetVariable { path, r.name, r.value } });
                if (auto* value = std::get_if<Answer::Value>(&answer.answer)) {
                    // The engine's own reference is good only in the run that gave it:
                    // hand out the session's reference of the assigned child instead.
                    std::vector<debug::Variable> assigned { std::move(value->variable) };
                    assigned = rewrite(path, std::move(assigned));
                    return body(Body::Evaluated { std::move(assigned.front()) });
                }
                if (auto* failure = std::get_if<Answer::Error>(&answer.answer))
                    return error(std::move(failure->text));
                return error("assignment failed");
            },
            [&](Request::Continue&) { return step(runner, ResumeMode::Continue); },
            [&](Request::Next&) { return step(runner, ResumeMode::StepOver); },
            [&](Request::StepIn&) { return step(runner, ResumeMode::StepIn); },
            [&](Request::StepOut&) { return step(runner, ResumeMode::StepOut); },
            [&](Request::Pause&) {
                // No program is running between requests, so there is nothing to interrupt; the
                // request takes effect on the next resume, as a pause budget.
                m_pause_requested = true;
                return ack();
            },
            [&](Request::Terminate&) { return end(); },
            [&](Request::Disconnect&) { return end(); },
        },
        request.request);
}

std::pair<Response, std::vector<Event>> DapSession::step(debug::DebugRunner& runner, ResumeMode mode)
{
    // Refused before anything is recorded or run, so a step sent too early or after the end leaves
    // the session unchanged.
    if (!halted())
        return { std::unexpected(std::string("the program is not stopped")), {} };
    return { Body { Body::Ack {} }, resume(runner, mode) };
}

// Ends the session without another run, since the last one is already over. It works in any state,
// and a program that finished on its own keeps its status.
std::pair<Response, std::vector<Event>> DapSession::end()
{
    std::int32_t status = terminated_status;
    if (auto* finished = std::get_if<State::Finished>(&m_state.state))
        status = finished->status;
    // Must come before the state changes, because afterwards the session no longer counts as
    // halted.
    if (halted())
        record(Action { Action::Resume { ResumeMode::Terminate } });
    m_state = State { State::Finished { status } };
    return { Body { Body::Ack {} }, single(Event { Event::Terminated {} }) };
}

} // namespace hv::script_host::dap
