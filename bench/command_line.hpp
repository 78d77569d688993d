// One command line through the shell's dispatcher in a benchmark loop, on a test
// machine whose home holds a file `data`: what a terminal step does.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "hv/command/testing/machine.hpp"
#include "hv/shell/shell.hpp"

inline void run_command_line(benchmark::State& state, const std::string& data, const std::string& line)
{
    auto computer = hv::command::testing::machine();
    hv::command::testing::put_file(computer, "/home/ana/data", data);
    hv::command::testing::FakeHost host;
    for (auto _ : state) {
        auto result = hv::shell::execute_with_input(computer, line, 0, host, 0, std::nullopt);
        if (result.exit_code != 0)
            state.SkipWithError(result.stderr_text.c_str());
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
