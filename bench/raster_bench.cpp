// The raster library on a 1024 x 768 picture: drawing a half-transparent canvas over an
// opaque one, the wire form written and read back, BMP encoded and decoded, and the
// library's zlib codec on 4 MiB of tile data, a table adjustment, the blurs and the
// median, a bilinear halving and a 30 degree rotation. Targets: draw <= 5 ms, wire <= 15 ms, BMP <= 10 ms, table adjustment <= 3 ms,
// Gaussian blur radius 5 and box blur radius 10 <= 20 ms, median radius 3 <= 60 ms, halving <= 10 ms,
// rotation <= 20 ms, JPEG at quality 90 <= 30 ms; inpainting a 32 x 32 hole and healing a 64-pixel dab and zlib
// figures only.
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "hv/json/codec.hpp"
#include "hv/raster/adjust.hpp"
#include "hv/raster/blend.hpp"
#include "hv/raster/bmp.hpp"
#include "hv/raster/codec.hpp"
#include "hv/raster/filter.hpp"
#include "hv/raster/heal.hpp"
#include "hv/raster/jpeg.hpp"
#include "hv/raster/transform.hpp"
#include "hv/raster/canvas.hpp"
#include "hv/raster/zlib.hpp"

namespace {

using hv::raster::Canvas;
using hv::raster::Color;

constexpr std::uint32_t width = 1024, height = 768;

// A hash of the position and not a random generator: the same pixel gives the same value on each
// run, so results can be compared. The unsigned products wrap by design, and the shifts fold the
// high bits into the low ones that the caller's remainder depends on.
std::uint32_t noise(std::uint32_t x, std::uint32_t y)
{
    std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 12);
}

// Smooth gradients with a little grain, as a photograph: neighbouring pixels seldom repeat.
Canvas photo(std::uint8_t alpha)
{
    Canvas canvas = Canvas::make(width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Grain is 0 to 6. Red and green can pass 255 and wrap through the mask: at x = 1023,
            // red is 255 + 6 = 261, stored as 5. Blue peaks at 223 + 12 = 235 and does not wrap.
            std::uint32_t grain = noise(x, y) % 7;
            canvas.set(x, y, Color { std::uint8_t((x / 4 + grain) & 0xFF), std::uint8_t((y / 3 + grain) & 0xFF),
                std::uint8_t(((x + y) / 8 + 2 * grain) & 0xFF), alpha });
        }
    }
    return canvas;
}

void BM_DrawHalfTransparentOverOpaque(benchmark::State& state)
{
    Canvas destination = photo(255);
    Canvas source = photo(128);
    for (auto _ : state) {
        // The destination is not restored between passes, so from the second pass on the source is
        // blended over an already blended picture.
        destination.draw(0, 0, source, hv::raster::BlendMode::Normal, 255);
        benchmark::DoNotOptimize(destination.data.data());
    }
}
BENCHMARK(BM_DrawHalfTransparentOverOpaque)->Unit(benchmark::kMillisecond);

void BM_WireWriteAndRead(benchmark::State& state)
{
    Canvas canvas = photo(255);
    std::size_t text_size = 0;
    for (auto _ : state) {
        // Writing and reading are timed as one round trip; BM_WireWrite and BM_WireRead give the
        // two halves, and BM_WireCodec leaves the JSON out.
        std::string text = hv::json::to_text(canvas);
        auto back = hv::json::from_text<Canvas>(text);
        benchmark::DoNotOptimize(back);
        text_size = text.size();
    }
    // Divided by 1e6, so the size is in decimal megabytes and not MiB.
    state.counters["text_MB"] = static_cast<double>(text_size) / 1e6;
}
BENCHMARK(BM_WireWriteAndRead)->Unit(benchmark::kMillisecond);

