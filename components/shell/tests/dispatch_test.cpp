#include "hv/shell/dispatch.hpp"

#include <set>

#include <gtest/gtest.h>

#include "shell_fixture.hpp"

namespace hv::shell {
namespace {

using testing::FakeHost;
using testing::live_shells;
using testing::machine;
using testing::put_file;

struct Outcome {
    std::string out;
    std::string err;
    std::int32_t code;
};

Outcome run_line(Computer& computer, std::string_view text, std::uint32_t depth = 0)
{
    FakeHost host;
    auto result = execute_with_input(computer, text, 0, host, depth, std::nullopt);
    return { result.stdout_text, result.stderr_text, result.exit_code };
}

struct Case {
    const char* text;
    Outcome expected;
};

void check_all(Computer& computer, std::span<const Case> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto got = run_line(computer, c.text);
        EXPECT_EQ(got.out, c.expected.out);
        EXPECT_EQ(got.err, c.expected.err);
        EXPECT_EQ(got.code, c.expected.code);
    }
}

TEST(ShellDispatch, ClearSetsTheFlag)
{
    auto computer = machine();
    FakeHost host;
    EXPECT_TRUE(execute_with_input(computer, "CLEAR", 0, host, 0, std::nullopt).clear);
    EXPECT_FALSE(execute_with_input(computer, "echo", 0, host, 0, std::nullopt).clear);
}

TEST(ShellDispatch, ShiftMovesPositionalParameters)
{
    auto computer = machine();
    computer.env["#"] = "3";
    computer.env["1"] = "a";
    computer.env["2"] = "b";
    computer.env["3"] = "c";
    EXPECT_EQ(run_line(computer, "shift 4").code, 1);
    EXPECT_EQ(run_line(computer, "shift x").code, 2);
    EXPECT_EQ(computer.env["1"], "a");
    EXPECT_EQ(run_line(computer, "shift").code, 0);
    EXPECT_EQ(computer.env["1"], "b");
    EXPECT_EQ(computer.env["2"], "c");
    EXPECT_FALSE(computer.env.contains("3"));
    EXPECT_EQ(computer.env["#"], "2");

    // A count far beyond the entries costs nothing: no more parameters are set than
    // existed, those whose source is unset to the empty text.
    computer.env["#"] = "18446744073709551615";
    EXPECT_EQ(run_line(computer, "shift 2").code, 0);
    EXPECT_EQ(computer.env["#"], "18446744073709551613");
    EXPECT_EQ(computer.env.at("1"), "");
    EXPECT_EQ(computer.env.at("2"), "");
    EXPECT_FALSE(computer.env.contains("3"));
}

TEST(ShellDispatch, PowershellComputer)
{
    auto computer = machine("powershell");
    computer.env["PATH"] = "C:/tools;/bin";
    put_file(computer, "/bin/hello", "#!/bin/sh\necho hi\n", 0755);
    const Case cases[] = {
        { "Write-Output a b; Get-Location", { "a b\n/home/ana\n", "", 0 } },
        { "Set-Content /tmp/n one two; Add-Content /tmp/n 3", { "", "", 0 } },
        { "Add-Content", { "", "Add-Content: missing operand\n", 1 } },
        { "Test-Path /tmp/n; Test-Path /nope", { "True\nFalse\n", "", 0 } },
        { "hello", { "hi\n", "", 0 } },
        { "Get-Content x", { "", "Get-Content: get-content: x: No such file or directory\n", 1 } },
    };
    check_all(computer, cases);
    EXPECT_EQ(*computer.vfs.read("/tmp/n"), testing::bytes_of("one two\n3\n"));
}

TEST(ShellDispatch, AddContentChecksWritePermission)
{
    auto computer = machine("powershell");
    (void)computer.vfs.write_inner("/tmp/locked", testing::bytes_of("keep\n"), "root", 0);
    auto result = run_line(computer, "Add-Content /tmp/locked more");
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err, "Add-Content: permission denied: /tmp/locked\n");
    EXPECT_EQ(*computer.vfs.read("/tmp/locked"), testing::bytes_of("keep\n"));
}

// A program file runs with its own positional parameters and leaves the caller's
// alone; it is found on the PATH, or on the default one when PATH is unset.
TEST(ShellDispatch, ProgramFilesLeaveTheCallersParameters)
{
    auto computer = machine();
    put_file(computer, "/usr/bin/hello", "#!/bin/sh\necho hi $0 $1 $# $3\n", 0755);
    put_file(computer, "/home/ana/s.sh", "#!/bin/sh\nexport Z=1\ncd /tmp\necho $0 $1 $2 $#\n", 0755);
    computer.env["3"] = "three";
    EXPECT_EQ(run_line(computer, "hello a").out, "hi hello a 1 three\n");
    EXPECT_EQ(run_line(computer, "./s.sh a b").out, "./s.sh a b 2\n");
    EXPECT_EQ(computer.env["3"], "three");
    EXPECT_FALSE(computer.env.contains("0"));

    // Outside PATH the script is not found.
    computer.env["PATH"] = "/opt";
    EXPECT_EQ(run_line(computer, "hello").code, 127);
    computer.env.erase("PATH");
    EXPECT_EQ(run_line(computer, "hello x").out, "hi hello x 1 three\n");
}

