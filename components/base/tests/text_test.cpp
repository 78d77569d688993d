/*
 * Pins the UTF-8 decoding, validation and trimming helpers and their ASCII counterparts. Decoding
 * does not fail on ill-formed bytes but puts U+FFFD in their place under one of two rules, and
 * to_u32, count and lossy are held to the same table so that they cannot drift apart. Validity and
 * sequence length are tested separately, because a real U+FFFD in the input must not be mistaken
 * for a repair.
 */
#include <gtest/gtest.h>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"

#include <string>

namespace {

using hv::utf8::Replace;

TEST(Utf8, DecodesWithBothReplacementRules)
{
    // Expected characters for the standard rule come from a black-box run of CPython's
    // bytes.decode("utf-8", "replace").
    struct Case {
        const char* name;
        std::string bytes;
        // One U+FFFD for each longest run that could have begun a well-formed sequence; this is
        // the rule used when none is passed. F1 80 80, E1 80 and C2 become three characters here,
        // but six when each byte is replaced.
        std::u32string maximal;
        std::u32string each_byte;
    };
    // Literals are split before letters such as b because a hex escape takes in every hex digit
    // that follows it. The surrogate gives three replacements under both rules: A0 may not follow
    // ED, so the run ends after the first byte.
    const Case cases[] = {
        { "mixed", "a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d",
          U"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd", U"a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd" },
        { "cut three-byte", "\xE2\x82", U"\uFFFD", U"\uFFFD\uFFFD" },
        { "cut four-byte", "\xF0\x90\x80", U"\uFFFD", U"\uFFFD\uFFFD\uFFFD" },
        { "surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", U"\uFFFD\uFFFD\uFFFD" },
        { "overlong", "\xC0\xAF", U"\uFFFD\uFFFD", U"\uFFFD\uFFFD" },
        { "past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", U"\uFFFD\uFFFD\uFFFD\uFFFD" },
        { "real replacement character", "\xEF\xBF\xBD", U"\uFFFD", U"\uFFFD" },
        { "well-formed", "\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u20AC\U0001F600", U"\u20AC\U0001F600" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hv::utf8::to_u32(c.bytes), c.maximal);
        EXPECT_EQ(hv::utf8::to_u32(c.bytes, Replace::each_byte), c.each_byte);
        EXPECT_EQ(hv::utf8::count(c.bytes), c.maximal.size());
        EXPECT_EQ(hv::utf8::lossy(c.bytes), hv::utf8::from_u32(c.maximal));
        EXPECT_EQ(hv::utf8::lossy(c.bytes, Replace::each_byte), hv::utf8::from_u32(c.each_byte));
    }
}

TEST(Utf8, ValidityAndOffsets)
{
    EXPECT_TRUE(hv::utf8::is_valid(""));
    // Holds an encoded U+FFFD and U+10FFFF, the highest code point; both are well-formed.
    EXPECT_TRUE(hv::utf8::is_valid("plain \xEF\xBF\xBD \xF4\x8F\xBF\xBF"));
    // In order: a stray continuation byte, a cut sequence, a surrogate, a byte that UTF-8 does not
    // use, and a lead byte with nothing after it.
    for (std::string bad : { "\x80", "\xF0\x90\x80", "\xED\xA0\x80", "ab\xFF", "\xC2" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(hv::utf8::is_valid(bad));
    }

    std::string offsets;
    hv::utf8::for_each("a\xC3\xA9\xE2\x82" "b", [&](char32_t c, std::size_t at) {
        offsets += std::to_string(at) + ":" + std::to_string(static_cast<unsigned>(c)) + " ";
    });
    // Offsets count bytes, not characters. The two-byte character at 1 moves the next to 3, and
    // the cut pair there is reported once, as 65533, before b at 5.
    EXPECT_EQ(offsets, "0:97 1:233 3:65533 5:98 ");
}

TEST(Utf8, WhiteSpaceProperty)
{
    for (char32_t c : { U'\t', U'\r', U' ', U'\u0085', U'\u00A0', U'\u2009', U'\u3000' })
        EXPECT_TRUE(hv::utf8::is_white_space(c)) << static_cast<unsigned>(c);
    // These may look blank or take no width, yet they lack the Unicode White_Space property, so
    // trimming must keep them.
    for (char32_t c : { U'a', U'\u200B', U'\uFEFF', U'\u180E' })
        EXPECT_FALSE(hv::utf8::is_white_space(c)) << static_cast<unsigned>(c);
}

TEST(Utf8, WellFormedLength)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t length;
    };
    // A well-formed sequence has 1 to 4 bytes, which leaves 0 free to mean ill-formed. The encoded
    // U+FFFD gives 3, so a caller can tell it from damaged input.
    const Case cases[] = {
        { "ascii", "a", 1 },
        { "two bytes", "\xC3\xA9", 2 },
        { "real replacement character", "\xEF\xBF\xBD", 3 },
        { "four bytes", "\xF0\x9F\x98\x80", 4 },
        { "stray continuation", "\x80", 0 },
        { "cut sequence", "\xE2\x82", 0 },
        { "surrogate", "\xED\xA0\x80", 0 },
        { "overlong", "\xE0\x80\xAF", 0 },
        { "past U+10FFFF", "\xF4\x90\x80\x80", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hv::utf8::well_formed_length(c.bytes, 0), c.length);
    }
}