// The wire codec alone: the "rle:" text of the pixels, and the pixels back from it.
void BM_WireCodec(benchmark::State& state)
{
    Canvas canvas = photo(255);
    for (auto _ : state) {
        // The 4 is the size of one RGBA pixel in bytes. Decoding is given the same unit and the
        // expected length, 1024 x 768 x 4 = 3145728 bytes.
        std::string text = hv::raster::codec::encode(canvas.data, 4);
        auto back = hv::raster::codec::decode(text, 4, canvas.data.size());
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_WireCodec)->Unit(benchmark::kMillisecond);

// The JSON text written, and read back.
void BM_WireWrite(benchmark::State& state)
{
    Canvas canvas = photo(255);
    for (auto _ : state) {
        std::string text = hv::json::to_text(canvas);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_WireWrite)->Unit(benchmark::kMillisecond);

void BM_WireRead(benchmark::State& state)
{
    // The text is made once before the loop, so only parsing is timed.
    std::string text = hv::json::to_text(photo(255));
    for (auto _ : state) {
        auto back = hv::json::from_text<Canvas>(text);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_WireRead)->Unit(benchmark::kMillisecond);

void BM_BmpEncodeAndDecode(benchmark::State& state)
{
    Canvas canvas = photo(255);
    for (auto _ : state) {
        auto file = hv::raster::bmp::encode(canvas);
        auto back = hv::raster::bmp::decode(file);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_BmpEncodeAndDecode)->Unit(benchmark::kMillisecond);

// 4 MiB of tile data: 64 x 64 RGBA tiles cut from the picture, one after another.
const hv::Bytes& tile_data()
{
    // Built on the first call and then shared by both zlib benchmarks. They call this before their
    // loops, so the cutting of tiles is not timed.
    static const hv::Bytes value = [] {
        Canvas picture = photo(255);
        hv::Bytes out;
        // A tile is 64 x 64 x 4 = 16384 bytes, so 4 MiB takes 256 of them. The picture yields 16 x
        // 12 = 192 tiles, or 3 MiB, and a second pass adds the first 64 again. Those repeats lie 3
        // MiB back, far outside deflate's 32 KiB window, so they do not flatter the ratio.
        while (out.size() < (std::size_t(4) << 20)) {
            for (std::uint32_t ty = 0; ty < height && out.size() < (std::size_t(4) << 20); ty += 64) {
                for (std::uint32_t tx = 0; tx < width && out.size() < (std::size_t(4) << 20); tx += 64) {
                    // Both picture sides are multiples of 64, so each rectangle lies fully inside
                    // and the result can be dereferenced without a check. Changing width or height
                    // has to keep that true.
                    auto tile = picture.region(hv::raster::IRect { std::int32_t(tx), std::int32_t(ty), 64, 64 });
                    out.insert(out.end(), tile->data.begin(), tile->data.end());
                }
            }
        }
        // With these sizes the loop ends exactly on 4 MiB and this changes nothing; it fixes the
        // length if the tile size is altered.
        out.resize(std::size_t(4) << 20);
        return out;
    }();
    return value;
}

void BM_ZlibCompress(benchmark::State& state)
{
    const hv::Bytes& input = tile_data();
    std::size_t compressed = 0;
    for (auto _ : state) {
        auto stream = hv::raster::zlib::compress(input);
        compressed = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    // Throughput counts the uncompressed bytes here and in the decompression benchmark, so the two
    // rates can be set side by side.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    // Compressed size over original size: lower is better, and 0.25 means a quarter of the input.
    state.counters["ratio"] = static_cast<double>(compressed) / static_cast<double>(input.size());
}
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond);

void BM_ZlibDecompress(benchmark::State& state)
{
    const hv::Bytes& input = tile_data();
    hv::Bytes stream = hv::raster::zlib::compress(input);
    for (auto _ : state) {
        // The second argument is the known original length, 4 MiB.
        auto back = hv::raster::zlib::decompress(stream, input.size());
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_ZlibDecompress)->Unit(benchmark::kMillisecond);

void BM_TableAdjustment(benchmark::State& state)
{
    Canvas canvas = photo(255);
    for (auto _ : state) {
        // The adjustment works in place, so each pass after the first starts from an already
        // adjusted picture.
        hv::raster::adjust::apply(canvas, hv::raster::adjust::Levels { 150, 20, 230, 0, 255 });
        benchmark::DoNotOptimize(canvas.data.data());
    }
}
BENCHMARK(BM_TableAdjustment)->Unit(benchmark::kMillisecond);

// One body for the three filters: BENCHMARK_CAPTURE passes the filter as an extra argument and
// adds its label to the name, as in BM_Filter/box_radius_10. Another filter needs only another
// capture line.
void BM_Filter(benchmark::State& state, hv::raster::filter::Filter filter)
{
    Canvas canvas = photo(255);
    for (auto _ : state)
        benchmark::DoNotOptimize(hv::raster::filter::filtered(canvas, filter));
}
BENCHMARK_CAPTURE(BM_Filter, gaussian_radius_5, hv::raster::filter::GaussianBlur { 5 })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, box_radius_10, hv::raster::filter::BoxBlur { 10 })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, median_radius_3, hv::raster::filter::Median { 3 })->Unit(benchmark::kMillisecond);

void BM_BilinearHalving(benchmark::State& state)
{
    Canvas canvas = photo(255);
    for (auto _ : state)
        benchmark::DoNotOptimize(hv::raster::transform::resize(canvas, width / 2, height / 2, 1));
}
BENCHMARK(BM_BilinearHalving)->Unit(benchmark::kMillisecond);

void BM_Rotate30(benchmark::State& state)
{
    Canvas canvas = photo(255);
    // The angle is in hundredths of a degree: 3000 is 30 degrees.
    for (auto _ : state)
        benchmark::DoNotOptimize(hv::raster::transform::rotate(canvas, 3000, false));
}
BENCHMARK(BM_Rotate30)->Unit(benchmark::kMillisecond);

void BM_Inpaint32(benchmark::State& state)
{
    const Canvas original = photo(255);
    // The hole is 32 x 32 = 1024 pixels with its corner at (500, 300), well away from the borders,
    // so there is picture on all sides to fill from.
    hv::raster::Mask mask = hv::raster::Mask::rect(width, height, { 500, 300, 32, 32 });
    for (auto _ : state) {
        state.PauseTiming();
        // Inpainting fills the hole in the canvas itself, so each pass starts from an untouched
        // copy, made while the clock is stopped.
        Canvas canvas = original;
        state.ResumeTiming();
        benchmark::DoNotOptimize(hv::raster::heal::inpaint(canvas, mask));
    }
}
BENCHMARK(BM_Inpaint32)->Unit(benchmark::kMillisecond);

void BM_HealDab64(benchmark::State& state)
{
    Canvas canvas = photo(255);
    const Canvas source = photo(255);
    // A round dab centred on (532, 332), the middle of the 64 x 64 box passed below. At (500, 332)
    // the distance squared is 1024, equal to 32 x 32, so the pixel is covered; at the corner (500,
    // 300) it is 2048, so it is not.
    auto coverage = [](std::int32_t x, std::int32_t y) -> std::uint8_t {
        std::int32_t dx = x - 532, dy = y - 332;
        return dx * dx + dy * dy <= 32 * 32 ? 255 : 0;
    };
    // Takes pixels from 200 to the left and 100 up: the box corner (500, 300) reads (300, 200). It
    // reads a separate picture, so pixels healed in earlier passes do not feed back into the
    // sample.
    auto sampler = [&](std::int32_t x, std::int32_t y) { return source.get_clamped(x - 200, y - 100); };
    for (auto _ : state)
        benchmark::DoNotOptimize(hv::raster::heal::heal(canvas, { 500, 300, 64, 64 }, coverage, sampler, 255));
}
BENCHMARK(BM_HealDab64)->Unit(benchmark::kMillisecond);

void BM_Jpeg90(benchmark::State& state)
{
    Canvas canvas = photo(255);
    for (auto _ : state)
        benchmark::DoNotOptimize(hv::raster::jpeg::encode(canvas, 90, hv::raster::jpeg::Subsampling::Quartered));
}
BENCHMARK(BM_Jpeg90)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
