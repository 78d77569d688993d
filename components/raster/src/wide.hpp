// Exact products of signed 128-bit integers, compared without overflow: the sample
// tests of ellipses and polygons stay exact for rectangles and vertices far outside the
// canvas, where their products pass 128 bits.
#pragma once

#include <cstdint>

namespace hv::raster::wide {

using i128 = __int128;
using u128 = unsigned __int128;

// An unsigned 256-bit value.
struct U256 {
    u128 high = 0;
    u128 low = 0;

    friend bool operator==(const U256&, const U256&) = default;
    friend auto operator<=>(const U256& a, const U256& b)
    {
        if (a.high != b.high)
            return a.high < b.high ? -1 : 1;
        return a.low < b.low ? -1 : a.low == b.low ? 0 : 1;
    }
};

inline u128 magnitude(i128 v) { return v < 0 ? -static_cast<u128>(v) : static_cast<u128>(v); }

// The product of two magnitudes, from their 64-bit halves.
inline U256 multiply(u128 a, u128 b)
{
    constexpr u128 mask = ~std::uint64_t(0);
    u128 a0 = a & mask, a1 = a >> 64, b0 = b & mask, b1 = b >> 64;
    u128 low = a0 * b0;
    u128 middle1 = a1 * b0;
    u128 middle2 = a0 * b1;
    u128 high = a1 * b1;

    // The middle terms straddle the two halves.
    u128 middle = middle1 + middle2;
    u128 middle_carry = middle < middle1 ? 1 : 0;
    u128 new_low = low + (middle << 64);
    u128 low_carry = new_low < low ? 1 : 0;
    return U256 { high + (middle >> 64) + (middle_carry << 64) + low_carry, new_low };
}

inline U256 add(const U256& a, const U256& b)
{
    u128 low = a.low + b.low;
    return U256 { a.high + b.high + (low < a.low ? 1 : 0), low };
}

// Whether a * b < c * d, exactly.
inline bool product_less(i128 a, i128 b, i128 c, i128 d)
{
    // Signs first: -1, 0 or 1 for each product.
    auto sign = [](i128 x, i128 y) { return (x == 0 || y == 0) ? 0 : ((x < 0) != (y < 0) ? -1 : 1); };
    int left = sign(a, b), right = sign(c, d);
    if (left != right)
        return left < right;
    if (left == 0)
        return false;
    U256 p = multiply(magnitude(a), magnitude(b));
    U256 q = multiply(magnitude(c), magnitude(d));
    return left > 0 ? p < q : q < p;
}

} // namespace hv::raster::wide
