// Integer division rounding toward minus infinity, as the map's grids and pixel
// rounding need it.
#pragma once
#include <cstdint>

namespace hv::map {

inline std::int64_t floor_div(std::int64_t n, std::int64_t d)
{
    std::int64_t q = n / d;
    if (n % d != 0 && ((n < 0) != (d < 0)))
        --q;
    return q;
}

} // namespace hv::map
