// The regular-expression engine on typical patterns, next to node's RegExp on the same
// patterns and texts in the same run (node is a black-box peer, run once as a child
// process when it is installed). Each row is one exec, or one whole scan for the rows
// with `g`; the table at the end gives executions per second of both and node's time
// over ours. A last row times one execution that exhausts the step budget.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "hv/base/utf8.hpp"
#include "hv/regex/regex.hpp"

namespace {

// The name is more than a label: main registers the benchmark under it and later looks its time up
// by it, so names must be unique.
struct Row {
    const char* name;
    const char* pattern;
    const char* flags; // i, u, and g for a whole scan
    const char* text;
};

// The array has static storage, which matters because the registered benchmarks keep pointers to
// its rows. The order matters too: node's rates are matched to rows by index.
const Row rows[] = {
    { "log-line digits", "\\d+", "", "2024-05-01T12:00:07Z INFO [worker] request completed in 1534 ms" },
    { "IPv4", "\\b(?:\\d{1,3}\\.){3}\\d{1,3}\\b", "", "Accepted connection from host 192.168.10.254 port 51822" },
    { "dated captures", "(\\d{4})-(\\d{2})-(\\d{2})", "", "version 3.2 was released on 2024-03-15 after review" },
    { "e-mail", "[\\w.+-]+@[\\w-]+\\.[\\w.-]+", "", "please write to jane.doe+news@example.co.uk today" },
    { "\\bLAZY\\b, i", "\\bLAZY\\b", "i", "the quick brown fox jumps over the lazy dog" },
    { "tag with backreference", "<(\\w+)[^>]*>.*?</\\1>", "", "text <p class=\"x\">Hello <b>world</b></p> end" },
    { "lookbehind price", "(?<=\\$)\\d+(?:\\.\\d\\d)?", "", "subtotal before tax: $1499.99 (two items)" },
    { "words, g", "\\w+", "g", "the quick brown fox jumps over the lazy dog" },
    { "vowels, g", "[aeiou]", "g", "the quick brown fox jumps over the lazy dog" },
    { "lazy quoted string", "\"(.*?)\"", "", "key=\"some value here\" other=\"x\"" },
    { "\\p{Lu}\\p{Ll}+, gu", "\\p{Lu}\\p{Ll}+", "gu", "The Quick Brown Fox Jumps Over The Lazy Dog" },
    { "a miss", "xyzzy\\d", "", "nothing to see in this line of ordinary log text, move along please" },
    { "^(a|ab)*c$", "^(a|ab)*c$", "", "abababaabababaababac" },
};

// A row made ready to run. The text is already UTF-32, so neither conversion nor compilation is
// part of a timed execution.
struct Compiled {
    hv::regex::Regex regex;
    std::u32string text;
    bool global;
};

Compiled compile(const Row& row)
{
    std::string flags = row.flags;
    // Only i and u go to the engine. The g flag has no engine counterpart here; it is kept in
    // global and acted on by execute. Other letters would be ignored here but still reach node's
    // RegExp.
    hv::regex::Flags engine_flags;
    engine_flags.ignore_case = flags.find('i') != std::string::npos;
    engine_flags.unicode = flags.find('u') != std::string::npos;
    auto regex = hv::regex::Regex::create(row.pattern, hv::regex::Syntax::JavaScript, engine_flags);
    if (!regex) {
        std::fprintf(stderr, "%s: %s\n", row.name, regex.error().message.c_str());
        std::exit(1);
    }
    return { *regex, hv::utf8::to_u32(row.text), flags.find('g') != std::string::npos };
}

// One exec, or every match of a scan; the number of matches.
std::size_t execute(const Compiled& c)
{
    std::size_t found = 0, start = 0;
    while (true) {
        // Positions are indices into the UTF-32 text, so one step is one code point.
        auto result = c.regex.exec_opts(c.text, { .start = start });
        // Ends a global scan and also covers a plain miss, where found is still 0.
        if (!result.matched())
            return found;
        ++found;
        if (!c.global)
            return found;
        const auto& whole = *result.spans[0];
        // After an empty match the scan must step one further, or it would find the same spot
        // forever: a match at 3 to 3 continues from 4. A match at 0 to 3 continues from 3.
        start = whole.end == whole.start ? whole.end + 1 : whole.end;
    }
}

void run_row(benchmark::State& state, const Row* row)
{
    Compiled c = compile(*row);
    // One untimed execution proves that the row matches, so a broken pattern cannot pass as a fast
    // one. The row named "a miss" is exempt by name, so renaming it means changing this test.
    if (execute(c) == 0 && std::string_view(row->name) != "a miss")
        state.SkipWithError("no match");
    for (auto _ : state)
        benchmark::DoNotOptimize(execute(c));
    state.counters["exec/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void budget_exhausting(benchmark::State& state)
{
    // There is no b in the text, so a backtracking matcher tries each way of splitting the 40
    // letters into runs, 2^39 of them, and runs out of steps long before the end.
    auto regex = *hv::regex::Regex::create("(a+)+b", hv::regex::Syntax::JavaScript, {});
    std::u32string text(40, U'a');
    for (auto _ : state) {
        auto result = regex.exec_opts(text);
        if (result.kind != hv::regex::ExecResult::Kind::BudgetExceeded)
            state.SkipWithError("expected the budget to run out");
    }
}

// Keeps each row's time per execution for the closing table.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // The adjusted time is per iteration in the run's own unit. The table rows keep the
            // default nanoseconds, so 1e9 turns them into seconds; a row given another unit would
            // need another divisor.
            if (run.iterations > 0)
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e9;
        }
        // The base class still prints the usual console lines.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

// Escapes quotes and backslashes only, so \d+ becomes "\\d+" in the script. Rows must therefore
// hold no line breaks or other control characters.
std::string js_literal(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// node's executions per second for each row, in order; empty without node.
std::vector<double> node_rates()
{
    if (std::system("command -v node >/dev/null 2>&1") != 0)
        return {};
    std::string script = "const rows = [\n";
    for (const Row& row : rows)
        script += fmt::format("[{}, {}, {}],\n", js_literal(row.pattern), js_literal(row.flags), js_literal(row.text));
    // Each row gets 20000 warm-up calls for node's compiler, then batches of 1000 until 0.3 s have
    // passed, so the clock is read once a batch. Printing something that depends on sink keeps the
    // calls from being dropped as unused. Rows with g must not match the empty string, because
    // exec would then leave lastIndex in place and the scan would not end.
    script += R"(];
for (const [pattern, flags, text] of rows) {
  const re = new RegExp(pattern, flags);
  const once = () => {
    if (!re.global) return re.exec(text) ? 1 : 0;
    re.lastIndex = 0; let n = 0;
    while (re.exec(text) !== null) n++;
    return n;
  };
  let sink = 0;
  for (let i = 0; i < 20000; i++) sink += once();
  let n = 0; const t0 = process.hrtime.bigint(); let t1 = t0;
  do { for (let i = 0; i < 1000; i++) sink += once(); n += 1000; t1 = process.hrtime.bigint(); } while (t1 - t0 < 300000000n);
  console.log(n / (Number(t1 - t0) / 1e9), sink > -1 ? "" : "x");
}
)";
    // A writable array and not a pointer to a literal, because mkstemp replaces the X's in place.
    char path[] = "/tmp/hv_regex_bench_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return {};
    FILE* file = fdopen(fd, "w");
    std::fwrite(script.data(), 1, script.size(), file);
    // Closing flushes the script to disk and closes fd as well, so it has to come before node is
    // started.
    std::fclose(file);
    std::vector<double> rates;
    if (FILE* pipe = popen(fmt::format("node {}", path).c_str(), "r")) {
        double rate = 0;
        char rest[16];
        // Each line holds the rate, a space and the text that follows. The second field swallows
        // that rest, up to 15 characters plus the terminator, and the next %lf skips the newline.
        while (std::fscanf(pipe, "%lf%15[^\n]", &rate, rest) >= 1)
            rates.push_back(rate);
        pclose(pipe);
    }
    std::remove(path);
    return rates;
}

} // namespace

int main(int argc, char** argv)
{
    for (const Row& row : rows)
        benchmark::RegisterBenchmark(row.name, run_row, &row);
    // Fixed at three iterations, since each one spends the full step budget.
    benchmark::RegisterBenchmark("budget-exhausting (a+)+b on 40 a's", budget_exhausting)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    // Runs after all of our own benchmarks, so the two engines do not compete for the processor.
    std::vector<double> node = node_rates();
    std::printf("\n%-26s %14s %14s %10s\n", "row", "ours exec/s", "node exec/s", "ours/node");
    double log_sum = 0;
    int counted = 0;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        auto found = collector.seconds.find(rows[i].name);
        // A row left out by a benchmark filter has no time and is dropped from the table.
        if (found == collector.seconds.end())
            continue;
        // Seconds per execution turned into a rate: 200 ns becomes 5,000,000 a second.
        double ours = 1.0 / found->second;
        if (i < node.size()) {
            double ratio = node[i] / ours; // node's rate over ours: how many times slower we are
            // Logarithms are summed for a geometric mean, so that 2x and 0.5x average to 1x and
            // not to 1.25x.
            log_sum += std::log(ratio);
            ++counted;
            std::printf("%-26s %14.0f %14.0f %9.2fx\n", rows[i].name, ours, node[i], ratio);
        } else {
            std::printf("%-26s %14.0f %14s\n", rows[i].name, ours, "-");
        }
    }
    // Without node nothing was counted, and the division below would be by zero.
    if (counted > 0)
        std::printf("geometric mean: ours takes %.2fx node's time\n", std::exp(log_sum / counted));
    return 0;
}
