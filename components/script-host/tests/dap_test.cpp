/*
 * Drives a DapSession request by request against a scripted runner and checks the replies, the
 * events and the state left behind. Requests before ConfigurationDone only set things up; that
 * request starts the program, and later ones resume it or read it at its current stop. The session
 * gets back to a stop by running the program again from its beginning, so many tests check that
 * output, host answers, assignments and references come out the same after such a replay. The last
 * test replaces the scripted runner with one whose output changes between runs.
 */
#include "hv/script_host/dap.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "fake_engine.hpp"

namespace hv::script_host::dap {
namespace {

using testing::FakeRunner;
using testing::Line;

// A program of five lines with a call at depth 1 (lines 3 and 4).
std::vector<Line> straight()
{
    return {
        { 1, 0, "set", "x", "1" },
        { 2, 0, "print", "a\n", "" },
        { 3, 1, "random", "r", "" },
        { 4, 1, "print_var", "x", "" },
        { 5, 0, "print_var", "r", "" },
        { 6, 0, "print", "b\n", "" },
    };
}

// A plain breakpoint: the members left empty include the hit condition and the log text.
debug::SourceBreakpoint at(std::uint32_t line) { return { line, {}, {}, {} }; }

// Holds one session with the runner it is used with. The session receives the runner anew with
// each request, so both must live through the whole test.
struct Fixture {
    FakeRunner runner;
    // An empty journal means no recorded host answers. The number is the budget of lines after
    // which a requested pause takes hold, far more than the programs run through this fixture
    // need.
    DapSession session { Journal {}, 1000000 };

    explicit Fixture(std::vector<Line> program = straight()) : runner(std::move(program)) { }

    std::pair<Response, std::vector<Event>> send(auto request) { return session.handle(Request { std::move(request) }, runner); }

