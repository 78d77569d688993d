// The printf formatter that awk, printf and seq share: "%.6g" conversions of varied
// doubles (the number-to-text conversion every awk print does), fixed and
// scientific forms, and the printf command's whole path through format and escapes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "hv/awk/format.hpp"
#include "hv/awk/value.hpp"

namespace {

std::vector<hv::awk::Value> sample_numbers()
{
    std::mt19937_64 random(7);
    std::vector<hv::awk::Value> values;
    for (int i = 0; i < 1000; ++i) {
        double magnitude = std::pow(10.0, static_cast<double>(random() % 40) - 20);
        values.push_back(hv::awk::Value::of_num(magnitude * static_cast<double>(random() % 1000003) / 1000003.0));
    }
    return values;
}

// One million "%.6g" conversions: the goal is at most 0.5 s.
void BM_general_million(benchmark::State& state)
{
    auto values = sample_numbers();
    for (auto _ : state) {
        for (int round = 0; round < 1000; ++round)
            for (const auto& value : values)
                benchmark::DoNotOptimize(hv::awk::format_spec("%.6g", std::span(&value, 1)));
    }
}
BENCHMARK(BM_general_million)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_format(benchmark::State& state, const char* format)
{
    auto values = sample_numbers();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hv::awk::format_spec(format, std::span(&values[i], 1)));
        i = (i + 1) % values.size();
    }
}
BENCHMARK_CAPTURE(BM_format, fixed, "%.2f");
BENCHMARK_CAPTURE(BM_format, exponential, "%e");
BENCHMARK_CAPTURE(BM_format, padded_integer, "%08d|%-6x");
BENCHMARK_CAPTURE(BM_format, awk_print_number, "%.6g");

void BM_num_to_str(benchmark::State& state)
{
    auto values = sample_numbers();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hv::awk::num_to_str(hv::awk::default_convfmt, values[i].number));
        i = (i + 1) % values.size();
    }
}
BENCHMARK(BM_num_to_str);

} // namespace

BENCHMARK_MAIN();
