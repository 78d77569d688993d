// Retouching: `heal` is one dab of the healing brush (source texture shifted by a
// difference relaxed smoothly from the ring around the dab); `inpaint` fills a masked
// hole with the best-matching 7 x 7 patches from around it, falling back to `diffuse`
// (ring by ring, the mean of known neighbours).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "hv/raster/canvas.hpp"
#include "hv/raster/mask.hpp"

namespace hv::raster::heal {

// The brush coverage of pixel (x, y) (0: not part of the dab).
using Coverage = std::function<std::uint8_t(std::int32_t x, std::int32_t y)>;
// The source colour for pixel (x, y).
using Sampler = std::function<Color(std::int32_t x, std::int32_t y)>;

// One healing dab over the rectangle; returns the rectangle clipped to the canvas, or
// nothing when it misses the canvas.
std::optional<IRect> heal(Canvas& canvas, const IRect& rect, const Coverage& coverage, const Sampler& source,
    std::uint8_t opacity, const Mask* mask = nullptr);

// Fills the mask's non-zero pixels; returns the hole rectangle, or nothing for an empty mask.
std::optional<IRect> inpaint(Canvas& canvas, const Mask& mask);

// Fills hole pixels (hole byte 1, one per canvas pixel) of the rectangle pass by pass with
// the rounded mean of their known neighbours, marking them known; returns the rectangle,
// which must lie inside the canvas.
IRect diffuse(Canvas& canvas, const IRect& rect, std::vector<std::uint8_t>& hole);

} // namespace hv::raster::heal
