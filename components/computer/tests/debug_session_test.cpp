/*
 * Drives debug_with against two fake adapters that log the calls they get, so a test can check
 * both the reply and what reached the adapter. A request goes from the fixture's send through
 * debug_with to the adapter of the session's kind, and what the adapter changes in the Session
 * comes back into computer.debug. The tests read that table for ids, states and done marks. Ids
 * come from one counter and the logs grow with each call, so the order of requests within a test
 * matters.
 */
#include "hv/computer/debug_session.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "hv/computer/computer.hpp"

namespace hv::computer::debug {
namespace {

using records::Reply;
using records::Request;
using records::State;
using records::Stopped;

State state_of(Stopped::Exited exited) { return State { { exited }, {}, {}, "" }; }
State paused() { return State { { Stopped::Pause {} }, {}, {}, "" }; }

// An adapter of one kind whose program ends at launch when its name is "quick",
// writes each call into the session's state, and fails where told.
class FakeAdapter final : public DebugAdapter {
public:
    explicit FakeAdapter(std::string kind) : m_kind(std::move(kind)) { }

    // Mutable because the adapter's methods are const. One log serves all sessions of this
    // adapter, in call order.
    mutable std::vector<std::string> calls;
    mutable std::size_t sessions_seen = 0; // the computer's table during the last call
    bool fail = false;

    std::string kind() const override { return m_kind; }
    std::expected<std::pair<Session, State>, std::string> launch(Computer& computer, std::uint64_t tick,
        const Request::Launch& request) const override
    {
        // Logged before the failure check, so an empty log proves that the adapter was not reached
        // at all.
        calls.push_back("launch " + std::to_string(tick));
        sessions_seen = computer.debug.sessions.size();
        if (fail)
            return std::unexpected("cannot start " + request.program);
        // Id 99 and the two names are decoys: the tests expect debug_with to put its own id and
        // the request's kind and program in their place, and to keep the state "launched".
        Session session { 99, "ignored", "ignored", false, json::Value("launched") };
        State first = request.program == "quick" ? state_of({ 3 }) : paused();
        return std::pair { session, first };
    }
    std::vector<bool> breakpoints(Session& session, std::string_view path,
        const std::vector<records::SourceBreakpoint>& points) const override
    {
        note(session, "breakpoints " + std::string(path));
        return std::vector<bool>(points.size(), true);
    }
    void exceptions(Session& session, bool uncaught, bool raised) const override
    {
        note(session, std::string("exceptions ") + (uncaught ? "u" : "") + (raised ? "r" : ""));
    }
    std::expected<State, std::string> resume(Computer& computer, std::uint64_t tick, Session& session,
        records::StepKind step) const override
    {
        sessions_seen = computer.debug.sessions.size();
        // Noted before the failure check, so the session's state changes even when resume then
        // fails; a test below relies on that.
        note(session, "resume " + std::to_string(tick));
        if (fail)
            return std::unexpected("the program is not stopped");
        // Continue runs the program to its end with 0, any other step pauses again, so one session
        // can be led to both outcomes.
        return step == records::StepKind::Continue ? state_of({ 0 }) : paused();
    }
    std::expected<State, std::string> pause(Session& session) const override
    {
        note(session, "pause");
        return paused();
    }
    std::expected<std::vector<records::Variable>, std::string> variables(Session& session, std::uint64_t reference) const override
    {
        note(session, "variables");
        return std::vector<records::Variable> { { "x", std::to_string(reference), "int", 0 } };
    }
    std::expected<records::Variable, std::string> evaluate(Computer&, Session& session, std::uint64_t frame,
        std::string_view expression, std::string_view context) const override
    {
        note(session, "evaluate");
        return records::Variable { std::string(expression), std::to_string(frame) + std::string(context), "", 0 };
    }
    void terminate(Computer&, Session& session) const override
    {
        note(session, "terminate");
        session.done = true;
        session.state = json::Value();
    }

private:
    // Leaves two traces: the log shows that the call came, the session's state shows whether
    // debug_with kept the adapter's change.
    void note(Session& session, std::string call) const
    {
        calls.push_back(call);
        session.state = json::Value(call);
    }
    std::string m_kind;
};

// The adapters list holds pointers to this object's own python and node, so a copied fixture would
// still call the first one's adapters. A test may replace the list to take an adapter away.
struct Fixture {
    Computer computer;
    FakeAdapter python { "python" };
    FakeAdapter node { "node" };
    std::vector<const DebugAdapter*> adapters { &python, &node };

