/*
 * Tests for what a user does on a computer: running command lines, opening and ending window
 * processes, and sending debug requests. Each test drives the Runtime and then compares the
 * returned result or error with the event log and the process table. The log matters as much as
 * the result, since the tests fix which calls record something before they fail and which leave no
 * event at all. The shared world has an echo service across a link and another on the user's own
 * computer.
 */
#include <gtest/gtest.h>

#include <limits>

#include "hv/json/codec.hpp"
#include "world_fixture.hpp"

namespace hv::kernel {
namespace {

using testing::build;
using testing::event_kinds;
using testing::World;
namespace records = script_host::records;

protocol::WorldDefinition command_world()
{
    // "local" runs on "ws" itself and so puts a service process in that computer's table, which
    // the window process test needs. "site" is reached over the link, so a request to it takes
    // time.
    auto definition = World()
                          .computer("ws")
                          .node("web")
                          .link("ws", "web", 100)
                          .service("site", "echo", "web")
                          .service("local", "echo", "ws", 8080)
                          .definition;
    definition.computers[0].installed_apps = { "browser" };
    return definition;
}

// Gives the data of the first event of this kind, so a test that causes several must look up the
// later ones by position. The fallback "(none)" is not JSON and cannot equal the data of a real
// event.
std::string data_of(const Runtime& runtime, std::string_view kind)
{
    for (const auto& event : runtime.state().events) {
        if (event.kind == kind)
            return json::to_text(event.data);
    }
    return "(none)";
}

TEST(Commands, TerminalEventsAroundTheCommandsOwn)
{
    auto runtime = build(command_world());
    auto result = HV_MUST(runtime.execute("ws", "agent", "curl -s http://site.test/hi"));
    EXPECT_EQ(result.stdout_text, "GET http://site.test/hi");
    auto kinds = event_kinds(runtime);
    // Guards front() and back() against an empty list and makes sure events were logged between
    // input and output.
    ASSERT_GE(kinds.size(), 4u);
    EXPECT_EQ(kinds.front(), "terminal.input");
    EXPECT_EQ(kinds.back(), "terminal.output");
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "http.completed"), kinds.end());
    EXPECT_EQ(data_of(runtime, "terminal.input"), R"({"command":"curl -s http://site.test/hi"})");
    // No "open" member when nothing is to be opened.
    EXPECT_EQ(data_of(runtime, "terminal.output"),
        R"({"clear":false,"exit_code":0,"pid":)" + std::to_string(result.pid) + R"(,"stderr":"","stdout":"GET http://site.test/hi"})");
    for (const auto& event : runtime.state().events) {
        // Events of the network itself are left out, as they need not carry the user who ran the
        // command.
        if (!event.kind.starts_with("network."))
            EXPECT_EQ(event.actor, "agent") << event.kind;
    }

    auto opened = HV_MUST(runtime.execute("ws", "agent", "xdg-open http://site.test/"));
    // This is the second terminal.output in the log, so it is read from the last position; data_of
    // would find the one from curl.
    EXPECT_EQ(json::to_text(*runtime.state().events.from(runtime.state().events.size() - 1)->data.find("open")),
        R"(["http://site.test/"])");
    EXPECT_EQ(opened.open, std::vector<std::string> { "http://site.test/" });

    // A failing command is a result.
    auto failed = HV_MUST(runtime.execute("ws", "agent", "cat missing"));
    EXPECT_NE(failed.exit_code, 0);
}

TEST(Commands, UnknownComputerLogsNothing)
{
    auto runtime = build(command_world());
    // All three ways of running a command must look up the computer before they log. The log of a
    // new world is empty, so a count of 0 shows that none of them wrote terminal.input.
    for (auto result : { runtime.execute("nope", "agent", "ls"), runtime.execute_in("nope", "agent", "/", "ls"),
             runtime.execute_at_terminal("nope", "agent", "ls") }) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, "not_found");
        EXPECT_EQ(result.error().message, "computer nope");
    }
    EXPECT_EQ(runtime.state().events.size(), 0u);
}

TEST(Commands, ExecuteInAFolder)
{
    auto runtime = build(command_world());
    ASSERT_TRUE(runtime.create_directory("ws", "agent", "work/inner"));
    ASSERT_TRUE(runtime.write_file("ws", "agent", "plain", to_bytes("x")));
    ASSERT_TRUE(runtime.write_file("ws", "agent", "script", to_bytes("echo")));
    ASSERT_TRUE(runtime.create_directory("ws", "agent", "locked"));
    // Mode 600 takes the search permission from "locked", so its owner cannot enter it. Mode 755
    // makes "script" executable, so it passes the access check and is refused only for not being a
    // folder.
    ASSERT_TRUE(runtime.execute("ws", "agent", "chmod 600 locked; chmod 755 script"));

    // The command runs there, and a cd inside it does not last.
    std::string folder_after;
    // The last argument receives the folder the command line ended in. This way a caller can
    // follow the cd, while the computer's own cwd stays at the home folder.
    auto result = HV_MUST(runtime.execute_in("ws", "agent", "work", "pwd; cd inner; pwd", &folder_after));
    EXPECT_EQ(result.stdout_text, "/home/ana/work\n/home/ana/work/inner\n");
    EXPECT_EQ(HV_MUST(runtime.computer("ws"))->cwd, "/home/ana");
    EXPECT_EQ(folder_after, "/home/ana/work/inner");

    struct Case {
        const char* folder;
        const char* code;
        const char* message;
    };
    // The user's access is checked first, then that it is a folder.
    const Case cases[] = {
        { "script", "not_found", "directory" },
        { "plain", "computer", "permission denied: /home/ana/plain" },
        { "missing", "computer", "not found: missing" },
        { "locked", "computer", "permission denied: /home/ana/locked" },
    };
    std::size_t logged = runtime.state().events.size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        auto refused = runtime.execute_in("ws", "agent", c.folder, "pwd");
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, c.code);
        EXPECT_EQ(refused.error().message, c.message);
    }
    // A refused folder leaves no event: the check comes before terminal.input is logged.
    EXPECT_EQ(runtime.state().events.size(), logged);
}

