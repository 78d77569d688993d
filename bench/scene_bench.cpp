// Cost of the per-frame scene work on a busy screen of 5,000 nodes: hit-testing a
// pointer position and stamping the whole scene. The counter per_call is the time of
// one hit test or one stamp.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "hv/scene/scene.hpp"

namespace {

using namespace hv::scene;

constexpr std::size_t node_count = 5000;
constexpr std::size_t point_count = 256;

// A 1920 x 1080 screen filled with a repeating mix of every common kind: boxes,
// rounded boxes, labels, terminal rows, 16 x 16 icons, paths and bare regions; a third
// of them interactive, some clipped, some scaled, z in 0..6.
Scene busy_scene()
{
    Scene scene;
    scene.width = 1920;
    scene.height = 1080;
    scene.background = { 30, 30, 30, 255 };
    scene.nodes.reserve(node_count);
    for (std::size_t i = 0; i < node_count; ++i) {
        Node node;
        node.id = i + 1;
        auto x = static_cast<std::int32_t>((i * 37) % 1900);
        auto y = static_cast<std::int32_t>((i * 53) % 1060);
        node.bounds = { x, y, static_cast<std::uint32_t>(20 + i % 120), static_cast<std::uint32_t>(16 + i % 40) };
        node.z = static_cast<std::int32_t>(i % 7);
        std::uint8_t shade = static_cast<std::uint8_t>(i);
        switch (i % 7) {
        case 0: node.primitive.value = Box { .fill = { shade, 40, 40, 255 } }; break;
        case 1: node.primitive.value = RoundedBox { .fill = { 40, shade, 40, 255 }, .radius = 6 }; break;
        case 2: node.primitive.value = UiText { .text = "Label " + std::to_string(i), .color = { 220, 220, 220, 255 }, .size = 14 }; break;
        case 3: node.primitive.value = Text { .text = "$ ls -la /home/user/" + std::to_string(i), .color = { 200, 200, 200, 255 }, .size = 13 }; break;
        case 4: node.primitive.value = Image { 16, 16, std::vector<std::uint8_t>(16 * 16 * 4, shade) }; break;
        case 5: node.primitive.value = Path { .points = { { 0, 0 }, { 10, 5 }, { 3, 12 } }, .stroke = Color { 0, 0, 0, 255 }, .stroke_width = 1 }; break;
        default: node.primitive.value = Region {}; break;
        }
        if (i % 3 == 0) {
            node.interaction = "window:" + std::to_string(i % 40) + ":control-" + std::to_string(i);
            node.semantic = Semantic { .role = "button", .label = "Control " + std::to_string(i), .disabled = i % 30 == 0 };
        }
        if (i % 5 == 0)
            node.clip = Rect { x, y, 60, 30 };
        if (i % 11 == 0)
            node.transform = { 2048, 0, 0, 2048, -x, -y };
        node.window = i % 40;
        scene.nodes.push_back(std::move(node));
    }
    return scene;
}

std::vector<std::pair<std::int32_t, std::int32_t>> points()
{
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (std::size_t i = 0; i < point_count; ++i)
        out.emplace_back(static_cast<std::int32_t>((i * 131) % 1920), static_cast<std::int32_t>((i * 71) % 1080));
    return out;
}

void per_call(benchmark::State& state, std::size_t calls_per_iteration)
{
    state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations() * calls_per_iteration),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void hit_test_5000(benchmark::State& state)
{
    const Scene scene = busy_scene();
    const auto targets = points();
    for (auto _ : state) {
        for (auto [x, y] : targets)
            benchmark::DoNotOptimize(scene.hit_test(x, y));
    }
    per_call(state, point_count);
}
BENCHMARK(hit_test_5000);

void stamp_5000(benchmark::State& state)
{
    Scene scene = busy_scene();
    for (auto _ : state) {
        scene.stamp();
        benchmark::DoNotOptimize(scene.digest);
    }
    per_call(state, 1);
}
BENCHMARK(stamp_5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
