// Names of the raster library, for headers that only pass its values along.
#pragma once

#include <array>
#include <cstdint>

namespace hv::raster {

// One pixel's colour: red, green, blue and alpha, straight (not premultiplied).
using Color = std::array<std::uint8_t, 4>;

struct Canvas;
struct IRect;
struct Mask;
enum class BlendMode : std::uint8_t;
enum class SelectMode : std::uint8_t;

} // namespace hv::raster
