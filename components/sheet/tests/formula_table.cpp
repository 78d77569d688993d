/*
 * Supplies the data and helpers for table-driven tests of a spreadsheet formula engine. A fixed
 * workbook is built cell by cell, a formula is parsed and evaluated against it, and the resulting
 * operand is printed as text that can be compared with the third string of a table row. The
 * expected strings therefore depend on both the workbook's contents and the printer's format, so a
 * change to either can upset rows in several tables. The tables live in function-local statics,
 * and the last function gathers pointers to them so that a caller can walk them in one loop.
 */
#include "formula_table.hpp"

#include <charconv>
#include <cmath>

#include "hv/sheet/parser.hpp"

namespace hv::sheet::testing {

namespace {

// Turns an A1-style name into a zero-based position, so "B3" becomes row 2, column 1. The parse
// result is dereferenced without a test, which makes valid A1 text a precondition for the
// fixture's literals and for the position string handed to evaluate.
Cell cell(const std::string& a1)
{
    auto ref = CellRef::parse(a1);
    return Cell {ref->row, ref->col};
}

} // namespace

// Builds the workbook that the expected results are worked out from. Sheets are addressed by index
// while filling, so the push order matters: Sheet1 is 0, Sheet2 is 1, Lists is 2 and It's is 3.
// Cells left unset matter as much as filled ones: E1 on Sheet1 stands for an empty cell in many
// rows, and Lists!A1 and Lists!H4 are empty on purpose of the counts that include them.
Workbook formula_fixture()
{
    Workbook book = Workbook::with_sheet("Sheet1");
    book.sheets.push_back(Sheet {.name = "Sheet2"});
    // A constant keeps results that depend on the workbook's generation the same from run to run.
    book.generation = 7;
    // Fills A1:A10 with 1 to 10. Rows count from zero, hence the added one: row 0 holds 1 and row
    // 9 holds 10. Sums are easy to check by hand, such as 6 for A1:A3 and 55 for the whole column.
    for (std::uint32_t row = 0; row < 10; ++row)
        book.put(0, Cell {row, 0}, Input(Value::number(row + 1)));
    // Column B mixes kinds that look numeric with one real number. Text "3" and TRUE are skipped
    // when read from cells but converted when typed as arguments, so SUM(B1:B4) is 0.5 while
    // SUM("3",TRUE) is 4.
    book.put(0, cell("B1"), Input(Value::text("3")));
    book.put(0, cell("B2"), Input(Value::boolean(true)));
    book.put(0, cell("B3"), Input(Value::number(0.5)));
    book.put(0, cell("B4"), Input(Value::text("abc")));
    // Two different errors sit next to each other so that a case can tell which one wins.
    // SUM(C1:C2) expects #DIV/0!, the first one met.
    book.put(0, cell("C1"), Input(Value::error(ErrorKind::Div0)));
    book.put(0, cell("C2"), Input(Value::error(ErrorKind::NA)));
    // Stored directly as a value, so ERROR.TYPE can be tested on a circular error without building
    // a real reference cycle.
    book.put(0, cell("D1"), Input(Value::error(ErrorKind::Circular)));
    // The same address on Sheet1 holds 1, so a result of 42 proves that the sheet prefix was
    // honoured.
    book.put(1, cell("A1"), Input(Value::number(42)));
    // The name is stored as "Data" while several cases write "data", which checks that names are
    // matched without regard to case.
    book.names["Data"] = {"Sheet1", Range {cell("A1"), cell("A3")}};

    // Must be the third sheet pushed, because the code below writes to index 2 by number.
    book.sheets.push_back(Sheet {.name = "Lists"});
    // A formula that yields empty text gives a cell that is filled but looks blank. The literal is
    // known to parse, so the result is used without a check, and it is moved from on the next
    // line.
    auto empty_text = parser::parse("=\"\"");
    // Written straight into the cell map, so the formula and its cached empty text are set
    // together and nothing has to be calculated first. The cell counts both ways: across
    // Lists!A1:A3, COUNTA gives 2 (A2 and A3) and COUNTBLANK also gives 2 (A1 and A2).
    book.sheets[2].cells[cell("A2")] = CellData {Input(std::move(*empty_text)), Value::text(""), Style {}};
    // Writes values downwards from the given cell, always on sheet index 2. The position is a
    // local copy that moves one row per value, so column("E1", {n(10), n(20), n(30)}) fills E1, E2
    // and E3 and leaves E4 empty.
    auto column = [&](const char* first, std::initializer_list<Value> values) {
        Cell at = cell(first);
        for (const Value& v : values) {
            book.put(2, at, Input(v));
            ++at.row;
        }
    };
    auto n = [](double x) { return Value::number(x); };
    auto t = [](const char* s) { return Value::text(s); };
    column("A3", {n(0)});
    // Mixed case tests folding, and the lone asterisk is a literal that "~*" must find while "*"
    // matches all four entries.
    column("B1", {t("apple"), t("Avocado"), t("banana"), t("*")});
    // The last entry is text, so a numeric criterion such as ">2" finds 3 but not "4".
    column("C1", {n(1), n(2), n(3), t("4")});
    column("D1", {t("a"), t("B"), t("c")});
    column("E1", {n(10), n(20), n(30)});
    // An error between two numbers shows whether a conditional sum touches rows that its criteria
    // reject. Leaving out the second row gives 1 + 3 = 4, and selecting it gives #N/A.
    column("F1", {n(1), Value::error(ErrorKind::NA), n(3)});
    // A boolean, the text "true" and the number 1 must stay distinct: COUNTIF with "true", TRUE or
    // 1 finds one cell in each case.
    column("G1", {Value::boolean(true), t("true"), n(1)});
    column("H1", {n(1), n(2), t("x")});
    // No formula literal can spell NaN, so it is planted here for cases that pass it as a count,
    // index or date. Two cells are needed for MODE, where NaN does not equal itself and so no
    // value repeats.
    column("I1", {n(std::nan("")), n(std::nan(""))});
    // The apostrophe forces a quoted sheet name with the quote doubled, as in 'It''s'!B2, which
    // INDIRECT has to undo.
    book.sheets.push_back(Sheet {.name = "It's"});
    book.put(3, cell("B2"), Input(n(5)));
    return book;
}

// Prints an operand in the notation of the expected strings, keeping kinds apart: text is quoted,
// so "1" differs from 1, and an empty value reads as empty rather than 0 or "". A range is printed
// as a reference without reading its cells, which lets a case check whether a function returned a
// reference or its contents.
std::string show(const Operand& operand)
{
    // Formats one scalar and is shared by the single-value path and the array loop, so an element
    // inside braces looks the same as it does alone.
    auto value = [](const Value& v) -> std::string {
        switch (v.kind()) {
        case Value::Kind::Empty: return "empty";
        case Value::Kind::Number: {
            char buffer[32];
            // to_chars gives the shortest text that reads back to the same double, so 0.1+0.2+0.3
            // shows as 0.6000000000000001 and is not rounded to 0.6. It also prints negative zero
            // as -0, which is why the cases =-0 and =0*-1 can check for a plain 0. The longest
            // such output fits in 32 characters, and since no terminator is written, the string is
            // built from the returned end pointer.
            auto end = std::to_chars(buffer, buffer + sizeof buffer, *v.if_number()).ptr;
            return std::string(buffer, end);
        }
        // Quotes inside the text are not doubled, so the output is for comparison and is not
        // always valid formula syntax.
        case Value::Kind::Text: return "\"" + *v.if_text() + "\"";
        case Value::Kind::Bool: return *v.if_bool() ? "TRUE" : "FALSE";
        case Value::Kind::Error: return std::string(error_literal(*v.if_error()));
        }
        // Reached when the kind matches none of the cases above; it also gives the lambda a return
        // on every path.
        return "?";
    };
    if (const Value* v = operand.if_value())
        return value(*v);
    // The sheet name is left out, so =sheet2!a1 prints as range A1. A case that must prove the
    // sheet reads the cell as well, for example by adding 0 to get 42.
    if (const RangeOperand* r = operand.if_range())
        return "range " + r->range.a1();
    // An operand that is neither a value nor a range is taken to be an array, so a new kind of
    // operand needs its own branch before this line.
    const Grid& g = *operand.if_array();
    std::string out = "{";
    for (std::uint32_t i = 0; i < g.rows; ++i) {
        for (std::uint32_t j = 0; j < g.cols; ++j) {
            // Separators go between elements, never after the last. Commas divide columns and
            // semicolons divide rows, so a grid of two rows and three columns prints as
            // {11,12,13;21,22,23}.
            if (j > 0)
                out += ',';
            out += value(g.at(i, j));
        }
        if (i + 1 < g.rows)
            out += ';';
    }
    return out + "}";
}

// Parses and evaluates one formula as if it stood in the given cell of the first sheet. The
// position affects results: ROW() at C5 is 5, and ISERROR(A1:A3) at Z9 is TRUE because row 9 does
// not cross the range. The budget belongs to the caller and is passed on by address, so it must
// outlive the call, and using one budget for several formulas shares it between them.
Operand evaluate(const Workbook& book, const std::string& formula, const std::string& at, Budget& budget)
{
    auto parsed = parser::parse(formula);
    // A syntax error comes back as ordinary text carrying the parser's message. Printed, it starts
    // with "parse failed:" inside quotes, so a broken row shows up as a readable mismatch and does
    // not stop the run.
    if (!parsed)
        return Value::text("parse failed: " + parsed.error());
    // Sheet index 0 makes unprefixed references resolve to Sheet1. No time is supplied here, and
    // the date table relies on that for NOW and TODAY.
    Eval eval {book, 0, cell(at), &budget};
    return eval.eval(parsed->expr);
}

// Covers operators, dispatch, logic and arithmetic. In a row, the first string is the formula, the
// second the cell it is evaluated in, and the third the exact output of show. Z1 is the usual
// position because its row meets ranges starting in row 1 while its column stays clear of the
// data; another cell means that the position matters to the result.
const std::vector<FormulaCase>& formula_cases()
{
    // Arrays broadcast, so {1,2,3}+{10;20} gives two rows of three, but {1,2}+{1,2,3} has no
    // partner for the third column and yields #N/A there. IF skips the branch it does not take,
    // whereas AND(FALSE,1/0) still reports the error. SUMPRODUCT looks for errors position by
    // position and then by argument. LCM has a ceiling near 2^64: 4294967296 with 4294967295 gives
    // 18446744069414584320, which fits, while pairing it with 4294967297 goes past it and gives
    // #NUM!.
    static const std::vector<FormulaCase> cases = {
        // Operators.
        {"=1/0", "Z1", "#DIV/0!"}, {"=0/0", "Z1", "#DIV/0!"}, {"=0^0", "Z1", "#NUM!"}, {"=0^-1", "Z1", "#DIV/0!"},
        {"=(-8)^(1/3)", "Z1", "#NUM!"}, {"=(-8)^3", "Z1", "-512"}, {"=2^1024", "Z1", "#NUM!"}, {"=1E308*10", "Z1", "#NUM!"},
        {"=-0", "Z1", "0"}, {"=0*-1", "Z1", "0"}, {"=E1+1", "Z1", "1"}, {"=E1&\"x\"", "Z1", "\"x\""},
        {"=E1=0", "Z1", "TRUE"}, {"=E1=\"\"", "Z1", "TRUE"}, {"=\"1,000\"+1", "Z1", "1001"}, {"=\"abc\"+1", "Z1", "#VALUE!"},
        {"=\"1/5/2024\"+1", "Z1", "#VALUE!"}, {"=TRUE+TRUE", "Z1", "2"}, {"=1&TRUE", "Z1", "\"1TRUE\""},
        {"=1/3&\"\"", "Z1", "\"0.333333333333333\""}, {"=#DIV/0!+#N/A", "Z1", "#DIV/0!"}, {"=\"x\"+#N/A", "Z1", "#VALUE!"},
        {"=#N/A&\"x\"", "Z1", "#N/A"}, {"=#N/A=#N/A", "Z1", "#N/A"}, {"=5%", "Z1", "0.05"}, {"=-\"x\"", "Z1", "#VALUE!"},
        {"={1,2,3}+{10;20}", "Z1", "{11,12,13;21,22,23}"}, {"={1,2}+{1,2,3}", "Z1", "{2,4,#N/A}"},
        {"=-A1:A3", "Z1", "{-1;-2;-3}"}, {"=A1:A3*10", "Z1", "{10;20;30}"}, {"=+A1:A3", "Z1", "range A1:A3"},
        {"=A3:A1", "Z1", "range A1:A3"}, {"=A1:A10", "B5", "range A1:A10"}, {"=Sheet9!A1", "Z1", "#REF!"},
        {"=sheet2!a1", "Z1", "range A1"}, {"=sheet2!a1+0", "Z1", "42"}, {"=data", "Z1", "range A1:A3"},
        {"=Nothing", "Z1", "#NAME?"}, {"=A:A", "Z1", "range A1:A1048576"}, {"=2:3", "Z1", "range A2:XFD3"},
        {"={1,\"a\";TRUE,#N/A}", "Z1", "{1,\"a\";TRUE,#N/A}"},
        // Dispatch and the argument accessors.
        {"=_xlfn._xlfn.SUM(1)", "Z1", "#NAME?"}, {"=_xlfn.SUM(1,2)", "Z1", "3"}, {"=FOO(1/0)", "Z1", "#NAME?"},
        {"=YEAR(1)", "Z1", "1900"}, {"=IF()", "Z1", "#VALUE!"}, {"=IF(1,2,3,4)", "Z1", "#VALUE!"},
        {"=NOT(1,2)", "Z1", "#VALUE!"}, {"=SWITCH(1,2)", "Z1", "#VALUE!"}, {"=CHOOSE(1)", "Z1", "#VALUE!"},
        {"=ABS()", "Z1", "0"}, {"=ABS(-2,1/0)", "Z1", "2"}, {"=SUM(\"3\",TRUE)", "Z1", "4"}, {"=SUM(B1:B2)", "Z1", "0"},
        {"=SUM(B1:B4)", "Z1", "0.5"}, {"=SUM(\"x\")", "Z1", "#VALUE!"}, {"=SUM(1,,2)", "Z1", "3"}, {"=SUM(C1:C2)", "Z1", "#DIV/0!"},
        {"=SUM(B1)", "Z1", "0"}, {"=EXP(1000)", "Z1", "#NUM!"}, {"=SUM(Data)", "Z1", "6"},
        // Logical and information functions.
        {"=IF(FALSE,1)", "Z1", "FALSE"}, {"=IF(FALSE,1,)", "Z1", "0"}, {"=IF(TRUE,,2)", "Z1", "0"}, {"=IF(1)", "Z1", "TRUE"},
        {"=IF(\"yes\",1,2)", "Z1", "#VALUE!"}, {"=IF(TRUE,1,1/0)", "Z1", "1"}, {"=IF(\"true\",1,2)", "Z1", "1"},
        {"=IF(TRUE,A1:A3)", "Z1", "range A1:A3"}, {"=AND()", "Z1", "#VALUE!"}, {"=AND(\"x\")", "Z1", "#VALUE!"},
        {"=AND(TRUE,\"x\")", "Z1", "TRUE"}, {"=OR(0,-0)", "Z1", "FALSE"}, {"=AND(FALSE,1/0)", "Z1", "#DIV/0!"},
        {"=XOR(TRUE,TRUE,TRUE)", "Z1", "TRUE"}, {"=AND(A1:A3)", "Z1", "TRUE"}, {"=IFS(FALSE,1)", "Z1", "#N/A"},
        {"=IFS(1/0,1,TRUE,2)", "Z1", "#DIV/0!"}, {"=SWITCH(2,1,\"a\",2,\"b\")", "Z1", "\"b\""},
        {"=SWITCH(3,1,\"a\",2,\"b\")", "Z1", "#N/A"}, {"=SWITCH(3,1,\"a\",2,\"b\",\"z\")", "Z1", "\"z\""},
        {"=SWITCH(1,1/0,\"a\",1,\"b\")", "Z1", "\"b\""}, {"=CHOOSE(2.9,\"a\",\"b\",\"c\")", "Z1", "\"b\""},
        {"=CHOOSE(0,\"a\")", "Z1", "#VALUE!"}, {"=CHOOSE(3,\"a\",\"b\")", "Z1", "#VALUE!"}, {"=CHOOSE(1E300,\"a\")", "Z1", "#VALUE!"},
        {"=SUM(IFERROR(A1:A3,0))", "Z1", "6"}, {"=IFERROR(A1:A3,0)", "B1", "range A1:A3"}, {"=IFERROR(1/0,\"e\")", "Z1", "\"e\""},
        {"=IFNA(1/0,0)", "Z1", "#DIV/0!"}, {"=IFNA(NA(),0)", "Z1", "0"}, {"=ISEVEN(-3)", "Z1", "FALSE"},
        {"=ISODD(2.9)", "Z1", "FALSE"}, {"=ISODD(1E+19)", "Z1", "TRUE"}, {"=TYPE()", "Z1", "1"}, {"=TYPE(E1)", "Z1", "1"},
        {"=TYPE({1,2})", "Z1", "64"}, {"=TYPE(1/0)", "Z1", "16"}, {"=TYPE(\"a\")", "Z1", "2"}, {"=ERROR.TYPE(1)", "Z1", "#N/A"},
        {"=ERROR.TYPE(D1)", "Z1", "4"}, {"=ERROR.TYPE(1/0)", "Z1", "2"}, {"=N(\"7\")", "Z1", "0"}, {"=N(TRUE)", "Z1", "1"},
        {"=T(7)", "Z1", "\"\""}, {"=NA(1/0)", "Z1", "#N/A"}, {"=ISBLANK(E1)", "Z1", "TRUE"}, {"=ISBLANK(A1:A3)", "Z1", "FALSE"},
        {"=ISERROR(A1:A3)", "Z9", "TRUE"}, {"=ISERR(NA())", "Z1", "FALSE"}, {"=ISNONTEXT(1/0)", "Z1", "TRUE"},
        {"=ISTEXT(B1)", "Z1", "TRUE"}, {"=ISLOGICAL(B2)", "Z1", "TRUE"}, {"=ISNUMBER(B1)", "Z1", "FALSE"},
        // Math and trigonometry.
        {"=SUM()", "Z1", "0"}, {"=PRODUCT()", "Z1", "0"}, {"=SUMSQ()", "Z1", "0"}, {"=GCD()", "Z1", "0"}, {"=LCM()", "Z1", "1"},
        {"=SUM(0.1,0.2,0.3)", "Z1", "0.6"}, {"=0.1+0.2+0.3", "Z1", "0.6000000000000001"}, {"=SUMSQ(3,4)", "Z1", "25"},
        {"=PRODUCT(A1:A5)", "Z1", "120"}, {"=ROUNDUP(2.3,1)", "Z1", "2.3"}, {"=ROUNDDOWN(-2.39,1)", "Z1", "-2.3"},
        {"=ROUNDUP(-2.31,1)", "Z1", "-2.4"}, {"=TRUNC(8.9)", "Z1", "8"}, {"=TRUNC(-8.9)", "Z1", "-8"},
        {"=ROUNDDOWN(12345,-2)", "Z1", "12300"}, {"=ROUND(2.675,2)", "Z1", "2.68"}, {"=ROUND(1234.5,-2)", "Z1", "1200"},
        {"=ROUND(2.5,0)", "Z1", "3"}, {"=ROUND(-2.5,0)", "Z1", "-3"}, {"=ROUND(1,2,3)", "Z1", "#VALUE!"},
        {"=ROUND(5,-1E300)", "Z1", "0"}, {"=MROUND(10,3)", "Z1", "9"}, {"=MROUND(7.5,1)", "Z1", "8"},
        {"=MROUND(-10,3)", "Z1", "#NUM!"}, {"=MROUND(5,0)", "Z1", "0"}, {"=CEILING(2.1)", "Z1", "3"}, {"=CEILING(-2.5)", "Z1", "-2"},
        {"=CEILING(-2.5,2)", "Z1", "-2"}, {"=FLOOR(-2.5)", "Z1", "-3"}, {"=FLOOR(5,-2)", "Z1", "4"}, {"=CEILING(5,0)", "Z1", "0"},
        {"=CEILING(0.3,0.1)", "Z1", "0.30000000000000004"}, {"=FLOOR.MATH(7,2)", "Z1", "6"}, {"=EVEN(1.5)", "Z1", "2"},
        {"=EVEN(-1)", "Z1", "-2"}, {"=ODD(1.5)", "Z1", "3"}, {"=ODD(-2)", "Z1", "-3"}, {"=ODD(0)", "Z1", "1"}, {"=EVEN(0)", "Z1", "0"},
        {"=FACT(0)", "Z1", "1"}, {"=FACT(5.9)", "Z1", "120"}, {"=FACT(170)", "Z1", "7.257415615307994e+306"},
        {"=FACT(171)", "Z1", "#NUM!"}, {"=FACT(-1)", "Z1", "#NUM!"}, {"=GCD(12,18)", "Z1", "6"}, {"=GCD(12.9,18)", "Z1", "6"},
        {"=LCM(4,6)", "Z1", "12"}, {"=LCM(0,5)", "Z1", "0"}, {"=GCD(-2,4)", "Z1", "#NUM!"}, {"=GCD(-0.5,4)", "Z1", "#NUM!"}, {"=GCD(1E20,10)", "Z1", "#NUM!"},
        {"=LCM(1E20,10)", "Z1", "#NUM!"}, {"=LCM(4294967296,4294967297)", "Z1", "#NUM!"},
        {"=LCM(4294967296,4294967295)", "Z1", "18446744069414584320"}, {"=MOD(-3,2)", "Z1", "1"}, {"=MOD(3,-2)", "Z1", "-1"},
        {"=MOD(5,0)", "Z1", "#DIV/0!"}, {"=QUOTIENT(-7,2)", "Z1", "-3"}, {"=LOG(8,2)", "Z1", "3"}, {"=LOG(100)", "Z1", "2"},
        {"=LOG10(1000)", "Z1", "3"}, {"=LOG(10,1)", "Z1", "#NUM!"}, {"=LN(0)", "Z1", "#NUM!"}, {"=LOG(27,3)", "Z1", "3"},
        {"=ATAN2(-1,0)", "Z1", "3.141592653589793"}, {"=ATAN2(0,1)", "Z1", "1.5707963267948966"}, {"=ATAN2(0,0)", "Z1", "#DIV/0!"},
        {"=ASIN(2)", "Z1", "#NUM!"}, {"=SIN(134217728)", "Z1", "#NUM!"}, {"=SIN(PI()/2)", "Z1", "1"}, {"=DEGREES(PI())", "Z1", "180"},
        {"=RADIANS(180)", "Z1", "3.141592653589793"}, {"=SQRT(-1)", "Z1", "#NUM!"}, {"=SQRT(16)", "Z1", "4"},
        {"=POWER(0,0)", "Z1", "#NUM!"}, {"=POWER(10,400)", "Z1", "#NUM!"}, {"=POWER(2,10)", "Z1", "1024"}, {"=SIGN(-0.5)", "Z1", "-1"},
        {"=INT(-2.5)", "Z1", "-3"}, {"=ABS(\"x\")", "Z1", "#VALUE!"}, {"=COS(\"x\")", "Z1", "#VALUE!"},
        {"=SUMPRODUCT({1,2},{3,4})", "Z1", "11"}, {"=SUMPRODUCT({1;2},{1,2})", "Z1", "#VALUE!"},
        {"=SUMPRODUCT({TRUE,TRUE,FALSE})", "Z1", "2"}, {"=SUMPRODUCT({TRUE,TRUE,FALSE},{1,1,1})", "Z1", "0"},
        {"=SUMPRODUCT(A1:A3,A1:A3)", "Z1", "14"}, {"=SUMPRODUCT({1,#N/A})", "Z1", "#N/A"}, {"=SUMPRODUCT({1,#N/A},{#DIV/0!,1})", "Z1", "#DIV/0!"},
        {"=SUMPRODUCT({1,#N/A},{2,#DIV/0!})", "Z1", "#N/A"}, {"=SUMPRODUCT({1,#N/A},{1;2})", "Z1", "#VALUE!"}, {"=RAND()-RAND()", "Z1", "0"},
        {"=RANDBETWEEN(1.2,1.8)", "Z1", "#NUM!"}, {"=RANDBETWEEN(1,1)", "Z1", "1"},
    };
    // The static is built on the first call and lives until the program ends, so the returned
    // reference stays valid. The other table functions work the same way.
    return cases;
}

} // namespace hv::sheet::testing

