/*
 * The regex engine itself is exercised: which text a pattern matches, which patterns it refuses,
 * and how flags, start offsets, capture groups, repeated matching and quoting behave. A pattern is
 * compiled first, giving either a reusable object or an error string, and searches then report
 * spans as half-open byte offsets into the text. Tests that expect compilation to succeed either
 * assert it or unwrap the result through a macro.
 */
#include <gtest/gtest.h>

#include "hv/base/try.hpp"
#include "hv/command/regex.hpp"

namespace hv::command {
namespace {

// A marker stands for no match, because an empty match is a valid result and would otherwise look
// the same.
std::string first_match(const Regex& regex, std::string_view text)
{
    auto found = regex.find(text);
    return found ? std::string(text.substr(found->begin, found->size())) : std::string("<none>");
}

TEST(Regex, MatchesAsTheSyntaxSays)
{
    struct Case {
        const char* pattern;
        const char* text;
        const char* match; // the leftmost match, "<none>" when there is none
    };
    // Position is decided first: "a*" on "baaa" matches empty at offset 0 and never reaches the
    // later letters. At one position the first alternative that fits wins, not the longest, so
    // "a|ab" takes just "a". Stacked counts multiply: "a{2}{2}" takes four letters. Since `\w` is
    // ASCII only, the accented letters around "t" are left out.
    const Case cases[] = {
        // Leftmost, then the first alternative and greedy repetition.
        { "a|ab", "xab", "a" },
        { "ab|a", "xab", "ab" },
        { "a*", "baaa", "" },
        { "a+", "baaa", "aaa" },
        // A repetition of a repetition repeats it, greedily: `a+?` is not lazy.
        { "a+?", "aaa", "aaa" },
        { "a**", "aaa", "aaa" },
        { "(ab)*+", "ababx", "abab" },
        { "a{2}{2}", "aaaaa", "aaaa" },
        { "a{2}?", "aaa", "aa" },
        // A brace that starts no interval is a literal.
        { "a{", "a{", "a{" },
        { "a{,3}", "aa{,3}", "a{,3}" },
        { "a{x}", "a{x}", "a{x}" },
        { "}", "}", "}" },
        // `.` is one character, never a newline.
        { ".", "\xC3\xA9", "\xC3\xA9" },
        { "a.b", "a\nb", "<none>" },
        // Sets, class names and single-character collating elements.
        { "[[:digit:]]+", "ab123c", "123" },
        { "[[=e=]]", "xe", "e" },
        { "[[.-.]a]", "x-", "-" },
        { "[[.].]]", "x]", "]" },
        { "[\\]a]+", "x]a]", "]a]" },
        { "[^a]", "ab", "b" },
        // Escapes and anchors.
        { "\\x41", "zA", "A" },
        { "\\p{Greek}+", "x\xCE\xB1\xCE\xB2", "\xCE\xB1\xCE\xB2" },
        { "a$", "a\n", "<none>" },
        { "^b", "a\nb", "<none>" },
        { "\\bb", "ab b", "b" },
        { "\\Ax", "yx", "<none>" },
        { "\\.", "a.", "." },
        { "\\\xC3\xA9", "\xC3\xA9", "\xC3\xA9" },
        // Word characters are ASCII.
        { "\\w+", "\xC3\xA9t\xC3\xA9", "t" },
        // The empty expression matches at once.
        { "", "abc", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on " + c.text);
        auto regex = Regex::compile(c.pattern);
        ASSERT_TRUE(regex) << regex.error();
        EXPECT_EQ(first_match(*regex, c.text), c.match);
        // The yes-or-no search must agree with the one that returns a span, also for empty
        // matches.
        EXPECT_EQ(regex->matches(c.text), std::string_view(c.match) != "<none>");
    }
}

TEST(Regex, RefusesWhatTheSyntaxDoesNotHold)
{
    // These patterns sit on both sides of the depth limit: 250 groups compile and one more is
    // refused. Stacked repetitions count as depth too, so 250 stars pass and 251 do not.
    std::string nested(250, '(');
    nested += "a" + std::string(250, ')');
    std::string too_nested = "(" + nested + ")";
    std::string stacked = "a" + std::string(250, '*');
    // Each count of 1000 is allowed alone, but a hundred of them in a row ask for 100,000 repeated
    // characters and exceed the size limit instead.
    std::string too_large;
    for (int i = 0; i < 100; ++i)
        too_large += ".{1000}";
    struct Case {
        std::string pattern;
        const char* error; // empty: compiles
    };
    // The count limit applies to the product of nested repetitions: "(a{100}){100}" would mean
    // 10,000, so it is refused although each count is below 1000. Of the forms that open with
    // "(?", the plain group "(?:a)" compiles while the inline flag "(?i)" is refused as a
    // repetition without an argument.
    const Case cases[] = {
        { "(a", "missing )" },
        { "a)", "unexpected )" },
        { "[a", "missing ]" },
        { "a{1000}", "" },
        { "a{1001}", "repetition count above 1000 (nested counts multiply): {1001}" },
        { "(a{100}){100}", "repetition count above 1000 (nested counts multiply): {100}" },
        { "*a", "missing argument to repetition operator: *" },
        { "a|?", "missing argument to repetition operator: ?" },
        { "(?i)a", "missing argument to repetition operator: ?" },
        { "(?:a)", "" },
        { "\\1", "invalid escape sequence: \\1" },
        { "\\0", "invalid escape sequence: \\0" },
        { "\\C", "invalid escape sequence: \\C" },
        { "\\Qa", "invalid escape sequence: \\Q" },
        { "[\\q]", "invalid escape sequence: \\q" },
        { "[[:foo:]]", "invalid character class range: [:foo:]" },
        { "[z-a]", "invalid character class range: z-a" },
        { "[[=ab=]]", "unsupported collating element or equivalence class: [=ab=]" },
        { "a\\", "trailing backslash" },
        { "a\xFF", "invalid UTF-8" },
        { nested, "" },
        { too_nested, "expression nested more than 250 levels deep" },
        { stacked, "" },
        { stacked + "*", "expression nested more than 250 levels deep" },
        { too_large, "Compiled regex exceeds size limit of 10485760 bytes." },
    };
    for (const auto& c : cases) {
        // The generated patterns run to hundreds of characters, so the label is cut short.
        SCOPED_TRACE(c.pattern.substr(0, 40));
        auto regex = Regex::compile(c.pattern);
        if (*c.error == '\0') {
            EXPECT_TRUE(regex) << regex.error();
        } else {
            ASSERT_FALSE(regex);
            EXPECT_EQ(regex.error(), c.error);
        }
    }
}

TEST(Regex, Flags)
{
    // The literals are split because a hex escape takes every hex digit that follows, and `e` is
    // one. Folding must go beyond ASCII: the small sharp s matches its capital form, which is
    // three bytes long instead of two.
    auto folded = HV_MUST(Regex::compile("stra\xC3\x9F" "e", { .ignore_case = true }));
    EXPECT_TRUE(folded.matches("STRA\xE1\xBA\x9E" "E"));
    EXPECT_TRUE(HV_MUST(Regex::compile("abc", { .ignore_case = true })).matches("xABC"));
    EXPECT_FALSE(HV_MUST(Regex::compile("abc")).matches("ABC"));

    auto lines = HV_MUST(Regex::compile("^b$", { .multi_line = true }));
    EXPECT_TRUE(lines.matches("a\nb\nc"));
    // `\A` means the start of the whole text even when `^` matches at each line.
    EXPECT_FALSE(HV_MUST(Regex::compile("\\Ab", { .multi_line = true })).matches("a\nb"));
    EXPECT_FALSE(HV_MUST(Regex::compile("^b$")).matches("a\nb\nc"));
}

TEST(Regex, SearchFromAnOffsetSeesTheWholeText)
{
    auto start = HV_MUST(Regex::compile("^a"));
    // The offset sets where the search begins, not where the text begins, so `^` cannot match at
    // 1.
    EXPECT_FALSE(start.find("aa", 1));
    EXPECT_EQ(start.find("aa", 0), (Span { 0, 1 }));
    auto boundary = HV_MUST(Regex::compile("\\bb"));
    // The `a` before the offset is still seen, so there is no word boundary at 1.
    EXPECT_FALSE(boundary.find("ab", 1));
    EXPECT_EQ(boundary.find("a b", 1), (Span { 2, 3 }));
    auto line = HV_MUST(Regex::compile("^b", { .multi_line = true }));
    // The search starts on the newline itself and finds the line that begins at 2.
    EXPECT_EQ(line.find("a\nb", 1), (Span { 2, 3 }));
    // An offset past the end of the text gives no match.
    EXPECT_FALSE(start.find("a", 2));
}

TEST(Regex, CaptureGroups)
{
    auto regex = HV_MUST(Regex::compile("(a)|(b)(c)?"));
    // The count leaves out the whole match, while the search result includes it at index 0, hence
    // four entries for three groups.
    EXPECT_EQ(regex.group_count(), 3u);
    auto groups = regex.search("xb", 0);
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 4u);
    EXPECT_EQ((*groups)[0], (Span { 1, 2 }));
    // A group that took no part is empty, which differs from a group that matched an empty text:
    // here the first branch failed and the optional `c` was absent.
    EXPECT_FALSE((*groups)[1]);
    EXPECT_EQ((*groups)[2], (Span { 1, 2 }));
    EXPECT_FALSE((*groups)[3]);
    EXPECT_FALSE(regex.search("xyz", 0));

    // More groups than the usual nine.
    auto many = HV_MUST(Regex::compile("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)"));
    auto all = many.search("abcdefghijk", 0);
    ASSERT_TRUE(all);
    EXPECT_EQ((*all)[11], (Span { 10, 11 }));
}

TEST(Regex, FindAllKeepsEmptyMatchesThatTouchNoMatch)
{
    struct Case {
        const char* pattern;
        const char* text;
        std::vector<Span> spans;
    };
    // An empty match directly after a match is dropped: "b*" on "abc" gives an empty match at 0,
    // then 1 to 2, skips the empty one at 2, and ends with 3. After an empty match the walk moves
    // by a whole character, so the two-byte letter yields 0 and 2, never 1. An empty text still
    // gives one match.
    const Case cases[] = {
        { "x*", "ab", { { 0, 0 }, { 1, 1 }, { 2, 2 } } },
        { "b*", "abc", { { 0, 0 }, { 1, 2 }, { 3, 3 } } },
        { "a", "aXa", { { 0, 1 }, { 2, 3 } } },
        { "x*", "\xC3\xA9", { { 0, 0 }, { 2, 2 } } },
        { "x*", "", { { 0, 0 } } },
        { "z", "abc", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on " + c.text);
        std::vector<Span> spans;
        HV_MUST(Regex::compile(c.pattern)).for_each_match(c.text, [&](Span span) {
            // Returning true asks for the next match.
            spans.push_back(span);
            return true;
        });
        EXPECT_EQ(spans, c.spans);
    }

    // The visit can stop the walk.
    std::size_t visits = 0;
    // The second visit returns false, so the walk ends with two of the four matches unvisited.
    HV_MUST(Regex::compile("a")).for_each_match("aaaa", [&](Span) { return ++visits < 2; });
    EXPECT_EQ(visits, 2u);
}

TEST(Regex, QuoteMatchesTheTextItself)
{
    // The explicit length keeps the zero byte and what follows it; without it the view would stop
    // at "a".
    for (std::string_view text : std::initializer_list<std::string_view> { "a.b", "(x)|[y]*+?{1}^$\\", "caf\xC3\xA9 au lait", std::string_view("a\0b", 3) }) {
        SCOPED_TRACE(text);
        // The anchors make the quoted text account for the whole input, not just a part of it.
        auto regex = Regex::compile("^" + Regex::quote(text) + "$");
        ASSERT_TRUE(regex) << regex.error();
        EXPECT_TRUE(regex->matches(text));
    }
    // Unquoted, the dot would match the `x` here.
    EXPECT_FALSE(HV_MUST(Regex::compile(Regex::quote("a.b"))).matches("axb"));
}

TEST(Regex, CopiesShareTheCompiledForm)
{
    auto regex = HV_MUST(Regex::compile("b+"));
    Regex copy = regex;
    // The copy is searched in place of the original and must give the full greedy span, ending one
    // past the last `b`.
    EXPECT_EQ(copy.find("abbc"), (Span { 1, 3 }));
}

} // namespace
} // namespace hv::command
