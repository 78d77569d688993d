// The cost of a world snapshot followed by one file write, in file systems of growing
// size: the copy shares the inode table and the write copies only the path to the
// changed inode, so the time per iteration stays flat as the tree grows.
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
