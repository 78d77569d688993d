// Parsing a real style sheet into a Stylesheet: libjs-bootstrap5's bootstrap.css
// (239 KB), which every page that uses it parses once. The throughput counter is CSS
// text per second, to hold at 20 MB/s or more.
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "hv/web/css/stylesheet.hpp"

namespace {

std::string read_file(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ParseBootstrap(benchmark::State& state)
{
    std::string text = read_file("/usr/share/bootstrap-html/css/bootstrap.css");
    if (text.empty()) {
        state.SkipWithError("libjs-bootstrap5 is not installed (scripts/setup installs it)");
        return;
    }
    std::size_t rules = 0;
    for (auto _ : state) {
        auto sheet = hv::web::css::parse_stylesheet(text, true, false);
        rules = sheet->rules.size();
        benchmark::DoNotOptimize(sheet);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["rules"] = static_cast<double>(rules);
}
BENCHMARK(ParseBootstrap)->Unit(benchmark::kMillisecond);


} // namespace

BENCHMARK_MAIN();
