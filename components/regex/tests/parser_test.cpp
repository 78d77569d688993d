/*
 * Checks which patterns compile, and for those refused, the exact message and position. Error rows
 * for the two syntaxes take separate paths because their messages are built differently:
 * JavaScript text is assembled from the error, the pattern and the flags, while Python text
 * already carries its position. The remaining tests cover accepted forms, the flags kept on the
 * compiled object and the nesting limit.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "js_cases.hpp"
#include "support.hpp"

namespace hv::regex::testing {
namespace {

void check_js_error(const ErrorRow& row)
{
    SCOPED_TRACE(fmt::format("/{}/{}", row.pattern, row.flags));
    auto regex = Regex::create(row.pattern, Syntax::JavaScript, flags_from(row.flags));
    // A pattern that compiles has no error to read, so the check must stop here. It leaves only
    // this helper, and the caller's loop continues with the next row.
    ASSERT_FALSE(regex);
    // The raw flag text is passed along because the message quotes it: a) with g is shown as
    // /a)/g. The position is compared separately, as this message does not contain it.
    EXPECT_EQ(js_message(regex.error(), row.pattern, row.flags), row.message);
    EXPECT_EQ(regex.error().position, row.position);
}

TEST(Parser, JavaScriptErrorsSharedWithNode)
{
    for (const ErrorRow& row : js_errors)
        check_js_error(row);
}

// Expected texts and positions here are the engine's own. The peer test leaves this table out, so
// nothing compares these rows with node.
TEST(Parser, JavaScriptErrorsOfTheDesign)
{
    for (const ErrorRow& row : js_error_departures)
        check_js_error(row);
}

TEST(Parser, PythonErrors)
{
    struct Row {
        std::string_view pattern;
        std::string_view message;
        std::size_t position;
    };
    // Positions are offsets into the pattern, and what they point at depends on the error. A
    // redefined group name is reported at the name, so the second a in (?P<a>x)(?P<a>y) gives 8 +
    // 4 = 12, whereas JavaScript reports the group's opening parenthesis. A bad group reference
    // points at its digits, one past the backslash: (a)\2 gives 4. A rejected quantifier points at
    // itself, and a pattern that stops after (? points at its end, 2. The pattern [] is
    // unterminated because a leading ] is a member of the class.
    static constexpr Row rows[] = {
        { "a)", "unbalanced parenthesis", 1 },
        { "(?P<a>x)(?P<a>y)", "redefinition of group name 'a' as group 2; was group 1", 12 },
        { "x(?i)", "global flags not at the start of the expression", 1 },
        { " (?i)", "global flags not at the start of the expression", 1 },
        { "a{3,2}", "min repeat greater than max repeat", 2 },
        { "[z-a]", "bad character range z-a", 1 },
        { "[a-\\d]", "bad character range a-\\d", 1 },
        { "\\x4g", "incomplete escape \\x4g", 0 },
        { "\\u12", "incomplete escape \\u12", 0 },
        { "\\ud800", "bad escape", 0 },
        { "\\U00110000", "bad escape", 0 },
        { "*", "nothing to repeat", 0 },
        { "{1}", "nothing to repeat", 0 },
        { "a**", "multiple repeat", 2 },
        { "a*?*", "multiple repeat", 3 },
        { "a*+?", "multiple repeat", 3 },
        { "(?=a)*", "nothing to repeat", 5 },
        { "^*", "nothing to repeat", 1 },
        { "\\b+", "nothing to repeat", 2 },
        { "(?#comment)*", "nothing to repeat", 11 },
        { "(a", "missing ), unterminated subpattern", 0 },
        { "(?:a", "missing ), unterminated subpattern", 0 },
        { "(?=a", "missing ), unterminated subpattern", 0 },
        { "(?", "missing -, : or )", 2 },
        { "(?i", "missing -, : or )", 3 },
        { "(?<x>a)", "unknown extension ?<x", 1 },
        { "(?<", "unknown extension ?<", 1 },
        { "(?P", "unknown extension ?P", 1 },
        { "(?Px)", "unknown extension ?Px", 1 },
        { "(?z)", "unknown extension ?z", 1 },
        { "(?i=)", "unknown extension ?=", 1 },
        { "(?#abc", "missing ), unterminated comment", 0 },
        { "x(?<=a+)", "look-behind requires fixed-width pattern", 1 },
        { "(a)(?<=\\1)", "look-behind requires fixed-width pattern", 3 },
        { "(?P<a", "missing >, unterminated name", 4 },
        { "(?P<>a)", "missing group name", 4 },
        { "(?P<1a>x)", "bad character in group name '1a'", 4 },
        { "(?P<a-b>x)", "bad character in group name 'a-b'", 4 },
        { "(?P=b)", "unknown group name 'b'", 4 },
        { "(?P<a>(?P=a))", "cannot refer to an open group", 6 },
        { "(a)\\2", "invalid group reference 2", 4 },
        { "\\10", "invalid group reference 10", 1 },
        { "(a\\1)", "cannot refer to an open group", 2 },
        { "\\", "bad escape (end of pattern)", 0 },
        { "[\\", "bad escape (end of pattern)", 1 },
        { "\\p{L}", "bad escape \\p", 0 },
        { "\\k<a>", "bad escape \\k", 0 },
        { "\\c", "bad escape \\c", 0 },
        { "\\N", "bad escape \\N", 0 },
        { "[\\8]", "bad escape \\8", 1 },
        { "[\\A]", "bad escape \\A", 1 },
        { "[a", "unterminated character set", 0 },
        { "[]", "unterminated character set", 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        auto regex = Regex::create(row.pattern, Syntax::Python, {});
        // Unlike in the JavaScript helper, this assertion ends the whole test, so rows after a
        // pattern that wrongly compiles are not checked.
        ASSERT_FALSE(regex);
        // The position is part of the message text as well as a separate field. The table states
        // it once and both are checked against it.
        EXPECT_EQ(regex.error().message, fmt::format("{} at position {}", row.message, row.position));
        EXPECT_EQ(regex.error().position, row.position);
    }
}

TEST(Parser, AcceptedForms)
{
    struct Row {
        Syntax syntax;
        std::string_view pattern;
        std::string_view flags;
    };
    // The Python lookbehinds are accepted because their widths are fixed: ab|cd has two branches
    // of 2, a{3} is 3, and (?:x|y)z is 1 + 1 = 2. PythonErrors holds the opposite case, a+. Some
    // rows are valid in one syntax only: (?=a)* and \p{L} compile here as JavaScript but are
    // errors in Python.
    static constexpr Row rows[] = {
        { Syntax::Python, "(?i)(?m)x", "" },
        { Syntax::Python, "(?i)(?aL)(?u)x", "" },
        { Syntax::Python, "(?x) a # b", "" },
        { Syntax::Python, "(?-i:a)", "" },
        { Syntax::Python, "(?<=ab|cd)x", "" },
        { Syntax::Python, "(?<=a{3})x", "" },
        { Syntax::Python, "(?<!(?:x|y)z)", "" },
        { Syntax::Python, "\\777", "" },
        { Syntax::Python, "(a)(?P<a>b)", "" },
        { Syntax::JavaScript, "(?=a)*", "" },
        { Syntax::JavaScript, "\\p{L}", "" },
        { Syntax::JavaScript, "}]", "" },
        { Syntax::JavaScript, "(?<a>x)\\k<a>", "u" },
        { Syntax::JavaScript, "\\99999999999999999999999999", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        auto regex = Regex::create(row.pattern, row.syntax, flags_from(row.flags));
        // A non-fatal check, so one refused pattern does not hide the rows after it. The error is
        // read only when there is one.
        EXPECT_TRUE(regex) << (regex ? "" : regex.error().message);
    }
}

TEST(Parser, GlobalFlagsReachTheCompiledRecord)
{
    auto regex = Regex::create("(?imsx)(?a)a", Syntax::Python, {});
    ASSERT_TRUE(regex);
    // The first group sets i, m, s and x, and the second adds a, which makes five flags set and
    // one clear. A second flag group still counts as being at the start when only flag groups come
    // before it.
    EXPECT_EQ(regex->flags(), (Flags { true, true, true, true, true, false }));
    // Scoped flags do not.
    auto scoped = Regex::create("(?i:a)", Syntax::Python, {});
    ASSERT_TRUE(scoped);
    EXPECT_FALSE(scoped->flags().ignore_case);
}

TEST(Parser, NestingIsBoundedAtTheGroupThatCrossesTheLimit)
{
    for (Syntax syntax : { Syntax::JavaScript, Syntax::Python }) {
        for (std::string_view open : { "(", "(?:", "(?=", "(?<=" }) {
            SCOPED_TRACE(open);
            std::string within, beyond;
            // Exactly the permitted depth, so this pattern must compile; the one built below goes
            // a single level deeper.
            for (std::size_t i = 0; i < MAX_NESTED_GROUPS; ++i)
                within += open;
            within += "a" + std::string(MAX_NESTED_GROUPS, ')');
            auto ok = Regex::create(within, syntax, {});
            EXPECT_TRUE(ok) << (ok ? "" : ok.error().message);
            if (ok && open != "(?<=")
                EXPECT_TRUE(ok->exec_opts(U"a").matched());

            for (std::size_t i = 0; i <= MAX_NESTED_GROUPS; ++i)
                beyond += open;
            beyond += "a" + std::string(MAX_NESTED_GROUPS + 1, ')');
            auto refused = Regex::create(beyond, syntax, {});
            ASSERT_FALSE(refused);
            // The error belongs to the first group over the limit, which begins after
            // MAX_NESTED_GROUPS complete openers. For (?: that is three characters per level.
            std::size_t at = MAX_NESTED_GROUPS * open.size();
            EXPECT_EQ(refused.error().position, at);
            // Only the ending is compared, and just the Python text repeats the position.
            EXPECT_TRUE(refused.error().message.ends_with(syntax == Syntax::JavaScript
                    ? "Regular expression too large"
                    : fmt::format("too many nested groups at position {}", at)))
                << refused.error().message;
        }
    }
    // Far deeper nesting is refused as quickly.
    auto deep = Regex::create(std::string(1'000'000, '('), Syntax::JavaScript, {});
    ASSERT_FALSE(deep);
    // None of the million parentheses is closed, yet the error is the nesting one at the first
    // group over the limit, not an unterminated group. Parsing therefore stops there instead of
    // reading to the end.
    EXPECT_EQ(deep.error().position, MAX_NESTED_GROUPS);
}

} // namespace
} // namespace hv::regex::testing
