// The world kernel: one HTTP exchange with an echo service across a five-node world
// (goal: at most 200 µs, so that a step's exchange and its state hash fit in 1 ms),
// and the cost of the first change after a snapshot, on a fresh world and on one
// whose event log and network trace hold 100,000 entries each: the event log and the
// trace are shared with the snapshot, so the two must cost about the same.
//
// Then the world of four computers with 1-KB files (250, 1,250 or 5,000 each, the
// initial files of its definition) and three services: a file write and a short
// command (goal 1 ms each); the state hash after a one-file write, next to one
// SHA-256 pass over the same document (goal: no slower; counters give the document's
// size and the hashing rate) and on the small example world (goal 1 ms); snapshot and
// fork, restore, and reset to the initial state (goals 5, 5 and 10 ms, flat in the
// number of files and with 100,000 events logged); and the world's memory (goal 50 MB).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <stdexcept>
#include <string>

#include "hv/base/sha256.hpp"
#include "hv/json/value.hpp"
#include "hv/json/writer.hpp"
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

// ---- the world of four computers with files ----

template <typename T>
T must(hv::protocol::Result<T> result)
{
    if (!result)
        throw std::runtime_error(result.error().message);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

void must_vfs(const hv::computer::VfsResult<void>& result)
{
    if (!result)
        throw std::runtime_error(result.error().display());
}

// 1,024 printable bytes, different for each seed.
std::string kilobyte(std::uint64_t seed)
{
    std::string text(1024, ' ');
    for (auto& c : text) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        c = static_cast<char>(' ' + (seed >> 33) % 95);
    }
    return text;
}

std::string file_path(std::int64_t i) { return "data/d" + std::to_string(i / 100) + "/f" + std::to_string(i % 100) + ".txt"; }

// Four computers linked to the web node; `files` initial files on each, a hundred to
// a folder; three services.
hv::protocol::WorldDefinition files_definition(std::int64_t files)
{
    auto definition = hv::kernel::testing::World()
                          .computer("ws1")
                          .computer("ws2")
                          .computer("ws3")
                          .computer("ws4")
                          .node("web")
                          .link("ws1", "web", 100)
                          .link("ws2", "web", 100)
                          .link("ws3", "web", 100)
                          .link("ws4", "web", 100)
                          .service("site", "echo", "web")
                          .service("mail", "recorder", "web", 25)
                          .service("ticker", "effects", "web", 8080)
                          .definition;
    std::uint64_t seed = 1;
    for (auto& computer : definition.computers) {
        for (std::int64_t i = 0; i < files; ++i)
            computer.initial_files.emplace(file_path(i), kilobyte(seed++));
    }
    return definition;
}

// The world of `files` files per computer, with `events` events logged.
Runtime files_world(std::int64_t files, std::int64_t events = 0)
{
    Runtime runtime = hv::kernel::testing::build(files_definition(files));
    for (std::int64_t i = 0; i < events; ++i)
        runtime.event("agent.note", "ws1", "agent", hv::json::Value(i));
    return runtime;
}

// The example world until the project has one: the four computers with a few files.
Runtime example_world() { return files_world(10); }

void BM_WriteFile(benchmark::State& state)
{
    Runtime runtime = files_world(state.range(0));
    std::uint64_t round = 0;
    for (auto _ : state)
        must(runtime.write_file("ws1", "agent", file_path(1), hv::to_bytes(kilobyte(++round))));
}
BENCHMARK(BM_WriteFile)->Arg(250)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_ShortCommand(benchmark::State& state)
{
    Runtime runtime = files_world(state.range(0));
    for (auto _ : state)
        must(runtime.execute("ws1", "agent", "echo hello > greeting.txt"));
}
BENCHMARK(BM_ShortCommand)->Arg(250)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The state hash right after a one-file write (the write itself not timed).
void hash_after_write(benchmark::State& state, Runtime runtime)
{
    must(runtime.state_hash());
    std::uint64_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        must(runtime.write_file("ws2", "agent", file_path(3), hv::to_bytes(kilobyte(++round))));
        state.ResumeTiming();
        benchmark::DoNotOptimize(must(runtime.state_hash()));
    }
    std::size_t bytes = hv::json::to_text(hv::kernel::testing::state_document(runtime)).size();
    state.counters["document_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) * static_cast<double>(state.iterations()) / 1e6,
        benchmark::Counter::kIsRate);
}

