/*
 * Tests every operation of the surface type: evaluation, normals, domains, signed distance with
 * its gradient and Hessian, projection, comparison and transformation. The first tests pin
 * closed-form values at hand-picked points, including the centres and axes where a direction is
 * undefined. The property tests then run over one list of sample surfaces, pick interior
 * parameters and check that these operations agree with one another. There the signed distance is
 * the common reference: it must vanish on evaluated points, grow along the normal and survive a
 * rigid motion.
 */
#include "hv/cad/brep/geom/surface.hpp"

#include <gtest/gtest.h>

#include "geom_testing.hpp"

#include <cmath>
#include <cstdint>
#include <functional>

#include "hv/cad/brep/geom/traced.hpp"

namespace hv::cad::brep::geom {
namespace {

using testing::expect_near;
using testing::Random;

constexpr double pi = 3.141592653589793;
const Frame world{};

TEST(Surface, AnalyticEvaluation)
{
    struct Case {
        const char* name;
        Surface s;
        double u, v;
        V3 p, pu, pv;
    };
    // The cone shows how v is measured: at v = 1 the radius is 1 + tan(pi / 4) = 2 at height 1, so
    // v is height along the axis and not slant length, and dv is longer than a unit vector. For
    // the torus, the outermost point lies at 3 + 1 = 4.
    const Case cases[] = {
        {"plane", Plane{world}, 2, 3, {2, 3, 0}, {1, 0, 0}, {0, 1, 0}},
        {"cylinder", Cylinder{world, 2}, 0, 5, {2, 0, 5}, {0, 2, 0}, {0, 0, 1}},
        {"sphere", Sphere{world, 1}, 0, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"torus", Torus{world, 3, 1}, 0, 0, {4, 0, 0}, {0, 4, 0}, {0, 0, 1}},
        {"cone", Cone{world, 1, pi / 4}, 0, 1, {2, 0, 1}, {0, 2, 0}, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceD1 e = c.s.d1(c.u, c.v);
        expect_near(e.point, c.p, 1e-15);
        expect_near(e.du, c.pu, 1e-15);
        expect_near(e.dv, c.pv, 1e-15);
    }
    EXPECT_EQ(Surface(Plane{world}).normal(2, 3), (V3{0, 0, 1}));
    EXPECT_EQ(Surface(Sphere{world, 1}).normal(0, 0), (V3{1, 0, 0}));
    // With radius 0 the point at v = 0 is the apex, where du vanishes. The normal is then the zero
    // vector and not a NaN, so callers must be ready for a normal without length.
    EXPECT_EQ(Surface(Cone{world, 0, 0.3}).normal(0.4, 0), (V3{0, 0, 0}));
}

TEST(Surface, RevolutionAndRuled)
{
    Curve profile = Line{{2, 0, 0}, {0, 0, 1}};
    Surface rev = Revolution{world, profile, -1, 1};
    // At angle zero the surface must reproduce the profile exactly, hence the plain equality. At
    // any other angle only the distance of 2 from the axis is checked.
    SurfaceD1 at0 = rev.d1(0, 0.5);
    EXPECT_EQ(at0.point, profile.d1(0.5).point);
    EXPECT_EQ(at0.dv, profile.d1(0.5).d1);
    SurfaceD1 turned = rev.d1(1.1, 0.5);
    EXPECT_NEAR(std::hypot(turned.point.x, turned.point.y), 2, 1e-15);

    Surface ruled = Ruled{Line{{0, 0, 0}, {1, 0, 0}}, Line{{0, 1, 1}, {1, 0, 0}}, 0, 1};
    EXPECT_EQ(ruled.d1(0.5, 0).point, (V3{0.5, 0, 0}));
    EXPECT_EQ(ruled.d1(0.5, 1).point, (V3{0.5, 1, 1}));
    // Along v the surface is a straight segment between the two curves at the same u, so dv is
    // their difference, whatever v is: (0.5, 1, 1) - (0.5, 0, 0).
    EXPECT_EQ(ruled.d1(0.5, 0.3).dv, (V3{0, 1, 1}));
}

TEST(Surface, Domains)
{
    // Seven knots at degree 2 call for four rows, and four knots at degree 1 for two columns. The
    // u domain runs between the inner ends of the clamped knots, 0 to 2.
    BSplineSurface b{2, 1, {0, 0, 0, 1, 2, 2, 2}, {0, 0, 1, 1}, {}, std::nullopt};
    for (int r = 0; r < 4; ++r)
        b.poles.push_back({{double(r), 0, 0}, {double(r), 1, 0}});
    Domain d = Surface(b).domain();
    EXPECT_EQ(d.u_lo, 0);
    EXPECT_EQ(d.u_hi, 2);
    Domain sphere = Surface(Sphere{world, 1}).domain();
    EXPECT_EQ(sphere.v_hi, pi / 2);
    // Now the knot count no longer fits the poles, and the domain reports this as NaN instead of
    // failing.
    b.kv.pop_back();
    EXPECT_TRUE(std::isnan(Surface(b).domain().u_lo));
}

TEST(Surface, MirrorFramesConesAndSigns)
{
    Xform mirror;
    // Entry 8 is the last diagonal element, so this transform negates z.
    mirror.m[8] = -1;
    Frame f = frame_xf(world, mirror);
    // The frame stays right-handed: x and y are unchanged by the mirror, and z is their cross
    // product, not the mirrored z.
    EXPECT_EQ(f.z, (V3{0, 0, 1}));
    Surface cone = Surface(Cone{world, 1, 0.2}).transformed(mirror);
    const Cone& c = std::get<Cone>(cone.kind());
    // A cone opens towards one end of its axis, so here z has to follow the mirror. The y axis is
    // reversed to keep the frame right-handed.
    EXPECT_EQ(c.f.x, (V3{1, 0, 0}));
    EXPECT_EQ(c.f.y, (V3{0, -1, 0}));
    EXPECT_EQ(c.f.z, (V3{0, 0, -1}));

    Surface plane = Plane{world};
    // The point (0, 0, 1) has distance 1 from the plane, but its mirror image has distance -1 from
    // the moved plane, whose normal still points up. The factor records this change of side; a
    // sphere keeps its outside and gets 1.
    EXPECT_EQ(plane.sign_after(mirror, plane.transformed(mirror)), -1.0);
    Surface rev = Revolution{world, Line{{1, 0, 0}, {0, 0, 1}}, 0, 1};
    EXPECT_EQ(rev.sign_after(mirror, rev.transformed(mirror)), -1.0);
    Surface sphere = Sphere{world, 1};
    EXPECT_EQ(sphere.sign_after(mirror, sphere.transformed(mirror)), 1.0);
}

TEST(Surface, PipeCopiesAndMovesItsNestedSurface)
{
    Surface pipe = Pipe{Line{{0, 0, 0}, {1, 0, 0}}, 0.5, Box<Surface>(Plane{{{0, 0, -3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), 0, 10};
    Surface copy = pipe;
    // Copying the box copies the surface in it, so two pipes never share a nested surface.
    EXPECT_NE(&*std::get<Pipe>(pipe.kind()).toward, &*std::get<Pipe>(copy.kind()).toward);
    Xform up;
    up.t = {0, 0, 2};
    Surface moved = pipe.transformed(up);
    // The nested plane has to move with the spine: -3 + 2 = -1.
    EXPECT_EQ(std::get<Plane>(std::get<Pipe>(moved.kind()).toward->kind()).f.origin, (V3{0, 0, -1}));
    // The cross-section's zero angle points toward the plane below.
    expect_near(pipe.d1(2, 0).point, V3{2, 0, -0.5}, 1e-15);
    // Beyond the end of a line spine the projection clamps to t1.
    EXPECT_EQ(pipe.project({20, 0, 1}).u, 10);
}

TEST(Surface, DistanceAndProjectionClosedForms)
{
    Surface plane = Plane{world};
    EXPECT_EQ(plane.sd({1, 2, 3}), 3);
    EXPECT_EQ(plane.grad({1, 2, 3}), (V3{0, 0, 1}));
    EXPECT_EQ(plane.project({1, 2, 3}).u, 1);
    EXPECT_EQ(plane.project({1, 2, 3}).v, 2);
    EXPECT_EQ(plane.hess({1, 2, 3}), Mat3{});

    Surface sphere = Sphere{world, 1};
    EXPECT_EQ(sphere.sd({2, 0, 0}), 1);
    EXPECT_EQ(sphere.grad({2, 0, 0}), (V3{1, 0, 0}));
    EXPECT_EQ(sphere.sd({0, 0, 0}), -1);
    // At the centre every direction is equally good, so a fixed one is returned instead of a
    // division by zero. The cylinder and torus tests below pin similar choices on the axis and on
    // the tube's centre circle.
    EXPECT_EQ(sphere.grad({0, 0, 0}), (V3{0, 0, 1}));
    EXPECT_EQ(sphere.project({0, 0, 0}).u, 0);
    // The Hessian of the distance is (I - n n^T) / r. At distance 2 along x this leaves 0 for x
    // and 1/2 for y and z.
    EXPECT_EQ(sphere.hess({2, 0, 0}), (Mat3{0, 0, 0, 0, 0.5, 0, 0, 0, 0.5}));

    Surface cylinder = Cylinder{world, 1};
    EXPECT_EQ(cylinder.sd({0, 0, 5}), -1);
    EXPECT_EQ(cylinder.grad({0, 0, 5}), (V3{1, 0, 0}));
    EXPECT_EQ(cylinder.project({0, 2, 7}).u, pi / 2);
    EXPECT_EQ(cylinder.project({0, 2, 7}).v, 7);
    // On the seam the angle is +pi, not -pi.
    EXPECT_EQ(cylinder.project({-2, 0, 0}).u, pi);

    Surface torus = Torus{world, 3, 1};
    EXPECT_EQ(torus.sd({3, 0, 0}), -1);
    EXPECT_EQ(torus.grad({3, 0, 0}), (V3{1, 0, 0}));
    // The angle v is taken around the tube's centre at radius 3: this point is straight above it,
    // and the one on the next line is straight outward.
    EXPECT_EQ(torus.project({3, 0, 2}).v, pi / 2);
    EXPECT_EQ(torus.project({5, 0, 0}).v, 0);

    // A cone with zero half-angle must match the cylinder to the last bit.
    Surface flat_cone = Cone{world, 1, 0};
    EXPECT_EQ(flat_cone.sd({3, 0, 7}), cylinder.sd({3, 0, 7}));
    EXPECT_EQ(flat_cone.grad({0, 3, 7}), cylinder.grad({0, 3, 7}));
}

TEST(Surface, SameAndRevolvedAbout)
{
    Frame flipped{{}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    // Planes compare as the same even when their normals are opposite, so a true result says
    // nothing about orientation.
    EXPECT_TRUE(Surface(Plane{world}).same(Plane{flipped}, 1e-9));
    // The tolerance is strict: a radius difference of exactly 0.5 fails at 0.5, while 0.25 passes.
    EXPECT_FALSE(Surface(Sphere{world, 1}).same(Sphere{world, 1.5}, 0.5));
    EXPECT_TRUE(Surface(Sphere{world, 1}).same(Sphere{world, 1.25}, 0.5));
    Surface rev = Revolution{world, Line{{1, 0, 0}, {0, 0, 1}}, 0, 1};
    // A revolution is not even the same as itself, so false does not prove that two surfaces
    // differ.
    EXPECT_FALSE(rev.same(rev, 1));
    EXPECT_FALSE(Surface(Sphere{world, 1}).same(Cylinder{world, 1}, 1));

    Frame near{{1e-8, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Frame far{{1e-6, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // No tolerance is passed in; the built-in one accepts an offset of 1e-8 and rejects 1e-6.
    EXPECT_TRUE(Surface(Sphere{near, 1}).revolved_about({0, 0, 0}, {0, 0, 1}));
    EXPECT_FALSE(Surface(Sphere{far, 1}).revolved_about({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(rev.revolved_about({0, 0, -4}, {0, 0, 1}));
    EXPECT_FALSE(Surface(Extrusion{Line{{0, 0, 0}, {1, 0, 0}}, {0, 0, 1}, 0, 1}).revolved_about({}, {0, 0, 1}));
}

TEST(Surface, RefineFromTheFootPointStaysThere)
{
    Surface ext = Extrusion{Circle{world, 2}, {0, 0, 1}, -pi, pi};
    SurfaceD1 e = ext.d1(0.7, 0.2);
    UV uv = ext.refine_projection(e.point, 0.7, 0.2);
    EXPECT_NEAR(uv.u, 0.7, 1e-15);
    EXPECT_NEAR(uv.v, 0.2, 1e-15);
}

// Eleven knots at degree 3 give seven poles each way. The poles form a gentle height field with
// unit spacing and heights within 0.3, so the surface does not fold over itself, and the uneven
// weights make it truly rational.
BSplineSurface bicubic(Random& rnd)
{
    BSplineSurface s{3, 3, {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1}, {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1}, {}, std::vector<std::vector<double>>{}};
    for (int r = 0; r < 7; ++r) {
        s.poles.emplace_back();
        s.weights->emplace_back();
        for (int c = 0; c < 7; ++c) {
            s.poles.back().push_back({r * 1.0, c * 1.0, 0.3 * std::sin(r * 0.9) * std::cos(c * 0.7)});
            s.weights->back().push_back(rnd.uniform(0.8, 1.2));
        }
    }
    return s;
}

struct Sample {
    const char* name;
    Surface s;
    double tol; // relative to the record's size
    double size;
    // The sense of the parametric normal against the distance gradient: the
    // pipe's (spine parameter, angle) parameterisation faces the spine.
    double normal_sign = 1;
};

// All samples draw from one generator, so inserting or reordering entries changes the shapes that
// follow.
std::vector<Sample> samples(Random& rnd)
{
    std::vector<Sample> out;
    out.push_back({"plane", Plane{rnd.frame()}, 1e-9, 5});
    out.push_back({"cylinder", Cylinder{rnd.frame(), 2}, 1e-9, 5});
    out.push_back({"cone", Cone{rnd.frame(), 2, 0.3}, 1e-9, 5});
    out.push_back({"sphere", Sphere{rnd.frame(), 3}, 1e-9, 5});
    out.push_back({"torus", Torus{rnd.frame(), 4, 1}, 1e-9, 5});
    Frame f = rnd.frame();
    // The profile starts 3 from the axis and leans outward by 0.2. At v = -2 it is still about 2.6
    // away, so it never meets the axis.
    out.push_back({"revolution", Revolution{f, Line{f.origin + 3 * f.x, (f.z + 0.2 * f.x).unit()}, -2, 2}, 1e-7, 5});
    out.push_back({"extrusion", Extrusion{Ellipse{rnd.frame(), 3, 2}, rnd.vec(1).unit(), -3, 3}, 1e-7, 5});
    out.push_back({"ruled", Ruled{Line{{0, 0, 0}, {1, 0, 0}}, Circle{{{0, 0, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 4}, 0, 2}, 1e-7, 5});
    out.push_back({"b_spline", bicubic(rnd), 1e-7, 7});
    out.push_back({"pipe", Pipe{Circle{world, 6}, 1, Box<Surface>(Plane{{{0, 0, -5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), -pi, pi}, 1e-9, 7, -1});
    return out;
}

// Stays in the middle 60 percent of the domain, away from poles, seams and ends; a domain of 0 to
// 2 yields values from 0.4 to 1.6. The bounds have to be finite.
UV interior(Random& rnd, const Surface& s)
{
    Domain d = s.domain();
    double du = d.u_hi - d.u_lo;
    double dv = d.v_hi - d.v_lo;
    return {d.u_lo + rnd.uniform(0.2, 0.8) * du, d.v_lo + rnd.uniform(0.2, 0.8) * dv};
}

TEST(SurfaceProperties, DerivativesMatchCentralDifferences)
{
    Random rnd;
    for (const Sample& c : samples(rnd)) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < 5; ++k) {
            UV uv = interior(rnd, c.s);
            double h = 1e-6;
            SurfaceD1 e = c.s.d1(uv.u, uv.v);
            // The added 1 keeps the tolerance from shrinking to nothing when a derivative is
            // short.
            expect_near(e.du, (c.s.d1(uv.u + h, uv.v).point - c.s.d1(uv.u - h, uv.v).point) / (2 * h), 1e-5 * (e.du.len() + 1));
            expect_near(e.dv, (c.s.d1(uv.u, uv.v + h).point - c.s.d1(uv.u, uv.v - h).point) / (2 * h), 1e-5 * (e.dv.len() + 1));
        }
    }
}

TEST(SurfaceProperties, DistanceVanishesOnTheSurfaceAndFollowsTheNormal)
{
    Random rnd;
    for (const Sample& c : samples(rnd)) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < 5; ++k) {
            UV uv = interior(rnd, c.s);
            SurfaceD1 e = c.s.d1(uv.u, uv.v);
            V3 n = c.normal_sign * c.s.normal(uv.u, uv.v);
            EXPECT_NEAR(c.s.grad(e.point).dot(n), 1, 1e-6);
            EXPECT_NEAR(c.s.sd(e.point), 0, c.tol * c.size);
            // One percent of the size, so 0.05 for a size of 5, which is far above the on-surface
            // tolerance.
            double off = 0.01 * c.size;
            EXPECT_NEAR(c.s.sd(e.point + off * n), off, 1e-3 * off);
            EXPECT_NEAR(c.s.sd(e.point - off * n), -off, 1e-3 * off);
            // The round trip compares points and not parameters, because an angle may come back a
            // full turn away and still name the same point.
            V3 back = [&] {
                UV p = c.s.project(e.point);
                return c.s.d1(p.u, p.v).point;
            }();
            EXPECT_LT((back - e.point).len(), c.tol * c.size);
        }
    }
}

TEST(SurfaceProperties, RigidMotionsCommuteWithEvaluation)
{
    Random rnd;
    Xform rigid = Xform::rotate(rnd.vec(3), rnd.vec(1), 0.7);
    // Added to the existing translation: a rotation about a point off the origin already carries
    // one, and assigning would lose it.
    rigid.t = rigid.t + V3{1, -2, 3};
    for (const Sample& c : samples(rnd)) {
        SCOPED_TRACE(c.name);
        Surface moved = c.s.transformed(rigid);
        for (int k = 0; k < 5; ++k) {
            UV uv = interior(rnd, c.s);
            V3 p = c.s.d1(uv.u, uv.v).point;
            V3 q = rigid.apply(p);
            // The moved surface holds the moved point, on the same side.
            EXPECT_NEAR(moved.sd(q), 0, c.tol * c.size * 10);
            V3 n = c.normal_sign * c.s.normal(uv.u, uv.v);
            V3 outside = q + 0.05 * rigid.apply_vec(n);
            // The moved surface may measure distance from the opposite side, so sign_after has to
            // correct the sign before the test.
            EXPECT_GT(moved.sd(outside) * c.s.sign_after(rigid, moved), 0);
        }
    }
}

} // namespace
} // namespace hv::cad::brep::geom
