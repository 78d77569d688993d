// Compression and decompression of a few MB of mixed text at levels 1, 6 and 9,
// next to the system zlib on the same bytes in the same run. Counters: bytes per
// second of uncompressed data, and the compression ratio (compressed / input).
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "hv/zlib/buffer.hpp"
#include "hv/zlib/deflate.hpp"

// The peer's header comes after ours: its macros must not rename our constants.
#include <zlib.h>

namespace {

// The text is built on first use and kept, so the benchmarks of both libraries work on identical
// bytes. Each fetches it before its loop, outside the timing.
const std::vector<std::uint8_t>& mixed_text()
{
    static const std::vector<std::uint8_t> value = [] {
        static const char* const words[] = { "the", "world", "of", "networked", "computers", "where", "agents",
            "run", "shell", "commands", "and", "read", "files", "in", "a", "deterministic", "simulation", "step",
            "tick", "request", "response", "header", "body", "status", "200", "OK", "<div>", "</div>", "{\"id\":",
            "\"name\":", "null", "true", "false", "error:", "warning:", "/home/agent/", ".txt", "\n" };
        std::mt19937 random(7);
        std::string text;
        // Grows the text to at least 4 MiB (4,194,304 bytes). The last word may overshoot that, so
        // the benchmarks take the length from input.size().
        while (text.size() < (std::size_t { 4 } << 20)) {
            text += words[random() % std::size(words)];
            // About one separator in nine is a newline. The draws share one generator, so adding
            // or reordering a call changes all the text after it, and with it the ratios.
            text += random() % 9 == 0 ? "\n" : " ";
            // After about one word in fifty a number follows with no separator behind it, so the
            // next word runs straight on, as in "the 12345world".
            if (random() % 50 == 0)
                text += std::to_string(random());
        }
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }();
    return value;
}

// A new deflate state is made on each call, so its setup is part of the measured time, as it is
// inside compress2 on the other side.
std::vector<std::uint8_t> ours_compress(const std::vector<std::uint8_t>& input, int level)
{
    auto state = hv::zlib::deflate::State::create(level, 15, 8, 0, false);
    std::uint64_t cursor = 0;
    const std::uint64_t limit[] = { std::uint64_t { 1 } << 20 };
    // Z_FINISH here is the peer's macro, the same value as ours.
    return *hv::zlib::deflate_all(*state, input, Z_FINISH, limit, cursor);
}

std::vector<std::uint8_t> peer_compress(const std::vector<std::uint8_t>& input, int level)
{
    // compressBound gives the worst-case length for this input. compress2 reads size as the room
    // in the buffer and overwrites it with the length really written, which the resize then trims
    // to.
    uLongf size = compressBound(input.size());
    std::vector<std::uint8_t> out(size);
    compress2(out.data(), &size, input.data(), input.size(), level);
    out.resize(size);
    return out;
}

// Call this after the loop, when iterations() is final. Throughput counts uncompressed bytes in
// both directions; a ratio of 0.25 means 4,000,000 bytes became 1,000,000, so lower is better.
void report(benchmark::State& state, std::size_t input_size, std::size_t compressed_size)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input_size));
    state.counters["ratio"] = static_cast<double>(compressed_size) / static_cast<double>(input_size);
}

void compress_ours(benchmark::State& state)
{
    const auto& input = mixed_text();
    // Declared outside the loop so that the last iteration's size reaches report.
    std::size_t size = 0;
    for (auto _ : state) {
        auto out = ours_compress(input, static_cast<int>(state.range(0)));
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    report(state, input.size(), size);
}

void compress_peer(benchmark::State& state)
{
    const auto& input = mixed_text();
    std::size_t size = 0;
    for (auto _ : state) {
        auto out = peer_compress(input, static_cast<int>(state.range(0)));
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    report(state, input.size(), size);
}

void decompress_ours(benchmark::State& state)
{
    const auto& input = mixed_text();
    // The system zlib makes the stream for both decompression benchmarks, so they decode the same
    // bytes and report the same ratio at a given level. The level shapes only this stream;
    // decompression takes none.
    auto compressed = peer_compress(input, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto out = hv::zlib::decompress(compressed, 15);
        if (!out || out->output.size() != input.size())
            state.SkipWithError("decompression failed");
        benchmark::DoNotOptimize(out->output.data());
    }
    report(state, input.size(), compressed.size());
}

void decompress_peer(benchmark::State& state)
{
    const auto& input = mixed_text();
    auto compressed = peer_compress(input, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A fresh buffer per run, as the library's own call returns one.
        std::vector<std::uint8_t> out(input.size());
        // Set anew for each run, because uncompress takes the buffer's room in size and replaces
        // it with the length it produced.
        uLongf size = out.size();
        // The length is compared as well as the status, so output of another size counts as a
        // failure; the contents are not compared.
        if (uncompress(out.data(), &size, compressed.data(), compressed.size()) != Z_OK || size != input.size())
            state.SkipWithError("decompression failed");
        benchmark::DoNotOptimize(out.data());
    }
    report(state, input.size(), compressed.size());
}

} // namespace

// Each Arg registers one run, and its value reaches the function as state.range(0), the
// compression level.
BENCHMARK(compress_ours)->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(compress_peer)->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(decompress_ours)->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(decompress_peer)->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
