// Pixel writes shared by the scene painter and the per-pixel painter.
#pragma once
#include <cstdint>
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

} // namespace hv::render
