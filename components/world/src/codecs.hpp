// The codecs behind PngCapture: libpng for writing and reading PNG files (libjpeg's
// branch is declared with PngCapture itself). Both report failures as text.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "hv/environment/raster.hpp"

namespace hv::world {

// The PNG file of `rgba` (width x height x 4 bytes, both sides non-zero): 8-bit RGBA,
// every row Sub-filtered, fast compression, no ancillary chunk.
std::expected<std::vector<std::uint8_t>, std::string> write_png(std::uint32_t width, std::uint32_t height,
    std::span<const std::uint8_t> rgba);

// The RGBA pixels of a PNG file: grey, grey with alpha, RGB and RGBA of any depth
// (low-depth greys scaled to 8 bits, 16-bit samples reduced to their high byte);
// palette pictures and pictures over the pixel or buffer limits are refused.
std::expected<environment::RasterPixels, std::string> read_png(std::span<const std::uint8_t> file);

} // namespace hv::world
