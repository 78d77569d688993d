// The application family in steps, on an Ubuntu-look computer with the built-ins and
// the 29 native applications installed: listing every application (the inventory with
// labels and launch blocks), one step that opens a terminal and closes it through the
// shell, and bringing an open terminal forward among `n` open windows (the shell looks
// through the windows in id order). Goal: at most 1 ms per step, like the other
// families, and bringing forward linear in the open windows.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "hv/environment/environment.hpp"
#include "hv/json/codec.hpp"
#include "world_fixture.hpp"

namespace {

using hv::environment::Environment;
using hv::protocol::ActionEnvelope;

hv::protocol::WorldDefinition definition()
{
    auto world = hv::kernel::testing::World().computer("ws").definition;
    world.profiles.push_back(hv::protocol::OsProfile { .id = "virtual-ubuntu", .name = "Ubuntu", .family = "linux" });
    world.computers[0].profile = "virtual-ubuntu";
    world.computers[0].installed_apps = { "files", "browser", "terminal", "editor", "calendar", "mail", "messages",
        "docs", "notes", "contacts", "settings", "calculator", "clock", "photos", "music", "maps", "weather", "code",
        "vuvozoz", "paint", "preview", "pixelmator", "gimp", "pinta", "sketchbook", "spreadsheet", "excel", "database",
        "kicad", "clipchamp", "imovie", "kdenlive", "videoeditor" };
    return world;
}

ActionEnvelope action(std::string op, std::string payload)
{
    auto value = hv::json::from_text<hv::json::Value>(payload);
    if (!value)
        throw std::runtime_error("bench payload");
    return ActionEnvelope::make("application.v1", std::move(op), "ws", std::move(*value));
}

struct Bench {
    Environment environment;
    std::string session;

    Bench()
        : environment(Environment::with_registry(hv::kernel::testing::build(definition()), {}))
    {
        auto config = hv::protocol::EnvironmentConfig { "agent", { "ws" }, { "application.v1", "browser.v1" }, {}, 16 };
        auto id = environment.environment(config);
        if (!id)
            throw std::runtime_error(id.error().message);
        session = *id;
    }

    void step(const std::vector<ActionEnvelope>& batch)
    {
        auto result = environment.step(session, batch);
        if (!result)
            throw std::runtime_error(result.error().message);
        for (const auto& outcome : result->outcomes) {
            if (!outcome.success)
                throw std::runtime_error("an action failed");
        }
    }
};

void BM_ListApplications(benchmark::State& state)
{
    Bench bench;
    std::vector<ActionEnvelope> batch { action("list", "{}") };
    for (auto _ : state)
        bench.step(batch);
}
BENCHMARK(BM_ListApplications)->Unit(benchmark::kMicrosecond);

void BM_LaunchAndCloseTerminal(benchmark::State& state)
{
    Bench bench;
    std::vector<ActionEnvelope> batch { action("launch", R"({"kind": "terminal"})"),
        action("shell", R"({"target": "shell:close"})") };
    for (auto _ : state)
        bench.step(batch);
}
BENCHMARK(BM_LaunchAndCloseTerminal)->Unit(benchmark::kMicrosecond);

void BM_BringTerminalForward(benchmark::State& state)
{
    Bench bench;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        bench.step({ action("launch", R"({"kind": "editor"})") });
    bench.step({ action("launch", R"({"kind": "terminal"})") });
    std::vector<ActionEnvelope> batch { action("shell", R"({"target": "shell:launch:terminal"})") };
    for (auto _ : state)
        bench.step(batch);
}
BENCHMARK(BM_BringTerminalForward)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
