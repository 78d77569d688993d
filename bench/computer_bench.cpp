// The file system's costs that users feel:
// - a world snapshot followed by one file write, in file systems of growing size, and
//   one new file in a flat directory of 100,000 entries right after a snapshot: the
//   copy shares the inode table and the entries, and the change copies only the path
//   to what it touches, so the time stays flat as the tree grows;
// - `mkdir -p` of a 2,000-level path and a copy of a 500-level chain, both as an
//   ordinary user: every permission check walks its path once.
#include <benchmark/benchmark.h>

#include <string>

#include "hv/computer/vfs.hpp"

namespace {

using hv::computer::Vfs;

// `files` files spread over directories of 100 entries each.
Vfs tree(std::int64_t files)
{
    auto vfs = Vfs::create(true);
    for (std::int64_t i = 0; i < files; ++i) {
        auto path = "/data/d" + std::to_string(i / 100) + "/f" + std::to_string(i % 100);
        if (i % 100 == 0)
            (void)vfs.mkdir_all("/data/d" + std::to_string(i / 100), "ana", 0);
        (void)vfs.write_inner(path, hv::to_bytes("contents of " + path), "ana", 0);
    }
    return vfs;
}

void BM_SnapshotThenWriteOneFile(benchmark::State& state)
{
    auto vfs = tree(state.range(0));
    auto data = hv::to_bytes("changed");
    std::uint64_t now = 1;
    for (auto _ : state) {
        Vfs snapshot = vfs; // what a world snapshot or fork does with the file system
        benchmark::DoNotOptimize(snapshot);
        (void)vfs.write_inner("/data/d0/f1", data, "ana", now++);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(vfs.nodes.size()) + " inodes");
}
BENCHMARK(BM_SnapshotThenWriteOneFile)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

// One new file in a directory of `entries` files, right after a snapshot; the file is
// removed again outside the timing.
void BM_SnapshotThenCreateInFlatDirectory(benchmark::State& state)
{
    auto vfs = Vfs::create(true);
    (void)vfs.mkdir_all("/flat", "ana", 0);
    for (std::int64_t i = 0; i < state.range(0); ++i)
        (void)vfs.write_inner("/flat/f" + std::to_string(i), hv::to_bytes("x"), "ana", 0);
    auto data = hv::to_bytes("new");
    std::uint64_t now = 1;
    for (auto _ : state) {
        Vfs snapshot = vfs;
        benchmark::DoNotOptimize(snapshot);
        (void)vfs.write_inner("/flat/new", data, "ana", now++);
        benchmark::ClobberMemory();
        state.PauseTiming();
        (void)vfs.remove("/flat/new", false);
        snapshot = Vfs {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SnapshotThenCreateInFlatDirectory)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A path of `levels` one-letter directories below /home/ana.
std::string chain_path(std::int64_t levels)
{
    std::string path = "/home/ana";
    for (std::int64_t i = 0; i < levels; ++i)
        path += "/d";
    return path;
}

Vfs home_of_ana()
{
    auto vfs = Vfs::create(true);
    (void)vfs.mkdir_all("/home/ana", "ana", 0);
    return vfs;
}

// `mkdir -p` of a deep path as an ordinary user, on a fresh home each time.
void BM_MkdirAllAsUser(benchmark::State& state)
{
    auto path = chain_path(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto vfs = home_of_ana();
        state.ResumeTiming();
        auto made = vfs.mkdir_all_as(path, "ana", 1);
        benchmark::DoNotOptimize(made);
    }
}
BENCHMARK(BM_MkdirAllAsUser)->Arg(2000)->Unit(benchmark::kMillisecond);

// A copy of a deep chain of directories as an ordinary user.
void BM_CopyChainAsUser(benchmark::State& state)
{
    auto source = home_of_ana();
    (void)source.mkdir_all(chain_path(state.range(0)), "ana", 0);
    for (auto _ : state) {
        state.PauseTiming();
        Vfs vfs = source;
        state.ResumeTiming();
        auto copied = vfs.copy_as("/home/ana/d", "/home/ana/copy", "ana", 1);
        benchmark::DoNotOptimize(copied);
    }
}
BENCHMARK(BM_CopyChainAsUser)->Arg(500)->Unit(benchmark::kMillisecond);

// For comparison: a snapshot that copied every inode would cost this much.
void BM_DeepCopyOfTheTable(benchmark::State& state)
{
    auto vfs = tree(state.range(0));
    for (auto _ : state) {
        hv::computer::InodeTable copy;
        vfs.nodes.for_each([&](std::uint64_t id, const hv::computer::Inode& inode) { copy.insert(id, inode); });
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_DeepCopyOfTheTable)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
