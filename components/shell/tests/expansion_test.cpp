#include <gtest/gtest.h>

#include "hv/shell/expansion.hpp"
#include "hv/shell/lexer.hpp"
#include "shell_fixture.hpp"

namespace hv::shell {
namespace {

using testing::machine;
using testing::put_file;
using testing::run_line;

struct LineCase {
    const char* name;
    const char* line;
    const char* out;
    const char* err;
    std::int32_t code;
};

// Runs each line on a fresh machine with a few variables set.
void check_lines(std::span<const LineCase> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto computer = machine();
        computer.env["e"] = "";
        computer.env["sp"] = "a  b ";
        computer.env["one"] = " 1";
        computer.env["nb"] = "x\u00A0y\u3000z";
        computer.env["accent"] = "h\u00E9llo";
        computer.env["n"] = "5";
        computer.env["bad"] = " 5";
        put_file(computer, "/home/ana/b.txt", "");
        put_file(computer, "/home/ana/a.txt", "");
        put_file(computer, "/home/ana/.h.txt", "");
        auto result = run_line(computer, c.line);
        EXPECT_EQ(result.stdout_text, c.out);
        EXPECT_EQ(result.stderr_text, c.err);
        EXPECT_EQ(result.exit_code, c.code);
    }
}

// A function that prints how many arguments it got and the arguments.
constexpr const char* show = "show() { echo \"$# $*\"; }; ";

TEST(ShellExpansion, ParameterForms)
{
    const LineCase cases[] = {
        { "tilde forms", "echo ~ ~/x a~ ~x \"~\"", "/home/ana /home/ana/x a~ ~x /home/ana\n", "", 0 },
        { "default for empty and unset", "echo ${e:-d} ${nope:-d} ${nope:-$HOME}", "d d $HOME\n", "", 0 },
        { "length in characters", "echo ${#accent} ${#nope}", "5 0\n", "", 0 },
        { "colon joins the name", "echo $PATH:/opt/bin ${n}:/opt", "/opt/bin 5:/opt\n", "", 0 },
        { "unbraced colon dash", "echo $n:-y", "5:-y\n", "", 0 },
        { "dollar leftovers", "echo $ $/ ${} $$ $! $-", "$ $/ $ $$ $! $-\n", "", 0 },
        { "status forms", "false; echo $? ${?}", "1 1\n", "", 0 },
        { "unsupported forms stay text", "echo ${n-y} ${n:+y} ${n#p}", "5-y} 5:+y} 5#p}\n", "", 0 },
        { "env prefix", "echo $env:n", "5\n", "", 0 },
    };
    check_lines(cases);
}

TEST(ShellExpansion, FieldSplitting)
{
    std::string s = show;
    const std::string lines[][2] = {
        { s + "show $sp", "2 a b\n" },
        { s + "show \"$sp\"", "1 a  b \n" },
        { s + "show $nope", "0 \n" },
        { s + "show \"$nope\" ''", "2  \n" },
        { s + "show a$nope", "1 a\n" },
        { s + "x='1 2'; show pre\"$x\"post", "1 pre1 2post\n" },
        { s + "x='1 2'; show pre$x\"q\"", "2 pre1 2q\n" },
        { s + "show a$one", "2 a 1\n" },
        { s + "x='1 '; show ${x}b", "2 1 b\n" },
        { s + "show $nb", "3 x y z\n" },
        { s + "show \"$nb\"", "1 x\u00A0y\u3000z\n" },
        { s + "show $(echo one; echo two)", "2 one two\n" },
        { s + "show \"$(echo one; echo two)\"", "1 one\ntwo\n" },
        { s + "y=' ~/z'; show a$y", "2 a ~/z\n" },
    };
    for (const auto& [line, out] : lines) {
        SCOPED_TRACE(line);
        auto computer = machine();
        computer.env["sp"] = "a  b ";
        computer.env["one"] = " 1";
        computer.env["nb"] = "x\u00A0y\u3000z";
        auto result = run_line(computer, line);
        EXPECT_EQ(result.stdout_text, out);
        EXPECT_EQ(result.stderr_text, "");
    }
}

TEST(ShellExpansion, SubstitutionsAndEscapes)
{
    const LineCase cases[] = {
        { "trailing line feeds go", "echo \"[$(echo a; echo)]\" \"[$(echo)]\"", "[a] []\n", "", 0 },
        { "variables and directory come back", "x=1; y=$(x=2; cd /tmp; echo $x); echo $x $y; pwd",
            "1 2\n/home/ana\n", "", 0 },
        { "inner failure is silent", "echo \"[$(ls /nonexistent)]\"; echo $?", "[]\n0\n", "", 0 },
        { "nested substitution", "echo $(echo $(echo hi))", "hi\n", "", 0 },
        { "subshell inside substitution", "echo $( (echo hi) )", "hi\n", "", 0 },
        { "default ends at substitution", "echo ${nope:-$(echo d)}", "d}\n", "", 0 },
        { "escapes in double quotes", "echo \"a\\$b\" \"a\\\\b\" \"a\\\"b\" \"a\\tb\"", "a$b a\\b a\"b a\\tb\n", "", 0 },
        { "backquotes", "echo `echo hi`", "hi\n", "", 0 },
        { "unterminated", "echo \"$(\"", "", "shell: unterminated substitution\n", 2 },
    };
    check_lines(cases);
}

TEST(ShellExpansion, Arithmetic)
{
    struct Case {
        const char* name;
        const char* line;
        const char* expected; // standard output, or the message of a failing word
        std::int32_t code;
    };
    const Case cases[] = {
        { "precedence", "echo $((1 + 2 * 3)) $(((1 + 2) * 3)) $((8 - 2 - 1)) $((-2 * 3)) $((- -4))", "7 9 5 -6 4\n", 0 },
        { "division and remainder", "echo $((7 / 2)) $((-7 / 2)) $((-7 % 3)) $((7 % -3)) $((2*(3+4)))",
            "3 -3 -1 1 14\n", 0 },
        { "literals and variables", "echo $((007)) $((n + 1)) $((nope + 1)) $((2x)) $((99999999999999999999))",
            "7 6 1 0 0\n", 0 },
        { "plus-signed variable", "p=+5; echo $((p + 1))", "6\n", 0 },
        { "division by zero", "echo $((1 / 0))", "arithmetic overflow or division by zero", 1 },
        { "remainder by zero", "echo $((5 % 0))", "arithmetic overflow or division by zero", 1 },
        { "overflow", "echo $((9223372036854775807 + 1))", "arithmetic overflow or division by zero", 1 },
        { "smallest divided by -1", "echo $(( (-9223372036854775807 - 1) / -1 ))",
            "arithmetic overflow or division by zero", 1 },
        { "invalid variable", "echo $((bad + 1))", "invalid arithmetic integer", 1 },
        { "empty expression", "echo $(( ))", "expected arithmetic operand", 1 },
        { "dangling operator", "echo $((1 +))", "expected arithmetic operand", 1 },
        { "dollar inside", "echo $(( $n + 1 ))", "expected arithmetic operand", 1 },
        { "unclosed group", "echo $(( (1 + 2 x) ))", "unclosed arithmetic group", 1 },
        { "comparison is no operator", "echo $((1 < 2))", "unexpected arithmetic token", 1 },
        { "arithmetic look-alike", "echo $((echo hi))", "unexpected arithmetic token", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto computer = machine();
        computer.env["n"] = "5";
        computer.env["bad"] = " 5";
        auto result = run_line(computer, c.line);
        // Successful lines print; failing words print their message without a line feed.
        if (c.code == 0)
            EXPECT_EQ(result.stdout_text, c.expected);
        else
            EXPECT_EQ(result.stderr_text, c.expected);
        EXPECT_EQ(result.exit_code, c.code);
    }
}

TEST(ShellExpansion, BraceExpansion)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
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
    EXPECT_EQ(brace_expand("{1..1000}{1..1000}").error(), "brace expansion exceeds 65536 words or 4194304 bytes");
    std::string many;
    for (int i = 0; i < 2000; ++i)
        many += "{1..1}";
    EXPECT_EQ(brace_expand(many).error(), "brace expansion nests deeper than 1024 groups");
}

TEST(ShellExpansion, BracesAndGlobsInArguments)
{
    const LineCase cases[] = {
        { "brace in a bare part", "echo a{b,c}", "ab ac\n", "", 0 },
        { "quoted brace stays", "echo 'a{b,c}' \"{x,y}\"", "a{b,c} {x,y}\n", "", 0 },
        { "brace from a variable stays", "v='{x,y}'; echo $v", "{x,y}\n", "", 0 },
        { "glob sorts and hides dot files", "echo *.txt", "a.txt b.txt\n", "", 0 },
        { "dot pattern", "echo .*.txt", ".h.txt\n", "", 0 },
        { "no match stays", "echo *.md", "*.md\n", "", 0 },
        { "star from a variable stays", "v='*.txt'; echo $v", "*.txt\n", "", 0 },
        { "quoted star globbed beside a bare one", "echo '*'.tx?", "a.txt b.txt\n", "", 0 },
        { "too many words", "echo {1..1000}{1..1000}", "", "brace expansion exceeds 65536 words or 4194304 bytes",
            1 },
        { "for over glob", "for f in *.txt; do echo $f; done; echo $f", "a.txt\nb.txt\nb.txt\n", "", 0 },
        { "for without match", "for f in *.md; do echo $f; done", "*.md\n", "", 0 },
    };
    check_lines(cases);
}

TEST(ShellExpansion, SizeLimits)
{
    // Doubling a variable stops at the expansion limit with a message.
    auto computer = machine();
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
    auto result = execute_with_input(computer, "echo \"$(echo hi)\"/x", 0, host, 32, std::nullopt);
    EXPECT_EQ(result.stdout_text, "");
    EXPECT_EQ(result.stderr_text, "command substitution: execution nesting exceeds 32");
    EXPECT_EQ(result.exit_code, 1);
}

TEST(ShellExpansion, ValidName)
{
    for (const char* name : { "_a1", "\u00E9t\u00E9", "x" })
        EXPECT_TRUE(valid_name(name)) << name;
    for (const char* name : { "", "1a", "a-b", "a:b" })
        EXPECT_FALSE(valid_name(name)) << name;
}

} // namespace
} // namespace hv::shell
