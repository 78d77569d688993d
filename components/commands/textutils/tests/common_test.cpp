/*
 * Checks the helpers that the text utilities share: reading counts, gathering operands, cutting
 * lines and fields, resolving escapes and quoting words. Most tests walk a table of cases under
 * SCOPED_TRACE, so a failure names the input behind it. Helpers that work on text alone are called
 * directly, while the gathering of operands runs against a fixture with a small file tree.
 * GoogleTest builds that fixture anew for each test, so a file added by one test is not there in
 * the next. Error messages are compared whole, and a change of wording fails here.
 */
#include "hv/commands/textutils/common.hpp"

#include <gtest/gtest.h>

#include "hv/command/testing/machine.hpp"

namespace hv::commands::textutils {
namespace {

using command::testing::machine;
using command::testing::put_file;

TEST(Count, AcceptsDecimalCounts)
{
    struct Case {
        std::string_view text;
        std::uint64_t value;
    };
    // A plus sign and leading zeros are allowed, and the last case is 2^64 - 1, the largest value
    // the result can hold.
    const Case cases[] = {
        { "5", 5 },
        { "+5", 5 },
        { "007", 7 },
        { "0", 0 },
        { "+0", 0 },
        { "18446744073709551615", 18446744073709551615u },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto value = textutils::count("head", "lines", c.text);
        ASSERT_TRUE(value.has_value()) << value.error().message;
        EXPECT_EQ(*value, c.value);
    }
}

TEST(Count, RefusesAnythingElseQuotingItUnchanged)
{
    // Blanks around the digits, exponents, hexadecimal and digits outside ASCII are all refused.
    // 18446744073709551616 is one more than the largest value and must fail instead of wrapping to
    // 0.
    const std::string_view texts[] = { "", "+", "-", "-3", "++5", " 5", "5 ", "1e3", "0x10", "5a", "٣",
        "18446744073709551616", "99999999999999999999999" };
    for (auto text : texts) {
        SCOPED_TRACE(text);
        auto value = textutils::count("head", "lines", text);
        ASSERT_FALSE(value.has_value());
        EXPECT_EQ(value.error().message,
            "head: invalid number of lines: '" + std::string(text) + "'\nUsage: head [OPTION]... [FILE]...");
        EXPECT_EQ(value.error().code, 2);
        EXPECT_TRUE(value.error().stdout_text.empty());
    }
}

TEST(Count, EndsWithTheCommandsOwnUsageLine)
{
    // The first argument chooses the usage line, and the second goes into the message as it
    // stands, even where "number of tab size" reads oddly.
    auto split = textutils::count("split", "lines", "abc");
    ASSERT_FALSE(split.has_value());
    EXPECT_EQ(split.error().message,
        "split: invalid number of lines: 'abc'\nUsage: split [OPTION]... [FILE [PREFIX]]");
    auto unexpand = textutils::count("unexpand", "tab size", "x");
    ASSERT_FALSE(unexpand.has_value());
    EXPECT_EQ(unexpand.error().message,
        "unexpand: invalid number of tab size: 'x'\nUsage: expand [OPTION]... [FILE]...");
}

// A machine with readable, unreadable and badly encoded files, on which `gather` calls `sources`
// in the name of wc.
class Sources : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)computer.vfs.mkdir_all("/home/ana/docs", "ana", 0);
        put_file(computer, "/home/ana/a", "alpha\n");
        put_file(computer, "/home/ana/docs/b", "beta");
        // Mode 0200 grants writing alone, so reading is refused even to the owner.
        put_file(computer, "/home/ana/secret", "s", 0200);
        // The literal is split because a hexadecimal escape takes every hex digit after it, and
        // "b" is one. The byte 0xFF is not valid UTF-8 and is expected back as U+FFFD.
        put_file(computer, "/home/ana/broken", "a\xff" "b");
    }

    std::expected<std::vector<Source>, Fail> gather(std::vector<std::string> operands,
        std::string_view input = "in\n")
    {
        return sources(computer, "wc", operands, input);
    }

    Computer computer = machine();
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Turns sources into plain pairs of strings, which GoogleTest can compare with the table and print
// when they differ.
Pairs pairs_of(const std::vector<Source>& gathered)
{
    Pairs out;
    for (const auto& source : gathered)
        out.emplace_back(source.name, source.text);
    return out;
}

