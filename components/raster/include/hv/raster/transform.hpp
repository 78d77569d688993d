// Geometric operations: quarter turns, mirroring, cropping, free rotation with or
// without growing the canvas, straightening, a centred 2x2 warp, the affine placement
// of the video compositor, and resizing (nearest, bilinear, bicubic). Pure functions on
// canvases; pixels in integer fixed point, floating point only for angles, the
// straightening zoom and resampling weights, with every rounding fixed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "hv/raster/canvas.hpp"

namespace hv::raster::transform {

// A 16.16 fixed-point matrix m00, m01, m10, m11 mapping an output offset to a source
// offset: dx = m00 ox + m01 oy, dy = m10 ox + m11 oy.
using Matrix = std::array<std::int64_t, 4>;

// A premultiplied pixel: R A, G A, B A, A 255.
using Premultiplied = std::array<std::int64_t, 4>;

enum class Resample : std::uint8_t { Nearest, Bilinear, Bicubic };

// One output index's resampling: its first source index and weights summing to 16384.
struct Taps {
    std::uint32_t start = 0;
    std::vector<std::int64_t> weights;
    friend bool operator==(const Taps&, const Taps&) = default;
};

// (cosine, sine) of an angle in hundredths of a degree, by the library's own series.
std::pair<double, double> angle(std::int32_t hundredths);

std::vector<Premultiplied> premultiply(const Canvas& canvas);

// Clockwise quarter turns, taken modulo 4.
Canvas rotate_quarter(const Canvas& canvas, std::uint32_t turns);
// Mirrored left to right (horizontal) or top to bottom.
Canvas flip(const Canvas& canvas, bool horizontal);
// The rectangle's part of the canvas, at the rectangle's clamped size.
Canvas crop(const Canvas& canvas, const IRect& rect);
// Each output pixel sampled bilinearly at M times its offset from the output's centre,
// measured from the source's centre; edges repeat with `clamp_edges`, else transparent.
Canvas warp(const Canvas& canvas, std::uint32_t width, std::uint32_t height, const Matrix& matrix, bool clamp_edges);
// Turned clockwise about the centre and enlarged so no corner is left empty.
Canvas straighten(const Canvas& canvas, std::int32_t hundredths);
// Turned clockwise; `expand` grows the canvas to hold the whole turned picture.
Canvas rotate(const Canvas& canvas, std::int32_t hundredths, bool expand);
// The source's centre placed at the anchor (16.16) of a canvas of the given size, output
// offsets from the anchor mapped by M to offsets from the source's centre.
Canvas affine(const Canvas& canvas, std::uint32_t width, std::uint32_t height, const Matrix& matrix,
    std::int64_t anchor_x, std::int64_t anchor_y);
// The resampling weights from `source` to `target` samples (2: bicubic, else tent).
std::vector<Taps> kernel(std::uint32_t source, std::uint32_t target, std::uint8_t method);
// The canvas resampled to the clamped size (0: nearest, else separable by `kernel`).
Canvas resize(const Canvas& canvas, std::uint32_t width, std::uint32_t height, std::uint8_t method);

} // namespace hv::raster::transform
