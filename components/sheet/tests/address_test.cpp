/*
 * Pins the conversions between A1 text and zero-based rows and columns, then range iteration and
 * the JSON forms of cells and ranges. The tests are mostly tables that pair an input with its
 * expected result, where nullopt or an error message stands for a refusal. The sheet limits of
 * 1,048,576 rows and 16,384 columns recur throughout as the edge between accepted and refused
 * text.
 */
#include <gtest/gtest.h>

#include "hv/json/testing.hpp"
#include "hv/sheet/address.hpp"
#include "support.hpp"

namespace hv::sheet {
namespace {

TEST(Address, ColumnLetters)
{
    // Letters count without a zero digit, so AA follows Z: ZZ is 26*26 + 26 - 1 = 701. XFD is
    // 24*676 + 6*26 + 4 - 1 = 16383, the last column. Naming goes on past it to XFE, but
    // column_index refuses XFE.
    const std::pair<std::uint32_t, const char*> names[] = {
        { 0, "A" }, { 25, "Z" }, { 26, "AA" }, { 701, "ZZ" }, { 702, "AAA" }, { 16383, "XFD" }, { 16384, "XFE" },
    };
    for (auto [col, name] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(address::column_name(col), name);
    }
    EXPECT_EQ(address::column_index("xfd"), 16383u);
    EXPECT_EQ(address::column_index("a"), 0u);
    EXPECT_EQ(address::column_index("XFE"), std::nullopt);
    EXPECT_EQ(address::column_index("AAAA"), std::nullopt);
    EXPECT_EQ(address::column_index(""), std::nullopt);
    EXPECT_EQ(address::column_index("A1"), std::nullopt);
}

TEST(Address, CellRefParse)
{
    EXPECT_EQ(CellRef::parse("$a$1"), (CellRef { 0, 0, true, true }));
    // The flags follow the row, column order of the indices: in B$3 the dollar belongs to the row,
    // so the third member is true and the fourth false.
    EXPECT_EQ(CellRef::parse("B$3"), (CellRef { 2, 1, true, false }));
    EXPECT_EQ(CellRef::parse("A1048576"), (CellRef { 1048575, 0, false, false }));
    for (const char* bad : { "A1048577", "A0", "A01", "XFE1", "A1 ", "1A", "A", "$", "A$", "AAAA1", "A99999999999" }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(CellRef::parse(bad), std::nullopt);
    }
    EXPECT_EQ((CellRef { 2, 1, true, true }).a1(), "$B$3");
    EXPECT_EQ((CellRef { 2, 1, false, true }).a1(), "$B3");
}

TEST(Address, RangeParse)
{
    struct Case {
        const char* text;
        std::optional<Range> range;
    };
    // Corners come back sorted, so B3:A1 covers rows 0 to 2 and columns 0 to 1. Whole columns and
    // rows are filled out to the sheet's limits. Both ends must be of the same kind, hence the
    // refusal of A1:B and A:1.
    const Case cases[] = {
        { "B3:A1", Range { { 0, 0 }, { 2, 1 } } },
        { "$C:$A", Range { { 0, 0 }, { 1048575, 2 } } },
        { "3:1", Range { { 0, 0 }, { 2, 16383 } } },
        { "+3:1", Range { { 0, 0 }, { 2, 16383 } } },
        { "-3:1", std::nullopt },
        { "A1", Range { { 0, 0 }, { 0, 0 } } },
        { "A$1:$B2", Range { { 0, 0 }, { 1, 1 } } },
        { "A1:B", std::nullopt },
        { "A:1", std::nullopt },
        { "A1:B2:C3", std::nullopt },
        { "Sheet1!A1", std::nullopt },
        { "0:1", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Range::parse(c.text), c.range);
    }
    EXPECT_EQ((Range { { 6, 2 }, { 6, 2 } }).a1(), "C7");
    // Writing does not sort the corners as parsing does, so a reversed range keeps its order in
    // text.
    EXPECT_EQ((Range { { 2, 1 }, { 0, 0 } }).a1(), "B3:A1");
}

TEST(Address, RangeCells)
{
    std::vector<std::string> names;
    for (Cell cell : (Range { { 0, 0 }, { 1, 1 } }).cells())
        names.push_back(cell.a1());
    EXPECT_EQ(names, (std::vector<std::string> { "A1", "B1", "A2", "B2" }));
    // A reversed range yields no cells rather than being sorted first.
    auto reversed = (Range { { 2, 1 }, { 0, 0 } }).cells();
    EXPECT_EQ(reversed.begin(), reversed.end());
    // With both indices at the largest 32-bit value, an iterator that simply incremented and
    // compared would wrap round and not stop after this one cell.
    auto last = (Range { { 4294967295u, 4294967295u }, { 4294967295u, 4294967295u } }).cells();
    EXPECT_EQ(std::distance(last.begin(), last.end()), 1);
}

TEST(Address, JsonForm)
{
    // The third text is either the JSON written back or the error message. Array input is accepted
    // but comes back as an object, and unknown keys disappear.
    const json::testing::Case cases[] = {
        { "cell", R"({"row":4,"col":1})", R"({"row":4,"col":1})" },
        { "other order, extra key", R"({"col":1,"x":0,"row":4})", R"({"row":4,"col":1})" },
        { "array", "[4,1]", R"({"row":4,"col":1})" },
        { "missing col", R"({"row":4})", "missing field `col`" },
        { "duplicate", R"({"row":4,"row":5,"col":1})", "duplicate field `row`" },
        { "long array", "[4,1,2]", "invalid length 3, expected 2 elements in sequence" },
        { "short array", "[4]", "invalid length 1, expected struct Cell with 2 elements" },
        { "not a cell", R"("A1")", R"(invalid type: string "A1", expected struct Cell)" },
        { "negative", "[-1,0]", "invalid value: integer `-1`, expected u32" },
        { "too large", "[4294967296,0]", "invalid value: integer `4294967296`, expected u32" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testing::round_trip<Cell>(c.text), c.result);
    }
    EXPECT_EQ(testing::round_trip<Range>(R"({"end":[9,1],"start":{"row":0,"col":0}})"),
        R"({"start":{"row":0,"col":0},"end":{"row":9,"col":1}})");
    EXPECT_EQ(testing::round_trip<Range>("[[0,0]]"), "invalid length 1, expected struct Range with 2 elements");
}

} // namespace
} // namespace hv::sheet
