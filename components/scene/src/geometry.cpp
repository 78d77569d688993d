/*
 * Integer geometry for scene rectangles: it overlaps and cuts them, maps them through a
 * fixed-point affine transform, and picks one visible piece of a rectangle lying under a list of
 * covers. Cutting is built on the overlap, and the visible piece on repeated cutting, so a change
 * to how the overlap treats edges reaches both. Far edges are exclusive and held in 64 bits, and
 * are clamped where one has to become a 32-bit coordinate. Nothing is kept between calls.
 */
#include "hv/scene/geometry.hpp"

#include <algorithm>
#include <limits>

#include "hv/json/record.hpp"

namespace hv::scene {

HV_JSON_RECORD(Rect, "Rect",
    field("x", &Rect::x),
    field("y", &Rect::y),
    field("width", &Rect::width),
    field("height", &Rect::height))

HV_JSON_RECORD(Transform, "Transform",
    field("a", &Transform::a),
    field("b", &Transform::b),
    field("c", &Transform::c),
    field("d", &Transform::d),
    field("tx", &Transform::tx),
    field("ty", &Transform::ty))

HV_JSON_RECORD(RoundedClip, "RoundedClip",
    field("rect", &RoundedClip::rect),
    field("radius", &RoundedClip::radius))

namespace {

std::int32_t clamp_to_i32(__int128 v)
{
    constexpr __int128 low = std::numeric_limits<std::int32_t>::min();
    constexpr __int128 high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(v, low, high));
}

// floor((p*x + q*y) / 1024) + t: the shift rounds toward minus infinity.
std::int32_t map_axis(std::int32_t p, std::int32_t q, std::int32_t t, std::int64_t x, std::int64_t y)
{
    // A factor of 1024 means 1.0. A 32-bit factor times a 64-bit coordinate can exceed 64 bits,
    // hence the 128-bit sum. With p = 512, q = 0 and x = -3 the sum is -1536 and the shift gives
    // -2, where a division would give -1.
    __int128 sum = __int128(p) * x + __int128(q) * y;
    return clamp_to_i32((sum >> 10) + t);
}

} // namespace

std::optional<Rect> Rect::intersection(const Rect& other) const
{
    std::int64_t left = std::max(x, other.x);
    std::int64_t top = std::max(y, other.y);
    std::int64_t far_right = std::min(right(), other.right());
    std::int64_t far_bottom = std::min(bottom(), other.bottom());
    // Edges that merely touch do not overlap: spans 0 to 10 and 10 to 15 give left 10 and
    // far_right 10. Past this check both differences are positive, so they convert to unsigned
    // sizes without wrapping.
    if (far_right <= left || far_bottom <= top)
        return std::nullopt;
    return Rect { static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
        static_cast<std::uint32_t>(far_right - left), static_cast<std::uint32_t>(far_bottom - top) };
}

// The pieces never overlap one another, and a fully covered rectangle gives an empty list. Taking
// 4x4 at (3, 3) out of 10x10 at (0, 0) leaves 10x3 above, 10x3 below, 3x4 left and 3x4 right: 84
// pixels, which is 100 less 16.
std::vector<Rect> Rect::subtract(const Rect& other) const
{
    // 1. Without an overlap this rectangle stays whole.
    auto overlap = intersection(other);
    if (!overlap)
        return { *this };

    // 2. The bands above and below span the full width; the parts left and right only
    //    the overlap's height. Far edges that become coordinates are clamped.
    std::vector<Rect> pieces;
    pieces.reserve(4);
    std::int64_t top = overlap->y;
    std::int64_t bottom_edge = overlap->bottom();
    std::int64_t left = overlap->x;
    std::int64_t right_edge = overlap->right();
    std::int64_t far_bottom = std::min(bottom(), max_coordinate);
    std::int64_t far_right = std::min(right(), max_coordinate);
    if (top > y)
        pieces.push_back(Rect { x, y, width, static_cast<std::uint32_t>(top - y) });
    if (bottom_edge < far_bottom)
        pieces.push_back(Rect { x, static_cast<std::int32_t>(bottom_edge), width, static_cast<std::uint32_t>(far_bottom - bottom_edge) });
    if (left > x)
        pieces.push_back(Rect { x, overlap->y, static_cast<std::uint32_t>(left - x), overlap->height });
    if (right_edge < far_right)
        pieces.push_back(Rect { static_cast<std::int32_t>(right_edge), overlap->y, static_cast<std::uint32_t>(far_right - right_edge), overlap->height });
    return pieces;
}

std::int32_t Transform::map_x(std::int64_t px, std::int64_t py) const { return map_axis(a, c, tx, px, py); }
std::int32_t Transform::map_y(std::int64_t px, std::int64_t py) const { return map_axis(b, d, ty, px, py); }

// A flip or rotation can make any corner the extreme one, so all four are compared. With a =
// -1024, d = 1024 and the rest 0, 10x5 at the origin becomes 10x5 at (-10, 0).
Rect Transform::bounds(const Rect& rect) const
{
    // 1. Far edges clamped to the largest coordinate.
    std::int64_t right = std::min(rect.right(), max_coordinate);
    std::int64_t bottom = std::min(rect.bottom(), max_coordinate);

    // 2. The four corners mapped.
    const std::int64_t xs[4] = { rect.x, right, rect.x, right };
    const std::int64_t ys[4] = { rect.y, rect.y, bottom, bottom };
    std::int32_t min_x = std::numeric_limits<std::int32_t>::max();
    std::int32_t min_y = min_x;
    std::int32_t max_x = std::numeric_limits<std::int32_t>::min();
    std::int32_t max_y = max_x;
    for (int i = 0; i < 4; ++i) {
        std::int32_t mx = map_x(xs[i], ys[i]);
        std::int32_t my = map_y(xs[i], ys[i]);
        min_x = std::min(min_x, mx);
        max_x = std::max(max_x, mx);
        min_y = std::min(min_y, my);
        max_y = std::max(max_y, my);
    }

    // 3. Their bounding box; the spans fit 32 unsigned bits.
    return Rect { min_x, min_y, static_cast<std::uint32_t>(std::int64_t(max_x) - min_x),
        static_cast<std::uint32_t>(std::int64_t(max_y) - min_y) };
}

// Covers after the first 32 have no effect. The result is a single piece as cut; neighbouring
// pieces are not joined.
std::optional<Rect> exposed(const Rect& rect, std::span<const Rect> covers)
{
    // 1. One piece: the whole rectangle.
    std::vector<Rect> pieces { rect };

    // 2. Each of the first 32 covers cuts every piece; empty results are dropped.
    std::vector<Rect> next;
    for (const Rect& cover : covers.first(std::min(covers.size(), max_exposed_covers))) {
        next.clear();
        for (const Rect& piece : pieces) {
            for (const Rect& part : piece.subtract(cover)) {
                if (!part.empty())
                    next.push_back(part);
            }
        }
        // Leaving here keeps `pieces` non-empty, which the call to front() below relies on.
        if (next.empty())
            return std::nullopt;
        std::swap(pieces, next);
    }

    // 3. The largest piece, then the topmost, then the leftmost, then the later one.
    const Rect* best = &pieces.front();
    for (const Rect& piece : pieces) {
        // After a centred 4x4 hole in 10x10, the bands above and below both have area 30, and the
        // upper one wins.
        if (piece.area() != best->area()) {
            if (piece.area() > best->area())
                best = &piece;
        } else if (piece.y != best->y) {
            if (piece.y < best->y)
                best = &piece;
        } else if (piece.x <= best->x) {
            best = &piece;
        }
    }
    return *best;
}

} // namespace hv::scene
