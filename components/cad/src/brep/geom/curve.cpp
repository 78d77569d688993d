/*
 * Evaluates a curve held as a variant of line, circle, ellipse, boxed B-spline or boxed traced
 * curve. d1 dispatches on the alternative, and d2 has closed forms for the first three and
 * differences d1 for the two boxed kinds. project answers lines and circles directly; for the rest
 * it finds a starting parameter and hands it to newton_project, which iterates on d1 and d2.
 * Newton steps are not bounded, so results for splines and open traces are clamped afterwards.
 */
#include "hv/cad/brep/geom/curve.hpp"

#include <cmath>
#include <limits>

#include "hv/cad/brep/geom/traced.hpp"
#include "clamp.hpp"
#include "overload.hpp"
#include "hv/cad/math/trig.hpp"

namespace hv::cad::brep::geom {
namespace {

constexpr int newton_steps = 30;

} // namespace

Curve::Curve() : m_shape(Line{}) {}
Curve::Curve(Line line) : m_shape(line) {}
Curve::Curve(Circle circle) : m_shape(circle) {}
Curve::Curve(Ellipse ellipse) : m_shape(ellipse) {}
Curve::Curve(BSplineCurve spline) : m_shape(Box<BSplineCurve>(std::move(spline))) {}
Curve::Curve(Traced traced) : m_shape(Box<Traced>(std::move(traced))) {}
Curve::Curve(const Curve&) = default;
Curve::Curve(Curve&&) noexcept = default;
Curve& Curve::operator=(const Curve&) = default;
Curve& Curve::operator=(Curve&&) noexcept = default;
Curve::~Curve() = default;

const BSplineCurve* Curve::bspline() const
{
    auto* box = std::get_if<Box<BSplineCurve>>(&m_shape);
    // The first star reaches the Box and the second the spline inside it. The curve keeps
    // ownership, so the pointer must not outlive the curve or an assignment to it.
    return box ? &**box : nullptr;
}

const Traced* Curve::traced() const
{
    auto* box = std::get_if<Box<Traced>>(&m_shape);
    return box ? &**box : nullptr;
}

CurveD1 Curve::d1(double t) const
{
    return std::visit(
        Overload{
            [&](const Line& l) -> CurveD1 {
                return {{l.o.x + t * l.d.x, l.o.y + t * l.d.y, l.o.z + t * l.d.z}, l.d};
            },
            [&](const Circle& c) -> CurveD1 {
                auto [s, co] = math::sin_cos(t);
                double rc = c.r * co;
                double rs = c.r * s;
                return {(c.f.origin + rc * c.f.x) + rs * c.f.y, (-c.r * s) * c.f.x + rc * c.f.y};
            },
            [&](const Ellipse& e) -> CurveD1 {
                auto [s, co] = math::sin_cos(t);
                return {(e.f.origin + (e.a * co) * e.f.x) + (e.b * s) * e.f.y,
                        (-e.a * s) * e.f.x + (e.b * co) * e.f.y};
            },
            [&](const Box<BSplineCurve>& b) { return b->d1(t); },
            [&](const Box<Traced>& tr) { return tr->d1(t); },
        },
        m_shape);
}

V3 Curve::d2(double t) const
{
    if (const auto* c = std::get_if<Circle>(&m_shape)) {
        auto [s, co] = math::sin_cos(t);
        return (-c->r * co) * c->f.x + (-c->r * s) * c->f.y;
    }
    if (const auto* e = std::get_if<Ellipse>(&m_shape)) {
        auto [s, co] = math::sin_cos(t);
        return (-e->a * co) * e->f.x + (-e->b * s) * e->f.y;
    }
    if (std::holds_alternative<Line>(m_shape))
        return {};
    // Central difference of the first derivative. The step grows with t so that t + h and t - h
    // stay distinct from t in floating point: 1e-5 at t = 0, 1e-3 at t = 99.
    double h = (std::fabs(t) + 1) * 1e-5;
    return (d1(t + h).d1 - d1(t - h).d1) / (2 * h);
}

// Looks for a zero of (C(t) - p) . C'(t), the derivative of half the squared distance. It settles
// on a stationary point near t0, not necessarily the closest one, so the caller must choose the
// start well.
double Curve::newton_project(V3 p, double t0) const
{
    double t = t0;
    for (int i = 0; i < newton_steps; ++i) {
        CurveD1 c = d1(t);
        V3 c2 = d2(t);
        V3 w = c.point - p;
        double f = w.dot(c.d1);
        double speed = c.d1.dot(c.d1);
        double g = speed + w.dot(c2);
        if (std::fabs(g) < 1e-300)
            return t;
        // g is the second derivative of half the squared distance. Where it is negative a plain
        // Newton step would head for a farthest point, so the squared speed, which is never
        // negative, divides instead and the step goes downhill.
        double divisor = g > 0 ? g : std::fmax(speed, 1e-300);
        double step = f / divisor;
        double next = t - step;
        // The added 1 makes the tolerance absolute near zero: 1e-15 at next = 0, 1e-14 at next =
        // 9.
        if (std::fabs(step) <= (std::fabs(next) + 1) * 1e-15)
            return next;
        t = next;
    }
    return t;
}

double Curve::project(V3 p) const
{
    if (const auto* l = std::get_if<Line>(&m_shape))
        return l->d.dot(p - l->o);
    if (const auto* c = std::get_if<Circle>(&m_shape)) {
        V3 w = p - c->f.origin;
        return math::atan2(c->f.y.dot(w), c->f.x.dot(w));
    }
    // Dividing by the half axes turns the direction into the ellipse's own parameter. With a = 4
    // and b = 2 the point (2.83, 1.41) gives 45 degrees, although it is seen at about 27. Off the
    // ellipse this is just a start for Newton.
    if (const auto* e = std::get_if<Ellipse>(&m_shape)) {
        V3 w = p - e->f.origin;
        return newton_project(p, math::atan2(e->f.y.dot(w) / e->b, e->f.x.dot(w) / e->a));
    }
    if (const BSplineCurve* b = bspline()) {
        // Checked before the knots are indexed by degree; a spline that fails gives NaN, which the
        // caller must expect.
        if (!b->well_formed())
            return std::numeric_limits<double>::quiet_NaN();
        // The curve is defined between these two knots: degree 3 with 4 poles has 8 knots, so the
        // range runs from knots[3] to knots[4].
        double t0 = b->knots[b->degree];
        double t1 = b->knots[b->knots.size() - 1 - b->degree];
        // The distance can have several local minima, so the start comes from even sampling: 4
        // poles give n = 48, or 49 points. NaN distances never compare less, which leaves best_t
        // at t0.
        std::size_t n = 8 * b->poles.size() + 16;
        double nf = static_cast<double>(n);
        double best_t = t0;
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i <= n; ++i) {
            double t = (static_cast<double>(i) * (t1 - t0)) / nf + t0;
            double d = (b->d1(t).point - p).len();
            if (d < best) {
                best = d;
                best_t = t;
            }
        }
        double t = newton_project(p, best_t);
        return clamp_to(t, t0, t1);
    }
    const Traced& tr = *traced();
    double t = newton_project(p, tr.project_start(p));
    // A closed trace may run past its ends, and an empty one has no first or last parameter to
    // clamp to.
    if (tr.closed || tr.ts.empty())
        return t;
    return clamp_to(t, tr.ts.front(), tr.ts.back());
}

