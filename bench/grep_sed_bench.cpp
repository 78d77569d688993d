// grep and sed as an agent runs them: command lines through the shell on a test
// machine, over a 10 MB file of text lines and over a 1 KB file.
#include <benchmark/benchmark.h>

#include <string>

#include "command_line.hpp"

namespace {

// Lines of words from a small vocabulary, about `size` bytes.
std::string text_of_size(std::size_t size)
{
    static constexpr const char* words[] = { "the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog",
        "alpha", "beta", "gamma", "delta", "sed", "grep", "awk", "world", "shell", "file", "line", "text" };
    std::string text;
    text.reserve(size + 64);
    std::uint32_t state = 12345;
    std::size_t on_line = 0;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        text += words[(state >> 16) % 20];
        if (++on_line == 9) {
            text += '\n';
            on_line = 0;
        } else {
            text += ' ';
        }
    }
    text += '\n';
    return text;
}

void run_line(benchmark::State& state, std::size_t size, const std::string& line)
{
    run_command_line(state, text_of_size(size), line);
}

void BM_GrepCountWord10MB(benchmark::State& state) { run_line(state, 10'000'000, "grep -c fox data"); }
BENCHMARK(BM_GrepCountWord10MB)->Unit(benchmark::kMillisecond);

void BM_SedSubstituteGlobal10MB(benchmark::State& state) { run_line(state, 10'000'000, "sed s/a/b/g data"); }
BENCHMARK(BM_SedSubstituteGlobal10MB)->Unit(benchmark::kMillisecond);

void BM_Grep1KB(benchmark::State& state) { run_line(state, 1000, "grep -n fox data"); }
BENCHMARK(BM_Grep1KB)->Unit(benchmark::kMicrosecond);

void BM_Sed1KB(benchmark::State& state) { run_line(state, 1000, "sed s/fox/cat/g data"); }
BENCHMARK(BM_Sed1KB)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
