// The sorting and data tools as a terminal step runs them, through the shell: sort of
// 1,000,000 short lines, diff of two 10,000-line files 100 changes apart, and the
// md5sum and sha256sum of 10 MB.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "hv/command/testing/machine.hpp"
#include "hv/shell/shell.hpp"

namespace {

using hv::command::testing::FakeHost;
using hv::command::testing::machine;
using hv::command::testing::put_file;

// The caller builds and fills the computer beforehand, so the timed loop holds only the shell's
// work on the line. The same computer serves each iteration, so a line given here should leave its
// input files as it found them.
void run_line(benchmark::State& state, hv::computer::Computer& computer, const std::string& line)
{
    FakeHost host;
    for (auto _ : state) {
        auto result = hv::shell::execute_with_input(computer, line, 0, host, 0, std::nullopt);
        // Exit code 1 passes because diff returns it when the files differ, which is the expected
        // result here; 2 and above mean trouble.
        if (result.exit_code > 1)
            state.SkipWithError(result.stderr_text.c_str());
        benchmark::DoNotOptimize(result);
    }
}

void BM_SortMillionLines(benchmark::State& state)
{
    // A fixed seed gives the same lines on each run, so timings stay comparable.
    std::mt19937 random(1);
    std::string text;
    for (int i = 0; i < 1'000'000; ++i) {
        // Eight letters and a newline make 9 bytes a line, 9,000,000 bytes in all.
        for (int k = 0; k < 8; ++k)
            text += static_cast<char>('a' + random() % 26);
        text += '\n';
    }
    auto computer = machine();
    put_file(computer, "/home/ana/lines", text);
    run_line(state, computer, "sort lines");
}

void BM_DiffTenThousandLines(benchmark::State& state)
{
    std::string first, second;
    for (int i = 0; i < 10'000; ++i) {
        std::string line = "line " + std::to_string(i) + " of the text\n";
        first += line;
        second += i % 100 == 50 ? "changed " + line : line;
    }
    auto computer = machine();
    put_file(computer, "/home/ana/a", first);
    put_file(computer, "/home/ana/b", second);
    run_line(state, computer, "diff -u a b");
}

void digest_of_10mb(benchmark::State& state, const std::string& command)
{
    auto computer = machine();
    std::string data(10'000'000, '\0');
    std::mt19937 random(2);
    for (auto& c : data)
        c = static_cast<char>(random());
    put_file(computer, "/home/ana/data", data);
    run_line(state, computer, command + " data");
    // Read after the loop, when iterations() holds the final count; each iteration digests
    // 10,000,000 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_Md5sum10MB(benchmark::State& state) { digest_of_10mb(state, "md5sum"); }
void BM_Sha256sum10MB(benchmark::State& state) { digest_of_10mb(state, "sha256sum"); }

BENCHMARK(BM_SortMillionLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiffTenThousandLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5sum10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha256sum10MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
