/*
 * Evaluates a variant of surface shapes at parameters (u, v) and moves them by transforms. The
 * point and both partial derivatives come from d1, and normal is built on top of it. A pipe also
 * needs pipe_frame, which orients its cross-section from the distance, gradient and Hessian of
 * another surface. Moving a surface rebuilds the same kind from moved parts while radii, angles
 * and parameter ranges are copied, so the transform is expected to preserve lengths. Comparing the
 * original with its moved copy, sign_after tells whether signed distances change sign.
 */
#include "hv/cad/brep/geom/surface.hpp"

#include <cmath>
#include <limits>

#include "hv/cad/brep/geom/traced.hpp"
#include "hv/cad/math/trig.hpp"
#include "overload.hpp"

namespace hv::cad::brep::geom {
namespace {

constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

V3 rad(math::SinCos a, const Frame& f)
{
    return a.cos * f.x + a.sin * f.y;
}

// Derivative of rad with respect to the angle, so the two must keep the same x and y convention.
V3 rad_d(math::SinCos a, const Frame& f)
{
    return (-a.sin) * f.x + a.cos * f.y;
}

// Expands along the first row of the row-major 3x3 part. A negative result means the transform
// mirrors, which is what sign_after tests for.
double determinant(const Xform& xf)
{
    const double* m = xf.m;
    return (m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6])) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// Kinds that carry no frame, such as Ruled or Pipe, yield null, so a caller must test the result.
// The pointer refers into the given variant and lives no longer than it does.
const Frame* frame_of(const Surface::Kind& kind)
{
    return std::visit(Overload{
                          [](const Plane& s) -> const Frame* { return &s.f; },
                          [](const Cylinder& s) -> const Frame* { return &s.f; },
                          [](const Cone& s) -> const Frame* { return &s.f; },
                          [](const Sphere& s) -> const Frame* { return &s.f; },
                          [](const Torus& s) -> const Frame* { return &s.f; },
                          [](const Revolution& s) -> const Frame* { return &s.f; },
                          [](const auto&) -> const Frame* { return nullptr; },
                      },
                      kind);
}

} // namespace

Surface::Surface(const Surface&) = default;
Surface::Surface(Surface&&) noexcept = default;
Surface& Surface::operator=(const Surface&) = default;
Surface& Surface::operator=(Surface&&) noexcept = default;
Surface::~Surface() = default;