    std::expected<Reply, std::string> send(auto request, std::uint64_t tick = 5)
    {
        return debug_with(computer, adapters, tick, Request { std::move(request) });
    }
    // Returns 0 after a failed launch, which no session here has as its id, since numbering starts
    // at 1.
    std::uint64_t launch(std::string kind = "python", std::string program = "/app.py")
    {
        auto reply = send(Request::Launch { kind, program, "/", {}, false, {}, {} });
        EXPECT_TRUE(reply.has_value());
        return reply ? std::get<Reply::Launched>(reply->reply).session : 0;
    }
};

TEST(DebugWith, LaunchNumbersSessionsFromOne)
{
    Fixture f;
    auto reply = f.send(Request::Launch { "python", "/app.py", "/", {}, false, {}, {} }, 12);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, (Reply { Reply::Launched { paused(), 1 } }));
    EXPECT_EQ(f.computer.debug.next, 2u);
    ASSERT_EQ(f.computer.debug.sessions.size(), 1u);
    EXPECT_EQ(f.computer.debug.sessions[0], (Session { 1, "python", "/app.py", false, json::Value("launched") }));
    EXPECT_EQ(f.python.calls, std::vector<std::string> { "launch 12" });
    EXPECT_EQ(f.launch("node"), 2u);
}

// Ids are never reused: the counter's last values are given out once, then a launch
// fails without starting anything rather than wrap around to ids already given.
TEST(DebugWith, IdsRunOutInsteadOfWrapping)
{
    Fixture f;
    constexpr auto last = std::numeric_limits<std::uint64_t>::max();
    // Launching at last - 1 gives that id and moves the counter to last. There the next launch is
    // refused, because adding one would wrap to 0.
    f.computer.debug.next = last - 1;
    EXPECT_EQ(f.launch("python"), last - 1);
    EXPECT_EQ(f.computer.debug.next, last);
    auto table = f.computer.debug;
    // Drops the entry of the launch that succeeded, so the check for an empty log speaks of the
    // refused one alone.
    f.python.calls.clear();
    auto refused = f.send(Request::Launch { "python", "/app.py", "/", {}, false, {}, {} });
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "debug session ids are exhausted on this machine");
    EXPECT_EQ(f.computer.debug, table);
    EXPECT_TRUE(f.python.calls.empty()) << "nothing was started";
}

