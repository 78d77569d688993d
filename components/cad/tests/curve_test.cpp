/*
 * Checks evaluation, projection, comparison, transformation and copying of the Curve variant.
 * Exact expectations are used where the arithmetic allows them, and tolerances where trigonometry
 * or iteration is involved. The closing property test runs one sequence over five kinds of curve:
 * it evaluates a point, compares the derivative with central differences, projects the point back,
 * and evaluates the moved curve at the same parameter.
 */
#include "hv/cad/brep/geom/curve.hpp"

#include <gtest/gtest.h>

#include "geom_testing.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

#include "hv/cad/brep/geom/traced.hpp"

namespace hv::cad::brep::geom {
namespace {

using testing::expect_near;

constexpr double pi = 3.141592653589793;
const Frame world{};

TEST(Curve, AnalyticEvaluation)
{
    Curve line = Line{{1, 2, 3}, {0, 1, 0}};
    EXPECT_EQ(line.d1(-4).point, (V3{1, -2, 3}));
    EXPECT_EQ(line.d2(7), (V3{0, 0, 0}));

    Curve circle = Circle{world, 2};
    CurveD1 c = circle.d1(pi / 2);
    expect_near(c.point, V3{0, 2, 0}, 1e-15);
    expect_near(c.d1, V3{-2, 0, 0}, 1e-15);
    // The second derivative of a circle points from the curve to the centre with length r.
    EXPECT_EQ(circle.d2(0), (V3{-2, 0, 0}));

    Curve ellipse = Ellipse{world, 3, 1};
    expect_near(ellipse.d1(pi).point, V3{-3, 0, 0}, 1e-15);
    expect_near(ellipse.d1(pi / 2).d1, V3{-3, 0, 0}, 1e-15);
}

TEST(Curve, ProjectionByVariant)
{
    Curve circle = Circle{world, 1};
    // The point lies on the seam, where the angle could be pi or -pi; the positive one is
    // required, to the last bit.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(circle.project({-2, 0, 0})), std::bit_cast<std::uint64_t>(pi));
    // From the centre, or anywhere on the axis, all points of the circle are equally near, and the
    // answer is fixed at 0.
    EXPECT_EQ(circle.project({0, 0, 0}), 0.0);
    EXPECT_EQ(circle.project({0, 0, 5}), 0.0);

    Curve line = Line{{0, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(line.project({-7, 3, 0}), -7);
    EXPECT_EQ(line.project({1e6, 3, 0}), 1e6);

    Curve ellipse = Ellipse{world, 3, 1};
    // At the nearest point the offset to the target is perpendicular to the tangent, so the test
    // checks that condition instead of a known parameter.
    double t = ellipse.project({2, 2, 0});
    CurveD1 e = ellipse.d1(t);
    EXPECT_NEAR((e.point - V3{2, 2, 0}).dot(e.d1), 0, 1e-12);

    BSplineCurve spline{3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}}, std::nullopt};
    Curve b = spline;
    // The spline is bounded, so targets beyond its ends give the end parameters 1 and 0, whereas
    // the line above returns any value.
    EXPECT_EQ(b.project({10, 0, 0}), 1);
    EXPECT_EQ(b.project({-10, 0, 0}), 0);
    double mid = b.project(spline.d1(0.3).point);
    EXPECT_NEAR(mid, 0.3, 1e-9);
}

TEST(Curve, NewtonProjectKeepsAStartWithoutCurvature)
{
    // Both poles coincide, so the first and second derivatives vanish and a Newton step would be
    // 0/0. The start value must come back unchanged.
    BSplineCurve flat{1, {0, 0, 1, 1}, {{0, 0, 0}, {0, 0, 0}}, std::nullopt};
    EXPECT_EQ(Curve(flat).newton_project({1, 1, 1}, 0.25), 0.25);
}

TEST(Curve, Same)
{
    struct Case {
        Curve a;
        Curve b;
        bool same;
    };
    // Turning y and z together keeps the frame right-handed. The circle covers the same points in
    // the opposite sense.
    Frame flipped{{}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    // Lines match whatever their base point and sense, provided they lie on each other; the second
    // pair is 1 apart against a tolerance of 0.5. Two equal ellipses are expected to give false,
    // so a false answer does not prove that the curves differ.
    const Case cases[] = {
        {Line{{0, 0, 0}, {1, 0, 0}}, Line{{5, 0, 0}, {-1, 0, 0}}, true},
        {Line{{0, 0, 0}, {1, 0, 0}}, Line{{5, 1, 0}, {1, 0, 0}}, false},
        {Circle{world, 1}, Circle{flipped, 1}, true},
        {Circle{world, 1}, Circle{world, 1.5}, false},
        {Circle{world, 1}, Line{{0, 0, 0}, {1, 0, 0}}, false},
        {Ellipse{world, 2, 1}, Ellipse{world, 2, 1}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].a.same(cases[i].b, 0.5), cases[i].same);
    }
    // Radii differing by exactly the tolerance are not the same.
    EXPECT_FALSE(Curve(Circle{world, 1}).same(Circle{world, 1.5}, 0.5));
}

TEST(Curve, MirrorKeepsRadiusAndStaysRightHanded)
{
    Xform mirror;
    // This entry flips z, so the centre goes from z = 3 to -3 + 4 = 1. The mirrored z axis would
    // be (0, 0, -1) and leave the frame left-handed; the expected axis is x cross y instead.
    mirror.m[8] = -1;
    mirror.t = {0, 0, 4};
    Curve moved = Curve(Circle{{{1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2}).transformed(mirror);
    const Circle& c = std::get<Circle>(moved.shape());
    EXPECT_EQ(c.r, 2);
    EXPECT_EQ(c.f.origin, (V3{1, 2, 1}));
    EXPECT_EQ(c.f.z, (V3{0, 0, 1}));
    EXPECT_EQ(c.f.x.cross(c.f.y), c.f.z);

    Xform scale;
    // The direction becomes (3, 0, 0) and must be brought back to unit length, so that the line's
    // parameter still measures distance. The base point keeps the scaling.
    scale.m[0] = 3;
    Curve line = Curve(Line{{1, 0, 0}, {1, 0, 0}}).transformed(scale);
    EXPECT_EQ(std::get<Line>(line.shape()).d, (V3{1, 0, 0}));
    EXPECT_EQ(std::get<Line>(line.shape()).o, (V3{3, 0, 0}));
}

TEST(Curve, CopiesAreDeep)
{
    BSplineCurve spline{1, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}}, std::nullopt};
    Curve a = spline;
    Curve b = a;
    // Two addresses with equal contents show that the copy owns its own spline.
    ASSERT_NE(a.bspline(), b.bspline());
    EXPECT_EQ(*a.bspline(), *b.bspline());
}

TEST(CurveProperties, DerivativesProjectionAndRigidMotions)
{
    Frame tilted = Frame::from_normal({1, -2, 3}, {0.3, 0.4, 1}, {1, 0, 0});
    BSplineCurve spline{3, {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1},
                        {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 2}, {4, 1, 1}, {5, 0, 0}},
                        std::vector<double>{1, 0.8, 1.3, 1, 0.9, 1}};
    // A sphere of radius 5 cut by the plane z = 4 gives a circle of radius 3, since 25 - 16 = 9.
    // The points pushed below lie on it.
    Inter k{Sphere{world, 5}, 0, Plane{Frame::from_normal({0, 0, 4}, {0, 0, 1}, {1, 0, 0})}, 0};
    Traced ring{k, {}, {}, true};
    // The last of the 33 points repeats the first at parameter 2 pi, which closes the ring.
    for (int i = 0; i <= 32; ++i) {
        double a = i * 6.283185307179586 / 32;
        ring.pts.push_back({3 * std::cos(a), 3 * std::sin(a), 4});
        ring.ts.push_back(a);
    }
    struct Case {
        const char* name;
        Curve c;
        double lo, hi;
        double tol; // on the projected point, relative to a size of 5
    };
    const Case cases[] = {
        {"line", Line{{1, 2, 3}, V3{1, 1, 1}.unit()}, -5, 5, 1e-9},
        {"circle", Circle{tilted, 2}, -3, 3, 1e-9},
        {"ellipse", Ellipse{tilted, 3, 1}, -3, 3, 1e-9},
        {"b_spline", spline, 0, 1, 1e-7},
        {"traced", ring, 0.1, 6.1, 1e-7},
    };
    Xform rigid = Xform::rotate({1, 1, 0}, {0.2, 0.5, 1}, 0.9);
    rigid.t = rigid.t + V3{3, 0, -1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Curve moved = c.c.transformed(rigid);
        // Samples 1 to 7 of 8 leave out both ends of the range, so the difference step stays
        // inside it.
        for (int i = 1; i < 8; ++i) {
            double t = c.lo + (c.hi - c.lo) * i / 8;
            CurveD1 e = c.c.d1(t);
            double h = 1e-6;
            V3 fd = (c.c.d1(t + h).point - c.c.d1(t - h).point) / (2 * h);
            expect_near(e.d1, fd, 1e-5 * (e.d1.len() + 1));
            // Points are compared, not parameters, so a different parameter for the same point is
            // accepted.
            V3 back = c.c.d1(c.c.project(e.point)).point;
            EXPECT_LT((back - e.point).len(), c.tol * 5);
            // A rigid motion must keep the parametrisation: the moved curve at t is the moved
            // point at t.
            expect_near(moved.d1(t).point, rigid.apply(e.point), 1e-9);
        }
    }
}

} // namespace
} // namespace hv::cad::brep::geom
