/*
 * Feeds whole command lines to execute_with_input and checks the text, exit code and pid it
 * returns together with the traces left in the process table and the host. Most table rows go
 * through check, which gives every row a fresh machine and host, so no row sees variables or files
 * set by another. The sleep tests read the host's advanced list to tell whether simulated time
 * moved and by how much. The closing tests call caught and leave_function on a bare Ctx, without
 * running a line.
 */
#include <gtest/gtest.h>

#include "hv/shell/context.hpp"
#include "shell_fixture.hpp"

namespace hv::shell {
namespace {

using testing::FakeHost;
using testing::live_shells;
using testing::machine;
using computer::Process;
using computer::ProcessState;

// The spawned flag separates a line refused before any process exists from one that fails inside a
// running shell; both can exit with 2, so the code alone doesn't tell them apart.
struct Outcome {
    std::string out;
    std::string err;
    std::int32_t code;
    bool spawned; // a process was spawned (pid not 0)
};

struct Case {
    const char* name;
    std::string text;
    std::uint32_t depth;
    Outcome expected;
};

// Runs one line on a fresh machine and checks that no shell process is left.
void check(const Case& c)
{
    SCOPED_TRACE(c.name);
    auto computer = machine();
    FakeHost host;
    // The world time is in microseconds; 1000 is an arbitrary start for these rows, none of which
    // prints it.
    auto result = execute_with_input(computer, c.text, 1000, host, c.depth, std::nullopt);
    EXPECT_EQ(result.stdout_text, c.expected.out);
    EXPECT_EQ(result.stderr_text, c.expected.err);
    EXPECT_EQ(result.exit_code, c.expected.code);
    EXPECT_EQ(result.pid != 0, c.expected.spawned);
    EXPECT_TRUE(live_shells(computer).empty());
    // A refused line must leave the machine untouched: no cleanup is reported, and the next pid is
    // still the fresh machine's 2.
    if (result.pid == 0) {
        EXPECT_TRUE(host.cleaned.empty());
        EXPECT_EQ(computer.processes.next_pid, 2u); // nothing was ever spawned
    } else {
        // Comparing the whole vector demands exactly one cleanup per run, and for the shell's own
        // pid.
        EXPECT_EQ(host.cleaned, std::vector<std::uint64_t> { result.pid });
    }
}

// The limits are tested on both sides. A "#" and 65,535 characters make exactly 65,536 bytes,
// which is accepted and, being a comment, prints nothing; one more character is refused. Syntax
// errors anywhere in the line stop it before a process is spawned, and "sleep 2 &&" gets the
// operator message rather than any sleep handling. A trailing ";" is valid, unlike a trailing "&&"
// or "|".
TEST(ShellEntry, RefusalsAndLimits)
{
    const Case cases[] = {
        { "depth 32 runs", "echo hi", 32, { "hi\n", "", 0, true } },
        { "depth 33 refused", "echo hi", 33, { "", "shell: execution nesting exceeds 32\n", 2, false } },
        { "64 KiB accepted", "#" + std::string(65535, 'x'), 0, { "", "", 0, true } },
        { "past 64 KiB refused", "#" + std::string(65536, 'x'), 0,
            { "", "shell: command exceeds 64 KiB limit\n", 2, false } },
        { "lexer error", "echo 'x", 0, { "", "shell: unterminated quote\n", 2, false } },
        { "leading pipe", "| ls", 0, { "", "shell: unexpected operator\n", 2, false } },
        { "trailing pipe", "ls |", 0, { "", "shell: missing command after operator\n", 2, false } },
        { "trailing and", "ls &&", 0, { "", "shell: missing command after operator\n", 2, false } },
        { "trailing semicolon runs", "echo a ;", 0, { "a\n", "", 0, true } },
        { "parser error", "if true; then :;", 0, { "", "shell: expected `fi`\n", 2, false } },
        { "sleep and operator", "sleep 2 &&", 0, { "", "shell: missing command after operator\n", 2, false } },
        { "empty text", "", 0, { "", "", 0, true } },
        { "blanks and comments", "  # nothing\n\t", 0, { "", "", 0, true } },
    };
    for (const auto& c : cases)
        check(c);
}

// && and || have equal rank and go left to right, and a skipped pipeline leaves the status as it
// was. In "false && echo x || echo y" the status 1 skips echo x, is still 1 at ||, and so echo y
// runs. Prefix assignments must be undone to the value before the first of them: with A=0, "A=1
// A=2 true" restores 0, not 1. A missing redirection target is found only while running, so that
// row has a pid, while the stray parenthesis is refused by the parser.
TEST(ShellEntry, ListsAndPipelines)
{
    const Case cases[] = {
        { "or after failed and", "false && echo x || echo y", 0, { "y\n", "", 0, true } },
        { "and after true or", "true || echo x && echo y", 0, { "y\n", "", 0, true } },
        { "skipped pipeline keeps status", "false && echo a | echo b", 0, { "", "", 1, true } },
        { "status through a pipe", "false | echo $?", 0, { "1\n", "", 0, true } },
        { "status of the last stage", "true | false", 0, { "", "", 1, true } },
        { "pipe carries output", "echo a | echo b", 0, { "b\n", "", 0, true } },
        { "ampersand is a separator", "echo a & echo b", 0, { "a\nb\n", "", 0, true } },
        { "exit ends the run", "exit 3; echo x", 0, { "", "", 3, true } },
        { "exit keeps the status", "false; exit", 0, { "", "", 1, true } },
        { "exit with too many arguments", "exit 1 2; echo next", 0, { "next\n", "exit: too many arguments\n", 0, true } },
        { "exit not numeric", "exit x", 0, { "", "exit: numeric argument required\n", 2, true } },
        { "break outside a loop", "break", 0, { "", "break: not in a loop\n", 2, true } },
        { "return outside a function", "return", 0, { "", "return: not in a function\n", 2, true } },
        { "unknown command", "nosuch a", 0, { "", "nosuch: command not found: nosuch\n", 127, true } },
        { "failure prefixed once", "false; cd /nope", 0, { "", "cd: not found: nope\n", 1, true } },
        { "prefix assignment is undone", "A=1 true; echo x$A", 0, { "x\n", "", 0, true } },
        { "assignment alone stays", "A=1; echo $A", 0, { "1\n", "", 0, true } },
        { "expanded assignment", "X=A=1; $X; echo $A", 0, { "1\n", "", 0, true } },
        { "assignment twice is undone", "A=0; A=1 A=2 true; echo $A", 0, { "0\n", "", 0, true } },
        { "later values see the old one", "A=0; A=1 B=$A env B; echo x$B", 0, { "0\nx\n", "", 0, true } },
        { "redirect both to a file", "echo a >/tmp/f 2>&1; echo $?", 0, { "0\n", "", 0, true } },
        { "missing redirection target", "echo a >", 0, { "", "shell: missing redirection target\n", 2, true } },
        { "parenthesis inside a command", "echo a ) ", 0, { "", "shell: unexpected `)`\n", 2, false } },
    };
    for (const auto& c : cases)
        check(c);
}

TEST(ShellEntry, PendingInputGoesToTheFirstReader)
{
    auto computer = machine();
    FakeHost host;
    // echo leaves the pending input; `printenv` does not take it either.
    auto result = execute_with_input(computer, "echo a; printenv HOME", 0, host, 0, "x");
    EXPECT_EQ(result.stdout_text, "a\n/home/ana\n");
}

// The 10,000 ":" lines use up the budget, so the final echo is the command that is refused and its
// text must not appear.
TEST(ShellEntry, CommandBudgetEndsTheRun)
{
    auto computer = machine();
    FakeHost host;
    std::string text;
    for (int i = 0; i < 10001; ++i)
        text += i == 10000 ? "echo last\n" : ":\n";
    auto result = execute_with_input(computer, text, 0, host, 0, std::nullopt);
    EXPECT_EQ(result.stdout_text, "");
    EXPECT_EQ(result.stderr_text, "shell: command budget exhausted after 10000 commands\n");
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_TRUE(live_shells(computer).empty());

    // 10,000 commands run.
    text.resize(text.size() - std::string("echo last\n").size());
    // The machine is the one whose last run exhausted its budget, so success here also shows that
    // a new top-level call starts with a full one.
    result = execute_with_input(computer, text, 0, host, 0, std::nullopt);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.stderr_text, "");
}

TEST(ShellEntry, SleepAdvancesWorldTime)
{
    auto computer = machine();
    FakeHost host;
    host.tick = 5000;
    auto result = execute_with_input(computer, "sleep 2", 5000, host, 0, std::nullopt);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.stdout_text + result.stderr_text, "");
    EXPECT_NE(result.pid, 0u);
    // The host is told the length of the sleep, 2 s as 2,000,000 microseconds, not the deadline of
    // 2,005,000.
    EXPECT_EQ(host.advanced, std::vector<std::uint64_t> { 2000000 });
    // The finished process can still be found by its pid, with its exit code.
    EXPECT_EQ(computer.processes.find(result.pid)->state.code(), 0);
    EXPECT_TRUE(live_shells(computer).empty());
}

