// Signed distance, its gradient and Hessian, projection and comparison of
// surfaces.
#include <cmath>
#include <limits>

#include "hv/cad/brep/geom/surface.hpp"
#include "hv/cad/brep/geom/traced.hpp"
#include "hv/cad/math/trig.hpp"
#include "clamp.hpp"
#include "overload.hpp"

namespace hv::cad::brep::geom {
namespace {

constexpr int refine_steps = 60;
// Intervals in each direction of the starting grid, so one search evaluates 25 x 25 = 625 points.
constexpr int samples = 24;

// A point in a kind's frame: d = p - o and its components.
struct Local {
    V3 d;
    double dx, dy, dz;
    double rho; // distance from the axis
};

// The components are plain dot products, so the frame's axes must be unit and perpendicular.
Local local(const Frame& f, V3 p)
{
    V3 d = p - f.origin;
    double dx = d.dot(f.x);
    double dy = d.dot(f.y);
    double dz = d.dot(f.z);
    return {d, dx, dy, dz, std::sqrt(dx * dx + dy * dy)};
}

// The unit direction away from the axis, or x on the axis.
V3 away(const Frame& f, const Local& l)
{
    if (l.rho < 1e-300)
        return f.x;
    return (l.dx * f.x + l.dy * f.y) / l.rho;
}

double cone_tan(double a)
{
    math::SinCos h = math::sin_cos(a);
    return h.sin / h.cos;
}

// Removes the part of w along z, which needs z to be unit length.
double distance_to_axis(V3 o, V3 z, V3 q)
{
    V3 w = q - o;
    return (w - w.dot(z) * z).len();
}

// The spine parameter of the point of a pipe nearest p, and the spine there.
struct SpinePoint {
    double u;
    CurveD1 c;
};

// On an open spine the parameter is held to the pipe's range, so a point beyond an end is measured
// from that end. Circles, ellipses and closed traces keep the projected parameter as it is.
SpinePoint spine_point(const Pipe& s, V3 p)
{
    double u = s.spine.project(p);
    const auto& shape = s.spine.shape();
    const Traced* traced = s.spine.traced();
    bool periodic = std::holds_alternative<Circle>(shape) || std::holds_alternative<Ellipse>(shape) ||
                    (traced && traced->closed);
    if (!periodic)
        u = clamp_to(u, s.t0, s.t1);
    return {u, s.spine.d1(u)};
}

// Kinds whose distance and normal come from projecting onto the surface. The visitors in sd and
// grad have no formula for these and would return zero, so a new kind needs either an entry here
// or its own lambda in both.
bool sampled(const Surface::Kind& k)
{
    return std::holds_alternative<Revolution>(k) || std::holds_alternative<Extrusion>(k) ||
           std::holds_alternative<Ruled>(k) || std::holds_alternative<Box<BSplineSurface>>(k);
}

} // namespace

// Positive on the side the normal points to, negative on the other. For the sampled kinds that
// side follows du x dv, and the value is the offset along the normal at the foot point, not the
// full distance when p lies beyond an edge.
double Surface::sd(V3 p) const
{
    if (sampled(m_kind)) {
        UV uv = project(p);
        SurfaceD1 e = d1(uv.u, uv.v);
        return (p - e.point).dot(e.du.cross(e.dv).unit());
    }
    return std::visit(Overload{
                          [&](const Plane& s) { return local(s.f, p).dz; },
                          [&](const Cylinder& s) { return local(s.f, p).rho - s.r; },
                          [&](const Cone& s) {
                              // The radial excess at height zero, tilted onto the cone's normal.
                              // With r = 1 and a = 45 degrees, a point at rho = 3 and dz = 0 gives
                              // 2 x 0.707 = 1.414, the perpendicular distance to the slanted side.
                              Local l = local(s.f, p);
                              math::SinCos h = math::sin_cos(s.a);
                              return (l.rho - s.r) * h.cos - l.dz * h.sin;
                          },
                          [&](const Sphere& s) { return local(s.f, p).d.len() - s.r; },
                          [&](const Torus& s) {
                              // In the half plane through the axis the tube is a circle centred at
                              // rho = major. With major 5 and minor 1, a point at rho = 7, dz = 0
                              // is 2 from that centre and so 1 outside.
                              Local l = local(s.f, p);
                              double a = l.rho - s.major;
                              return std::sqrt(l.dz * l.dz + a * a) - s.minor;
                          },
                          [&](const Pipe& s) { return (spine_point(s, p).c.point - p).len() - s.r; },
                          [&](const auto&) { return 0.0; },
                      },
                      m_kind);
}

// The direction in which sd grows. Where that direction is undefined, as at a sphere's centre, on
// an axis or on a torus's centre circle, a fixed unit vector of the frame or the radial one is
// returned instead of NaN.
V3 Surface::grad(V3 p) const
{
    if (sampled(m_kind)) {
        UV uv = project(p);
        return normal(uv.u, uv.v);
    }
    return std::visit(Overload{
                          [&](const Plane& s) { return s.f.z; },
                          [&](const Cylinder& s) { return away(s.f, local(s.f, p)); },
                          [&](const Cone& s) {
                              math::SinCos h = math::sin_cos(s.a);
                              return h.cos * away(s.f, local(s.f, p)) - h.sin * s.f.z;
                          },
                          [&](const Sphere& s) {
                              V3 d = p - s.f.origin;
                              double len = d.len();
                              return len < 1e-300 ? s.f.z : d / len;
                          },
                          [&](const Torus& s) {
                              Local l = local(s.f, p);
                              V3 radial = away(s.f, l);
                              double a = l.rho - s.major;
                              double w = std::sqrt(l.dz * l.dz + a * a);
                              return w < 1e-300 ? radial : (l.dz * s.f.z + a * radial) / w;
                          },
                          [&](const Pipe& s) { return (p - spine_point(s, p).c.point).unit(); },
                          [&](const auto&) { return V3{}; },
                      },
                      m_kind);
}

// Second derivatives of sd, stored row by row. Plane, sphere and cylinder are exact; the other
// kinds take differences of grad.
Mat3 Surface::hess(V3 p) const
{
    if (std::holds_alternative<Plane>(m_kind))
        return {};
    if (const auto* s = std::get_if<Sphere>(&m_kind)) {
        V3 n = grad(p);
        double delta = std::fmax((p - s->f.origin).len(), 1e-300);
        double nv[3] = {n.x, n.y, n.z};
        Mat3 h;
        // The identity minus n nT, over the distance from the centre: the normal does not change
        // along itself and turns by 1/delta per unit sideways, so 0.25 at a distance of 4.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                h[i * 3 + j] = ((i == j ? 1.0 : 0.0) - nv[i] * nv[j]) / delta;
        return h;
    }
    if (const auto* s = std::get_if<Cylinder>(&m_kind)) {
        V3 n = grad(p);
        double delta = std::fmax(local(s->f, p).rho, 1e-300);
        double nv[3] = {n.x, n.y, n.z};
        double zv[3] = {s->f.z.x, s->f.z.y, s->f.z.z};
        Mat3 h;
        // As for the sphere, but the axis direction is removed too, because moving along a
        // cylinder does not turn its normal.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                h[i * 3 + j] = (((i == j ? 1.0 : 0.0) - zv[i] * zv[j]) - nv[i] * nv[j]) / delta;
        return h;
    }
    // The step follows the size of p so that it is not lost in rounding far from the origin. The
    // loop calls grad six times; for kinds projected through the grid that means 6 x 625 = 3750
    // point evaluations before refinement.
    double step = (p.len() + 1) * 1e-6;
    const V3 axes[3] = {{step, 0, 0}, {0, step, 0}, {0, 0, step}};
    Mat3 h;
    for (int j = 0; j < 3; ++j) {
        V3 plus = grad(p + axes[j]);
        V3 minus = grad(p - axes[j]);
        h[0 * 3 + j] = (plus.x - minus.x) / (2 * step);
        h[1 * 3 + j] = (plus.y - minus.y) / (2 * step);
        h[2 * 3 + j] = (plus.z - minus.z) / (2 * step);
    }
    return h;
}

UV Surface::project(V3 p) const
{
    if (const auto* s = std::get_if<Plane>(&m_kind)) {
        Local l = local(s->f, p);
        return {l.dx, l.dy};
    }
    if (const auto* s = std::get_if<Cylinder>(&m_kind)) {
        Local l = local(s->f, p);
        return {math::atan2(l.dy, l.dx), l.dz};
    }
    // v is a height along the axis, where the radius is r + v t. Minimising (rho - r - v t)^2 +
    // (dz - v)^2 gives this quotient: r = 1, t = 1, rho = 3, dz = 0 yields v = 1, a foot at radius
    // 2 and a distance of 1.414, as sd finds.
    if (const auto* s = std::get_if<Cone>(&m_kind)) {
        Local l = local(s->f, p);
        double t = cone_tan(s->a);
        return {math::atan2(l.dy, l.dx), ((l.rho - s->r) * t + l.dz) / (t * t + 1)};
    }
    if (const auto* s = std::get_if<Sphere>(&m_kind)) {
        Local l = local(s->f, p);
        return {math::atan2(l.dy, l.dx), math::atan2(l.dz, l.rho)};
    }
    if (const auto* s = std::get_if<Torus>(&m_kind)) {
        Local l = local(s->f, p);
        return {math::atan2(l.dy, l.dx), math::atan2(l.dz, l.rho - s->major)};
    }
    // The angle is measured around the spine from the frame's n towards its b, so it must use the
    // same pipe_frame arguments as any code that reads it back.
    if (const auto* s = std::get_if<Pipe>(&m_kind)) {
        SpinePoint sp = spine_point(*s, p);
        PipeFrame pf = pipe_frame(s->spine, *s->toward, sp.c.point, sp.c.d1, sp.u);
        V3 q = p - sp.c.point;
        return {sp.u, math::atan2(q.dot(pf.b), q.dot(pf.n))};
    }
    if (const auto* s = std::get_if<Revolution>(&m_kind)) {
        Local l = local(s->f, p);
        double u = math::atan2(l.dy, l.dx);
        // Turning p back by its own angle brings it to angle zero, where the profile curve is
        // taken to lie, and leaves a projection onto a curve. The clamp applies to the start; the
        // refinement afterwards may leave the range again.
        V3 q = Xform::rotate(s->f.origin, s->f.z, -u).apply(p);
        double v = s->curve.project(q);
        v = clamp_to(v, s->t0, s->t1);
        return refine_projection(p, u, v);
    }
    // The remaining kinds may have several local minima, so the refinement starts from the nearest
    // grid point. On a tie the first one found wins, and if no distance is finite the lower corner
    // stays.
    Domain d = domain();
    UV best{d.u_lo, d.v_lo};
    double best_distance = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= samples; ++i) {
        double u = (i * (d.u_hi - d.u_lo)) / samples + d.u_lo;
        for (int j = 0; j <= samples; ++j) {
            double v = (j * (d.v_hi - d.v_lo)) / samples + d.v_lo;
            double distance = (d1(u, v).point - p).len();
            if (distance < best_distance) {
                best_distance = distance;
                best = {u, v};
            }
        }
    }
    return refine_projection(p, best.u, best.v);
}

