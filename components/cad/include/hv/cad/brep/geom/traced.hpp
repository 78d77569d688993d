// Traced curves: curves known through the surfaces that define them, stored
// with the polyline they were marched along.
#pragma once

#include <utility>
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
HV_JSON_DECLARE_VARIANT(Inter);

// The foot points on s of the points of spine.
struct Foot {
    Curve spine;
    Surface s;
};
HV_JSON_DECLARE_VARIANT(Foot);

// The points of s at distance d from base, in base's normal plane.
struct Chord {
    Curve base;
    Surface s;
    double d = 0;
};
HV_JSON_DECLARE_VARIANT(Chord);

// What defines a traced curve; in JSON tagged by "trace".
struct TraceKind {
    TraceKind() = default;
    TraceKind(Inter inter) : shape(std::move(inter)) {}
    TraceKind(Foot foot) : shape(std::move(foot)) {}
    TraceKind(Chord chord) : shape(std::move(chord)) {}

    std::variant<Inter, Foot, Chord> shape;
};
HV_JSON_DECLARE(TraceKind);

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
HV_JSON_DECLARE(Traced);

} // namespace hv::cad::brep::geom
