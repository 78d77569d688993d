// Surfaces of the B-rep: ten kinds with their parameterisation, normal,
// domain, placement, signed distance, projection and comparison.
#pragma once

#include <array>
#include <type_traits>
#include <utility>
#include <variant>

#include "hv/base/box.hpp"
#include "hv/cad/brep/geom/bspline.hpp"
#include "hv/cad/brep/geom/curve.hpp"

namespace hv::cad::brep::geom {

using ::hv::Box;

class Surface;

// A 3x3 matrix row by row.
using Mat3 = std::array<double, 9>;

struct Plane {
    Frame f;
};
struct Cylinder {
    Frame f;
    double r = 0;
};
struct Cone {
    Frame f;
    double r = 0; // radius at height 0
    double a = 0; // half-angle
};
struct Sphere {
    Frame f;
    double r = 0;
};
struct Torus {
    Frame f;
    double major = 0;
    double minor = 0;
};
struct Revolution {
    Frame f;
    Curve curve;
    double t0 = 0;
    double t1 = 0;
};
struct Extrusion {
    Curve curve;
    V3 dir;
    double t0 = 0;
    double t1 = 0;
};
struct Pipe {
    Curve spine;
    double r = 0;
    Box<Surface> toward;
    double t0 = 0;
    double t1 = 0;
};
struct Ruled {
    Curve a;
    Curve b;
    double t0 = 0;
    double t1 = 0;
};

struct Domain {
    double u_lo, u_hi, v_lo, v_hi;
};

struct UV {
    double u;
    double v;
};

struct PipeFrame {
    V3 n, b, dn, db;
};

class Surface {
public:
    using Kind = std::variant<Plane, Cylinder, Cone, Sphere, Torus, Revolution, Extrusion, Pipe,
                              Ruled, Box<BSplineSurface>>;

    template <class K>
        requires std::is_constructible_v<Kind, K&&>
    Surface(K&& kind) : m_kind(std::forward<K>(kind))
    {
    }
    Surface(const Surface&);
    Surface(Surface&&) noexcept;
    Surface& operator=(const Surface&);
    Surface& operator=(Surface&&) noexcept;
    ~Surface();

    const Kind& kind() const { return m_kind; }

    SurfaceD1 d1(double u, double v) const;
    V3 normal(double u, double v) const;
    Domain domain() const;
    Surface transformed(const Xform& xf) const;
    // 1.0 or -1.0: how the signed distance changes sense when this surface is
    // replaced by `after`, its image under xf.
    double sign_after(const Xform& xf, const Surface& after) const;

    double sd(V3 p) const;
    V3 grad(V3 p) const;
    Mat3 hess(V3 p) const;
    UV project(V3 p) const;
    UV refine_projection(V3 p, double u, double v) const;
    bool same(const Surface& other, double tol) const;
    bool revolved_about(V3 c, V3 dir) const;

private:
    Kind m_kind;
};

// The cross-section frame of a pipe and its derivatives along the spine.
PipeFrame pipe_frame(const Curve& spine, const Surface& toward, V3 c, V3 t, double u);

// f moved by xf; z' = x' cross y', so the result is right-handed.
Frame frame_xf(const Frame& f, const Xform& xf);

} // namespace hv::cad::brep::geom
