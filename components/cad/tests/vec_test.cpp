/*
 * Pins the vector, frame and transform arithmetic to exact results, including degenerate input
 * such as zero vectors, NaN and parallel directions. The cases build on each other: unit vectors
 * and perpendiculars feed the frames, and rotations are checked both as matrix entries and through
 * the points they move. Tolerances appear only where rounding makes an exact answer unreasonable
 * to demand.
 */
#include "hv/cad/math/vec.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace hv::cad::math {
namespace {

std::uint64_t bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// For results where the sign of a zero counts. The checks do not stop at the first failure, so
// each wrong component is reported along with the whole vector.
void expect_bits(V3 got, V3 want)
{
    EXPECT_EQ(bits(got.x), bits(want.x)) << got.debug();
    EXPECT_EQ(bits(got.y), bits(want.y)) << got.debug();
    EXPECT_EQ(bits(got.z), bits(want.z)) << got.debug();
}

TEST(V3, DotCrossUnit)
{
    V3 a{1, 2, 3};
    V3 b{4, 5, 6};
    EXPECT_EQ(a.dot(b), 32);
    EXPECT_EQ(a.cross(b), (V3{-3, 6, -3}));
    expect_bits((V3{0, 3, 4}).unit(), V3{0, 0.6, 0.8});
    expect_bits((V3{0, 0, 0}).unit(), V3{0, 0, 0});
    V3 with_nan{std::numeric_limits<double>::quiet_NaN(), 1, 1};
    EXPECT_TRUE(std::isnan(with_nan.unit().x));
    // With a NaN length the vector comes back undivided; dividing would have turned y into NaN as
    // well.
    EXPECT_EQ(with_nan.unit().y, 1);
    // Summed as (x x + y y) + z z: 1e16 + 1 + -1e16 would lose the 1 otherwise kept.
    EXPECT_EQ((V3{1e8, 1, 1e8}).dot(V3{1e8, 1, -1e8}), 0);
}

TEST(V3, AnyPerp)
{
    struct Case {
        V3 a;
        V3 expected;
    };
    // Each expected value is the unit of a cross product with an axis: y for (1, 0, 0), x for the
    // others. For example (0.8, 0.6, 0) x (1, 0, 0) = (0, 0, -0.6), which scales to (0, 0, -1).
    const Case cases[] = {
        {{1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {0, 1, 0}},
        {{0.8, 0.6, 0}, {0, 0, -1}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.debug());
        expect_bits(c.a.any_perp(), c.expected);
    }
}

TEST(V2, AngleZerosAndQuadrants)
{
    struct Case {
        V2 a;
        double expected;
    };
    const Case cases[] = {
        {{0, 0}, 0.0},
        {{-1, 0}, 3.141592653589793},
        {{-1, -0.0}, 3.141592653589793},
        {{1, -0.0}, 0.0},
        {{0, -2}, -1.5707963267948966},
        {{-1, -1}, -2.356194490192345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << ", " << c.a.y);
        EXPECT_EQ(bits(c.a.angle()), bits(c.expected));
    }
    EXPECT_EQ(bits((V2{std::numeric_limits<double>::quiet_NaN(), 1}).angle()), 0x7ff8000000000000u);
}

TEST(Frame, FromNormal)
{
    Frame f = Frame::from_normal({1, 2, 3}, {0, 0, 2}, {1, 0, 0});
    EXPECT_EQ(f, (Frame{{1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    // The x hint is parallel to the normal, so it gives no direction in the plane. The expected x
    // is the any_perp result for (0, 0, 1), and y is z cross x.
    Frame parallel = Frame::from_normal({}, {0, 0, 2}, {0, 0, 5});
    expect_bits(parallel.x, V3{0, 1, 0});
    expect_bits(parallel.y, V3{-1, 0, 0});
    Frame zero = Frame::from_normal({}, {0, 0, 0}, {0, 3, 4});
    expect_bits(zero.z, V3{0, 0, 0});
    expect_bits(zero.x, V3{0, 0.6, 0.8});
    expect_bits(zero.y, V3{0, 0, 0});
    // A tilted normal gives a right-handed orthonormal frame.
    Frame tilted = Frame::from_normal({}, {1, 2, 3}, {1, 0, 0});
    EXPECT_NEAR(tilted.x.dot(tilted.z), 0, 1e-15);
    // The triple product is +1 for a right-handed frame and would be -1 for a left-handed one.
    EXPECT_NEAR(tilted.z.cross(tilted.x).dot(tilted.y), 1, 1e-15);
}

TEST(Xform, RotateQuarterTurn)
{
    Xform r = Xform::rotate({}, {0, 0, 1}, 1.5707963267948966);
    // The matrix is stored row by row, so (1, 0, 0) maps to m[0], m[3], m[6]. The tiny cosine is
    // kept, not snapped to 0.
    EXPECT_EQ(bits(r.m[0]), bits(6.123233995736757e-17));
    EXPECT_EQ(bits(r.m[4]), bits(6.123233995736757e-17));
    EXPECT_EQ(r.m[1], -1);
    EXPECT_EQ(r.m[3], 1);
    EXPECT_EQ(r.m[8], 1);
    expect_bits(r.t, V3{0, 0, 0});
    expect_bits(r.apply({1, 0, 0}), V3{6.123233995736757e-17, 1, 0});
}

TEST(Xform, RotateAboutAnOffsetLineAndWithZeroAxis)
{
    // A half turn about the vertical line through (1, 0, 0) maps the origin to (2, 0, 0).
    Xform r = Xform::rotate({1, 0, 0}, {0, 0, 3}, 3.141592653589793);
    V3 p = r.apply({0, 0, 5});
    EXPECT_NEAR(p.x, 2, 1e-15);
    EXPECT_NEAR(p.y, 0, 1e-15);
    EXPECT_EQ(p.z, 5);
    // Directions ignore the translation, which would otherwise add about 2 to x.
    EXPECT_EQ(r.apply_vec({0, 0, 1}), (V3{0, 0, 1}));

    // With no axis only the cosine is left on the diagonal, so a half turn becomes a reflection
    // through the point: t = 2 - (-1 * 2) = 4.
    Xform z = Xform::rotate({2, 0, 0}, {0, 0, 0}, 3.141592653589793);
    EXPECT_EQ(z.m[0], -1);
    EXPECT_EQ(z.m[1], 0);
    EXPECT_EQ(z.m[8], -1);
    expect_bits(z.t, V3{4, 0, 0});
}

TEST(Xform, ApplyOrder)
{
    Xform xf;
    // Other orders give other answers: cancelling the two large terms first yields 1.5, and
    // starting from t yields 0.
    xf.m[0] = 1e16;
    xf.m[1] = 1;
    xf.m[2] = -1e16;
    xf.t = {0.5, 0, 0};
    // ((1e16 + 1) - 1e16) + 0.5: the 1 is lost in the first sum.
    EXPECT_EQ(xf.apply({1, 1, 1}).x, 0.5);
}

TEST(V3, DebugText)
{
    // The minus on zero must be printed, or a failed expect_bits could show a vector that looks
    // correct.
    EXPECT_EQ((V3{1, 2.5, -0.0}).debug(), "V3 { x: 1, y: 2.5, z: -0 }");
}

} // namespace
} // namespace hv::cad::math
