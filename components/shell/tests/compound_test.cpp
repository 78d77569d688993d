/*
 * Checks the shell's control flow: branches, loops, functions, subshells and groups, together with
 * where their output and input go. Each row runs one line on a new machine and compares both
 * output streams and the exit status. Redirected output is checked from inside the script, by
 * reading the file back with `read` and echoing it, so such a row also depends on input
 * redirection working. Limits on nesting, iterations and commands are pinned by their exact
 * messages.
 */
#include <gtest/gtest.h>

#include "shell_fixture.hpp"

namespace hv::shell {
namespace {

using testing::machine;
using testing::put_file;
using testing::run_line;

struct Case {
    const char* name;
    const char* line;
    const char* out;
    const char* err;
    std::int32_t code;
};

// A null `input` means that the line runs with no pending input given.
void check(std::span<const Case> cases, const char* input = nullptr)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto computer = machine();
        put_file(computer, "/home/ana/f", "one\ntwo\n");
        // Mode 0444 makes the owner's own append fail, as the refused-append row needs.
        put_file(computer, "/home/ana/ro", "x", 0444);
        // The null pointer has to be tested before the conversion, since building a `string_view`
        // from null is undefined.
        auto result = input ? run_line(computer, c.line, std::string_view(input)) : run_line(computer, c.line);
        EXPECT_EQ(result.stdout_text, c.out);
        EXPECT_EQ(result.stderr_text, c.err);
        EXPECT_EQ(result.exit_code, c.code);
    }
}

TEST(ShellCompound, IfCaseGroupsSubshells)
{
    // Redirections apply from left to right: in `2>&1 >out` standard error takes the original
    // standard output before that moves to the file, so `b` is printed and `a` is stored. A
    // group's output is written after the group ends, so in `{ echo a >g; } >g` its empty output
    // replaces the inner `a`. Quoting differs by construct: `"*"` still matches as a pattern in
    // `case`, whereas `"a*"` in `[[ ]]` is compared literally and gives 1.
    const Case cases[] = {
        { "elif", "if false; then echo a; elif true; then echo b; else echo c; fi", "b\n", "", 0 },
        { "no branch is 0", "false; if false; then :; fi", "", "", 0 },
        { "else starts at 0", "if false; then :; else echo $?; fi", "0\n", "", 0 },
        { "case first arm only", "case abc in a*) echo x;; *) echo y;; esac", "x\n", "", 0 },
        { "quoted star still matches", "case x in \"*\") echo q;; esac", "q\n", "", 0 },
        { "case without match", "false; case x in y) echo y;; esac; echo $?", "0\n", "", 0 },
        { "redefined function", "f() { echo 1; }; f() { echo 2; }; f", "2\n", "", 0 },
        { "subshell isolation", "X=0; (cd /tmp; X=1); pwd; echo $X", "/home/ana\n0\n", "", 0 },
        { "exit ends the subshell", "(exit 3); echo $?", "3\n", "", 0 },
        { "functions vanish with the subshell", "(f() { :; }); f", "", "f: command not found: f\n", 127 },
        { "pipe into a group", "echo a | { read x; echo $x; }", "a\n", "", 0 },
        { "pipe into a loop", "echo a | while read l; do echo $l; done", "a\n", "", 0 },
        { "group redirection order", "{ echo a; echo b >&2; } 2>&1 >out; read x <out; echo $x", "b\na\n", "", 0 },
        { "inner write then group write", "{ echo a >g; } >g; read x <g; echo \"[$x]\"", "[]\n", "", 0 },
        { "group input from a file", "{ read a; read b; echo $b $a; } <f", "two one\n", "", 0 },
        { "group input fails", "{ echo no; } <missing", "", "not found: missing\n", 1 },
        { "cond pattern", "[[ abc == a* ]]; echo $?; [[ abc == \"a*\" ]]; echo $?", "0\n1\n", "", 0 },
        { "cond trailing operand", "[[ a b ]]", "", "[[: trailing operand\n", 2 },
        { "cond operators", "[[ a < b && ! -z x && -n y ]] && echo yes", "yes\n", "", 0 },
        { "cond unknown operator", "[[ -q x ]]", "", "[[: unsupported test operator `-q`\n", 2 },
        { "cond missing right operand", "[[ a == ]]", "", "[[: `==` needs a right operand\n", 2 },
        { "cond missing paren", "[[ ( a ]]", "", "[[: expected `)`\n", 2 },
        { "cond regex", "[[ abc =~ ^a.c$ ]] && [[ abc =~ b ]] && echo m", "m\n", "", 0 },
        { "cond bad regex", "[[ a =~ '(' ]]; echo $?", "2\n", "[[: missing ): (\n", 0 },
        { "deep subshells", "((((((((((((((((((((((((((((((((( echo x )))))))))))))))))))))))))))))))))", "",
            "shell: execution nesting exceeds 32\n", 2 },
    };
    check(cases);
}

