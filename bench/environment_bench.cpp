// The agent environment: one step carrying one terminal action ("echo hi") or one
// file write, on a small world (one computer) and on one whose computer holds 10,000
// more 1-KB files (goal: at most 1 ms each and flat in the world's size, so at least
// 1,000 steps per second per core). Then the same steps with step verification on,
// where every step also takes the state hash (goal: at most 1 ms on the small world;
// on the large one no slower than one SHA-256 pass over the hashed document, which
// the last benchmark measures, its counter giving the document's size). Then a
// browser action and a key taken by the browser. Then snapshot, fork and reset, and
// the portable document's export and import. Last, the frame
// of a small desktop at 1024 x 768 (a terminal, an editor, a browser and a file manager
// cascaded; argument 1: with the launcher open over them): composed and decorated from
// state (and the decoration alone), then painted whole (goal: both together at most
// 15 ms).
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "hv/base/sha256.hpp"
#include "hv/environment/environment.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/sequences.hpp"
#include "hv/render/renderer.hpp"
#include "environment_fixture.hpp"
#include "world_fixture.hpp"

namespace {

using hv::environment::Environment;

hv::protocol::WorldDefinition definition(std::int64_t files)
{
    auto world = hv::kernel::testing::World().computer("ws").definition;
    std::string content(1024, 'x');
    for (std::int64_t i = 0; i < files; ++i)
        world.computers[0].initial_files.emplace("/srv/data/d" + std::to_string(i % 100) + "/f" + std::to_string(i), content);
    return world;
}

struct Bench {
    Environment environment;
    std::string session;

    explicit Bench(std::int64_t files, bool verify)
        : environment(Environment::with_registry(hv::kernel::testing::build(definition(files)), {}))
    {
        auto verified = environment.snapshot();
        verified.verify_steps = verify;
        if (auto restored = environment.restore(verified); !restored)
            throw std::runtime_error(restored.error().message);
        auto config = hv::protocol::EnvironmentConfig { "agent", { "ws" },
            { "terminal.v1", "filesystem.v1", "browser.v1", "keyboard.v1" },
            { "terminal.v1" }, 16 };
        auto id = environment.environment(config);
        if (!id)
            throw std::runtime_error(id.error().message);
        session = *id;
    }

    std::uint64_t run_once(const hv::protocol::ActionEnvelope& action)
    {
        auto result = environment.step(session, { action });
        if (!result || !result->outcomes[0].success)
            throw std::runtime_error("the step failed");
        return result->tick;
    }

    void run(benchmark::State& state, const hv::protocol::ActionEnvelope& action)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize(run_once(action));
    }
};

hv::protocol::ActionEnvelope terminal_action()
{
    return hv::protocol::ActionEnvelope::make("terminal.v1", "execute", "ws",
        hv::json::Value(hv::json::Object { { "command", hv::json::Value("echo hi") } }));
}

hv::protocol::ActionEnvelope write_action()
{
    return hv::protocol::ActionEnvelope::make("filesystem.v1", "write", "ws",
        hv::json::Value(hv::json::Object { { "path", hv::json::Value("/tmp/note.txt") },
            { "content", hv::json::Value("one line of text\n") } }));
}

void BM_StepTerminal(benchmark::State& state)
{
    Bench bench(state.range(0), false);
    bench.run(state, terminal_action());
}
BENCHMARK(BM_StepTerminal)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_StepFileWrite(benchmark::State& state)
{
    Bench bench(state.range(0), false);
    bench.run(state, write_action());
}
BENCHMARK(BM_StepFileWrite)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_StepTerminalVerified(benchmark::State& state)
{
    Bench bench(state.range(0), true);
    bench.run(state, terminal_action());
}
BENCHMARK(BM_StepTerminalVerified)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_StepFileWriteVerified(benchmark::State& state)
{
    Bench bench(state.range(0), true);
    bench.run(state, write_action());
}
BENCHMARK(BM_StepFileWriteVerified)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A browser action on the machine's one browser (its grant, priming, the operation and
// the active page as the answer), and a key that the visible browser takes through the
// keyboard family (goal: at most 1 ms each, like every step).
hv::protocol::ActionEnvelope switch_tab_action()
{
    return hv::protocol::ActionEnvelope::make("browser.v1", "switch_tab", "ws",
        hv::json::Value(hv::json::Object { { "tab", hv::json::Value(0) } }));
}

