/*
 * Tests brace_expand and valid_name directly, and the size and depth limits of expansion through
 * whole command lines. A brace group that can't be expanded comes back as literal text, whereas
 * passing an overall limit is an error. In a command line such an error reaches stderr.
 */
#include <gtest/gtest.h>

#include "hv/shell/expansion.hpp"
#include "hv/shell/lexer.hpp"
#include "shell_fixture.hpp"

namespace hv::shell {
namespace {

using testing::machine;
using testing::run_line;

TEST(ShellExpansion, BraceExpansion)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    // A zero step, a step on a letter range, a group without a comma and a range of more than
    // 10,000 numbers all stay as written. Leading zeros are not kept, so {01..03} gives 1, 2, 3.
    const Case cases[] = {
        { "a{b,c}d", { "abd", "acd" } },
        { "{a,}x", { "ax", "x" } },
        { "{,}", { "", "" } },
        { "{1..5}", { "1", "2", "3", "4", "5" } },
        { "{5..1}", { "5", "4", "3", "2", "1" } },
        { "{1..10..3}", { "1", "4", "7", "10" } },
        { "{10..1..-3}", { "10", "7", "4", "1" } },
        { "{1..2..0}", { "{1..2..0}" } },
        { "{01..03}", { "1", "2", "3" } },
        { "{-2..2}", { "-2", "-1", "0", "1", "2" } },
        { "{a..e}", { "a", "b", "c", "d", "e" } },
        { "{e..c}", { "e", "d", "c" } },
        { "{a..e..2}", { "{a..e..2}" } },
        { "{a,b{1,2}}", { "a", "b1", "b2" } },
        { "{a}", { "{a}" } },
        { "{}", { "{}" } },
        { "x{a{b,c}}", { "x{a{b,c}}" } },
        { "{a,{1..3}}", { "{a,{1..3}}" } },
        { "x}y{a,b}", { "x}ya", "x}yb" } },
        { "{a,b", { "{a,b" } },
        { "{a{b,c}", { "{a{b,c}" } },
        { "{a,b}{1,2}", { "a1", "a2", "b1", "b2" } },
        { "{1..10001}", { "{1..10001}" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto words = brace_expand(c.text);
        ASSERT_TRUE(words.has_value());
        EXPECT_EQ(*words, c.words);
    }
    EXPECT_EQ(brace_expand("{1..10000}")->size(), 10000u);
    // Each range is within its own limit, but together they would give 1,000,000 words, past the
    // 65,536 allowed.
    EXPECT_EQ(brace_expand("{1..1000}{1..1000}").error(), "brace expansion exceeds 65536 words or 4194304 bytes");
    std::string many;
    // The groups stand side by side, yet each counts towards the depth limit of 1024.
    for (int i = 0; i < 2000; ++i)
        many += "{1..1}";
    EXPECT_EQ(brace_expand(many).error(), "brace expansion nests deeper than 1024 groups");
}

TEST(ShellExpansion, SizeLimits)
{
    // Doubling a variable stops at the expansion limit with a message.
    auto computer = machine();
    // Eight bytes doubled 17 times are already 1,048,576, so 20 rounds are sure to pass the limit.
    auto result = run_line(computer, "x=aaaaaaaa; for i in {1..20}; do x=$x$x; done");
    EXPECT_EQ(result.stderr_text.substr(0, 31), "expansion exceeds 1048576 bytes");
    EXPECT_LE(computer.env["x"].size(), max_expansion_bytes);
}

TEST(ShellExpansion, RefusedSubstitutionFailsTheCommand)
{
    // A substitution nested past the limit fails the command instead of expanding
    // to nothing: the rm below never runs with "/x".
    auto computer = machine();
    testing::FakeHost host;
    // Depth 32 is the deepest that may run, so echo's line is accepted and its substitution, one
    // level deeper, is refused.
    auto result = execute_with_input(computer, "echo \"$(echo hi)\"/x", 0, host, 32, std::nullopt);
    EXPECT_EQ(result.stdout_text, "");
    EXPECT_EQ(result.stderr_text, "command substitution: execution nesting exceeds 32");
    EXPECT_EQ(result.exit_code, 1);
}

// Letters outside ASCII are valid in names; a leading digit is not.
TEST(ShellExpansion, ValidName)
{
    for (const char* name : { "_a1", "\u00E9t\u00E9", "x" })
        EXPECT_TRUE(valid_name(name)) << name;
    for (const char* name : { "", "1a", "a-b", "a:b" })
        EXPECT_FALSE(valid_name(name)) << name;
}

} // namespace
} // namespace hv::shell
