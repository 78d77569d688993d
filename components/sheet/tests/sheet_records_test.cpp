/*
 * Pins down the JSON form of sheets and of the charts, filters, conditional formats and pivots
 * they hold, then checks the cell map's column index. The record tests compare a built value with
 * its exact text, or pass a table of texts through round_trip, which gives the rewritten text when
 * reading succeeds and the reader's message when it fails, so one result column serves both.
 * Expected texts are in the writer's full form, while inputs may use shorter array forms or leave
 * members out. The index test makes thousands of pseudo-random changes to one map and compares the
 * index with a plain walk after each.
 */
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hv/json/testing.hpp"
#include "hv/sheet/sheet.hpp"
#include "support.hpp"

namespace hv::sheet {
namespace {

using json::testing::Case;
using testing::expect_bytes;
using testing::round_trip;

// The text of a default CellData, spliced between raw string pieces wherever a test needs a cell
// whose content doesn't matter.
const std::string empty_cell = R"({"input":{"Value":{"t":"empty"}},"value":{"t":"empty"}})";

// A sheet with nothing but a name still writes all nine members, and every shorter input below has
// to come back as that same full text.
TEST(SheetRecords, NewSheet)
{
    const std::string text = R"({"name":"Sheet1","cells":[],"col_widths":{},"freeze":[0,0],"filter":null,"charts":[],"merges":[],"conditional":[],"pivots":[]})";
    // The length is stated apart from the text, so an edit to the literal that changes its size
    // fails here even if the writer changed along with it.
    EXPECT_EQ(text.size(), 126u);
    expect_bytes(Sheet { .name = "Sheet1" }, text);
    EXPECT_EQ(round_trip<Sheet>(R"({"name":"Sheet1","cells":[]})"), text);
    // In array form the members go by position, and the array may stop after the two required
    // ones, name and cells.
    EXPECT_EQ(round_trip<Sheet>(R"(["Sheet1",[]])"), text);
    // An unknown member ("zoom") is skipped, and the members may come in any order; the output
    // returns to the declared order.
    EXPECT_EQ(round_trip<Sheet>(R"({"zoom":2,"filter":null,"cells":[],"name":"Sheet1"})"), text);
}

TEST(SheetRecords, WidthsFreezeMergesAndCellOrder)
{
    Sheet sheet { .name = "S" };
    // Given as 10 then 2 and expected as "2" then "10": the columns are ordered as numbers.
    // Ordered as text, "10" would come first.
    sheet.col_widths = { { 10, 80 }, { 2, 100 } };
    sheet.freeze = { 1, 0 };
    sheet.merges = { Range { { 0, 0 }, { 0, 1 } } };
    // Row 1 is put in before row 0, and with the smaller column, so the expected order (0,5),
    // (1,0) holds only if cells sort by row first and column second.
    sheet.cells[Cell { 1, 0 }] = CellData {};
    sheet.cells[Cell { 0, 5 }] = CellData {};
    // Cells are written as an array of [address, data] pairs because an address is a record and
    // can't be a JSON key; the column widths can use an object, with the column number as its key.
    const std::string text = R"({"name":"S","cells":[[{"row":0,"col":5},)" + empty_cell + R"(],[{"row":1,"col":0},)" + empty_cell
        + R"(]],"col_widths":{"2":100,"10":80},"freeze":[1,0],"filter":null,"charts":[],"merges":[{"start":{"row":0,"col":0},"end":{"row":0,"col":1}}],"conditional":[],"pivots":[]})";
    expect_bytes(sheet, text);
    auto read = from_text<Sheet>(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, sheet);

    // Pairs in any order; of two pairs for one address the last one wins.
    const std::string five = R"({"input":{"Value":{"t":"number","v":5}},"value":{"t":"empty"}})";
    // The address (1,0) comes twice, first empty and then holding 5, with (0,5) between them. Two
    // cells must remain, (0,5) first, and (1,0) must have the 5. The addresses use the short
    // [row,col] form.
    auto reordered = from_text<Sheet>(R"({"name":"S","cells":[[[1,0],)" + empty_cell + R"(],[[0,5],)" + empty_cell + R"(],[[1,0],)" + five + "]]}");
    ASSERT_TRUE(reordered);
    ASSERT_EQ(reordered->cells.size(), 2u);
    EXPECT_EQ(reordered->cells.begin()->first, (Cell { 0, 5 }));
    EXPECT_EQ(reordered->cells.at(Cell { 1, 0 }).input, Input(Value::number(5)));
}

TEST(SheetRecords, Reading)
{
    // Each row breaks one thing and expects the exact message. A member that may be missing need
    // not accept null: "freeze" and "charts" refuse it, though "filter" takes it. An array that is
    // too short is reported with the struct's name, one that is too long with the element count
    // alone.
    const Case cases[] = {
        { "no name", R"({"cells":[]})", "missing field `name`" },
        { "no cells", R"({"name":"S"})", "missing field `cells`" },
        { "duplicate freeze", R"({"name":"S","cells":[],"freeze":[0,0],"freeze":[0,0]})", "duplicate field `freeze`" },
        { "freeze null", R"({"name":"S","cells":[],"freeze":null})", "invalid type: null, expected a tuple of size 2" },
        { "empty array", "[]", "invalid length 0, expected struct Sheet with 9 elements" },
        { "name only", R"(["S"])", "invalid length 1, expected struct Sheet with 9 elements" },
        { "ten elements", R"(["S",[],{},[0,0],null,[],[],[],[],1])", "invalid length 10, expected 9 elements in sequence" },
        { "not a sheet", "3", "invalid type: integer `3`, expected struct Sheet" },
        { "cells not an array", R"({"name":"S","cells":{}})", "invalid type: map, expected a sequence" },
        { "short pair", R"({"name":"S","cells":[[[0,0]]]})", "invalid length 1, expected a tuple of size 2" },
        { "long pair", R"({"name":"S","cells":[[[0,0],)" + empty_cell + ",1]]}", "invalid length 3, expected 2 elements in sequence" },
        { "width fraction", R"({"name":"S","cells":[],"col_widths":{"2":1.5}})", "invalid type: floating point `1.5`, expected u32" },
        { "width key", R"({"name":"S","cells":[],"col_widths":{"B":10}})", R"(invalid type: string "B", expected u32)" },
        { "name not text", R"({"name":1,"cells":[]})", "invalid type: integer `1`, expected a string" },
        { "charts null", R"({"name":"S","cells":[],"charts":null})", "invalid type: null, expected a sequence" },
    };
    // The trace puts the row's name into a failure message, and EXPECT lets the remaining rows run
    // after a mismatch.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Sheet>(c.text), c.result);
    }
}

TEST(SheetRecords, ChartsAndFilter)
{
    // The last initialiser, {}, is the offsets; they are written as four zeros and not left out.
    Chart chart { ChartKind::Column, Range { { 0, 0 }, { 4, 1 } }, "Sales", Cell { 0, 3 }, 7, 15, {} };
    const std::string chart_text = R"({"kind":"Column","range":{"start":{"row":0,"col":0},"end":{"row":4,"col":1}},"title":"Sales",)"
                                   R"("anchor":{"row":0,"col":3},"cols":7,"rows":15,"offsets":[0,0,0,0]})";
    expect_bytes(chart, chart_text);
    EXPECT_EQ(round_trip<Chart>(chart_text), chart_text);

    // Columns and texts are both given out of order; the text must list column 1 before 2, and "a"
    // before "b" within column 1.
    AutoFilter filter { Range { { 0, 0 }, { 9, 2 } }, { { 2, { "x" } }, { 1, { "b", "a" } } } };
    const std::string filter_text = R"({"range":{"start":{"row":0,"col":0},"end":{"row":9,"col":2}},"hidden":{"1":["a","b"],"2":["x"]}})";
    expect_bytes(filter, filter_text);
    EXPECT_EQ(round_trip<AutoFilter>(filter_text), filter_text);

    // The corners are in short form here, so a row that reads successfully also shows them being
    // expanded to named rows and columns.
    const std::string range = R"({"start":[0,0],"end":[1,1]})";
    // The "no offsets" row also carries a "style" member that charts don't have, which must be
    // ignored. A count written 7.0 is refused although it is whole. "duplicate title" lacks kind
    // and range as well, yet the repeated member is what gets reported.
    const Case charts[] = {
        { "no offsets", R"({"kind":"Pie","range":)" + range + R"(,"title":"","anchor":[0,0],"cols":1,"rows":2,"style":1})",
            R"({"kind":"Pie","range":{"start":{"row":0,"col":0},"end":{"row":1,"col":1}},"title":"","anchor":{"row":0,"col":0},"cols":1,"rows":2,"offsets":[0,0,0,0]})" },
        { "six elements", R"(["Bar",)" + range + R"(,"t",[0,0],1,2])",
            R"({"kind":"Bar","range":{"start":{"row":0,"col":0},"end":{"row":1,"col":1}},"title":"t","anchor":{"row":0,"col":0},"cols":1,"rows":2,"offsets":[0,0,0,0]})" },
        { "no title", R"({"kind":"Pie","range":)" + range + R"(,"anchor":[0,0],"cols":1,"rows":2})", "missing field `title`" },
        { "no kind", R"({"range":)" + range + "}", "missing field `kind`" },
        { "kind lower case", R"({"kind":"column","range":)" + range + R"(,"title":"","anchor":[0,0],"cols":1,"rows":2})",
            "unknown variant `column`, expected one of `Column`, `Bar`, `Line`, `Pie`" },
        { "cols 7.0", R"({"kind":"Pie","range":)" + range + R"(,"title":"","anchor":[0,0],"cols":7.0,"rows":2})",
            "invalid type: floating point `7.0`, expected u32" },
        { "three offsets", R"({"kind":"Pie","range":)" + range + R"(,"title":"","anchor":[0,0],"cols":7,"rows":2,"offsets":[0,0,0]})",
            "invalid length 3, expected an array of length 4" },
        { "short array", R"(["Bar",)" + range + "]", "invalid length 2, expected struct Chart with 7 elements" },
        { "duplicate title", R"({"title":"","title":""})", "duplicate field `title`" },
    };
    for (const auto& c : charts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Chart>(c.text), c.result);
    }

