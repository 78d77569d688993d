// Clamping a curve parameter to its range: a reversed range gives its first
// end, and NaN stays NaN so that broken input shows in the result.
#pragma once

namespace hv::cad::brep::geom {

inline double clamp_to(double t, double lo, double hi)
{
    if (hi < lo)
        return lo;
    return t < lo ? lo : t > hi ? hi : t;
}

} // namespace hv::cad::brep::geom
