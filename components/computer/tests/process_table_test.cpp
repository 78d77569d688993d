/*
 * Drives small process tables through their life cycle and compares the outcome with literal
 * values. Processes come from spawn_on, change through exit, signal, sleep and advance, and are
 * read back with find, list and wait. Ticks are arguments, so the tests need no clock. Several
 * tests copy the table first and use the copy to show that a refused or idle call changed nothing.
 * The last two cover the memory estimate by command name and the JSON form.
 */
#include <gtest/gtest.h>

#include "hv/computer/process_table.hpp"
#include "hv/json/codec.hpp"

namespace hv::computer {
namespace {

using Strings = std::vector<std::string>;
using Waited = ProcessResult<std::optional<std::int32_t>>;

// The pid must be in the table, because find gives a null pointer for an unknown one. The result
// refers into the table, not to a copy.
const Process& at(const ProcessTable& table, std::uint64_t pid) { return *table.find(pid); }
template <typename Alt>
bool is(const Process& process) { return std::holds_alternative<Alt>(process.state.value); }

TEST(ProcessTable, InitAndSpawn)
{
    auto table = ProcessTable::create();
    // Comparing the whole text pins the member order and shows that absent values are written as
    // null. The pid counter starts at 2 because init holds 1.
    EXPECT_EQ(json::to_text(table),
        R"({"next_pid":2,"processes":{"1":{"pid":1,"parent":0,"group":1,"owner":"root","command":"init","state":"Running",)"
        R"("started":0,"ended":null,"fds":{},"listeners":[],"signal_dispositions":{},"pending_signals":[],"wake_exit":null,)"
        R"("tty":"","rss_bytes":2097152,"cpu_us":0}}})");
    EXPECT_TRUE(table.validate());

    auto pid = table.spawn_on(1, "ana", "python3 app.py", 10, "pts/0");
    EXPECT_EQ(pid, 2u);
    auto& p = at(table, 2);
    // A new process leads a group of its own, numbered like its pid, and does not join its
    // parent's group 1.
    EXPECT_EQ(p.group, 2u);
    EXPECT_EQ(p.rss_bytes, 29360128u);
    EXPECT_EQ(p.started, 10u);
    EXPECT_EQ(json::to_text(p.fds), R"({"0":"Stdin","1":"Stdout","2":"Stderr"})");
    // Pid 77 does not exist, so the child goes to init instead of the spawn failing.
    EXPECT_EQ(at(table, table.spawn_on(77, "ana", "x", 0, "")).parent, 1u);

    // A child copies a parent's descriptors exactly.
    auto with_fds = table;
    // The edit is made on a copy, and make_mut gives that copy storage of its own, so table keeps
    // its original descriptors.
    auto& parent = with_fds.processes.make_mut().at(2);
    parent.fds.emplace(5, FileDescriptor { FileDescriptor::File { "/log", 100, true } });
    auto child = with_fds.spawn_on(2, "ana", "sh", 0, "");
    EXPECT_EQ(at(with_fds, child).fds, parent.fds);
    EXPECT_EQ(at(with_fds, child).fds.size(), 4u);
}

TEST(ProcessTable, ExitWaitReap)
{
    auto table = ProcessTable::create();
    auto pid = table.spawn_on(1, "ana", "a", 0, "");
    // Registered out of order and with a repeat, so that exit can show the names coming back
    // sorted and once each.
    ASSERT_TRUE(table.own_listener(pid, "b"));
    ASSERT_TRUE(table.own_listener(pid, "a"));
    ASSERT_TRUE(table.own_listener(pid, "a"));
    EXPECT_EQ(table.exit(pid, 3, 40), (Strings { "a", "b" }));
    auto& ended = at(table, pid);
    // The parent is init, so the process goes straight to Exited without a Zombie stage.
    EXPECT_TRUE(is<ProcessState::Exited>(ended));
    EXPECT_EQ(ended.ended, 40u);
    EXPECT_TRUE(ended.listeners.empty());
    EXPECT_TRUE(ended.fds.empty());
    // A second exit succeeds with nothing left to release, and the first result stands: code 3 at
    // tick 40, not 9 at 50.
    EXPECT_EQ(table.exit(pid, 9, 50), Strings {});
    EXPECT_EQ(at(table, pid).state.code(), 3);
    EXPECT_EQ(at(table, pid).ended, 40u);
    EXPECT_EQ(table.list().size(), 1u);
    // Waiting does not consume the result, so asking twice gives code 3 twice.
    EXPECT_EQ(table.wait(1, pid), Waited(3));
    EXPECT_EQ(table.wait(1, pid), Waited(3));
    EXPECT_EQ(table.own_listener(pid, "c"), std::unexpected("process exited"));

    // The next spawn reaps it and never reuses its pid.
    EXPECT_EQ(table.spawn_on(1, "ana", "b", 0, ""), 3u);
    EXPECT_EQ(table.find(pid), nullptr);

    auto live = table.spawn_on(1, "ana", "c", 0, "");
    EXPECT_EQ(table.exit(1, 0, 0), std::unexpected("cannot terminate init"));
    EXPECT_EQ(table.exit(99, 0, 0), std::unexpected("no such process"));
    EXPECT_EQ(table.wait(1, 99), std::unexpected("no such process"));
    EXPECT_EQ(table.wait(2, live), std::unexpected("not a child"));
    auto before = table;
    // An empty optional inside a success means the child is still running, which callers must tell
    // apart from the errors above.
    EXPECT_EQ(table.wait(1, live), Waited(std::nullopt));
    EXPECT_EQ(table, before);
}

TEST(ProcessTable, ZombiesAndOrphans)
{
    auto table = ProcessTable::create();
    auto parent = table.spawn_on(1, "ana", "p", 0, "");
    auto zombie = table.spawn_on(parent, "ana", "z", 0, "");
    auto running = table.spawn_on(parent, "ana", "r", 0, "");
    // The parent is alive and is not init, so the code is held in a Zombie.
    ASSERT_TRUE(table.exit(zombie, 4, 5));
    EXPECT_TRUE(is<ProcessState::Zombie>(at(table, zombie)));
    EXPECT_EQ(table.list().size(), 4u); // zombies are listed
    // The children pass to init when their parent exits. The zombie turns into Exited and keeps
    // its code 4, while the running child just changes parent.
    ASSERT_TRUE(table.exit(parent, 0, 6));
    EXPECT_EQ(at(table, zombie).parent, 1u);
    EXPECT_EQ(at(table, running).parent, 1u);
    EXPECT_TRUE(is<ProcessState::Exited>(at(table, zombie)));
    EXPECT_EQ(at(table, zombie).state.code(), 4);
    EXPECT_TRUE(is<ProcessState::Running>(at(table, running)));
}

TEST(ProcessTable, SignalSpellings)
{
    struct Case {
        const char* name;
        std::optional<std::int32_t> code; // the exit code, or absent when refused
        const char* error;
    };
    // Accepted names end the process with 128 plus the signal number: KILL is 9, so 137, and TERM
    // is 15, so 143. The SIG prefix is optional, may be repeated and may stand before a number.
    // Case and spaces count. HUP is refused here because the process has no disposition for it;
    // SignalRules shows it accepted with one.
    static constexpr Case cases[] = {
        { "SIGKILL", 137, "" }, { "KILL", 137, "" }, { "9", 137, "" }, { "SIG9", 137, "" }, { "SIGSIGKILL", 137, "" },
        { "TERM", 143, "" }, { "15", 143, "" }, { "SIGINT", 130, "" }, { "2", 130, "" },
        { "sigkill", {}, "unsupported signal" }, { " KILL", {}, "unsupported signal" }, { "SIG", {}, "unsupported signal" },
        { "HUP", {}, "unsupported signal" }, { "USR1", {}, "unsupported signal" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = ProcessTable::create();
        auto pid = table.spawn_on(1, "ana", "x", 0, "");
        auto before = table;
        auto result = table.signal(pid, c.name, "ana", 8);
        if (c.code) {
            EXPECT_TRUE(result.has_value());
            EXPECT_EQ(at(table, pid).state.code(), *c.code);
            EXPECT_EQ(at(table, pid).ended, 8u);
        } else {
            EXPECT_EQ(result, std::unexpected(std::string(c.error)));
            EXPECT_TRUE(table.processes.shares_with(before.processes));
        }
    }
}

TEST(ProcessTable, SignalRules)
{
    auto table = ProcessTable::create();
    auto pid = table.spawn_on(1, "ana", "x", 0, "");
    // Signal 0 delivers nothing but still goes through the ownership check, so bob is refused for
    // it just as for KILL.
    EXPECT_EQ(table.signal(pid, "0", "bob", 0), std::unexpected("permission denied"));
    EXPECT_EQ(table.signal(pid, "KILL", "bob", 0), std::unexpected("permission denied"));
    EXPECT_EQ(table.signal(99, "0", "root", 0), std::unexpected("no such process"));
    auto before = table;
    EXPECT_EQ(table.signal(pid, "0", "ana", 0), Strings {});
    EXPECT_TRUE(table.processes.shares_with(before.processes));
    // Root passes the ownership check, so these refusals protect init itself. CONT is accepted, as
    // it neither ends nor stops init.
    EXPECT_EQ(table.signal(1, "TERM", "root", 0), std::unexpected("cannot terminate init"));
    EXPECT_EQ(table.signal(1, "STOP", "root", 0), std::unexpected("cannot stop init"));
    EXPECT_EQ(table.signal(1, "CONT", "root", 0), Strings {});

    // Dispositions: Notify records, Ignore drops, KILL bypasses both.
    auto& process = table.processes.make_mut().at(pid);
    process.signal_dispositions = { { "TERM", SignalDisposition::Notify }, { "KILL", SignalDisposition::Ignore },
        { "HUP", SignalDisposition::Ignore } };
    ASSERT_TRUE(table.signal(pid, "TERM", "ana", 0));
    ASSERT_TRUE(table.signal(pid, "SIG15", "root", 0));
    ASSERT_TRUE(table.signal(pid, "HUP", "ana", 0));
    // Pending names are stored without the prefix or number, so SIG15 is recorded as TERM, and
    // repeats are kept rather than merged.
    EXPECT_EQ(at(table, pid).pending_signals, (Strings { "TERM", "TERM" }));
    EXPECT_TRUE(is<ProcessState::Running>(at(table, pid)));
    ASSERT_TRUE(table.signal(pid, "KILL", "ana", 3));
    EXPECT_EQ(at(table, pid).state.code(), 137);
}

TEST(ProcessTable, SleepStopAdvance)
{
    auto table = ProcessTable::create();
    auto pid = table.spawn_on(1, "ana", "sleep 1", 0, "");
    EXPECT_EQ(table.next_deadline(), std::nullopt);
    // The argument is the tick to wake at, not a length of time.
    ASSERT_TRUE(table.sleep(pid, 500));
    EXPECT_EQ(table.sleep(pid, 600), std::unexpected("process not running"));
    EXPECT_EQ(table.next_deadline(), 500u);
    auto before = table;
    EXPECT_TRUE(table.advance(499).empty());
    EXPECT_TRUE(table.processes.shares_with(before.processes));

    // Both ways of waking are tried on copies, so table still holds the sleeper for the stop test
    // below.
    auto woken = table;
    EXPECT_EQ(woken.advance(500), std::vector<std::uint64_t> { pid });
    EXPECT_TRUE(is<ProcessState::Running>(at(woken, pid)));

    auto ending = table;
    // With wake_exit set, waking ends the process with that code instead of making it run.
    ending.processes.make_mut().at(pid).wake_exit = 0;
    EXPECT_EQ(ending.advance(900), std::vector<std::uint64_t> { pid });
    EXPECT_EQ(at(ending, pid).state.code(), 0);
    // The end is dated by the deadline, 500, although the clock jumped to 900.
    EXPECT_EQ(at(ending, pid).ended, 500u);

    // Stopping a sleeper drops its deadline; CONT makes it run.
    ASSERT_TRUE(table.signal(pid, "STOP", "ana", 0));
    EXPECT_TRUE(is<ProcessState::Stopped>(at(table, pid)));
    EXPECT_EQ(table.next_deadline(), std::nullopt);
    EXPECT_EQ(table.sleep(pid, 1), std::unexpected("process not running"));
    ASSERT_TRUE(table.signal(pid, "18", "ana", 0));
    EXPECT_TRUE(is<ProcessState::Running>(at(table, pid)));
    ASSERT_TRUE(table.signal(pid, "TSTP", "ana", 0));
    EXPECT_TRUE(is<ProcessState::Stopped>(at(table, pid)));
}

TEST(ProcessTable, Footprint)
{
    struct Case {
        const char* command;
        std::uint64_t bytes;
    };
    // The lookup skips leading blanks and NAME=value words, cuts the next word after its last
    // slash or backslash and matches the rest exactly. The first row becomes python3, 28 MiB, and
    // the row with a backslash before git becomes git, 8 MiB. node.exe, python3.11 and Python3
    // match no name and get the default 2 MiB.
    static constexpr Case cases[] = {
        { "FOO=1 BAR=2 /usr/bin/python3 app.py", 29360128 }, { "C:\\Tools\\node.exe", 2097152 },
        { "/opt/node", 50331648 }, { "sh -c ls", 3145728 }, { "python3.11", 2097152 }, { "Python3", 2097152 },
        { "", 2097152 }, { "A=1", 2097152 }, { "service web", 25165824 }, { "C:\\git", 8388608 }, { "  sqlite3 db", 6291456 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(footprint(c.command), c.bytes);
    }
}

TEST(ProcessTable, JsonForms)
{
    auto table = ProcessTable::create();
    auto pid = table.spawn_on(1, "ana", "x", 0, "pts/0");
    auto& p = table.processes.make_mut().at(pid);
    p.state = ProcessState { ProcessState::Sleeping { 9 } };
    p.fds.emplace(7, FileDescriptor { FileDescriptor::Pipe { 3, true } });
    p.fds.emplace(10, FileDescriptor { FileDescriptor::Socket { "web" } });
    p.signal_dispositions["INT"] = SignalDisposition::Ignore;
    p.wake_exit = -1;
    auto text = json::to_text(table);
    EXPECT_NE(text.find(R"("state":{"Sleeping":{"until":9}})"), std::string::npos);
    // Descriptor 7 stands before 10, so the keys are ordered as numbers; as text, 10 would come
    // first.
    EXPECT_NE(text.find(R"("7":{"Pipe":{"pipe":3,"write":true}},"10":{"Socket":{"listener":"web"}})"), std::string::npos);
    EXPECT_NE(text.find(R"("signal_dispositions":{"INT":"Ignore"})"), std::string::npos);
    auto back = json::from_text<ProcessTable>(text);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(*back, table);
    EXPECT_EQ(json::to_value(table), *json::parse(text));

    // Optional keys take their defaults; required ones are named; the read checks only the shape.
    auto minimal = json::from_text<ProcessTable>(R"({"next_pid":9,"processes":{"7":{"pid":8,"parent":1,"group":8,)"
                                                 R"("owner":"a","command":"c","state":{"Zombie":{"code":2}},"started":0,"fds":{},"listeners":[]}}})");
    ASSERT_TRUE(minimal) << minimal.error().display();
    // The lookup goes by the map key 7 although the record says pid 8; reading accepts the
    // mismatch and leaves it to validate.
    auto& read = at(*minimal, 7);
    EXPECT_EQ(read.tty, "");
    EXPECT_EQ(read.rss_bytes, 0u);
    EXPECT_EQ(read.ended, std::nullopt);
    EXPECT_EQ(minimal->validate(), std::unexpected("invalid init process"));
    auto with_init = *minimal;
    with_init.processes.make_mut().emplace(1, at(table, 1));
    EXPECT_EQ(with_init.validate(), std::unexpected("invalid process identity/parent"));

    struct Case {
        const char* text;
        const char* message;
    };
    // Columns count from 1 and name the last character read when the problem is found. The first
    // record is 95 characters long, and its closing brace reveals the missing field; in the
    // Sleeping case the closing quote of the state is character 74.
    static constexpr Case cases[] = {
        { R"({"pid":1,"parent":0,"group":1,"owner":"r","command":"c","state":"Running","started":0,"fds":{}})",
            "missing field `listeners` at line 1 column 95" },
        { R"({"pid":1,"parent":0,"group":1,"owner":"r","command":"c","state":"Sleeping","started":0,"fds":{},"listeners":[]})",
            "invalid type: unit variant, expected struct variant at line 1 column 74" },
        { R"({"pid":1,"parent":0,"group":1,"owner":"r","command":"c","state":{"Exited":{}},"started":0,"fds":{},"listeners":[]})",
            "missing field `code` at line 1 column 76" },
        { R"({"pid":1,"parent":0,"group":1,"owner":"r","command":"c","state":"running","started":0,"fds":{},"listeners":[]})",
            "unknown variant `running`, expected one of `Running`, `Sleeping`, `Stopped`, `Zombie`, `Exited` at line 1 column 73" },
        { R"({"pid":1,"parent":0,"group":1,"owner":"r","command":"c","state":"Running","started":0,"fds":{"x":"Stdin"},"listeners":[]})",
            "invalid type: string \"x\", expected u32 at line 1 column 96" },
        { R"({"pid":1,"parent":0,"group":1,"owner":"r","command":"c","state":"Running","started":0,"fds":{"0":{"File":5}},"listeners":[]})",
            "invalid type: integer `5`, expected struct variant FileDescriptor::File at line 1 column 106" },
        { R"({"pid":1,"parent":0,"group":1,"owner":"r","command":"c","state":"Running","started":0,"fds":{},"listeners":[],"signal_dispositions":{"X":"Loud"}})",
            "unknown variant `Loud`, expected one of `Default`, `Ignore`, `Notify` at line 1 column 143" },
        { R"(7)", "invalid type: integer `7`, expected struct Process at line 1 column 1" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto read_back = json::from_text<Process>(c.text);
        ASSERT_FALSE(read_back);
        EXPECT_EQ(read_back.error().display(), c.message);
    }
}

} // namespace
} // namespace hv::computer