    void breakpoints(std::vector<std::uint32_t> lines)
    {
        std::vector<debug::SourceBreakpoint> list;
        for (auto line : lines)
            list.push_back(at(line));
        send(Request::SetBreakpoints { std::string(testing::program_path), list });
    }
    // The request is really carried out, so one that succeeds takes effect. Success gives a fixed
    // text instead of an error, which makes a failed comparison easy to read.
    std::string error_of(auto request)
    {
        auto [response, events] = send(std::move(request));
        return response ? "(no error)" : response.error();
    }
    // Use this only at a stop, where the request succeeds and there is at least one frame. The
    // innermost frame comes first, so its line is where the program stands.
    std::uint32_t stopped_line()
    {
        auto [response, events] = send(Request::StackTrace { 1 });
        return std::get<Body::StackTrace>(response->body).frames.front().line;
    }
};

// Returns the first stop, or null if there is none. The pointer leads into the given vector and is
// good only as long as that vector lives unchanged.
const StopEvent* stop_in(const std::vector<Event>& events)
{
    for (auto& e : events) {
        if (auto* stop = std::get_if<Event::Stop>(&e.event))
            return &stop->event;
    }
    return nullptr;
}

// Joins the output events in order as category, colon, text and a closing bar, skipping other
// events. An empty result therefore means that no output was reported, and the bars show where one
// event ends and the next begins.
std::string outputs(const std::vector<Event>& events)
{
    std::string text;
    for (auto& e : events) {
        if (auto* output = std::get_if<Event::Output>(&e.event))
            text += output->category + ":" + output->text + "|";
    }
    return text;
}

TEST(DapSession, InitializeAnswersCapabilities)
{
    Fixture f;
    auto [response, events] = f.send(Request::Initialize {});
    auto& capabilities = std::get<Capabilities>(response->body);
    // The comparison includes the order. The first string of each pair is the name that
    // SetExceptionBreakpoints accepts.
    EXPECT_EQ(capabilities.exception_filters,
        (std::vector<std::pair<std::string, std::string>> { { "raised", "Raised Exceptions" }, { "uncaught", "Uncaught Exceptions" } }));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Event::Initialized>(events[0].event));
}

TEST(DapSession, BreakpointThenContinueToTheEnd)
{
    Fixture f;
    auto [set, none] = f.send(Request::SetBreakpoints { "/app.py", { at(5) } });
    // The breakpoint gets id 1 before the program has started, and the stop below must name the
    // same id.
    EXPECT_EQ(std::get<Body::Breakpoints>(set->body).breakpoints, (std::vector<BreakpointStatus> { { 1, 5, true } }));

    auto [started, events] = f.send(Request::ConfigurationDone {});
    ASSERT_TRUE(started.has_value());
    const StopEvent* stop = stop_in(events);
    ASSERT_NE(stop, nullptr);
    // The reasons checked in these tests are 0 for entry, 1 for a breakpoint, 3 for a pause and 4
    // for an exception.
    EXPECT_EQ(stop->reason, 1);
    EXPECT_EQ(stop->breakpoint_ids, std::vector<std::uint64_t> { 1 });
    // Output before the stop comes before the Stop event.
    EXPECT_EQ(outputs(events), "stdout:a\nx=1\n|");
    EXPECT_TRUE(std::holds_alternative<Event::Output>(events.front().event));

    auto [resumed, after] = f.send(Request::Continue {});
    ASSERT_EQ(after.size(), 3u);
    EXPECT_TRUE(outputs(after).ends_with("b\n|"));
    EXPECT_FALSE(outputs(after).contains("a\n"));
    EXPECT_EQ(after[1], (Event { Event::Exit { 0 } }));
    EXPECT_EQ(after[2], (Event { Event::Terminated {} }));
    EXPECT_EQ(f.session.state(), (State { State::Finished { 0 } }));
    EXPECT_EQ(f.error_of(Request::ConfigurationDone {}), "already running");
}

TEST(DapSession, StopOnEntryAndStepping)
{
    Fixture f;
    // Launch only records the wish to stop on entry; nothing runs until ConfigurationDone.
    f.send(Request::Launch { true });
    auto [started, events] = f.send(Request::ConfigurationDone {});
    ASSERT_NE(stop_in(events), nullptr);
    EXPECT_EQ(stop_in(events)->reason, 0);
    EXPECT_EQ(f.stopped_line(), 1u);

    f.send(Request::Next {});
    EXPECT_EQ(f.stopped_line(), 2u);
    f.send(Request::StepIn {});
    EXPECT_EQ(f.stopped_line(), 3u);
    f.send(Request::StepOut {});
    EXPECT_EQ(f.stopped_line(), 5u);
    EXPECT_EQ(f.session.actions().size(), 4u);
}

TEST(DapSession, ReplaysKeepHostAnswersThroughTheJournal)
{
    // The program prints a random value after the second stop; every later run must
    // see the same value although the live host gives another one each run.
    Fixture f;
    f.breakpoints({ 2, 5 });
    f.send(Request::ConfigurationDone {});
    auto [r1, at5] = f.send(Request::Continue {});
    auto before = f.send(Request::Evaluate { std::nullopt, "r" }).first->body;
    auto again = f.send(Request::Evaluate { std::nullopt, "r" }).first->body;
    EXPECT_EQ(before, again);
    EXPECT_GE(f.runner.runs(), 4u);
    EXPECT_EQ(f.session.journal().entries.size(), 1u);
    auto [r2, end] = f.send(Request::Continue {});
    EXPECT_TRUE(outputs(end).contains("r=" + std::get<Body::Evaluated>(before).variable.value));
}

TEST(DapSession, ABreakpointSetWhileStoppedActsOnlyAfterThatStop)
{
    // A loop over lines 2 and 3, three times.
    std::vector<Line> loop {
        { 1, 0, "set", "i", "0" },
        { 2, 0, "print", ".", "" },
        { 3, 0, "add", "i", "1" },
        { 4, 0, "jump", "1", "" },
    };
    Fixture f(loop);
    f.breakpoints({ 3 });
    f.send(Request::ConfigurationDone {}); // stop 0 at line 3
    f.send(Request::Continue {});          // stop 1 at line 3
    f.breakpoints({ 2, 3 });               // taken at stop 1
    auto [r, events] = f.send(Request::Continue {});
    EXPECT_EQ(f.stopped_line(), 2u);
    EXPECT_EQ(stop_in(events)->breakpoint_ids, std::vector<std::uint64_t> { 1 });
    // The replays passed the first two rounds without stopping at line 2: the loop
    // has counted twice (with line 2 in force from the start, it would stand at 1).
    auto i = f.send(Request::Evaluate { std::nullopt, "i" }).first;
    EXPECT_EQ(std::get<Body::Evaluated>(i->body).variable.value, "2");
    EXPECT_EQ(outputs(events), "");
}

TEST(DapSession, EvaluationsWithEffectsAreReappliedAtTheirStop)
{
    Fixture f;
    f.breakpoints({ 2 });
    f.send(Request::ConfigurationDone {});
    auto [assigned, none] = f.send(Request::Evaluate { std::nullopt, "x = 7" });
    EXPECT_EQ(std::get<Body::Evaluated>(assigned->body).variable.value, "7");

    auto [scopes, e1] = f.send(Request::Scopes { 1 });
    // The second scope holds the globals.
    auto globals = std::get<Body::Scopes>(scopes->body).scopes.at(1).reference;
    auto [variables, e2] = f.send(Request::Variables { globals });
    auto& list = std::get<Body::Variables>(variables->body).variables;
    auto x = std::ranges::find(list, std::string("x"), &debug::Variable::name);
    ASSERT_NE(x, list.end());
    EXPECT_EQ(x->value, "7");

    auto [done, end] = f.send(Request::Continue {});
    EXPECT_TRUE(outputs(end).contains("x=7\n"));
}

TEST(DapSession, ReferencesAreSessionPathsVoidedByResuming)
{
    Fixture f;
    f.breakpoints({ 2, 5 });
    f.send(Request::ConfigurationDone {});
    auto first = std::get<Body::Scopes>(f.send(Request::Scopes { 1 }).first->body).scopes;
    auto second = std::get<Body::Scopes>(f.send(Request::Scopes { 1 }).first->body).scopes;
    // Asking twice at one stop must hand out the same numbers, not new ones.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[0].reference, 1u);
    EXPECT_EQ(first[1].reference, 2u);

    // Children of a container get references of their own, good across runs.
    auto globals = std::get<Body::Variables>(f.send(Request::Variables { 2 }).first->body).variables;
    auto items = std::ranges::find(globals, std::string("items"), &debug::Variable::name);
    ASSERT_NE(items, globals.end());
    // The two scopes hold 1 and 2, so the first container found inside them gets the next number.
    EXPECT_EQ(items->reference, 3u);
    auto children = std::get<Body::Variables>(f.send(Request::Variables { 3 }).first->body).variables;
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[1].value, "20");

