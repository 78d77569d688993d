// Saturating conversions of the painter's wide intermediate values to coordinates.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace hv::applications::desktop_scene::shared {

// The value held in 32 signed bits, stopping at either limit.
constexpr std::int32_t saturate_i32(__int128 value)
{
    return static_cast<std::int32_t>(std::clamp<__int128>(value, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
}

// The value held in 32 unsigned bits, stopping at 0 and the top.
constexpr std::uint32_t saturate_u32(__int128 value)
{
    return static_cast<std::uint32_t>(std::clamp<__int128>(value, 0, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace hv::applications::desktop_scene::shared
