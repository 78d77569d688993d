/*
 * Evaluates curves that are defined by conditions on surfaces and other curves instead of by a
 * formula. A sampled polyline, pts with parameters ts, serves as a guide: it fixes which point
 * belongs to a parameter and starts the Newton iteration for Inter and Chord. Foot is computed
 * from its spine and surface without the guide. A point can be turned back into an approximate
 * parameter with project_start, and transformed moves the definition and the samples together so
 * that parameters keep their meaning.
 */
#include "hv/cad/brep/geom/traced.hpp"

#include <cmath>
#include <limits>

#include "hv/cad/brep/num/quadrature.hpp"
#include "clamp.hpp"
#include "overload.hpp"

namespace hv::cad::brep::geom {
namespace {

constexpr int newton_steps = 40;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr CurveD1 nowhere{{nan, nan, nan}, {nan, nan, nan}};

V3 times(const Mat3& h, V3 v)
{
    return {(h[0] * v.x + h[1] * v.y) + h[2] * v.z, (h[3] * v.x + h[4] * v.y) + h[5] * v.z,
            (h[6] * v.x + h[7] * v.y) + h[8] * v.z};
}

// Selects the kinds whose foot point eval_foot takes directly from distance, gradient and Hessian;
// the others go through a projection.
bool closed_form(const Surface& s)
{
    const auto& k = s.kind();
    return !(std::holds_alternative<Revolution>(k) || std::holds_alternative<Extrusion>(k) ||
             std::holds_alternative<Ruled>(k) || std::holds_alternative<Box<BSplineSurface>>(k));
}

CurveD1 eval_inter(const Traced& tr, const Inter& k, double t)
{
    CurveD1 g = tr.guide(t);
    V3 dir = g.d1.unit();
    // Convergence is relative to the distance from the origin: a guide point at length 9 gives
    // 1e-14. The added 1 keeps the tolerance above zero at the origin.
    double tol = (g.point.len() + 1) * 1e-15;
    V3 p = g.point;
    for (int i = 0; i < newton_steps; ++i) {
        double fa = k.a.sd(p);
        V3 ga = k.a.grad(p);
        double fb = k.b.sd(p);
        V3 gb = k.b.grad(p);
        // Two rows put p at offsets oa and ob from the surfaces. The third holds it in the plane
        // through the guide point across the guide direction, which picks one point of the curve
        // for each t.
        auto x = num::solve3v({ga, gb, dir}, {-(fa - k.oa), -(fb - k.ob), -(p - g.point).dot(dir)});
        // A singular system ends the iteration, and the point reached so far is used.
        if (!x)
            break;
        p = p + *x;
        if (x->len() <= tol)
            break;
    }
    V3 c = k.a.grad(p).cross(k.b.grad(p));
    double along = c.dot(dir);
    // Where the surfaces touch tangentially the cross product vanishes, so the derivative is
    // returned as zero. The negated test catches NaN as well.
    if (!(std::fabs(along) > 1e-300))
        return {p, {}};
    // The tangent is scaled so that its component along the guide equals the guide's speed, which
    // also fixes its direction.
    return {p, c * (g.d1.dot(dir) / along)};
}

CurveD1 eval_foot(const Foot& k, double t)
{
    CurveD1 c = k.spine.d1(t);
    if (closed_form(k.s)) {
        double f = k.s.sd(c.point);
        V3 g = k.s.grad(c.point);
        Mat3 h = k.s.hess(c.point);
        // With a unit gradient, c - f * g is the foot point, and the second expression is its
        // derivative by the product rule. At distance 3 above a plane the point moves back 3 along
        // the normal.
        return {c.point - f * g, (c.d1 - g.dot(c.d1) * g) - f * times(h, c.d1)};
    }
    UV uv = k.s.project(c.point);
    V3 point = k.s.d1(uv.u, uv.v).point;
    double h = (c.point.len() + 1) * 1e-6;
    // Central difference for the derivative. Both refinements start from the uv already found,
    // which keeps them near the same foot point.
    UV plus = k.s.refine_projection(c.point + h * c.d1, uv.u, uv.v);
    UV minus = k.s.refine_projection(c.point - h * c.d1, uv.u, uv.v);
    return {point, (k.s.d1(plus.u, plus.v).point - k.s.d1(minus.u, minus.v).point) / (2 * h)};
}

CurveD1 eval_chord(const Traced& tr, const Chord& k, double t)
{
    CurveD1 b = k.base.d1(t);
    V3 b2 = k.base.d2(t);
    double tol = (b.point.len() + 1) * 1e-15;
    V3 p = tr.guide(t).point;
    for (int i = 0; i < newton_steps; ++i) {
        double fs = k.s.sd(p);
        V3 d = p - b.point;
        // The rows ask for p on the surface, at distance k.d from the base point, and in the plane
        // across the base tangent.
        auto x = num::solve3v({k.s.grad(p), 2.0 * d, b.d1},
                              {-fs, -(d.dot(d) - k.d * k.d), -b.d1.dot(d)});
        if (!x)
            break;
        p = p + *x;
        if (x->len() <= tol)
            break;
    }
    V3 d = p - b.point;
    // Differentiating the same three conditions in t gives this system; the common factor 2 of the
    // distance row cancels. If it is singular, the base derivative stands in.
    auto tangent = num::solve3v({k.s.grad(p), d, b.d1}, {0, d.dot(b.d1), b.d1.dot(b.d1) - d.dot(b2)});
    return {p, tangent ? *tangent : b.d1};
}

} // namespace

bool Traced::well_formed() const
{
    if (pts.size() != ts.size())
        return false;
    // Foot works without samples, while the other shapes need at least one guide segment.
    return std::holds_alternative<Foot>(kind.shape) || pts.size() >= 2;
}

CurveD1 Traced::guide(double t) const
{
    std::size_t n = pts.size();
    if (n < 2 || ts.size() != n)
        return nowhere;
    double t0 = ts.front();
    double t1 = ts.back();
    if (closed && t1 > t0) {
        // Wraps t into one period. For a range 0 to 10 and t = -3, fmod gives -3 and the
        // correction makes it 7.
        double r = std::fmod(t - t0, t1 - t0);
        if (r < 0)
            r += std::fabs(t1 - t0);
        t = r + t0;
    }
    std::size_t k;
    // Outside the range the first or last segment is used, and since s is not clamped the guide is
    // extended in a straight line.
    if (t <= t0)
        k = 0;
    else if (t >= ts[n - 1])
        k = n - 2;
    else if (n < 3)
        k = 0;
    else {
        // Relies on ascending ts and keeps ts[lo] <= t < ts[hi] until the two are neighbours.
        std::size_t lo = 0;
        std::size_t hi = n - 1;
        while (hi - lo > 1) {
            std::size_t mid = (lo + hi) / 2;
            if (t >= ts[mid])
                lo = mid;
            else
                hi = mid;
        }
        k = lo;
    }
    V3 a = pts[k];
    V3 b = pts[k + 1];
    double dt = ts[k + 1] - ts[k];
    // Repeated parameters would divide by zero, so the segment's first point and unit direction
    // are returned.
    if (dt <= 0)
        return {a, (b - a).unit()};
    double s = (t - ts[k]) / dt;
    return {{a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z)}, (b - a) / dt};
}