TEST_F(Sources, ReadsOperandsInOrder)
{
    struct Case {
        std::vector<std::string> operands;
        Pairs expected;
    };
    // No operand at all means standard input, named "-". A second "-" gets the same text again
    // instead of an empty rest, and names stay as they were typed.
    const Case cases[] = {
        { {}, { { "-", "in\n" } } },
        { { "-", "-" }, { { "-", "in\n" }, { "-", "in\n" } } },
        { { "docs/b", "-", "a" }, { { "docs/b", "beta" }, { "-", "in\n" }, { "a", "alpha\n" } } },
        { { "/home/ana/a", "./docs/../a" }, { { "/home/ana/a", "alpha\n" }, { "./docs/../a", "alpha\n" } } },
        { { "broken" }, { { "broken", "a\xEF\xBF\xBD" "b" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.operands));
        auto gathered = gather(c.operands);
        ASSERT_TRUE(gathered.has_value()) << gathered.error().message;
        EXPECT_EQ(pairs_of(*gathered), c.expected);
    }
}

TEST_F(Sources, FirstUnreadableOperandEndsTheGathering)
{
    struct Case {
        std::vector<std::string> operands;
        std::string message;
    };
    // The first two cases hold the same bad operands in opposite order, which shows that the
    // earlier one is reported.
    const Case cases[] = {
        { { "a", "missing", "secret" }, "wc: missing: No such file or directory" },
        { { "a", "secret", "missing" }, "wc: secret: Permission denied" },
        { { "docs" }, "wc: docs: Is a directory" },
        { { "-", "docs/" }, "wc: docs/: Is a directory" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto gathered = gather(c.operands);
        ASSERT_FALSE(gathered.has_value());
        EXPECT_EQ(gathered.error().message, c.message);
        EXPECT_EQ(gathered.error().code, 1);
    }
}

TEST_F(Sources, RepeatedFilesPastTheLargestSizeAreRefused)
{
    // 1025 copies of a 256 KiB file pass the 256 MiB this world holds.
    put_file(computer, "/home/ana/big", std::string(256 * 1024, 'x'));
    // The size is summed over operands, not over distinct files. 1024 * 262144 bytes is exactly
    // 268435456, which the last line accepts, so one more copy passes the limit.
    std::vector<std::string> operands(1025, "big");
    auto gathered = gather(operands);
    ASSERT_FALSE(gathered.has_value());
    EXPECT_EQ(gathered.error().message, "wc: output too large (this world holds at most 268435456 bytes)");
    EXPECT_TRUE(gather(std::vector<std::string>(1024, "big")).has_value());
}

TEST(LinesOf, CutsAtLineFeedsAfterDroppingTheLastOne)
{
    struct Case {
        std::string_view text;
        std::vector<std::string_view> lines;
    };
    // Empty text has no lines, while a lone line feed is one empty line. A carriage return is an
    // ordinary character and stays in its line.
    const Case cases[] = {
        { "", {} },
        { "\n", { "" } },
        { "a\n", { "a" } },
        { "a", { "a" } },
        { "a\n\nb", { "a", "", "b" } },
        { "a\n\n", { "a", "" } },
        { "a\r\nb", { "a\r", "b" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lines_of(c.text), c.lines);
    }
    // Every line gets a line feed, the last included, so text without a final one does not come
    // back unchanged from lines_of and joined.
    EXPECT_EQ(joined(std::vector<std::string> { "a", "b" }), "a\nb\n");
    EXPECT_EQ(joined(std::vector<std::string> { "" }), "\n");
    EXPECT_EQ(joined(std::vector<std::string> {}), "");
}

TEST(FieldBounds, SplitsBySeparatorOrBlanks)
{
    using Bounds = std::vector<std::pair<std::size_t, std::size_t>>;
    struct Case {
        std::string_view line;
        std::optional<char32_t> separator;
        Bounds fields;
    };
    // Bounds are byte offsets, the end excluded. With a separator, its bytes belong to no field:
    // the two-byte é puts "y" at 3 to 4. Without one, blanks go with the field after them, so "
    // ab cd  " splits at 4 and 7, and the blanks at the end form a field of their own. An empty
    // line has one empty field in the first mode and none in the second.
    const Case cases[] = {
        { "a:b::", U':', { { 0, 1 }, { 2, 3 }, { 4, 4 }, { 5, 5 } } },
        { "", U':', { { 0, 0 } } },
        { "x\xC3\xA9y\xC3\xA9", U'\u00E9', { { 0, 1 }, { 3, 4 }, { 6, 6 } } },
        { "  ab cd  ", std::nullopt, { { 0, 4 }, { 4, 7 }, { 7, 9 } } },
        { "", std::nullopt, {} },
        { "   ", std::nullopt, { { 0, 3 } } },
        { "a\tb", std::nullopt, { { 0, 1 }, { 1, 3 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(field_bounds(c.line, c.separator), c.fields);
    }
}

TEST(AdvanceChars, StepsOverWholeCharactersAndStopsAtTheEnd)
{
    // Takes a byte offset and a number of characters, and returns a byte offset: é moves it by 2
    // and the emoji by 4. Asking for five characters where two remain stops at the end, 3.
    EXPECT_EQ(advance_chars("\xC3\xA9" "1", 0, 1), 2u);
    EXPECT_EQ(advance_chars("\xC3\xA9" "1", 0, 5), 3u);
    EXPECT_EQ(advance_chars("abc", 1, 0), 1u);
    EXPECT_EQ(advance_chars("a\xF0\x9F\x98\x80" "b", 1, 1), 5u);
}

TEST(Unescape, ResolvesTheNineEscapesOnly)
{
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    // A backslash pair is used up together, so the n after it stays a letter. "\012" is a NUL
    // followed by "12" and not an octal number; its expected text needs the length 3, since a
    // plain literal would end at the NUL.
    const Case cases[] = {
        { "\\t", "\t" },
        { "a\\", "a\\" },
        { "\\q", "\\q" },
        { "\\\\n", "\\n" },
        { "\\012", std::string_view("\0" "12", 3) },
        { "\\a\\b\\f\\n\\r\\v", "\a\b\f\n\r\v" },
        { "\\x41\\,", "\\x41\\," },
        { "\\\\\\", "\\\\" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(unescape(c.text), c.expected);
    }
}

TEST(Quote, LeavesPlainWordsAndQuotesTheRest)
{
    struct Case {
        std::string_view word;
        std::string_view quoted;
    };
    // A single quote cannot stand inside single quotes, so the word closes them, adds an escaped
    // quote and opens them again. The empty word becomes '' because it would otherwise vanish from
    // the line.
    const Case cases[] = {
        { "file.txt", "file.txt" },
        { "a-b_c/d=e:f,g+h@i", "a-b_c/d=e:f,g+h@i" },
        { "x y", "'x y'" },
        { "", "''" },
        { "it's", "'it'\\''s'" },
        { "$HOME", "'$HOME'" },
        { "50%", "'50%'" },
        { "\xC3\xA9", "'\xC3\xA9'" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(quote(c.word), c.quoted);
    }
}

} // namespace
} // namespace hv::commands::textutils
