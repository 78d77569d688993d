// Gradients: a colour ramp between two points painted onto a canvas in one of seven
// shapes with one of four repeat rules, blended into the pixels and optionally limited
// by a selection mask. Every value is computed in binary64 in a fixed order with the
// library's own arctangent, so the bytes are the same on every machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "hv/json/forward.hpp"
#include "hv/raster/blend.hpp"
#include "hv/raster/canvas.hpp"
#include "hv/raster/mask.hpp"

namespace hv::raster {

enum class GradientShape : std::uint8_t {
    Linear,
    BiLinear,
    Radial,
    Square,
    Diamond,
    ConicalSymmetric,
    ConicalAsymmetric,
};
// JSON names: "linear", "bi_linear", "radial", "square", "diamond",
// "conical_symmetric", "conical_asymmetric".
HV_JSON_DECLARE_ENUM(GradientShape);

enum class Repeat : std::uint8_t { None, Sawtooth, Triangular, Truncate };
HV_JSON_DECLARE_ENUM(Repeat);

// The command names: "linear", "bilinear", "radial", "square", "diamond",
// "conical-sym", "conical-asym"; exactly those texts.
std::optional<GradientShape> parse_gradient_shape(std::string_view text);
// "none", "sawtooth", "triangular", "truncate".
std::optional<Repeat> parse_repeat(std::string_view text);

struct GradientPoint {
    std::int64_t x = 0; // sixteenths of a pixel: pixel (px, py) spans 16 px to 16 px + 16
    std::int64_t y = 0;
    friend bool operator==(const GradientPoint&, const GradientPoint&) = default;
};

struct Gradient {
    GradientPoint start; // where the ramp is 0
    GradientPoint end;   // where the ramp is 1
    Color from;
    Color to;
    GradientShape shape = GradientShape::Linear;
    Repeat repeat = Repeat::None;
    bool reverse = false;
    BlendMode blend = BlendMode::Normal;
    std::uint8_t opacity = 255;

    // The ramp value of pixel (x, y) after shape, repeat and reverse; nothing when the
    // start and end coincide or the Truncate rule rejects the pixel.
    std::optional<double> position(std::int32_t x, std::int32_t y) const;

    // Paints the canvas (or the mask's bounding rectangle of it) and returns the region
    // visited; nothing, with the canvas untouched, when start and end coincide, the
    // mask is all zero or the region misses the canvas.
    std::optional<IRect> apply(Canvas& canvas, const Mask* mask = nullptr) const;
};

} // namespace hv::raster
