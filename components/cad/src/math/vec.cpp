/*
 * Implements vector angles, perpendiculars and debug text, and builds orthonormal frames and
 * rotations. Frames fall back on the same perpendicular choice that any_perp exposes.
 */
#include "hv/cad/math/vec.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "hv/cad/math/trig.hpp"

namespace hv::cad::math {
namespace {

// Crosses with the y axis when a leans strongly along x, otherwise with the x axis, so that for a
// unit vector the product stays well away from zero.
V3 perpendicular_axis(V3 a)
{
    // The negated test sends a NaN x to the y axis.
    V3 h = !(std::fabs(a.x) < 0.9) ? V3{0, 1, 0} : V3{1, 0, 0};
    return a.cross(h).unit();
}

void append_shortest(std::string& out, double v)
{
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    out.append(buffer, end);
}

} // namespace

double V2::angle() const
{
    return atan2(y, x);
}

V3 V3::any_perp() const
{
    return perpendicular_axis(*this);
}

std::string V3::debug() const
{
    std::string out = "V3 { x: ";
    append_shortest(out, x);
    out += ", y: ";
    append_shortest(out, y);
    out += ", z: ";
    append_shortest(out, z);
    out += " }";
    return out;
}

Frame Frame::from_normal(V3 origin, V3 normal, V3 x_hint)
{
    V3 z = normal.unit();
    double d = z.dot(x_hint);
    V3 p{x_hint.x - z.x * d, x_hint.y - z.y * d, x_hint.z - z.z * d};
    // A hint parallel to the normal leaves nothing after the projection, so another perpendicular
    // is chosen.
    if (p.len() < 1e-9)
        p = perpendicular_axis(z);
    V3 x = p.unit();
    // This order makes the frame right-handed: z = (0,0,1) and x = (1,0,0) give y = (0,1,0).
    V3 y = z.cross(x).unit();
    return {origin, x, y, z};
}

Xform Xform::rotate(V3 point, V3 axis, double angle)
{
    auto [s, c] = sin_cos(angle);
    double k = 1.0 - c;
    V3 u = axis.unit();
    Xform xf;
    xf.m[0] = (k * u.x) * u.x + c;
    xf.m[1] = (k * u.x) * u.y - s * u.z;
    xf.m[2] = (k * u.x) * u.z + s * u.y;
    xf.m[3] = (k * u.x) * u.y + s * u.z;
    xf.m[4] = (k * u.y) * u.y + c;
    xf.m[5] = (k * u.y) * u.z - s * u.x;
    xf.m[6] = (k * u.x) * u.z - s * u.y;
    xf.m[7] = (k * u.y) * u.z + s * u.x;
    xf.m[8] = c + (k * u.z) * u.z;
    // Needs the finished matrix. The translation keeps point fixed: turning (1,0,0) by 90 degrees
    // about z gives (0,1,0), so t is (1,-1,0).
    V3 mp = xf.apply_vec(point);
    xf.t = point - mp;
    return xf;
}

} // namespace hv::cad::math
