// The rounded-corner test shared by rounded clips and rounded boxes.
#pragma once

#include <algorithm>
#include <cstdint>

#include "hv/scene/geometry.hpp"

namespace hv::scene {

// Whether the pixel (px, py), already known to lie inside `rect`, also lies inside its
// corners rounded by `radius` (at most half the width and half the height). Works on
// pixel centres in doubled coordinates so that it stays in integers.
inline bool inside_corners(const Rect& rect, std::uint32_t radius, std::int64_t px, std::int64_t py)
{
    // 1. The effective radius.
    std::int64_t r = std::min<std::int64_t>({ radius, rect.width / 2, rect.height / 2 });

    // 2. How far the doubled centre lies outside the inner rectangle, per axis.
    std::int64_t cx = 2 * px + 1;
    std::int64_t cy = 2 * py + 1;
    std::int64_t ex = std::max(2 * (rect.x + r) - cx, cx - 2 * (rect.right() - r));
    std::int64_t ey = std::max(2 * (rect.y + r) - cy, cy - 2 * (rect.bottom() - r));
    ex = std::max<std::int64_t>(ex, 0);
    ey = std::max<std::int64_t>(ey, 0);

    // 3. Inside the quarter circle of the corner (squares in 128 bits).
    using U128 = unsigned __int128;
    U128 distance = U128(ex) * U128(ex) + U128(ey) * U128(ey);
    U128 limit = U128(2 * r) * U128(2 * r);
    return distance <= limit;
}

} // namespace hv::scene
