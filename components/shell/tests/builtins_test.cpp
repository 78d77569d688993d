/*
 * Runs command lines through the shell on a prepared test machine and compares standard output,
 * standard error and exit status with the expected text. The lines exercise the builtins that
 * change the shell's own state or read its input: variables, option position, positional
 * parameters and pending input. Tables of rows feed one shared helper, which builds a new machine
 * for each row, so nothing a row sets reaches the next. Rows can therefore be added or reordered
 * freely, but a row must do its own setup inside its line.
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
    // Status of the whole line: a row ending in `echo $?` expects 0 here and shows the tested
    // status in `out`.
    std::int32_t code;
};

// Without `input` the line runs with no pending input given, so a row that reads must supply its
// own through a pipe or here document.
void check(std::span<const Case> cases, std::optional<std::string_view> input = std::nullopt)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto computer = machine();
        put_file(computer, "/home/ana/lib.sh", "echo \"$0 $# $*\"; x=set\n");
        // The `echo no` must stay unseen: it would show up in `out` if `return` failed to end the
        // file.
        put_file(computer, "/home/ana/ret.sh", "return 3\necho no\n");
        put_file(computer, "/home/ana/exit.sh", "exit 5\n");
        put_file(computer, "/home/ana/empty.sh", "");
        put_file(computer, "/home/ana/bad.sh", "if true\n");
        // Mode 0200 lets the owner write but not read, which gives the permission rows an existing
        // file that cannot be opened for reading.
        put_file(computer, "/home/ana/closed.sh", "echo hi\n", 0200);
        (void)computer.vfs.write_inner("/home/ana/bin.sh", Bytes { 0xff, 0xfe }, "ana", 0);
        auto result = run_line(computer, c.line, input);
        EXPECT_EQ(result.stdout_text, c.out);
        EXPECT_EQ(result.stderr_text, c.err);
        EXPECT_EQ(result.exit_code, c.code);
    }
}

TEST(ShellBuiltins, Read)
{
    // Successive reads share the pending input: the third `read` finds it used up, leaves `c`
    // empty and returns 1.
    const Case cases[] = {
        { "two lines then nothing", "read a; read b; read c; echo $?; echo \"$a|$b|[$c]\"", "1\nfirst|second|[]\n",
            "", 0 },
        { "names split, last takes the rest", "read x y; echo \"[$x][$y]\"", "[first][]\n", "", 0 },
    };
    check(cases, "first\nsecond\n");

    // Blanks around the line are dropped and those inside the last name's share are kept: `  a  b
    // c  ` gives x=`a` and y=`b  c`, with both inner blanks.
    const Case own[] = {
        { "blanks kept inside", "echo '  a  b  c  ' | { read x y; echo \"[$x][$y]\"; }", "[a][b  c]\n", "", 0 },
        { "REPLY trimmed", "echo '  a  b  c  ' | { read; echo \"[$REPLY]\"; }", "[a  b  c]\n", "", 0 },
        { "last line without break", "read x <<EOF\nlast\nEOF\necho $x", "last\n", "", 0 },
        { "options", "read -r -rr v <<EOF\nz\nEOF\necho $v", "z\n", "", 0 },
        { "bad option", "read -x", "", "read: invalid option -- 'x'\nUsage: read [OPTION]... [FILE]...\n", 2 },
        { "long option", "read --raw", "",
            "read: unrecognized option '--raw'\nUsage: read [OPTION]... [FILE]...\n", 2 },
        { "bad name", "read a-b", "", "read: `a-b` is not a valid name\n", 2 },
        { "lone dash", "read -", "", "read: `-` is not a valid name\n", 2 },
    };
    check(own);
}

TEST(ShellBuiltins, Getopts)
{
    // OPTIND moves only when a word is finished: for `-ab` the first call yields `a` with OPTIND
    // still 1, the second yields `b` and moves it to 2. In the first row `-a` takes it to 2, `-b
    // val` to 4, and `file` ends the options; the 0 printed is the loop's status. A leading colon
    // in the option string silences messages and puts the offending letter in OPTARG.
    const Case cases[] = {
        { "options with an argument",
            "while getopts ab: opt -a -b val file; do echo \"$opt ${OPTARG:-none}\"; done; echo \"$? $opt $OPTIND\"",
            "a none\nb val\n0 ? 4\n", "", 0 },
        { "grouped letters", "getopts ab o -ab; echo $o $OPTIND; getopts ab o -ab; echo $o $OPTIND", "a 1\nb 2\n", "",
            0 },
        { "illegal letter", "getopts ab o -z; echo \"$? $o\"", "0 ?\n", "getopts: illegal option -- z\n", 0 },
        { "illegal letter silent", "getopts :ab o -z; echo \"$? $o $OPTARG\"", "0 ? z\n", "", 0 },
        { "missing argument silent", "getopts :b: o -b; echo \"$o $OPTARG\"", ": b\n", "", 0 },
        { "missing argument", "getopts b: o -b; echo \"$o\"", "?\n", "getopts: option requires an argument -- b\n",
            0 },
        { "restart with OPTIND", "getopts ab o -a -b; getopts ab o -a -b; OPTIND=1; getopts ab o -a -b; echo $o",
            "a\n", "", 0 },
        { "double dash ends", "getopts a o -- -a; echo \"$? $OPTIND\"", "1 2\n", "", 0 },
        { "positional arguments", "f() { getopts x o; echo $o; }; f -x", "x\n", "", 0 },
        { "usage", "getopts a", "", "getopts: usage: getopts OPTSTRING NAME [ARG\u2026]\n", 2 },
        { "bad name", "getopts a 1x", "", "getopts: `1x` is not a valid name\n", 2 },
    };
    check(cases);
}

TEST(ShellBuiltins, Source)
{
    // A sourced file runs in the caller's shell, so `x=set` survives, while its positional
    // parameters are gone afterwards (`$#` is 0 again). `return` ends just the file: inside `f`
    // the next command still prints `in 3`. `exit` ends the whole line with 5.
    const Case cases[] = {
        { "positional parameters", "source lib.sh a b; echo \"$x [$1] $#\"", "lib.sh 2 a b\nset [] 0\n", "", 0 },
        { "dot", ". lib.sh", "lib.sh 0 \n", "", 0 },
        { "empty file", "source empty.sh; echo $?", "0\n", "", 0 },
        { "return ends the file", "source ret.sh; echo $?", "3\n", "", 0 },
        { "return inside a function's source", "f() { source ret.sh; echo in $?; }; f; echo $?", "in 3\n0\n", "", 0 },
        { "exit stays pending", "source exit.sh; echo no", "", "", 5 },
        { "missing file", "source", "", "source: missing file\n", 2 },
        { "not found", "source nope.sh", "", "source: not found: nope.sh\n", 1 },
        { "no read permission", "source closed.sh", "", "source: permission denied: /home/ana/closed.sh\n", 1 },
        { "not UTF-8", ". bin.sh", "", ".: file is not UTF-8\n", 2 },
        { "parse error", "source bad.sh", "", "source: expected `then`\n", 2 },
    };
    check(cases);
}

TEST(ShellBuiltins, TestAndExport)
{
    // `test -n` alone is a non-empty string, hence 0. One bad name makes `export` refuse all its
    // words, so `A=1` before `=2` is not applied either.
    const Case cases[] = {
        { "no words", "test; echo $?", "1\n", "", 0 },
        { "one word", "test -n; echo $?", "0\n", "", 0 },
        { "four words", "test ! a = b", "", "test: unsupported test expression\n", 2 },
        { "integers", "test 10 -gt 9 && echo yes", "yes\n", "", 0 },
        { "invalid integer", "test 1x -eq 2", "", "test: invalid integer\n", 1 },
        { "file kinds", "[ -f lib.sh ] && [ -d /tmp ] && echo ok; [ -f /tmp ] || [ -d lib.sh ] || echo neither", "ok\nneither\n",
            "", 0 },
        { "unreadable file", "[ -f closed.sh ]; echo $?", "1\n", "", 0 },
        { "newer than missing", "[ lib.sh -nt nope ] && echo ok; [ nope -nt nada ] || echo not", "ok\nnot\n", "", 0 },
        { "missing bracket", "[ a", "", "[: missing ]\n", 1 },
        { "export refuses a bad name", "export A=1 =2; echo \"[$A]\"", "[]\n", "export: `` is not a valid name\n",
            0 },
        { "export refuses a digit name", "export 1x=2", "", "export: `1x` is not a valid name\n", 2 },
    };
    check(cases);
}

} // namespace
} // namespace hv::shell
