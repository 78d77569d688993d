/*
 * Runs sed scripts over small inputs and compares what they leave behind. Most tests are tables
 * passed to check, which calls run for each row; run compiles the script, executes it on a fresh
 * computer and gathers the results in an Outcome. Nothing is shared between rows, so their order
 * does not matter. The last test drives one Machine over two streams itself, to see which state
 * survives from one to the next.
 */
#include <span>

#include <gtest/gtest.h>

#include "hv/base/try.hpp"
#include "hv/command/testing/machine.hpp"
#include "hv/commands/sed/machine.hpp"

namespace hv::commands::sed {
namespace {

using command::testing::machine;
using command::testing::put_file;

struct Outcome {
    std::string out;
    std::optional<std::int32_t> exit_code;
    std::string error; // the failure's message, empty when the run succeeded
    // Taken from the machine's own record of written files, not read back from the computer.
    std::map<std::string, std::string> files;
};

// A script that does not compile is reported through the error with a `compile: ` prefix, which
// keeps it apart from a failure while running. The allowance is a copy: Machine counts down the
// variable it is given, so each run starts with the full amount.
Outcome run(std::string_view script, std::string_view input, bool quiet = false, Syntax syntax = Syntax::basic,
    std::uint64_t allowance = 20'000'000)
{
    auto computer = machine();
    // The last line has no line feed on purpose; the `R` case expects one to be added after `y`,
    // and nothing for the third input line.
    put_file(computer, "/home/ana/two", "x\ny");
    put_file(computer, "/home/ana/text", "r1\nr2\n");
    auto program = compile(script, syntax);
    if (!program)
        return { "", std::nullopt, "compile: " + program.error().message, {} };
    Machine sed(std::move(*program), allowance);
    Stream stream = Stream::from_text(input);
    auto ran = run_stream(sed, stream, computer, quiet);
    // Output and files are returned even when the run failed, so a test can look at what was
    // written before the failure.
    return { sed.out, sed.exit_code, ran ? std::string() : ran.error().message, sed.files };
}

struct Case {
    const char* name;
    const char* script;
    const char* input;
    const char* out;
    // Stands for the -n option: the automatic print at the end of a cycle is off.
    bool quiet = false;
    Syntax syntax = Syntax::basic;
};

// Compares the output and requires a run without failure. Exit codes are not looked at, so the `5`
// in `2q5` has no effect here.
void check(std::span<const Case> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.script);
        auto outcome = run(c.script, c.input, c.quiet, c.syntax);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.out, c.out);
    }
}

TEST(SedMachine, Cycles)
{
    const Case cases[] = {
        { "no final line feed kept", "", "a\nb", "a\nb" },
        { "p writes a line feed", "p", "a\nb", "a\na\nb\nb" },
        { "output after a last line without line feed", "$a X", "a", "a\nX\n" },
        { "empty input runs no cycle", "i\\\nX\n$p\n=", "", "" },
        { "= before the automatic print", "=", "a\n", "1\na\n" },
        { "a and i around the line", "a X\ni Y", "1\n", "Y\n1\nX\n" },
        { "r of a missing file adds nothing", "r nowhere", "1\n", "1\n" },
        { "r of a file", "1r text", "1\n2\n", "1\nr1\nr2\n2\n" },
        { "R line by line", "R two", "1\n2\n3\n", "1\nx\n2\ny\n3\n" },
        { "N at the end prints after the appends", "a X\nN", "1\n", "X\n1\n" },
        { "N at the end prints", "N", "1\n2\n3\n", "1\n2\n3\n" },
        { "N at the end with -n", "N", "1\n", "", true },
        { "n at the end ends the run", "n;s/^/x/", "1\n2\n3\n", "1\nx2\n3\n" },
        { "N P D", "N;P;D", "1\n2\n3\n", "1\n2\n3\n" },
        { "D restarts with the rest", "$!N;/^a\\nb$/D", "a\nb\n", "b\n" },
        { "D without a line feed is d", "D", "a\nb\n", "" },
        { "c over a range writes once", "2,4c\\\nX", "1\n2\n3\n4\n5\n6\n", "1\nX\n5\n6\n" },
        { "c over an unfinished range", "2,4c\\\nX", "1\n2\n3\n", "1\n" },
        { "c on each selected line", "/a/c X", "a\nb\na\n", "X\nb\nX\n" },
        { "T keeps the flag for t", "s/a/b/;T;t end;s/^/X/;:end", "a\nc\n", "b\nc\n" },
        { "t clears the flag", "s/a/b/;t one;:one;t two;s/^/N/;:two", "a\n", "Nb\n" },
        { "w to standard output", "w /dev/stdout", "a\nb\n", "a\na\nb\nb\n" },
        { "q prints and ends", "2q5", "1\n2\n3\n", "1\n2\n" },
        { "Q drops the appends", "a X\nQ5", "1\n", "" },
        { "F names standard input", "F", "a\n", "-\na\n" },
        { "G with an empty hold space", "G", "a\n", "a\n\n" },
        { "h H x g", "1h;1!H;$!d;x", "a\nb\nc\n", "a\nb\nc\n" },
        { "z empties", "z;s/^$/e/", "abc\n", "e\n" },
        { "y maps characters", "y/abc/xyz/", "aabbccd\n", "xxyyzzd\n" },
        { "y with non-ASCII", "y/\xC3\xA9/e/", "\xC3\xA9t\xC3\xA9\n", "ete\n" },
        { "P prints the first line", "N;P;d", "a\nb\n", "a\n" },
        { "W writes the first line", "N;W /dev/stdout\nd", "a\nb\n", "a\n" },
        { "blocks", "/a/{s/a/x/;s/x/y/}", "a\nb\n", "y\nb\n" },
        { "negated block", "/a/!{s/^/-/}", "a\nb\n", "a\n-b\n" },
        { "a pattern space with a carriage return", "s/\\r$/!/", "a\r\nb\n", "a!\nb\n" },
    };
    check(cases);
}