TEST(ShellCompound, LoopsAndFunctions)
{
    // The two endless loops meet different limits. `while true; do :; done` runs two counted
    // commands a turn and uses up 10000 commands after about 5000 turns; `[[ ]]` is not charged as
    // a command, so its loop reaches 10000 iterations instead. Either limit ends the line with 2.
    // Recursion differs: the 32 bodies that run raise `n` to 32, the next call is refused, and the
    // line goes on to print it. A `break` inside a function ends the caller's loop.
    const Case cases[] = {
        { "for keeps the last item", "for i in 1 2 3; do echo $i; done; echo $i", "1\n2\n3\n3\n", "", 0 },
        { "break", "for x in a b; do break; echo no; done", "", "", 0 },
        { "continue 2", "for x in a b; do for y in c d; do continue 2; done; echo no; done", "", "", 0 },
        { "break 2", "for x in a b; do for y in c d; do echo $x$y; break 2; done; done; echo end", "ac\nend\n", "", 0 },
        { "while and until false", "while false; do :; done; echo $?; until true; do :; done; echo $?", "0\n0\n", "",
            0 },
        { "loop budget", "while [[ a ]]; do [[ a ]]; done; echo after", "",
            "shell: loops exceeded 10000 total iterations\n", 2 },
        { "command budget first", "while true; do :; done", "",
            "shell: command budget exhausted after 10000 commands\n", 2 },
        { "positional save and restore", "set_one() { :; }; f() { echo \"$1 $#\"; }; f a b; echo \"[$1] $#\"",
            "a 2\n[] 0\n", "", 0 },
        { "local", "f() { local X=2; echo $X; }; X=1; f; echo $X", "2\n1\n", "", 0 },
        { "local without value", "f() { local X; echo \"[$X]\"; }; X=1; f; echo $X", "[]\n1\n", "", 0 },
        { "return status", "f() { return 3; }; f; echo $?", "3\n", "", 0 },
        { "return without argument", "f() { false; return; }; f; echo $?", "0\n", "", 0 },
        { "exit in a function", "f() { exit 4; }; f; echo x", "", "", 4 },
        { "break from a function", "f() { break; }; for x in a b; do f; echo no; done", "", "", 0 },
        { "recursion stops at 32", "n=0; f() { n=$((n + 1)); f; }; f; echo $n", "32\n",
            "shell: execution nesting exceeds 32\n", 0 },
        { "function output redirected", "f() { echo in; }; f >o; read x <o; echo $x", "in\n", "", 0 },
        { "local outside a function", "local x", "", "local: not in a function\n", 2 },
    };
    check(cases);
}

TEST(ShellCompound, PendingInput)
{
    // The pending `x` shows which input a `read` used. A redirected group gives back what it
    // consumed, so the later `read y` sees `x` again. A function at the end of a pipe reads the
    // line's pending input: it prints `[x]`, not the piped `a`.
    const Case cases[] = {
        { "group restores consumed input", "{ read x; echo $x; } >o; read y; echo $y", "x\n", "", 0 },
        { "function does not get the pipe", "f() { read l; echo \"[$l]\"; }; echo a | f", "[x]\n", "", 0 },
    };
    check(cases, "x\n");
}

TEST(ShellCompound, Redirections)
{
    // When both streams name the same file, their text is delivered in one write, `out` before
    // `err`; two separate truncating writes would lose the first. The null device is recognised
    // after the path is resolved, so `/tmp/../dev/null` counts too. The error for an unreadable
    // input file has no line feed here, on a simple command, but has one when the redirection
    // follows a group.
    const Case cases[] = {
        { "both to a file", "echo a >o 2>&1; read x <o; echo $x", "a\n", "", 0 },
        { "all to a file", "echo a &>o; read x <o; echo $x", "a\n", "", 0 },
        { "stderr to stdout before", "{ echo e >&2; } 2>&1 >o", "e\n", "", 0 },
        { "one file, one write", "{ echo out; echo err >&2; } >o 2>o; { read a; read b; echo $a $b; } <o",
            "out err\n", "", 0 },
        { "dev null", "echo a >/dev/null; echo b >/tmp/../dev/null; echo $?", "0\n", "", 0 },
        { "append creates", "echo a >>new; echo b >>new; { read x; read y; echo $x$y; } <new", "ab\n", "", 0 },
        { "append refused", "echo a >>ro; echo $?", "1\n", "permission denied: /home/ana/ro\n", 0 },
        { "empty redirection creates", "> empty; [[ -e empty ]] && echo made", "made\n", "", 0 },
        { "missing input file", "read x <missing", "", "not found: missing", 1 },
        { "here document", "read x <<EOF\nbody\nEOF\necho $x", "body\n", "", 0 },
        { "missing target", "echo a >", "", "shell: missing redirection target\n", 2 },
        { "operator as target", "read < >", "", "shell: invalid target\n", 2 },
    };
    check(cases);
}

} // namespace
} // namespace hv::shell
