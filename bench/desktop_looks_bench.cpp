// The Ubuntu and Windows looks on a 1024x768 desktop with four windows: the look's
// chrome alone with one open panel (goal 0.5 ms), and the whole frame with that panel
// open, built by the renderer and painted with a warm renderer (goal 15 ms). Each
// window holds a content scene of about three hundred text and box nodes.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "hv/applications/desktop_scene/render_desktop.hpp"
#include "hv/applications/desktop_scene/shared/painter.hpp"
#include "hv/applications/desktop_scene/shared/shell_context.hpp"
#include "hv/applications/desktop_scene/ubuntu.hpp"
#include "hv/applications/desktop_scene/windows.hpp"
#include "hv/render/renderer.hpp"

namespace {

using namespace hv::applications::desktop_scene;

// A page of 100 numbered lines with a bar beside every line: 300 nodes.
hv::scene::Scene page(int window)
{
    hv::scene::Scene content;
    content.width = 560;
    content.height = 380;
    content.background = { 250, 250, 250, 255 };
    // Numbering restarts here on each call, so the pages of different windows carry the same node
    // ids.
    std::uint64_t id = 1ull << 52;
    for (int line = 0; line < 100; ++line) {
        std::int32_t y = 6 + 18 * line;
        // The three values are wrapped in the primitive's own variant type because a braced list
        // needs one element type. The loop variable is a copy, which lets it be moved into the
        // node below.
        for (auto value : { decltype(hv::scene::Primitive::value) { hv::scene::UiText { fmt::format("{:4}", line + 1), { 140, 140, 150, 255 }, 12 } },
                 decltype(hv::scene::Primitive::value) { hv::scene::UiText { fmt::format("line {} of window {}", line, window), { 30, 30, 36, 255 }, 12 } },
                 decltype(hv::scene::Primitive::value) { hv::scene::RoundedBox { { 220, 230, 245, 255 }, std::nullopt, 0, 2 } } }) {
            hv::scene::Node node;
            node.id = id++;
            // The bounds depend on which alternative the value holds, so they are set before the
            // value is moved away. The id has already been advanced: 2^52 leaves 1 when divided by
            // 3, so after the first node of a line it leaves 2 and the number goes to x = 8. After
            // the second it leaves 0 and the text goes to x = 48.
            node.bounds = std::holds_alternative<hv::scene::RoundedBox>(value) ? hv::scene::Rect { 520, y + 4, 30, 8 }
                                                                               : hv::scene::Rect { std::holds_alternative<hv::scene::UiText>(value) && id % 3 == 2 ? 8 : 48, y, 300, 16 };
            node.primitive.value = std::move(value);
            content.nodes.push_back(std::move(node));
        }
    }
    return content;
}

// The windows overlap in a cascade, and the last one is the focused browser. Its frame starts at
// 270, 210 and ends at 870, 630, so all four fit on the 1024x768 desktop.
std::vector<shared::WindowView> four_windows()
{
    static constexpr std::array<const char*, 4> apps = { "files", "terminal", "editor", "browser" };
    std::vector<shared::WindowView> views;
    for (int i = 0; i < 4; ++i) {
        shared::WindowView view;
        view.id = std::uint64_t(i + 1);
        view.app = apps[std::size_t(i)];
        view.title = fmt::format("Window {}", i + 1);
        view.path = i == 3 ? "https://example.com/" : fmt::format("/home/ada/work-{}", i);
        view.home = "/home/ada";
        view.caption = i == 1 ? "ada@lab:~/work$ " : "";
        view.tabs = { "Example", "News", "Docs" };
        view.frame = hv::scene::Rect { 90 + i * 60, 60 + i * 50, 600, 420 };
        view.focused = i == 3;
        view.content = page(i);
        views.push_back(std::move(view));
    }
    return views;
}

// One row of the table that both benchmarks index. The chrome pointer lets BM_LookChrome call a
// look directly, while BM_LookFrame goes through the renderer using the theme.
struct Look {
    DesktopTheme theme;
    const char* name;
    void (*chrome)(shared::Painter&, const shared::ShellContext&);
    std::array<const char*, 5> panels;
    bool launcher; // the first case opens the launcher instead of a panel
};

// The order is part of the benchmark arguments: the first argument indexes this table and the
// second indexes panels. The empty name at index 0 stands for the launcher case and must stay
// first.
const Look looks[] = {
    { DesktopTheme::ubuntu, "ubuntu", ubuntu::chrome, { "", "quick", "calendar", "settings", "context" }, true },
    { DesktopTheme::windows, "windows", windows::chrome, { "", "quick", "calendar", "overview", "search" }, true },
};

shared::ShellOptions options(const Look& look, int panel)
{
    shared::ShellOptions shell;
    shell.pointer = std::pair(500, 400);
    shell.user = "ada";
    shell.home = "/home/ada";
    shell.laptop = true;
    // Converting to string_view makes this compare characters; two const char pointers would
    // compare addresses. Only the Windows search case gets a query.
    shell.search = look.panels[std::size_t(panel)] == std::string_view("search") ? "e" : "";
    shell.workspaces = 2;
    shell.recents = { "/home/ada/notes.txt" };
    shell.notices = { { "mail", "Lunch", "Noon at the usual place?", 0, std::nullopt, false } };
    // For the launcher case the name is empty, and the panel keeps its default.
    if (*look.panels[std::size_t(panel)])
        shell.panel = look.panels[std::size_t(panel)];
    return shell;
}

// Arguments 0 and 0 give "ubuntu launcher", and 1 and 3 give "windows overview".
std::string label(const Look& look, int panel)
{
    return fmt::format("{} {}", look.name, *look.panels[std::size_t(panel)] ? look.panels[std::size_t(panel)] : "launcher");
}

// Arguments: the look (0 Ubuntu, 1 Windows) and the case (0 the launcher open, else a panel).
void BM_LookChrome(benchmark::State& state)
{
    const auto& look = looks[state.range(0)];
    int panel = int(state.range(1));
    shared::ShellContext context;
    // Assigns only the ShellOptions base of the context; the context's own members are filled in
    // separately.
    static_cast<shared::ShellOptions&>(context) = options(look, panel);
    context.theme = look.theme;
    context.width = 1024;
    context.height = 768;
    context.launcher_open = panel == 0;
    context.windows = four_windows();
    // Dropping the page scenes leaves just the chrome to be drawn and counted.
    for (auto& view : context.windows)
        view.content.reset();
    std::size_t nodes = 0;
    for (auto _ : state) {
        // A new painter per iteration keeps nodes from piling up, so the count is that of a single
        // drawing.
        shared::Painter painter;
        painter.scene.width = 1024;
        painter.scene.height = 768;
        look.chrome(painter, context);
        nodes = painter.scene.nodes.size();
        benchmark::DoNotOptimize(painter.scene);
    }
    state.SetLabel(label(look, panel));
    state.counters["nodes"] = double(nodes);
}
BENCHMARK(BM_LookChrome)->ArgsProduct({ { 0, 1 }, { 0, 1, 2, 3, 4 } })->Unit(benchmark::kMicrosecond);

void BM_LookFrame(benchmark::State& state)
{
    const auto& look = looks[state.range(0)];
    int panel = int(state.range(1));
    auto views = four_windows();
    auto shell = options(look, panel);
    hv::render::Renderer renderer;
    // This first frame warms the renderer outside the timing. The views are passed without a move
    // because the loop still copies from them.
    renderer.render_full(render_desktop_with_options(look.theme, 1024, 768, 0, panel == 0, views, shell));
    for (auto _ : state) {
        // The scene builder consumes the views, so each iteration needs its own copy, made while
        // the clock is stopped.
        state.PauseTiming();
        auto handed = views;
        state.ResumeTiming();
        auto scene = render_desktop_with_options(look.theme, 1024, 768, 60'000'000, panel == 0, std::move(handed), shell);
        renderer.render_full(scene);
        benchmark::DoNotOptimize(renderer.frame().data());
    }
    state.SetLabel(label(look, panel));
}
BENCHMARK(BM_LookFrame)->ArgsProduct({ { 0, 1 }, { 0, 1, 2, 3, 4 } })->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
