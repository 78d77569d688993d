// Pixel writes shared by the scene painter and the per-pixel painter.
#pragma once
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "hv/scene/geometry.hpp"
#include "hv/scene/node.hpp"

namespace hv::render {

// Writes `colour`'s four bytes to every pixel of `rect`, which lies inside the frame.
inline void fill(std::vector<std::uint8_t>& frame, std::uint32_t frame_width, const scene::Rect& rect, scene::Color colour)
{
    const std::uint8_t bytes[4] = { colour.red, colour.green, colour.blue, colour.alpha };
    for (std::int64_t y = rect.y; y < rect.bottom(); ++y) {
        std::uint8_t* pixel = frame.data() + (std::size_t(y) * frame_width + std::size_t(rect.x)) * 4;
        for (std::uint32_t x = 0; x < rect.width; ++x, pixel += 4) {
            pixel[0] = bytes[0];
            pixel[1] = bytes[1];
            pixel[2] = bytes[2];
            pixel[3] = bytes[3];
        }
    }
}

// Source-over of the straight colour (r, g, b) with weight w = coverage * alpha
// (0..65,025) onto a straight-alpha frame pixel. Weights below 128 round to nothing
// and leave the pixel alone; weights of 64,898 and more round to opaque.
inline void blend(std::uint8_t* pixel, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t w)
{
    if (w < 128)
        return;
    if (w >= 64'898) {
        pixel[0] = std::uint8_t(r);
        pixel[1] = std::uint8_t(g);
        pixel[2] = std::uint8_t(b);
        pixel[3] = 255;
        return;
    }
    const std::uint32_t s = (w + 127) / 255;
    const std::uint32_t source = 255 * s;
    if (pixel[3] == 255) {
        // Over an opaque pixel the total weight is always 255 * 255, a constant divisor
        // the compiler turns into a multiplication; the results are the same bytes.
        const std::uint32_t kept = 255 * (255 - s);
        pixel[0] = std::uint8_t((source * r + kept * pixel[0] + 65'025 / 2) / 65'025);
        pixel[1] = std::uint8_t((source * g + kept * pixel[1] + 65'025 / 2) / 65'025);
        pixel[2] = std::uint8_t((source * b + kept * pixel[2] + 65'025 / 2) / 65'025);
        return;
    }
    const std::uint32_t kept = (255 - s) * pixel[3];
    const std::uint32_t total = source + kept;
    pixel[0] = std::uint8_t((source * r + kept * pixel[0] + total / 2) / total);
    pixel[1] = std::uint8_t((source * g + kept * pixel[1] + total / 2) / total);
    pixel[2] = std::uint8_t((source * b + kept * pixel[2] + total / 2) / total);
    pixel[3] = std::uint8_t((total + 127) / 255);
}

// Blends one straight colour with one weight into `count` consecutive frame pixels, as
// `blend` does pixel by pixel.
inline void blend_span(std::uint8_t* pixel, std::size_t count, std::uint32_t r, std::uint32_t g, std::uint32_t b,
    std::uint32_t w)
{
    if (w < 128)
        return;
    if (w >= 64'898) {
        for (; count != 0; --count, pixel += 4) {
            pixel[0] = std::uint8_t(r);
            pixel[1] = std::uint8_t(g);
            pixel[2] = std::uint8_t(b);
            pixel[3] = 255;
        }
        return;
    }
    // Over opaque pixels only the kept part varies.
    const std::uint32_t s = (w + 127) / 255;
    const std::uint32_t kept = 255 * (255 - s);
    const std::uint32_t red = 255 * s * r + 65'025 / 2, green = 255 * s * g + 65'025 / 2, blue = 255 * s * b + 65'025 / 2;
    for (; count != 0; --count, pixel += 4) {
        if (pixel[3] != 255) {
            blend(pixel, r, g, b, w);
            continue;
        }
        pixel[0] = std::uint8_t((red + kept * pixel[0]) / 65'025);
        pixel[1] = std::uint8_t((green + kept * pixel[1]) / 65'025);
        pixel[2] = std::uint8_t((blue + kept * pixel[2]) / 65'025);
    }
}

// The columns [first, end) of row y (0 <= y < height) that a rectangle of the given size
// with corners rounded by `radius` covers fully (`rounded_coverage` 255): every column in
// its straight horizontal band, else those between the corners.
inline std::pair<std::int64_t, std::int64_t> full_columns(std::int64_t y, std::uint32_t width, std::uint32_t height,
    std::uint32_t radius)
{
    const std::int64_t r = std::min<std::int64_t>(radius, std::min(width / 2, height / 2));
    if (r == 0 || (y >= r && y < std::int64_t(height) - r))
        return { 0, width };
    return { r, std::int64_t(width) - r };
}

} // namespace hv::render