void BM_StateHashAfterWrite(benchmark::State& state) { hash_after_write(state, files_world(state.range(0))); }
BENCHMARK(BM_StateHashAfterWrite)->Arg(250)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_StateHashAfterWriteExampleWorld(benchmark::State& state) { hash_after_write(state, example_world()); }
BENCHMARK(BM_StateHashAfterWriteExampleWorld)->Unit(benchmark::kMicrosecond);

// One SHA-256 pass over the whole document the state hash covers, as text in memory.
void BM_Sha256OfTheDocument(benchmark::State& state)
{
    Runtime runtime = files_world(state.range(0));
    std::string document = hv::json::to_text(hv::kernel::testing::state_document(runtime));
    for (auto _ : state)
        benchmark::DoNotOptimize(hv::sha256(document));
    state.counters["document_MB"] = static_cast<double>(document.size()) / 1e6;
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(document.size()) * static_cast<double>(state.iterations()) / 1e6,
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sha256OfTheDocument)->Arg(250)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);

// Checkpoints: each iteration changes a file first (not timed), so the world has
// moved on from what it goes back to.
template <typename Checkpoint>
void checkpoint(benchmark::State& state, Checkpoint step)
{
    Runtime runtime = files_world(state.range(0), state.range(1));
    auto taken = runtime.snapshot();
    std::uint64_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        must(runtime.write_file("ws3", "agent", file_path(5), hv::to_bytes(kilobyte(++round))));
        state.ResumeTiming();
        step(runtime, taken);
    }
}

void BM_SnapshotAndFork(benchmark::State& state)
{
    checkpoint(state, [](Runtime& runtime, const hv::kernel::Snapshot&) {
        auto forked = must(runtime.fork(runtime.snapshot()));
        benchmark::DoNotOptimize(forked.tick());
    });
}
BENCHMARK(BM_SnapshotAndFork)->Args({ 250, 0 })->Args({ 5000, 0 })->Args({ 5000, 100000 })->Unit(benchmark::kMicrosecond);

void BM_Restore(benchmark::State& state)
{
    checkpoint(state, [](Runtime& runtime, const hv::kernel::Snapshot& taken) { must(runtime.restore(taken)); });
}
BENCHMARK(BM_Restore)->Args({ 250, 0 })->Args({ 5000, 0 })->Args({ 5000, 100000 })->Unit(benchmark::kMicrosecond);

void BM_ResetToInitialState(benchmark::State& state)
{
    checkpoint(state, [](Runtime& runtime, const hv::kernel::Snapshot&) { must(runtime.reset(7)); });
}
BENCHMARK(BM_ResetToInitialState)->Args({ 250, 0 })->Args({ 5000, 0 })->Args({ 5000, 100000 })->Unit(benchmark::kMicrosecond);

// Heap bytes in use (glibc's count of allocated chunks, mapped ones included).
double heap_megabytes()
{
    struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / 1e6;
}

// The memory the world holds, built and after its first state hash (which keeps its
// pieces with the records). Argument 1: the files are the definition's initial files
// (the definition keeps a second copy of each); 0: the same files made in the running
// world, the definition without them.
void BM_WorldMemory(benchmark::State& state)
{
    bool initial = state.range(1) != 0;
    double built = 0;
    double hashed = 0;
    for (auto _ : state) {
        double before = heap_megabytes();
        Runtime runtime = hv::kernel::testing::build(files_definition(initial ? state.range(0) : 0));
        if (!initial) {
            std::uint64_t seed = 1;
            for (const auto& id : { "ws1", "ws2", "ws3", "ws4" }) {
                auto* computer = must(runtime.computer_mut(id));
                for (std::int64_t i = 0; i < state.range(0); ++i) {
                    auto path = "/home/ana/" + file_path(i);
                    must_vfs(computer->vfs.mkdir_all(path.substr(0, path.rfind('/')), "ana", 0));
                    must_vfs(computer->vfs.write_inner(path, hv::to_bytes(kilobyte(seed++)), "ana", 0));
                }
            }
        }
        built = heap_megabytes() - before;
        must(runtime.state_hash());
        hashed = heap_megabytes() - before;
    }
    state.counters["world_MB"] = built;
    state.counters["hashed_world_MB"] = hashed;
}
BENCHMARK(BM_WorldMemory)->Args({ 5000, 1 })->Args({ 5000, 0 })->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
