// awk: the printf formatter that awk, printf and seq share ("%.6g" conversions of
// varied doubles, the number-to-text conversion every awk print does; fixed,
// scientific and padded forms), lexing and parsing a 2,000-line program, and
// running programs: a column sum over 1,000,000 lines, a 1 KB file through the
// shell, and an endless loop stopped by the step budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <random>
#include <vector>

#include "hv/awk/format.hpp"
#include "hv/awk/value.hpp"
#include "hv/command/testing/machine.hpp"
#include "hv/commands/awk/interp.hpp"
#include "hv/commands/awk/parser.hpp"
#include "hv/shell/shell.hpp"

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

// A 2,000-line program of functions, loops, conditions, prints with redirections
// and getline forms: the goal is at most 10 ms to lex and parse.
std::string program_text()
{
    std::string text;
    for (int block = 0; block < 100; ++block) {
        text += "function f" + std::to_string(block) + "(a, b,    i, n) {\n";
        text += "    n = split($0, parts, /[ \\t]+/)\n";
        text += "    for (i = 1; i <= n; i++) {\n";
        text += "        if (parts[i] ~ /^[0-9]+$/ && i % 2 == 0) total += parts[i] * 2 ^ 3\n";
        text += "        else if ((i, n) in seen) delete seen[i, n]\n";
        text += "        else seen[i, n] = substr(parts[i], 2, length(parts[i]) - 1) \"-\" i\n";
        text += "    }\n";
        text += "    while ((getline line < \"/etc/hosts\") > 0) count[line]++\n";
        text += "    return (a > b) ? a : b\n";
        text += "}\n";
        text += "/start/, /stop/ { printf \"%5d %-10s %.3f\\n\", NR, $1, $2 / 3 > \"out.txt\" }\n";
        text += "NR % 7 == 3 { print $1, $NF, toupper($2) | \"sort -k2\"; next }\n";
        text += "{ x = x $1; y += length($0); z = (y > 100) ? \"big\" : \"small\" }\n";
        text += "$3 !~ /^#/ { n = f" + std::to_string(block) + "($1, $2); print n >> \"log\" }\n";
        for (int line = 0; line < 6; ++line)
            text += "{ if (NF > " + std::to_string(line) + ") { s = s \",\" $" + std::to_string(line + 1) + " } }\n";
    }
    return text;
}

void BM_parse_program(benchmark::State& state)
{
    std::string text = program_text();
    for (auto _ : state) {
        auto tokens = hv::commands::awk::tokenize(text);
        auto program = hv::commands::awk::Parser(std::move(*tokens)).program();
        if (!program)
            state.SkipWithError(program.error().message.c_str());
        benchmark::DoNotOptimize(program);
    }
    state.counters["lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
}
BENCHMARK(BM_parse_program)->Unit(benchmark::kMillisecond);

std::string column_lines(int count)
{
    std::mt19937_64 random(3);
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "item" + std::to_string(i % 97) + " " + std::to_string(random() % 100000) + " tail\n";
    return text;
}

// `{ s += $2 } END { print s }` over 1,000,000 lines read from standard input: the
// goal is at most 1 s. The run takes about five steps a record, more than one awk
// run's budget of 2,000,000, so the budget is raised here to measure the throughput.
void BM_sum_million_lines(benchmark::State& state)
{
    std::string input = column_lines(1'000'000);
    auto computer = hv::command::testing::machine();
    hv::command::testing::FakeHost host;
    for (auto _ : state) {
        auto tokens = hv::commands::awk::tokenize("{ s += $2 } END { print s }");
        auto program = hv::commands::awk::Parser(std::move(*tokens)).program();
        hv::commands::awk::Interp interp(std::move(*program), computer, host, input, {}, 0, 0);
        interp.steps_allowed = UINT64_MAX;
        auto ran = hv::commands::awk::run_program(interp);
        if (!ran)
            state.SkipWithError(ran.error().message.c_str());
        benchmark::DoNotOptimize(interp.stdout_text);
    }
}
BENCHMARK(BM_sum_million_lines)->Unit(benchmark::kMillisecond)->Iterations(3);

void run_line(benchmark::State& state, hv::computer::Computer& computer, const std::string& line, int status)
{
    hv::command::testing::FakeHost host;
    for (auto _ : state) {
        auto result = hv::shell::execute_with_input(computer, line, 0, host, 0, std::nullopt);
        if (result.exit_code != status)
            state.SkipWithError(result.stderr_text.c_str());
        benchmark::DoNotOptimize(result);
    }
}

// The same program on a 1 KB file, as a terminal step runs it: the goal is at most 0.3 ms.
void BM_small_file_through_shell(benchmark::State& state)
{
    std::string text = column_lines(60).substr(0, 1024);
    text.erase(text.rfind('\n') + 1);
    auto computer = hv::command::testing::machine();
    hv::command::testing::put_file(computer, "/home/ana/small", text);
    run_line(state, computer, "awk '{ s += $2 } END { print s }' small", 0);
}
BENCHMARK(BM_small_file_through_shell)->Unit(benchmark::kMicrosecond);

// BEGIN { while (1) x++ } until the step budget stops it: the goal is at most 0.5 s.
void BM_endless_loop_budget(benchmark::State& state)
{
    auto computer = hv::command::testing::machine();
    run_line(state, computer, "awk 'BEGIN { while (1) x++ }'", 2);
}
BENCHMARK(BM_endless_loop_budget)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
