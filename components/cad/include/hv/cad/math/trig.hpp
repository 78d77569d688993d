// Trigonometry and number display for the CAD kernel. Every sine, cosine and
// arctangent of the geometry comes from here, so a document recomputes to the
// same bits on every host; no platform maths library is involved.
#pragma once

#include <cstdint>
#include <string>

namespace hv::cad::math {

struct SinCos {
    double sin;
    double cos;
};

// Sine and cosine together. NaN and the infinities give (NaN, NaN). Arguments
// are reduced by the nearest multiple of pi/2 in three parts with no further
// reduction, so very large arguments lose their meaning but stay total.
SinCos sin_cos(double x);

// Arctangent in [-pi/2, pi/2]; NaN comes back unchanged.
double atan(double x);

// The angle of the point (x, y) in (-pi, pi]. The sign of a zero is ignored:
// atan2(-0, -1) is +pi, atan2(0, 0) is +0. NaN in either gives the quiet NaN.
double atan2(double y, double x);

// `value` in fixed-point notation with `decimals` digits after the point,
// correctly rounded (ties to even), then trailing zeros and a bare point
// dropped, and "-0" shown as "0". NaN is "NaN", infinities "inf" and "-inf".
std::string fmt_num(double value, std::uint32_t decimals);

} // namespace hv::cad::math
