// Rational B-spline curves and surfaces: the knot-span search, the basis
// functions with their first derivatives, and evaluation of a point with its
// first derivatives.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "hv/cad/math/vec.hpp"
#include "hv/json/forward.hpp"

namespace hv::cad::brep::geom {

using math::V3;

// The highest degree a record may have; higher degrees are refused on reading
// and evaluate to NaN.
inline constexpr unsigned max_degree = 64;

// The span i with U[i] <= u < U[i+1]; parameters at or past the end of the
// domain take the last span n, parameters before it the first span p.
std::size_t find_span(std::size_t n, unsigned p, double u, const std::vector<double>& knots);

// Basis values (row 0) and first derivatives (row 1) of the p + 1 functions
// that are non-zero on span i; any degree.
std::array<std::vector<double>, 2> basis_ders(std::size_t i, unsigned p, double u,
                                              const std::vector<double>& knots);

// The same for degrees 0 to 15 in fixed storage; entries beyond p are 0.
struct Basis16 {
    std::array<double, 16> values{};
    std::array<double, 16> ders{};
};
Basis16 basis_ders1(std::size_t i, unsigned p, double u, const std::vector<double>& knots);

struct CurveD1 {
    V3 point;
    V3 d1;
};

struct SurfaceD1 {
    V3 point;
    V3 du;
    V3 dv;
};

struct BSplineCurve {
    unsigned degree = 0;
    std::vector<double> knots;
    std::vector<V3> poles;
    std::optional<std::vector<double>> weights;

    // Whether the lists fit together: at least degree + 1 poles, poles +
    // degree + 1 knots, one weight per pole, degree at most max_degree.
    bool well_formed() const;

    // Point and tangent at t; NaN throughout for a record that is not well formed.
    CurveD1 d1(double t) const;
};
HV_JSON_DECLARE_VARIANT(BSplineCurve);

struct BSplineSurface {
    unsigned du = 0;
    unsigned dv = 0;
    std::vector<double> ku;
    std::vector<double> kv;
    std::vector<std::vector<V3>> poles; // one row per u index
    std::optional<std::vector<std::vector<double>>> weights;

    // Whether the grid is rectangular, the weights have its shape and the knot
    // counts and degrees fit it.
    bool well_formed() const;

    // Point and the partial derivatives along u and v; NaN throughout for a
    // record that is not well formed.
    SurfaceD1 d1(double u, double v) const;
};
HV_JSON_DECLARE_VARIANT(BSplineSurface);

} // namespace hv::cad::brep::geom
