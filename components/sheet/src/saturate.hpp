// Whole numbers from formula numbers: truncated toward zero and held at the limits of
// the integer type, NaN giving 0, so no conversion can overflow.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace hv::sheet {

inline std::int64_t saturate_to_i64(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    if (x <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

} // namespace hv::sheet