namespace hv::sheet::testing {

// Covers averages, counts, ranks, percentiles, spread and SUBTOTAL. Many rows come in pairs that
// differ in how a value arrives: COUNT(1,"2","x",TRUE,#N/A) is 3 because direct arguments are
// converted, while the array {1,"2",TRUE,#N/A} counts just the 1. AVERAGEA treats text cells as 0
// and TRUE as 1, so B1:B4 gives 1.5 / 4 = 0.375.
const std::vector<FormulaCase>& statistics_cases()
{
    // PERCENTILE interpolates: with four values and 0.25 the position is 0.25 * 3 = 0.75, so the
    // result lies between 1 and 2 at 1.75. QUARTILE drops the fraction of its second argument, so
    // 1.9 acts as 1, but LARGE rounds its own up, so 1.2 picks the second largest. MODE settles a
    // tie by first appearance, giving 5 for 5,3,3,5. CORREL drops a pair when either side is not a
    // number, which leaves (1,2) and (3,6) in the mixed case and a result of 1.
    static const std::vector<FormulaCase> cases = {
        {"=AVERAGE()", "Z1", "#DIV/0!"}, {"=MAX()", "Z1", "0"}, {"=MIN()", "Z1", "0"}, {"=MAX(Lists!B1:B3)", "Z1", "0"},
        {"=MAXA({TRUE,-1})", "Z1", "1"}, {"=MINA(B1:B4)", "Z1", "0"}, {"=MAX(A1:A10,-3)", "Z1", "10"}, {"=MIN(A1:A10,\"-3\")", "Z1", "-3"},
        {"=AVERAGE(1,2,TRUE)", "Z1", "1.3333333333333333"}, {"=AVERAGE({1,2,TRUE})", "Z1", "1.5"}, {"=AVERAGEA(B1:B4)", "Z1", "0.375"},
        {"=AVERAGE(A1:C2)", "Z1", "#DIV/0!"}, {"=AVERAGE(0.1,0.2,0.3)", "Z1", "0.19999999999999998"},
        {"=COUNT(1,\"2\",\"x\",TRUE,#N/A)", "Z1", "3"}, {"=COUNT({1,\"2\",TRUE,#N/A})", "Z1", "1"}, {"=COUNT()", "Z1", "0"},
        {"=COUNT(A1:D10,E1)", "Z1", "11"}, {"=COUNTA({1,\"2\",TRUE,#N/A})", "Z1", "4"}, {"=COUNTA(1,,2)", "Z1", "2"},
        {"=COUNTA(Lists!A1:A3)", "Z1", "2"}, {"=COUNTBLANK(E1:F10)", "Z1", "20"}, {"=COUNTBLANK(Lists!A1:A3)", "Z1", "2"},
        {"=COUNTBLANK(5)", "Z1", "#VALUE!"}, {"=COUNTBLANK(A:A)", "Z1", "1048566"}, {"=COUNTBLANK(A1:A2,A3)", "Z1", "#VALUE!"},
        {"=MEDIAN(1,2,3,4)", "Z1", "2.5"}, {"=MEDIAN()", "Z1", "#NUM!"}, {"=MEDIAN(A1:A10,100)", "Z1", "6"}, {"=MEDIAN(3,1,2)", "Z1", "2"},
        {"=MODE(1,2,2,3,3)", "Z1", "2"}, {"=MODE(1,2,3)", "Z1", "#N/A"}, {"=MODE(3,1,1,3,1)", "Z1", "1"}, {"=MODE.SNGL(5,3,3,5)", "Z1", "5"},
        {"=LARGE({5,1,3},1)", "Z1", "5"}, {"=SMALL({5,1,3},1)", "Z1", "1"}, {"=SMALL({5,1,3},0)", "Z1", "#NUM!"},
        {"=SMALL({5,1,3},4)", "Z1", "#NUM!"}, {"=SMALL({5,1,3},0.5)", "Z1", "1"}, {"=LARGE({1,2,3},1.2)", "Z1", "2"},
        {"=LARGE(C1:C2,1/0)", "Z1", "#DIV/0!"}, {"=LARGE(A1:A3,-1E300)", "Z1", "#NUM!"}, {"=SMALL(A1:A10,1E300)", "Z1", "#NUM!"},
        {"=RANK(3,{1,3,5})", "Z1", "2"}, {"=RANK(3,{1,3,5},1)", "Z1", "2"}, {"=RANK(3,{1,3,3,5})", "Z1", "2"},
        {"=RANK(3,{1,3,3,5},1)", "Z1", "2"}, {"=RANK(4,{1,3,5})", "Z1", "#N/A"}, {"=RANK(1,A1:C2)", "Z1", "2"},
        {"=RANK.EQ(2,A1:A3,1/0)", "Z1", "2"}, {"=RANK(1/0,A1:A3)", "Z1", "#DIV/0!"},
        {"=PERCENTILE({1,2,3,4},0.25)", "Z1", "1.75"}, {"=PERCENTILE({1,2,3,4},1.5)", "Z1", "#NUM!"}, {"=PERCENTILE.INC(A1:A10,1)", "Z1", "10"},
        {"=QUARTILE({1,2,3,4},1.9)", "Z1", "1.75"}, {"=QUARTILE({1,2,3,4},5)", "Z1", "#NUM!"}, {"=QUARTILE.INC({4,1,3,2},2)", "Z1", "2.5"},
        {"=QUARTILE({1,2},-0.5)", "Z1", "1"}, {"=PERCENTILE(C1:C2,2)", "Z1", "#DIV/0!"},
        {"=VAR(1,2,3,4)", "Z1", "1.6666666666666667"}, {"=VARP(1,2,3,4)", "Z1", "1.25"}, {"=VAR(5)", "Z1", "#DIV/0!"},
        {"=STDEVP(5)", "Z1", "0"}, {"=VAR.P()", "Z1", "#DIV/0!"}, {"=STDEV(A1:A10)", "Z1", "3.0276503540974917"},
        {"=STDEV.S(2,4,4,4,5,5,7,9)", "Z1", "2.138089935299395"}, {"=STDEV.P(2,4,4,4,5,5,7,9)", "Z1", "2"}, {"=VAR.S(\"x\",1)", "Z1", "#VALUE!"},
        {"=CORREL({1,2,3},{2,4,6})", "Z1", "1"}, {"=CORREL({1,2,3},{5,5,5})", "Z1", "#DIV/0!"}, {"=CORREL({1,2},{1,2,3})", "Z1", "#N/A"},
        {"=CORREL({1,\"x\",3,4},{2,4,6,\"y\"})", "Z1", "1"}, {"=CORREL({1;2;3},{3,2,1})", "Z1", "-1"}, {"=CORREL({\"a\"},{1})", "Z1", "#DIV/0!"},
        {"=SUBTOTAL(9,A1:A3)", "Z1", "6"}, {"=SUBTOTAL(109,A1:A3)", "Z1", "6"}, {"=SUBTOTAL(6,B4)", "Z1", "1"}, {"=PRODUCT(B4)", "Z1", "0"},
        {"=SUBTOTAL(12,A1)", "Z1", "#VALUE!"}, {"=SUBTOTAL(0,A1)", "Z1", "#VALUE!"}, {"=SUBTOTAL(-1,A1)", "Z1", "#VALUE!"},
        {"=SUBTOTAL(9.7,A1:A3)", "Z1", "6"}, {"=SUBTOTAL(2,A1:B4)", "Z1", "5"}, {"=SUBTOTAL(2,1,TRUE,\"2\")", "Z1", "1"},
        {"=SUBTOTAL(103,A1:B4,,\"\")", "Z1", "9"}, {"=SUBTOTAL(1,A1:A4)", "Z1", "2.5"}, {"=SUBTOTAL(4,A1:A4)", "Z1", "4"},
        {"=SUBTOTAL(5,A1:A4)", "Z1", "1"}, {"=SUBTOTAL(7,1,2,3,4)", "Z1", "1.2909944487358056"}, {"=SUBTOTAL(8,5)", "Z1", "0"},
        {"=SUBTOTAL(10,1,2,3,4)", "Z1", "1.6666666666666667"}, {"=SUBTOTAL(211,1,2,3,4)", "Z1", "1.25"}, {"=SUBTOTAL(9)", "Z1", "#VALUE!"},
        {"=SUBTOTAL(1/0,A1)", "Z1", "#DIV/0!"}, {"=LARGE({1,2},Lists!I1)", "Z1", "#NUM!"}, {"=MODE(Lists!I1:I2)", "Z1", "#N/A"},
        {"=QUARTILE({1,2},Lists!I1)", "Z1", "#NUM!"}, {"=SUBTOTAL(Lists!I1,A1)", "Z1", "#VALUE!"}, {"=SUBTOTAL(1E300,A1)", "Z1", "#VALUE!"},
    };
    // Sample variance divides by n - 1 and population variance by n: for 1,2,3,4 the squared
    // deviations add up to 5, giving 5/3 and 5/4. A single value therefore fails with VAR but
    // gives 0 with STDEVP.
    return cases;
}

// Covers the functions that select cells by a criterion, mostly against the Lists sheet. Criteria
// compare like with like and ignore case, so "<=B" finds both a and B. The text "5" as a criterion
// finds the number 5, but the number 3 does not find the text "3" in B1. The tilde makes the next
// wildcard literal.
const std::vector<FormulaCase>& criteria_cases()
{
    // SUMIF takes the shape of its sum range from the criteria range: given Lists!E1 alone it
    // still reads E1:E3, and with C above 1 adds 20 + 30 = 50. SUMIFS is strict and returns
    // #VALUE! when the shapes differ. A date inside a criterion is turned into a serial, so
    // ">=1/1/2024" means 45292 or more and picks 45300 but not 45000. With no match, the averages
    // give #DIV/0! while MAXIFS and MINIFS give 0.
    static const std::vector<FormulaCase> cases = {
        {"=COUNTIF(Lists!C1:C4,\">2\")", "Z1", "1"}, {"=COUNTIF(Lists!H1:H4,\"<>2\")", "Z1", "3"},
        {"=COUNTIF(Lists!A1:A3,\"\")", "Z1", "2"}, {"=COUNTIF(Lists!A1:A3,\"<>\")", "Z1", "2"}, {"=COUNTIF(Lists!A1:A3,\"<\")", "Z1", "0"},
        {"=COUNTIF(Lists!B1:B3,\"a*\")", "Z1", "2"}, {"=COUNTIF(Lists!B1:B4,\"?pple\")", "Z1", "1"}, {"=COUNTIF(Lists!B1:B4,\"~*\")", "Z1", "1"},
        {"=COUNTIF(Lists!B1:B4,\"a~\")", "Z1", "0"}, {"=COUNTIF(Lists!B1:B4,\"*\")", "Z1", "4"}, {"=COUNTIF(Lists!B1:B4,\"*an*a\")", "Z1", "1"},
        {"=COUNTIF(Lists!B1:B4,\"*o\")", "Z1", "1"}, {"=COUNTIF(Lists!B1:B4,\"<>a*\")", "Z1", "2"},
        {"=COUNTIF(Lists!G1:G3,\"true\")", "Z1", "1"}, {"=COUNTIF(Lists!G1:G3,TRUE)", "Z1", "1"}, {"=COUNTIF(Lists!G1:G3,1)", "Z1", "1"},
        {"=COUNTIF(Lists!D1:D3,\"b\")", "Z1", "1"}, {"=COUNTIF(Lists!D1:D3,\">b\")", "Z1", "1"}, {"=COUNTIF(Lists!D1:D3,\"<=B\")", "Z1", "2"},
        {"=COUNTIF(A1:A3,#N/A)", "Z1", "#N/A"}, {"=COUNTIF(Lists!A1:A3,Lists!A1)", "Z1", "2"}, {"=COUNTIF(A1:A10,\"5\")", "Z1", "1"},
        {"=COUNTIF(B1,3)", "Z1", "0"}, {"=COUNTIF(A1:A10,\">=7\")", "Z1", "4"}, {"=COUNTIF(A1:A10,\"=3\")", "Z1", "1"},
        {"=COUNTIF(C1:D1,\"<>1\")", "Z1", "2"}, {"=COUNTIF({45000,45300},\">=1/1/2024\")", "Z1", "1"},
        {"=COUNTIF(A1:A3)", "Z1", "#VALUE!"}, {"=COUNTIF(A1:A10,A1:A2)", "Z9", "#VALUE!"},
        {"=COUNTIFS(A1:A3,\">0\",B1:B2,\"x\")", "Z1", "#VALUE!"}, {"=COUNTIFS(Lists!C1:C3,\">1\",Lists!E1:E3,\"<30\")", "Z1", "1"},
        {"=COUNTIFS(A1:A3,\">0\",B1:B3)", "Z1", "#VALUE!"}, {"=COUNTIFS(A1:A3,\">0\",A1:A3,1/0)", "Z1", "#DIV/0!"},
        {"=SUMIF(A1:A3,\">1\")", "Z1", "5"}, {"=SUMIF(Lists!C1:C3,\">1\",Lists!E1)", "Z1", "50"},
        {"=SUMIF(Lists!C1:C3,\">1\",Lists!E1:E2)", "Z1", "50"}, {"=SUMIF(Lists!C1:C3,\">1\",{5,6,7})", "Z1", "13"},
        {"=SUMIF(Lists!F1:F3,\"<>5\")", "Z1", "#N/A"}, {"=SUMIF(Lists!F1:F3,\">1\")", "Z1", "3"}, {"=SUMIF(A1:A3,\">1\",)", "Z1", "5"},
        {"=SUMIF(A1:A3,\">0\",XFD1048576)", "Z1", "0"},
        {"=AVERAGEIF(A1:A3,\">5\")", "Z1", "#DIV/0!"}, {"=AVERAGEIF(A1:A10,\"<=4\")", "Z1", "2.5"},
        {"=MAXIFS(A1:A3,A1:A3,\">5\")", "Z1", "0"}, {"=MINIFS(A1:A3,A1:A3,\">5\")", "Z1", "0"}, {"=MAXIFS(A1:A10,A1:A10,\"<5\")", "Z1", "4"},
        {"=MINIFS(A1:A10,A1:A10,\">5\")", "Z1", "6"}, {"=AVERAGEIFS(A1:A10,A1:A10,\">5\")", "Z1", "8"},
        {"=SUMIFS(A1:A2,A1:A3,\">0\")", "Z1", "#VALUE!"}, {"=SUMIFS(Lists!E1:E3,Lists!C1:C3,\">=2\",Lists!D1:D3,\"<>b\")", "Z1", "30"},
        {"=SUMIFS(Lists!F1:F3,Lists!C1:C3,\"<>2\")", "Z1", "4"}, {"=SUMIFS(Lists!F1:F3,Lists!C1:C3,2)", "Z1", "#N/A"},
        {"=AVERAGEIFS(A1:A3,A1:A3,\">5\")", "Z1", "#DIV/0!"},
    };
    return cases;
}

// Covers searching, indexing and building references. Approximate MATCH returns the last entry not
// above the key, so 6 in {1,3,5,7} is position 3, and with -1 it expects falling order and returns
// the last entry not below the key. Entries of another kind are passed over: 2 in {1,"a",2,"b",3}
// is still found at position 3.
const std::vector<FormulaCase>& lookup_cases()
{
    // XLOOKUP, INDEX and OFFSET return references when given ranges, hence the expected strings
    // that begin with range. XLOOKUP(2,A1:A3,A5:A7) prints as range A6, and wrapping it in SUM
    // reads the 6 stored there. A zero row in INDEX selects the whole column. OFFSET checks the
    // far edge too: a height of 1048576 fits from A1 but runs one row past the sheet from A2.
    // VLOOKUP separates a column below 1, #VALUE!, from one beyond the table, #REF!.
    static const std::vector<FormulaCase> cases = {
        {"=MATCH(5,{1,3,5,7},0)", "Z1", "3"}, {"=MATCH(6,{1,3,5,7})", "Z1", "3"}, {"=MATCH(0,{1,3,5,7})", "Z1", "#N/A"},
        {"=MATCH(6,{7,5,3,1},-1)", "Z1", "1"}, {"=MATCH(8,{7,5,3,1},-1)", "Z1", "#N/A"}, {"=MATCH(\"b*\",{\"abc\",\"Bcd\"},0)", "Z1", "2"},
        {"=MATCH(\"x\",{1,\"a\",\"z\"})", "Z1", "2"}, {"=MATCH(1/0,A1:A3)", "Z1", "#DIV/0!"}, {"=MATCH(7,A1:A10,0)", "Z1", "7"},
        {"=MATCH(TRUE,{1,TRUE},0)", "Z1", "2"}, {"=MATCH(E1,{1,2},0)", "Z1", "#N/A"}, {"=MATCH(2,{1,\"a\",2,\"b\",3})", "Z1", "3"},
        {"=XMATCH(4,{1,3,5},1)", "Z1", "3"}, {"=XMATCH(4,{1,3,5},-1)", "Z1", "2"}, {"=XMATCH(4,{5,3,5},1)", "Z1", "1"},
        {"=XMATCH(4,{1,3,5},1,-1)", "Z1", "3"}, {"=XMATCH(\"AV*\",Lists!B1:B4)", "Z1", "2"}, {"=XMATCH(4,{1,3,5})", "Z1", "#N/A"},
        {"=XMATCH(2,{3,1,2},-1E300)", "Z1", "3"}, {"=XMATCH(2,{1,2},\"x\")", "Z1", "#VALUE!"},
        {"=VLOOKUP(2,Lists!C1:E3,3,FALSE)", "Z1", "20"}, {"=VLOOKUP(2,Lists!C1:E3,4,FALSE)", "Z1", "#REF!"},
        {"=VLOOKUP(2,Lists!C1:E3,0)", "Z1", "#VALUE!"}, {"=VLOOKUP(2.5,Lists!C1:E3,2)", "Z1", "\"B\""},
        {"=VLOOKUP(3,A1:F10,5,FALSE)", "Z1", "0"}, {"=VLOOKUP(5,A1:C10,3,FALSE)", "Z1", "0"}, {"=VLOOKUP(0,A1:C10,1)", "Z1", "#N/A"},
        {"=VLOOKUP(2,A1:C10,1E300,FALSE)", "Z1", "#REF!"}, {"=VLOOKUP(#N/A,A1:C10,1)", "Z1", "#N/A"},
        {"=HLOOKUP(2,{1,2,3;\"a\",\"b\",\"c\"},2,FALSE)", "Z1", "\"b\""}, {"=HLOOKUP(2,{1,2,3;\"a\",\"b\",\"c\"},3)", "Z1", "#REF!"},
        {"=XLOOKUP(9,A1:A3,B1:B3,\"none\")", "Z1", "\"none\""}, {"=XLOOKUP(9,A1:A3,B1:B3)", "Z1", "#N/A"},
        {"=XLOOKUP(2,A1:A3,A5:A7)", "Z1", "range A6"}, {"=SUM(XLOOKUP(2,A1:A3,A5:A7,,\"x\"))", "Z1", "6"},
        {"=XLOOKUP(1,{1,2,1},{\"a\",\"b\",\"c\"},,0,-1)", "Z1", "\"c\""}, {"=XLOOKUP(1,{1,2,1},{\"a\",\"b\",\"c\"})", "Z1", "\"a\""},
        {"=SUM(XLOOKUP(10,Lists!C1:E1,Lists!C1:E3))", "Z1", "60"}, {"=XLOOKUP(10,Lists!C1:E1,Lists!C1:E3)", "Z1", "range E1:E3"},
        {"=XLOOKUP(3,A1:A3,A5:A6)", "Z1", "#N/A"}, {"=XLOOKUP(10,A1:A10,A1048575:A1048576)", "Z1", "#N/A"},
        {"=XLOOKUP(3,A1:A3,{\"a\",\"b\"})", "Z1", "#N/A"}, {"=XLOOKUP(4,A1:A3,B1:B3,,1)", "Z1", "#N/A"},
        {"=XLOOKUP(2.5,A1:A3,A5:C7,,-1)", "Z1", "range A6:C6"},
        {"=LOOKUP(2.5,{1,2,3},{\"a\",\"b\",\"c\"})", "Z1", "\"b\""}, {"=LOOKUP(0,{1,2,3},{\"a\",\"b\",\"c\"})", "Z1", "#N/A"},
        {"=LOOKUP(2,{1,2,3;\"a\",\"b\",\"c\"})", "Z1", "\"b\""}, {"=LOOKUP(3,{1,2,3},{\"a\",\"b\"})", "Z1", "#N/A"},
        {"=LOOKUP(5,A1:A10,A1:A10)", "Z1", "5"},
        {"=INDEX(A1:C1,2)", "Z1", "range B1"}, {"=INDEX(A1:C3,0,2)", "Z1", "range B1:B3"}, {"=ROWS(INDEX(A1:C3,0,2))", "Z1", "3"},
        {"=SUM(INDEX(A1:C10,0,1))", "Z1", "55"}, {"=INDEX(A1:C3,4,1)", "Z1", "#REF!"}, {"=INDEX(A1:C3,-1)", "Z1", "#VALUE!"},
        {"=INDEX({1,2;3,4},0,0)", "Z1", "1"}, {"=INDEX({1,2;3,4},2,2)", "Z1", "4"}, {"=INDEX({1,2,3},3)", "Z1", "3"},
        {"=INDEX(A1:C3,1E300,1)", "Z1", "#REF!"}, {"=INDEX(A1:A10,3)+0", "Z1", "3"},
        {"=OFFSET(B2,-1,-1)", "Z1", "range A1"}, {"=OFFSET(B2,-2,0)", "Z1", "#REF!"}, {"=OFFSET(A1,0,0,0)", "Z1", "#REF!"},
        {"=OFFSET(A1,0,0,\"x\")", "Z1", "range A1"}, {"=OFFSET(B2,1E19,0)", "Z1", "#REF!"}, {"=OFFSET(A1,-1E19,0)", "Z1", "#REF!"},
        {"=OFFSET(A1,0,0,1048576)", "Z1", "range A1:A1048576"}, {"=OFFSET(A2,0,0,1048576)", "Z1", "#REF!"},
        {"=OFFSET(A1,0,0,1,1E19)", "Z1", "#REF!"}, {"=SUM(OFFSET(A1,2,0,3))", "Z1", "12"}, {"=OFFSET(1,0,0)", "Z1", "#VALUE!"},
        {"=OFFSET(A1:B2,1,1)", "Z1", "range B2:C3"}, {"=OFFSET(A1,1/0,0)", "Z1", "#DIV/0!"},
        {"=INDIRECT(\"'It''s'!B2\")", "Z1", "range B2"}, {"=SUM(INDIRECT(\"'It''s'!B2\"))", "Z1", "5"},
        {"=INDIRECT(\"Nope!A1\")", "Z1", "#REF!"}, {"=INDIRECT(\" A1\")", "Z1", "#REF!"}, {"=INDIRECT(\"data\")", "Z1", "range A1:A3"},
        {"=SUM(INDIRECT(\"$A$1:A3\"))", "Z1", "6"}, {"=INDIRECT(\"sheet2!A1\")+0", "Z1", "42"}, {"=INDIRECT(1/0)", "Z1", "#DIV/0!"},
        {"=ADDRESS(3,2)", "Z1", "\"$B$3\""}, {"=ADDRESS(3,2,2)", "Z1", "\"B$3\""}, {"=ADDRESS(3,2,3)", "Z1", "\"$B3\""},
        {"=ADDRESS(3,2,4)", "Z1", "\"B3\""}, {"=ADDRESS(3,2,7)", "Z1", "\"B3\""}, {"=ADDRESS(1,1,1,TRUE,\"Sheet1\")", "Z1", "\"Sheet1!$A$1\""},
        {"=ADDRESS(1,1,1,TRUE,\"My Sheet\")", "Z1", "\"'My Sheet'!$A$1\""}, {"=ADDRESS(0,1)", "Z1", "#VALUE!"},
        {"=ADDRESS(1,1,1,TRUE,1/0)", "Z1", "\"$A$1\""}, {"=ADDRESS(1,1,,,)", "Z1", "\"$A$1\""},
        {"=VLOOKUP(1,Lists!C1:E3,Lists!I1)", "Z1", "#VALUE!"}, {"=INDEX(A1:C3,Lists!I1,1)", "Z1", "range A1:A3"},
        {"=OFFSET(A1,Lists!I1,0)", "Z1", "range A1"}, {"=ADDRESS(Lists!I1,1)", "Z1", "#VALUE!"}, {"=XMATCH(1,{1,2},Lists!I1)", "Z1", "1"},
        {"=ROW()", "C5", "5"}, {"=COLUMN(B2:D9)", "Z1", "2"}, {"=ROWS()", "Z1", "1"}, {"=ROWS(1/0)", "Z1", "#DIV/0!"},
        {"=COLUMNS(A:C)", "Z1", "3"}, {"=ROW(1)", "Z1", "#VALUE!"}, {"=ROWS({1,2;3,4})", "Z1", "2"}, {"=COLUMN()", "C5", "3"},
    };
    return cases;
}

// Covers slicing, searching, joining and formatting of text. Positions count characters and not
// bytes, so the emoji has length 1 and "é" in "aéb" leaves the b at 3. FIND respects case and
// takes its pattern literally, while SEARCH ignores case and accepts wildcards. A start just past
// the end is allowed for an empty pattern: FIND("","abc",4) is 4.
const std::vector<FormulaCase>& text_cases()
{
    // The length limit on results is tested from both sides: "ab" repeated 16383 times gives 32766
    // and passes, and one more repeat gives 32768 and fails. Repeating "é" 16384 times fails as
    // well, since that letter takes two bytes in UTF-8. Two SEARCH rows look for a b after 2000
    // single-character wildcards in 20000 a's, so they exercise the cost of a match that must
    // fail. CONCAT reads a range row by row, so A1:B2 gives 1, 3, 2, TRUE.
    static const std::vector<FormulaCase> cases = {
        {"=LEN(\"😀\")", "Z1", "1"}, {"=LEFT(\"😀x\")", "Z1", "\"😀\""}, {"=LEFT(\"abc\")", "Z1", "\"a\""}, {"=LEFT(\"abc\",10)", "Z1", "\"abc\""},
        {"=LEFT(\"abc\",-1)", "Z1", "#VALUE!"}, {"=RIGHT(\"abc\",0)", "Z1", "\"\""}, {"=RIGHT(\"abc\",2)", "Z1", "\"bc\""}, {"=LEFT(1/0)", "Z1", "#DIV/0!"},
        {"=MID(\"abcdef\",3,2)", "Z1", "\"cd\""}, {"=MID(\"abc\",5,1)", "Z1", "\"\""}, {"=MID(\"abc\",0,1)", "Z1", "#VALUE!"},
        {"=MID(\"abc\",2,1E+300)", "Z1", "\"bc\""}, {"=MID(\"abc\",1E300,1)", "Z1", "\"\""}, {"=MID(\"abc\",1,-1)", "Z1", "#VALUE!"},
        {"=FIND(\"B\",\"abc\")", "Z1", "#VALUE!"}, {"=SEARCH(\"B\",\"abc\")", "Z1", "2"}, {"=SEARCH(\"b?d\",\"abcd\")", "Z1", "2"},
        {"=SEARCH(\"~*\",\"a*b\")", "Z1", "2"}, {"=FIND(\"\",\"abc\")", "Z1", "1"}, {"=FIND(\"c\",\"abc\",5)", "Z1", "#VALUE!"},
        {"=FIND(\"\",\"abc\",4)", "Z1", "4"}, {"=FIND(\"b\",\"abcb\",3)", "Z1", "4"}, {"=SEARCH(\"c*\",\"abc\")", "Z1", "3"},
        {"=SEARCH(\"x~\",\"x~\")", "Z1", "#VALUE!"}, {"=SEARCH(\"b*d\",\"abcbd\",3)", "Z1", "4"},
        {"=SEARCH(\"*c\",\"abcd\")", "Z1", "1"}, {"=SEARCH(\"?c\",\"abcd\")", "Z1", "2"}, {"=SEARCH(\"a~?\",\"a?a?\",2)", "Z1", "3"},
        {"=SEARCH(\"\",\"abc\",4)", "Z1", "4"}, {"=SEARCH(\"b*\",\"abc\",3)", "Z1", "#VALUE!"}, {"=SEARCH(\"*\"&REPT(\"?\",2000)&\"b\",REPT(\"a\",20000))", "Z1", "#VALUE!"},
        {"=SEARCH(\"a*\"&REPT(\"?\",2000)&\"b\",REPT(\"a\",20000))", "Z1", "#VALUE!"}, {"=FIND(\"é\",\"aéb\")", "Z1", "2"}, {"=FIND(\"a\",\"abc\",0)", "Z1", "#VALUE!"},
        {"=REPLACE(\"abcdef\",2,3,\"X\")", "Z1", "\"aXef\""}, {"=REPLACE(NA(),1,1,\"x\")", "Z1", "#VALUE!"}, {"=REPLACE(\"abc\",9,1,\"x\")", "Z1", "\"abcx\""},
        {"=SUBSTITUTE(\"aaa\",\"a\",\"b\")", "Z1", "\"bbb\""}, {"=SUBSTITUTE(\"aaa\",\"a\",\"b\",2)", "Z1", "\"aba\""},
        {"=SUBSTITUTE(\"aaa\",\"a\",\"b\",4)", "Z1", "\"aaa\""}, {"=SUBSTITUTE(\"aaa\",\"\",\"b\")", "Z1", "\"aaa\""},
        {"=SUBSTITUTE(\"aaa\",\"A\",\"b\")", "Z1", "\"aaa\""}, {"=SUBSTITUTE(\"aaa\",\"a\",\"b\",0)", "Z1", "#VALUE!"},
        {"=LEN(REPT(\"ab\",16383))", "Z1", "32766"}, {"=REPT(\"ab\",16384)", "Z1", "#VALUE!"}, {"=REPT(\"é\",16384)", "Z1", "#VALUE!"},
        {"=REPT(\"ab\",1E300)", "Z1", "#VALUE!"}, {"=REPT(\"\",1E300)", "Z1", "\"\""}, {"=REPT(\"a\",-1)", "Z1", "#VALUE!"},
        {"=TRIM(\"  a   b \")", "Z1", "\"a b\""}, {"=TRIM(\"a\tb\")", "Z1", "\"a\tb\""}, {"=CLEAN(\"a\nb\")", "Z1", "\"ab\""},
        {"=PROPER(\"o'neil 2nd\")", "Z1", "\"O'Neil 2Nd\""}, {"=UPPER(\"straße\")", "Z1", "\"STRASSE\""}, {"=LOWER(\"ÀB\")", "Z1", "\"àb\""},
        {"=PROPER(\"éCOLE\")", "Z1", "\"École\""},
        {"=CHAR(65)", "Z1", "\"A\""}, {"=CHAR(256)", "Z1", "#VALUE!"}, {"=CHAR(0)", "Z1", "#VALUE!"}, {"=UNICHAR(55296)", "Z1", "#VALUE!"},
        {"=CHAR(233)", "Z1", "\"é\""}, {"=UNICHAR(1E300)", "Z1", "#VALUE!"}, {"=CODE(\"€\")", "Z1", "8364"}, {"=UNICODE(\"\")", "Z1", "#VALUE!"},
        {"=CONCAT(A1:B2)", "Z1", "\"132TRUE\""}, {"=CONCAT(E1,1,\"x\",TRUE)", "Z1", "\"1xTRUE\""}, {"=CONCAT(B1:C2)", "Z1", "#DIV/0!"},
        {"=CONCATENATE()", "Z1", "\"\""}, {"=CONCAT(REPT(\"a\",20000),REPT(\"b\",20000))", "Z1", "#VALUE!"},
        {"=TEXTJOIN(\"-\",TRUE,\"a\",\"\",\"b\")", "Z1", "\"a-b\""}, {"=TEXTJOIN(\"-\",FALSE,\"a\",\"\",\"b\")", "Z1", "\"a--b\""},
        {"=TEXTJOIN(\",\",TRUE,A1:A3,E1)", "Z1", "\"1,2,3\""}, {"=TEXTJOIN(REPT(\"x\",20000),TRUE,1,2,3)", "Z1", "#VALUE!"},
        {"=SUBSTITUTE(REPT(\"a\",20000),\"a\",\"bb\")", "Z1", "#VALUE!"}, {"=REPLACE(REPT(\"a\",20000),1,0,REPT(\"b\",20000))", "Z1", "#VALUE!"},
        {"=VALUE(\"12\")", "Z1", "12"}, {"=VALUE(TRUE)", "Z1", "#VALUE!"}, {"=VALUE(\"1/5/2024\")", "Z1", "45296"}, {"=VALUE(E1)", "Z1", "0"},
        {"=VALUE(\"x\")", "Z1", "#VALUE!"}, {"=EXACT(\"a\",\"A\")", "Z1", "FALSE"}, {"=EXACT(1,\"1\")", "Z1", "TRUE"},
        {"=TEXT(\"1234.5\",\"#,##0.00\")", "Z1", "\"1,234.50\""}, {"=TEXT(\"abc\",\"0.00\")", "Z1", "\"abc\""}, {"=TEXT(E1,\"0.0\")", "Z1", "\"0.0\""},
        {"=MID(\"abc\",Lists!I1,1)", "Z1", "\"\""}, {"=FIND(\"a\",\"abc\",Lists!I1)", "Z1", "#VALUE!"},
        {"=REPT(\"a\",Lists!I1)", "Z1", "\"\""}, {"=CHAR(Lists!I1)", "Z1", "#VALUE!"}, {"=LEFT(\"abc\",Lists!I1)", "Z1", "\"\""},
        {"=FIXED(1234.567)", "Z1", "\"1,234.57\""}, {"=FIXED(1234.567,1,TRUE)", "Z1", "\"1234.6\""}, {"=FIXED(1234.5,-2)", "Z1", "\"1,200\""},
        {"=FIXED(1,2,1/0)", "Z1", "\"1.00\""}, {"=DOLLAR(-5)", "Z1", "\"($5.00)\""}, {"=DOLLAR(1234.567,0)", "Z1", "\"$1,235\""},
    };
    return cases;
}

// Covers dates as day serials, with times as fractions of a day. Serial 60 is 29 February 1900, a
// day the real calendar lacks, and the rows for 59, 60 and 61 pin down both neighbours. Months and
// days outside their range carry over: month 13 of 2023 is January 2024, and day 0 of March is the
// last day of February. The last valid serial is 2958465, in the year 9999.
const std::vector<FormulaCase>& date_cases()
{
    // DATEDIF with "MD" borrows the length of the month before the end date: 15 January to 10
    // March 2020 is 10 - 15 + 29 = 24, and 31 January to 1 March is 1 - 31 + 29 = -1. NETWORKDAYS
    // counts both ends and turns negative when they are swapped. A holiday listed twice, or once
    // as a number and once as text, is taken off once. NOW and TODAY expect 25569, the serial of 1
    // January 1970, because evaluate supplies no time.
    static const std::vector<FormulaCase> cases = {
        {"=DATE(2023,3,15)", "Z1", "45000"}, {"=DATE(23,1,1)", "Z1", "8402"}, {"=DATE(2023,13,1)", "Z1", "45292"},
        {"=DATE(2023,3,0)", "Z1", "44985"}, {"=DATE(1900,2,29)", "Z1", "60"}, {"=DATE(-1,1,1)", "Z1", "#NUM!"},
        {"=DATE(10000,1,1)", "Z1", "#NUM!"}, {"=DATE(1E18,1,1)", "Z1", "#NUM!"}, {"=DATE(2000,1E19,1)", "Z1", "#NUM!"},
        {"=DATE(2000,1,-1E19)", "Z1", "#NUM!"}, {"=DATE(1/0,1,1)", "Z1", "#DIV/0!"}, {"=DATE(2000,1)", "Z1", "#VALUE!"},
        {"=DAY(60)", "Z1", "29"}, {"=MONTH(60)", "Z1", "2"}, {"=DAY(0)", "Z1", "0"}, {"=MONTH(0)", "Z1", "1"}, {"=YEAR(0)", "Z1", "1900"},
        {"=YEAR(-1)", "Z1", "#NUM!"}, {"=YEAR(2958466)", "Z1", "#NUM!"}, {"=YEAR(\"3/15/2023\")", "Z1", "2023"}, {"=YEAR(\"abc\")", "Z1", "#VALUE!"},
        {"=YEAR()", "Z1", "1900"}, {"=DAY(59)", "Z1", "28"}, {"=DAY(61)", "Z1", "1"}, {"=MONTH(61)", "Z1", "3"}, {"=YEAR(2958465)", "Z1", "9999"},
        {"=DAY(45351)", "Z1", "29"}, {"=YEAR(TRUE)", "Z1", "1900"}, {"=MONTH(\"5\")", "Z1", "1"},
        {"=TIME(12,30,0)", "Z1", "0.5208333333333334"}, {"=TIME(0,0,-1)", "Z1", "#NUM!"}, {"=TIME(24,0,0)", "Z1", "0"}, {"=TIME(25,0,0)", "Z1", "0.041666666666666664"},
        {"=TIME(1)", "Z1", "0.041666666666666664"}, {"=TIME(1E300,0,0)", "Z1", "0.4725925925925926"},
        {"=HOUR(0.999999)", "Z1", "23"}, {"=MINUTE(0.999999)", "Z1", "59"}, {"=SECOND(0.999999)", "Z1", "59"},
        {"=SECOND(0.5+0.5/86400)", "Z1", "1"}, {"=HOUR(-0.25)", "Z1", "18"}, {"=HOUR(\"9:30 PM\")", "Z1", "21"}, {"=HOUR(1E300)", "Z1", "0"},
        {"=DATEVALUE(\"1/5/2024\")", "Z1", "45296"}, {"=DATEVALUE(\"x\")", "Z1", "#VALUE!"}, {"=TIMEVALUE(\"1/5/2024 12:00\")", "Z1", "0.5"},
        {"=TIMEVALUE(\"1/5/2024\")", "Z1", "0"}, {"=DATEVALUE(5)", "Z1", "#VALUE!"},
        {"=DAYS(10.9,2.1)", "Z1", "8"}, {"=DAYS(-5,1E300)", "Z1", "-1e+300"},
        {"=EDATE(DATE(2023,1,31),1)", "Z1", "44985"}, {"=EOMONTH(DATE(2024,1,15),1)", "Z1", "45351"},
        {"=EDATE(DATE(2023,5,15),-5)", "Z1", "44910"}, {"=EOMONTH(60,0)", "Z1", "59"}, {"=EDATE(0,1E19)", "Z1", "#NUM!"},
        {"=EDATE(0,-1E19)", "Z1", "#NUM!"}, {"=EOMONTH(2958465,1)", "Z1", "#NUM!"}, {"=EDATE(-1,1)", "Z1", "#NUM!"},
        {"=DATEDIF(DATE(2020,1,15),DATE(2020,3,10),\"MD\")", "Z1", "24"}, {"=DATEDIF(DATE(2020,1,15),DATE(2020,3,10),\"M\")", "Z1", "1"},
        {"=DATEDIF(DATE(2020,1,31),DATE(2020,3,1),\"MD\")", "Z1", "-1"}, {"=DATEDIF(DATE(2020,2,29),DATE(2021,2,28),\"Y\")", "Z1", "0"},
        {"=DATEDIF(DATE(2020,2,29),DATE(2021,2,28),\"YD\")", "Z1", "365"}, {"=DATEDIF(DATE(2020,1,15),DATE(2020,3,10),\"m\")", "Z1", "1"},
        {"=DATEDIF(2,1,\"D\")", "Z1", "#NUM!"}, {"=DATEDIF(1,2,\"W\")", "Z1", "#NUM!"}, {"=DATEDIF(DATE(2019,5,1),DATE(2021,3,1),\"YM\")", "Z1", "10"},
        {"=DATEDIF(1,2958466,\"D\")", "Z1", "#NUM!"}, {"=DATEDIF(DATE(2020,12,20),DATE(2021,1,5),\"MD\")", "Z1", "16"},
        {"=WEEKDAY(1)", "Z1", "1"}, {"=WEEKDAY(45000)", "Z1", "4"}, {"=WEEKDAY(45000,2)", "Z1", "3"}, {"=WEEKDAY(45000,3)", "Z1", "2"},
        {"=WEEKDAY(45000,16)", "Z1", "5"}, {"=WEEKDAY(45000,4)", "Z1", "#NUM!"}, {"=WEEKDAY(-1)", "Z1", "6"}, {"=WEEKDAY(45000,12)", "Z1", "2"},
        {"=WEEKDAY(1E300)", "Z1", "2"}, {"=WEEKDAY(-1E300)", "Z1", "7"},
        {"=WEEKNUM(DATE(2023,1,1))", "Z1", "1"}, {"=WEEKNUM(DATE(2023,1,1),2)", "Z1", "1"}, {"=WEEKNUM(DATE(2023,1,2),2)", "Z1", "2"},
        {"=WEEKNUM(DATE(2023,1,2),21)", "Z1", "1"}, {"=WEEKNUM(DATE(2023,12,31))", "Z1", "53"}, {"=WEEKNUM(-1)", "Z1", "#NUM!"},
        {"=NETWORKDAYS(DATE(2023,3,13),DATE(2023,3,19))", "Z1", "5"}, {"=NETWORKDAYS(DATE(2023,3,19),DATE(2023,3,13))", "Z1", "-5"},
        {"=NETWORKDAYS(DATE(2023,3,13),DATE(2023,3,19),{45000,#N/A})", "Z1", "4"},
        {"=NETWORKDAYS(DATE(2023,3,13),DATE(2023,3,19),{45000,45000,\"3/15/2023\",\"x\",TRUE})", "Z1", "4"},
        {"=NETWORKDAYS(0,1E17)", "Z1", "#NUM!"}, {"=NETWORKDAYS(-1,5)", "Z1", "#NUM!"}, {"=NETWORKDAYS(0,2958465)", "Z1", "2113190"},
        {"=NETWORKDAYS(1/0,1,1/0)", "Z1", "#DIV/0!"}, {"=NETWORKDAYS(45000,45000,C1:C2)", "Z1", "1"},
        {"=WORKDAY(DATE(2023,3,17),1)", "Z1", "45005"}, {"=WORKDAY(DATE(2023,3,20),-1)", "Z1", "45002"},
        {"=WORKDAY(DATE(2023,3,18),0)", "Z1", "45003"}, {"=WORKDAY(0,1E12)", "Z1", "#NUM!"}, {"=WORKDAY(0,-1)", "Z1", "#NUM!"},
        {"=WORKDAY(2958465,1)", "Z1", "#NUM!"}, {"=WORKDAY(45000,-1E19)", "Z1", "#NUM!"}, {"=WORKDAY(45002,1,{45005,45006})", "Z1", "45007"},
        {"=WORKDAY(1E300,0)", "Z1", "#NUM!"},
        {"=DATE(Lists!I1,1,1)", "Z1", "1"}, {"=WEEKDAY(Lists!I1)", "Z1", "1"}, {"=YEAR(Lists!I1)", "Z1", "#NUM!"},
        {"=WORKDAY(Lists!I1,1)", "Z1", "#NUM!"}, {"=HOUR(Lists!I1)", "Z1", "0"}, {"=NETWORKDAYS(1,5,Lists!I1:I2)", "Z1", "4"}, {"=EDATE(1,Lists!I1)", "Z1", "1"},
        {"=NOW()", "Z1", "25569"}, {"=TODAY(1/0)", "Z1", "25569"},
    };
    return cases;
}

// Covers loans, savings and cash flows. A zero rate has its own rows because the usual annuity
// formula divides by the rate; without interest, ten payments of 100 simply make 1000. Signs
// follow the direction of the money, so a loan received as +1000 has payments of -100. Errors
// passed to FV, PMT and RATE come out as #VALUE!, whereas NPV passes them through unchanged.
const std::vector<FormulaCase>& financial_cases()
{
    // Some rows compare two formulas and expect TRUE, which avoids fixing the last digits of a
    // long decimal. In the PPMT row, the first period's interest is 1000 * 0.05 = 50, so the
    // principal part equals the payment plus 50. NPER fails when a payment of 10 cannot cover that
    // interest. IRR({100,110}) fails because the flows never change sign, and NPV at a rate of -1
    // would divide by zero.
    static const std::vector<FormulaCase> cases = {
        {"=FV(0,10,-100)", "Z1", "1000"}, {"=PV(0,10,-100)", "Z1", "1000"}, {"=PMT(0,10,1000)", "Z1", "-100"},
        {"=PMT(0.05,0,1000)", "Z1", "#NUM!"}, {"=IPMT(0.05,1,10,1000)", "Z1", "-50"}, {"=IPMT(0.05,1,10,1000,0,1)", "Z1", "0"},
        {"=IPMT(0.05,11,10,1000)", "Z1", "#NUM!"}, {"=IPMT(0.05,0,10,1000)", "Z1", "#NUM!"}, {"=IPMT(0,3,10,1000)", "Z1", "0"},
        {"=PPMT(0.05,1,10,1000)=PMT(0.05,10,1000)+50", "Z1", "TRUE"}, {"=PPMT(0.05,0,10,1000)", "Z1", "#NUM!"},
        {"=NPER(0,-100,1000)", "Z1", "10"}, {"=NPER(0.05,-10,1000)", "Z1", "#NUM!"}, {"=NPER(0,0,1000)", "Z1", "#NUM!"},
        {"=RATE(10,-100,1000,#N/A)", "Z1", "#VALUE!"}, {"=RATE(\"x\",-100,1000)", "Z1", "#VALUE!"}, {"=FV(1/0,1,1)", "Z1", "#VALUE!"},
        {"=PMT(0.05,10,NA())", "Z1", "#VALUE!"}, {"=NPER(0.05,\"x\",1)", "Z1", "#VALUE!"},
        {"=NPV(0.1,100,100)=100/1.1+100/1.21", "Z1", "TRUE"}, {"=NPV(0.1)", "Z1", "#VALUE!"}, {"=NPV(0.1,A1:B2)=NPV(0.1,1,2)", "Z1", "TRUE"},
        {"=NPV(#N/A,1)", "Z1", "#N/A"}, {"=NPV(0.1,1,#DIV/0!)", "Z1", "#DIV/0!"}, {"=NPV(-1,1)", "Z1", "#NUM!"}, {"=NPV(0.1,\"x\")", "Z1", "#VALUE!"},
        {"=IRR({100,110})", "Z1", "#NUM!"}, {"=IRR({-100,\"x\",110})=IRR({-100,110})", "Z1", "TRUE"}, {"=IRR({-100,110},1/0)=IRR({-100,110})", "Z1", "TRUE"},
        {"=FV(0.05,1E300,-100)", "Z1", "#NUM!"}, {"=RATE(10,0,0)", "Z1", "#NUM!"},
    };
    return cases;
}

// Collects the tables so that one loop can visit them. The outer vector is a fresh copy for the
// caller, but its pointers refer to the function-local statics and stay valid until the program
// ends. A new table is not picked up through this function until it is added to the list.
std::vector<const std::vector<FormulaCase>*> all_formula_tables()
{
    return {&formula_cases(), &statistics_cases(), &criteria_cases(), &lookup_cases(), &text_cases(), &date_cases(), &financial_cases()};
}

} // namespace hv::sheet::testing
