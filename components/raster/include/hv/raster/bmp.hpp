// BMP files: decode reads 1-, 4- and 8-bit palette pictures, 16- and 32-bit pictures
// with or without colour masks and 24-bit pictures, bottom-up or top-down, with an
// information header of 40 bytes or more; encode writes a 24-bit bottom-up file with
// every pixel laid over white.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "hv/base/bytes.hpp"
#include "hv/raster/canvas.hpp"

namespace hv::raster::bmp {

// The canvas of a BMP file, or the first fault: "not a bitmap", "the bitmap ends
// early", "OS/2 bitmaps are not supported", "the bitmap has no width", check_size's
// messages, "the bitmap palette ends early", "compressed bitmaps are not supported",
// "the bitmap's pixels end early", "N-bit bitmaps are not supported", "a pixel names a
// missing colour". Sizes are checked before any pixel memory is taken.
std::expected<Canvas, std::string> decode(std::span<const std::uint8_t> bytes);

// The whole file of a 24-bit picture. Never fails.
Bytes encode(const Canvas& canvas);

// The little-endian value at the offset, or "the bitmap ends early".
std::expected<std::uint32_t, std::string> u32le(std::span<const std::uint8_t> bytes, std::uint64_t offset);
// The little-endian 16-bit bit count at offset 28, or "the bitmap ends early".
std::expected<std::uint16_t, std::string> u16le(std::span<const std::uint8_t> bytes);

} // namespace hv::raster::bmp
