/*
 * Checks the ps column helpers directly, then runs ps, pgrep, pkill and kill lines on a fixture
 * machine with processes of several users and states. The command line itself runs as a process,
 * pid 30 on a fresh fixture, so it shows up in listings and in the host's record of cleaned
 * processes. The table tests that run command lines build a new computer per row; the pkill test
 * instead keeps one computer and host throughout, so its steps depend on their order.
 */
#include "hv/commands/system/processes.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"

namespace hv::commands::system {
namespace {

using testing::err;
using testing::fixture_computer;
using testing::machine;
using testing::mib;
using testing::minute_ticks;
using testing::ok;
using testing::Outcome;
using testing::run_line;
using testing::run_with;
using testing::WorldHost;

// Ninety minutes and seven seconds in microsecond ticks, which the machine's clock shows as
// 10:30:07.
constexpr std::uint64_t fixture_now = 90 * minute_ticks + 7'000'000;
constexpr std::uint64_t gib = 1024 * mib;

TEST(ProcessColumns, NamesAndPrograms)
{
    // Aliases match in lower case only, and a name that is no alias comes back unchanged, so a
    // caller has to lower it first and then check it with ps_header.
    EXPECT_EQ(ps_canonical("%cpu"), "pcpu");
    EXPECT_EQ(ps_canonical("cmd"), "args");
    EXPECT_EQ(ps_canonical("lstart"), "start");
    EXPECT_EQ(ps_canonical("PID"), "PID");
    EXPECT_EQ(ps_canonical("Cmd"), "Cmd");
    EXPECT_EQ(ps_column_names(), "pid, ppid, pgid, user, uid, comm, args, stat, state, tty, time, etime, etimes, "
                                 "rss, vsz, pmem, pcpu, c, start");
    EXPECT_EQ(ps_header("args"), "COMMAND");
    // The lookups want canonical names: the alias `cmd` has no header although `args` does, and an
    // unknown column gives false or 0 instead of failing.
    EXPECT_EQ(ps_header("cmd"), std::nullopt);
    EXPECT_FALSE(ps_right("bogus"));
    EXPECT_EQ(ps_min_width("bogus"), 0u);

    struct Case {
        std::string_view command;
        std::string_view program;
    };
    // Leading NAME=value words are skipped, then the first word left is cut after its last slash
    // or backslash. Nothing remains for `/bin/` or for assignments alone; the wide blank U+3000
    // and the tab separate words like a space.
    constexpr Case cases[] = {
        { "", "" }, { "A=1 B=2", "" }, { "/bin/", "" }, { "sleep 30", "sleep" },
        { "FOO=1 /usr/bin/sleep 30", "sleep" }, { "C:\\tools\\run.exe -q", "run.exe" },
        { "  \u3000 node\tapp.js", "node" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(ps_program(c.command), c.program);
    }
}

TEST(ProcessColumns, Cells)
{
    Process process;
    process.pid = 42;
    process.parent = 7;
    process.group = 40;
    process.owner = "alice";
    process.command = "X=1 /opt/job --run";
    process.state = { ProcessState::Zombie { 1 } };
    process.rss_bytes = gib;
    // 360'000 seconds, or 100 hours: the time cell lets hours grow instead of starting days.
    process.cpu_us = 360'000'000'000;
    // One day, one hour, one minute and one second. `later` doubles it, so the process has then
    // run for 1-01:01:01; at time 0 it has not started, and the elapsed time is 0.
    process.started = 90'061'000'000;
    struct Case {
        std::string_view keyword;
        std::uint64_t now;
        std::string_view text;
    };
    constexpr std::uint64_t later = 90'061'000'000 + 90'061'000'000;
    // Memory figures follow from the 1 GiB resident size: rss is 1048576 KiB, vsz adds 65536 KiB
    // and pmem is 12.5 percent of the 8 GiB total.
    constexpr Case cases[] = {
        { "pid", 0, "42" }, { "ppid", 0, "7" }, { "pgid", 0, "40" }, { "user", 0, "alice" }, { "uid", 0, "1000" },
        { "comm", 0, "job" }, { "args", 0, "X=1 /opt/job --run <defunct>" }, { "stat", 0, "Z" }, { "state", 0, "Z" },
        { "tty", 0, "?" }, { "time", 0, "100:00:00" }, { "etime", 0, "00:00" }, { "etimes", 0, "0" },
        { "etime", later, "1-01:01:01" }, { "etimes", later, "90061" },
        { "etime", 90'061'000'000 + 3'605'000'000, "1:00:05" }, { "etime", 90'061'000'000 + 3'599'000'000, "59:59" },
        { "rss", 0, "1048576" }, { "vsz", 0, "1114112" }, { "pmem", 0, "12.5" }, { "pcpu", 0, "0.0" }, { "c", 0, "0" },
        { "start", 0, "10:01" }, { "bogus", 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(ps_cell(c.keyword, process, 8 * gib, 1000, c.now), c.text);
    }
    process.owner = "root";
    EXPECT_EQ(ps_cell("uid", process, 8 * gib, 1000, 0), "0");
    process.cpu_us = 3'723'000'000;
    EXPECT_EQ(ps_cell("time", process, 8 * gib, 1000, 0), "01:02:03");

    // One decimal, an exact tie going to the even digit.
    EXPECT_EQ(ps_memory_percent(2 * mib, 8 * gib), "0.0");
    // 12.25 lies exactly between and goes to 12.2. In the next check a total of 0 gives the same
    // result as a total of 1, avoiding a division by zero.
    EXPECT_EQ(ps_memory_percent(1225, 10000), "12.2");
    EXPECT_EQ(ps_memory_percent(5, 0), "500.0");
}

TEST(Ps, Selection)
{
    struct Case {
        std::string_view line;
        std::string_view first_column; // the pids or owners listed, joined by blanks
    };
    // Different selectors must hold together, while repeats of one add up: `-u root,bob --pid=21
    // -p 7` allows pids 21 and 7 and both owners match, but `-u ana -p 7` finds nothing. -e does
    // not lift a -u. Sorting by `uid,pcpu` leaves ties in pid order.
    constexpr Case cases[] = {
        { "ps", "12 15 20 30" },
        { "ps ax", "1 7 12 15 20 21 30" },
        { "ps x", "1 7 12 15 20 21 30" },
        { "ps -e", "1 7 12 15 20 21 30" },
        { "ps -A", "1 7 12 15 20 21 30" },
        { "ps f", "12 15 20 30" },
        { "ps w", "12 15 20 30" },
        { "ps -p 1,,3", "1" },
        { "ps -p +7", "7" },
        { "ps -p 999", "" },
        { "ps -u bob", "21" },
        { "ps -u nobody -e", "" },
        { "ps -u ana -p 7", "" },
        { "ps -u root,bob --pid=21 -p 7", "7 21" },
        { "ps --sort=-pid", "30 20 15 12" },
        { "ps -e --sort=+user,-rss", "15 30 12 20 21 7 1" },
        { "ps -e --sort uid,pcpu", "1 7 12 15 20 21 30" },
        { "ps -e -s etime", "30 21 20 15 12 1 7" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto computer = fixture_computer();
        auto outcome = run_line(computer, c.line, fixture_now);
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        std::string pids;
        // Skips the header. The loop relies on each row ending in a newline; after the last one
        // `at` equals the size and the loop stops.
        std::size_t at = outcome.out.find('\n') + 1;
        while (at < outcome.out.size()) {
            pids += (pids.empty() ? "" : " ") + std::to_string(std::stoull(outcome.out.substr(at, 7)));
            at = outcome.out.find('\n', at) + 1;
        }
        EXPECT_EQ(pids, c.first_column);
    }
}

TEST(Ps, WideCells)
{
    // Wide cells widen the column and its header; a right-aligned last column is padded.
    auto computer = fixture_computer();
    computer.processes.processes.make_mut().at(21).owner = "a-very-long-name";
    EXPECT_EQ(run_line(computer, "ps -o user,pid -p 1,21", fixture_now),
        ok("USER                 PID\nroot                   1\na-very-long-name      21\n"));
}

TEST(Ps, Json)
{
    auto computer = fixture_computer();
    EXPECT_EQ(run_line(computer, "ps --json -p 999", fixture_now), ok("[]\n"));
    // -o does not narrow the JSON form: the whole record is printed although just pid is asked
    // for.
    EXPECT_EQ(run_line(computer, "ps -j -p 21 -o pid", fixture_now),
        ok("[\n"
           "  {\n"
           "    \"pid\": 21,\n"
           "    \"parent\": 1,\n"
           "    \"group\": 21,\n"
           "    \"owner\": \"bob\",\n"
           "    \"command\": \"vim notes.txt\",\n"
           "    \"state\": \"Stopped\",\n"
           "    \"started\": 1800000000,\n"
           "    \"ended\": null,\n"
           "    \"fds\": {\n"
           "      \"0\": \"Stdin\",\n"
           "      \"1\": \"Stdout\",\n"
           "      \"2\": \"Stderr\"\n"
           "    },\n"
           "    \"listeners\": [],\n"
           "    \"signal_dispositions\": {},\n"
           "    \"pending_signals\": [],\n"
           "    \"wake_exit\": null,\n"
           "    \"tty\": \"pts/1\",\n"
           "    \"rss_bytes\": 8388608,\n"
           "    \"cpu_us\": 250000\n"
           "  }\n"
           "]\n"));
    // Every process without -e, sorted by the keys; a text with braces stays whole.
    computer.processes.processes.make_mut().at(12).command = "sleep \"{[,:]}\"";
    auto listed = run_line(computer, "ps --json --sort=-pid", fixture_now);
    EXPECT_NE(listed.out.find("\"command\": \"sleep \\\"{[,:]}\\\"\",\n"), std::string::npos);
    // The comma after 1 keeps the search from matching pid 12 or 15.
    EXPECT_LT(listed.out.find("\"pid\": 21"), listed.out.find("\"pid\": 1,"));
}

TEST(Pgrep, LiteralDotsAndNestedShells)
{
    // A literal dot matches itself; nested shells of the command line are never selected.
    auto computer = fixture_computer();
    computer.processes.processes.make_mut().at(12).command = "a.b --x";
    EXPECT_EQ(run_line(computer, "pgrep a.b", fixture_now), ok("12\n"));
    // The inner shell's own command contains `pgrep`, so it would be matched if it were not left
    // out; an empty result exits with 1.
    EXPECT_EQ(run_line(computer, "bash -c 'pgrep -f pgrep'", fixture_now), err("", 1));
    EXPECT_EQ(run_line(computer, "echo $(pgrep -f a.b)", fixture_now), ok("12\n"));
}

TEST(Pkill, SignalsAndCleansUp)
{
    auto computer = fixture_computer();
    WorldHost host;
    EXPECT_EQ(run_with(computer, host, "pkill -f sleep", fixture_now), ok(""));
    EXPECT_TRUE(computer.processes.find(12)->state.is_ended());
    // Process 12 was ended by the signal; 30 is the command line's own process, cleaned when it
    // finishes. Later runs on this computer add 31, 32 and 33 in the same way.
    EXPECT_EQ(host.cleaned, (std::vector<std::uint64_t> { 12, 30 }));

    // Each ended process is cleaned up right after its signal; a stop ends nothing.
    host.cleaned.clear();
    EXPECT_EQ(run_with(computer, host, "pkill -STOP python", fixture_now), ok(""));
    EXPECT_EQ(ps_state_letter(computer.processes.find(15)->state), 'T');
    // The empty pattern matches whatever the command is, so -u alone picks the processes.
    EXPECT_EQ(run_with(computer, host, "pkill -SIGCONT -u ana ''", fixture_now), ok(""));
    EXPECT_EQ(ps_state_letter(computer.processes.find(15)->state), 'R');
    EXPECT_EQ(run_with(computer, host, "pkill -9 -u ana ''", fixture_now), ok(""));
    // A zombie stays ended under any signal, so it is handed to the clean-up again.
    EXPECT_EQ(host.cleaned, (std::vector<std::uint64_t> { 31, 20, 32, 15, 20, 33 }));
    // find may no longer return the process once it was cleaned up, so being gone passes as well.
    EXPECT_FALSE(computer.processes.find(15) && computer.processes.find(15)->state.is_live());

    // Another user's process: refused, and what came before stays signalled.
    EXPECT_EQ(run_with(computer, host, "pkill vim", fixture_now), err("pkill: permission denied\n", 1));
    EXPECT_TRUE(computer.processes.find(21)->state.is_live());
    EXPECT_EQ(run_with(computer, host, "pkill nosuch", fixture_now), err("", 1));
    // Signal names are case-sensitive, so `-Kill` is read as option letters and fails at K.
    EXPECT_EQ(run_with(computer, host, "pkill -Kill vim", fixture_now).err,
        "pkill: invalid option -- 'K'\nUsage: pkill [OPTION]... [FILE]...\n");
    EXPECT_EQ(run_with(computer, host, "sudo pkill --KILL vim", fixture_now), ok(""));
    EXPECT_FALSE(computer.processes.find(21) && computer.processes.find(21)->state.is_live());
}

TEST(Kill, SignalSpellings)
{
    const std::string delivers = "invalid signal specification; this world delivers TERM KILL INT STOP TSTP CONT HUP "
                                 "QUIT USR1 USR2 0 1 2 3 9 10 12 15 18 19\n";
    struct Case {
        std::string_view line;
        Outcome expected;
        bool ended; // whether 12 has ended afterwards
    };
    // Unknown signals exit with 2 and leave 12 alone; -HUP is recognised yet refused with 1.
    // Repeated SIG prefixes are stripped, so SIGSIGINT means INT. In the last row 12 is signalled
    // before `abc` stops the command.
    const Case cases[] = {
        { "kill 12", ok(""), true },
        { "kill -9 12", ok(""), true },
        { "kill -KILL 12", ok(""), true },
        { "kill -SIGKILL 12", ok(""), true },
        { "kill -SIGSIGINT 12", ok(""), true },
        { "kill ---15 12", err("kill: unrecognized option '--15'\nUsage: kill [OPTION]... [FILE]...\n", 2), false },
        { "kill -HUP 12", err("kill: unsupported signal\n", 1), false },
        { "kill -0 12", ok(""), false },
        { "kill -STOP 12", ok(""), false },
        { "kill -term 12", err("kill: -term: " + delivers, 2), false },
        { "kill -20 12", err("kill: -20: " + delivers, 2), false },
        { "kill - 12", err("kill: -: " + delivers, 2), false },
        { "kill -l 12", ok("HUP INT QUIT KILL TERM STOP TSTP CONT USR1 USR2\n"), false },
        { "kill --list", ok("HUP INT QUIT KILL TERM STOP TSTP CONT USR1 USR2\n"), false },
        { "kill -9", err("kill: missing pid\n", 2), false },
        { "kill", err("kill: missing operand\n", 1), false },
        { "kill -- 12", err("kill: unrecognized option '--'\nUsage: kill [OPTION]... [FILE]...\n", 2), false },
        { "kill 12x", err("kill: invalid pid\n", 1), false },
        { "kill 999", err("kill: no such process\n", 1), false },
        { "kill 21", err("kill: permission denied\n", 1), false },
        { "kill +12 abc 15", err("kill: invalid pid\n", 1), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto computer = fixture_computer();
        WorldHost host;
        EXPECT_EQ(run_with(computer, host, c.line, fixture_now), c.expected);
        EXPECT_EQ(computer.processes.find(12)->state.is_ended(), c.ended);
        // Counted and not compared as a whole list, because the command line's own pid is recorded
        // as well.
        EXPECT_EQ(std::ranges::count(host.cleaned, 12u), c.ended ? 1 : 0);
        // Also shows that the last row stopped at `abc` before reaching 15.
        EXPECT_TRUE(computer.processes.find(15)->state.is_live());
    }
}

TEST(Kill, PowershellSpelling)
{
    auto computer = fixture_computer();
    // Under this dialect Stop-Process acts as kill, down to the signal switches, and Get-Process
    // prints the ps table.
    computer.dialect = "powershell";
    EXPECT_EQ(run_line(computer, "Stop-Process -INT 12", fixture_now), ok(""));
    EXPECT_EQ(run_line(computer, "Stop-Process -x 12", fixture_now).err,
        "Stop-Process: stop-process: -x: invalid signal specification; this world delivers TERM KILL INT STOP TSTP CONT HUP "
        "QUIT USR1 USR2 0 1 2 3 9 10 12 15 18 19\n");
    EXPECT_EQ(run_line(computer, "Get-Process -p 1", fixture_now), ok("    PID TTY          TIME CMD\n      1 ?        00:00:00 init\n"));
}

} // namespace
} // namespace hv::commands::system