SurfaceD1 Surface::d1(double u, double v) const
{
    return std::visit(
        Overload{
            [&](const Plane& s) -> SurfaceD1 {
                return {(s.f.origin + u * s.f.x) + v * s.f.y, s.f.x, s.f.y};
            },
            [&](const Cylinder& s) -> SurfaceD1 {
                math::SinCos a = math::sin_cos(u);
                return {(s.f.origin + s.r * rad(a, s.f)) + v * s.f.z, s.r * rad_d(a, s.f), s.f.z};
            },
            [&](const Cone& s) -> SurfaceD1 {
                math::SinCos a = math::sin_cos(u);
                math::SinCos half = math::sin_cos(s.a);
                double tan = half.sin / half.cos;
                // Here v runs along the axis, not along the slanted side. With radius 2,
                // half-angle 45 degrees and v = 3, rho is 3 * 1 + 2 = 5.
                double rho = v * tan + s.r;
                V3 r = rad(a, s.f);
                return {(s.f.origin + rho * r) + v * s.f.z, rho * rad_d(a, s.f), tan * r + s.f.z};
            },
            [&](const Sphere& s) -> SurfaceD1 {
                math::SinCos a = math::sin_cos(u);
                math::SinCos b = math::sin_cos(v);
                V3 r = rad(a, s.f);
                // The parameter v is a latitude, so the u derivative shrinks to zero towards the
                // poles and du and dv no longer span a tangent plane there.
                return {(s.f.origin + (s.r * b.cos) * r) + (s.r * b.sin) * s.f.z,
                        (s.r * b.cos) * rad_d(a, s.f),
                        (-s.r * b.sin) * r + (s.r * b.cos) * s.f.z};
            },
            [&](const Torus& s) -> SurfaceD1 {
                math::SinCos a = math::sin_cos(u);
                math::SinCos b = math::sin_cos(v);
                V3 r = rad(a, s.f);
                double ring = s.major + s.minor * b.cos;
                return {(s.f.origin + ring * r) + (s.minor * b.sin) * s.f.z, ring * rad_d(a, s.f),
                        (-s.minor * b.sin) * r + (s.minor * b.cos) * s.f.z};
            },
            [&](const Revolution& s) -> SurfaceD1 {
                CurveD1 c = s.curve.d1(v);
                // The profile is evaluated first and then turned about the axis by u. The u
                // derivative is the axis crossed with the arm from the origin; any origin on the
                // axis gives the same value, because the difference is parallel to the axis.
                Xform r = Xform::rotate(s.f.origin, s.f.z, u);
                V3 p = r.apply(c.point);
                return {p, s.f.z.cross(p - s.f.origin), r.apply_vec(c.d1)};
            },
            [&](const Extrusion& s) -> SurfaceD1 {
                CurveD1 c = s.curve.d1(u);
                return {c.point + v * s.dir, c.d1, s.dir};
            },
            [&](const Pipe& s) -> SurfaceD1 {
                CurveD1 c = s.spine.d1(u);
                // The cross-section circle lies in the plane of n and b, which turn as u advances.
                // That is why the u derivative adds the terms in dn and db to the spine's own
                // derivative.
                PipeFrame pf = pipe_frame(s.spine, *s.toward, c.point, c.d1, u);
                math::SinCos b = math::sin_cos(v);
                return {c.point + s.r * (b.cos * pf.n + b.sin * pf.b),
                        c.d1 + s.r * (b.cos * pf.dn + b.sin * pf.db),
                        s.r * ((-b.sin) * pf.n + b.cos * pf.b)};
            },
            [&](const Ruled& s) -> SurfaceD1 {
                CurveD1 a = s.a.d1(u);
                CurveD1 b = s.b.d1(u);
                V3 chord = b.point - a.point;
                return {a.point + v * chord, a.d1 + v * (b.d1 - a.d1), chord};
            },
            [&](const Box<BSplineSurface>& s) { return s->d1(u, v); },
        },
        m_kind);
}

// Direction follows du x dv: on a cylinder with a right-handed frame it points away from the axis.
V3 Surface::normal(double u, double v) const
{
    SurfaceD1 e = d1(u, v);
    return e.du.cross(e.dv).unit();
}

Domain Surface::domain() const
{
    return std::visit(
        Overload{
            [](const Sphere&) -> Domain { return {-pi, pi, -pi / 2, pi / 2}; },
            [](const Torus&) -> Domain { return {-pi, pi, -pi, pi}; },
            [](const Revolution& s) -> Domain { return {0, two_pi, s.t0, s.t1}; },
            [](const Extrusion& s) -> Domain { return {s.t0, s.t1, -1, 1}; },
            [](const Pipe& s) -> Domain { return {s.t0, s.t1, -pi, pi}; },
            [](const Ruled& s) -> Domain { return {s.t0, s.t1, 0, 1}; },
            [](const Box<BSplineSurface>& s) -> Domain {
                // The knot lookups below need valid sizes and degrees, so a malformed spline
                // reports NaN bounds instead of indexing its knots.
                if (!s->well_formed())
                    return {nan, nan, nan, nan};
                // The usable range leaves out as many knots at each end as the degree. For degree
                // 2 and knots 0 0 0 1 1 1 it runs from index 2 to index 6 - 1 - 2 = 3, that is
                // from 0 to 1.
                return {s->ku[s->du], s->ku[s->ku.size() - 1 - s->du], s->kv[s->dv],
                        s->kv[s->kv.size() - 1 - s->dv]};
            },
            [](const auto&) -> Domain { return {-pi, pi, -1, 1}; },
        },
        m_kind);
}