// An unmatched kind is shown by a label where there is one ("node" gives Node.js, an empty kind
// gives "this program") and otherwise as written, like ruby. "Python" with a capital finds no
// adapter though "python" is present: the match is exact in case.
TEST(DebugWith, KindsWithoutAnAdapterAreNamedByTheirLabel)
{
    static constexpr struct {
        const char* kind;
        const char* message;
    } cases[] = {
        { "Python", "no debug adapter for Python is installed on this machine" },
        { "", "no debug adapter for this program is installed on this machine" },
        { "node", "no debug adapter for Node.js is installed on this machine" },
        { "ruby", "no debug adapter for ruby is installed on this machine" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Fixture f;
        f.adapters = { &f.python };
        auto reply = f.send(Request::Launch { c.kind, "/app", "/", {}, false, {}, {} });
        ASSERT_FALSE(reply.has_value());
        EXPECT_EQ(reply.error(), c.message);
        EXPECT_TRUE(f.computer.debug.is_pristine());
    }
}

TEST(DebugWith, FailedLaunchUsesNoId)
{
    Fixture f;
    f.python.fail = true;
    EXPECT_EQ(f.send(Request::Launch { "python", "/a.py", "/", {}, false, {}, {} }).error(), "cannot start /a.py");
    EXPECT_TRUE(f.computer.debug.is_pristine());
    f.python.fail = false;
    EXPECT_EQ(f.launch(), 1u);
}

TEST(DebugWith, RequestsServeAWorkingCopyWithTheTableDetached)
{
    Fixture f;
    std::uint64_t id = f.launch();
    f.launch("node");

    EXPECT_EQ(f.send(Request::Breakpoints { id, "/app.py", { {}, {} } }), (Reply { Reply::Verified { { true, true } } }));
    EXPECT_EQ(f.computer.debug.sessions[0].state, json::Value("breakpoints /app.py"));
    EXPECT_EQ(f.send(Request::Exceptions { id, { true, false } }), Reply { Reply::Verified {} });
    EXPECT_EQ(f.send(Request::Pause { id }), Reply { Reply::StateChanged { paused() } });
    EXPECT_EQ(f.send(Request::Variables { id, 4 }), (Reply { Reply::Variables { { { "x", "4", "int", 0 } } } }));
    EXPECT_EQ(f.send(Request::Evaluate { id, 2, "y", "repl" }), (Reply { Reply::Evaluated { { "y", "2repl", "", 0 } } }));

    // The python launch saw an empty table and left 0 here already; 7 makes sure that the 0 below
    // was written by resume.
    f.python.sessions_seen = 7;
    EXPECT_EQ(f.send(Request::Resume { id, records::StepKind::Over }, 40), Reply { Reply::StateChanged { paused() } });
    EXPECT_EQ(f.python.sessions_seen, 0u); // the table was detached during the call
    EXPECT_EQ(f.computer.debug.sessions.size(), 2u);
    EXPECT_EQ(f.python.calls.back(), "resume 40");
    EXPECT_TRUE(f.node.calls.size() == 1); // only its own launch
}

TEST(DebugWith, ResumeDecidesDoneAndErrorsKeepTheCopy)
{
    Fixture f;
    std::uint64_t id = f.launch();
    EXPECT_TRUE(f.send(Request::Resume { id, records::StepKind::Continue }).has_value());
    // done follows the state that resume returned: Exited sets it, and the pause after the Into
    // step below clears it again.
    EXPECT_TRUE(f.computer.debug.sessions[0].done);
    // A session whose program ended still answers through its adapter.
    EXPECT_TRUE(f.send(Request::Pause { id }).has_value());
    EXPECT_TRUE(f.send(Request::Resume { id, records::StepKind::Into }).has_value());
    EXPECT_FALSE(f.computer.debug.sessions[0].done);

    f.python.fail = true;
    EXPECT_EQ(f.send(Request::Resume { id, records::StepKind::Continue }).error(), "the program is not stopped");
    EXPECT_FALSE(f.computer.debug.sessions[0].done);
    // The failed resume left done alone but its note was stored, so a session keeps what the
    // adapter changed before an error.
    EXPECT_EQ(f.computer.debug.sessions[0].state, json::Value("resume 5"));

    Fixture quick;
    EXPECT_EQ(quick.launch("python", "quick"), 1u);
    EXPECT_TRUE(quick.computer.debug.sessions[0].done);
}

TEST(DebugWith, UnknownSessionsAndTermination)
{
    Fixture f;
    f.launch();
    f.launch();
    EXPECT_EQ(f.send(Request::Resume { 7, records::StepKind::Continue }).error(), "debug session 7 is not running");

    EXPECT_EQ(f.send(Request::Terminate { 1 }), Reply { Reply::Terminated {} });
    EXPECT_EQ(f.python.calls.back(), "terminate");
    ASSERT_EQ(f.computer.debug.sessions.size(), 1u);
    // Removal closes the gap, so the second session now sits at index 0; sessions must be found by
    // id, not by position.
    EXPECT_EQ(f.computer.debug.sessions[0].id, 2u);
    EXPECT_EQ(f.send(Request::Pause { 1 }).error(), "debug session 1 is not running");
    EXPECT_EQ(f.launch(), 3u);

    // A session whose kind no adapter serves: refused for requests, removed by terminate.
    f.adapters = { &f.node };
    EXPECT_EQ(f.send(Request::Pause { 2 }).error(), "no debug adapter for Python is installed on this machine");
    // Terminate needs no adapter to drop the session: with only node present, session 2 goes and
    // session 3 stays.
    EXPECT_EQ(f.send(Request::Terminate { 2 }), Reply { Reply::Terminated {} });
    EXPECT_EQ(f.computer.debug.sessions.size(), 1u);
    EXPECT_EQ(f.computer.debug.next, 4u);
}

} // namespace
} // namespace hv::computer::debug