    // Hidden texts form a set: "b","a","b" becomes "a","b". Columns 1, 10, 2 come back as 1, 2,
    // 10, and column 10 stays although its list is empty. A repeated column is no error, unlike a
    // repeated record member: the later list replaces the earlier one and is not merged with it.
    const Case filters[] = {
        { "repeated texts", R"({"range":)" + range + R"(,"hidden":{"1":["b","a","b"],"10":[],"2":["x"]}})",
            R"({"range":{"start":{"row":0,"col":0},"end":{"row":1,"col":1}},"hidden":{"1":["a","b"],"2":["x"],"10":[]}})" },
        { "repeated column", R"({"range":)" + range + R"(,"hidden":{"1":["a"],"1":["c"]}})",
            R"({"range":{"start":{"row":0,"col":0},"end":{"row":1,"col":1}},"hidden":{"1":["c"]}})" },
        { "no hidden", R"({"range":)" + range + "}", "missing field `hidden`" },
        { "hidden null", R"({"range":)" + range + R"(,"hidden":null})", "invalid type: null, expected a map" },
        { "column name", R"({"range":)" + range + R"(,"hidden":{"B":[]}})", R"(invalid type: string "B", expected u32)" },
        { "text not a string", R"({"range":)" + range + R"(,"hidden":{"1":[1]}})", "invalid type: integer `1`, expected a string" },
        { "one element", "[" + range + "]", "invalid length 1, expected struct AutoFilter with 2 elements" },
    };
    for (const auto& c : filters) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<AutoFilter>(c.text), c.result);
    }

    // This parser takes lower-case names, the opposite of the JSON reader, which accepts "Column"
    // and refuses "column". It doesn't trim spaces either, so the two are not interchangeable.
    EXPECT_EQ(parse_chart_kind("column"), ChartKind::Column);
    EXPECT_EQ(parse_chart_kind("pie"), ChartKind::Pie);
    EXPECT_EQ(parse_chart_kind("Column"), std::nullopt);
    EXPECT_EQ(parse_chart_kind(" bar"), std::nullopt);
    EXPECT_EQ(parse_chart_kind(""), std::nullopt);
}