    f.send(Request::Continue {});
    // Resuming drops the old references, and number 1 is refused until Scopes hands it out again.
    // Zero is refused too, as it stands for a value without children.
    EXPECT_EQ(f.error_of(Request::Variables { 1 }), "unknown variables reference");
    EXPECT_EQ(f.error_of(Request::Variables { 0 }), "unknown variables reference");
    auto fresh = std::get<Body::Scopes>(f.send(Request::Scopes { 1 }).first->body).scopes;
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0].reference, 1u);
}

TEST(DapSession, SetVariableRepliesWithReferencesTheSessionKnows)
{
    Fixture f;
    f.breakpoints({ 2 });
    f.send(Request::ConfigurationDone {});
    // Scopes must come first, because it hands out reference 2, the globals, which the assignment
    // below names as its container.
    f.send(Request::Scopes { 1 });
    auto [list, none] = f.send(Request::SetVariable { "items", "[1, 2]", 2 });
    ASSERT_TRUE(list.has_value());
    std::uint64_t reference = std::get<Body::Evaluated>(list->body).variable.reference;
    ASSERT_NE(reference, 0u);
    // The reply's reference lists the children, like any reference of the session.
    auto children = f.send(Request::Variables { reference }).first;
    ASSERT_TRUE(children.has_value());
    EXPECT_EQ(std::get<Body::Variables>(children->body).variables.size(), 2u);

    // A child assignment through a path, kept for later runs.
    auto [child, none2] = f.send(Request::SetVariable { "0", "5", reference });
    EXPECT_EQ(std::get<Body::Evaluated>(child->body).variable.value, "5");
    auto after = std::get<Body::Variables>(f.send(Request::Variables { reference }).first->body).variables;
    // This read replays both assignments in order: the list must be put in place before its first
    // element can become 5.
    EXPECT_EQ(after[0].value, "5");
    // The list has two elements, so there is no child named 9 to assign.
    EXPECT_EQ(f.error_of(Request::SetVariable { "9", "1", reference }), "cannot assign 9");
}

