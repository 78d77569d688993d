#pragma once

// The fast form of the moving-average blur over packed RGB pixels: window sums kept in
// 16-bit lanes (exact modulo 2^16, and every window sum is far below that), rounded
// means by a multiply-high and shift instead of a division, and both directions walked
// through memory in order: columns run down whole rows at once, rows blur from a prefix
// sum along the row. The results are those of the straightforward pass byte for byte.

#include <cstdint>
#include <span>

namespace hv::render {

// Radii the fast passes take: every window sum plus the radius stays below 2^15.
inline constexpr std::uint32_t max_fast_blur_radius = 63;

// The rounded mean (sum + radius) / (2 * radius + 1) of a window sum for one radius
// from 1 to `max_fast_blur_radius`: ((sum + radius) * multiplier) >> 16 >> shift, exact
// for every sum from 0 to 255 * (2 * radius + 1).
struct BlurDivider {
    std::uint16_t bias = 0;
    std::uint16_t multiplier = 0;
    std::uint32_t shift = 0;

    std::uint32_t mean(std::uint32_t sum) const
    {
        return (((sum + bias) * std::uint32_t(multiplier)) >> 16) >> shift;
    }
};

BlurDivider blur_divider(std::uint32_t radius);

// A rectangle of a picture, in pixels: columns x0 to x1 and rows y0 to y1, ends excluded.
struct BlurArea {
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One pass of `box_blur_rgb` for a radius from 1 to `max_fast_blur_radius`, writing only
// the pixels of `area` in `destination` and reading only the source pixels that those
// windows reach (clamped to the picture's edges). `source` and `destination` do not
// overlap.
void fast_blur_pass(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination, std::uint32_t width,
    std::uint32_t height, std::uint32_t radius, bool horizontal, BlurArea area);

// Three repetitions of a horizontal then a vertical pass of `box_blur_rgb` over `rgb`
// (width x height packed RGB pixels), in place, with `scratch` of the same size. Only the
// pixels inside `keep` come out as the six whole passes would leave them: each pass
// computes just the pixels that later passes read for `keep`. Other pixels are left
// unspecified.
void blur_rgb_three_times(std::span<std::uint8_t> rgb, std::span<std::uint8_t> scratch, std::uint32_t width,
    std::uint32_t height, std::uint32_t radius, BlurArea keep);

} // namespace hv::render