TEST(Utf8, TrimWhiteSpace)
{
    struct Case {
        const char* name;
        std::string text;
        std::string trimmed;
    };
    // Trimming must remove whole sequences: E2 80 A8 is white space, but the cut pair E2 80 is not
    // and has to stay as it is.
    const Case cases[] = {
        { "ascii and no-break spaces", " \t\xC2\xA0x y\xE3\x80\x80\n", "x y" },
        { "only white space", "\xE2\x80\xA8 \r", "" },
        { "ill-formed bytes stay", "\xE2\x80 x \xC2", "\xE2\x80 x \xC2" },
        { "zero width space is not white space", "\xE2\x80\x8Bx", "\xE2\x80\x8Bx" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hv::utf8::trim_white_space(c.text), c.trimmed);
    }
    EXPECT_EQ(hv::utf8::trim_white_space_start("\xC2\xA0 x \t"), "x \t");
}

TEST(Ascii, CaseHexAndTrim)
{
    // Only ASCII letters change case; the two bytes of the accented capital pass through
    // untouched.
    EXPECT_EQ(hv::ascii::to_lower("MiXeD \xC3\x89"), "mixed \xC3\x89");
    EXPECT_EQ(hv::ascii::to_upper("abc-1"), "ABC-1");
    EXPECT_TRUE(hv::ascii::equal_ignoring_case("Content-Type", "content-TYPE"));
    EXPECT_FALSE(hv::ascii::equal_ignoring_case("a", "ab"));
    EXPECT_TRUE(hv::ascii::starts_with_ignoring_case("Application/X-WWW", "application/x"));

    EXPECT_EQ(hv::ascii::hex_value('7'), 7);
    EXPECT_EQ(hv::ascii::hex_value('b'), 11);
    EXPECT_EQ(hv::ascii::hex_value('F'), 15);
    EXPECT_EQ(hv::ascii::hex_value('g'), -1);
    EXPECT_EQ(hv::ascii::hex_digit(10, hv::ascii::Case::upper), 'A');
    EXPECT_EQ(hv::ascii::hex_digit(10, hv::ascii::Case::lower), 'a');

    EXPECT_EQ(hv::ascii::trim(" \t\v x y \r\n"), "x y");
    // The HTML set has no vertical tab, so the outer \v stops trimming at once and shields the
    // spaces inside, whereas the default set above removes it.
    EXPECT_EQ(hv::ascii::trim("\v x \v", hv::ascii::is_html_space), "\v x \v");
    EXPECT_EQ(hv::ascii::trim(" \t x\t", hv::ascii::is_blank), "x");
    EXPECT_EQ(hv::ascii::trim_start("  x "), "x ");
    EXPECT_EQ(hv::ascii::trim_end("  x "), "  x");
    EXPECT_EQ(hv::ascii::trim(" \n "), "");
}

} // namespace