TEST(DapSession, FailuresAreErrorTextsAndLeaveTheStateAlone)
{
    Fixture f;
    EXPECT_EQ(f.error_of(Request::Continue {}), "the program is not stopped");
    EXPECT_EQ(f.error_of(Request::Threads {}), "the program is not stopped");
    EXPECT_EQ(f.error_of(Request::Evaluate { std::nullopt, "x" }), "the program is not stopped");
    // The reference is checked before the state: this error appears even though the program has
    // not started.
    EXPECT_EQ(f.error_of(Request::Variables { 0 }), "unknown variables reference");
    EXPECT_EQ(f.session.state(), (State { State::NotStarted {} }));

    f.breakpoints({ 4 });
    f.send(Request::ConfigurationDone {});
    EXPECT_EQ(f.error_of(Request::Evaluate { 3, "x" }), "no such frame");
    EXPECT_EQ(f.error_of(Request::Evaluate { std::nullopt, "nope" }), "name 'nope' is not defined");
    auto threads = std::get<Body::Threads>(f.send(Request::Threads {}).first->body).threads;
    EXPECT_EQ(threads, (std::vector<debug::Thread> { { 1, "main" } }));
    auto frames = std::get<Body::StackTrace>(f.send(Request::StackTrace { 1 }).first->body).frames;
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].name, "f1");
    EXPECT_EQ(frames[1].name, "<module>");

    // A frame the program does not have lists no scopes.
    EXPECT_TRUE(std::get<Body::Scopes>(f.send(Request::Scopes { 5 }).first->body).scopes.empty());
}

TEST(DapSession, TerminateEndsTheSession)
{
    Fixture f;
    f.breakpoints({ 2 });
    f.send(Request::ConfigurationDone {});
    auto [response, events] = f.send(Request::Terminate {});
    EXPECT_EQ(response, Response(Body { Body::Ack {} }));
    // Terminated is the only event: ending the program this way reports no separate Exit, though
    // the state does keep an exit code.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Event::Terminated>(events[0].event));
    EXPECT_EQ(f.session.state(), (State { State::Finished { 143 } }));
    EXPECT_EQ(f.error_of(Request::Continue {}), "the program is not stopped");
    f.send(Request::Disconnect {});
    // Disconnecting after the end must not replace the code already kept.
    EXPECT_EQ(f.session.state(), (State { State::Finished { 143 } }));
}

TEST(DapSession, PauseStopsAnEndlessLoopAfterTheBudget)
{
    std::vector<Line> loop {
        { 1, 0, "nop", "", "" },
        { 2, 0, "nop", "", "" },
        { 3, 0, "jump", "0", "" },
    };
    FakeRunner runner(loop);
    // The fixture's budget is fixed, so this test builds its own session with a budget of 50.
    DapSession session(Journal {}, 50);
    session.handle(Request { Request::Launch { true } }, runner);
    session.handle(Request { Request::ConfigurationDone {} }, runner);
    // The pause is asked for before resuming, because handle runs the program within the call and
    // returns only with its events.
    session.handle(Request { Request::Pause {} }, runner);
    auto [response, events] = session.handle(Request { Request::Continue {} }, runner);
    ASSERT_NE(stop_in(events), nullptr);
    EXPECT_EQ(stop_in(events)->reason, 3);

    // Reading the program at that stop replays the same way to it.
    auto [trace, none] = session.handle(Request { Request::StackTrace { 1 } }, runner);
    EXPECT_EQ(std::get<Body::StackTrace>(trace->body).frames.front().line, 3u); // line 51 of the run
}

