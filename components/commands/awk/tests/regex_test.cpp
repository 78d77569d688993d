/*
 * Checks how awk regular expressions are rewritten for the engine behind command::Regex, and how
 * backslash escapes in strings are decoded. The text returned by regex_source() is compared first;
 * then such text is compiled and matched, which catches a translation that looks right but means
 * something else. string_escape() is tested apart, by the text it gives and the number of
 * characters it uses up.
 */
#include "hv/commands/awk/regex.hpp"

#include <gtest/gtest.h>

#include "hv/base/utf8.hpp"
#include "hv/command/regex.hpp"

namespace hv::commands::awk {
namespace {

TEST(AwkRegex, Translation)
{
    struct Case {
        const char* awk;
        const char* engine;
    };
    // A `]` that comes first in a bracket is literal in awk and gets a backslash for the engine. A
    // backslash at the very end is doubled, and one before an ordinary letter such as q is
    // dropped.
    const Case cases[] = {
        { "a\\.b", "a\\.b" },
        { "\\y", "\\b" },
        { "\\a\\v", "\\x07\\x0B" },
        { "[]a]", "[\\]a]" },
        { "[^]a]", "[^\\]a]" },
        { "[a\\]b]", "[a\\]b]" },
        { "[[:alpha:]]+", "[[:alpha:]]+" },
        { "a{2}", "a{2}" },
        { "\\1", "\\1" },
        { "x\\", "x\\\\" },
        { "\\d\\s\\w\\t\\n", "\\d\\s\\w\\t\\n" },
        { "\\q", "q" },
        { "\\*", "\\*" },
        { "(a|b)*$", "(a|b)*$" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(regex_source(std::string_view(c.awk)), c.engine) << c.awk;
}

TEST(AwkRegex, TranslatedExpressionsMatch)
{
    struct Case {
        const char* awk;
        const char* text;
        bool matches;
    };
    // `\yy` is a word boundary and then a y, so it finds the y in `x y` but not in `xy`. `\<` is a
    // plain `<`, not the start of a word.
    const Case cases[] = {
        { "a\\.b", "a.b", true },
        { "a\\.b", "axb", false },
        { "\\yy", "x y", true },
        { "\\yy", "xy", false },
        { "\\a", "\a", true },
        { "\\v", "\v", true },
        { "\\<", "a<b", true },
        { "\\<", "word", false },
        { "a\\/b", "a/b", true },
        { "\\\"", "say \"hi\"", true },
        { "[]a]", "]", true },
        { "[]a]", "a", true },
        { "[^]a]", "]a", false },
        { "[a\\]b]", "]", true },
        { "[[:alpha:]]+", "123abc", true },
        { "a{2}", "baab", true },
        { "a{2}", "bab", false },
        { "0.1", "0x1", true },
        { "", "anything", true },
    };
    for (const Case& c : cases) {
        auto compiled = command::Regex::compile(regex_source(std::string_view(c.awk)));
        ASSERT_TRUE(compiled) << c.awk << ": " << compiled.error();
        EXPECT_EQ(compiled->matches(c.text), c.matches) << c.awk << " on " << c.text;
    }
}

TEST(AwkRegex, StringEscapes)
{
    struct Case {
        std::u32string_view source; // the characters after the backslash
        // A std::string and not a C string, so that the row for a zero character keeps its length
        // of one.
        std::string text;
        std::size_t consumed;
    };
    // Up to three octal digits give a code point, written as UTF-8: 351 is 3*64 + 5*8 + 1 = 233,
    // the letter é. An unknown escape keeps its backslash. With nothing after the backslash the
    // result is the backslash itself and nothing is consumed.
    const Case cases[] = {
        { U"\"", "\"", 1 },
        { U"/", "/", 1 },
        { U"\\", "\\", 1 },
        { U"t", "\t", 1 },
        { U"v", "\v", 1 },
        { U"101", "A", 3 },
        { U"0", std::string(1, '\0'), 1 },
        { U"1234", "S", 3 },
        { U"351", "\xc3\xa9", 3 },
        { U"777", "\xc7\xbf", 3 },
        { U"7x", "\x07", 1 },
        { U"q", "\\q", 1 },
        { U"8", "\\8", 1 },
        { U"$", "\\$", 1 },
        { U"é", "\\\xc3\xa9", 1 },
        { U"", "\\", 0 },
    };
    for (const Case& c : cases) {
        Escape escape = string_escape(c.source, 0);
        EXPECT_EQ(escape.text, c.text) << utf8::from_u32(c.source);
        EXPECT_EQ(escape.consumed, c.consumed) << utf8::from_u32(c.source);
    }
}

} // namespace
} // namespace hv::commands::awk