TEST(SheetRecords, ConditionalFormats)
{
    using namespace conditional;
    // What an empty style object turns into once its defaults are filled in: flags false, colours
    // null.
    const std::string dxf = R"({"bold":false,"italic":false,"underline":false,"color":null,"fill":null})";
    // A rule is written as an object whose one key is the rule's kind, and a colour as a bare
    // array of three numbers.
    CondFormat greater { { Range { { 0, 0 }, { 9, 0 } } }, Rule { CellIs { CellOp::Greater, { "10" }, Dxf { .bold = true, .fill = Color { 1, 2, 3 } } } }, true };
    expect_bytes(greater, R"({"ranges":[{"start":{"row":0,"col":0},"end":{"row":9,"col":0}}],"rule":{"CellIs":{"op":"Greater","formulas":["10"],)"
                          R"("style":{"bold":true,"italic":false,"underline":false,"color":null,"fill":[1,2,3]}}},"stop_if_true":true})");

    // A member without its surrounding braces; the rows below add the braces and the rest of the
    // object.
    const std::string ranges = R"("ranges":[[[0,0],[1,1]]])";
    // Thresholds without a number are written as a bare name, so {"Max":null} comes back as "Max",
    // and threshold numbers are floating point, so 10 becomes 10.0. Rules carry data, so a bare
    // "Blanks" fails where a bare "Min" is accepted. In "array forms" the style [true] sets bold
    // and leaves the rest at their defaults.
    const Case cases[] = {
        { "defaults", R"({"ranges":[],"rule":{"Blanks":{"blanks":true,"style":{}}}})",
            R"({"ranges":[],"rule":{"Blanks":{"blanks":true,"style":)" + dxf + R"(}},"stop_if_true":false})" },
        { "icon set defaults", R"({"ranges":[],"rule":{"IconSet":{"set":"3Arrows","points":["Min",{"Num":10},{"Percent":50.5},{"Formula":"A1"},{"Max":null}]}}})",
            R"({"ranges":[],"rule":{"IconSet":{"set":"3Arrows","points":["Min",{"Num":10.0},{"Percent":50.5},{"Formula":"A1"},"Max"],"reverse":false,"show_value":true}},"stop_if_true":false})" },
        { "colour scale", R"({"ranges":[],"rule":{"ColorScale":{"stops":[[{"Percentile":90},[0,0,0]],["Max",[9,9,9]]]}}})",
            R"({"ranges":[],"rule":{"ColorScale":{"stops":[[{"Percentile":90.0},[0,0,0]],["Max",[9,9,9]]]}},"stop_if_true":false})" },
        { "array forms", R"([[],{"Top":[true,5,false,[true]]}])",
            R"({"ranges":[],"rule":{"Top":{"bottom":true,"rank":5,"percent":false,"style":{"bold":true,"italic":false,"underline":false,"color":null,"fill":null}}},"stop_if_true":false})" },
        { "every kind", R"({"ranges":[],"rule":{"DataBar":{"color":[1,1,1],"min":"Min","max":{"Percent":100}}}})",
            R"({"ranges":[],"rule":{"DataBar":{"color":[1,1,1],"min":"Min","max":{"Percent":100.0}}},"stop_if_true":false})" },
        { "no rule", "{" + ranges + "}", "missing field `rule`" },
        { "no ranges", R"({"rule":{"Blanks":{"blanks":true,"style":{}}}})", "missing field `ranges`" },
        { "rule bare", "{" + ranges + R"(,"rule":"Blanks"})", "invalid type: unit variant, expected struct variant" },
        { "rule case", "{" + ranges + R"(,"rule":{"cellIs":{}}})",
            "unknown variant `cellIs`, expected one of `CellIs`, `Text`, `Dates`, `Duplicates`, `Top`, `Average`, `Blanks`, `Errors`, "
            "`Expression`, `DataBar`, `ColorScale`, `IconSet`" },
        { "stop of three", "{" + ranges + R"(,"rule":{"ColorScale":{"stops":[["Min",[0,0,0],1]]}}})", "invalid length 3, expected 2 elements in sequence" },
        { "rank negative", "{" + ranges + R"(,"rule":{"Top":{"bottom":false,"rank":-1,"percent":false,"style":{}}}})",
            "invalid value: integer `-1`, expected u32" },
        { "threshold null", "{" + ranges + R"(,"rule":{"DataBar":{"color":[0,0,0],"min":{"Num":null},"max":"Max"}}})",
            "invalid type: null, expected f64" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<CondFormat>(c.text), c.result);
    }

    // Thresholds compare as numbers.
    EXPECT_EQ(Cfvo { Cfvo::Num { 0.0 } }, Cfvo { Cfvo::Num { -0.0 } });
    // NaN differs even from itself, and the zeros above are equal despite their signs; a
    // comparison of the bytes would get both lines wrong.
    EXPECT_NE(Cfvo { Cfvo::Num { std::nan("") } }, Cfvo { Cfvo::Num { std::nan("") } });
}

