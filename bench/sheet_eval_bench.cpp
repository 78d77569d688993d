// Formula evaluation and number formatting: a chain of 10,000 cells (A2 = A1 + 1, ...)
// evaluated in dependency order with each result stored before the next cell reads it
// (goal 5 ms a pass), and 100,000 mixed values shown under a mix of format codes (goal
// 50 ms a pass).
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "hv/sheet/eval.hpp"
#include "hv/sheet/format.hpp"
#include "hv/sheet/parser.hpp"

namespace {

using namespace hv::sheet;

// Rows 0 to 9,999 of column A: row 0 holds the constant 1 and each later row adds 1 to the one
// above, so the last comes out as 10,000.
constexpr std::uint32_t chain_length = 10000;

void BM_ChainInDependencyOrder(benchmark::State& state)
{
    Workbook book = Workbook::with_sheet("Chain");
    book.put(0, Cell {0, 0}, Input(Value::number(1)));
    std::vector<Formula> formulas;
    for (std::uint32_t row = 1; row < chain_length; ++row) {
        // Rows count from zero but cell names from one, so `row` is also the number in the name of
        // the cell above: row 1 (A2) gets =A1+1.
        formulas.push_back(*parser::parse("=A" + std::to_string(row) + "+1"));
        book.put(0, Cell {row, 0}, Input(formulas.back()));
    }
    // A reference into the workbook that Eval reads, so a result stored through it is there for
    // the next row's formula.
    auto& cells = book.sheets[0].cells;
    for (auto _ : state) {
        for (std::uint32_t row = 1; row < chain_length; ++row) {
            Budget budget;
            Eval eval {book, 0, Cell {row, 0}, &budget};
            // The put() of each row above made its cell, so the find hits; the formulas start at
            // row 1, hence the index row - 1.
            cells.find(Cell {row, 0})->second.value = eval.evaluate(formulas[row - 1].expr);
        }
    }
    benchmark::DoNotOptimize(book.value(0, chain_length - 1, 0));
    state.counters["cells"] = benchmark::Counter(double(state.iterations()) * chain_length, benchmark::Counter::kIsRate);
}

void BM_FormatMixedValues(benchmark::State& state)
{
    const char* codes[] = {"General", "0.00", "#,##0", "0%", "0.00E+00", "m/d/yyyy", "h:mm AM/PM", "#,##0.00;[Red](#,##0.00)", "@"};
    std::vector<Value> values;
    // A fixed seed gives the same values on each run. It must not be zero: the shifts and xors
    // below would then yield only zeros.
    std::uint64_t z = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 100000; ++i) {
        z ^= z << 13;
        z ^= z >> 7;
        z ^= z << 17;
        // Two decimals from -20000.00 to 79999.99, so the code with a second section for negatives
        // uses both: a remainder of 1500000 gives -5000.
        double x = static_cast<double>(z % 10000000) / 100 - 20000;
        switch (i % 5) {
        case 0: values.push_back(Value::text("item " + std::to_string(i))); break;
        case 1: values.push_back(Value::boolean(i % 2 == 0)); break;
        default: values.push_back(Value::number(x)); break;
        }
    }
    for (auto _ : state) {
        std::size_t length = 0;
        // Kinds repeat every 5 values and codes every 9, so within 45 values each kind meets each
        // code.
        for (std::size_t i = 0; i < values.size(); ++i)
            length += format::format(values[i], codes[i % 9]).text.size();
        benchmark::DoNotOptimize(length);
    }
    state.counters["values"] = benchmark::Counter(double(state.iterations()) * values.size(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ChainInDependencyOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatMixedValues)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
