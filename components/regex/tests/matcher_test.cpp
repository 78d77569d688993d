/*
 * Compiles patterns, searches subjects and compares the resulting spans with tables of expected
 * text. Most tests go through one call that compiles, searches and renders, so a row is just its
 * inputs and a string. The last two tests hold on to the compiled object instead, to inspect what
 * the compiler recorded about it and to run it repeatedly. A scoped trace names the current row,
 * since a failed comparison inside a loop would not otherwise tell which pattern it came from.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "hv/base/utf8.hpp"
#include "js_cases.hpp"
#include "support.hpp"

namespace hv::regex::testing {
namespace {

void check_js(const MatchRow& row)
{
    SCOPED_TRACE(fmt::format("/{}/{} on \"{}\"", row.pattern, row.flags, row.subject));
    // Stickiness is a property of one search, so y is turned into an option here. With it, b on ab
    // gives none from 0 but 1-2 from 1, because a sticky search does not move on to later
    // positions.
    ExecOptions options { .start = row.start, .sticky = row.flags.find('y') != std::string_view::npos };
    EXPECT_EQ(run(Syntax::JavaScript, row.pattern, row.flags, row.subject, options), row.expected);
}

TEST(Matcher, JavaScriptRowsSharedWithNode)
{
    for (const MatchRow& row : js_matches)
        check_js(row);
}

// The expected spans here are the engine's own answers, not node's. The peer test does not send
// these rows to node, so a row whose behaviour comes to agree with node belongs in js_matches,
// where that agreement is checked.
TEST(Matcher, JavaScriptRowsWhereTheDesignDepartsFromNode)
{
    for (const MatchRow& row : js_departures)
        check_js(row);
}

TEST(Matcher, PythonRows)
{
    struct Row {
        std::string_view pattern;
        std::string_view flags;
        std::string_view subject;
        std::string_view expected;
        // Placed last and defaulted, so rows that search normally from the start can leave it out.
        ExecOptions options {};
    };
    // With full set, a|ab on ab must back out of the shorter branch to reach the end, giving 0-2.
    // forbid_empty_at rejects only an empty match at that position: a* from 0 on b moves on to
    // 1-1, while on ab the non-empty 0-1 still stands. A reference to a group that took no part
    // fails here, so (a)?\1b on b gives none, where the JavaScript table expects 0-1. Octal
    // escapes take up to three digits: \123 is S, and \0101 is \010 followed by the character 1.
    static const Row rows[] = {
        { "a*+a", "", "aaa", "none" },
        { "(?:a|b)++c", "", "abc", "0-3" },
        { "(?>a|ab)c", "", "abc", "none" },
        { "(?>ab|a)c", "", "abc", "0-3" },
        { "(?i)abc", "", "xABC", "1-4" },
        { "(?i:A)b", "", "ab", "0-2" },
        { "(?i:A)b", "", "aB", "none" },
        { "(?-i:a)b", "i", "aB", "0-2" },
        { "a\\Z", "", "a\n", "none" },
        { "a$", "", "a\n", "0-1" },
        { "$", "", "a\n", "1-1" },
        { "\\Aa", "", "ba", "none" },
        { "a|ab", "", "ab", "0-2", { .full = true } },
        { "a|ab", "", "ab", "none", { .start = 1, .sticky = true, .full = true } },
        { "a*", "", "xyz", "none", { .start = 3, .forbid_empty_at = 3 } },
        { "a*", "", "b", "1-1", { .forbid_empty_at = 0 } },
        { "a*", "", "ab", "0-1", { .forbid_empty_at = 0 } },
        { "a(?#x)b", "", "ab", "0-2" },
        { "a{,3}", "", "aaaa", "0-3" },
        { "a{,}", "", "aaaa", "0-4" },
        { "(a)(?P<a>b)(?P=a)", "", "abb", "0-3 0-1 1-2" },
        { "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10", "", "abcdefghijj", "0-11 0-1 1-2 2-3 3-4 4-5 5-6 6-7 7-8 8-9 9-10" },
        { "\\123", "", "S", "0-1" },
        { "\\0101", "", "\x08" "1", "0-2" },
        { "(a)?\\1b", "", "b", "none" },
        { "(?<=a)b", "", "ab", "1-2" },
        { "(?<!a)b", "", "ab", "none" },
        { "(?<=(a))b", "", "ab", "1-2 0-1" },
        { "(?:(a)|b)+", "", "ab", "0-2 0-1" },
        { "\\s", "", "\x1C", "0-1" },
        { "\\s", "a", "\x1C", "none" },
        { "\\s", "", "\xEF\xBB\xBF", "none" },
        { "\\w", "", "\xC3\xA9", "0-1" },
        { "\\w", "a", "\xC3\xA9", "none" },
        { "(?a)\\w", "", "\xC3\xA9", "none" },
        { "\\w+", "", "x\xE2\x85\xA0\xC2\xB2_", "0-4" },
        { "\\bb", "", "\xC3\xA9" "b", "none" },
        { "\\bb", "a", "\xC3\xA9" "b", "1-2" },
        { "a b # comment\n c", "x", "abc", "0-3" },
        { "a[ ]b", "x", "a b", "0-3" },
        { "[]a]", "", "]", "0-1" },
        { "[\\1]", "", "\x01", "0-1" },
        { "[\\101]", "", "A", "0-1" },
        { "^abc", "", "xyzabc", "none", { .start = 3 } },
        { "^abc", "m", "xy\nabc", "3-6" },
        { "^b", "m", "a\rb", "none" },
        { ".", "", "\r", "0-1" },
        { ".", "", "\n", "none" },
        { "(?s).", "", "\n", "0-1" },
        { "(a*)*", "", "", "0-0 _" },
        { "(a*)*b", "", "aaac", "none" },
        { "[\\w-]+", "", "a-b", "0-3" },
        { "\\u00e9\\U0001F600\\x41\\n", "", "\xC3\xA9\xF0\x9F\x98\x80" "A\n", "0-4" },
        { "k", "i", "\xE2\x84\xAA", "0-1" },
        { "[A-Z]", "i", "\xC5\xBF", "0-1" },
        { "\xC3\x9F", "i", "\xE1\xBA\x9E", "0-1" },
        { "\xC4\xB0", "i", "i", "none" },
        { "i", "i", "\xC4\xB0", "none" },
        { "[^k]", "i", "\xE2\x84\xAA", "none" },
        { "a{3}", "", "aa", "none" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(fmt::format("{} ({}) on \"{}\"", row.pattern, row.flags, row.subject));
        EXPECT_EQ(run(Syntax::Python, row.pattern, row.flags, row.subject, row.options), row.expected);
    }
}

// A start equal to the subject's length is valid and can give an empty match there, 2-2 on ab; one
// further gives none. Starting later does not move the beginning of the text, so ^abc fails from 3
// on abcabc.
TEST(Matcher, StartPositionsAndTheSearchLoop)
{
    struct Row {
        Syntax syntax;
        std::string_view pattern;
        std::string_view subject;
        ExecOptions options;
        std::string_view expected;
    };
    static const Row rows[] = {
        { Syntax::JavaScript, "", "ab", { .start = 2 }, "2-2" },
        { Syntax::JavaScript, "", "ab", { .start = 3 }, "none" },
        { Syntax::Python, "^abc", "abcabc", { .start = 3 }, "none" },
        { Syntax::JavaScript, "b", "abab", { .start = 2 }, "3-4" },
        { Syntax::JavaScript, "b", "abab", { .start = 2, .sticky = true }, "none" },
        { Syntax::JavaScript, "x", "abab", {}, "none" },
        { Syntax::Python, "a$", "ba", {}, "1-2" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        EXPECT_EQ(run(row.syntax, row.pattern, "", row.subject, row.options), row.expected);
    }
}

TEST(Matcher, CompiledRecord)
{
    auto regex = Regex::create("(?i)abc", Syntax::Python, {});
    ASSERT_TRUE(regex);
    EXPECT_TRUE(regex->flags().ignore_case);
    // With case ignored a match may begin with either a or A, so no single first character can be
    // recorded.
    EXPECT_FALSE(regex->first_char());

    auto named = Regex::create("(a)(?P<x>b)(?P<y>c)", Syntax::Python, {});
    ASSERT_TRUE(named);
    EXPECT_EQ(named->group_count(), 3u);
    // Names are paired with group numbers that also count unnamed groups, hence x is 2 and not 1.
    EXPECT_EQ(named->names(), (std::vector<GroupName> { { "x", 2 }, { "y", 3 } }));
    EXPECT_EQ(named->first_char(), U'a');
    EXPECT_FALSE(named->anchored());

    struct Row {
        std::string_view pattern;
        bool anchored;
        std::optional<char32_t> first;
        std::size_t counters;
    };
    // A pattern is anchored only if every way through it begins with ^: one branch without it, or
    // a loop that may run zero times, is enough to lose that. The first character is likewise
    // absent when there is a choice, as in a*b, but it is found through groups, as in (?:(x)y)+.
    // In these rows a counter goes with each loop whose body can match empty, so (?:a*)*(?:b?)*c*
    // has two and its c* adds none.
    static const Row rows[] = {
        { "^abc", true, std::nullopt, 0 },
        { "(?:^a)|b", false, std::nullopt, 0 },
        { "(?:^|a)*", false, std::nullopt, 1 },
        { "a+b", false, U'a', 0 },
        { "a*b", false, std::nullopt, 0 },
        { "(?:(x)y)+", false, U'x', 0 },
        { "(?:a*)*(?:b?)*c*", false, std::nullopt, 2 },
        { "(?=a)a", false, std::nullopt, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        auto r = Regex::create(row.pattern, Syntax::JavaScript, {});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->anchored(), row.anchored);
        EXPECT_EQ(r->first_char(), row.first);
        EXPECT_EQ(r->counter_slots(), row.counters);
    }
}

TEST(Matcher, ACompiledRegexIsSharedAndReusable)
{
    auto regex = Regex::create("(\\w)(\\d)?", Syntax::JavaScript, {});
    ASSERT_TRUE(regex);
    // The copy and the original run alternately on the same text, so state left behind by one
    // search would show up in the next.
    Regex copy = *regex;
    std::u32string text = U"a1 b";
    EXPECT_EQ(render(copy.exec_opts(text)), "0-2 0-1 1-2");
    // A later run sees none of the earlier run's captures.
    EXPECT_EQ(render(regex->exec_opts(text, { .start = 2 })), "3-4 3-4 _");
    EXPECT_EQ(render(copy.exec_opts(text)), "0-2 0-1 1-2");
}

} // namespace
} // namespace hv::regex::testing