TEST(SheetRecords, Pivots)
{
    using namespace pivot;
    // "b" and "B" are separate hidden texts, and the expected order "B","a","b" puts capitals
    // first, as plain byte order does. Column 10 is again given before column 2.
    Pivot table { .name = "DataPilot1", .source_sheet = "Data", .source = Range { { 0, 0 }, { 9, 3 } }, .at = Cell { 0, 6 },
        .rows = { 0 }, .cols = {}, .values = { { 2, Agg::Sum } }, .filters = {}, .hidden = { { 10, { "b", "B", "a" } }, { 2, { "x" } } },
        .style = PivotStyle::Calc, .automatic = false, .extent = std::nullopt };
    const std::string text = R"({"name":"DataPilot1","source_sheet":"Data","source":{"start":{"row":0,"col":0},"end":{"row":9,"col":3}},)"
                             R"("at":{"row":0,"col":6},"rows":[0],"cols":[],"values":[[2,"Sum"]],"filters":[],"hidden":{"2":["x"],"10":["B","a","b"]},)"
                             R"("style":"Calc","auto":false,"extent":null})";
    expect_bytes(table, text);
    auto read = from_text<Pivot>(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, table);

    // The shortest array accepted, ending after the eight required members. Column 1 is summarised
    // twice, and both entries must survive in their order.
    const std::string eight = R"(["P","S",[[0,0],[1,1]],[0,0],[],[],[[1,"Average"],[1,"Max"]],[]])";
    // The style may be given as an object with the name as its key and null as the value, but is
    // written as the bare name. Left out, it becomes "Excel". Seven elements are too few and
    // thirteen too many.
    const Case cases[] = {
        { "eight elements", eight,
            R"({"name":"P","source_sheet":"S","source":{"start":{"row":0,"col":0},"end":{"row":1,"col":1}},"at":{"row":0,"col":0},"rows":[],"cols":[],)"
            R"("values":[[1,"Average"],[1,"Max"]],"filters":[],"hidden":{},"style":"Excel","auto":false,"extent":null})" },
        { "style object", R"({"name":"P","source_sheet":"S","source":[[0,0],[1,1]],"at":[0,0],"rows":[],"cols":[],"values":[],"filters":[],"style":{"Sheets":null}})",
            R"({"name":"P","source_sheet":"S","source":{"start":{"row":0,"col":0},"end":{"row":1,"col":1}},"at":{"row":0,"col":0},"rows":[],"cols":[],)"
            R"("values":[],"filters":[],"hidden":{},"style":"Sheets","auto":false,"extent":null})" },
        { "no filters", R"({"name":"P","source_sheet":"S","source":[[0,0],[1,1]],"at":[0,0],"rows":[],"cols":[],"values":[]})", "missing field `filters`" },
        { "style case", R"({"name":"P","source_sheet":"S","source":[[0,0],[1,1]],"at":[0,0],"rows":[],"cols":[],"values":[],"filters":[],"style":"calc"})",
            "unknown variant `calc`, expected one of `Excel`, `Calc`, `Sheets`" },
        { "value of one", R"(["P","S",[[0,0],[1,1]],[0,0],[],[],[[1]],[]])", "invalid length 1, expected a tuple of size 2" },
        { "thirteen", R"(["P","S",[[0,0],[1,1]],[0,0],[],[],[],[],{},"Excel",false,null,1])", "invalid length 13, expected 12 elements in sequence" },
        { "seven", R"(["P","S",[[0,0],[1,1]],[0,0],[],[],[]])", "invalid length 7, expected struct Pivot with 12 elements" },
        { "not a pivot", "true", "invalid type: boolean `true`, expected struct Pivot" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Pivot>(c.text), c.result);
    }
}

