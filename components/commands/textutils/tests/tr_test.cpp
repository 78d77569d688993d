/*
 * Checks how a set text is expanded into a list of characters and how runs of repeated characters
 * are squeezed. Two table-driven tests pass UTF-8 text to `tr_set`, one comparing the UTF-32
 * expansion, the other the exact error message and code. `squeeze_runs` is tested on its own with
 * literal sets, so it doesn't depend on the expansion.
 */
#include "hv/commands/textutils/tr.hpp"

#include <gtest/gtest.h>

#include "hv/base/utf8.hpp"

namespace hv::commands::textutils {
namespace {

std::u32string u32(std::string_view text) { return utf8::to_u32(text); }

TEST(TrSet, ExpandsClassesRangesEscapesAndRepeats)
{
    struct Case {
        std::string_view set;
        bool fill = false;
        // Length wanted for the whole set, not the repeat count: with fill on and target 5,
        // `ab[x*]` already holds two characters, so x is added three times.
        std::uint64_t target = 0;
        std::u32string expected;
    };
    // A leading zero makes a repeat count octal, so `[x*010]` gives eight x. A count too big for
    // 64 bits gives an empty set, not an error. The range from U+D7FF to U+E000 yields just its
    // two ends, as surrogates are skipped.
    const Case cases[] = {
        { "a-e", false, 0, U"abcde" },
        { "[:lower:]", false, 0, u32("abcdefghijklmnopqrstuvwxyz") },
        { "[:digit:]x", false, 0, U"0123456789x" },
        { "[:alnum:]", false, 0, u32("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") },
        { "[:xdigit:]", false, 0, U"0123456789ABCDEFabcdef" },
        { "[:space:]", false, 0, U" \t\n\v\f\r" },
        { "[:blank:]", false, 0, U" \t" },
        { "[:punct:]", false, 0, u32("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~") },
        { "[:]", false, 0, U"[:]" },
        { "[a-z]", false, 0, u32("[abcdefghijklmnopqrstuvwxyz]") },
        { "[x*]", true, 5, U"xxxxx" },
        { "[x*]", false, 5, U"" },
        { "ab[x*]", true, 5, U"abxxx" },
        { "[x*3]", false, 0, U"xxx" },
        { "[x*010]", false, 0, U"xxxxxxxx" },
        { "[x*+2]", false, 0, U"xx" },
        { "[x*0]", false, 0, U"" },
        { "[x*-1]", false, 0, U"" },
        { "[x*y]", false, 0, U"" },
        { "[x*99999999999999999999]", false, 0, U"" },
        { "[*2]", false, 0, U"??" },
        { "[\\n*2]", false, 0, U"\n\n" },
        { "[ab*2]", false, 0, U"aa" },
        { "\\n", false, 0, U"\n" },
        { "\\q", false, 0, U"\\q" },
        { "a\\", false, 0, U"a\\" },
        { "\\101", false, 0, U"\\101" },
        { "\\n-x", false, 0, U"\n-x" },
        { "a-]", false, 0, U"a-]" },
        { "-a", false, 0, U"-a" },
        { "a-", false, 0, U"a-" },
        { "\xC3\xA9-\xC3\xAB", false, 0, U"\u00E9\u00EA\u00EB" },
        { "\xED\x9F\xBF-\xEE\x80\x80", false, 0, U"\uD7FF\uE000" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        auto set = tr_set(c.set, c.fill, c.target);
        // Stops the test here, since reading the value of a failed result is undefined.
        ASSERT_TRUE(set.has_value()) << set.error().message;
        EXPECT_EQ(*set, c.expected);
    }
    // 32 codes from 0 to 31 plus 127 make 33. Checked apart from the table because a plain literal
    // converted to a string would end at the leading NUL.
    auto cntrl = tr_set("[:cntrl:]", false, 0);
    ASSERT_TRUE(cntrl.has_value());
    EXPECT_EQ(cntrl->size(), 33u);
    EXPECT_EQ(cntrl->front(), U'\0');
    EXPECT_EQ(cntrl->back(), U'\x7f');
}

TEST(TrSet, RefusesBadClassesReversedRangesAndHugeSets)
{
    struct Case {
        std::string_view set;
        std::string_view message;
    };
    // The limit covers the whole set: each long range adds 1112063 characters, so fifteen fit
    // (16680945) and the sixteenth passes 16777216.
    const Case cases[] = {
        { "[:Alpha:]", "tr: invalid character class 'Alpha'" },
        { "[::]", "tr: invalid character class ''" },
        { "e-a", "tr: range-endpoints of 'e-a' are in reverse collating order" },
        { "[x*1152921504606846976]", "tr: a character set may hold at most 16777216 characters" },
        { "[x*16777216]y", "tr: a character set may hold at most 16777216 characters" },
        { "\x01-\xF4\x8F\xBF\xBF\x01-\xF4\x8F\xBF\xBF\x01-\xF4\x8F\xBF\xBF\x01-\xF4\x8F\xBF\xBF"
          "\x01-\xF4\x8F\xBF\xBF\x01-\xF4\x8F\xBF\xBF\x01-\xF4\x8F\xBF\xBF\x01-\xF4\x8F\xBF\xBF"
          "\x01-\xF4\x8F\xBF\xBF\x01-\xF4\x8F\xBF\xBF\x01-\xF4\x8F\xBF\xBF\x01-\xF4\x8F\xBF\xBF"
          "\x01-\xF4\x8F\xBF\xBF\x01-\xF4\x8F\xBF\xBF\x01-\xF4\x8F\xBF\xBF\x01-\xF4\x8F\xBF\xBF",
            "tr: a character set may hold at most 16777216 characters" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        auto set = tr_set(c.set, false, 0);
        ASSERT_FALSE(set.has_value());
        EXPECT_EQ(set.error().message, c.message);
        EXPECT_EQ(set.error().code, 2);
    }
    // The limit is inclusive; one more character, as in `[x*16777216]y` above, is refused.
    EXPECT_EQ(tr_set("[x*16777216]", false, 0)->size(), max_set_characters);
}

TEST(SqueezeRuns, DropsRepeatsOfMembersOnly)
{
    EXPECT_EQ(squeeze_runs(U"aaabbbccc", U"ab", false), U"abccc");
    // True inverts membership, so only the run of c shrinks.
    EXPECT_EQ(squeeze_runs(U"aaabbbccc", U"ab", true), U"aaabbbc");
    EXPECT_EQ(squeeze_runs(U"", U"a", false), U"");
    EXPECT_EQ(squeeze_runs(U"\u00E9\u00E9x", U"\u00E9", false), U"\u00E9x");
}

} // namespace
} // namespace hv::commands::textutils
