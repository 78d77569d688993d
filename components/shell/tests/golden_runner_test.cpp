/*
 * Tests the runner behind the golden cases: the "#@" header lines prepare a machine, and the rest
 * of the text runs on it as a command line. The run helper joins parsing and running, so a test
 * sees either an outcome or one error message. The tables cover what each header key changes and
 * how unreadable headers are refused.
 */
#include <gtest/gtest.h>

#include "hv/shell/testing/golden.hpp"

namespace hv::shell {
namespace {

using command::testing::FakeHost;
using command::testing::GoldenOutcome;

// A fixture is a name and a function that changes the machine before the line runs; the "bob" row
// shows its effect through whoami.
constexpr testing::GoldenFixture<FakeHost> fixtures[] = {
    { "bob", [](Computer& computer, FakeHost&) { computer.user = "bob"; } },
};

// The parser's error is passed on in the same form as the runner's, so callers needn't know which
// step refused the text. The time given as now holds unless the header sets its own.
std::expected<GoldenOutcome, std::string> run(std::string_view file_text, std::uint64_t now = 0)
{
    auto script = command::testing::parse_golden_script(file_text);
    if (!script)
        return std::unexpected(script.error());
    return testing::run_golden_line(script.value(), testing::GoldenMachine<FakeHost> { fixtures, now });
}

TEST(GoldenRunner, HeaderPreparesTheRun)
{
    struct Case {
        const char* name;
        std::string_view file;
        GoldenOutcome expected;
    };
    // A bare number for "now" is in microseconds, so 1500000 is 1.5 s and %N prints 500000000.
    // With units, 1d1h1m1s is 90,061 s; the clock reads 09:00:00 at world time 0, which makes
    // 10:01:01 a day later. Depth 33 is one past the limit, which shows that the header value
    // reaches the shell.
    const Case cases[] = {
        { "plain machine", "whoami; pwd\n", { "ana\n/home/ana\n", "", 0 } },
        { "fixture", "#@ fixture: bob\nwhoami\n", { "bob\n", "", 0 } },
        { "user and directory", "#@ user: root\n#@ cwd: /tmp\nwhoami; pwd\n", { "root\n/tmp\n", "", 0 } },
        { "files and directories", "#@ dir: /home/ana/d/e\n#@ file: /home/ana/d/f \"a b\\n\" 0600\ncat d/f; stat -c %a d/f; ls d\n",
            { "a b\n600\ne\nf\n", "", 0 } },
        { "file of the default mode", "#@ file: /tmp/x \"\"\nstat -c %a /tmp/x\n", { "644\n", "", 0 } },
        { "variable", "#@ env: GREETING \"hi there\"\necho \"$GREETING\"\n", { "hi there\n", "", 0 } },
        { "input", "#@ input: \"line\\n\"\nread x; echo $x\n", { "line\n", "", 0 } },
        { "depth", "#@ depth: 33\necho hi\n", { "", "shell: execution nesting exceeds 32\n", 2 } },
        { "world time", "#@ now: 1d1h1m1s\ndate +%T\n", { "10:01:01\n", "", 0 } },
        { "world time in microseconds", "#@ now: 1500000\ndate +%N\n", { "500000000\n", "", 0 } },
        { "last line without its line feed", "echo -n x", { "x", "", 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = run(c.file);
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(*got, c.expected);
    }
}

TEST(GoldenRunner, ComponentTime)
{
    // World time 0 is 1789635600 in Unix seconds, and 3,000,000 microseconds add 3. The header's 0
    // in the next check must win over the same argument.
    EXPECT_EQ(run("date +%s\n", 3'000'000)->out, "1789635603\n");
    EXPECT_EQ(run("#@ now: 0\ndate +%s\n", 3'000'000)->out, "1789635600\n");
}

TEST(GoldenRunner, RefusesHeadersItCannotRead)
{
    struct Case {
        std::string_view file;
        std::string_view message;
    };
    const Case cases[] = {
        { "#@ colour: red\n:\n", "line 1: unknown header key `colour`" },
        { "#@ fixture: nobody\n:\n", "line 1: no fixture `nobody`" },
        { "#@ now: 5\n#@ fixture: bob\n:\n", "line 2: `fixture` must be the first header line" },
        { "#@ now: 5x\n:\n", "line 1: `5x` is not a duration such as 90m7s" },
        { "#@ now: s\n:\n", "line 1: `s` is not a duration such as 90m7s" },
        { "#@ now:\n:\n", "line 1: an empty duration" },
        { "#@ depth: -1\n:\n", "line 1: `-1` is not a number" },
        { "#@ depth: 4294967296\n:\n", "line 1: 4294967296 is more than 4294967295" },
        { "#@ file: /tmp/x\n:\n", "line 1: `file` takes 2 to 3 words, got `/tmp/x`" },
        { "#@ file: /tmp/x \"a\" 0800\n:\n", "line 1: `0800` is not an octal mode" },
        { "#@ input: \"open\n:\n", "line 1: unterminated quoted word in `\"open`" },
        { "#@ env: A\n:\n", "line 1: `env` takes 2 to 2 words, got `A`" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto got = run(c.file);
        // Stops here on an unexpected success, since reading error() from a result that holds a
        // value is undefined.
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), c.message);
    }
}

} // namespace
} // namespace hv::shell