// The column index against a walk of the map: every column's entries, in row order,
// pointing at the map's own data.
void expect_index_matches(const CellMap& cells, const std::string& step)
{
    // The map runs by row and then column, so each column's list here comes out in ascending rows.
    // Addresses of the data are kept, not copies, so an index entry pointing into another map
    // fails even if the values are equal.
    std::map<std::uint32_t, std::vector<std::pair<std::uint32_t, const CellData*>>> walked;
    for (const auto& [cell, data] : cells)
        walked[cell.col].emplace_back(cell.row, &data);
    // Covers the six columns the test draws from. A column without cells gets an empty list from
    // walked[col], so the index must give nothing for it.
    for (std::uint32_t col = 0; col < 6; ++col) {
        auto got = cells.column(col, 0, UINT32_MAX);
        std::vector<std::pair<std::uint32_t, const CellData*>> want = walked[col];
        // A failed ASSERT leaves this helper but not the test that called it, so later steps still
        // run and report.
        ASSERT_EQ(std::vector(got.begin(), got.end()), want) << step << ", column " << col;
        // A row window holds the entries of those rows only.
        auto window = cells.column(col, 2, 4);
        // Both window bounds are inclusive: 2 to 4 keeps rows 2, 3 and 4, which the message counts
        // from one as 3 to 5. The list is trimmed in place, so the full comparison has to come
        // first.
        std::erase_if(want, [](const auto& entry) { return entry.first < 2 || entry.first > 4; });
        ASSERT_EQ(std::vector(window.begin(), window.end()), want) << step << ", rows 3 to 5 of column " << col;
    }
}

