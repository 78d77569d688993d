// The text tools as a terminal step runs them: one command line through the shell's
// dispatcher on a 1 KB file (a step's whole budget is 1 ms), and cut and wc over a
// 10 MB file.
#include <benchmark/benchmark.h>

#include <string>

#include "command_line.hpp"

namespace {

// Lines of tab-separated words: "row N<TAB>field two<TAB>field three", `bytes` long at least.
std::string table(std::size_t bytes)
{
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i)
        text += "row " + std::to_string(i) + "\tfield two\tfield three and more words\n";
    return text;
}

void run_line(benchmark::State& state, std::size_t bytes, const std::string& line)
{
    run_command_line(state, table(bytes), line);
}

void BM_Wc1K(benchmark::State& state) { run_line(state, 1024, "wc data"); }
void BM_CutField1K(benchmark::State& state) { run_line(state, 1024, "cut -f2 data"); }
void BM_Head1K(benchmark::State& state) { run_line(state, 1024, "head data"); }
void BM_Wc10M(benchmark::State& state) { run_line(state, 10 << 20, "wc data"); }
void BM_CutField10M(benchmark::State& state) { run_line(state, 10 << 20, "cut -f2 data"); }

BENCHMARK(BM_Wc1K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CutField1K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Head1K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Wc10M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutField10M)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
