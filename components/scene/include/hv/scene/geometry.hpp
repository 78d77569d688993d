// Scene geometry: integer rectangles, fixed-point affine transforms and rounded clips,
// with the operations that place nodes on the screen (intersection, subtraction, the
// exposed part of a covered rectangle, transformed bounds). Everything is exact integer
// arithmetic, so the same scene gives the same answers on every machine.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "hv/json/forward.hpp"

namespace hv::scene {

// The largest 32-bit coordinate; far edges that must become coordinates again are
// clamped to it.
inline constexpr std::int64_t max_coordinate = 2'147'483'647;

// A half-open rectangle: it holds the pixel (px, py) when x <= px < x + width and
// y <= py < y + height. Far edges are computed in 64 bits and never overflow. A zero
// width or height makes it empty.
struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    std::int64_t right() const { return std::int64_t(x) + width; }
    std::int64_t bottom() const { return std::int64_t(y) + height; }
    bool empty() const { return width == 0 || height == 0; }
    bool contains(std::int32_t px, std::int32_t py) const
    {
        return px >= x && py >= y && px < right() && py < bottom();
    }
    std::uint64_t area() const { return std::uint64_t(width) * height; }

    // The overlap of the two rectangles; absent when they do not overlap (rectangles
    // that only touch along an edge do not).
    std::optional<Rect> intersection(const Rect& other) const;

    // The parts of this rectangle outside `other`, at most four, in this order: the
    // band above the overlap, the band below it (both full width), the part left of it
    // and the part right of it (both the overlap's height); empty pieces are left out.
    // Without an overlap the list holds this rectangle alone, unchanged.
    std::vector<Rect> subtract(const Rect& other) const;
};
HV_JSON_DECLARE(Rect);

// A fixed-point affine transform from a node's local coordinates to scene coordinates:
// (x, y) maps to (floor((a*x + c*y) / 1024) + tx, floor((b*x + d*y) / 1024) + ty),
// computed in 128 bits and clamped to the 32-bit range. a, b, c, d are in 1/1024;
// tx and ty in whole pixels. The default is the identity.
struct Transform {
    std::int32_t a = 1024;
    std::int32_t b = 0;
    std::int32_t c = 0;
    std::int32_t d = 1024;
    std::int32_t tx = 0;
    std::int32_t ty = 0;

    // The scene point of a local point.
    std::int32_t map_x(std::int64_t x, std::int64_t y) const;
    std::int32_t map_y(std::int64_t x, std::int64_t y) const;

    // The smallest rectangle holding the four mapped corners of `rect`, whose far
    // edges are first clamped to 2^31 - 1. The identity gives the rectangle back.
    Rect bounds(const Rect& rect) const;
};
HV_JSON_DECLARE(Transform);

// A clip rectangle with round corners, in scene coordinates. The effective radius is at
// most half the rectangle's width and half its height.
struct RoundedClip {
    Rect rect;
    std::uint32_t radius = 0;
};
HV_JSON_DECLARE(RoundedClip);

// The largest part of `rect` that none of `covers` hides: the pieces left after
// subtracting the first 32 covers in order (later ones are ignored), the largest by
// area, then the topmost, then the leftmost, then the later in the list. Absent when
// the covers hide everything; `rect` itself when there are no covers.
std::optional<Rect> exposed(const Rect& rect, std::span<const Rect> covers);

inline constexpr std::size_t max_exposed_covers = 32;

} // namespace hv::scene
