// The evaluator, the dispatcher and the logical and math functions over one fixture.
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "formula_table.hpp"
#include "hv/sheet/functions.hpp"
#include "hv/sheet/parser.hpp"

namespace hv::sheet {
namespace {

using testing::evaluate;
using testing::show;

// The text must be a valid reference, since the parse result is read without a check. Dollar signs
// make no difference, because only the row and column are kept.
Cell at(const char* a1)
{
    auto ref = CellRef::parse(a1);
    return Cell {ref->row, ref->col};
}

// The cases share one workbook, but each gets a fresh budget, so an expensive formula cannot use
// up the reads of those after it. Results are compared as shown text, which lets numbers, texts
// and errors sit in one table.
void expect_table(const std::vector<testing::FormulaCase>& cases)
{
    Workbook book = testing::formula_fixture();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.formula) + " at " + c.at);
        Budget budget;
        EXPECT_EQ(show(evaluate(book, c.formula, c.at, budget)), c.result);
    }
}

TEST(Formulas, Table) { expect_table(testing::formula_cases()); }
TEST(Formulas, Statistics) { expect_table(testing::statistics_cases()); }
TEST(Formulas, Criteria) { expect_table(testing::criteria_cases()); }
TEST(Formulas, Lookup) { expect_table(testing::lookup_cases()); }
TEST(Formulas, Text) { expect_table(testing::text_cases()); }
TEST(Formulas, Dates) { expect_table(testing::date_cases()); }
TEST(Formulas, Financial) { expect_table(testing::financial_cases()); }

// The financial results given only approximately.
TEST(Formulas, FinancialApproximately)
{
    Workbook book = testing::formula_fixture();
    // Several of these can be checked by hand. Ten payments of 100 repay 1000 exactly, so RATE is
    // 0. NPV is 100/1.1 + 100/1.21 = 173.55, and IRR is 0.1 because 100 grows to 110 in one
    // period.
    const std::pair<const char*, double> cases[] = {
        {"=FV(0.05,10,-100)", 1257.79}, {"=FV(0.05,10,-100,0,1)", 1320.68}, {"=PV(0.05,10,-100)", 772.17},
        {"=PMT(0.05,10,1000)", -129.50}, {"=NPER(0.05,-100,1000)", 14.21}, {"=RATE(10,-100,1000)", 0},
        {"=RATE(10,-150,1000)", 0.0814}, {"=NPV(0.1,100,100)", 173.55}, {"=IRR({-100,110})", 0.1},
    };
    for (const auto& [formula, expected] : cases) {
        Budget budget;
        Operand got = evaluate(book, formula, "Z1", budget);
        const Value* v = got.if_value();
        // This has to be fatal, because the next line dereferences both pointers.
        ASSERT_TRUE(v && v->if_number()) << formula << " gave " << show(got);
        EXPECT_NEAR(*v->if_number(), expected, 0.005) << formula;
    }
}

// NOW and TODAY read the workbook's clock.
TEST(Formulas, ClockIsTheWorkbooks)
{
    Workbook book = testing::formula_fixture();
    struct Case {
        std::int64_t now_us;
        const char* now;
        const char* today;
    };
    // The clock counts microseconds from 1 January 1970, whose serial is 25569. One microsecond
    // earlier already belongs to the day before, so TODAY must round down: truncating the count
    // towards zero would still give 25569. The last case is 1,700,000,000 seconds, or 19675.9259
    // days, which added to 25569 gives 45244.9259.
    for (const Case& c : {Case {0, "25569", "25569"}, Case {-1, "25568.99999999999", "25568"},
                          Case {1700000000000000, "45244.92592592593", "45244"}}) {
        book.now_us = c.now_us;
        Budget budget;
        EXPECT_EQ(show(evaluate(book, "=NOW()", "Z1", budget)), c.now) << c.now_us;
        EXPECT_EQ(show(evaluate(book, "=TODAY()", "Z1", budget)), c.today) << c.now_us;
    }
}

