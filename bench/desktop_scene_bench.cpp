// The desktop renderer on a 1024x768 desktop with five windows, each holding a content
// scene of about three hundred nodes (rows of a listing: a stripe, an icon, a name, a
// size and a date, and a clickable region), in every look: the scene alone, and the
// scene followed by painting the whole frame with a warm renderer.
// Goals: the scene under 2 ms; scene and painting together under 15 ms.
// The macOS chrome alone (menu bar, Dock and one open panel) with each panel: goal
// 0.5 ms; and the whole macOS frame with that panel open, painted: goal 15 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "hv/applications/desktop_scene/render_desktop.hpp"
#include "hv/applications/desktop_scene/shared/painter.hpp"
#include "hv/applications/desktop_scene/shared/shell_context.hpp"
#include "hv/applications/desktop_scene/shell_screens.hpp"
#include "hv/render/renderer.hpp"

namespace {

using namespace hv::applications::desktop_scene;
using hv::scene::Node;
using hv::scene::Rect;

constexpr std::uint64_t content_first_id = 1ull << 52;

// A listing of 60 rows: an icon, a name, a size, a date and a clickable region each,
// a stripe under every other row: 330 nodes.
hv::scene::Scene listing(int window)
{
    hv::scene::Scene content;
    content.width = 600;
    content.height = 400;
    content.background = { 255, 255, 255, 255 };
    auto id = content_first_id;
    auto add = [&](Rect bounds, decltype(hv::scene::Primitive::value) value, std::optional<std::string> target = std::nullopt) {
        Node node;
        node.id = id++;
        node.bounds = bounds;
        node.primitive.value = std::move(value);
        if (target) {
            node.interaction = *target;
            node.semantic = hv::scene::Semantic { "button", *target, std::nullopt, false, true };
        }
        content.nodes.push_back(std::move(node));
    };
    for (int row = 0; row < 60; ++row) {
        std::int32_t y = 4 + row * 22;
        hv::scene::Color ink { 30, 30, 36, 255 };
        if (row % 2 == 1)
            add({ 0, y, 600, 22 }, hv::scene::RoundedBox { { 244, 246, 250, 255 }, std::nullopt, 0, 0 });
        add({ 8, y + 3, 16, 16 }, hv::scene::AssetImage { row % 3 ? "icon/common/files" : "icon/common/docs" });
        add({ 32, y + 3, 260, 18 }, hv::scene::UiText { fmt::format("document-{}-{}.txt", window, row), ink, 13 });
        add({ 300, y + 3, 80, 18 }, hv::scene::UiText { fmt::format("{} KB", row * 7 + window), ink, 13 });
        add({ 390, y + 3, 180, 18 }, hv::scene::UiText { fmt::format("Sep {}, 2026", row % 28 + 1), ink, 13 });
        add({ 0, y, 600, 22 }, hv::scene::Region {}, fmt::format("files-row:{}", row));
    }
    content.scrolls.push_back(hv::scene::ScrollArea { "pane:list", std::nullopt, { 0, 0, 600, 400 }, 0, 1324, std::nullopt, 0, false });
    return content;
}

std::vector<shared::WindowView> five_windows()
{
    std::vector<shared::WindowView> views;
    for (int i = 0; i < 5; ++i) {
        shared::WindowView view;
        view.id = std::uint64_t(i + 1);
        view.app = i == 4 ? "browser" : "files";
        view.title = i == 4 ? "Listing — https://example.com/files/" : fmt::format("Folder {}", i);
        view.path = i == 4 ? "https://example.com/files/" : fmt::format("/home/ada/folder-{}", i);
        view.tabs = { "Home", "Documents" };
        view.frame = Rect { 40 + i * 70, 50 + i * 50, 600, 420 };
        view.focused = i == 4;
        view.content = listing(i);
        views.push_back(std::move(view));
    }
    return views;
}

shared::ShellOptions options(bool pointer = true)
{
    shared::ShellOptions shell;
    if (pointer)
        shell.pointer = std::pair(500, 400);
    shell.user = "ada";
    shell.laptop = true;
    return shell;
}

void BM_DesktopScene(benchmark::State& state)
{
    auto look = DesktopTheme(state.range(0));
    auto views = five_windows();
    std::size_t nodes = 0;
    for (auto _ : state) {
        // The views are the caller's to hand over: their copy is not the renderer's work.
        state.PauseTiming();
        auto handed = views;
        state.ResumeTiming();
        auto scene = render_desktop_with_options(look, 1024, 768, 60'000'000, false, std::move(handed), options());
        nodes = scene.nodes.size();
        benchmark::DoNotOptimize(scene);
    }
    state.counters["nodes"] = double(nodes);
}
BENCHMARK(BM_DesktopScene)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_DesktopSceneAndPaint(benchmark::State& state)
{
    auto look = DesktopTheme(state.range(0));
    bool pointer = state.range(1) != 0;
    auto views = five_windows();
    hv::render::Renderer renderer;
    renderer.render_full(render_desktop_with_options(look, 1024, 768, 0, false, views, options(pointer)));
    for (auto _ : state) {
        state.PauseTiming();
        auto handed = views;
        state.ResumeTiming();
        auto scene = render_desktop_with_options(look, 1024, 768, 60'000'000, false, std::move(handed), options(pointer));
        renderer.render_full(scene);
        benchmark::DoNotOptimize(renderer.frame().data());
    }
}
// Second argument: 1 with the pointer (and its cursor) on the screen, 0 without.
BENCHMARK(BM_DesktopSceneAndPaint)->ArgsProduct({ { 0, 1, 2, 3, 4 }, { 1, 0 } })->Unit(benchmark::kMillisecond);

constexpr const char* mac_panels[] = { "control", "spotlight", "notifications", "overview", "view", "settings" };

shared::ShellOptions panel_options(int panel)
{
    auto shell = options();
    shell.panel = mac_panels[panel];
    shell.home = "/home/ada";
    shell.search = "e";
    shell.bookmarks = { { "Example", "https://example.com/" }, { "News", "https://news.test/" } };
    shell.notices = { { "mail", "Lunch", "Noon at the usual place?", 0, std::nullopt, false } };
    return shell;
}

void BM_MacosChrome(benchmark::State& state)
{
    shared::ShellContext context;
    static_cast<shared::ShellOptions&>(context) = panel_options(int(state.range(0)));
    context.theme = DesktopTheme::macos;
    context.width = 1024;
    context.height = 768;
    context.windows = five_windows();
    for (auto& view : context.windows)
        view.content.reset();
    std::size_t nodes = 0;
    for (auto _ : state) {
        shared::Painter painter;
        painter.scene.width = 1024;
        painter.scene.height = 768;
        painter.scene.typeface = hv::text::Typeface::inter;
        macos::shell(painter, context);
        nodes = painter.scene.nodes.size();
        benchmark::DoNotOptimize(painter.scene);
    }
    state.SetLabel(mac_panels[state.range(0)]);
    state.counters["nodes"] = double(nodes);
}
BENCHMARK(BM_MacosChrome)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_MacosFrameWithPanel(benchmark::State& state)
{
    auto views = five_windows();
    auto shell = panel_options(int(state.range(0)));
    hv::render::Renderer renderer;
    renderer.render_full(render_desktop_with_options(DesktopTheme::macos, 1024, 768, 0, false, views, shell));
    for (auto _ : state) {
        state.PauseTiming();
        auto handed = views;
        state.ResumeTiming();
        auto scene = render_desktop_with_options(DesktopTheme::macos, 1024, 768, 60'000'000, false, std::move(handed), shell);
        renderer.render_full(scene);
        benchmark::DoNotOptimize(renderer.frame().data());
    }
    state.SetLabel(mac_panels[state.range(0)]);
}
BENCHMARK(BM_MacosFrameWithPanel)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
