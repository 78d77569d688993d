// Curves of the B-rep: lines, circles, ellipses, rational B-splines and traced
// curves defined by surfaces, with evaluation, projection, comparison and
// placement, and their JSON form: one object whose "type" names the kind, the
// kind's fields after it (a B-spline's or traced curve's record inline).
#pragma once

#include <expected>
#include <string>
#include <variant>

#include "hv/base/box.hpp"
#include "hv/cad/brep/geom/bspline.hpp"
#include "hv/cad/math/vec.hpp"

namespace hv::cad::brep::geom {

using ::hv::Box;

using math::Frame;
using math::Xform;

struct Traced;

struct Line {
    V3 o; // a point of the line
    V3 d; // unit direction; the parameter is the distance from o along d
};
HV_JSON_DECLARE_VARIANT(Line);

struct Circle {
    Frame f; // centre f.origin, in the plane of f.x and f.y
    double r = 0;
};
HV_JSON_DECLARE_VARIANT(Circle);

struct Ellipse {
    Frame f;
    double a = 0; // semi-axis along f.x
    double b = 0; // semi-axis along f.y
};
HV_JSON_DECLARE_VARIANT(Ellipse);

class Curve {
public:
    using Shape = std::variant<Line, Circle, Ellipse, Box<BSplineCurve>, Box<Traced>>;

    // The line through the origin with zero direction (what a read starts from).
    Curve();
    Curve(Line line);
    Curve(Circle circle);
    Curve(Ellipse ellipse);
    Curve(BSplineCurve spline);
    Curve(Traced traced);
    Curve(const Curve&);
    Curve(Curve&&) noexcept;
    Curve& operator=(const Curve&);
    Curve& operator=(Curve&&) noexcept;
    ~Curve();

    const Shape& shape() const { return m_shape; }
    // The variant's B-spline or traced record, or null for another variant.
    const BSplineCurve* bspline() const;
    const Traced* traced() const;

    // Point and first derivative at t.
    CurveD1 d1(double t) const;
    // Second derivative at t (central differences for B-splines and traced curves).
    V3 d2(double t) const;
    // The parameter of the curve point nearest p.
    double project(V3 p) const;
    // Newton's method on (C(t) - p) . C'(t) from t0, at most 30 steps.
    double newton_project(V3 p, double t0) const;
    // Whether both are lines or both circles and they coincide within tol
    // (either direction or normal sense).
    bool same(const Curve& other, double tol) const;
    // The curve moved by x.
    Curve transformed(const Xform& x) const;

    // Writes the curve as one JSON object at the writer's place: compact or pretty
    // text, or bytes into a digest, as the writer is set up; numbers in the CAD style.
    // Cannot fail.
    void serialize(json::Writer& w) const;
    // Reads a curve from a parsed value whose objects keep their members in order
    // (json::parse_content): the tag anywhere or first in an array, by name or index.
    // Records whose lists do not fit together are refused. The first error's message,
    // never a partial curve.
    static std::expected<Curve, std::string> deserialize(const json::Value& value);

private:
    friend struct CurveJson;
    Shape m_shape;
};
HV_JSON_DECLARE(Curve);

// f moved by x and rebuilt right-handed: z' = x' cross y'.
Frame frame_keep_sense(const Frame& f, const Xform& x);

} // namespace hv::cad::brep::geom
