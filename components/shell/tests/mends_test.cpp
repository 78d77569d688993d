// Bounds and expansions that once went wrong and need more than a golden case: deep
// syntactic nesting, deep trees in nested runs, the world clock after nested runs,
// names next to colons in both dialects, shift's missing parameters, the largest line
// and find -exec recursion. Assignment words and sudo's depth are golden cases.
#include <gtest/gtest.h>

#include "hv/shell/grammar.hpp"
#include "shell_fixture.hpp"

namespace hv::shell {
namespace {

using namespace testing;

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// `open` n times, then `inner`, then `close` n times.
std::string nest(std::string_view open, std::string_view inner, std::string_view close, std::size_t n)
{
    return repeated(open, n) + std::string(inner) + repeated(close, n);
}

TEST(ShellMends, DeepSyntacticNestingIsRefused)
{
    const std::string refused = "shell: syntax nesting exceeds 256\n";
    struct Case {
        const char* name;
        std::string text;
        std::string out; // empty when refused
    };
    const Case cases[] = {
        // Openings alone, far under the size limit, once overflowed the parser's stack.
        { "10,000 subshells opened", std::string(10000, '('), "" },
        { "10,000 groups opened", repeated("{ ", 10000), "" },
        { "6,000 subshells and groups opened", repeated("( { ", 6000), "" },
        { "257 groups", nest("{ ", "echo x", "; }", 257), "" },
        { "257 ifs", nest("if true; then ", "echo x", "; fi", 257), "" },
        { "257 loops", nest("while true; do ", "echo x", "; done", 257), "" },
        { "256 compound commands joined by pipes", "{ :; }" + repeated(" | { :; }", 256), "" },
        { "129 redirected groups", nest("{ ", "echo x", "; } >/dev/null", 129), "" },
        { "256 groups run", nest("{ ", "echo x", "; }", 256), "x\n" },
        { "256 levels of groups and ifs run", nest("{ if true; then ", "echo x", "; fi; }", 128), "x\n" },
        { "255 pipes into compound commands run", "{ :; }" + repeated(" | { :; }", 254) + " | { echo x; }", "x\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto computer = machine();
        auto result = run_line(computer, c.text);
        if (c.out.empty()) {
            EXPECT_EQ(result.stderr_text, refused);
            EXPECT_EQ(result.exit_code, 2);
            EXPECT_EQ(result.pid, 0u);
            EXPECT_EQ(computer.processes.next_pid, 2u); // nothing was spawned
        } else {
            EXPECT_EQ(result.stdout_text, c.out);
            EXPECT_EQ(result.stderr_text, "");
            EXPECT_EQ(result.exit_code, 0);
        }
        EXPECT_TRUE(live_shells(computer).empty());
    }
}

TEST(ShellMends, DeepTreesInNestedRunsStopAtTheRunningLevels)
{
    // Every call runs 250 levels of compound commands and calls itself again one run
    // deeper. Each tree is within the syntax limit and each run within the run
    // nesting, but the nodes running inside each other, over all the runs, end at
    // 1,024 levels, through function calls and scripts alike; a refused substitution
    // fails only its innermost echo.
    auto computer = machine();
    put_file(computer, "/home/ana/deep.sh", "#!/bin/sh\n" + nest("{ ", "./deep.sh", "; }", 250) + "\n", 0755);
    const std::string refused = "shell: compound nesting exceeds 1024 levels across nested runs\n";
    struct Case {
        const char* name;
        std::string text;
        std::string out;
        std::string err;
        std::int32_t code;
    };
    const Case cases[] = {
        { "function calls", "f() { " + nest("{ ", "f", "; }", 250) + "; }; f", "", refused, 2 },
        { "redirected groups", "f() { " + nest("{ ", "f", "; } 2>&1", 125) + "; }; f", "", refused, 2 },
        { "scripts", "./deep.sh", "", refused, 2 },
        { "substitutions", "f() { " + nest("{ ", "echo $(f)", "; }", 250) + "; }; f", "\n", "", 0 },
        { "shallow trees reach the run nesting first", "f() { { f; }; }; f", "", "shell: execution nesting exceeds 32\n", 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = run_line(computer, c.text);
        EXPECT_EQ(result.stdout_text, c.out);
        EXPECT_EQ(result.stderr_text, c.err);
        EXPECT_EQ(result.exit_code, c.code);
        EXPECT_TRUE(live_shells(computer).empty());
    }
}

TEST(ShellMends, NestedSleepsKeepDeadlinesAtOrAfterTheWorldTick)
{
    // The first nested run moves world time on by five seconds while the line goes on;
    // the second leaves a sleeper behind, whose deadline counts from the world's tick,
    // not from the tick the line started at.
    auto computer = machine();
    FakeHost host;
    host.tick = 1000;
    auto result = execute_with_input(computer, "bash -c 'sleep 5'; bash -c 'sleep 1 &'", 1000, host, 0, std::nullopt);
    EXPECT_EQ(result.stderr_text, "");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(host.tick, 5001000u);
    EXPECT_EQ(computer.processes.next_deadline(), 6001000u);
    EXPECT_TRUE(computer.processes.validate());

    // A line started with a tick the world has passed runs from the world's tick.
    auto behind = execute_with_input(computer, "sleep 2 &", 1000, host, 0, std::nullopt);
    EXPECT_EQ(behind.exit_code, 0);
    EXPECT_EQ(computer.processes.find(behind.pid)->started, 5001000u);
    EXPECT_GE(*computer.processes.next_deadline(), host.tick);
}

TEST(ShellMends, ShiftSetsMissingParametersToTheEmptyText)
{
    // Each case: "#", the parameters set, the line, then every parameter 1 to 4 ("-"
    // for unset) and "#" afterwards.
    struct Case {
        const char* name;
        std::string count;
        std::vector<std::pair<std::string, std::string>> set;
        std::string line;
        std::string after;
    };
    const Case cases[] = {
        { "all set", "3", { { "1", "a" }, { "2", "b" }, { "3", "c" } }, "shift", "b c - - 2" },
        { "last unset", "3", { { "1", "a" }, { "2", "b" } }, "shift", "b '' - - 2" },
        { "middle unset", "4", { { "1", "a" }, { "2", "b" }, { "4", "d" } }, "shift", "b '' d - 3" },
        { "only the last set", "3", { { "3", "c" } }, "shift", "'' c - - 2" },
        { "shift 0 fills", "2", { { "2", "b" } }, "shift 0", "'' b - - 2" },
        { "nothing set", "3", {}, "shift", "- - - - 2" },
        // A count far beyond the entries sets no more parameters than existed.
        { "huge count", "18446744073709551615", { { "1", "a" }, { "2", "b" } }, "shift 2", "'' '' - - 18446744073709551613" },
        { "shift past the count", "1", { { "1", "a" } }, "shift 2", "a - - - 1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto computer = machine();
        computer.env["#"] = c.count;
        for (const auto& [name, value] : c.set)
            computer.env[name] = value;
        (void)run_line(computer, c.line);
        std::string after;
        for (std::string name : { "1", "2", "3", "4", "#" }) {
            auto found = computer.env.find(name);
            std::string shown = found == computer.env.end() ? "-" : found->second.empty() ? "''" : found->second;
            after += (after.empty() ? "" : " ") + shown;
        }
        EXPECT_EQ(after, c.after);
    }
}

TEST(ShellMends, ColonsEndUnbracedNames)
{
    for (std::string dialect : { "posix", "powershell" }) {
        SCOPED_TRACE(dialect);
        auto computer = machine(dialect);
        computer.env["P"] = "/bin";
        computer.env["H"] = "/home/ana";
        struct Case {
            std::string line;
            std::string out;
        };
        const Case cases[] = {
            { "echo \"$P:$H/bin\"", "/bin:/home/ana/bin\n" },
            { "echo $P:/opt", "/bin:/opt\n" },
            { "echo $env:P $env:P:/opt ${env:P}", "/bin /bin:/opt /bin\n" },
            { "echo ${P}:x ${P:-d}", "/bin:x /bin\n" },
            { "echo $P:-d $env: $env:-d", "/bin:-d : :-d\n" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.line);
            auto result = run_line(computer, c.line);
            EXPECT_EQ(result.stdout_text, c.out);
            EXPECT_EQ(result.exit_code, 0);
        }
    }
}

TEST(ShellMends, ALineOfTheLargestSizeRunsUntilItsBudgetEnds)
{
    // Exactly 65,536 bytes: 9,999 commands, the 10,000th prints, the next one is past
    // the command budget and the rest of the line never runs.
    std::string line = repeated(":;", 9999) + "echo last;echo over;";
    line += "#" + std::string(65536 - line.size() - 1, 'x');
    ASSERT_EQ(line.size(), 65536u);
    auto computer = machine();
    auto result = run_line(computer, line);
    EXPECT_EQ(result.stdout_text, "last\n");
    EXPECT_EQ(result.stderr_text, "shell: command budget exhausted after 10000 commands\n");
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.pid, 0u);
    EXPECT_TRUE(live_shells(computer).empty());

    auto refused = run_line(computer, line + " ");
    EXPECT_EQ(refused.stdout_text, "");
    EXPECT_EQ(refused.stderr_text, "shell: command exceeds 64 KiB limit\n");
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_EQ(refused.pid, 0u);
}

TEST(ShellMends, FindExecRecursionStopsAtTheRunNesting)
{
    // A script that finds itself and runs itself again through -exec: every level is a
    // nested run one deeper, so the recursion ends at the nesting limit with every
    // shell process gone. find passes on what its commands wrote and takes a failed
    // one as a false test.
    auto computer = machine();
    put_file(computer, "/home/ana/again.sh", "#!/bin/sh\nfind again.sh -exec ./again.sh ';'\n", 0755);
    auto result = run_line(computer, "./again.sh; echo after $?");
    EXPECT_EQ(result.stdout_text, "shell: execution nesting exceeds 32\nafter 0\n");
    EXPECT_EQ(result.stderr_text, "");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(live_shells(computer).empty());
}

} // namespace
} // namespace hv::shell
