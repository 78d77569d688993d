// The write step the adjustments and filters share: every pixel of a rectangle that
// lies on the canvas takes a new colour, wholly without a mask, or mixed by the mask
// byte m as (new x m + old x (255 - m) + 127) / 255 per byte with one; positions
// outside the mask keep their pixel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "hv/raster/canvas.hpp"
#include "hv/raster/mask.hpp"

namespace hv::raster {

// The rectangle an operation processes: the whole canvas without a mask, else the
// bounds of the mask's non-zero bytes; nothing when the mask selects no pixel.
inline std::optional<IRect> processed_rect(const Canvas& canvas, const Mask* mask)
{
    if (!mask)
        return IRect { 0, 0, canvas.width, canvas.height };
    if (mask->data.empty())
        return std::nullopt;
    return mask->bounds();
}

// `next(x, y, old)` gives the new colour of pixel (x, y) from its old colour.
template<typename Next>
void write_masked(Canvas& canvas, const IRect& rect, const Mask* mask, Next&& next)
{
    std::int64_t x0 = std::max<std::int64_t>(rect.x, 0);
    std::int64_t y0 = std::max<std::int64_t>(rect.y, 0);
    std::int64_t x1 = std::min<std::int64_t>(std::int64_t(rect.x) + rect.w, canvas.width);
    std::int64_t y1 = std::min<std::int64_t>(std::int64_t(rect.y) + rect.h, canvas.height);
    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < x1; ++x) {
            std::uint8_t* pixel = canvas.data.data() + canvas.offset(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            Color old { pixel[0], pixel[1], pixel[2], pixel[3] };
            if (mask && (x >= mask->width || y >= mask->height))
                continue;
            Color fresh = next(x, y, old);
            if (!mask) {
                std::copy(fresh.begin(), fresh.end(), pixel);
                continue;
            }
            unsigned m = mask->data[static_cast<std::size_t>(y) * mask->width + static_cast<std::size_t>(x)];
            for (int c = 0; c < 4; ++c)
                pixel[c] = static_cast<std::uint8_t>((fresh[c] * m + old[c] * (255 - m) + 127) / 255);
        }
    }
}

} // namespace hv::raster
