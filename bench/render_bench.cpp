// Renderer frame times on a desktop-like 1024x768 scene: a wallpaper, a backdrop-blurred
// top panel with status symbols and a clock, a dock of application icons, desktop icons
// with labels, and five file-manager windows with shadows, rounded frames, title bars,
// window controls, a sidebar of symbols and labels, and a listing of names, sizes and
// dates: about three hundred text runs and a hundred and fifty icons and symbols.
// Goals: a full frame under 15 ms on one core, the repaint of a blinking caret under
// 0.5 ms. Paths are measured on their own (below).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "hv/render/kernels.hpp"
#include "hv/render/renderer.hpp"

namespace {

using hv::scene::Color;
using hv::scene::Node;
using hv::scene::Rect;

class DesktopBuilder {
public:
    // With `unique_text`, every text run differs from every other, so no two runs share
    // a text mask.
    explicit DesktopBuilder(bool unique_text) : m_unique_text(unique_text) { }

    hv::scene::Scene build();

private:
    Node& add(Rect bounds, std::int32_t z, decltype(hv::scene::Primitive::value) value)
    {
        Node node;
        node.id = m_next_id++;
        node.bounds = bounds;
        node.z = z;
        node.primitive.value = std::move(value);
        m_scene.nodes.push_back(std::move(node));
        return m_scene.nodes.back();
    }

    Node& box(Rect bounds, std::int32_t z, Color fill, std::uint32_t radius = 0)
    {
        if (radius != 0)
            return add(bounds, z, hv::scene::RoundedBox { fill, std::nullopt, 0, radius });
        return add(bounds, z, hv::scene::Box { fill, std::nullopt, 0 });
    }

    std::string text(std::string text)
    {
        if (m_unique_text)
            text += " " + std::to_string(m_next_id);
        return text;
    }

    Node& ui_text(Rect bounds, std::int32_t z, std::string words, Color colour, std::uint16_t size)
    {
        return add(bounds, z, hv::scene::UiText { text(std::move(words)), colour, size });
    }

    void window(int index, Rect frame, std::int32_t z);

