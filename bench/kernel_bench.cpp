// The world kernel: one HTTP exchange with an echo service across a five-node world
// (goal: at most 200 µs, so that a step's exchange and its state hash fit in 1 ms),
// and the cost of the first change after a snapshot, on a fresh world and on one
// whose event log and network trace hold 100,000 entries each: the event log and the
// trace are shared with the snapshot, so the two must cost about the same.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "hv/kernel/runtime.hpp"
#include "world_fixture.hpp"

namespace {

using hv::kernel::Runtime;
using hv::protocol::HttpRequest;

// A workstation three routers away from the node serving the echo service.
Runtime five_nodes()
{
    auto definition = hv::kernel::testing::World()
                          .computer("ws")
                          .node("r1")
                          .node("r2")
                          .node("r3")
                          .node("web")
                          .link("ws", "r1", 100)
                          .link("r1", "r2", 100)
                          .link("r2", "r3", 100)
                          .link("r3", "web", 100)
                          .service("site", "echo", "web")
                          .definition;
    return hv::kernel::testing::build(definition);
}

void BM_HttpExchange(benchmark::State& state)
{
    Runtime runtime = five_nodes();
    auto request = HttpRequest::get("http://site.test/index.html");
    for (auto _ : state) {
        auto response = runtime.http("ws", "agent", request);
        if (!response)
            throw std::runtime_error(response.error().message);
        benchmark::DoNotOptimize(response->status);
    }
    state.counters["events"] = static_cast<double>(runtime.state().events.size());
}
BENCHMARK(BM_HttpExchange)->Unit(benchmark::kMicrosecond);

// The five-node world after `entries` process clean-ups: that many trace entries
// and that many events.
Runtime world_with_history(std::int64_t entries)
{
    Runtime runtime = five_nodes();
    for (std::int64_t i = 0; i < entries; ++i)
        runtime.close_process_network("ws", 1000 + static_cast<std::uint64_t>(i));
    if (runtime.state().events.size() != static_cast<std::size_t>(entries))
        throw std::runtime_error("history not built");
    return runtime;
}

// Each iteration: a world that shares its whole state with a snapshot takes one
// change. The copy of `base` is the world, `base` itself stands for the snapshot.
template <typename Change>
void after_snapshot(benchmark::State& state, Change change)
{
    Runtime base = world_with_history(state.range(0));
    for (auto _ : state) {
        Runtime world = base;
        change(world);
        benchmark::DoNotOptimize(world.state().events.size());
    }
}

void BM_FirstEventAfterSnapshot(benchmark::State& state)
{
    after_snapshot(state, [](Runtime& world) { world.event("agent.note", "ws", "agent", hv::json::Value(1)); });
}
BENCHMARK(BM_FirstEventAfterSnapshot)->Arg(0)->Arg(100000);

// A network write: the trace grows by one entry, logged as one event.
void BM_FirstNetworkWriteAfterSnapshot(benchmark::State& state)
{
    after_snapshot(state, [](Runtime& world) { world.close_process_network("ws", 7); });
}
BENCHMARK(BM_FirstNetworkWriteAfterSnapshot)->Arg(0)->Arg(100000);

// A whole exchange right after a fork.
void BM_HttpAfterSnapshot(benchmark::State& state)
{
    auto request = HttpRequest::get("http://site.test/index.html");
    after_snapshot(state, [&](Runtime& world) {
        if (!world.http("ws", "agent", request))
            throw std::runtime_error("exchange failed");
    });
}
BENCHMARK(BM_HttpAfterSnapshot)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