// Working days counted by weeks equal the day-by-day count over random spans, counts
// and holiday lists (with duplicates, errors and texts).
TEST(Formulas, WorkdaysMatchDayByDay)
{
    Workbook book = testing::formula_fixture();
    // The seed is fixed, so a failing case comes up again on the next run.
    testing::Draws draws {0x2545F4914F6CDD1DULL};
    auto next = [&](std::uint64_t bound) { return draws.next(bound); };
    for (int i = 0; i < 10000; ++i) {
        // Start covers serials 0 to 2958465. End lies from 30 days before to 29 after it, clamped
        // to the same limits, so spans run both ways and sometimes touch the edges.
        double start = double(next(2958466));
        double end = std::clamp(start + double(next(60)) - 30, 0.0, 2958465.0);
        std::int64_t n = std::int64_t(next(41)) - 20;
        // The same holidays are kept twice: as numbers for the reference count and as an array
        // constant for the formulas.
        std::vector<double> holidays;
        std::string list = "{";
        for (std::uint64_t h = next(6); h > 0; --h) {
            double day = std::clamp(start + double(next(70)) - 35, 0.0, 2958465.0);
            holidays.push_back(day);
            list += std::to_string(std::int64_t(day)) + ",";
            // About one holiday in three is repeated as quoted text. The formula therefore has to
            // read a number in quotes as a date, and must not subtract the same day twice.
            if (next(3) == 0) {
                holidays.push_back(day);
                list += "\"" + std::to_string(std::int64_t(day)) + "\",";
            }
        }
        // The list ends in an error and a text that is no date, and the expected results take no
        // notice of either. They also follow the trailing comma neatly and keep the braces from
        // being empty when no holiday was drawn.
        list += "#N/A,\"x\"}";

        // The reference: one day at a time.
        std::int64_t a = std::int64_t(std::min(start, end));
        std::int64_t b = std::int64_t(std::max(start, end));
        std::int64_t count = 0;
        // Both ends of the span count. The days are walked in ascending order, and a reversed span
        // turns the result negative afterwards.
        for (std::int64_t d = a; d <= b; ++d)
            count += functions::is_workday(holidays, double(d));
        if (start > end)
            count = -count;
        std::string expected_workday;
        // Moving by zero days returns the start itself, even if it falls on a weekend or a
        // holiday.
        if (n == 0) {
            expected_workday = std::to_string(std::int64_t(start));
        } else {
            std::int64_t d = std::int64_t(start);
            std::int64_t left = std::abs(n);
            // The walk stops when the working days are used up or when it leaves the valid
            // serials, so it ends even near the edges. The inner range test keeps is_workday from
            // being asked about a day outside them.
            while (left > 0 && d >= 0 && d <= 2958465) {
                d += n > 0 ? 1 : -1;
                if (d >= 0 && d <= 2958465 && functions::is_workday(holidays, double(d)))
                    --left;
            }
            // If the walk ended by using up its days, d is still a valid serial. Being outside
            // means the calendar ran out first, and that is #NUM!.
            expected_workday = d < 0 || d > 2958465 ? "#NUM!" : std::to_string(d);
        }

        std::string span = std::to_string(std::int64_t(start)) + "," + std::to_string(std::int64_t(end));
        Budget budget;
        SCOPED_TRACE(span + " " + std::to_string(n) + " " + list);
        EXPECT_EQ(show(evaluate(book, "=NETWORKDAYS(" + span + "," + list + ")", "Z1", budget)), std::to_string(count));
        EXPECT_EQ(show(evaluate(book, "=WORKDAY(" + std::to_string(std::int64_t(start)) + "," + std::to_string(n) + "," + list + ")", "Z1", budget)),
                  expected_workday);
    }
}