void BM_StepBrowserSwitchTab(benchmark::State& state)
{
    Bench bench(state.range(0), false);
    bench.run(state, switch_tab_action());
}
BENCHMARK(BM_StepBrowserSwitchTab)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_StepKeyboardTabInTheBrowser(benchmark::State& state)
{
    Bench bench(state.range(0), false);
    bench.run_once(switch_tab_action());
    bench.run(state, hv::protocol::ActionEnvelope::make("keyboard.v1", "key", "ws",
                         hv::json::Value(hv::json::Object { { "key", hv::json::Value("Tab") } })));
}
BENCHMARK(BM_StepKeyboardTabInTheBrowser)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The kernel's own hash after the same write, without the environment around it: what
// a verified step adds beyond it is the step itself and the sessions' part.
void BM_KernelHashAfterWrite(benchmark::State& state)
{
    Bench bench(state.range(0), false);
    auto bytes = hv::to_bytes("one line of text\n");
    for (auto _ : state) {
        if (!bench.environment.kernel().write_file("ws", "agent", "/tmp/note.txt", bytes))
            throw std::runtime_error("the write failed");
        benchmark::DoNotOptimize(bench.environment.kernel().state_hash());
    }
}
BENCHMARK(BM_KernelHashAfterWrite)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One SHA-256 pass over the document a verified step hashes: the kernel's document
// and the sessions.
void BM_Sha256OfTheHashedDocument(benchmark::State& state)
{
    Bench bench(state.range(0), false);
    std::string document = hv::json::to_text(hv::kernel::testing::state_document(bench.environment.kernel()))
        + hv::json::to_text(bench.environment.sessions());
    for (auto _ : state)
        benchmark::DoNotOptimize(hv::sha256(document));
    state.counters["bytes"] = static_cast<double>(document.size());
}
BENCHMARK(BM_Sha256OfTheHashedDocument)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Snapshot and fork of a world after a step (goal: at most 5 ms, the same on a world
// with ten times the files), and reset to the seed the world was built with (goal: at
// most 10 ms).
void BM_SnapshotAndFork(benchmark::State& state)
{
    Bench bench(state.range(0), false);
    bench.run_once(write_action());
    for (auto _ : state) {
        auto forked = bench.environment.fork(bench.environment.snapshot());
        if (!forked)
            throw std::runtime_error(forked.error().message);
        benchmark::DoNotOptimize(forked->next_session());
    }
}
BENCHMARK(BM_SnapshotAndFork)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ResetToTheBuiltSeed(benchmark::State& state)
{
    Bench bench(state.range(0), false);
    for (auto _ : state) {
        state.PauseTiming();
        bench.run_once(write_action());
        state.ResumeTiming();
        if (auto reset = bench.environment.reset(7); !reset)
            throw std::runtime_error(reset.error().message);
    }
}
BENCHMARK(BM_ResetToTheBuiltSeed)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The portable document of a world after a step, written and read back into a fresh
// world of the same definition; the counter gives the document's size.
void BM_ExportSnapshot(benchmark::State& state)
{
    Bench bench(state.range(0), false);
    bench.run_once(write_action());
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = bench.environment.export_snapshot();
        if (!text)
            throw std::runtime_error(text.error().message);
        bytes = text->size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportSnapshot)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ImportSnapshot(benchmark::State& state)
{
    Bench bench(state.range(0), false);
    bench.run_once(write_action());
    auto text = bench.environment.export_snapshot();
    if (!text)
        throw std::runtime_error(text.error().message);
    Bench fresh(state.range(0), false);
    for (auto _ : state) {
        if (auto imported = fresh.environment.import_snapshot(*text); !imported)
            throw std::runtime_error(imported.error().message);
    }
}
BENCHMARK(BM_ImportSnapshot)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A machine with the Ubuntu look showing a small desktop, seen by a session that may
// see its pixels.
struct DesktopBench {
    Environment environment = hv::environment::testing::build({ { { "desk", "virtual-ubuntu" } } });
    std::string session = *environment.environment(
        hv::environment::testing::config({ "desk" }, { "application.v1" }, { "pixels.v1" }));

    explicit DesktopBench(bool launcher)
    {
        hv::environment::testing::open_small_desktop(environment, session, "desk", true, launcher);
    }

    hv::scene::Scene frame() const
    {
        auto composed = environment.scene(session, 1024, 768);
        if (!composed)
            throw std::runtime_error(composed.error().message);
        return std::move(*composed);
    }
};

void BM_ComposeDesktopFrame(benchmark::State& state)
{
    DesktopBench bench(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.frame().digest);
    state.counters["nodes"] = static_cast<double>(bench.frame().nodes.size());
}
BENCHMARK(BM_ComposeDesktopFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The decoration's share of composing: the composed frame decorated again, copy of the
// frame included (its rows keep the lines they were tied to; everything else is redone).
void BM_DecorateDesktopFrame(benchmark::State& state)
{
    DesktopBench bench(state.range(0) != 0);
    const auto frame = bench.frame();
    const auto& machine = bench.environment.sessions().at(bench.session).machines.at("desk");
    for (auto _ : state) {
        auto copy = frame;
        auto windows = copy.windows;
        Environment::decorate(copy, machine, std::move(windows), false);
        benchmark::DoNotOptimize(copy.digest);
    }
}
BENCHMARK(BM_DecorateDesktopFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PaintDesktopFrame(benchmark::State& state)
{
    DesktopBench bench(state.range(0) != 0);
    auto frame = bench.frame();
    hv::render::Renderer renderer;
    for (auto _ : state) {
        renderer.render_full(frame);
        benchmark::DoNotOptimize(renderer.frame().data());
    }
}
BENCHMARK(BM_PaintDesktopFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Composing grows with the windows: N terminals cascaded on one workspace, every one
// drawn and decorated (the time per window should stay flat from 16 to 256).
void BM_ComposeManyWindows(benchmark::State& state)
{
    DesktopBench bench(false);
    auto* desktop = &(*bench.environment.machine_mut(bench.session, "desk"))->desktop;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        if (!desktop->launch("terminal", ""))
            throw std::runtime_error("a terminal did not open");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.frame().digest);
    state.counters["per_window_us"] = benchmark::Counter(static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ComposeManyWindows)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
