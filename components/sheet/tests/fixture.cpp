/*
 * Builds a workbook and a clipboard entry from literals alone, with no clock or random source, so
 * each call yields the same data. Formula texts pass through the real parser, while the cached
 * values beside them are written by hand and nothing is calculated. The two sheets that hold cells
 * refer to each other by name, and the names, filter, charts and pivots point at fixed positions
 * in the Data sheet. Moving a row there therefore means updating those ranges as well.
 */
#include "fixture.hpp"

#include "hv/base/assert.hpp"
#include "hv/sheet/parser.hpp"

namespace hv::sheet::testing {

namespace {

// Takes the text with its leading equals sign. The check stands before the dereference because a
// failed parse leaves no formula to move out.
Input formula(std::string_view text)
{
    auto parsed = parser::parse(text);
    HV_ASSERT(parsed.has_value(), "a fixture formula that does not parse");
    return Input(std::move(*parsed));
}

// Makes a cell whose input and cached value are the same.
CellData constant(Value value, Style style = {})
{
    // The copy has to come first: the braces are evaluated left to right, so value is already
    // moved from when the second member is filled.
    Value copy = value;
    return CellData { Input(std::move(value)), std::move(copy), std::move(style) };
}

// Cells are zero-based, row then column, so the units in rows 1 to 12 of column 2 are C2:C13 in
// formula text. Row 0 holds the headings, rows 13 and 14 the odd values, and column 5 the formulas
// from row 16 down.
Sheet data_sheet()
{
    Sheet sheet { .name = "Data" };
    Style heading { .format = "General", .bold = true, .align = Align::Center, .fill = Color { 200, 220, 255 } };
    heading.borders.bottom = Edge { Line::Medium, Color { 0, 0, 0 } };
    Style money { .format = "#,##0.00", .italic = true, .underline = true, .align = Align::Right, .color = Color { 128, 0, 0 } };
    // Each edge has its own line kind and colour and the last is absent, so two sides that get
    // swapped no longer compare equal.
    money.borders = Borders { Edge { Line::Hair, { 1, 2, 3 } }, Edge { Line::SlantDashDot, { 4, 5, 6 } }, Edge { Line::Double, { 7, 8, 9 } }, std::nullopt };

    const char* headings[] = { "Region", "Product", "Units", "Price" };
    for (std::uint32_t col = 0; col < 4; ++col)
        sheet.cells[Cell { 0, col }] = constant(Value::text(headings[col]), heading);
    const char* regions[] = { "East", "West", "east", "North \"N\"" };
    for (std::uint32_t row = 1; row <= 12; ++row) {
        // Row 1 starts at index 1, "West", and "East" first comes at row 4. "East" and "east" both
        // occur, so case matters in this column.
        sheet.cells[Cell { row, 0 }] = constant(Value::text(regions[row % 4]));
        sheet.cells[Cell { row, 1 }] = constant(Value::text(row % 2 ? "Widget\tα" : "Gadget ✓\n"));
        // Runs from -3.5 in row 1 through exactly 0 in row 2 to 35 in row 12, giving both signs
        // and zero.
        sheet.cells[Cell { row, 2 }] = constant(Value::number(row * 3.5 - 7));
        sheet.cells[Cell { row, 3 }] = constant(Value::number(1.0 / row), money);
    }
    // Row 13 lies just below the ranges of the filter, charts and pivots, which end at row 12,
    // though a whole-column reference such as C:C still takes it in.
    sheet.cells[Cell { 13, 0 }] = constant(Value::boolean(true));
    sheet.cells[Cell { 13, 1 }] = constant(Value::error(ErrorKind::Div0));
    sheet.cells[Cell { 13, 2 }] = constant(Value::number(1e16));
    sheet.cells[Cell { 13, 3 }] = constant(Value::number(0.0000015));
    // An empty value with a style: the cell exists only to carry its format.
    sheet.cells[Cell { 14, 0 }] = constant(Value(), Style { .format = "0%" });

    const char* formulas[] = {
        "=SUM(C2:C13)*2",
        "=IF(A2=\"East\",C2^2,-C2%)",
        "='My Sheet'!$B$2+Total",
        "=AVERAGE(C:C)+COUNT(2:$3)",
        "={1,-2.5;\"a\",TRUE}",
        "=1234567890123456+0.30000000000000004",
        "=IFERROR(1/0,#N/A)&\"say \"\"hi\"\"\"",
        "=((1+2))*3<>4",
        "=Data!A1:B2",
        "=F(,)+_xlfn.STDEV.S(1,)",
        "=-(-(+1))",
        "=1E+300*1e-9",
    };
    std::uint32_t row = 16;
    for (const char* text : formulas)
        sheet.cells[Cell { row++, 5 }] = CellData { formula(text), Value::number(row), Style {} };
    sheet.cells[Cell { row, 5 }] = CellData { formula("=1/0"), Value::error(ErrorKind::Div0), money };

    sheet.col_widths = { { 0, 120 }, { 2, 80 }, { 10, 1200 } };
    sheet.freeze = { 1, 2 };
    sheet.filter = AutoFilter { Range { { 0, 0 }, { 12, 3 } }, { { 0, { "West", "east" } }, { 3, {} } } };
    sheet.charts = {
        Chart { ChartKind::Column, Range { { 0, 2 }, { 12, 3 } }, "Units \"and\" price", Cell { 0, 6 }, 7, 15, {} },
        Chart { ChartKind::Pie, Range { { 1, 2 }, { 5, 2 } }, "", Cell { 20, 6 }, 5, 10, ChartOffsets { 1, 2, 3, 4 } },
    };
    sheet.merges = { Range { { 15, 0 }, { 15, 3 } }, Range { { 30, 0 }, { 31, 1 } } };

    using namespace conditional;
    Dxf red { .bold = true, .color = Color { 255, 0, 0 } };
    Dxf fill { .italic = true, .underline = true, .fill = Color { 0, 255, 0 } };
    Range units { { 1, 2 }, { 12, 2 } };
    // Formula texts inside rules are plain strings and come both with a leading equals sign
    // ("=C1*2") and without one ("MOD(ROW(),2)=0"). Only the second entry has two ranges and a
    // true last flag.
    sheet.conditional = {
        CondFormat { { units }, Rule { CellIs { CellOp::Between, { "1", "=C1*2" }, red } }, false },
        CondFormat { { units, Range { { 1, 3 }, { 12, 3 } } }, Rule { Text { TextOp::BeginsWith, "We\"st", fill } }, true },
        CondFormat { { units }, Rule { Dates { Period::Last7Days, {} } }, false },
        CondFormat { { units }, Rule { Duplicates { true, red } }, false },
        CondFormat { { units }, Rule { Top { true, 10, true, fill } }, false },
        CondFormat { { units }, Rule { Average { true, false, red } }, false },
        CondFormat { { units }, Rule { Blanks { false, fill } }, false },
        CondFormat { { units }, Rule { Errors { true, red } }, false },
        CondFormat { { units }, Rule { Expression { "MOD(ROW(),2)=0", fill } }, false },
        CondFormat { { units }, Rule { DataBar { Color { 99, 142, 198 }, Cfvo { Cfvo::Min {} }, Cfvo { Cfvo::Percentile { 95.5 } } } }, false },
        CondFormat { { units }, Rule { ColorScale { { { Cfvo { Cfvo::Min {} }, Color { 248, 105, 107 } }, { Cfvo { Cfvo::Percent { 50 } }, Color { 255, 235, 132 } },
                                      { Cfvo { Cfvo::Max {} }, Color { 99, 190, 123 } } } } },
            false },
        CondFormat { { units }, Rule { IconSet { "3Arrows", { Cfvo { Cfvo::Num { -1e16 } }, Cfvo { Cfvo::Formula { "$D$1" } } }, true, false } }, false },
    };
    // The second pivot names its source "data" although the sheet is "Data", and has no extent. In
    // the first, the hidden entry 10 lies past the four source columns and is written ahead of
    // entry 2.
    sheet.pivots = {
        pivot::Pivot { .name = "PivotTable1", .source_sheet = "Data", .source = Range { { 0, 0 }, { 12, 3 } }, .at = Cell { 2, 8 },
            .rows = { 0 }, .cols = { 1 }, .values = { { 2, pivot::Agg::Sum }, { 3, pivot::Agg::Average } }, .filters = {},
            .hidden = { { 10, { "b", "B" } }, { 2, { "x" } } }, .style = pivot::PivotStyle::Excel, .automatic = true,
            .extent = Range { { 2, 8 }, { 9, 11 } } },
        pivot::Pivot { .name = "DataPilot1", .source_sheet = "data", .source = Range { { 0, 0 }, { 12, 3 } }, .at = Cell { 40, 0 },
            .rows = {}, .cols = {}, .values = { { 2, pivot::Agg::Count } }, .filters = { 0, 1 }, .hidden = {},
            .style = pivot::PivotStyle::Calc, .automatic = false, .extent = std::nullopt },
    };
    return sheet;
}

Sheet second_sheet()
{
    Sheet sheet { .name = "My Sheet" };
    sheet.cells[Cell { 1, 1 }] = constant(Value::number(-42.25));
    // The cached 0 is not the result: Data!C2 holds -3.5, so calculating would give -7.
    sheet.cells[Cell { 0, 0 }] = CellData { formula("=Data!C2*2"), Value::number(0), Style {} };
    return sheet;
}

} // namespace

Workbook fixture_workbook()
{
    Workbook workbook;
    workbook.sheets = { data_sheet(), second_sheet(), Sheet { .name = "Bob's \"empty\" sheet" } };
    // "Total" and "total" lead to different sheets and ranges, so taking one for the other changes
    // the result.
    workbook.names = {
        { "Total", { "Data", Range { { 1, 2 }, { 12, 2 } } } },
        { "total", { "My Sheet", Range { { 0, 0 }, { 0, 0 } } } },
        { "Prices_2024", { "Data", Range { { 1, 3 }, { 12, 3 } } } },
    };
    workbook.now_us = 1700000000000000;
    workbook.generation = 42;

    Book small { { Sheet { .name = "Old" } }, {} };
    for (std::uint32_t i = 0; i < 80; ++i) {
        // Eight of the 80 rounds (9, 19, up to 79) record whole books. Round 9 sets column 9 of
        // the later copy to width 109 and leaves small untouched for the next one.
        if (i % 10 == 9) {
            Book after = small;
            after.sheets[0].col_widths[i] = 100 + i;
            workbook.undo.push_back(Change { Change::Book { small, after } });
            continue;
        }
        // An absent value stands for no cell, so this change creates one; in rounds divisible by 3
        // the same change also removes a formula cell from column 1.
        CellList before = { { Cell { i, 0 }, std::nullopt } };
        CellList after = { { Cell { i, 0 }, CellData { Input(Value::number(i)), Value::number(i), Style {} } } };
        if (i % 3 == 0) {
            before.push_back({ Cell { i, 1 }, CellData { formula("=A1+1"), Value::number(2), Style { .bold = true } } });
            after.push_back({ Cell { i, 1 }, std::nullopt });
        }
        workbook.undo.push_back(Change { Change::Cells { i % 2, std::move(before), std::move(after) } });
    }
    workbook.redo.push_back(Change { Change::Cells { 0, {}, {} } });
    return workbook;
}

ClipEntry fixture_clip()
{
    // Four cells, row by row from C2, with the second one absent. The plain text at the end must
    // match them: 10.5 and a blank, then 10.5*2 shown by "0.00" as 21.00, and x.
    Clip clip { Cell { 1, 2 }, 2, 2, {} };
    clip.cells.push_back(std::pair { Input(Value::number(10.5)), Style {} });
    clip.cells.push_back(std::nullopt);
    clip.cells.push_back(std::pair { formula("=C2*2"), Style { .format = "0.00", .bold = true } });
    clip.cells.push_back(std::pair { Input(Value::text("x")), Style { .align = Align::CenterAcross } });
    return ClipEntry { 0, std::move(clip), true, Range { { 1, 2 }, { 2, 3 } }, "10.5\t\n21.00\tx\n" };
}

} // namespace hv::sheet::testing