TEST(SedMachine, Addresses)
{
    const Case cases[] = {
        { "second line before the first", "2,1p", "1\n2\n3\n", "2\n", true },
        { "a range does not end on its first line", "/x/,/x/p", "x\na\nx\nb\n", "x\na\nx\n", true },
        { "0,/x/ ends on line 1", "0,/x/p", "x\ny\nx\n", "x\n", true },
        { "1,/x/ does not", "1,/x/p", "x\ny\nx\n", "x\ny\nx\n", true },
        { "0,/x/ is entered once", "0,/y/p", "x\ny\nx\ny\n", "x\ny\n", true },
        { "+0", "3,+0p", "1\n2\n3\n4\n5\n6\n", "3\n", true },
        { "+2", "/b/,+2p", "a\nb\nc\nd\ne\nb\n", "b\nc\nd\nb\n", true },
        { "~4 from 5", "5,~4p", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n", "5\n6\n7\n8\n", true },
        { "~4 from 4", "4,~4p", "1\n2\n3\n4\n5\n6\n", "4\n", true },
        { "~0", "2,~0p", "1\n2\n3\n", "2\n", true },
        { "first~step", "0~3p", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n", "3\n6\n9\n", true },
        { "step 0", "2~0p", "1\n2\n3\n4\n", "2\n", true },
        { "step from 5", "5~2p", "1\n2\n3\n4\n5\n6\n7\n", "5\n7\n", true },
        { "a range skipped by N", "2,4p;3N", "1\n2\n3\n4\n5\n6\n", "2\n3\n5\n", true },
        { "$ on the last line", "$p", "1\n2\n", "2\n", true },
        { "negated address", "2!p", "1\n2\n3\n", "1\n3\n", true },
        { "// reuses the last expression", "/a/p;//p", "a\nb\n", "a\na\n", true },
        { "I and M flags", "/^B/IMp", "a\nb\n", "b\n", true },
        { "M after N", "N;/^b/Mp", "a\nb\n", "a\nb\n", true },
        { "I flag", "/B/Ip", "a\nb\n", "b\n", true },
        { "empty expression with a flag matches", "//Ip", "a\n", "a\n", true },
        { "regex ranges", "/b/,/d/d", "a\nb\nc\nd\ne\n", "a\ne\n" },
        { "line then regex", "2,/x/d", "1\n2\nx\n4\n", "1\n4\n" },
    };
    check(cases);
}

TEST(SedMachine, Substitution)
{
    constexpr Syntax E = Syntax::extended;
    const Case cases[] = {
        { "first", "s/a/b/", "aaa\n", "baa\n" },
        { "second", "s/a/b/2", "aaa\n", "aba\n" },
        { "second and later", "s/a/b/2g", "aaa\n", "abb\n" },
        { "no fourth, no flag", "s/a/b/4;ta;s/^/N/;:a", "aaa\n", "Naaa\n" },
        { "empty match after a match is ignored", "s/b*/X/g", "abc\n", "XaXcX\n" },
        { "empty matches everywhere", "s/x*/-/g", "abc\n", "-a-b-c-\n" },
        { "^ keeps its meaning", "s/^a/x/g", "aaa\n", "xaa\n" },
        { "$", "s/$/!/", "ab\n\n", "ab!\n!\n" },
        { "a group that took no part", "s/(a)|b/[\\1]/g", "ab\n", "[a][]\n", false, E },
        { "\\u", "s/\\w\\+/\\u&/g", "hello world\n", "Hello World\n" },
        { "\\U takes the full mapping", "s/.*/\\U&/", "stra\xC3\x9F" "e\n", "STRASSE\n" },
        { "\\U up to \\E", "s/\\(a\\)\\(b\\)\\(c\\)/\\1\\U\\2\\E\\3/", "abc\n", "aBc\n" },
        { "\\L with a \\u pending", "s/.*/\\L\\u&/", "hELLO\n", "Hello\n" },
        { "\\u waits past an empty group", "s/\\(x*\\)a/\\u\\1b/", "a\n", "B\n" },
        { "\\l", "s/A/\\l&/", "AB\n", "aB\n" },
        { "& and escapes", "s/b/[&\\&\\n]/", "abc\n", "a[b&\n]c\n" },
        { "\\0 is the whole match", "s/b/<\\0>/", "abc\n", "a<b>c\n" },
        { "a group the expression lacks", "s/b/<\\5>/", "abc\n", "a<>c\n" },
        { "the same text still counts", "s/a/a/;tx;s/^/N/;:x", "a\n", "a\n" },
        { "p flag with -n", "s/a/b/p", "a\nc\n", "b\n", true },
        { "an s without a match sets the expression", "s/x/y/2;//p", "x\n", "x\n", true },
        { "empty expression matches at the start", "s//X/", "ab\n", "Xab\n" },
        { "case-insensitive", "s/A/x/Ig", "aAb\n", "xxb\n" },
        { "multi-line", "N;s/^/>/Mg", "a\nb\n", ">a\n>b\n" },
        { "non-ASCII empty matches", "s/x*/-/g", "\xC3\xA9\n", "-\xC3\xA9-\n" },
        { "leftmost-first alternation", "s/a|ab/X/", "ab\n", "Xb\n", false, E },
        { "newline in the expression", "N;s/a\\nb/X/", "a\nb\n", "X\n" },
    };
    check(cases);

    // The p flag prints before the w flag writes.
    auto written = run("s/a/b/pw out\ns/b/c/w /dev/stdout", "a\n");
    // The lines are the `p` flag's `b`, the `c` written to /dev/stdout, and the automatic print.
    // The file holds `b`, the text before the second substitution.
    EXPECT_EQ(written.out, "b\nc\nc\n");
    EXPECT_EQ(written.files["out"], "b\n");
}

TEST(SedMachine, List)
{
    // The width includes the backslash that marks a cut, so `l 3` fits two characters per broken
    // line. Cutting works on the escaped text: a tab is the two characters `\t` and may be split
    // between them.
    const Case cases[] = {
        { "tab", "l", "\t\n", "\\t$\n", true },
        { "non-ASCII bytes", "l", "\xC3\xA9\n", "\\303\\251$\n", true },
        { "controls and backslash", "l", "\x01\x7F\\\x1B\n", "\\001\\177\\\\\\033$\n", true },
        { "empty", "l", "\n", "$\n", true },
        { "narrow", "l 3", "abcd\n", "ab\\\ncd$\n", true },
        { "width 1 does not cut", "l 1", "abcd\n", "abcd$\n", true },
        { "escapes can be cut", "l 3", "a\tb\n", "a\\\\\ntb$\n", true },
    };
    check(cases);
    std::string letters(100, 'a');
    auto wide = run("l", letters + "\n", true);
    // The default width is 70: 69 letters and the backslash, then the remaining 31 of the 100
    // letters and the `$`.
    EXPECT_EQ(wide.out, std::string(69, 'a') + "\\\n" + std::string(31, 'a') + "$\n");
}

TEST(SedMachine, Failures)
{
    struct Failure {
        const char* script;
        const char* input;
        std::string error;
        std::uint64_t allowance = 20'000'000;
    };
    const Failure cases[] = {
        { "//p", "a\n", "sed: no previous regular expression" },
        { "b nowhere", "a\n", "sed: can't find label for jump to `nowhere`" },
        { ":a\nb a", "a\n", "sed: script exceeded 5000000 steps" },
        { ":a\nb a", "a\n", "sed: this command line has used all of its 20000000 script steps", 1000 },
        { ":a\ns/.*/&&/\nta", "x\n", "sed: pattern space too large (this world holds at most 268435456 bytes)" },
        { ":a\nG;H\nba", "x\n", "sed: hold space too large (this world holds at most 268435456 bytes)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto outcome = run(c.script, c.input, false, Syntax::basic, c.allowance);
        EXPECT_EQ(outcome.error, c.error);
    }

    // A t whose jump is not taken looks no label up.
    EXPECT_EQ(run("t nowhere", "a\n").error, "");
    EXPECT_EQ(run("q5", "1\n2\n").exit_code, 5);
}

TEST(SedMachine, StateCarriesOverBetweenStreams)
{
    auto computer = machine();
    // Must outlive the machine, which counts its steps down in this very variable.
    std::uint64_t allowance = 100;
    Machine sed(HV_MUST(compile("x;=", Syntax::basic)), allowance);
    for (const char* text : { "a\n", "b\n" }) {
        // Names the input before each stream; run leaves this out, and `F` then prints `-`.
        sed.start_input("f");
        Stream stream = Stream::from_text(text);
        ASSERT_TRUE(run_stream(sed, stream, computer, false));
    }
    // In the first stream `x` swaps `a` with the empty hold space, so an empty line follows the
    // number. In the second it brings `a` back: the hold space carried over, while line numbers
    // began again at 1.
    EXPECT_EQ(sed.out, "1\n\n1\na\n");
    // Two commands in each of two cycles make 4 steps, and the allowance drops from 100 to 96.
    EXPECT_EQ(sed.steps, 4u);
    EXPECT_EQ(allowance, 96u);
}

} // namespace
} // namespace hv::commands::sed