// Compares the point sets, not the parameters: opposite line directions or circle normals still
// match. Pairs other than two lines or two circles give false, even when a curve is compared with
// itself.
bool Curve::same(const Curve& other, double tol) const
{
    const auto* la = std::get_if<Line>(&m_shape);
    const auto* lb = std::get_if<Line>(&other.m_shape);
    if (la && lb) {
        // Written as a negated less-than so that a NaN length counts as different.
        if (!(la->d.cross(lb->d).len() < 1e-9))
            return false;
        V3 w = lb->o - la->o;
        return (w - la->d.dot(w) * la->d).len() < tol;
    }
    const auto* ca = std::get_if<Circle>(&m_shape);
    const auto* cb = std::get_if<Circle>(&other.m_shape);
    if (ca && cb)
        return std::fabs(ca->r - cb->r) < tol && (ca->f.origin - cb->f.origin).len() < tol &&
               ca->f.z.cross(cb->f.z).len() < 1e-9;
    return false;
}

// Radii and half axes are carried over unchanged and the line direction is made unit again, so x
// is expected to be free of scaling.
Curve Curve::transformed(const Xform& x) const
{
    return std::visit(
        Overload{
            [&](const Line& l) -> Curve { return Line{x.apply(l.o), x.apply_vec(l.d).unit()}; },
            [&](const Circle& c) -> Curve { return Circle{frame_keep_sense(c.f, x), c.r}; },
            [&](const Ellipse& e) -> Curve { return Ellipse{frame_keep_sense(e.f, x), e.a, e.b}; },
            [&](const Box<BSplineCurve>& b) -> Curve {
                // Moving the poles moves the whole spline, so knots and weights stay and each
                // parameter still names the same moved point.
                BSplineCurve moved = *b;
                for (V3& pole : moved.poles)
                    pole = x.apply(pole);
                return moved;
            },
            [&](const Box<Traced>& tr) -> Curve { return tr->transformed(x); },
        },
        m_shape);
}

// Maps x and y and rebuilds z as their cross product, so the frame stays right-handed even under a
// mirror. Circles and ellipses are evaluated from x and y alone, so their points keep their
// parameters.
Frame frame_keep_sense(const Frame& f, const Xform& x)
{
    V3 nx = x.apply_vec(f.x).unit();
    V3 ny = x.apply_vec(f.y).unit();
    return {x.apply(f.origin), nx, ny, nx.cross(ny).unit()};
}

} // namespace hv::cad::brep::geom