// The one value a formula cell stores: ranges meet the formula's row or column.
TEST(Formulas, ImplicitIntersection)
{
    Workbook book = testing::formula_fixture();
    struct Case {
        const char* formula;
        const char* at;
        const char* result;
    };
    // A single column gives the cell in the formula's row, so A1:A10 seen from B5 is A5, and from
    // B20 there is nothing to meet. A single row works the same way by column. A block of several
    // rows and columns is #VALUE!, even for a formula inside it. The formula's own row is used for
    // a range on another sheet too. An array gives its first element, and a blank cell stays empty
    // instead of becoming 0.
    const Case cases[] = {
        {"=A1:A10", "B5", "5"}, {"=A1:A10", "B20", "#VALUE!"}, {"=A1:C1", "B7", "\"3\""},
        {"=A1:B2", "A1", "#VALUE!"}, {"=A1:B2", "C3", "#VALUE!"}, {"=Sheet2!A1:A3", "Q1", "42"},
        {"={7,8;9,10}", "Z9", "7"}, {"=E1", "Z1", "empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.formula) + " at " + c.at);
        auto parsed = parser::parse(c.formula);
        ASSERT_TRUE(parsed);
        Budget budget;
        Eval eval {book, 0, at(c.at), &budget};
        // Eval is called directly because its evaluate reduces the result to one value, whereas
        // the evaluate helper hands back an Operand.
        EXPECT_EQ(show(eval.evaluate(parsed->expr)), c.result);
    }
}

TEST(Formulas, RangesReadOnlyTheUsedArea)
{
    Workbook book = testing::formula_fixture();
    Budget budget;
    Eval eval {book, 0, Cell {}, &budget};
    auto grid_of = [&](const char* formula) { return eval.grid(eval.eval(parser::parse(formula)->expr)); };
    // The fixture's first sheet is used from A1 to D10, so a whole column shrinks to 10 rows, row
    // 2 to 4 columns, and A5:A20 to rows 5 to 10, which is 6.
    EXPECT_EQ(grid_of("=A:A").rows, 10u);
    Grid below = grid_of("=A100:A200");
    // A range entirely outside the used area still makes a grid of one empty cell, so code that
    // takes the first value has something to take. Asking used for such a range gives nullopt
    // instead.
    EXPECT_EQ(below.rows, 1u);
    EXPECT_TRUE(below.values.front().is_empty());
    EXPECT_EQ(grid_of("=A5:A20").rows, 6u);
    EXPECT_EQ(grid_of("=2:2").cols, 4u);
    EXPECT_EQ(eval.used(0, Range {at("B2"), at("Z99")}), (Range {at("B2"), at("D10")}));
    EXPECT_EQ(eval.used(0, Range {at("E1"), at("Z99")}), std::nullopt);
}

// Functions outside the catalogue, and wrong counts, evaluate nothing.
TEST(Formulas, RefusedCallsEvaluateNothing)
{
    Workbook book = testing::formula_fixture();
    // An unknown name, a doubled prefix, and too many arguments for IF, NA and TRUE. The arguments
    // name filled cells, so evaluating them before the refusal would show up as spent reads.
    for (const char* formula : {"=FOO(A1,A2:A9)", "=_xlfn._xlfn.SUM(A1)", "=IF(A1,A2,A3,A4)", "=NA(A1:A10)", "=TRUE(A1)"}) {
        SCOPED_TRACE(formula);
        Budget budget;
        evaluate(book, formula, "Z1", budget);
        EXPECT_EQ(budget.reads_left, max_cell_reads);
    }
    Budget budget;
    // IF passes its chosen branch on as a reference, so nothing has been read yet. Adding 0 below
    // forces the value of A1, at a cost of one read, and the branch not taken still costs nothing.
    evaluate(book, "=IF(TRUE,A1,A2:A9)", "Z1", budget);
    EXPECT_EQ(budget.reads_left, max_cell_reads);
    EXPECT_EQ(show(evaluate(book, "=IF(TRUE,A1,A2:A9)+0", "Z1", budget)), "1");
    EXPECT_EQ(budget.reads_left, max_cell_reads - 1);
}

TEST(Formulas, NumberLists)
{
    Workbook book = testing::formula_fixture();
    Budget budget;
    Eval eval {book, 0, Cell {}, &budget};
    // F is not dispatched here. The call merely supplies an argument list of many kinds: a range
    // of mixed content, a boolean, a text, an omitted argument, a blank cell and an array.
    auto parsed = parser::parse("=F(B1:B4,TRUE,\"2\",,E1,{\"x\",4})");
    const auto& args = parsed->expr.as<Expr::Call>()->args;
    functions::Args view(eval, args);
    // Inside the range and the array only real numbers count, giving 0.5 and 4. TRUE and "2" are
    // written directly as arguments, so they convert to 1 and 2. The omitted argument and the
    // blank cell add nothing.
    EXPECT_EQ(view.numbers(), (std::vector<double> {0.5, 1, 2, 4}));
    // The parameter is the argument to start from, so the range and TRUE are left out.
    EXPECT_EQ(view.numbers(2), (std::vector<double> {2, 4}));
    // Here texts and booleans inside ranges and arrays count as well: B1:B4 gives 0, 1, 0.5, 0 and
    // the array gives 0, 4. The text "3" in B1 counts as 0, yet the direct "2" is still 2.
    EXPECT_EQ(view.numbers_a(), (std::vector<double> {0, 1, 0.5, 0, 1, 2, 0, 4}));
    // This list does keep a place for the omitted argument and the blank cell: 4 + 1 + 1 + 1 + 1 +
    // 2 = 10.
    EXPECT_EQ(view.values().size(), 10u);
    EXPECT_EQ(functions::a_range_rows(view), std::nullopt);

    auto with_error = parser::parse("=F(1,C1:C2,\"x\")");
    functions::Args failing(eval, with_error->expr.as<Expr::Call>()->args);
    // An error in a range is passed on rather than skipped like a text, and it is met before the
    // "x" that follows.
    EXPECT_EQ(failing.numbers(), std::unexpected(ErrorKind::Div0));
    auto lookup = parser::parse("=F(1,B2:D7)");
    functions::Args ranged(eval, lookup->expr.as<Expr::Call>()->args);
    EXPECT_EQ(functions::a_range_rows(ranged), 6u);
    EXPECT_EQ(functions::a_range_cols(ranged), 3u);
    // Argument 5 does not exist, so the given default comes back.
    EXPECT_EQ(ranged.num_or(5, 9), 9);
    EXPECT_EQ(ranged.bool_or(5, true), true);
    EXPECT_EQ(ranged.text(0), "1");
}

// RAND is SplitMix64's finish of the cell's key.
TEST(Formulas, RandIsTheCellsSplitMixDraw)
{
    Workbook book = testing::formula_fixture();
    // Row 2 and column 1 are B3 counted from zero, and the generation has to be the fixture's. The
    // column fits below bit 20, so row and column cannot overlap in the key.
    std::uint64_t row = 2, col = 1, sheet = 0, generation = 7;
    std::uint64_t k = (((row << 20) | col) * 0x94D049BB133111EBULL) ^ (sheet * 0xBF58476D1CE4E5B9ULL) ^ (generation * 0x9E3779B97F4A7C15ULL);
    std::uint64_t z = (k ^ (k >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z = z ^ (z >> 31);
    // Keeping the top 53 bits and dividing by 2 to the 53rd gives an exact double from 0 up to but
    // not including 1.
    double expected = static_cast<double>(z >> 11) / 9007199254740992.0;
    Budget budget;
    Operand rand = evaluate(book, "=RAND()", "B3", budget);
    ASSERT_TRUE(rand.if_value() && rand.if_value()->if_number());
    EXPECT_EQ(*rand.if_value()->if_number(), expected);
    // The cell and the generation are both part of the key, so changing either one gives another
    // draw.
    EXPECT_NE(show(evaluate(book, "=RAND()", "B4", budget)), show(rand));
    book.generation = 8;
    EXPECT_NE(show(evaluate(book, "=RAND()", "B3", budget)), show(rand));
}

// Formulas that would build or read without bound answer at once.
TEST(Formulas, WorkIsBounded)
{
    Workbook book = Workbook::with_sheet("Big");
    book.put(0, Cell {0, 0}, Input(Value::number(1)));
    // Values in two opposite corners stretch the used area over the whole sheet, so clipping a
    // range to it saves nothing. A:XFD is then 1,048,576 * 16,384 cells, over 17 billion. A:A+1:1
    // reads far fewer, but its result would be just as large, so the size of built results needs a
    // limit too.
    book.put(0, Cell {last_row, last_col}, Input(Value::number(2)));
    for (const char* formula : {"=SUM(A:XFD)", "=A:A+1:1", "=SUMPRODUCT(A:XFD)", "=AND(A:XFD)", "=-A:XFD"}) {
        SCOPED_TRACE(formula);
        Budget budget;
        EXPECT_EQ(show(evaluate(book, formula, "B2", budget)), "#NUM!");
    }

    // Once the budget is spent, further ranges cost nothing: 255 ranges of 1,000,000
    // cells each answer at once (a budget of three ranges keeps the test quick).
    Workbook wide = Workbook::with_sheet("Wide");
    wide.put(0, Cell {0, 0}, Input(Value::number(1)));
    // Column ALL is index 999, so the used area matches A1:ALL1000 exactly: 1000 rows by 1000
    // columns.
    wide.put(0, Cell {999, 999}, Input(Value::number(2)));
    std::string many = "=SUMPRODUCT(A1:ALL1000";
    for (int i = 1; i < 255; ++i)
        many += ",A1:ALL1000";
    Budget spent {.reads_left = 3000000};
    Eval over {wide, 0, Cell {}, &spent};
    EXPECT_EQ(show(over.evaluate(parser::parse(many + ")")->expr)), "#NUM!");

    // The reading budget travels with the evaluation; past it the result is #NUM!.
    Workbook small = testing::formula_fixture();
    Budget budget {.reads_left = 5};
    Eval eval {small, 0, Cell {}, &budget};
    EXPECT_EQ(show(eval.evaluate(parser::parse("=SUM(A1:A10)")->expr)), "#NUM!");
    EXPECT_TRUE(budget.exhausted);
    // No cell is read here. The product of a row and a column of three has 9 elements, one more
    // than the budget, so elements that are built are charged like reads.
    Budget making {.reads_left = 8};
    Eval makes {small, 0, Cell {}, &making};
    EXPECT_EQ(show(makes.evaluate(parser::parse("=SUM({1,2,3}*{1;2;3})")->expr)), "#NUM!");
    // A budget that is used up exactly is still enough: ten reads for ten cells.
    Budget enough {.reads_left = 10};
    Eval fits {small, 0, Cell {}, &enough};
    EXPECT_EQ(show(fits.evaluate(parser::parse("=SUM(A1:A10)")->expr)), "55");

    // A lookup reads only its table's first column and the answer, but draws the whole
    // table (3 rows of 2 columns) from the budget.
    Workbook table = Workbook::with_sheet("Table");
    for (std::uint32_t row = 0; row < 3; ++row) {
        table.put(0, Cell {row, 0}, Input(Value::number(row + 1)));
        table.put(0, Cell {row, 1}, Input(Value::number(10 * (row + 1))));
    }
    // The open range A:B is cut to the three used rows first, so it costs the same 6 as A1:B3.
    // Five reads fail, six succeed and leave nothing, for the exact match and for the approximate
    // one.
    for (const char* formula : {"=VLOOKUP(2,A1:B3,2,FALSE)", "=VLOOKUP(2,A:B,2,FALSE)", "=VLOOKUP(2,A1:B3,2)"}) {
        SCOPED_TRACE(formula);
        Budget short_one {.reads_left = 5};
        Eval over_budget {table, 0, Cell {5, 5}, &short_one};
        EXPECT_EQ(show(over_budget.evaluate(parser::parse(formula)->expr)), "#NUM!");
        Budget whole {.reads_left = 6};
        Eval within {table, 0, Cell {5, 5}, &whole};
        EXPECT_EQ(show(within.evaluate(parser::parse(formula)->expr)), "20");
        EXPECT_EQ(whole.reads_left, 0u);
    }

    // Doubling a text through a chain of & cells stops at 32,767 bytes.
    Workbook chain = Workbook::with_sheet("Chain");
    chain.put(0, Cell {0, 0}, Input(Value::text("ab")));
    auto doubled = parser::parse("=A1&A1");
    // Each cell joins the one above to itself and is stored as a constant, so the next step finds
    // a finished value. Lengths double from 2 bytes: row index 13 holds 2 to the 14th, or 16,384,
    // and index 14 would need 32,768, one byte over the limit. From there on the error is handed
    // down to the last row.
    for (std::uint32_t row = 1; row < 40; ++row) {
        Formula f = *parser::parse("=A" + std::to_string(row) + "&A" + std::to_string(row));
        Budget b;
        Eval e {chain, 0, Cell {row, 0}, &b};
        chain.put(0, Cell {row, 0}, Input(e.evaluate(f.expr)));
    }
    EXPECT_EQ(chain.value(0, 13, 0).if_text()->size(), 16384u);
    EXPECT_EQ(chain.value(0, 14, 0), Value::error(ErrorKind::Value));
    EXPECT_EQ(chain.value(0, 39, 0), Value::error(ErrorKind::Value));
}

// The deepest formulas the parser accepts evaluate without exhausting the stack.
TEST(Formulas, DeepestFormulasEvaluate)
{
    Workbook book = testing::formula_fixture();
    auto nested = [](const std::string& open, const std::string& middle, const std::string& close, int n) {
        std::string text = "=";
        for (int i = 0; i < n; ++i)
            text += open;
        text += middle;
        for (int i = 0; i < n; ++i)
            text += close;
        return text;
    };
    // The largest nesting that parses, by bisection.
    auto deepest = [&](const std::string& open, const std::string& middle, const std::string& close) {
        int good = 1;
        int bad = 2048;
        // Good is a depth that parses and bad one that does not. Halving the gap keeps that true
        // until they are neighbours, which relies on a nesting of 2048 being refused.
        while (bad - good > 1) {
            int mid = (good + bad) / 2;
            (parser::parse(nested(open, middle, close, mid)) ? good : bad) = mid;
        }
        return nested(open, middle, close, good);
    };
    for (const auto& [open, close] : {std::pair<std::string, std::string> {"IF(TRUE,", ",0)"}, {"SUM(", ")"}, {"-(", ")"}, {"IFERROR(", ",1)"}}) {
        std::string formula = deepest(open, "A1", close);
        SCOPED_TRACE(formula.substr(0, 40));
        // Guards against a bisection that ended at a trivial depth. For "-(" with ")", which adds
        // three characters per level, more than 300 characters means at least 100 levels.
        ASSERT_GT(formula.size(), 300u);
        Budget budget;
        Operand result = evaluate(book, formula, "Z1", budget);
        // What the result is does not matter, only that evaluation returns with something to show.
        EXPECT_FALSE(show(result).empty());
    }
}

// Random formulas over every built function, operator and operand kind: each gives a
// value, and a number result is always finite.
TEST(Formulas, RandomFormulasGiveFiniteValues)
{
    static const char* const functions[] = {"SUM", "IF", "IFS", "SWITCH", "CHOOSE", "IFERROR", "IFNA", "AND", "OR", "XOR",
        "NOT", "ROUND", "ROUNDUP", "TRUNC", "MROUND", "CEILING", "FLOOR", "EVEN", "ODD", "FACT", "GCD", "LCM", "MOD",
        "QUOTIENT", "PRODUCT", "SUMPRODUCT", "SUMSQ", "RAND", "RANDBETWEEN", "LOG", "LN", "SQRT", "POWER", "ATAN2", "SIN",
        "TYPE", "ERROR.TYPE", "N", "T", "ISODD", "ABS", "INT", "DEGREES", "EXP", "LOG10", "YEAR", "FOO"};
    // The atoms are picked to cause trouble: numbers near the limits of a double that overflow
    // when combined, a negative zero, errors, whole columns and rows, a reversed range and a name
    // that may not resolve.
    static const char* const atoms[] = {"1", "-1", "0", "1E300", "-1E300", "1E-300", "\"x\"", "\"3\"", "TRUE", "#N/A",
        "#DIV/0!", "A1", "A1:B3", "A:A", "1:1", "{1,2;3,4}", "{TRUE,\"a\"}", "Sheet2!A1", "Nope", "B2:A1", "9.99E307", "-0"};
    static const char* const operators[] = {"+", "-", "*", "/", "^", "&", "=", "<>", "<", ">="};
    testing::Draws draws {0x9E3779B97F4A7C15ULL};
    auto next = [&](std::uint64_t bound) { return draws.next(bound); };
    // A std::function is used because the lambda has to call itself by name. Depth drops by one
    // per level and zero forces an atom, so a formula nests at most four levels below the top.
    std::function<std::string(int)> expr = [&](int depth) -> std::string {
        if (depth <= 0 || next(3) == 0)
            return atoms[next(std::size(atoms))];
        switch (next(4)) {
        case 0: {
            std::string call = std::string(functions[next(std::size(functions))]) + "(";
            // A call gets 0 to 4 arguments, each left empty about one time in seven, so wrong
            // counts and omitted arguments are exercised as well.
            for (std::uint64_t i = 0, n = next(5); i < n; ++i)
                call += (i ? "," : "") + (next(7) ? expr(depth - 1) : std::string());
            return call + ")";
        }
        case 1: return expr(depth - 1) + operators[next(std::size(operators))] + expr(depth - 1);
        case 2: return "-" + expr(depth - 1);
        default: return "(" + expr(depth - 1) + ")%";
        }
    };
    Workbook book = testing::formula_fixture();
    for (int i = 0; i < 20000; ++i) {
        std::string formula = "=" + expr(4);
        auto parsed = parser::parse(formula);
        if (!parsed)
            continue;
        Budget budget;
        // The formula's cell is drawn from rows 0 to 11 and columns 0 to 4, just beyond the
        // fixture's A1:D10, so intersection with a range sometimes succeeds and sometimes misses.
        Eval eval {book, 0, Cell {static_cast<std::uint32_t>(next(12)), static_cast<std::uint32_t>(next(5))}, &budget};
        Value v = eval.evaluate(parsed->expr);
        // Negative zero is ruled out along with infinities and NaN. It needs the sign bit, as it
        // compares equal to 0.
        if (const double* x = v.if_number())
            ASSERT_TRUE(std::isfinite(*x) && !(*x == 0 && std::signbit(*x))) << formula;
    }
}

TEST(Formulas, WorkbookSurface)
{
    Workbook book = testing::formula_fixture();
    EXPECT_EQ(book.name("DATA"), (std::pair<std::size_t, Range> {0, Range {at("A1"), at("A3")}}));
    EXPECT_EQ(book.name("other"), std::nullopt);
    EXPECT_EQ(book.used_range(0), (Range {at("A1"), at("D10")}));
    EXPECT_EQ(book.used_range(5), std::nullopt);
    EXPECT_EQ(book.value(9, 0, 0), Value());
    Style bold;
    bold.bold = true;
    // A blank cell with a style is stored and widens the used range to F20. Putting a default
    // style on it below removes the entry, and the range shrinks back.
    book.put(0, at("F20"), Input(Value()), bold);
    EXPECT_EQ(book.used_range(0), (Range {at("A1"), at("F20")}));
    EXPECT_TRUE(book.style(0, 19, 5).bold);
    book.put(0, at("F20"), Input(Value()), Style());
    EXPECT_EQ(book.used_range(0), (Range {at("A1"), at("D10")}));
    book.put(0, at("A1"), Input(*parser::parse("=1+1")));
    // Storing a formula does not calculate it. The value stays at the earlier 1 rather than 2
    // until a result is put in its place.
    EXPECT_EQ(book.value(0, 0, 0), Value::number(1));
}

} // namespace
} // namespace hv::sheet