TEST(DapSession, ExceptionFiltersAreExactAndCaseSensitive)
{
    Fixture f({ { 1, 0, "raise", "bad", "" } });
    // "RAISED" differs in case from the known filter and is passed over without spoiling
    // "uncaught" beside it.
    f.send(Request::SetExceptionBreakpoints { { "uncaught", "RAISED" } });
    EXPECT_TRUE(f.session.config().uncaught);
    EXPECT_FALSE(f.session.config().raised);
    EXPECT_TRUE(f.session.launch_config().uncaught);
    auto [started, events] = f.send(Request::ConfigurationDone {});
    ASSERT_NE(stop_in(events), nullptr);
    EXPECT_EQ(stop_in(events)->reason, 4);
    EXPECT_EQ(stop_in(events)->exception_name, "ValueError");
    auto [ended, end] = f.send(Request::Continue {});
    // The stop comes before the exception ends the program; its text reaches stderr only after the
    // resume, and the exit code is then 1.
    EXPECT_EQ(outputs(end), "stderr:ValueError: bad\n|");
    EXPECT_EQ(f.session.state(), (State { State::Finished { 1 } }));
}

TEST(DapSession, LogpointsAndHitConditionsReachTheConsole)
{
    std::vector<Line> loop {
        { 1, 0, "set", "i", "0" },
        { 2, 0, "nop", "", "" },
        { 3, 0, "jump", "1", "" },
    };
    Fixture f(loop);
    // In the log text "{{" gives a brace, "{i}" the value, and the single "}" left over stands for
    // itself, so i = 0 prints "i{0} ". The other breakpoint stops on its third visit only.
    f.send(Request::SetBreakpoints { "/app.py", { { 2, {}, {}, "i{{{i}} " }, { 3, {}, "3", {} } } });
    auto [started, events] = f.send(Request::ConfigurationDone {});
    EXPECT_EQ(outputs(events), "console:i{0} i{0} i{0} |");
    ASSERT_NE(stop_in(events), nullptr);
    EXPECT_EQ(stop_in(events)->breakpoint_ids, std::vector<std::uint64_t> { 2 });
}

// A target with nothing to show, for runners that only stop.
struct EmptyView final : debug::DebugTarget {
    std::vector<debug::Thread> threads() override { return {}; }
    std::vector<debug::StackFrame> stack_trace(std::uint64_t) override { return {}; }
    std::vector<debug::Scope> scopes(std::uint64_t) override { return {}; }
    std::vector<debug::Variable> variables(std::uint64_t) override { return {}; }
    std::expected<debug::Variable, std::string> evaluate(std::string_view, std::optional<std::uint64_t>) override
    {
        return std::unexpected("none");
    }
    std::expected<debug::Variable, std::string> set_variable(std::uint64_t, std::string_view, std::string_view) override
    {
        return std::unexpected("none");
    }
};

TEST(DapSession, OutputAfterACountInsideACharacterIsNotSplit)
{
    // The first run prints "ab" and stops; the second prints another text, whose
    // first two bytes end inside a two-byte character. What follows the character is
    // reported; with nothing whole after it, no Output event at all.
    struct Changing final : debug::DebugRunner {
        std::string second;
        int runs = 0;
        debug::RunResult run(debug::Debugger& debugger, const Journal& journal) override
        {
            debug::RunResult result;
            EmptyView view;
            // Only the first run reports a stop. Later runs skip it and return the changed text as
            // if the program had ended.
            if (runs++ == 0) {
                result.outcome.stdout_text = "ab";
                // The session's answer decides whether this run is given up at the stop; the
                // result passes that on.
                result.abandoned = debugger.stopped(StopEvent { 3, {}, 1, {}, {} }, view) == ResumeMode::Abandon;
            } else {
                result.outcome.stdout_text = second;
            }
            result.journal = journal;
            return result;
        }
    };
    // Two bytes were reported at the stop. In the first case they end between \xc3 and \xa9, so
    // reporting goes on at the third byte offset with "x"; in the second case nothing is left
    // there.
    static constexpr struct {
        const char* second;
        const char* reported;
    } cases[] = {
        { "a\xc3\xa9x", "stdout:x|" },
        { "a\xc3\xa9", "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.second);
        Changing runner;
        runner.second = c.second;
        DapSession session(Journal {}, 10);
        auto [started, stop] = session.handle(Request { Request::ConfigurationDone {} }, runner);
        EXPECT_EQ(outputs(stop), "stdout:ab|");
        auto [resumed, rest] = session.handle(Request { Request::Continue {} }, runner);
        EXPECT_EQ(outputs(rest), c.reported);
    }
}

} // namespace
} // namespace hv::script_host::dap