TEST(ShellDispatch, SelfInvokingScriptStopsAtTheDepthLimit)
{
    auto computer = machine();
    put_file(computer, "/home/ana/loop.sh", "#!/bin/sh\n./loop.sh\n", 0755);
    auto got = run_line(computer, "./loop.sh");
    EXPECT_EQ(got.code, 2);
    EXPECT_EQ(got.err, "shell: execution nesting exceeds 32\n");
    EXPECT_TRUE(live_shells(computer).empty());
}

TEST(ShellDispatch, NestedRunsShareTheBudget)
{
    // A script that runs itself many times over at each level would multiply fresh
    // budgets; with one shared budget the whole tree stops after 10,000 commands.
    auto computer = machine();
    std::string body = "#!/bin/sh\n";
    for (int i = 0; i < 20; ++i)
        body += "./fan.sh\n";
    put_file(computer, "/home/ana/fan.sh", body, 0755);
    auto got = run_line(computer, "./fan.sh");
    EXPECT_EQ(got.code, 2);
    EXPECT_TRUE(got.err.ends_with("shell: command budget exhausted after 10000 commands\n"));
    EXPECT_TRUE(live_shells(computer).empty());
}

TEST(ShellDispatch, RunWordsQuotesForTheDialect)
{
    for (std::string dialect : { "posix", "powershell" }) {
        SCOPED_TRACE(dialect);
        auto computer = machine(dialect);
        FakeHost host;
        std::vector<std::string> words = { "echo", "it's; rm -rf /", "$(x) `y` \\z \"q\"" };
        auto result = run_words(computer, words, "/tmp", 0, host, 0);
        EXPECT_EQ(result.stdout_text, "it's; rm -rf / $(x) `y` \\z \"q\"\n");
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(computer.cwd, "/home/ana");

        // The nested run is one level deeper: from depth 32 it is refused.
        std::vector<std::string> pwd = { "pwd" };
        EXPECT_EQ(run_words(computer, pwd, "/tmp", 0, host, 31).stdout_text, "/tmp\n");
        EXPECT_EQ(run_words(computer, pwd, "/tmp", 0, host, 32).stderr_text, "shell: execution nesting exceeds 32\n");
    }
}

// A world whose network answers by running a command line on a second machine, as
// the kernel's host callbacks will.
class RelayHost final : public FakeHost {
public:
    Computer other = machine();
    CommandResult relayed;

    std::expected<protocol::HttpResponse, std::string> http(const protocol::HttpRequest&) override
    {
        FakeHost host;
        relayed = execute_with_input(other, ":; :; :", 0, host, 0, std::nullopt);
        return std::unexpected(std::string("relayed"));
    }
};

TEST(ShellDispatch, RunsOnOtherMachinesHaveTheirOwnBudgets)
{
    // The line spends 9,999 of its 10,000 commands by the time curl asks the world,
    // whose answer runs three commands on another machine: that run is not part of
    // this one and draws on budgets of its own.
    auto computer = machine();
    std::string line;
    for (int i = 0; i < 9998; ++i)
        line += ": ;";
    line += "curl http://x; :; :";
    RelayHost host;
    auto result = execute_with_input(computer, line, 0, host, 0, std::nullopt);
    EXPECT_EQ(host.relayed.exit_code, 0);
    EXPECT_EQ(host.relayed.stderr_text, "");
    // The line's own budget still runs out on its next command.
    EXPECT_EQ(result.stderr_text, "curl: relayed\nshell: command budget exhausted after 10000 commands\n");
    EXPECT_EQ(result.exit_code, 2);
}

TEST(ShellDispatch, CommandTable)
{
    auto table = command_table();
    EXPECT_EQ(table.size(), 130u);
    std::set<std::string_view> unique(table.begin(), table.end());
    EXPECT_EQ(unique.size(), 130u);
    EXPECT_FALSE(unique.contains(""));

    auto computer = machine();
    EXPECT_TRUE(command_exists(computer, "LS"));
    EXPECT_FALSE(command_exists(computer, "dir"));
    put_file(computer, "/bin/dir", "x", 0755);
    EXPECT_TRUE(command_exists(computer, "dir"));
    EXPECT_TRUE(command_exists(computer, "/bin/dir"));
    EXPECT_FALSE(command_exists(computer, "./dir"));
}

TEST(ShellDispatch, RuntimeNames)
{
    EXPECT_EQ(runtime_for("python3"), RuntimeKind::Python);
    EXPECT_EQ(runtime_for("/usr/local/bin/python3.12"), RuntimeKind::Python);
    EXPECT_EQ(runtime_for("/usr/bin/nodejs"), RuntimeKind::Node);
    EXPECT_EQ(runtime_for("./python3"), std::nullopt);
    EXPECT_EQ(runtime_for("Python3"), std::nullopt);
    EXPECT_EQ(shebang_runtime("#!/usr/bin/env -S python3 -u\n"), RuntimeKind::Python);
    EXPECT_EQ(shebang_runtime("#!/opt/env node\n"), RuntimeKind::Node);
    EXPECT_EQ(shebang_runtime("#!/usr/bin/node\r\n"), RuntimeKind::Node);
    EXPECT_EQ(shebang_runtime("#!/opt/node\n"), std::nullopt);
    EXPECT_EQ(shebang_runtime("#!env python3\n"), std::nullopt);
}

} // namespace
} // namespace hv::shell
