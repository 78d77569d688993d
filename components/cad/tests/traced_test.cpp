/*
 * Tests curves that are defined by a condition on surfaces and carry a rough polyline as a guide.
 * The guide supplies a starting point, a direction and a speed for a parameter, and d1 then
 * converges from there to the exact curve. The test data keeps the polyline visibly off the true
 * curve, so a result that merely repeated the guide would fail. Other tests cover transformation
 * by a mirror and records whose points and parameters do not fit together.
 */
#include "hv/cad/brep/geom/traced.hpp"

#include <gtest/gtest.h>

#include "geom_testing.hpp"

#include <cmath>

namespace hv::cad::brep::geom {
namespace {

using testing::expect_near;

const Frame world{};

Frame plane_frame(V3 origin, V3 normal)
{
    return Frame::from_normal(origin, normal, {1, 0, 0});
}

// The line x = 0, z = 0 as the intersection of two planes, marched roughly.
Traced two_planes(bool closed)
{
    // The first two points are 0.1 off the line in x and z. The parameters run from 0 to 10, which
    // is also the period when closed is true.
    Inter k{Plane{plane_frame({}, {1, 0, 0})}, 0, Plane{plane_frame({}, {0, 0, 1})}, 0};
    return Traced{k, {{0.1, 0, 0.1}, {0.1, 5, -0.1}, {0, 10, 0}}, {0, 5, 10}, closed};
}

TEST(Traced, GuideWrapsClosedAndExtendsOpen)
{
    Traced closed = two_planes(true);
    // Closed curves reduce by the period: 12.5 - 10 and -7.5 + 10 both give 2.5.
    expect_near(closed.guide(12.5).point, closed.guide(2.5).point, 1e-15);
    expect_near(closed.guide(-7.5).point, closed.guide(2.5).point, 1e-15);
    Traced open = two_planes(false);
    // Open curves continue their end segments. The last one changes by (-0.02, 1, 0.02) per unit,
    // so 2.5 past (0, 10, 0) is (-0.05, 12.5, 0.05).
    expect_near(open.guide(12.5).point, V3{-0.05, 12.5, 0.05}, 1e-15);
    expect_near(open.guide(-5).point, V3{0.1, -5, 0.3}, 1e-15);

    Traced flat = open;
    // The first two parameters are equal, so that segment has no length in parameter. The guide
    // returns its first point and the unit direction instead of dividing by zero.
    flat.ts = {0, 0, 10};
    CurveD1 g = flat.guide(0);
    EXPECT_EQ(g.point, (V3{0.1, 0, 0.1}));
    expect_near(g.d1, V3{0, 5, -0.2} / V3{0, 5, -0.2}.len(), 1e-15);
}

TEST(Traced, InterOfTwoPlanesConvergesToTheirLine)
{
    Traced tr = two_planes(false);
    CurveD1 e = tr.d1(2.5);
    expect_near(e.point, V3{0, 2.5, 0}, 1e-15);
    // The tangent has the polyline's speed along its direction, and its sense.
    CurveD1 g = tr.guide(2.5);
    EXPECT_NEAR(e.d1.dot(g.d1.unit()), g.d1.len(), 1e-12);
    EXPECT_GT(e.d1.y, 0);
    Curve curve = tr;
    expect_near(curve.d1(curve.project({3, 7, 1})).point, V3{0, 7, 0}, 1e-9);
}

TEST(Traced, FootOnAPlane)
{
    Surface plane = Plane{plane_frame({0, 0, 1}, {0, 0, 1})};
    Foot k{Circle{world, 2}, plane};
    // This kind needs no polyline, since the base curve itself supplies the parameter; the chord
    // in the ill-formed test does need one.
    Traced tr{k, {}, {}, false};
    CurveD1 e = tr.d1(0.5);
    CurveD1 c = Curve(Circle{world, 2}).d1(0.5);
    // Dropping the circle onto the plane z = 1 only lifts it by 1, so the derivative is that of
    // the circle.
    expect_near(e.point, c.point + V3{0, 0, 1}, 1e-15);
    expect_near(e.d1, c.d1, 1e-15);
}

TEST(Traced, FootOnASampledSurface)
{
    Surface ext = Extrusion{Line{{0, 0, 1}, {1, 0, 0}}, {0, 1, 0}, -10, 10};
    Traced tr{Foot{Line{{0, 0, 0}, {1, 0, 0}}, ext}, {}, {}, false};
    CurveD1 e = tr.d1(3);
    expect_near(e.point, V3{3, 0, 1}, 1e-9);
    expect_near(e.d1, V3{1, 0, 0}, 1e-6);
}

TEST(Traced, ChordOnAPlaneAlongAStraightBase)
{
    Surface plane = Plane{world};
    Chord k{Line{{0, 0, 0}, {1, 0, 0}}, plane, 2};
    Traced tr{k, {{0, 1.8, 0.1}, {10, 2.1, -0.1}}, {0, 10}, false};
    CurveD1 e = tr.d1(4);
    // The guide at 4 is (4, 1.92, 0.02); the result lies on the plane, exactly 2 from the base.
    // The point at y = -2 is just as far from the base, but the guide lies on the positive side.
    expect_near(e.point, V3{4, 2, 0}, 1e-12);
    expect_near(e.d1, V3{1, 0, 0}, 1e-12);
}

TEST(Traced, MirrorTurnsOffsetsOfPlanesAndSampledSurfacesOnly)
{
    Xform mirror;
    mirror.m[8] = -1;
    struct Case {
        const char* name;
        Surface s;
        double factor;
    };
    const Case cases[] = {
        {"plane", Plane{world}, -1},
        {"extrusion", Extrusion{Line{{}, {1, 0, 0}}, {0, 1, 0}, 0, 1}, -1},
        {"cylinder", Cylinder{world, 1}, 1},
        {"sphere", Sphere{world, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Traced tr{Inter{c.s, 0.5, Cylinder{world, 3}, 0.25}, {{1, 0, 2}, {0, 1, 2}}, {0, 1}, false};
        Traced moved = tr.transformed(mirror);
        const Inter& k = std::get<Inter>(moved.kind.shape);
        // An offset changes sign together with the side its surface measures from, so that it
        // still describes the mirrored curve. The cylinder and sphere keep their outside, and ob
        // never changes.
        EXPECT_EQ(k.oa, 0.5 * c.factor);
        EXPECT_EQ(k.ob, 0.25);
        EXPECT_EQ(moved.pts[0], (V3{1, 0, -2}));
        EXPECT_EQ(moved.ts, tr.ts);
    }
}

TEST(Traced, IllFormedRecordsEvaluateToNaN)
{
    Traced mismatched = two_planes(false);
    mismatched.ts.pop_back();
    Traced single = two_planes(false);
    single.pts.resize(1);
    single.ts.resize(1);
    Traced empty_chord{Chord{Line{{}, {1, 0, 0}}, Plane{world}, 1}, {}, {}, false};
    // In turn: two parameters for three points, a single point, and a chord without a guide.
    // Evaluation and projection answer with NaN rather than reading outside the arrays.
    for (const Traced* tr : {&mismatched, &single, &empty_chord}) {
        EXPECT_FALSE(tr->well_formed());
        EXPECT_TRUE(std::isnan(tr->d1(0.5).point.x));
        EXPECT_TRUE(std::isnan(Curve(*tr).project({1, 1, 1})));
    }
}

TEST(Traced, DerivativeMatchesCentralDifferences)
{
    // A circle of radius 3 where a sphere meets a plane, closed.
    Inter k{Sphere{world, 5}, 0, Plane{plane_frame({0, 0, 4}, {0, 0, 1})}, 0};
    Traced tr{k, {}, {}, true};
    for (int i = 0; i <= 16; ++i) {
        double a = i * 6.283185307179586 / 16;
        // The true radius is sqrt(25 - 16) = 3, so these points start 0.1 too far out.
        tr.pts.push_back({3.1 * std::cos(a), 3.1 * std::sin(a), 4});
        tr.ts.push_back(a);
    }
    // None of these values is within h of a polyline vertex, where the guide changes direction and
    // the difference would straddle two segments.
    for (double t : {0.3, 1.7, 4.0}) {
        SCOPED_TRACE(t);
        CurveD1 e = tr.d1(t);
        EXPECT_NEAR(e.point.len(), 5, 1e-12);
        EXPECT_NEAR(e.point.z, 4, 1e-12);
        double h = 1e-6;
        expect_near(e.d1, (tr.d1(t + h).point - tr.d1(t - h).point) / (2 * h), 2e-2);
    }
}

} // namespace
} // namespace hv::cad::brep::geom
