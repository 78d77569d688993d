// Renderer frame times on a desktop-like 1024x768 scene: a wallpaper, a backdrop-blurred
// panel, five windows with shadows, rounded frames, title bars and a few hundred content
// boxes, and a blinking caret. Text runs draw nothing yet, so they are left out.
#include <benchmark/benchmark.h>

#include "hv/render/renderer.hpp"

namespace {

using hv::scene::Color;
using hv::scene::Node;
using hv::scene::Rect;

Node box_node(std::uint64_t id, Rect bounds, Color fill, std::int32_t z, std::uint32_t radius = 0)
{
    Node node;
    node.id = id;
    node.bounds = bounds;
    node.z = z;
    if (radius)
        node.primitive.value = hv::scene::RoundedBox { fill, std::nullopt, 0, radius };
    else
        node.primitive.value = hv::scene::Box { fill, std::nullopt, 0 };
    return node;
}

hv::scene::Scene desktop()
{
    hv::scene::Scene scene;
    scene.width = 1024;
    scene.height = 768;
    scene.background = { 30, 60, 110, 255 };
    std::uint64_t id = 1;
    scene.nodes.push_back(box_node(id++, { 0, 0, 1024, 768 }, { 40, 80, 140, 255 }, 0));
    Node panel;
    panel.id = id++;
    panel.bounds = { 0, 0, 1024, 28 };
    panel.z = 50;
    panel.primitive.value = hv::scene::Backdrop { 6, 2 };
    scene.nodes.push_back(panel);
    scene.nodes.push_back(box_node(id++, { 0, 0, 1024, 28 }, { 250, 250, 250, 160 }, 51));
    for (int w = 0; w < 5; ++w) {
        Rect frame { 60 + w * 150, 60 + w * 90, 420, 300 };
        std::int32_t z = 10 + w * 5;
        Node shadow;
        shadow.id = id++;
        shadow.bounds = frame;
        shadow.z = z;
        shadow.primitive.value = hv::scene::Shadow { { 0, 0, 0, 90 }, 12, 8 };
        scene.nodes.push_back(shadow);
        scene.nodes.push_back(box_node(id++, frame, { 245, 245, 245, 255 }, z + 1, 10));
        scene.nodes.push_back(box_node(id++, { frame.x, frame.y, frame.width, 32 }, { 225, 225, 230, 255 }, z + 2));
        for (int row = 0; row < 40; ++row) {
            Rect line { frame.x + 16, frame.y + 44 + row * 6, std::uint32_t(120 + (row * 37) % 260), 4 };
            scene.nodes.push_back(box_node(id++, line, { 60, 60, 70, 200 }, z + 3));
        }
    }
    return scene;
}

void full_frame(benchmark::State& state)
{
    auto scene = desktop();
    hv::render::Renderer renderer;
    for (auto _ : state) {
        renderer.render_full(scene);
        benchmark::DoNotOptimize(renderer.frame().data());
    }
    state.counters["nodes"] = static_cast<double>(scene.nodes.size());
}

void caret_repaint(benchmark::State& state)
{
    auto scene = desktop();
    auto caret = box_node(1'000'000, { 700, 500, 2, 18 }, { 20, 20, 20, 255 }, 100);
    auto with_caret = scene;
    with_caret.nodes.push_back(caret);
    hv::render::Renderer renderer;
    renderer.render_full(scene);
    bool shown = false;
    std::vector<Rect> damage { caret.bounds };
    for (auto _ : state) {
        shown = !shown;
        renderer.paint(shown ? with_caret : scene, damage);
        benchmark::DoNotOptimize(renderer.frame().data());
    }
}

BENCHMARK(full_frame)->Unit(benchmark::kMillisecond);
BENCHMARK(caret_repaint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
