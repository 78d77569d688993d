/*
 * POSIX basic and extended patterns are rewritten into the syntax of the regex engine, then
 * compiled and matched. The translation tables compare the rewritten text, or the refusal, without
 * running the engine. The build tests go through both stages, translation first and compilation
 * second, and check what matches under each flag and which stage an error comes from.
 */
#include <gtest/gtest.h>

#include "hv/base/try.hpp"
#include "hv/command/posix_regex.hpp"

namespace hv::command {
namespace {

constexpr Syntax B = Syntax::basic;
constexpr Syntax E = Syntax::extended;

TEST(PosixTranslate, Table)
{
    struct Case {
        Syntax syntax;
        const char* pattern;
        const char* translated;
    };
    // Pairs of backslashes here are one character in the pattern. The two syntaxes mirror each
    // other: in basic, a bare `+` is a literal and gains a backslash, while `\+` is the operator
    // and loses it; in extended, the bare forms are the operators. Position decides the rest: in
    // "**" the first star has nothing to repeat and becomes `\*`, the second repeats it, and in
    // "$$" only the last dollar anchors.
    const Case cases[] = {
        { B, "", "" },
        // Start context: `^` anchors and `*` is a literal.
        { B, "^*a", "^\\*a" },
        { B, "**", "\\**" },
        { B, "a*", "a*" },
        { B, "^^", "^^" },
        { B, "a^b", "a\\^b" },
        { E, "a|^b", "a|^b" },
        { B, "\\(^a\\)", "(^a)" },
        { E, "(*a)", "(\\*a)" },
        { B, "\\(*a\\)", "(\\*a)" },
        // `$` anchors only at an end.
        { B, "a$", "a$" },
        { B, "a$b", "a\\$b" },
        { B, "$$", "\\$$" },
        { B, "\\(a$\\)", "(a$)" },
        { B, "a$\\|b", "a$|b" },
        { E, "(a$)", "(a$)" },
        { E, "a$|b", "a$|b" },
        { E, "a$b", "a\\$b" },
        // Groups, alternation and repetition in both syntaxes.
        { B, "\\(ab\\)*", "(ab)*" },
        { B, "a|b", "a\\|b" },
        { E, "a\\|b", "a\\|b" },
        { B, "a+", "a\\+" },
        { B, "a?", "a\\?" },
        { B, "a\\+", "a+" },
        { B, "a\\?", "a?" },
        { B, "a\\{2,3\\}", "a{2,3}" },
        { E, "a{2,3}", "a{2,3}" },
        { B, "a{2}", "a\\{2\\}" },
        { E, "a\\{2\\}", "a\\{2\\}" },
        { E, "(a)", "(a)" },
        { E, "\\(a\\)", "\\(a\\)" },
        // Escapes.
        { B, "\\<word\\>", "\\bword\\b" },
        { B, "\\`x", "\\Ax" },
        { B, "x\\'", "x\\z" },
        { B, "\\b\\B\\w\\W\\s\\S\\d\\D", "\\b\\B\\w\\W\\s\\S\\d\\D" },
        { B, "\\n\\t\\r", "\\n\\t\\r" },
        { B, "\\.", "\\." },
        { B, "\\/", "\\/" },
        { B, "\\0", "0" },
        { B, "\\q", "q" },
        { B, "\\\xC3\xA9", "\xC3\xA9" },
        { B, "caf\xC3\xA9.", "caf\xC3\xA9." },
        // Bracket expressions.
        { B, "[]abc]", "[\\]abc]" },
        { B, "[^]a]", "[^\\]a]" },
        { B, "[[]", "[\\[]" },
        { B, "[a-z[:digit:]]", "[a-z[:digit:]]" },
        { B, "[\\]]", "[\\]]" },
        { B, "[[=e=][.-.]]", "[[=e=][.-.]]" },
        { B, "[:foo:]", "[:foo:]" },
        { B, "[^*$]*", "[^*$]*" },
        { E, "[(|)]", "[(|)]" },
    };
    for (const auto& c : cases) {
        // The syntax is part of the label because the same pattern can appear under both with
        // different results.
        SCOPED_TRACE(std::string(c.syntax == E ? "ERE " : "BRE ") + c.pattern);
        auto translated = translate(c.pattern, c.syntax);
        // The result is dereferenced next, so a refusal must end the test here.
        ASSERT_TRUE(translated) << translated.error().message;
        EXPECT_EQ(*translated, c.translated);
    }
}

TEST(PosixTranslate, Refusals)
{
    struct Case {
        Syntax syntax;
        const char* pattern;
        const char* message;
    };
    // The bracket cases differ in what stays open: "[[:alpha:]" closes the class but not the set,
    // while "[[:alpha]" never closes the class. In "[a\]" the backslash makes the bracket a
    // member, so the set has no end. A backreference is refused in either syntax, even when the
    // group it names does not exist.
    const Case cases[] = {
        { B, "a\\", "sed: trailing backslash in regular expression" },
        { B, "\\(a\\)\\1",
            "sed: backreference `\\1` inside a pattern is not supported by this world's regex engine; rewrite the "
            "expression without it" },
        { E, "(a)\\9",
            "sed: backreference `\\9` inside a pattern is not supported by this world's regex engine; rewrite the "
            "expression without it" },
        { B, "[[:alpha:]", "sed: unterminated address regex" },
        { B, "[[:alpha]", "sed: unterminated character class" },
        { B, "[a\\]", "sed: unterminated address regex" },
        { B, "[a\\", "sed: unterminated address regex" },
        { B, "[", "sed: unterminated address regex" },
        // The first refusal wins.
        { B, "\\1[", "sed: backreference `\\1` inside a pattern is not supported by this world's regex engine; "
                     "rewrite the expression without it" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        auto translated = translate(c.pattern, c.syntax);
        ASSERT_FALSE(translated);
        EXPECT_EQ(translated.error().message, c.message);
        // The code is the same for every kind of refusal.
        EXPECT_EQ(translated.error().code, 2);
    }
}

TEST(PosixBuild, MatchesWithTheFlags)
{
    struct Case {
        Syntax syntax;
        const char* pattern;
        RegexFlags flags;
        const char* text;
        bool matches;
    };
    // With multi_line, `^` and `$` also match at line breaks, but the backquote and quote escapes
    // stay tied to the ends of the whole text. In "a|^b" the anchor binds only the second branch,
    // so "xb" fails and "bx" matches. Inside a set, `\n` stands for a newline and `\\` for one
    // backslash.
    const Case cases[] = {
        { B, "abc", { .ignore_case = true }, "ABC", true },
        { B, "abc", {}, "ABC", false },
        { B, "^b", { .multi_line = true }, "a\nb", true },
        { B, "^b", {}, "a\nb", false },
        { B, "\\`b", { .multi_line = true }, "a\nb", false },
        { B, "a$", { .multi_line = true }, "a\nb", true },
        { B, "a\\'", { .multi_line = true }, "a\nb", false },
        { B, "a+", {}, "a+", true },
        { B, "a+", {}, "aa", false },
        { B, "a\\{2\\}", {}, "xaax", true },
        { B, "\\.", {}, "x.", true },
        { B, "\\.", {}, "xy", false },
        { B, "\\/", {}, "/", true },
        { B, "\\0", {}, "0", true },
        { B, "\\q", {}, "q", true },
        { B, "[\\n]", {}, "\n", true },
        { B, "[\\\\]", {}, "\\", true },
        { B, "^*a", {}, "*a", true },
        { E, "a|^b", {}, "xb", false },
        { E, "a|^b", {}, "bx", true },
        { B, "\\<is\\>", {}, "this is", true },
        { B, "[[=e=]]", {}, "e", true },
        { E, "a**", {}, "aaa", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on " + c.text);
        // Flags affect only compilation and matching; the translation takes just the pattern and
        // its syntax.
        auto regex = build(c.pattern, c.syntax, c.flags);
        ASSERT_TRUE(regex) << regex.error().message;
        EXPECT_EQ(regex->matches(c.text), c.matches);
    }
}

TEST(PosixBuild, RefusalsNameThePatternAsWritten)
{
    // Translation does not check that groups are balanced, so this failure comes from the compile
    // stage and its reason is appended after the quoted pattern.
    auto open = build("(a", E);
    ASSERT_FALSE(open);
    EXPECT_EQ(open.error().message, "sed: bad regular expression /(a/: missing )");
    EXPECT_EQ(open.error().code, 2);

    auto basic = build("\\(a", B);
    ASSERT_FALSE(basic);
    // The quoted pattern keeps the backslash that translation would have removed, so users see
    // what they typed.
    EXPECT_EQ(basic.error().message, "sed: bad regular expression /\\(a/: missing )");

    auto count = build("a\\{1001\\}", B);
    ASSERT_FALSE(count);
    // Only the quoted part is the original text; the reason after it is the engine's and shows the
    // translated count, "{1001}".
    EXPECT_EQ(count.error().message,
        "sed: bad regular expression /a\\{1001\\}/: repetition count above 1000 (nested counts multiply): {1001}");

    // A translation refusal passes unchanged.
    auto back = build("\\(a\\)\\1", B);
    ASSERT_FALSE(back);
    // The message has no "bad regular expression" prefix, because the pattern never reached
    // compilation.
    EXPECT_TRUE(back.error().message.starts_with("sed: backreference `\\1`"));
}

} // namespace
} // namespace hv::command