// Gauss-Newton: each pass projects the residual onto the tangent plane and solves the 2 x 2 system
// for du and dv by Cramer's rule. It does not clamp to the domain, so callers can get parameters
// outside it.
UV Surface::refine_projection(V3 p, double u, double v) const
{
    double tol = (p.len() + 1) * 1e-15;
    for (int step = 0; step < refine_steps; ++step) {
        SurfaceD1 e = d1(u, v);
        V3 r = p - e.point;
        double a = e.du.dot(e.du);
        double b = e.du.dot(e.dv);
        double c = e.dv.dot(e.dv);
        double g1 = e.du.dot(r);
        double g2 = e.dv.dot(r);
        double det = a * c - b * b;
        // A vanishing or parallel pair of derivatives, as at a pole, leaves the system unsolvable,
        // so the current parameters are returned. The second test is relative to the size of the
        // derivatives.
        if (std::fabs(det) <= 1e-300 ||
            std::fabs(det) <= (std::fabs(a) + std::fabs(b)) * (std::fabs(c) + std::fabs(b)) * 1e-18)
            return {u, v};
        double du = (g1 * c - b * g2) / det;
        double dv = (a * g2 - b * g1) / det;
        u += du;
        v += dv;
        // Convergence is judged by the movement in space, so the differing scales of u and v do
        // not matter.
        if ((du * e.du + dv * e.dv).len() <= tol)
            return {u, v};
    }
    return {u, v};
}

