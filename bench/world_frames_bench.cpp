// Frame times of a world: the desktop of a workstation with a terminal, an editor and a
// file manager open, at 1024x768. A first frame composes and paints everything on a new
// renderer; a whole frame on the kept renderer paints everything with its caches warm;
// an unchanged frame composes and compares but paints nothing; a typed key repaints
// the changed nodes only. PngCapture's screenshot and decoding are measured on the same
// screen. Goal: a full 1024x768 frame within 15 ms.
#include <benchmark/benchmark.h>

#include "hv/json/codec.hpp"
#include "hv/json/value.hpp"
#include "hv/protocol/agent.hpp"
#include "hv/world/png_capture.hpp"
#include "hv/world/world.hpp"

namespace {

using hv::world::World;

constexpr std::string_view desktop_world = R"({"id": "w",
    "profiles": [{"id": "linux", "name": "Linux", "family": "linux"}],
    "computers": [{"id": "ws", "profile": "linux", "address": "10.0.0.1", "user": "ana",
        "installed_apps": ["editor", "files", "terminal"]}],
    "metadata": {"desktop_themes": {"ws": "ubuntu"}}})";

void act(World& world, std::string_view family, std::string_view op, std::string_view payload)
{
    auto value = *hv::json::from_text<hv::json::Value>(payload);
    auto done = world.environment.step("session-0",
        { hv::protocol::ActionEnvelope::make(std::string(family), std::string(op), "ws", std::move(value)) });
    if (!done || !done->outcomes.at(0).success)
        std::abort();
}

World desktop()
{
    auto world = *World::create(*hv::json::from_text<hv::protocol::WorldDefinition>(desktop_world), 1);
    (void)*world.environment.environment(hv::protocol::EnvironmentConfig { "agent", { "ws" },
        { "application.v1", "keyboard.v1" }, { "pixels.v1" }, 1024 });
    act(world, "application.v1", "launch", R"({"kind": "files"})");
    act(world, "application.v1", "launch", R"({"kind": "terminal"})");
    act(world, "application.v1", "launch", R"({"kind": "editor"})");
    act(world, "keyboard.v1", "type", R"({"text": "The quick brown fox jumps over the lazy dog."})");
    return world;
}

void BM_FirstFrame(benchmark::State& state)
{
    auto world = desktop();
    for (auto _ : state) {
        world.clear_caches();
        benchmark::DoNotOptimize(world.render("session-0", 1024, 768));
    }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond);

void BM_WholeFrameWarm(benchmark::State& state)
{
    auto world = desktop();
    (void)world.render("session-0", 1024, 768);
    for (auto _ : state) {
        world.last_scene.reset();
        benchmark::DoNotOptimize(world.render("session-0", 1024, 768));
    }
}
BENCHMARK(BM_WholeFrameWarm)->Unit(benchmark::kMillisecond);

void BM_UnchangedFrame(benchmark::State& state)
{
    auto world = desktop();
    (void)world.render("session-0", 1024, 768);
    for (auto _ : state)
        benchmark::DoNotOptimize(world.render("session-0", 1024, 768));
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMillisecond);

void BM_FrameAfterAKey(benchmark::State& state)
{
    auto world = desktop();
    (void)world.render("session-0", 1024, 768);
    for (auto _ : state) {
        state.PauseTiming();
        act(world, "keyboard.v1", "type", R"({"text": "x"})");
        state.ResumeTiming();
        benchmark::DoNotOptimize(world.render("session-0", 1024, 768));
    }
}
BENCHMARK(BM_FrameAfterAKey)->Unit(benchmark::kMillisecond);

void BM_ScreenshotPng(benchmark::State& state)
{
    auto world = desktop();
    auto scene = *world.scene("session-0", 1024, 768);
    hv::world::PngCapture capture;
    for (auto _ : state)
        benchmark::DoNotOptimize(capture.png(scene));
}
BENCHMARK(BM_ScreenshotPng)->Unit(benchmark::kMillisecond);

void BM_DecodePng(benchmark::State& state)
{
    auto world = desktop();
    hv::world::PngCapture capture;
    auto file = *capture.png(*world.scene("session-0", 1024, 768));
    for (auto _ : state)
        benchmark::DoNotOptimize(capture.decode(file));
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
