// The desktop state's JSON form: every snapshot and export writes it, and every step
// fingerprints each window's content to tell which windows changed. A desktop of ten
// terminals, each with the 200 entries a terminal keeps, every entry holding 4 KiB of
// output and 4 KiB of errors in lines as a listing prints them (about 16.5 MB of JSON).
// Goals: one terminal's digest within 1 ms; writing at 300 MB/s or more.
#include <string>

#include <benchmark/benchmark.h>

#include "hv/applications/desktop_state.hpp"
#include "hv/base/digest.hpp"
#include "hv/json/codec.hpp"

namespace {

using namespace hv::applications;

// Lines of a long listing, cut to `bytes`.
std::string listing(std::size_t bytes, int seed)
{
    std::string text;
    for (int line = 0; text.size() < bytes; ++line)
        text += "-rw-r--r--  1 ana staff  " + std::to_string(1000 + seed * 37 + line) + " Mar  4 09:1" + std::to_string(line % 10)
            + " report_" + std::to_string(line) + ".txt\n";
    text.resize(bytes);
    return text;
}

AppState terminal(int seed)
{
    AppState::Terminal t { "", "ana@box:~$ ", {}, {}, 0, 0 };
    for (int i = 0; i < 200; ++i) {
        t.history.push_back("ls -l /data/" + std::to_string(i));
        t.transcript.push_back(TerminalEntry::make(t.prompt, t.history.back(), listing(4096, seed + i), listing(4096, seed - i), i % 3));
    }
    return AppState { std::move(t) };
}

DesktopState desktop()
{
    DesktopState d;
    for (std::uint64_t id = 0; id < 10; ++id) {
        d.windows.emplace(id, Window { .id = id, .title = "terminal", .app_id = "terminal", .state = terminal(int(id)) });
        d.stacking.push_back(id);
    }
    d.next_id = 10;
    d.focused = 9;
    return d;
}

void DigestOfOneTerminal(benchmark::State& state)
{
    const AppState content = terminal(1);
    const std::size_t bytes = hv::json::to_text(content).size();
    for (auto _ : state)
        benchmark::DoNotOptimize(digest(content));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(DigestOfOneTerminal)->Unit(benchmark::kMicrosecond);

void DesktopIntoText(benchmark::State& state)
{
    const DesktopState d = desktop();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = hv::json::to_text(d);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(DesktopIntoText)->Unit(benchmark::kMillisecond);

void DesktopRead(benchmark::State& state)
{
    const std::string text = hv::json::to_text(desktop());
    for (auto _ : state) {
        auto read = hv::json::from_text<DesktopState>(text);
        benchmark::DoNotOptimize(read->windows.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(DesktopRead)->Unit(benchmark::kMillisecond);

void DesktopCopy(benchmark::State& state)
{
    const DesktopState d = desktop();
    for (auto _ : state) {
        DesktopState copy = d;
        benchmark::DoNotOptimize(copy.windows.size());
    }
}
BENCHMARK(DesktopCopy)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
