#include "blur.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "hv/base/assert.hpp"
#include "hv/render/kernels.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hv::render {

BlurDivider blur_divider(std::uint32_t radius)
{
    HV_ASSERT(radius >= 1 && radius <= max_fast_blur_radius, "fast blur radius in range");
    // With d = 2r + 1 and l = ceil(log2 d), m = ceil(2^(15 + l) / d) is below 2^16 and
    // floor(x * m / 2^(15 + l)) = floor(x / d) for every x below 2^15; the blur's test
    // checks every sum of every radius.
    const std::uint32_t divisor = 2 * radius + 1;
    const std::uint32_t l = std::uint32_t(std::bit_width(divisor - 1));
    const std::uint64_t multiplier = ((std::uint64_t(1) << (15 + l)) + divisor - 1) / divisor;
    return { std::uint16_t(radius), std::uint16_t(multiplier), l - 1 };
}

namespace {

// Means of `count` 16-bit window sums `high[i] - low[i]` (modulo 2^16) into `out`.
void means_of_differences(const std::uint16_t* high, const std::uint16_t* low, std::uint8_t* out, std::size_t count,
    const BlurDivider& divider)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i bias = _mm_set1_epi16(std::int16_t(divider.bias));
    const __m128i multiplier = _mm_set1_epi16(std::int16_t(divider.multiplier));
    const __m128i shift = _mm_cvtsi32_si128(int(divider.shift));
    auto mean = [&](__m128i sum) { return _mm_srl_epi16(_mm_mulhi_epu16(_mm_add_epi16(sum, bias), multiplier), shift); };
    for (; i + 16 <= count; i += 16) {
        const __m128i low_half = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(high + i)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(low + i)));
        const __m128i high_half = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(high + i + 8)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(low + i + 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(mean(low_half), mean(high_half)));
    }
#endif
    for (; i < count; ++i)
        out[i] = std::uint8_t(divider.mean(std::uint16_t(high[i] - low[i])));
}

// Along rows: the window sums are differences of a prefix sum over the row, extended by
// `radius` copies of its end pixels, taken modulo 2^16 (a window sum is below 2^15, so
// the difference is exact).
void horizontal_pass(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
    std::uint32_t radius, BlurArea area, const BlurDivider& divider)
{
    const std::size_t row_bytes = std::size_t(width) * 3;
    const std::int64_t last = std::int64_t(width) - 1;
    const std::int64_t r = radius;
    // Extended positions x0 - r to x1 - 1 + r, each the pixel at that column clamped to
    // the row; a row's prefix[3 * t + c] sums channel c over the first t of them.
    const std::int64_t from = std::int64_t(area.x0) - r;
    const std::int64_t count = std::int64_t(area.x1) - area.x0 + 2 * r;
    const std::size_t span = std::size_t(2 * r + 1) * 3;
    const std::size_t out_bytes = std::size_t(area.x1 - area.x0) * 3;
    // The extended positions left of the row, on it, and right of it.
    const std::int64_t left_end = std::min<std::int64_t>(std::max<std::int64_t>(-from, 0), count);
    const std::int64_t row_end = std::min<std::int64_t>(std::max<std::int64_t>(last + 1 - from, left_end), count);
    const std::size_t prefix_size = std::size_t(count + 1) * 3 + 1;
    const std::int64_t middle_first = (from + left_end) * 3, middle_end = (from + row_end) * 3;
    std::vector<std::uint16_t> prefixes(2 * prefix_size);
    std::uint16_t* const prefix[2] = { prefixes.data(), prefixes.data() + prefix_size };
#if defined(__SSE2__)
    // Two rows at a time, their three sums each riding in the low lanes of a vector, so
    // the two chains of additions overlap. Each step stores four lanes, the fourth
    // overwritten by the next step (the buffer has room for the last one).
    const __m128i zero = _mm_setzero_si128();
    auto widen = [&](const std::uint8_t* pixel) {
        std::uint32_t bytes = 0;
        std::memcpy(&bytes, pixel, 3);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(bytes)), zero);
    };
    for (std::uint32_t y = area.y0; y < area.y1; y += 2) {
        // An odd last row is summed twice and written once.
        const std::uint32_t second_row = std::min(y + 1, area.y1 - 1);
        const std::uint8_t* in[2] = { source + y * row_bytes, source + second_row * row_bytes };
        __m128i sums[2] = { zero, zero };
        std::uint16_t* p[2] = { prefix[0], prefix[1] };
        for (int k = 0; k < 2; ++k) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p[k]), zero);
            p[k] += 3;
        }
        auto add = [&](__m128i first, __m128i second) {
            sums[0] = _mm_add_epi16(sums[0], first);
            sums[1] = _mm_add_epi16(sums[1], second);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p[0]), sums[0]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p[1]), sums[1]);
            p[0] += 3;
            p[1] += 3;
        };
        const __m128i first_pixels[2] = { widen(in[0]), widen(in[1]) };
        for (std::int64_t t = 0; t < left_end; ++t)
            add(first_pixels[0], first_pixels[1]);
        // Four-byte loads up to the row's last pixel, which may end the buffer.
        std::int64_t at = middle_first;
        for (; at + 3 < middle_end; at += 3) {
            std::uint32_t bytes[2];
            std::memcpy(&bytes[0], in[0] + at, 4);
            std::memcpy(&bytes[1], in[1] + at, 4);
            add(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(bytes[0])), zero),
                _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(bytes[1])), zero));
        }
        for (; at < middle_end; at += 3)
            add(widen(in[0] + at), widen(in[1] + at));
        const __m128i last_pixels[2] = { widen(in[0] + last * 3), widen(in[1] + last * 3) };
        for (std::int64_t t = row_end; t < count; ++t)
            add(last_pixels[0], last_pixels[1]);
        for (std::uint32_t k = 0; k < 2 && y + k < area.y1; ++k)
            means_of_differences(prefix[k] + span, prefix[k], destination + (y + k) * row_bytes + std::size_t(area.x0) * 3,
                out_bytes, divider);
    }