// Gives the pipe's cross-section axes at spine point c with derivative t, plus their derivatives
// in u.
PipeFrame pipe_frame(const Curve& spine, const Surface& toward, V3 c, V3 t, double u)
{
    V3 g = toward.grad(c);
    // The gradient points towards growing distance, so it is reversed on the positive side. From
    // either side w then points towards the surface.
    double sigma = toward.sd(c) > 0 ? -1.0 : 1.0;
    V3 w = sigma * g;
    Mat3 h = toward.hess(c);
    V3 acc = spine.d2(u);
    // Keeps the divisions below finite when the spine derivative is zero.
    double l = std::fmax(t.len(), 1e-300);
    V3 th = t / l;
    // Removing the part of w along the spine keeps n perpendicular to the tangent, so n and b span
    // the plane across the spine.
    V3 n = (w - w.dot(th) * th).unit();
    V3 b = th.cross(n);
    // By the chain rule, the Hessian times t is the rate at which the gradient changes along the
    // spine.
    V3 ht{(h[0] * t.x + h[1] * t.y) + h[2] * t.z, (h[3] * t.x + h[4] * t.y) + h[5] * t.z,
          (h[6] * t.x + h[7] * t.y) + h[8] * t.z};
    V3 dn = sigma * ht;
    // Derivative of the unit tangent: the acceleration without its tangential part, divided by the
    // speed.
    V3 dth = (acc - th.dot(acc) * th) / l;
    V3 db = dth.cross(n) + th.cross(dn);
    return {n, b, dn, db};
}

Frame frame_xf(const Frame& f, const Xform& xf)
{
    return frame_keep_sense(f, xf);
}

Surface Surface::transformed(const Xform& xf) const
{
    return std::visit(
        Overload{
            [&](const Plane& s) -> Surface { return Plane{frame_xf(s.f, xf)}; },
            [&](const Cylinder& s) -> Surface { return Cylinder{frame_xf(s.f, xf), s.r}; },
            [&](const Cone& s) -> Surface {
                Frame f = frame_xf(s.f, xf);
                // The cone's radius grows along z, so its axis must follow the mapped axis or the
                // cone would open the other way. Negating y together with z keeps the handedness
                // of the frame.
                V3 mz = xf.apply_vec(s.f.z).unit();
                if (f.z.dot(mz) < 0)
                    f = {f.origin, f.x, -f.y, mz};
                return Cone{f, s.r, s.a};
            },
            [&](const Sphere& s) -> Surface { return Sphere{frame_xf(s.f, xf), s.r}; },
            [&](const Torus& s) -> Surface { return Torus{frame_xf(s.f, xf), s.major, s.minor}; },
            [&](const Revolution& s) -> Surface {
                return Revolution{frame_xf(s.f, xf), s.curve.transformed(xf), s.t0, s.t1};
            },
            [&](const Extrusion& s) -> Surface {
                return Extrusion{s.curve.transformed(xf), xf.apply_vec(s.dir).unit(), s.t0, s.t1};
            },
            [&](const Pipe& s) -> Surface {
                return Pipe{s.spine.transformed(xf), s.r, Box<Surface>(s.toward->transformed(xf)), s.t0,
                            s.t1};
            },
            [&](const Ruled& s) -> Surface {
                return Ruled{s.a.transformed(xf), s.b.transformed(xf), s.t0, s.t1};
            },
            [&](const Box<BSplineSurface>& s) -> Surface {
                BSplineSurface moved = *s;
                // Moving the poles is enough, because an affine map of the control points maps the
                // whole spline; knots and degrees stay as they are.
                for (auto& row : moved.poles)
                    for (V3& pole : row)
                        pole = xf.apply(pole);
                return moved;
            },
        },
        m_kind);
}

// Returns the factor for an offset measured against this surface so that it describes the same
// place relative to the moved copy.
double Surface::sign_after(const Xform& xf, const Surface& after) const
{
    if (const auto* plane = std::get_if<Plane>(&m_kind)) {
        const Frame* moved = frame_of(after.m_kind);
        V3 z_after = moved ? moved->z : plane->f.z;
        // If a mirror maps the normal (0,0,1) to (0,0,-1) while the new frame keeps z = (0,0,1),
        // the dot product is -1 and the sign flips.
        return xf.apply_vec(plane->f.z).dot(z_after) < 0 ? -1.0 : 1.0;
    }
    // A mirror reverses du x dv, so these kinds change sign with the determinant. The kinds not
    // tested here keep +1 even under a mirror.
    if (std::holds_alternative<Revolution>(m_kind) || std::holds_alternative<Extrusion>(m_kind) ||
        std::holds_alternative<Ruled>(m_kind) || std::holds_alternative<Box<BSplineSurface>>(m_kind))
        return determinant(xf) < 0 ? -1.0 : 1.0;
    return 1.0;
}

} // namespace hv::cad::brep::geom
