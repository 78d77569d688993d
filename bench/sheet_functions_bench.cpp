// Worksheet functions over large ranges: COUNTIFS with two criteria over 100,000 rows
// (goal 10 ms), 1,000 exact VLOOKUPs into 10,000 rows (goal 50 ms for all), and MEDIAN
// of 100,000 numbers (goal 10 ms).
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "hv/sheet/eval.hpp"
#include "hv/sheet/parser.hpp"

namespace {

using namespace hv::sheet;

// A, B and C of `rows` rows: a number, a text from a small set, a number.
Workbook table(std::uint32_t rows)
{
    Workbook book = Workbook::with_sheet("Data");
    const char* regions[] = {"East", "West", "North", "South"};
    std::uint64_t z = 0x9E3779B97F4A7C15ULL;
    for (std::uint32_t row = 0; row < rows; ++row) {
        z ^= z << 13;
        z ^= z >> 7;
        z ^= z << 17;
        book.put(0, Cell {row, 0}, Input(Value::number(double(row + 1))));
        book.put(0, Cell {row, 1}, Input(Value::text(regions[z % 4])));
        book.put(0, Cell {row, 2}, Input(Value::number(double(z % 100000) / 100)));
    }
    return book;
}

Value evaluate(const Workbook& book, const Formula& formula)
{
    Budget budget;
    Eval eval {book, 0, Cell {0, 5}, &budget};
    return eval.evaluate(formula.expr);
}

void BM_CountifsTwoCriteria(benchmark::State& state)
{
    Workbook book = table(100000);
    Formula formula = *parser::parse("=COUNTIFS(B1:B100000,\"we*\",C1:C100000,\">=500\")");
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluate(book, formula));
}

void BM_ThousandExactVlookups(benchmark::State& state)
{
    Workbook book = table(10000);
    std::vector<Formula> formulas;
    for (int i = 0; i < 1000; ++i)
        formulas.push_back(*parser::parse("=VLOOKUP(" + std::to_string(i * 10 + 7) + ",A1:C10000,3,FALSE)"));
    for (auto _ : state) {
        for (const Formula& f : formulas)
            benchmark::DoNotOptimize(evaluate(book, f));
    }
}

void BM_Median(benchmark::State& state)
{
    Workbook book = table(100000);
    Formula formula = *parser::parse("=MEDIAN(C1:C100000)");
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluate(book, formula));
}

} // namespace

BENCHMARK(BM_CountifsTwoCriteria)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandExactVlookups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Median)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
