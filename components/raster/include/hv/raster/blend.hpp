// Blend modes and pixel compositing: one integer routine lays a source colour over a
// destination colour with an opacity and a mode. Every flattening, brush dab and video
// layer comes down to it, and its results are stored and hashed, so the arithmetic is
// exact to the last step.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "hv/json/forward.hpp"
#include "hv/raster/forward.hpp"

namespace hv::raster {

// The seven modes, in the order of their names (and of the JSON reader's error text).
enum class BlendMode : std::uint8_t { Normal, Multiply, Screen, Overlay, Add, Darken, Lighten };
HV_JSON_DECLARE_ENUM(BlendMode);

// The mode named exactly by the text (lower case, no blanks), or nothing.
std::optional<BlendMode> parse_blend_mode(std::string_view text);
std::string_view name(BlendMode mode);

} // namespace hv::raster

namespace hv::raster::blend {

// The destination after the source is laid over it with the opacity (0 invisible to 255
// full) in the mode. Integer arithmetic only.
Color composite(Color destination, Color source, std::uint8_t opacity, BlendMode mode);

} // namespace hv::raster::blend
