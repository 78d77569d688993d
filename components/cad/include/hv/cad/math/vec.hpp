// The value types the CAD kernel computes with: 2D and 3D vectors, placement
// frames and affine maps. Sums and products are formed in a fixed order so the
// results are the same bits on every host. Each has one JSON form (an object of
// its components; read also as an array of them), written in the CAD number style
// (shortest round trip, "1e+16", NaN and the infinities as null; null reads as NaN).
#pragma once

#include <cmath>
#include <expected>
#include <string>

#include "hv/json/forward.hpp"

namespace hv::cad::math {

struct V2 {
    double x = 0;
    double y = 0;

    // Polar angle in (-pi, pi], with the zero and NaN rules of atan2.
    double angle() const;

    // Writes {"x":..,"y":..} at the writer's place (compact, pretty or into a digest,
    // as the writer is set up), numbers in the CAD style. Cannot fail.
    void serialize(json::Writer& w) const;

    friend V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
    friend V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
    friend V2 operator*(V2 a, double k) { return {a.x * k, a.y * k}; }
    friend V2 operator*(double k, V2 a) { return {k * a.x, k * a.y}; }
    friend V2 operator-(V2 a) { return {-a.x, -a.y}; }
};
HV_JSON_DECLARE(V2);

struct V3 {
    double x = 0;
    double y = 0;
    double z = 0;

    double dot(V3 b) const { return (x * b.x + y * b.y) + z * b.z; }
    V3 cross(V3 b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
    double len() const { return std::sqrt(dot(*this)); }
    // This vector divided by its length; a zero or NaN vector comes back unchanged.
    V3 unit() const
    {
        if (!(dot(*this) > 0))
            return *this;
        double l = len();
        return {x / l, y / l, z / l};
    }
    // A unit vector perpendicular to this one (expected to be a unit vector).
    V3 any_perp() const;

    // Debug text: "V3 { x: 1, y: 2.5, z: -0 }".
    std::string debug() const;

    // Writes {"x":..,"y":..,"z":..} as V2::serialize does.
    void serialize(json::Writer& w) const;
    // Reads an object of the three components (any order, unknown keys skipped) or an
    // array of them; the message of the first error otherwise.
    static std::expected<V3, std::string> deserialize(const json::Value& value);

    friend V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
    friend V3 operator*(double k, V3 a) { return {k * a.x, k * a.y, k * a.z}; }
    friend V3 operator/(V3 a, double k) { return {a.x / k, a.y / k, a.z / k}; }
    friend V3 operator-(V3 a) { return {-a.x, -a.y, -a.z}; }
};
HV_JSON_DECLARE(V3);

struct Frame {
    V3 origin;
    V3 x{1, 0, 0};
    V3 y{0, 1, 0};
    V3 z{0, 0, 1};

    // A right-handed frame whose z is the unit normal and whose x is the hint
    // made perpendicular to it (or a fixed perpendicular when the hint is
    // parallel to the normal or zero).
    static Frame from_normal(V3 origin, V3 normal, V3 x_hint);
};
HV_JSON_DECLARE(Frame);

struct Xform {
    // Row by row: m00 m01 m02 m10 m11 m12 m20 m21 m22.
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    V3 t;

    // Rotation by `angle` radians about the line through `point` along `axis`.
    static Xform rotate(V3 point, V3 axis, double angle);

    V3 apply(V3 p) const
    {
        V3 r = apply_vec(p);
        return {r.x + t.x, r.y + t.y, r.z + t.z};
    }
    V3 apply_vec(V3 v) const
    {
        return {(m[0] * v.x + m[1] * v.y) + m[2] * v.z, (m[3] * v.x + m[4] * v.y) + m[5] * v.z,
                (m[6] * v.x + m[7] * v.y) + m[8] * v.z};
    }

    friend bool operator==(const Xform&, const Xform&) = default;
};

} // namespace hv::cad::math
