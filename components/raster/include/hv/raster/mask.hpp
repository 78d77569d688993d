// Selection masks: 8-bit coverage maps the size of a canvas (0 not selected, 255 fully
// selected, values between for anti-aliased edges), built from a rectangle, an
// ellipse, a polygon (lasso) or a colour flood (magic wand). Masks are the selection of
// the layered document and the limiting region of gradients, healing, adjustments and
// filters; the builders only raise pixels of a mask that starts all zero.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "hv/base/bytes.hpp"
#include "hv/json/forward.hpp"
#include "hv/raster/canvas.hpp"

namespace hv::raster {

// A polygon vertex in sixteenths of a pixel: pixel (px, py) covers 16 px <= x < 16 px + 16.
struct SubPoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// Invariant: data.size() == width * height, rows top to bottom (index y * width + x).
// The builders take the size of the canvas the mask belongs to: sides of at most 8192.
struct Mask {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    Bytes data = Bytes(1, 0);

    // An all-zero mask.
    static Mask make(std::uint32_t width, std::uint32_t height);
    // 255 on the pixels of the rectangle inside the mask.
    static Mask rect(std::uint32_t width, std::uint32_t height, const IRect& rect);
    // The ellipse inscribed in the rectangle, 16 samples per pixel.
    static Mask ellipse(std::uint32_t width, std::uint32_t height, const IRect& rect);
    // The polygon through the points, closed, even-odd rule, 16 samples per pixel; all
    // zero for fewer than three points.
    static Mask polygon(std::uint32_t width, std::uint32_t height, std::span<const SubPoint> points);
    // The canvas's size; 255 on the 4-connected region of pixels similar to the seed
    // (every channel within tolerance, or both fully transparent). All zero for a seed
    // outside the canvas. Iterative: any region size is safe.
    static Mask flood(const Canvas& canvas, std::int32_t x, std::int32_t y, std::uint8_t tolerance);

    // The smallest rectangle holding every non-zero pixel; nothing when all are zero.
    std::optional<IRect> bounds() const;
};
// Written as the canvas wire form with one byte per pixel; read back with the size
// checked first, then the data ("mask data does not match its size").
HV_JSON_DECLARE(Mask);

// How a new mask combines with the current selection, in this order.
enum class SelectMode : std::uint8_t { Replace, Add, Subtract, Intersect };
HV_JSON_DECLARE_ENUM(SelectMode);

// The mode named exactly by the text ("replace", "add", "subtract", "intersect").
std::optional<SelectMode> parse_select_mode(std::string_view text);
std::string_view name(SelectMode mode);

} // namespace hv::raster