TEST(Commands, TerminalFlagNeverLeftRaised)
{
    auto runtime = build(command_world());
    // The three lines end in different ways: success, a failing command and an explicit exit with
    // a code. The flag must be down again after each of them.
    for (const char* line : { "echo hi", "false", "exit 3" }) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(runtime.execute_at_terminal("ws", "agent", line));
        EXPECT_FALSE(HV_MUST(runtime.computer("ws"))->at_terminal);
    }
}

// A sleeper left by the command falls due while the command lets time pass (its
// computer is out of the map then): it wakes when the computer comes back, so no
// deadline lies behind the clock and a snapshot of the world restores.
TEST(Commands, ProcessesCatchUpWithTheClock)
{
    auto runtime = build(command_world());
    // A tick is one microsecond, so the sleeper is due after a single tick. The bash that started
    // it has ended by the time curl runs, and curl then lets the clock go far past that deadline.
    auto result = HV_MUST(runtime.execute("ws", "agent", "bash -c 'sleep 0.000001 &'; curl -s http://site.test/ > /dev/null"));
    EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
    // The link takes 100 ticks each way, so request and answer together bring the clock to 200.
    EXPECT_EQ(runtime.tick(), 200u);
    const auto* computer = HV_MUST(runtime.computer("ws"));
    EXPECT_EQ(computer->processes.next_deadline(), std::nullopt);
    auto kinds = event_kinds(runtime);
    EXPECT_EQ(kinds.back(), "terminal.output");
    // The woken sleeper ends and is cleaned up before the command's output is logged, so
    // terminal.output stays the last event of a command.
    EXPECT_EQ(kinds[kinds.size() - 2], "network.process_cleanup");

    // A deadline behind the clock would make the snapshot invalid ("checkpoint process deadline is
    // in the past"). The world moves on by one tick first, so the restore really goes back.
    auto snapshot = runtime.snapshot();
    ASSERT_TRUE(runtime.advance(1));
    EXPECT_TRUE(runtime.restore(snapshot));
}

TEST(Commands, WindowProcesses)
{
    auto runtime = build(command_world());
    constexpr auto largest = std::numeric_limits<std::uint64_t>::max();
    // The last argument is the memory the process is to show. The largest value is taken as it is,
    // while 0 means that none was given and the size is worked out from the command line.
    std::uint64_t big = HV_MUST(runtime.start_window_process("ws", "editor notes.txt", largest));
    std::uint64_t small = HV_MUST(runtime.start_window_process("ws", "editor notes.txt", 0));
    const auto& table = HV_MUST(runtime.computer("ws"))->processes;
    EXPECT_EQ(table.find(big)->rss_bytes, largest);
    EXPECT_EQ(table.find(small)->rss_bytes, computer::footprint("editor notes.txt"));
    EXPECT_EQ(table.find(small)->tty, "");
    // A window belongs to no shell: its process hangs under pid 1, has no terminal and is owned by
    // the computer's user.
    EXPECT_EQ(table.find(small)->parent, 1u);
    EXPECT_EQ(table.find(small)->owner, "ana");
    EXPECT_TRUE(runtime.process_alive("ws", small));

    // A window's process ends, is collected and lets go of its network state.
    std::size_t logged = runtime.state().events.size();
    ASSERT_TRUE(runtime.end_window_process("ws", small));
    EXPECT_FALSE(runtime.process_alive("ws", small));
    // Only events from position "logged" on are listed, so this shows that ending the window
    // caused the cleanup and nothing else.
    EXPECT_EQ(event_kinds(runtime, logged), std::vector<std::string> { "network.process_cleanup" });

    // Any other process is refused, and nothing is ended or closed: the service's,
    // init, one that never was.
    std::uint64_t service = 0;
    // The world gives no pid for a service, so its process is found by its command line. If that
    // text changed, the check for 0 below would stop the test instead of letting it try pid 0.
    for (const auto& process : table.list()) {
        if (process.command == "service local")
            service = process.pid;
    }
    ASSERT_NE(service, 0u);
    logged = runtime.state().events.size();
    for (std::uint64_t pid : { service, std::uint64_t { 1 }, std::uint64_t { 999 } }) {
        SCOPED_TRACE(pid);
        auto refused = runtime.end_window_process("ws", pid);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, "invalid");
        EXPECT_EQ(refused.error().message, "process " + std::to_string(pid) + " is not a window process");
    }
    EXPECT_TRUE(runtime.process_alive("ws", service));
    EXPECT_EQ(runtime.state().events.size(), logged);
    // The service still answers, so the refusal left its listening port open as well as its
    // process alive.
    EXPECT_TRUE(runtime.http("ws", "agent", protocol::HttpRequest::get("http://local.test:8080/")));
}

