// Straight alpha from premultiplied sums, shared by the convolution, the resampling and
// the samplers: alpha below 128 (of 65025) is transparent black; otherwise alpha t is
// limited to 65025, each colour is min((max(C, 0) x 255 + t / 2) / t, 255) and the alpha
// byte (t + 127) / 255.
#pragma once

#include <algorithm>
#include <cstdint>

#include "hv/raster/canvas.hpp"

namespace hv::raster {

template<typename Lane>
void write_unpremultiplied(const Lane* lanes, std::uint8_t* pixel)
{
    std::int64_t alpha = lanes[3];
    if (alpha < 128) {
        pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
        return;
    }
    if (alpha >= 65025) {
        // Opaque, the common case: a division by a constant, which the compiler turns
        // into a multiplication (the same quotients).
        for (int c = 0; c < 3; ++c) {
            std::uint64_t value = static_cast<std::uint64_t>(std::max<std::int64_t>(lanes[c], 0));
            pixel[c] = static_cast<std::uint8_t>(std::min<std::uint64_t>((value * 255 + 65025 / 2) / 65025, 255));
        }
        pixel[3] = 255;
        return;
    }
    std::uint64_t t = static_cast<std::uint64_t>(alpha);
    for (int c = 0; c < 3; ++c) {
        std::uint64_t value = static_cast<std::uint64_t>(std::max<std::int64_t>(lanes[c], 0));
        pixel[c] = static_cast<std::uint8_t>(std::min<std::uint64_t>((value * 255 + t / 2) / t, 255));
    }
    pixel[3] = static_cast<std::uint8_t>((t + 127) / 255);
}

template<typename Lane>
Color unpremultiplied(const Lane* lanes)
{
    Color color;
    write_unpremultiplied(lanes, color.data());
    return color;
}

} // namespace hv::raster
