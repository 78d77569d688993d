// A browser window's JSON form: every snapshot writes each window's state and every
// restore reads it back, image bytes in decimal. A state with 16 MiB of cached images
// (four 1024 x 1024 pictures), two of them also held by two history entries.
// Goals: writing at 400 MB/s or more, reading at 150 MB/s or more, and the change
// fingerprint through the assets' kept digests within 1 ms.
#include <string>

#include <benchmark/benchmark.h>

#include "hv/base/digest.hpp"
#include "hv/browser/browser_state.hpp"
#include "hv/json/codec.hpp"

namespace {

using namespace hv;
using namespace hv::browser;

Shared<ImageAsset> picture(std::uint32_t seed)
{
    constexpr std::uint32_t side = 1024;
    Bytes rgba(std::size_t { side } * side * 4);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& byte : rgba) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<std::uint8_t>(x);
    }
    return Shared<ImageAsset>(ImageAsset { side, side, std::move(rgba) });
}

BrowserState window()
{
    BrowserState state;
    for (std::uint32_t i = 0; i < 4; ++i)
        state.image_cache["https://a.test/image/" + std::to_string(i)] = picture(i);
    for (int i = 0; i < 2; ++i) {
        protocol::Page page;
        page.title = "Gallery " + std::to_string(i);
        HistoryEntry entry { .url = "https://a.test/" + std::to_string(i), .content = std::move(page), .status = 200 };
        entry.images["photo"] = state.image_cache.begin()->second;
        state.commit(std::move(entry), false);
    }
    return state;
}

void WriteWindow(benchmark::State& state)
{
    const BrowserState browser = window();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = json::to_text(browser);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(WriteWindow)->Unit(benchmark::kMillisecond);

void ReadWindow(benchmark::State& state)
{
    const std::string text = json::to_text(window());
    for (auto _ : state)
        benchmark::DoNotOptimize(json::from_text<BrowserState>(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadWindow)->Unit(benchmark::kMillisecond);

void FingerprintWindow(benchmark::State& state)
{
    const BrowserState browser = window();
    for (auto _ : state)
        benchmark::DoNotOptimize(window_fingerprint(browser));
}
BENCHMARK(FingerprintWindow)->Unit(benchmark::kMillisecond);

// Change detection through the assets' own digests: the first call of a fresh state
// computes them (one pass over each asset's text), later calls only read them.
void ChangeFingerprintWindow(benchmark::State& state)
{
    const BrowserState browser = window();
    benchmark::DoNotOptimize(window_change_fingerprint(browser));
    for (auto _ : state)
        benchmark::DoNotOptimize(window_change_fingerprint(browser));
}
BENCHMARK(ChangeFingerprintWindow)->Unit(benchmark::kMicrosecond);

void ChangeFingerprintFreshAssets(benchmark::State& state)
{
    BrowserState browser = window();
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& [key, asset] : browser.image_cache)
            asset->forget_digest();
        state.ResumeTiming();
        benchmark::DoNotOptimize(window_change_fingerprint(browser));
    }
}
BENCHMARK(ChangeFingerprintFreshAssets)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
