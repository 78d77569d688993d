/*
 * Pins down what compile makes of a sed script: the exact message and code for scripts it refuses,
 * the instruction count for scripts it accepts, and the fields of the instructions themselves. The
 * first two tests walk tables of scripts, while the third takes single results apart. No input is
 * run through the scripts, so a script can pass here and still fail when it is executed. Messages
 * are compared whole, so rewording a diagnostic means changing it here too.
 */
#include <gtest/gtest.h>

#include "hv/commands/sed/program.hpp"

namespace hv::commands::sed {
namespace {

constexpr Syntax B = Syntax::basic;
constexpr Syntax E = Syntax::extended;

TEST(SedCompiler, EveryErrorHasItsMessage)
{
    // Appended to the unknown-command messages. It starts with a line feed, so the list stands on
    // a second line of the message.
    const std::string commands_list = "\nsed commands: { } s y p P d D a i c r R w W n N h H g G x b t T : q Q = l z F #";
    struct Case {
        Syntax syntax;
        std::string script;
        std::string message;
    };
    // Near-identical scripts take different paths here: a bare `}` is unexpected, while `1}` is an
    // unknown command. Numbers sit at their limits: 2147483648 is one more than a signed 32-bit
    // value holds, so `Q` refuses it, and the twenty-digit occurrence does not fit 64 bits and
    // gets the same message as zero.
    const Case cases[] = {
        { B, "}", "sed: unexpected `}`" },
        { B, "{p", "sed: unmatched `{`" },
        { B, "1,p", "sed: a range needs a second address" },
        { B, "0p", "sed: invalid usage of line address 0; only `0,/regexp/` is allowed" },
        { B, "0,5p", "sed: invalid usage of line address 0; only `0,/regexp/` is allowed" },
        { B, "1,0p", "sed: invalid usage of line address 0; only `0,/regexp/` is allowed" },
        { B, "0,+3p", "sed: invalid usage of line address 0; only `0,/regexp/` is allowed" },
        { B, "0,~2p", "sed: invalid usage of line address 0; only `0,/regexp/` is allowed" },
        { B, "1", "sed: missing command after address" },
        { B, "1!", "sed: missing command after address" },
        { B, "1 k", "sed: unknown command `k`" + commands_list },
        { B, "1}", "sed: unknown command `}`" + commands_list },
        { B, "p x", "sed: unexpected `x` after command `p`" },
        { B, "s/a/b/ g", "sed: unexpected `g` after command `s`" },
        { B, "p\r\n", "sed: unexpected `\r` after command `p`" },
        { B, "1#x", "sed: unexpected `x` after command `#`" },
        { B, "\\", "sed: `\\` must be followed by a delimiter" },
        { B, "/abc", "sed: unterminated address regex" },
        { B, "/a\nb/p", "sed: unterminated address regex" },
        { B, "s/a/b", "sed: unterminated `/`-delimited expression" },
        { B, "s|a", "sed: unterminated `|`-delimited expression" },
        { B, "s/a/b\\", "sed: trailing backslash" },
        { B, "s", "sed: `s` needs a delimiter" },
        { B, "s\\a\\b\\", "sed: `s` needs a delimiter" },
        { B, "s/a/b/0", "sed: number option to `s` command may not be zero" },
        { B, "s/a/b/99999999999999999999", "sed: number option to `s` command may not be zero" },
        { B, "s/a/b/e",
            "sed: the `e` substitution flag (run the pattern space as a command) is not modelled; use a shell "
            "pipeline instead" },
        { B, "y", "sed: `y` needs a delimiter" },
        { B, "y///", "sed: strings for `y` command are of unequal length" },
        { B, "y/ab/x/", "sed: strings for `y` command are of unequal length" },
        { B, ":", "sed: `:` needs a label" },
        { B, "1:a", "sed: a label cannot take an address" },
        { B, "q99999999999", "sed: `q` expects a numeric exit code" },
        { B, "Q2147483648", "sed: `q` expects a numeric exit code" },
        { B, "w", "sed: missing filename" },
        { B, "s/a/b/w", "sed: missing filename" },
        { B, "/a\\1/p",
            "sed: backreference `\\1` inside a pattern is not supported by this world's regex engine; rewrite the "
            "expression without it" },
        { E, "/(a/p", "sed: bad regular expression /(a/: missing )" },
        { B, "s/[a//", "sed: unterminated address regex" },
        // The first error, left to right, wins.
        { B, "p;}", "sed: unexpected `}`" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto program = compile(c.script, c.syntax);
        // Leaves the whole test at the first script that compiles, because there is no error to
        // read from a successful result.
        ASSERT_FALSE(program);
        EXPECT_EQ(program.error().message, c.message);
        EXPECT_EQ(program.error().code, 2);
    }
}

TEST(SedCompiler, AcceptedScripts)
{
    struct Case {
        std::string script;
        std::size_t instructions;
    };
    // The counts show what becomes an instruction. A label does, so `:a;b a` gives 2, and a block
    // adds one at each end, so `{p;p}` gives 4. A comment yields nothing by itself, but `1#` gives
    // 1 because of its address. In `\,a,p` the comma is the delimiter of the expression, not a
    // range separator.
    const Case cases[] = {
        { "", 0 },
        { ";;\n\n  # only a comment\n", 0 },
        { "#n\np", 1 },
        { "1!!p", 1 },
        { "1 ! p", 1 },
        { "0,/x/p", 1 },
        { "0~3p", 1 },
        { "{}", 2 },
        { "1#", 1 },
        { "b end; :end", 2 },
        { ":a;b a", 2 },
        { "//p", 1 },
        { "q 5", 1 },
        { "/x/i text", 1 },
        { "$!N", 1 },
        { "\\,a,p", 1 },
        { "s/a/b/gpI2w out", 1 },
        { "y/abc/\\n\\t\\\\/", 1 },
        { "l 5;l", 2 },
        { "/a/I,/b/M{p;p}", 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto program = compile(c.script, Syntax::basic);
        // The message after << is evaluated only when the assertion fails, so error() is not
        // touched on a compiled program.
        ASSERT_TRUE(program) << program.error().message;
        EXPECT_EQ(program->insts.size(), c.instructions);
    }
}

TEST(SedCompiler, Operands)
{
    // A negated block jumps past its end.
    auto block = compile("/a/,/b/!{p}", B);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->insts.size(), 3u);
    EXPECT_EQ(block->insts[0].kind, Kind::Block);
    EXPECT_TRUE(block->insts[0].negate);
    // The instructions are Block at 0, Print at 1 and BlockEnd at 2. The end is one past the
    // BlockEnd, so it may equal the size of the list, and code that jumps there must accept that
    // index.
    EXPECT_EQ(block->insts[0].end, 3u);
    EXPECT_TRUE(std::holds_alternative<Range>(block->insts[0].sel));
    EXPECT_EQ(block->insts[2].kind, Kind::BlockEnd);

    // Text operands run to their line feed, escapes resolved.
    auto text = compile("1a\\\nhello\np", B);
    ASSERT_TRUE(text);
    // The line feed that ends `hello` is dropped from the text, and `p` on the next line is a
    // command again.
    ASSERT_EQ(text->insts.size(), 2u);
    EXPECT_EQ(text->insts[0].kind, Kind::AppendText);
    EXPECT_EQ(text->insts[0].text, "hello");
    EXPECT_EQ(text->insts[1].kind, Kind::Print);
    auto one_line = compile("a foo; p", B);
    ASSERT_TRUE(one_line);
    ASSERT_EQ(one_line->insts.size(), 1u);
    EXPECT_EQ(one_line->insts[0].text, "foo; p");
    auto escapes = compile("i\\  two\\nlines\\tx\\\\\\q\\\ncontinued", B);
    ASSERT_TRUE(escapes);
    // The two leading spaces survive because they follow the backslash. `\n` and `\t` become
    // control characters, `\\` becomes one backslash, `\q` loses its backslash, and a backslash
    // before a line feed keeps the line feed and continues the text.
    EXPECT_EQ(escapes->insts[0].text, "  two\nlines\tx\\q\ncontinued");

    // File operands take the rest of the line.
    auto file = compile("w out.txt; p", B);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->insts.size(), 1u);
    EXPECT_EQ(file->insts[0].text, "out.txt; p");

    // Labels, exit codes, line lengths.
    auto labels = compile(":a\n:b ;:a\nb a ;t\nq5\nl 3", B);
    ASSERT_TRUE(labels);
    // Counting from 0, the instructions are `:a`, `:b`, `:a`, `b a`, `t`, `q5` and `l 3`. The
    // label `a` is defined twice and the later definition, at 2, wins. A blank or semicolon ends a
    // label's name.
    EXPECT_EQ(labels->labels.at("a"), 2u);
    EXPECT_EQ(labels->labels.at("b"), 1u);
    EXPECT_EQ(labels->insts[3].label, "a");
    EXPECT_FALSE(labels->insts[4].label);
    EXPECT_EQ(labels->insts[5].exit_code, 5);
    EXPECT_EQ(labels->insts[6].line_length, 3u);

    // `y` lists with escapes.
    auto y = compile("y/abc/\\n\\t\\\\/", B);
    ASSERT_TRUE(y);
    EXPECT_EQ(y->insts[0].from, U"abc");
    EXPECT_EQ(y->insts[0].to, U"\n\t\\");

    // The replacement's pieces.
    auto s = compile("s/x/a&\\1\\Ub\\&\\n\\\\/", B);
    ASSERT_TRUE(s);
    const auto& parts = s->insts[0].subst->replacement;
    // Everything after `\U` is plain text once its escapes are resolved, so `b`, `\&`, `\n` and
    // `\\` are joined into one Literal instead of four.
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(std::get<Literal>(parts[0]).text, "a");
    EXPECT_TRUE(std::holds_alternative<Whole>(parts[1]));
    EXPECT_EQ(std::get<Group>(parts[2]).number, 1u);
    EXPECT_EQ(std::get<CaseChange>(parts[3]).letter, 'U');
    EXPECT_EQ(std::get<Literal>(parts[4]).text, "b&\n\\");
    // Without a number flag the first match is the one replaced.
    EXPECT_EQ(s->insts[0].subst->occurrence, 1u);

    // An escaped delimiter reaches the expression as the plain character.
    auto bar = compile("s|a\\|b|x|", E);
    ASSERT_TRUE(bar);
    // The expression becomes `a|b`, an alternation in extended syntax, so `b` alone matches. Had
    // the backslash been kept, the bar would be literal and this would fail.
    EXPECT_TRUE(bar->insts[0].subst->regex.matches("b"));
}

} // namespace
} // namespace hv::commands::sed
