// Window contents drawn once per frame for every visible window: a terminal holding the
// 200 entries a terminal keeps, each with 4 KB of output in lines as a listing prints
// them, and a file manager showing a folder of 1,000 rows with all columns, in the
// desktop looks and on a phone. Goal: each drawn within 2 ms.
// Also a text editor holding a note of 1 MB in one line on a phone.
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_scene/app_content/app_content.hpp"
#include "hv/applications/files_env.hpp"

namespace {

using namespace hv::applications;
using namespace hv::applications::desktop_scene;

// Lines of a long listing, cut to `bytes`.
std::string listing(std::size_t bytes, int seed)
{
    std::string text;
    for (int line = 0; text.size() < bytes; ++line)
        text += fmt::format("-rw-r--r--  1 ana staff  {} Mar  4 09:1{} report_{}.txt\n", 1000 + seed * 37 + line, line % 10, line);
    text.resize(bytes);
    return text;
}

AppState terminal()
{
    AppState::Terminal t { "ls -l", "ana@box:~$", {}, {}, 5, 0 };
    for (int i = 0; i < 200; ++i)
        t.transcript.push_back(TerminalEntry::make(t.prompt, fmt::format("ls -l /data/{}", i), listing(4096, i), "", i % 3));
    return AppState { std::move(t) };
}

AppState folder()
{
    auto tab = FileTab::at("/home/ana/data");
    std::vector<FileRow> rows;
    for (int i = 0; i < 1000; ++i)
        rows.push_back(FileRow { i % 10 == 0 ? fmt::format("folder {}/", i) : fmt::format("report_{:04}.txt", i),
            i % 10 == 0 ? EntryKind::directory : EntryKind::file, std::uint64_t(i) * 977, std::nullopt,
            std::uint64_t(i) * 3'600'000'000, std::nullopt });
    tab.set_rows(std::move(rows));
    tab.selected = 3;
    return AppState { AppState::Files { { std::move(tab) }, 0 } };
}

void draw(benchmark::State& state, const AppState& content, DesktopTheme look, std::uint32_t width, std::uint32_t height)
{
    SystemSettings settings;
    FilesEnv env;
    env.sized(width, height);
    env.look = look;
    env.settings = &settings;
    env.home = "/home/ana";
    env.trash = "/home/ana/.local/share/Trash/files";
    env.home_folders = { "Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos" };
    for (auto _ : state) {
        auto painter = app_content::app_content_scrolled(content, env, {});
        benchmark::DoNotOptimize(painter.scene.nodes.data());
    }
}

void Terminal(benchmark::State& state)
{
    static const AppState content = terminal();
    draw(state, content, DesktopTheme(state.range(0)), 720, 480);
}
BENCHMARK(Terminal)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void FileManager(benchmark::State& state)
{
    static const AppState content = folder();
    bool phone = state.range(0) >= 3;
    draw(state, content, DesktopTheme(state.range(0)), phone ? 390 : 900, phone ? 800 : 600);
}
BENCHMARK(FileManager)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// A note of 1 MB in one line on a phone, where the editor always wraps: the rows are cut
// in time linear in the line.
void EditorLongLine(benchmark::State& state)
{
    static const AppState content = [] {
        std::string text;
        for (int i = 0; text.size() < (1 << 20); ++i)
            text += fmt::format("word{} ", i);
        return AppState { AppState::Editor { "/notes/long.txt", std::move(text), 0, false } };
    }();
    draw(state, content, DesktopTheme::ios, 390, 800);
}
BENCHMARK(EditorLongLine)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