// With "&" the call returns at once without moving the clock, and the process stays in the table
// under the returned pid.
TEST(ShellEntry, BackgroundSleepLeavesASleeper)
{
    auto computer = machine();
    FakeHost host;
    auto result = execute_with_input(computer, "sleep 0.25 &", 100, host, 0, std::nullopt);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(host.advanced.empty());
    const Process* process = computer.processes.find(result.pid);
    ASSERT_NE(process, nullptr);
    auto sleeping = std::get_if<ProcessState::Sleeping>(&process->state.value);
    ASSERT_NE(sleeping, nullptr);
    // The deadline is the start time plus the duration: 100 + 250,000 microseconds.
    EXPECT_EQ(sleeping->until, 250100u);
    EXPECT_EQ(process->wake_exit, 0);
    EXPECT_EQ(process->tty, "pts/0");
}

// Each of these fails after the shell was spawned, so there is a pid and it must be cleaned up.
// The last two rows overflow at different steps: 18446744073709551615 s doesn't fit 64 bits once
// turned into microseconds, while 18446744073709 s does and fails only when the start time is
// added.
TEST(ShellEntry, SleepFailures)
{
    struct SleepCase {
        const char* text;
        const char* message;
    };
    constexpr SleepCase cases[] = {
        { "sleep 1.1234567", "duration must have at most six decimal places" },
        { "sleep 1.5s", "duration must have at most six decimal places" },
        { "sleep abc", "invalid duration" },
        { "sleep .5", "invalid duration" },
        { "sleep -1", "invalid duration" },
        { "sleep ;", "expected word" },
        { "sleep 99999999999999999999", "invalid duration" },
        { "sleep 18446744073709551615", "duration overflow" },
        { "sleep 18446744073709", "sleep deadline overflow" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto computer = machine();
        FakeHost host;
        // The start lies 10^18 microseconds below the 64-bit maximum. From time 0 the last row's
        // deadline would fit and no overflow would be reported.
        auto result = execute_with_input(computer, c.text, 18446744073709551615ull - 1000000000000000000ull, host, 0,
            std::nullopt);
        EXPECT_EQ(result.stderr_text, c.message);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_NE(result.pid, 0u);
        EXPECT_TRUE(live_shells(computer).empty());
        EXPECT_EQ(host.cleaned, std::vector<std::uint64_t> { result.pid });
    }
}

TEST(ShellEntry, SleepWithoutAClock)
{
    auto computer = machine();
    FakeHost host;
    host.refuse_advance = true;
    auto result = execute_with_input(computer, "sleep 1", 0, host, 0, std::nullopt);
    EXPECT_EQ(result.stderr_text, "clock adapter unavailable");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_TRUE(live_shells(computer).empty());
}

TEST(ShellEntry, SleepInsideALineIsRefused)
{
    auto computer = machine();
    FakeHost host;
    auto result = execute_with_input(computer, "sleep 2; echo", 0, host, 0, std::nullopt);
    EXPECT_EQ(result.stderr_text,
        "sleep: sleep must be submitted as a standalone action; advance simulated time to resume\n");
    // The refused sleep doesn't end the line: echo still runs and prints its line feed.
    EXPECT_EQ(result.stdout_text, "\n");
    EXPECT_TRUE(host.advanced.empty());
}

// Each call to caught stands for one loop seeing the pending flow. Break 2 needs two calls: the
// first lowers the count to 1 and keeps the flow for the enclosing loop, the second clears it.
// Continue 1 stays in the loop, but Continue 3 leaves it with 2 levels still to go. Exit belongs
// to no loop, so it passes through unchanged.
TEST(ShellContext, CaughtSettlesLoopFlow)
{
    Ctx ctx;
    ctx.flow.value = Flow::Break { 2 };
    EXPECT_EQ(caught(ctx), LoopStep::Leave);
    EXPECT_EQ(ctx.flow.get<Flow::Break>()->levels, 1u);
    EXPECT_EQ(caught(ctx), LoopStep::Leave);
    EXPECT_TRUE(ctx.flow.is_normal());
    ctx.flow.value = Flow::Continue { 1 };
    EXPECT_EQ(caught(ctx), LoopStep::GoOn);
    EXPECT_TRUE(ctx.flow.is_normal());
    ctx.flow.value = Flow::Continue { 3 };
    EXPECT_EQ(caught(ctx), LoopStep::Leave);
    EXPECT_EQ(ctx.flow.get<Flow::Continue>()->levels, 2u);
    ctx.flow.value = Flow::Exit { 4 };
    EXPECT_EQ(caught(ctx), LoopStep::LeaveAndPass);
    EXPECT_EQ(ctx.flow.get<Flow::Exit>()->status, 4);
}

// A pending Return supplies the status, 3 in place of the 0 passed in, and is cleared so that the
// caller goes on normally. A pending Exit stays set and the passed status comes back. The depth
// falls by one either way.
TEST(ShellContext, LeaveFunctionSettlesReturn)
{
    Ctx ctx;
    ctx.function_depth = 2;
    ctx.flow.value = Flow::Return { 3 };
    EXPECT_EQ(leave_function(ctx, 0), 3);
    EXPECT_TRUE(ctx.flow.is_normal());
    EXPECT_EQ(ctx.function_depth, 1);
    ctx.flow.value = Flow::Exit { 4 };
    EXPECT_EQ(leave_function(ctx, 1), 1);
    EXPECT_EQ(ctx.flow.get<Flow::Exit>()->status, 4);
    EXPECT_EQ(ctx.function_depth, 0);
}

} // namespace
} // namespace hv::shell