#else
    for (std::uint32_t y = area.y0; y < area.y1; ++y) {
        const std::uint8_t* in = source + y * row_bytes;
        std::uint16_t* p = prefix[0];
        std::uint32_t red = 0, green = 0, blue = 0;
        auto add = [&](const std::uint8_t* pixel) {
            red += pixel[0];
            green += pixel[1];
            blue += pixel[2];
            p[0] = std::uint16_t(red);
            p[1] = std::uint16_t(green);
            p[2] = std::uint16_t(blue);
            p += 3;
        };
        const std::uint8_t none[3] = { 0, 0, 0 };
        add(none);
        for (std::int64_t t = 0; t < left_end; ++t)
            add(in);
        for (std::int64_t at = middle_first; at < middle_end; at += 3)
            add(in + at);
        for (std::int64_t t = row_end; t < count; ++t)
            add(in + last * 3);
        means_of_differences(prefix[0] + span, prefix[0], destination + y * row_bytes + std::size_t(area.x0) * 3, out_bytes,
            divider);
    }
#endif
}

// Along columns: one running window sum for every byte position of the area's rows, so
// memory is read and written row by row.
void vertical_pass(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width, std::uint32_t height,
    std::uint32_t radius, BlurArea area, const BlurDivider& divider)
{
    const std::size_t row_bytes = std::size_t(width) * 3;
    const std::size_t first_byte = std::size_t(area.x0) * 3;
    const std::size_t bytes = std::size_t(area.x1 - area.x0) * 3;
    const std::int64_t last = std::int64_t(height) - 1;
    const std::int64_t r = radius;
    auto row_at = [&](std::int64_t k) {
        return source + std::size_t(std::clamp<std::int64_t>(k, 0, last)) * row_bytes + first_byte;
    };
    std::vector<std::uint16_t> sums(bytes, 0);
    for (std::int64_t k = std::int64_t(area.y0) - r; k <= std::int64_t(area.y0) + r; ++k) {
        const std::uint8_t* in = row_at(k);
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= bytes; i += 16) {
            const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            auto* at = reinterpret_cast<__m128i*>(sums.data() + i);
            _mm_storeu_si128(at, _mm_add_epi16(_mm_loadu_si128(at), _mm_unpacklo_epi8(row, zero)));
            _mm_storeu_si128(at + 1, _mm_add_epi16(_mm_loadu_si128(at + 1), _mm_unpackhi_epi8(row, zero)));
        }
#endif
        for (; i < bytes; ++i)
            sums[i] = std::uint16_t(sums[i] + in[i]);
    }
    std::uint16_t* window = sums.data();
    for (std::int64_t y = area.y0; y < std::int64_t(area.y1); ++y) {
        std::uint8_t* out = destination + std::size_t(y) * row_bytes + first_byte;
        const bool more = y + 1 < std::int64_t(area.y1);
        const std::uint8_t* entering = row_at(y + r + 1);
        const std::uint8_t* leaving = row_at(y - r);
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i bias = _mm_set1_epi16(std::int16_t(divider.bias));
        const __m128i multiplier = _mm_set1_epi16(std::int16_t(divider.multiplier));
        const __m128i shift = _mm_cvtsi32_si128(int(divider.shift));
        auto mean = [&](__m128i sum) { return _mm_srl_epi16(_mm_mulhi_epu16(_mm_add_epi16(sum, bias), multiplier), shift); };
        for (; i + 16 <= bytes; i += 16) {
            __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + i));
            __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + i + 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(mean(low), mean(high)));
            if (!more)
                continue;
            const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entering + i));
            const __m128i gone = _mm_loadu_si128(reinterpret_cast<const __m128i*>(leaving + i));
            low = _mm_sub_epi16(_mm_add_epi16(low, _mm_unpacklo_epi8(in, zero)), _mm_unpacklo_epi8(gone, zero));
            high = _mm_sub_epi16(_mm_add_epi16(high, _mm_unpackhi_epi8(in, zero)), _mm_unpackhi_epi8(gone, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(window + i), low);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(window + i + 8), high);
        }
