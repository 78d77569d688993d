/*
 * Checks a CSV parser and its quoting counterpart on small literal inputs. Parsing takes the
 * separator as one code point, quoting takes it as a string.
 */
#include <gtest/gtest.h>

#include "hv/sql/csv.hpp"

namespace hv::sql::csv {
namespace {

TEST(CsvParse, SplitsRowsAndFields)
{
    struct Case {
        std::string_view text;
        char32_t separator;
        Rows rows;
    };
    // A final line break ends its row without opening another, a blank line is a row with one
    // empty field, and a quote in mid-field is plain text.
    const Case cases[] = {
        { "a,b\n", ',', { { "a", "b" } } },
        { "a,b", ',', { { "a", "b" } } },
        { "\n", ',', { { "" } } },
        { "a\n\nb\n", ',', { { "a" }, { "" }, { "b" } } },
        { "a,\n", ',', { { "a", "" } } },
        { "\"x\"\"y\"\n", ',', { { "x\"y" } } },
        { "\"a,b\nc\",d\r\n", ',', { { "a,b\nc", "d" } } },
        { "a\rb\r", ',', { { "a\rb\r" } } },
        { "x\"y,\"q\"z\"\n", ',', { { "x\"y", "qz\"" } } },
        { "\"open", ',', { { "open" } } },
        { "a|b,c", '|', { { "a", "b,c" } } },
        { "a\xE2\x90\x9F" "b", 0x241F, { { "a", "b" } } },
        { "", ',', {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.text, c.separator), c.rows) << c.text;
}

TEST(CsvQuote, QuotesOnlyWhenNeeded)
{
    EXPECT_EQ(quote("a,b", ","), "\"a,b\"");
    EXPECT_EQ(quote("say \"hi\"", ","), "\"say \"\"hi\"\"\"");
    // A tab forces quotes even though the separator is a comma.
    EXPECT_EQ(quote("a\tb", ","), "\"a\tb\"");
    EXPECT_EQ(quote("a\nb", ","), "\"a\nb\"");
    EXPECT_EQ(quote("plain", ","), "plain");
    EXPECT_EQ(quote("a,b", "\t"), "a,b");
}

} // namespace
} // namespace hv::sql::csv
