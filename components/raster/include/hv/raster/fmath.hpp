// The raster library's own arctangent and power. Gradient angles and the colour
// adjustments' curves feed stored, hashed pixels, so both are fixed sequences of
// binary64 operations (fixed series lengths, no fused operations, no library
// transcendentals): every machine computes the same bits. They are deliberately not
// the correctly rounded values (atan(0.5) is one unit below), so they are not
// interchangeable with the determinism component's functions.
#pragma once

#include <cstdint>

namespace hv::raster {

// r(v): the nearest integer with halves away from zero, as floor(v + 0.5) and
// -floor(0.5 - v); NaN gives 0 and values past the 64-bit range the nearest end. The
// library's one rounding of binary64 values to integers.
std::int64_t round_half_up(double value);

} // namespace hv::raster

namespace hv::raster::fmath {

inline constexpr double pi = 3.141592653589793;
inline constexpr double two_pi = 6.283185307179586;

// The arctangent in radians, in [-pi/2, pi/2]; NaN gives NaN, -0 gives +0.
double atan(double x);

// base to the power exponent for base > 0; 0 for base <= 0 and for results below
// e^-700; the exponent's logarithm is capped at 700, so the result is always finite.
double powf(double base, double exponent);

// e to the power y as powf ends: 0 below -700, y capped at 700 (NaN counts as 700),
// then 2^n times a 22-term series of the remainder.
double exp(double y);

// atan2 built on atan: the angle of (x, y) in [-pi, pi].
double atan2(double y, double x);

} // namespace hv::raster::fmath
