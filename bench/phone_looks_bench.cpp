// The two phone looks at 390 x 844 with the keyboard shown and one panel open (iOS:
// Control Center, Today View, app switcher, tab overview; Android: quick settings,
// recents, calendar, context sheet): the look's chrome alone, goal 0.5 ms; and the
// whole frame with two windows, painted by a warm renderer, goal 15 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "hv/applications/desktop_scene/android.hpp"
#include "hv/applications/desktop_scene/ios.hpp"
#include "hv/applications/desktop_scene/render_desktop.hpp"
#include "hv/applications/desktop_scene/shared/painter.hpp"
#include "hv/applications/desktop_scene/shared/shell_context.hpp"
#include "hv/render/renderer.hpp"

namespace {

using namespace hv::applications::desktop_scene;

constexpr std::uint32_t width = 390, height = 844;

// The panel string serves twice: it goes into the shell options to open the panel, and it ends the
// label printed beside the result.
struct Case {
    DesktopTheme look;
    const char* panel;
};

// Both benchmarks index this table with their argument, 0 to 7; 0 to 3 are iOS and 4 to 7 Android.
// A case added here runs only if both DenseRange calls are widened too.
constexpr Case cases[] = {
    { DesktopTheme::ios, "control" },
    { DesktopTheme::ios, "calendar" },
    { DesktopTheme::ios, "overview" },
    { DesktopTheme::ios, "view" },
    { DesktopTheme::android, "quick" },
    { DesktopTheme::android, "overview" },
    { DesktopTheme::android, "calendar" },
    { DesktopTheme::android, "context" },
};

// A browser and a terminal, each with a small content scene.
std::vector<shared::WindowView> windows()
{
    std::vector<shared::WindowView> views;
    // Window 1 is the terminal and window 2 the browser, which has the focus. Both fill the whole
    // screen.
    for (std::uint64_t id : { 1, 2 }) {
        shared::WindowView view;
        view.id = id;
        view.app = id == 1 ? "terminal" : "browser";
        view.title = id == 1 ? "Terminal" : "Example";
        view.path = id == 1 ? "" : "https://example.com/";
        view.tabs = { "Example", "News", "Mail" };
        view.focused = id == 2;
        view.frame = { 0, 0, width, height };
        hv::scene::Scene content;
        content.width = width;
        content.height = 600;
        for (std::uint64_t k = 0; k < 60; ++k) {
            hv::scene::Node node;
            // The ids start at 2^52 and run to 2^52 + 59, the same range in both windows.
            node.id = (1ull << 52) + k;
            // Lines are 9 high and 10 apart, so the last, k = 59, covers 590 to 599 and stays
            // inside the content height of 600.
            node.bounds = { 8, std::int32_t(10 * k), 300, 9 };
            node.primitive.value = hv::scene::UiText { "A line of text", { 20, 20, 20, 255 }, 12, false, hv::text::Lang::none, std::nullopt };
            content.nodes.push_back(node);
        }
        view.content = content;
        views.push_back(view);
    }
    return views;
}

// Everything except the panel is the same for each case, so differences between cases of one look
// come from the panel alone.
shared::ShellOptions options(const Case& c)
{
    shared::ShellOptions shell;
    shell.panel = c.panel;
    shell.text_entry = true;
    shell.entry_text = "he";
    shell.notices = { { "mail", "Lunch", "Noon at the usual place?", 0, std::nullopt, false } };
    shell.bookmarks = { { "Example", "https://example.com/" } };
    return shell;
}

void BM_PhoneChrome(benchmark::State& state)
{
    const auto& c = cases[state.range(0)];
    shared::ShellContext context;
    // Only the ShellOptions part of the context is assigned. It comes first so that the fields set
    // below cannot be overwritten by it.
    static_cast<shared::ShellOptions&>(context) = options(c);
    context.theme = c.look;
    context.width = width;
    context.height = height;
    context.windows = windows();
    context.any_visible = true;
    std::size_t nodes = 0;
    for (auto _ : state) {
        // A fresh painter for each pass keeps nodes from piling up in the scene, which would make
        // later passes slower and the node count wrong.
        shared::Painter painter;
        painter.scene.width = width;
        painter.scene.height = height;
        painter.scene.typeface = c.look == DesktopTheme::android ? hv::text::Typeface::roboto : hv::text::Typeface::inter;
        // The table holds just the two looks, so anything that is not iOS goes to the Android
        // chrome; a third look would need its own branch here, in the typeface choice and in the
        // label.
        if (c.look == DesktopTheme::ios)
            ios::chrome(painter, context);
        else
            android::chrome(painter, context);
        nodes = painter.scene.nodes.size();
        benchmark::DoNotOptimize(painter.scene);
    }
    state.SetLabel(std::string(c.look == DesktopTheme::ios ? "ios " : "android ") + c.panel);
    state.counters["nodes"] = double(nodes);
}
BENCHMARK(BM_PhoneChrome)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

void BM_PhoneFrame(benchmark::State& state)
{
    const auto& c = cases[state.range(0)];
    auto views = windows();
    auto shell = options(c);
    hv::render::Renderer renderer;
    // One frame is painted before the loop, so the cost of the renderer's first frame stays out of
    // the figures. The views are passed as a copy here because the loop still needs them.
    renderer.render_full(render_desktop_with_options(c.look, width, height, 0, false, views, shell));
    for (auto _ : state) {
        state.PauseTiming();
        // The composed frame takes the windows by move, so each pass needs its own copy. Copying
        // happens with the clock stopped, since it belongs to the benchmark and not to the frame.
        auto handed = views;
        state.ResumeTiming();
        // Composing the scene and painting it are timed together, so the figure covers the whole
        // frame.
        auto scene = render_desktop_with_options(c.look, width, height, 60'000'000, false, std::move(handed), shell);
        renderer.render_full(scene);
        benchmark::DoNotOptimize(renderer.frame().data());
    }
    state.SetLabel(std::string(c.look == DesktopTheme::ios ? "ios " : "android ") + c.panel);
}
BENCHMARK(BM_PhoneFrame)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