TEST(SheetCells, ColumnIndexFollowsEveryChange)
{
    CellMap cells;
    // The index is read once before the loop, so the changes that follow act on a map whose index
    // has already been used.
    cells[Cell {3, 1}].value = Value::number(1);
    expect_index_matches(cells, "built");
    // A fixed seed makes every run repeat the same steps, so a failing step number can be
    // reproduced. It must not be zero, since the shifts and xors would then give zero forever.
    std::uint64_t z = 0x9E3779B97F4A7C15ULL;
    for (int step = 0; step < 3000; ++step) {
        z ^= z << 13;
        z ^= z >> 7;
        z ^= z << 17;
        // Seven rows by six columns make just 42 addresses, so draws often hit a cell that exists,
        // and overwriting and erasing are exercised as well as inserting. The column limit must
        // agree with the one in expect_index_matches.
        Cell cell {std::uint32_t(z % 7), std::uint32_t((z >> 8) % 6)};
        CellData data;
        data.value = Value::number(double(step));
        switch ((z >> 16) % 9) {
        case 0: cells[cell].value = data.value; break;
        case 1: cells.insert_or_assign(cell, data); break;
        // The hint is the first cell not before the address, which is the cell itself when the
        // address is already taken, so this covers both replacing and inserting.
        case 2: cells.insert_or_assign(cells.lower_bound(cell), cell, data); break;
        case 3: cells.erase(cell); break;
        case 4:
            // Erasing through an iterator needs a real element, hence the test against end(); the
            // erase by address above also runs for addresses that hold no cell.
            if (auto found = cells.find(cell); found != cells.end())
                cells.erase(found);
            break;
        // The copy's index must point at the copy's own data. It is then assigned back and
        // destroyed at the end of the block, so the check after the switch would show entries
        // still pointing into it.
        case 5: {
            CellMap copy(cells);
            expect_index_matches(copy, "a copy at step " + std::to_string(step));
            cells = copy;
            break;
        }
        // Moves out and back in, so the index has to travel with the cells through both move
        // construction and move assignment.
        case 6: {
            CellMap moved(std::move(cells));
            cells = std::move(moved);
            break;
        }
        case 7:
            // Clears on about one in twenty of these draws, some 17 times in 3000 steps; clearing
            // on each would keep the map nearly empty and the other cases would have little to
            // work on.
            if ((z >> 24) % 20 == 0)
                cells.clear();
            break;
        // Takes the map through text and back, so the next steps work on cells the reader built.
        // The sheet is there because the cells are written as one of its members.
        default: {
            Sheet sheet {.name = "S"};
            sheet.cells = cells;
            expect_index_matches(sheet.cells, "before reading");
            auto read = from_text<Sheet>(to_text(sheet));
            // Stops the test when reading fails, as there would be no sheet to take the cells
            // from.
            ASSERT_TRUE(read);
            cells = std::move(read->cells);
            break;
        }
        }
        // Runs after every step, including those that changed nothing, so a failure names the
        // first step that broke the index.
        expect_index_matches(cells, "step " + std::to_string(step));
    }
}

} // namespace
} // namespace hv::sheet
