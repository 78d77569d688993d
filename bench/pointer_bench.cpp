// The pointer family on a composed desktop: every move and click composes the frame it
// is resolved against, so these are what an agent pays for each pointer action (goal:
// well under a millisecond on the Ubuntu desktop with one window). Then the touch
// arithmetic alone: a fling on Android's curve through the deterministic logarithm and
// exponent.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "hv/environment/environment.hpp"
#include "hv/environment/touch.hpp"
#include "hv/json/codec.hpp"
#include "world_fixture.hpp"

namespace {

using hv::environment::Environment;

struct Desktop {
    Environment environment;
    std::string session;

    Desktop()
        : environment(Environment::with_registry(hv::kernel::testing::build(definition()), {}))
    {
        auto config = hv::protocol::EnvironmentConfig { "agent", { "pc" }, { "pointer.v1", "application.v1" },
            { "pixels.v1" }, 16 };
        auto id = environment.environment(config);
        if (!id)
            throw std::runtime_error(id.error().message);
        session = *id;
        auto machine = environment.machine_mut(session, "pc");
        if (!machine || !(*machine)->desktop.launch("terminal", ""))
            throw std::runtime_error("no terminal");
    }

    static hv::protocol::WorldDefinition definition()
    {
        auto world = hv::kernel::testing::World().computer("pc").definition;
        world.metadata = hv::json::Value(hv::json::Object { { "desktop_themes",
            hv::json::Value(hv::json::Object { { "pc", hv::json::Value("ubuntu") } }) } });
        return world;
    }

    void run(benchmark::State& state, const char* op, const char* payload)
    {
        auto action = hv::protocol::ActionEnvelope::make("pointer.v1", op, "pc", *hv::json::parse(payload));
        for (auto _ : state) {
            auto result = environment.dispatch(session, "agent", action);
            if (!result)
                throw std::runtime_error(result.error().message);
            benchmark::DoNotOptimize(result);
        }
    }
};

void BM_PointerMoveOverTerminal(benchmark::State& state)
{
    Desktop desktop;
    desktop.run(state, "move", R"({"x": 600, "y": 400})");
}
BENCHMARK(BM_PointerMoveOverTerminal)->Unit(benchmark::kMicrosecond);

void BM_PointerClickOnTerminal(benchmark::State& state)
{
    Desktop desktop;
    desktop.run(state, "click", R"({"x": 600, "y": 400})");
}
BENCHMARK(BM_PointerClickOnTerminal)->Unit(benchmark::kMicrosecond);

void BM_AndroidFling(benchmark::State& state)
{
    std::int64_t velocity = 100;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hv::environment::touch::fling_distance(velocity, hv::environment::touch::DesktopTheme::android));
        velocity = velocity % 8000 + 37;
    }
}
BENCHMARK(BM_AndroidFling);

} // namespace

BENCHMARK_MAIN();
