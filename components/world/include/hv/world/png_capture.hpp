// PngCapture: the image services every world installs into its environment. It turns
// scenes into PNG files or raw pixels, encodes pixels as PNG and decodes PNG and JPEG
// files into pixels. It keeps no state, so one value serves any number of callers at
// once; every result depends only on the input, byte for byte.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "hv/environment/raster.hpp"

namespace hv::world {

// Decoded pictures hold at most this many pixels, and a PNG's undecoded rows at most
// this many bytes.
inline constexpr std::uint64_t max_decoded_pixels = 16'777'216;
inline constexpr std::uint64_t max_png_buffer_bytes = 67'108'864;

class PngCapture final : public environment::Raster {
public:
    // The PNG file of the scene painted on a fresh renderer. Fails with the scene's
    // check text, or with the encoder's text for a zero side.
    std::expected<std::vector<std::uint8_t>, std::string> png(const scene::Scene& scene) const override;
    // The RGBA pixels of a PNG or JPEG file (a file beginning FF D8 FF is JPEG).
    // Fails with a text for a broken, palette, CMYK or too large picture.
    std::expected<environment::RasterPixels, std::string> decode(const std::vector<std::uint8_t>& file) const override;
    // The PNG file (8-bit RGBA, Sub filter, fast compression) of the pixels. Fails
    // with "pixel buffer does not match the image size" for a zero side or a byte
    // count other than width x height x 4.
    std::expected<std::vector<std::uint8_t>, std::string> encode(const environment::RasterPixels& pixels) const override;
    // The scene painted on a fresh renderer. Fails with the scene's check text.
    std::expected<environment::RasterPixels, std::string> pixels(const scene::Scene& scene) const override;
};

// The JPEG branch of decoding, on its own: the file's pixels as RGBA, or a failure text.
std::expected<environment::RasterPixels, std::string> decode_jpeg(std::span<const std::uint8_t> file);

} // namespace hv::world
