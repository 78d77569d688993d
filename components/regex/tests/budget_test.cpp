// Budgets and hostile patterns: every run ends, within the step budget and the
// backtracking allowance, on the default stack.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "hv/base/utf8.hpp"
#include "support.hpp"

namespace hv::regex::testing {
namespace {

// A pattern that fails to compile records a failure and yields a default result, so the calling
// test carries on with its other checks.
ExecResult exec(Syntax syntax, std::string_view pattern, const std::u32string& subject, Flags flags = {})
{
    auto regex = Regex::create(pattern, syntax, flags);
    EXPECT_TRUE(regex) << (regex ? "" : regex.error().message);
    return regex ? regex->exec_opts(subject) : ExecResult {};
}

TEST(Budget, CatastrophicBacktrackingEndsInBudgetExceeded)
{
    std::u32string forty(40, U'a');
    for (Syntax syntax : { Syntax::JavaScript, Syntax::Python }) {
        // Forty a's can be split into non-empty runs in 2^39 ways, and with no b in the subject
        // each of them fails. The twelve a's further down have only 2^11 = 2,048 splits, which is
        // why that search can still finish with a real answer.
        EXPECT_EQ(render(exec(syntax, "(a+)+b", forty)), "budget");
        EXPECT_EQ(render(exec(syntax, "(a*)*b", std::u32string(100'000, U'a'))), "budget");
        EXPECT_EQ(render(exec(syntax, "(?:a|a)*b", forty)), "budget");
    }
    // A few a's are still answered.
    EXPECT_EQ(render(exec(Syntax::JavaScript, "(a+)+b", std::u32string(12, U'a'))), "none");
}

TEST(Budget, BackreferencesCountTheCodePointsTheyCompare)
{
    // For each length k that group 1 gives back to, \1 repeats about 100,000 / k times. That is
    // roughly 1.2 million repetitions over all lengths, but billions of compared code points, so a
    // budget that charged one step per backreference would badly understate the work.
    std::u32string subject(100'000, U'a');
    EXPECT_EQ(render(exec(Syntax::JavaScript, "^(a+)(?:\\1)*x", subject)), "budget");
    EXPECT_EQ(render(exec(Syntax::Python, "^(a+)(?:\\1)*x", subject)), "budget");
}

TEST(Budget, BacktrackingMemoryIsBounded)
{
    // Each iteration of (a)* holds three entries: a million fit, three million do not.
    EXPECT_EQ(render(exec(Syntax::JavaScript, "(a)*", std::u32string(1'000'000, U'a'))), "0-1000000 999999-1000000");
    EXPECT_EQ(render(exec(Syntax::JavaScript, "(a)*", std::u32string(3'000'000, U'a'))), "budget");
    // Possessive and atomic loops keep their captures' entries behind a cut.
    EXPECT_EQ(render(exec(Syntax::Python, "(?>(a)*)", std::u32string(1'000'000, U'a'))), "0-1000000 999999-1000000");
    // The possessive loop gives nothing back, yet every start position scans the remaining a's
    // again: 1,000,000 + 999,999 + ... is about 500 billion characters.
    EXPECT_EQ(render(exec(Syntax::Python, "a*+b", std::u32string(1'000'000, U'a'))), "budget");
}

TEST(Budget, InstructionLimit)
{
    for (Syntax syntax : { Syntax::JavaScript, Syntax::Python }) {
        // The final Match is the 200,000th instruction.
        EXPECT_TRUE(Regex::create("a{199999}", syntax, {}));
        // One more character makes 200,001 instructions with the final Match. The error is
        // reported at position 0, not at the quantifier.
        auto over = Regex::create("a{200000}", syntax, {});
        ASSERT_FALSE(over);
        EXPECT_EQ(over.error(), (RegexError { "pattern too large", 0 }));
        // Counted over every program.
        EXPECT_TRUE(Regex::create("(?=a{99998})a{99999}", syntax, {}));
        // The accepted pattern above has 99,998 + 99,999 = 199,997 characters. As one more is
        // refused, the lookahead and the ends of the two programs account for exactly three
        // instructions.
        EXPECT_FALSE(Regex::create("(?=a{99998})a{100000}", syntax, {}));

        // These reach the limit by different routes: counts at or beyond the 32-bit maximum, a
        // product of nested counts (1,000 x 1,000), an unbounded repeat with a huge minimum,
        // optional copies, and copies of a lookahead that consumes no text.
        for (std::string_view huge : { "a{4294967295}", "a{99999999999}", "(?:a{1000}){1000}", "x{2147483648,}",
                 "(?:a|b){0,300000}", "(?:(?=a)){100000}" }) {
            SCOPED_TRACE(huge);
            auto refused = Regex::create(huge, syntax, {});
            ASSERT_FALSE(refused);
            EXPECT_EQ(refused.error().message, "pattern too large");
        }
        // The syntax tree is bounded before any instruction is counted.
        std::string empties;
        for (int i = 0; i < 400'000; ++i)
            empties += "(?:){0}";
        // The instruction limit alone would not stop all of these: (?:){0} compiles to nothing
        // however often it is written, and a class matches one character however many members it
        // lists. AMillionMemberClass shows that a million members are still accepted.
        for (const std::string& large : { std::string(2'000'000, 'a'), empties, "[" + std::string(3'000'000, 'a') + "]" }) {
            auto refused = Regex::create(large, syntax, {});
            ASSERT_FALSE(refused);
            EXPECT_EQ(refused.error(), (RegexError { "pattern too large", 0 }));
        }
        // Repeating what compiles to nothing costs nothing.
        auto empty = Regex::create("(?:(?:){4294967295}){4294967295}x", syntax, {});
        ASSERT_TRUE(empty);
        EXPECT_EQ(render(empty->exec_opts(U"x")), "0-1");
    }
}

TEST(Budget, DeepNestingMatchesWithoutRecursion)
{
    // 1,000 nested groups of each kind run as one flat loop.
    for (std::string_view open : { "(", "(?:", "(?=", "(?!(?!", "(?<=" }) {
        SCOPED_TRACE(open);
        // This opener contains two groups, so half as many levels reach the same depth, and each
        // level needs two closing parentheses.
        std::size_t levels = open == "(?!(?!" ? MAX_NESTED_GROUPS / 2 : MAX_NESTED_GROUPS;
        std::string pattern;
        for (std::size_t i = 0; i < levels; ++i)
            pattern += open;
        pattern += "a" + std::string(levels * (open == "(?!(?!" ? 2 : 1), ')');
        // Plain groups consume the a themselves. Lookarounds consume nothing, so an a is added
        // after the lookaheads or before the lookbehinds; a doubled negative lookahead acts as a
        // positive one. Every variant then matches the last character of xxa, at 2-3.
        pattern = open == "(?<=" ? "a" + pattern : pattern + (open == "(" || open == "(?:" ? "" : "a");
        auto regex = Regex::create(pattern, Syntax::JavaScript, {});
        ASSERT_TRUE(regex) << regex.error().message;
        auto result = regex->exec_opts(U"xxa");
        ASSERT_TRUE(result.matched());
        EXPECT_EQ(result.spans[0], (Span { 2, 3 }));
    }
    // Nested quantified groups, each able to match empty, on a long subject.
    std::string nested;
    for (int i = 0; i < 500; ++i)
        nested += "(?:";
    nested += "a";
    for (int i = 0; i < 500; ++i)
        nested += ")*";
    auto regex = Regex::create(nested, Syntax::Python, {});
    ASSERT_TRUE(regex);
    EXPECT_EQ(render(regex->exec_opts(std::u32string(10'000, U'a'))), "0-10000");
}

TEST(Budget, AMillionMemberClass)
{
    std::string pattern = "[";
    // The range starts above the surrogates, so each member is a valid code point, four bytes long
    // in UTF-8.
    for (char32_t c = 0x10000; c < 0x10000 + 1'000'000; ++c)
        utf8::append(pattern, c);
    pattern += "]+";
    for (Syntax syntax : { Syntax::JavaScript, Syntax::Python }) {
        Flags flags;
        flags.unicode = syntax == Syntax::JavaScript;
        auto regex = Regex::create(pattern, syntax, flags);
        ASSERT_TRUE(regex);
        // The x lies outside the class, the next two characters are a middle member and the last
        // one, and the final character is the first code point past the end. The match is
        // therefore 1-3.
        std::u32string subject = U"x";
        subject += char32_t { 0x10000 + 500'000 };
        subject += char32_t { 0x10000 + 999'999 };
        subject += char32_t { 0x10000 + 1'000'000 };
        EXPECT_EQ(render(regex->exec_opts(subject)), "1-3");
    }
}

TEST(Budget, VariableLookbehindsOnLongSubjectsStop)
{
    EXPECT_EQ(render(exec(Syntax::JavaScript, "(?<=xa+)b", std::u32string(100'000, U'a'))), "budget");
    // With no x in the subject the answer must be none, and on this shorter subject the search has
    // to reach it instead of giving up.
    EXPECT_EQ(render(exec(Syntax::JavaScript, "(?<=(?=a*)a)x", std::u32string(10'000, U'a'))), "none");
}

} // namespace
} // namespace hv::regex::testing