CurveD1 Traced::d1(double t) const
{
    if (!well_formed())
        return nowhere;
    return std::visit(Overload{
                          [&](const Inter& k) { return eval_inter(*this, k, t); },
                          [&](const Foot& k) { return eval_foot(k, t); },
                          [&](const Chord& k) { return eval_chord(*this, k, t); },
                      },
                      kind.shape);
}

// Finds the parameter of the nearest guide point, which approximates the one on the exact curve.
// Malformed or empty samples give NaN.
double Traced::project_start(V3 p) const
{
    if (!well_formed() || ts.empty())
        return nan;
    std::size_t n = pts.size();
    if (n >= 2) {
        double start = ts.front();
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t k = 1; k < n; ++k) {
            V3 a = pts[k - 1];
            V3 u = pts[k] - a;
            double uu = u.dot(u);
            // A zero-length segment counts as its first point. For a segment from (0,0,0) to
            // (10,0,0) with parameters 2 to 4, the point (5,1,0) gives s = 0.5 and parameter 3.
            double s = uu <= 0 ? 0.0 : clamp_to((p - a).dot(u) / uu, 0.0, 1.0);
            double distance = ((a + s * u) - p).len();
            if (distance < best) {
                best = distance;
                start = ts[k - 1] + s * (ts[k] - ts[k - 1]);
            }
        }
        return start;
    }
    double t0 = ts.front();
    double t1 = ts.back();
    double start = t0;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= 256; ++i) {
        double t = t0 + (i * (t1 - t0)) / 256;
        double distance = (d1(t).point - p).len();
        if (distance < best) {
            best = distance;
            start = t;
        }
    }
    return start;
}

Traced Traced::transformed(const Xform& x) const
{
    TraceKind moved = std::visit(
        Overload{
            [&](const Inter& k) -> TraceKind {
                Surface a = k.a.transformed(x);
                Surface b = k.b.transformed(x);
                // Offsets are signed distances, so they must flip when the moved surface measures
                // with the opposite sign. This needs the moved surface before it is handed over
                // below.
                double oa = k.oa * k.a.sign_after(x, a);
                double ob = k.ob * k.b.sign_after(x, b);
                return Inter{std::move(a), oa, std::move(b), ob};
            },
            [&](const Foot& k) -> TraceKind { return Foot{k.spine.transformed(x), k.s.transformed(x)}; },
            [&](const Chord& k) -> TraceKind {
                return Chord{k.base.transformed(x), k.s.transformed(x), k.d};
            },
        },
        kind.shape);
    Traced out{std::move(moved), {}, ts, closed};
    out.pts.reserve(pts.size());
    for (V3 p : pts)
        out.pts.push_back(x.apply(p));
    return out;
}

} // namespace hv::cad::brep::geom
