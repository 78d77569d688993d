// Surfaces of the B-rep: ten kinds with their parameterisation, normal,
// domain, placement, signed distance, projection and comparison, and their JSON
// form: one object whose "type" names the kind, the kind's fields after it.
#pragma once

#include <array>
#include <expected>
#include <string>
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
    Box<Surface> toward = Box<Surface>::make();
    double t0 = 0;
    double t1 = 0;
};
struct Ruled {
    Curve a;
    Curve b;
    double t0 = 0;
    double t1 = 0;
};
HV_JSON_DECLARE_VARIANT(Plane);
HV_JSON_DECLARE_VARIANT(Cylinder);
HV_JSON_DECLARE_VARIANT(Cone);
HV_JSON_DECLARE_VARIANT(Sphere);
HV_JSON_DECLARE_VARIANT(Torus);
HV_JSON_DECLARE_VARIANT(Revolution);
HV_JSON_DECLARE_VARIANT(Extrusion);
HV_JSON_DECLARE_VARIANT(Pipe);
HV_JSON_DECLARE_VARIANT(Ruled);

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

    // The plane of the world frame (what a read starts from).
    Surface() : m_kind(Plane{}) {}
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

    // Writes the surface as one JSON object at the writer's place, as
    // Curve::serialize does. Cannot fail.
    void serialize(json::Writer& w) const;
    // Reads a surface as Curve::deserialize reads a curve.
    static std::expected<Surface, std::string> deserialize(const json::Value& value);

private:
    friend struct SurfaceJson;
    Kind m_kind;
};
HV_JSON_DECLARE(Surface);

// The cross-section frame of a pipe and its derivatives along the spine.
PipeFrame pipe_frame(const Curve& spine, const Surface& toward, V3 c, V3 t, double u);

// f moved by xf; z' = x' cross y', so the result is right-handed.
Frame frame_xf(const Frame& f, const Xform& xf);

} // namespace hv::cad::brep::geom
