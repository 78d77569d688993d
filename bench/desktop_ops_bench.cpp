// What an agent's observation and clicks cost on a busy desktop: the observation page
// and its text for a terminal holding 200 entries of 4 KiB output and for a file manager
// showing 1,000 rows, selecting a row by its shown index, and pasting 32 copied paths
// into a folder of 10,000 entries (each copy choosing a free name).
#include <string>

#include <benchmark/benchmark.h>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "hv/applications/page_text.hpp"
#include "hv/protocol/page.hpp"

namespace {

using namespace hv::applications;

// Puts the content in a single focused window. The id 1 has to agree in the window map, the
// stacking order and the focus, and next_id starts past it.
DesktopState with_content(AppState content)
{
    DesktopState d;
    d.windows.emplace(1, Window { .id = 1, .title = "w", .app_id = "w", .state = std::move(content) });
    d.stacking = { 1 };
    d.focused = 1;
    d.next_id = 2;
    d.home = "/home/ana";
    return d;
}

DesktopState terminal_desktop()
{
    AppState::Terminal t { "", "ana@box:~$ ", {}, {}, 0, 0 };
    for (int i = 0; i < 200; ++i) {
        std::string output;
        // Whole lines are added until the size reaches 4096, so an entry may run over by part of a
        // line. The report number is the size so far, which makes the names within an entry
        // differ.
        while (output.size() < 4096)
            output += "-rw-r--r--  1 ana staff  " + std::to_string(1000 + i) + " Mar  4 report_" + std::to_string(output.size()) + ".txt\n";
        t.transcript.push_back(TerminalEntry::make(t.prompt, "ls -l /data/" + std::to_string(i), output, "", 0));
    }
    return with_content(AppState { std::move(t) });
}

DesktopState files_desktop(std::size_t rows)
{
    auto tab = FileTab::at("/home/ana/data");
    std::vector<FileRow> listed;
    for (std::size_t i = 0; i < rows; ++i) {
        // 7919 is prime and divides neither 1,000 nor 10,000, so the names are distinct but
        // shuffled: with 1,000 rows, row 1 is report_919.txt. Every tenth row is a folder, and
        // those are the numbers ending in 0.
        FileRow row { .entry = "report_" + std::to_string((i * 7919) % rows) + (i % 10 == 0 ? "/" : ".txt") };
        // Sizes grow with the row index, so no two rows tie under the size sort chosen below.
        row.size = i * 37;
        listed.push_back(std::move(row));
    }
    tab.set_rows(std::move(listed));
    tab.sort = SortKey::size;
    return with_content(AppState { AppState::Files { .tabs = { std::move(tab) }, .active = 0 } });
}

void PageOfTerminal(benchmark::State& state)
{
    const auto desktop = terminal_desktop();
    for (auto _ : state)
        benchmark::DoNotOptimize(desktop.page());
}
BENCHMARK(PageOfTerminal)->Unit(benchmark::kMicrosecond);

// Builds the page as well as its text, so the text's own cost is the difference from
// PageOfTerminal.
void PageTextOfTerminal(benchmark::State& state)
{
    const auto desktop = terminal_desktop();
    for (auto _ : state)
        benchmark::DoNotOptimize(page_text::of(desktop.page()));
}
BENCHMARK(PageTextOfTerminal)->Unit(benchmark::kMicrosecond);

void PageOfFileManager(benchmark::State& state)
{
    const auto desktop = files_desktop(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(desktop.page());
}
BENCHMARK(PageOfFileManager)->Unit(benchmark::kMicrosecond);

// The desktop is kept between iterations, so later clicks act on the state the earlier ones left.
void SelectShownRow(benchmark::State& state)
{
    auto desktop = files_desktop(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(desktop.click("open:500"));
}
BENCHMARK(SelectShownRow)->Unit(benchmark::kMicrosecond);

void PasteIntoLargeFolder(benchmark::State& state)
{
    auto desktop = files_desktop(10'000);
    std::vector<std::string> paths;
    // Of these 32 names, 28 are already files in the folder; numbers 0, 10, 20 and 30 exist there
    // only as folders, without the .txt ending.
    for (int i = 0; i < 32; ++i)
        paths.push_back("/home/ana/data/report_" + std::to_string(i) + ".txt");
    desktop.clipboard = Clipboard::make(paths, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(desktop.paste());
}
BENCHMARK(PasteIntoLargeFolder)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