// Compares unbounded shapes and ignores where the parameters start. Kinds without a branch here
// give false, even for equal surfaces, and so does a NaN in a comparison.
bool Surface::same(const Surface& other, double tol) const
{
    const Surface::Kind& k2 = other.m_kind;
    if (const auto* s = std::get_if<Plane>(&m_kind)) {
        const auto* t = std::get_if<Plane>(&k2);
        return t && s->f.z.cross(t->f.z).len() < 1e-9 &&
               std::fabs(s->f.z.dot(t->f.origin - s->f.origin)) < tol;
    }
    if (const auto* s = std::get_if<Cylinder>(&m_kind)) {
        const auto* t = std::get_if<Cylinder>(&k2);
        return t && std::fabs(s->r - t->r) < tol && s->f.z.cross(t->f.z).len() < 1e-9 &&
               distance_to_axis(s->f.origin, s->f.z, t->f.origin) < tol;
    }
    if (const auto* s = std::get_if<Cone>(&m_kind)) {
        const auto* t = std::get_if<Cone>(&k2);
        if (!t || !(s->f.z.cross(t->f.z).len() < 1e-9) ||
            !(distance_to_axis(s->f.origin, s->f.z, t->f.origin) < tol))
            return false;
        // The origin may sit anywhere along the axis, so cones are compared by apex: r = 2 with a
        // tangent of 0.5 puts it 4 back from the origin along z.
        V3 apex = s->f.origin - (s->r / cone_tan(s->a)) * s->f.z;
        V3 apex2 = t->f.origin - (t->r / cone_tan(t->a)) * t->f.z;
        if (!((apex - apex2).len() < tol))
            return false;
        // With opposite axes the same cone widens the other way, so its angle changes sign: 0.3
        // and -0.3 match.
        return s->f.z.dot(t->f.z) > 0 ? std::fabs(s->a - t->a) < 1e-9 : std::fabs(s->a + t->a) < 1e-9;
    }
    if (const auto* s = std::get_if<Sphere>(&m_kind)) {
        const auto* t = std::get_if<Sphere>(&k2);
        return t && std::fabs(s->r - t->r) < tol && (s->f.origin - t->f.origin).len() < tol;
    }
    if (const auto* s = std::get_if<Torus>(&m_kind)) {
        const auto* t = std::get_if<Torus>(&k2);
        return t && std::fabs(s->major - t->major) < tol && std::fabs(s->minor - t->minor) < tol &&
               s->f.z.cross(t->f.z).len() < 1e-9 && (s->f.origin - t->f.origin).len() < tol;
    }
    return false;
}

// Tells whether turning about the line through c along dir maps the surface onto itself; dir must
// be unit. A plane needs just a parallel normal, wherever the line stands, and a sphere just its
// centre on the line.
bool Surface::revolved_about(V3 c, V3 dir) const
{
    auto on_line = [&](V3 o) {
        V3 m = o - c;
        return (m - dir.dot(m) * dir).len() < 1e-7;
    };
    auto parallel = [&](const Frame& f) { return f.z.cross(dir).len() < 1e-9; };
    return std::visit(Overload{
                          [&](const Plane& s) { return parallel(s.f); },
                          [&](const Cylinder& s) { return parallel(s.f) && on_line(s.f.origin); },
                          [&](const Cone& s) { return parallel(s.f) && on_line(s.f.origin); },
                          [&](const Torus& s) { return parallel(s.f) && on_line(s.f.origin); },
                          [&](const Revolution& s) { return parallel(s.f) && on_line(s.f.origin); },
                          [&](const Sphere& s) { return on_line(s.f.origin); },
                          [&](const auto&) { return false; },
                      },
                      m_kind);
}

} // namespace hv::cad::brep::geom