// Running, sleeping and stopped processes are alive; zombies and exited ones are not.
TEST(Commands, ProcessAlive)
{
    auto runtime = build(command_world());
    auto& table = HV_MUST(runtime.computer_mut("ws"))->processes;
    std::uint64_t running = table.spawn_on(1, "ana", "top", 0, "");
    std::uint64_t sleeping = table.spawn_on(1, "ana", "sleep", 0, "");
    ASSERT_TRUE(table.sleep(sleeping, 50));
    std::uint64_t stopped = table.spawn_on(1, "ana", "vi", 0, "");
    ASSERT_TRUE(table.signal(stopped, "STOP", "ana", 0));
    std::uint64_t parent = table.spawn_on(1, "ana", "bash", 0, "");
    // This process and "exited" below end in the same way and differ in their parent. This one's
    // parent is a bash that has not collected it, so it remains as a zombie; the other hangs under
    // pid 1.
    std::uint64_t zombie = table.spawn_on(parent, "ana", "ls", 0, "");
    ASSERT_TRUE(table.exit(zombie, 0, 0));
    std::uint64_t exited = table.spawn_on(1, "ana", "ls", 0, "");
    ASSERT_TRUE(table.exit(exited, 0, 0));

    struct Case {
        const char* name;
        std::string machine;
        std::uint64_t pid;
        bool alive;
    };
    const Case cases[] = {
        { "running", "ws", running, true },
        { "sleeping", "ws", sleeping, true },
        { "stopped", "ws", stopped, true },
        { "zombie", "ws", zombie, false },
        { "exited", "ws", exited, false },
        { "no such pid", "ws", 4242, false },
        { "no such computer", "nope", running, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An unknown computer gives a plain false and not an error, so callers need not check the
        // name first.
        EXPECT_EQ(runtime.process_alive(c.machine, c.pid), c.alive);
    }
}

TEST(Commands, DebugLogsTheRequestFirst)
{
    auto runtime = build(command_world());
    records::Request launch { records::Request::Launch { "python", "/home/ana/app.py", "/home/ana", { "-v" }, true,
        { records::SourceBreakpoint { "/home/ana/app.py", 3, std::nullopt, true } }, records::ExceptionFilters { true, false } } };

    auto unknown = runtime.debug("nope", "agent", launch);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().code, "not_found");
    // Unlike execute, debug logs the request before it looks up the computer, so even a request to
    // "nope" leaves its event.
    EXPECT_EQ(event_kinds(runtime), std::vector<std::string> { "debug.request" });
    // The breakpoint's empty third field leaves no member in the text, while a false such as
    // "raised" is written out. Keys come in byte order, not in the order of the fields.
    EXPECT_EQ(data_of(runtime, "debug.request"),
        R"({"args":["-v"],"breakpoints":[{"enabled":true,"line":3,"path":"/home/ana/app.py"}],"cwd":"/home/ana",)"
        R"("exceptions":{"raised":false,"uncaught":true},"kind":"python","program":"/home/ana/app.py","request":"launch",)"
        R"("stop_on_entry":true})");

    // No language debugger is installed in this world yet: the computer's refusal.
    auto refused = runtime.debug("ws", "agent", launch);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "invalid");
    EXPECT_EQ(refused.error().message, "no debug adapter for Python is installed on this machine");

    auto resume = runtime.debug("ws", "agent", records::Request { records::Request::Resume { 4, records::StepKind::Over } });
    ASSERT_FALSE(resume);
    // The two refused launches left one event each, at positions 0 and 1, so the resume is at 2.
    // It is logged although no session 4 was ever started.
    EXPECT_EQ(json::to_text(runtime.state().events.from(2)->data), R"({"request":"resume","session":4,"step":"over"})");
}

} // namespace
} // namespace hv::kernel
