// Raster: the environment's optional pixel service, installed by the embedding (the
// Python module) after the environment is built. Each operation answers a failure as
// an English text. Without one, picture and screenshot work is refused.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "hv/scene/forward.hpp"

namespace hv::environment {

struct RasterPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

class Raster {
public:
    virtual ~Raster() = default;
    // The PNG file bytes of the rendered scene.
    virtual std::expected<std::vector<std::uint8_t>, std::string> png(const scene::Scene& scene) const = 0;
    // The pixels of image file bytes.
    virtual std::expected<RasterPixels, std::string> decode(const std::vector<std::uint8_t>& file) const = 0;
    // The PNG file bytes of pixels.
    virtual std::expected<std::vector<std::uint8_t>, std::string> encode(const RasterPixels& pixels) const = 0;
    // The pixels of the rendered scene.
    virtual std::expected<RasterPixels, std::string> pixels(const scene::Scene& scene) const = 0;
};

} // namespace hv::environment