#endif
        for (; i < bytes; ++i) {
            const std::uint16_t sum = window[i];
            out[i] = std::uint8_t(divider.mean(sum));
            if (more)
                window[i] = std::uint16_t(sum + entering[i] - leaving[i]);
        }
    }
}

// The area a pass must read to write `area`: widened by the radius along the pass,
// within the picture.
BlurArea reach(BlurArea area, std::uint32_t width, std::uint32_t height, std::uint32_t radius, bool horizontal)
{
    if (horizontal) {
        area.x0 = area.x0 > radius ? area.x0 - radius : 0;
        area.x1 = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(area.x1) + radius, width));
    } else {
        area.y0 = area.y0 > radius ? area.y0 - radius : 0;
        area.y1 = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(area.y1) + radius, height));
    }
    return area;
}

} // namespace

void fast_blur_pass(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination, std::uint32_t width,
    std::uint32_t height, std::uint32_t radius, bool horizontal, BlurArea area)
{
    const std::size_t size = std::size_t(width) * height * 3;
    HV_ASSERT(source.size() == size && destination.size() == size, "blur buffers hold the picture");
    HV_ASSERT(area.x1 <= width && area.y1 <= height, "blur area inside the picture");
    if (area.x0 >= area.x1 || area.y0 >= area.y1)
        return;
    const BlurDivider divider = blur_divider(radius);
    if (horizontal)
        horizontal_pass(source.data(), destination.data(), width, radius, area, divider);
    else
        vertical_pass(source.data(), destination.data(), width, height, radius, area, divider);
}

void blur_rgb_three_times(std::span<std::uint8_t> rgb, std::span<std::uint8_t> scratch, std::uint32_t width,
    std::uint32_t height, std::uint32_t radius, BlurArea keep)
{
    if (radius == 0 || width == 0 || height == 0 || keep.x0 >= keep.x1 || keep.y0 >= keep.y1)
        return;
    if (radius > max_fast_blur_radius) {
        for (int repetition = 0; repetition < 3; ++repetition) {
            box_blur_rgb(rgb, scratch, width, height, radius, true);
            box_blur_rgb(scratch, rgb, width, height, radius, false);
        }
        return;
    }
    // Passes alternate horizontal (even) and vertical (odd); each writes what the next
    // one reads, so the areas are found from the last pass back.
    BlurArea areas[6];
    areas[5] = keep;
    for (int pass = 5; pass > 0; --pass)
        areas[pass - 1] = reach(areas[pass], width, height, radius, pass % 2 == 0);
    for (int pass = 0; pass < 6; ++pass) {
        const bool horizontal = pass % 2 == 0;
        if (horizontal)
            fast_blur_pass(rgb, scratch, width, height, radius, true, areas[pass]);
        else
            fast_blur_pass(scratch, rgb, width, height, radius, false, areas[pass]);
    }
}

} // namespace hv::render
