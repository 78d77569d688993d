// Neighbourhood filters: box and Gaussian blur (separable, premultiplied alpha, integer
// kernels summing to 16384), sharpen, unsharp mask, edge detection, emboss, median,
// vignette and pixelate, applied everywhere or through a selection mask. Integer
// arithmetic except where a kernel is built, so the bytes are the same on every machine.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "hv/raster/canvas.hpp"
#include "hv/raster/mask.hpp"

namespace hv::raster::filter {

struct BoxBlur {
    std::uint32_t radius = 1; // 0 leaves the image unchanged; at most 100
};
struct GaussianBlur {
    std::uint32_t radius = 1; // 0 leaves the image unchanged; at most 100
};
struct Sharpen {
    std::uint32_t amount = 50; // at most 100
};
struct UnsharpMask {
    std::uint32_t radius = 1;   // 0 acts as 1; at most 100
    std::uint32_t amount = 100; // percent, at most 500
    std::uint8_t threshold = 0;
};
struct EdgeDetect { };
struct Emboss { };
struct Median {
    std::uint32_t radius = 1; // 0 acts as 1; at most 10
};
struct Vignette {
    std::int32_t amount = 50; // -100..100
};
struct Pixelate {
    std::uint32_t size = 8; // 0 acts as 1; at most 256
};

using Filter = std::variant<BoxBlur, GaussianBlur, Sharpen, UnsharpMask, EdgeDetect, Emboss, Median, Vignette, Pixelate>;

// Odd length 2r + 1, summing to exactly 16384; tap k weighs the sample at offset k - r.
using Kernel = std::vector<std::int64_t>;

// Filters the canvas in place: everywhere, or through the mask (each byte mixed as
// (f x m + old x (255 - m) + 127) / 255), reading the margin around the mask's bounds
// that the filter needs. Returns the rectangle processed, or nothing (nothing changes)
// when the mask selects no pixel or the source region is empty.
std::optional<IRect> apply(Canvas& canvas, const Filter& filter, const Mask* mask = nullptr);

// The filtered copy of a whole canvas (reads past the edges repeat the edge pixels).
Canvas filtered(const Canvas& canvas, const Filter& filter);

// The separable convolution by the kernel in premultiplied alpha.
Canvas convolve(const Canvas& canvas, const Kernel& kernel);

// The Gaussian kernel of 2 radius + 1 taps (sigma = max(radius / 2, 0.5)).
Kernel gaussian_kernel(std::uint32_t radius);

// Weights scaled to sum to 16384, the middle tap absorbing the rounding.
Kernel normalise(std::span<const double> weights);

} // namespace hv::raster::filter
