// Exact integer kernels of the renderer: anti-aliased coverage of a rounded rectangle,
// nearness of a point to a polyline, a moving-average blur over RGB pixels, and the
// coverage pictures (masks) that text and shadows are drawn through. Everything is
// integer arithmetic, so every result is bit-identical on every machine.
#pragma once
#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace hv::render {

using i128 = __int128;

// A shared coverage picture: coverage 0..255 per pixel, an optional premultiplied
// colour layer (drawn colour glyphs), and the runs of non-empty pixels per row
// (filled for text masks only).
struct Span {
    std::uint32_t row = 0;
    std::uint32_t first = 0; // first column
    std::uint32_t end = 0;   // column after the last
    friend bool operator==(const Span&, const Span&) = default;
};

struct Mask {
    std::vector<std::uint8_t> coverage;     // width * height, row-major; empty for an empty mask
    std::vector<std::uint8_t> color_layer;  // width * height * 4 premultiplied RGBA, or empty
    std::vector<Span> spans;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    // What the mask counts against a cache's byte budget.
    std::uint64_t byte_size() const
    {
        return coverage.size() + color_layer.size() + 12 * std::uint64_t(spans.size());
    }
};

// A blurred copy of the frame under a backdrop node (blurred from the frame around it):
// the frame rectangle it covers and its pixels as packed RGB, row-major. Lives for one
// node in one damage rectangle.
struct BackdropPatch {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb; // width * height * 3
};

// How much of pixel (x, y), relative to the rectangle's top-left corner, a rectangle of
// the given size with corners rounded by `radius` covers: 0..255, from 16 samples per
// corner pixel. The radius is clamped to half the width and half the height.
// The corner pixels take the sampled path; the test for every other pixel is inline,
// since painters ask it for each pixel they touch.
std::uint8_t rounded_corner_coverage(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height, std::int64_t radius);

inline std::uint8_t rounded_coverage(std::int64_t x, std::int64_t y, std::uint32_t width, std::uint32_t height,
    std::uint32_t radius)
{
    if (x < 0 || y < 0 || x >= std::int64_t(width) || y >= std::int64_t(height))
        return 0;
    const std::int64_t r = std::min<std::int64_t>(radius, std::min(width / 2, height / 2));
    if (r == 0 || (x >= r && x < std::int64_t(width) - r) || (y >= r && y < std::int64_t(height) - r))
        return 255;
    return rounded_corner_coverage(x, y, width, height, r);
}

// Whether the point (px, py), in eighths of a pixel, lies within `threshold` eighths of
// a segment of the polyline through `points` (in pixels), the segment from the last
// point back to the first included when `closed`. Fewer than two points are never near.
bool near_path(i128 px, i128 py, std::span<const std::pair<std::int32_t, std::int32_t>> points, bool closed, i128 threshold);

// One moving-average pass of width 2 * radius + 1 over packed RGB pixels, along rows
// when `horizontal`, along columns otherwise; positions past a line's ends take the
// end pixel's value. `source` and `destination` are width * height * 3 bytes.
void box_blur_rgb(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination, std::uint32_t width,
    std::uint32_t height, std::uint32_t radius, bool horizontal);

// Shadow shapes: at most this many pixels, blurred by at most this much.
inline constexpr std::uint64_t max_shadow_pixels = 16'777'216;
inline constexpr std::uint32_t max_shadow_blur = 128;

// The shadow shape of a node of size width x height: the rounded rectangle inset by
// `blur` (already clamped by the caller) on every side, blurred by three horizontal and
// vertical passes of radius ceil(blur / 3) that fade towards the border. Coverage only.
Mask build_shadow_mask(std::uint32_t width, std::uint32_t height, std::uint32_t radius, std::uint32_t blur);

// Backdrops blur by at most this radius, and read up to three times it around them.
inline constexpr std::uint32_t max_backdrop_blur = 48;

} // namespace hv::render
