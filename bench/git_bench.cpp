// git on a simulated computer: status and commit -am in a repository of 100 files
// (200 KB, 10 commits), alone and beside 10,000 other files on the computer, and the
// state file read and written (bytes per second of its text).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "hv/base/try.hpp"
#include "hv/command/testing/machine.hpp"
#include "hv/commands/git/command.hpp"
#include "hv/commands/git/repository.hpp"
#include "hv/computer/computer.hpp"

namespace {

using hv::command::testing::FakeHost;
using hv::command::testing::machine;
using hv::computer::Computer;
namespace git = hv::commands::git;

constexpr const char* repo = "/home/ana/repo";

// The version number stands in every line, so another version changes the whole file while its
// size stays 2000 bytes.
std::string file_text(int file, int version)
{
    std::string text;
    while (text.size() < 2000)
        text += "file " + std::to_string(file) + " version " + std::to_string(version) + " line of text\n";
    // The loop stops at or past 2000 bytes and this cuts the excess: file 0 at version 0 has
    // 30-byte lines, so 67 of them make 2010 and the last keeps 20 bytes without its newline.
    text.resize(2000);
    return text;
}

void put(Computer& computer, const std::string& path, const std::string& text)
{
    (void)computer.vfs.write_inner(path, hv::to_bytes(text), "ana", 0);
}

hv::computer::CommandResult git_run(Computer& computer, FakeHost& host, std::vector<std::string> words)
{
    return git::execute(computer, words, 1, host);
}

// The repository after 10 commits, each rewriting 10 of its 100 files, and `others`
// files of 1 KB elsewhere on the computer.
Computer prepared(int others)
{
    Computer computer = machine();
    FakeHost host;
    // The git commands below name no repository path, so the current directory must be set first;
    // the benchmarks rely on it too.
    computer.cwd = repo;
    for (int d = 0; d < 10; ++d)
        (void)computer.vfs.mkdir_all(std::string(repo) + "/d" + std::to_string(d), "ana", 0);
    // The last digit picks the directory: file 37 goes to d7/f37.
    for (int f = 0; f < 100; ++f)
        put(computer, std::string(repo) + "/d" + std::to_string(f % 10) + "/f" + std::to_string(f), file_text(f, 0));
    git_run(computer, host, { "init" });
    git_run(computer, host, { "add", "." });
    git_run(computer, host, { "commit", "-m", "c0" });
    // Commit c rewrites files c*10 to c*10+9, one in each directory: c = 3 takes f30 to f39. Files
    // 0 to 9 keep version 0 from the first commit.
    for (int c = 1; c < 10; ++c) {
        for (int f = c * 10; f < c * 10 + 10; ++f)
            put(computer, std::string(repo) + "/d" + std::to_string(f % 10) + "/f" + std::to_string(f), file_text(f, c));
        git_run(computer, host, { "commit", "-am", "c" + std::to_string(c) });
    }
    for (int d = 0; d < 100; ++d) {
        std::string dir = "/srv/data/d" + std::to_string(d);
        (void)computer.vfs.mkdir_all(dir, "root", 0);
        // Spread evenly over 100 directories: 10,000 gives 100 files in each, and 0 leaves the
        // directories empty.
        for (int f = 0; f < others / 100; ++f)
            put(computer, dir + "/f" + std::to_string(f), std::string(1024, 'x'));
    }
    return computer;
}

// Nothing is edited after the last commit, so status has no changed file to report. The repository
// is built before the loop and stays out of the time.
void BM_Status(benchmark::State& state)
{
    Computer computer = prepared(static_cast<int>(state.range(0)));
    FakeHost host;
    for (auto _ : state) {
        auto result = git_run(computer, host, { "status" });
        if (result.exit_code != 0)
            state.SkipWithError(result.stderr_text.c_str());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_Status)->Arg(0)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_CommitAll(benchmark::State& state)
{
    // Each iteration commits on its own copy of this computer; on a shared one the history would
    // grow and later rounds would measure a larger repository.
    const Computer base = prepared(static_cast<int>(state.range(0)));
    FakeHost host;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Computer computer = base;
        // Versions from 100 up differ from the version 0 that f0 has in the base, so there is
        // always one changed file to commit.
        put(computer, std::string(repo) + "/d0/f0", file_text(0, 100 + round++));
        state.ResumeTiming();
        auto result = git_run(computer, host, { "commit", "-am", "next" });
        if (result.exit_code != 0)
            state.SkipWithError(result.stderr_text.c_str());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CommitAll)->Arg(0)->Arg(10'000)->Unit(benchmark::kMillisecond);

std::string state_of_prepared()
{
    Computer computer = prepared(0);
    return hv::to_string(HV_MUST(computer.vfs.read(git::state_path(repo))));
}

void BM_StateFileRead(benchmark::State& state)
{
    std::string text = state_of_prepared();
    for (auto _ : state) {
        auto repository = git::read_state(text);
        if (!repository)
            state.SkipWithError(repository.error().c_str());
        benchmark::DoNotOptimize(repository);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_StateFileRead)->Unit(benchmark::kMillisecond);

void BM_StateFileWrite(benchmark::State& state)
{
    // Reading happens once, outside the loop, so that only the writing is timed.
    std::string text = state_of_prepared();
    git::Repository repository = HV_MUST(git::read_state(text));
    for (auto _ : state) {
        std::string written = git::state_text(repository);
        benchmark::DoNotOptimize(written);
    }
    // The rate counts the size of the text that was read in, as in the read benchmark, which makes
    // the two figures comparable.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_StateFileWrite)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