    bool m_unique_text;
    hv::scene::Scene m_scene;
    std::uint64_t m_next_id = 1;
};

constexpr const char* file_names[] = { "Documents", "Downloads", "Music", "Pictures", "Videos", "Templates",
    "report-2024-03.txt", "budget.ods", "notes.md", "photo_0412.jpg", "photo_0413.jpg", "archive.tar.gz",
    "setup.sh", "README", "main.cpp", "Makefile", "slides.odp", "invoice-118.pdf", "todo.txt", "song.ogg",
    "draft letter.odt", "backup.zip", "config.json", "index.html" };
constexpr const char* file_sizes[] = { "4 items", "12 items", "1.2 kB", "18.4 kB", "2.1 MB", "640 bytes",
    "3.3 MB", "212 kB", "7 items", "96 kB", "1.0 GB", "55 bytes", "8.8 kB", "120 kB", "31 items", "4.4 MB" };
constexpr const char* file_dates[] = { "09:14", "Yesterday", "12 Mar", "3 Feb", "28 Jan", "Mon", "Fri 17:02",
    "2 Jan 2023" };
constexpr const char* places[] = { "Recent", "Home", "Desktop", "Documents", "Downloads", "Music", "Pictures",
    "Trash" };
constexpr const char* place_symbols[] = { "symbol/clock", "symbol/home", "symbol/desktop", "symbol/document",
    "symbol/download", "symbol/music", "symbol/image", "symbol/trash" };

void DesktopBuilder::window(int index, Rect frame, std::int32_t z)
{
    const Color ink { 40, 40, 46, 255 }, grey { 120, 120, 128, 255 };
    const hv::scene::RoundedClip rounded { frame, 10 };
    add(frame, z, hv::scene::Shadow { { 0, 0, 0, 90 }, 12, 8 });
    box(frame, z + 1, { 245, 245, 245, 255 }, 10);
    box({ frame.x, frame.y, frame.width, 32 }, z + 2, { 225, 225, 230, 255 }).rounded_clip = rounded;
    add({ frame.x + 150, frame.y + 8, 200, 18 }, z + 3,
        hv::scene::UiTextBold { { text(std::string("Files \xe2\x80\x94 ") + places[index % 8]), ink, 13 } });
    const char* controls[] = { "symbol/close", "symbol/minus", "symbol/plus" };
    for (int i = 0; i < 3; ++i)
        add({ frame.x + 10 + i * 20, frame.y + 9, 14, 14 }, z + 3, hv::scene::Symbol { controls[i], ink });

    // Sidebar: a translucent pane with places, one of them selected.
    box({ frame.x, frame.y + 32, 110, frame.height - 32 }, z + 2, { 230, 230, 236, 220 }).rounded_clip = rounded;
    box({ frame.x + 4, frame.y + 40 + 22 * (index % 8), 102, 20 }, z + 3, { 60, 120, 220, 90 }, 4);
    for (int i = 0; i < 8; ++i) {
        const std::int32_t y = frame.y + 42 + 22 * i;
        add({ frame.x + 10, y, 16, 16 }, z + 4, hv::scene::Symbol { place_symbols[i], grey });
        ui_text({ frame.x + 32, y, 76, 18 }, z + 4, places[i], ink, 12);
    }

    // Listing: sixteen rows of name, size and date, one row highlighted.
    box({ frame.x + 112, frame.y + 44 + 15 * (index + 2), frame.width - 116, 15 }, z + 3, { 60, 120, 220, 60 });
    for (int row = 0; row < 16; ++row) {
        const std::int32_t y = frame.y + 44 + 15 * row;
        const int item = (row + 3 * index) % 24;
        add({ frame.x + 116, y + 1, 12, 12 }, z + 4,
            hv::scene::Symbol { item < 6 ? "symbol/folder" : "symbol/file", { 90, 110, 160, 255 } });
        ui_text({ frame.x + 134, y, 150, 15 }, z + 4, file_names[item], ink, 12);
        ui_text({ frame.x + 286, y, 60, 15 }, z + 4, file_sizes[(row * 5 + index) % 16], grey, 11);
        add({ frame.x + 348, y, 70, 15 }, z + 4, hv::scene::Text { text(file_dates[(row + index) % 8]), grey, 11 });
    }
}

hv::scene::Scene DesktopBuilder::build()
{
    m_scene = {};
    m_scene.width = 1024;
    m_scene.height = 768;
    m_scene.background = { 30, 60, 110, 255 };
    m_next_id = 1;
    add({ 0, 0, 1024, 768 }, 0, hv::scene::AssetImage { "wallpaper/ubuntu" });

    // Desktop icons with their labels.
    const char* desktop_apps[] = { "files", "terminal", "browser", "docs", "music", "photos" };
    const Color white { 255, 255, 255, 255 };
    for (int i = 0; i < 6; ++i) {
        add({ 920, 60 + i * 90, 48, 48 }, 1, hv::scene::AssetImage { std::string("icon/ubuntu/") + desktop_apps[i] });
        ui_text({ 900, 112 + i * 90, 88, 16 }, 1, desktop_apps[i], white, 12);
    }

    for (int w = 0; w < 5; ++w)
        window(w, { 90 + w * 140, 60 + w * 90, 420, 300 }, 10 + w * 6);

    // The dock: a translucent rounded pane of application icons along the left edge.
    box({ 0, 28, 64, 740 }, 40, { 20, 20, 24, 170 }, 8);
    const char* dock_apps[] = { "files", "browser", "terminal", "mail", "calendar", "music", "photos", "settings",
        "store", "trash" };
    for (int i = 0; i < 10; ++i)
        add({ 8, 40 + i * 58, 48, 48 }, 41, hv::scene::AssetImage { std::string("icon/ubuntu/") + dock_apps[i] });

    // The top panel: a blurred band under a translucent bar, a clock and status symbols.
    add({ 0, 0, 1024, 28 }, 50, hv::scene::Backdrop { 6, 2 });
    box({ 0, 0, 1024, 28 }, 51, { 250, 250, 250, 160 });
    const Color dark { 20, 20, 24, 255 };
    ui_text({ 12, 6, 90, 16 }, 52, "Activities", dark, 13);
    add({ 460, 6, 110, 16 }, 52, hv::scene::UiTextBold { { text("Thu 17 Dec 21:04"), dark, 13 } });
    const char* status[] = { "symbol/wifi", "symbol/volume", "symbol/battery", "symbol/power" };
    for (int i = 0; i < 4; ++i)
        add({ 920 + i * 24, 6, 16, 16 }, 52, hv::scene::Symbol { status[i], dark });
    return m_scene;
}

void full_frame(benchmark::State& state, bool unique_text)
{
    const auto scene = DesktopBuilder(unique_text).build();
    hv::render::Renderer renderer;
    for (auto _ : state) {
        renderer.render_full(scene);
        benchmark::DoNotOptimize(renderer.frame().data());
    }
    std::size_t text_runs = 0;
    for (const Node& node : scene.nodes)
        text_runs += std::holds_alternative<hv::scene::UiText>(node.primitive.value)
            || std::holds_alternative<hv::scene::UiTextBold>(node.primitive.value)
            || std::holds_alternative<hv::scene::Text>(node.primitive.value);
    state.counters["nodes"] = static_cast<double>(scene.nodes.size());
    state.counters["text_runs"] = static_cast<double>(text_runs);
}

// The first frame of a new renderer: the same scene on a renderer made for it, so its
// own caches start empty (what renderers made earlier in the process built is shared).
void first_frame(benchmark::State& state)
{
    const auto scene = DesktopBuilder(false).build();
    for (auto _ : state) {
        hv::render::Renderer renderer;
        renderer.render_full(scene);
        benchmark::DoNotOptimize(renderer.frame().data());
    }
}

// The shadow mask of a 720x520 window with corner radius 10 and blur 24, built anew.
void shadow_mask(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(hv::render::build_shadow_mask(720, 520, 10, 24).coverage.data());
}

// A blinking caret in the listing of the front window, repainted through its damage.
void caret_repaint(benchmark::State& state)
{
    const auto scene = DesktopBuilder(false).build();
    auto with_caret = scene;
    Node caret;
    caret.id = 1'000'000;
    caret.bounds = { 850, 494, 2, 15 };
    caret.z = 100;
    caret.primitive.value = hv::scene::Box { { 20, 20, 20, 255 }, std::nullopt, 0 };
    with_caret.nodes.push_back(caret);
    hv::render::Renderer renderer;
    renderer.render_full(scene);
    bool shown = false;
    const std::vector<Rect> damage { caret.bounds };
    for (auto _ : state) {
        shown = !shown;
        renderer.paint(shown ? with_caret : scene, damage);
        benchmark::DoNotOptimize(renderer.frame().data());
    }
}

// Paths: a 10-point line chart over 360x170 pixels, a filled 200-point polygon, and a
// 16,384-point curve over a whole 1024x768 frame. Goals: 0.5 ms, 1 ms and 20 ms.
hv::scene::Scene path_scene(std::uint32_t width, std::uint32_t height, hv::scene::Path path)
{
    hv::scene::Scene scene;
    scene.width = width;
    scene.height = height;
    scene.background = { 255, 255, 255, 255 };
    Node node;
    node.id = 1;
    node.bounds = { 0, 0, width, height };
    node.primitive.value = std::move(path);
    scene.nodes.push_back(std::move(node));
    return scene;
}

hv::scene::Scene line_chart()
{
    hv::scene::Path path;
    const std::int32_t values[] = { 120, 96, 104, 60, 72, 40, 58, 30, 44, 18 };
    for (std::int32_t i = 0; i < 10; ++i)
        path.points.emplace_back(10 + i * 37, values[i]);
    path.stroke = Color { 30, 110, 220, 255 };
    path.stroke_width = 2;
    return path_scene(360, 170, std::move(path));
}

// Integer sine in 1/1024, for point sets that are the same on every machine.
std::int32_t wave(std::int64_t step, std::int64_t period)
{
    // A parabola per half period approximates the sine closely enough for a picture.
    const std::int64_t phase = ((step % period) + period) % period;
    const std::int64_t half = period / 2;
    const std::int64_t p = phase % half;
    const std::int64_t value = 4096 * p * (half - p) / (half * half);
    return std::int32_t(phase < half ? value : -value);
}

// A 200-point outline around the middle of a 400x400 frame, its radius stepping by
// `jag` pixels from point to point (0: a smooth round shape).
hv::scene::Scene polygon_of(std::int64_t jag)
{
    hv::scene::Path path;
    for (std::int64_t i = 0; i < 200; ++i) {
        const std::int64_t radius = 170 + (i % 3) * jag;
        path.points.emplace_back(std::int32_t(200 + radius * wave(i + 50, 200) / 1024),
            std::int32_t(200 + radius * wave(i, 200) / 1024));
    }
    path.fill = Color { 250, 180, 40, 255 };
    path.stroke = Color { 120, 70, 0, 255 };
    path.stroke_width = 1;
    path.closed = true;
    return path_scene(400, 400, std::move(path));
}

hv::scene::Scene polygon() { return polygon_of(0); }
hv::scene::Scene jagged_polygon() { return polygon_of(9); }

hv::scene::Scene long_curve()
{
    hv::scene::Path path;
    for (std::int64_t i = 0; i < 16'384; ++i)
        path.points.emplace_back(std::int32_t(512 + 500 * wave(3 * i, 16'384) / 1024),
            std::int32_t(384 + 370 * wave(4 * i + 4096, 16'384) / 1024));
    path.stroke = Color { 200, 40, 90, 255 };
    path.stroke_width = 2;
    return path_scene(1024, 768, std::move(path));
}

void paint_path(benchmark::State& state, hv::scene::Scene (*make)())
{
    const auto scene = make();
    if (auto valid = scene.validate(); !valid) {
        state.SkipWithError(valid.error().display().c_str());
        return;
    }
    hv::render::Renderer renderer;
    for (auto _ : state) {
        renderer.render_full(scene);
        benchmark::DoNotOptimize(renderer.frame().data());
    }
}

// The refusal of a path whose every segment reaches the whole frame, before any pixel.
void refuse_path(benchmark::State& state)
{
    hv::scene::Path path;
    for (std::int32_t i = 0; i < 16'384; ++i)
        path.points.emplace_back(i % 1024, i % 2 == 0 ? 0 : 767);
    path.stroke = Color { 0, 0, 0, 255 };
    path.stroke_width = 2;
    const auto scene = path_scene(1024, 768, std::move(path));
    for (auto _ : state) {
        auto valid = scene.validate();
        benchmark::DoNotOptimize(valid);
        if (valid)
            state.SkipWithError("the zigzag was not refused");
    }
}

// A 1000-point chart turned by about 30 degrees: every pixel maps back into the node.
hv::scene::Scene turned_chart()
{
    hv::scene::Path path;
    for (std::int32_t i = 0; i < 1000; ++i)
        path.points.emplace_back(i * 600 / 1000, 200 + 150 * wave(i * 7, 1000) / 1024);
    path.stroke = Color { 30, 110, 220, 255 };
    path.stroke_width = 2;
    auto scene = path_scene(800, 600, std::move(path));
    scene.nodes[0].bounds = { 0, 0, 600, 400 };
    scene.nodes[0].transform = { 887, 512, -512, 887, 200, 0 };
    return scene;
}

// The blur of a full-screen backdrop: three horizontal and vertical passes of radius 40
// over 1024x768 RGB pixels.
void backdrop_blur(benchmark::State& state)
{
    constexpr std::uint32_t width = 1024, height = 768, radius = 40;
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3), scratch(rgb.size());
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = std::uint8_t(wave(std::int64_t(i % 4099), 4099) / 9 + 128);
    for (auto _ : state) {
        for (int repetition = 0; repetition < 3; ++repetition) {
            hv::render::box_blur_rgb(rgb, scratch, width, height, radius, true);
            hv::render::box_blur_rgb(scratch, rgb, width, height, radius, false);
        }
        benchmark::DoNotOptimize(rgb.data());
    }
}

BENCHMARK_CAPTURE(paint_path, line_chart_10_points, line_chart)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paint_path, filled_polygon_200_points, polygon)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paint_path, filled_jagged_polygon_200_points, jagged_polygon)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paint_path, curve_16384_points_full_frame, long_curve)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paint_path, turned_chart_1000_points, turned_chart)->Unit(benchmark::kMillisecond);
BENCHMARK(refuse_path)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(full_frame, desktop, false)->Unit(benchmark::kMillisecond);
// Every run its own text: more distinct texts than the text mask cache keeps, so the
// masks are laid out again on every frame.
BENCHMARK_CAPTURE(full_frame, unique_text, true)->Unit(benchmark::kMillisecond);
BENCHMARK(first_frame)->Unit(benchmark::kMillisecond);
BENCHMARK(shadow_mask)->Unit(benchmark::kMillisecond);
BENCHMARK(caret_repaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(backdrop_blur)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
