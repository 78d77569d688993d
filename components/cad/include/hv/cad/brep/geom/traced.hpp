// Traced curves: curves known through the surfaces that define them, stored
// with the polyline they were marched along.
#pragma once

#include <variant>
#include <vector>

#include "hv/cad/brep/geom/surface.hpp"

namespace hv::cad::brep::geom {

// The points where sd(a) = oa and sd(b) = ob.
struct Inter {
    Surface a;
    double oa = 0;
    Surface b;
    double ob = 0;
};

// The foot points on s of the points of spine.
struct Foot {
    Curve spine;
    Surface s;
};

// The points of s at distance d from base, in base's normal plane.
struct Chord {
    Curve base;
    Surface s;
    double d = 0;
};

using TraceKind = std::variant<Inter, Foot, Chord>;

struct Traced {
    TraceKind kind;
    std::vector<V3> pts;
    std::vector<double> ts; // ascending, one per point
    bool closed = false;

    // Whether the lists fit together: as many `ts` as `pts`, and at least two
    // points for Inter and Chord (whose evaluation starts on the polyline), at
    // least one parameter for Foot. Other records evaluate to NaN.
    bool well_formed() const;

    // Point and tangent of the stored polyline at t.
    CurveD1 guide(double t) const;
    // Point and tangent of the exact curve at t.
    CurveD1 d1(double t) const;
    // Start parameter for projecting p onto the curve.
    double project_start(V3 p) const;
    Traced transformed(const Xform& x) const;
};

} // namespace hv::cad::brep::geom
