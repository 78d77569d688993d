/*
 * Checks the span search, the basis functions and the B-spline curve and surface evaluators built
 * on them. Expected values come from hand-computed poles, from a second evaluation path, or from
 * central differences of the evaluated points. The random builders draw poles and weights from a
 * seeded source passed by reference, so the order of draws decides every later record in a test.
 * Ill-formed records are expected to evaluate to NaN rather than fail in some other way.
 */
#include "hv/cad/brep/geom/bspline.hpp"

#include <gtest/gtest.h>

#include "geom_testing.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

namespace hv::cad::brep::geom {
namespace {

using testing::expect_near;
using testing::Random;

// A clamped knot vector on [0, 1] for `poles` poles of degree p, interior
// knots evenly spaced.
std::vector<double> clamped(std::size_t poles, unsigned p)
{
    // Needs poles >= p + 1: the subtraction below is unsigned, so fewer poles would wrap to a huge
    // interior count. With 5 poles of degree 2, inner is 2 and the knots are 0, 0, 0, 1/3, 2/3, 1,
    // 1, 1, which is poles + p + 1 = 8.
    std::vector<double> k;
    std::size_t inner = poles - p - 1;
    for (unsigned i = 0; i <= p; ++i)
        k.push_back(0);
    for (std::size_t i = 1; i <= inner; ++i)
        k.push_back(static_cast<double>(i) / static_cast<double>(inner + 1));
    for (unsigned i = 0; i <= p; ++i)
        k.push_back(1);
    return k;
}

// Weights are drawn after all the poles, so from the same starting state the rational and the
// plain curve share their poles. The range [0.5, 2) keeps the weighted denominator well away from
// zero.
BSplineCurve random_curve(Random& rnd, std::size_t poles, unsigned p, bool rational)
{
    BSplineCurve c{p, clamped(poles, p), {}, std::nullopt};
    for (std::size_t i = 0; i < poles; ++i)
        c.poles.push_back({rnd.uniform(-5, 5), rnd.uniform(-5, 5), rnd.uniform(-5, 5)});
    if (rational) {
        c.weights.emplace();
        for (std::size_t i = 0; i < poles; ++i)
            c.weights->push_back(rnd.uniform(0.5, 2));
    }
    return c;
}

TEST(FindSpan, EndsAndInterior)
{
    std::vector<double> k{0, 0, 0, 1, 2, 3, 3, 3}; // 5 poles, degree 2
    struct Case {
        double u;
        std::size_t span;
    };
    // The first argument of find_span is the last pole index, here 4. A parameter on a knot
    // belongs to the span starting there, so 1 gives 3. Parameters at or past the last knot take
    // the last span of nonzero length, [2, 3] at index 4, and those before the first knot take
    // index 2.
    const Case cases[] = {{-1, 2}, {0, 2}, {0.5, 2}, {1, 3}, {2.5, 4}, {3, 4}, {7, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        EXPECT_EQ(find_span(4, 2, c.u, k), c.span);
    }
    // Disordered knots end the search instead of looping.
    std::vector<double> bad{0, 0, 5, -5, 1, 1};
    EXPECT_LE(find_span(3, 1, 0.5, bad), 3u);
}

TEST(Basis, HeapAndFixedTablesAgreeForDegreesUpTo15)
{
    Random rnd;
    for (unsigned p = 0; p <= 15; ++p) {
        SCOPED_TRACE(p);
        // Three poles beyond the minimum give interior knots 0.25, 0.5 and 0.75. Copying the first
        // over the second makes them 0.25, 0.25, 0.75, so the basis recursion meets a span of zero
        // length.
        std::vector<double> k = clamped(p + 4, p);
        k[p + 2] = k[p + 1]; // a repeated interior knot
        for (int s = 0; s < 20; ++s) {
            // The range reaches past both ends of [0, 1], where the end span's polynomials are
            // extended. They must still sum to 1 there.
            double u = rnd.uniform(-0.1, 1.1);
            std::size_t i = find_span(p + 3, p, u, k);
            auto heap = basis_ders(i, p, u, k);
            Basis16 fixed = basis_ders1(i, p, u, k);
            double sum = 0;
            for (unsigned j = 0; j <= p; ++j) {
                // Comparing bits demands the same rounding in both versions. A plain comparison of
                // doubles would let 0.0 pass for -0.0.
                EXPECT_EQ(std::bit_cast<std::uint64_t>(heap[0][j]), std::bit_cast<std::uint64_t>(fixed.values[j]));
                EXPECT_EQ(std::bit_cast<std::uint64_t>(heap[1][j]), std::bit_cast<std::uint64_t>(fixed.ders[j]));
                sum += heap[0][j];
            }
            // Degree p has p + 1 nonzero functions, and the remaining slots of the fixed table
            // must read as zero.
            for (unsigned j = p + 1; j < 16; ++j)
                EXPECT_EQ(fixed.values[j], 0);
            EXPECT_NEAR(sum, 1, 1e-12);
        }
    }
}

TEST(BSplineCurve, EndsExtensionAndDegreeZero)
{
    BSplineCurve line{1, {0, 0, 1, 1}, {{0, 0, 0}, {2, 4, 0}}, std::nullopt};
    EXPECT_EQ(line.d1(1).point, (V3{2, 4, 0}));
    // Outside the knots the end segment goes on with its own slope: 1.5 times (2, 4, 0) is (3, 6,
    // 0).
    expect_near(line.d1(1.5).point, V3{3, 6, 0}, 1e-15);
    expect_near(line.d1(-0.5).point, V3{-1, -2, 0}, 1e-15);
    EXPECT_EQ(line.d1(0.3).d1, (V3{2, 4, 0}));

    // With degree 0 each span holds one pole, so the derivative is zero. The parameter 3 lies on
    // the closing knot and must still give the last pole instead of running past the list.
    BSplineCurve steps{0, {0, 1, 2, 3}, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, std::nullopt};
    EXPECT_EQ(steps.d1(1.5).point, (V3{2, 0, 0}));
    EXPECT_EQ(steps.d1(1.5).d1, (V3{0, 0, 0}));
    EXPECT_EQ(steps.d1(3).point, (V3{3, 0, 0}));

    // Clamped rational cubic: the last domain knot gives the last pole (up to
    // the rounding of w P / w).
    Random rnd;
    BSplineCurve cubic = random_curve(rnd, 6, 3, true);
    expect_near(cubic.d1(1).point, cubic.poles.back(), 1e-14);
    // Without weights there is no division, so the end pole has to come back exactly.
    cubic.weights.reset();
    EXPECT_EQ(cubic.d1(1).point, cubic.poles.back());
}

TEST(BSplineCurve, FullMultiplicityInteriorKnotStaysFinite)
{
    // The knot 0.5 occurs degree + 1 = 3 times, which splits the curve into two separate pieces
    // with poles 0 to 2 and 3 to 5. Zero-length spans could produce 0/0 in the basis. At 0.5 the
    // right piece wins, giving its first pole (3, 1, 0) and not (2, 0, 0).
    BSplineCurve c{2, {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {5, 1, 0}}, std::nullopt};
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        SCOPED_TRACE(t);
        CurveD1 r = c.d1(t);
        EXPECT_TRUE(std::isfinite(r.point.x) && std::isfinite(r.d1.x));
    }
    EXPECT_EQ(c.d1(0.5).point, (V3{3, 1, 0}));
}

TEST(BSplineCurve, EqualWeightsMatchNoWeights)
{
    Random rnd;
    BSplineCurve plain = random_curve(rnd, 8, 3, false);
    BSplineCurve weighted = plain;
    // A common weight cancels between numerator and denominator, so only rounding may separate the
    // rational path from the plain one.
    weighted.weights = std::vector<double>(8, 3.5);
    for (double t : {0.0, 0.1, 0.37, 0.8, 1.0}) {
        expect_near(plain.d1(t).point, weighted.d1(t).point, 1e-12);
        expect_near(plain.d1(t).d1, weighted.d1(t).d1, 1e-11);
    }
}

TEST(BSplineCurve, DerivativeMatchesCentralDifferences)
{
    Random rnd;
    // Degree 16 needs 17 basis values, one more than the 16 slots of Basis16, so this evaluation
    // cannot rest on that table.
    for (unsigned p : {1u, 2u, 3u, 5u, 16u}) {
        SCOPED_TRACE(p);
        BSplineCurve c = random_curve(rnd, p + 5, p, true);
        for (int s = 0; s < 10; ++s) {
            // Staying 0.01 away from the ends keeps t - h and t + h inside the domain. The
            // tolerance grows with the derivative, and the added 1 keeps it useful when the
            // derivative is small.
            double t = rnd.uniform(0.01, 0.99);
            double h = 1e-6;
            V3 fd = (c.d1(t + h).point - c.d1(t - h).point) / (2 * h);
            V3 d = c.d1(t).d1;
            double scale = d.len() + 1;
            expect_near(d, fd, 1e-5 * scale);
        }
    }
}

TEST(BSplineCurve, RationalQuarterCircleIsTangent)
{
    double s = std::sqrt(0.5);
    // The middle weight is the cosine of half the 90 degree arc, which makes the parabola-like
    // form an exact circle. At t = 0.5 both coordinates are (0.25 + 0.5 s) / (0.5 + 0.5 s), about
    // 0.7071.
    BSplineCurve arc{2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, std::vector<double>{1, s, 1}};
    // The step 0.125 is exact in binary, so the loop does reach t = 1.
    for (double t = 0; t <= 1; t += 0.125) {
        SCOPED_TRACE(t);
        CurveD1 r = arc.d1(t);
        EXPECT_NEAR(r.point.len(), 1, 1e-15);
        EXPECT_NEAR(r.point.dot(r.d1), 0, 1e-14);
    }
}

TEST(BSplineCurve, IllFormedRecordsEvaluateToNaN)
{
    BSplineCurve good{1, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}}, std::nullopt};
    // Each copy breaks one rule: 3 knots where 4 are needed, one pole where degree 1 needs two
    // (its 3 knots do fit), one weight for two poles, a degree far beyond the lists, and no poles.
    std::vector<BSplineCurve> bad(5, good);
    bad[0].knots.pop_back();
    bad[1].poles.pop_back();
    bad[1].knots.pop_back();
    bad[2].weights = std::vector<double>{1};
    bad[3].degree = 1'000'000'000;
    bad[4].poles.clear();
    EXPECT_TRUE(good.well_formed());
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(bad[i].well_formed());
        EXPECT_TRUE(std::isnan(bad[i].d1(0.5).point.x));
    }
}

// Rows follow u and columns follow v: poles[r][c] sits at x = r, y = c with a random height, so a
// mix-up of the two directions shows in the points.
BSplineSurface random_surface(Random& rnd, std::size_t rows, std::size_t cols, unsigned du, unsigned dv, bool rational)
{
    BSplineSurface s{du, dv, clamped(rows, du), clamped(cols, dv), {}, std::nullopt};
    for (std::size_t r = 0; r < rows; ++r) {
        s.poles.emplace_back();
        for (std::size_t c = 0; c < cols; ++c)
            s.poles.back().push_back({static_cast<double>(r), static_cast<double>(c), rnd.uniform(-2, 2)});
    }
    if (rational) {
        s.weights.emplace();
        for (std::size_t r = 0; r < rows; ++r) {
            s.weights->emplace_back();
            for (std::size_t c = 0; c < cols; ++c)
                s.weights->back().push_back(rnd.uniform(0.5, 2));
        }
    }
    return s;
}

TEST(BSplineSurface, DerivativesMatchCentralDifferences)
{
    Random rnd;
    struct Case {
        unsigned du, dv;
        bool rational;
    };
    for (Case c : {Case{1, 1, false}, Case{3, 3, true}, Case{2, 4, true}, Case{16, 3, true}}) {
        SCOPED_TRACE(::testing::Message() << c.du << "x" << c.dv);
        // The pole counts differ in the two directions, for instance 4 rows and 5 columns for
        // degrees 1 and 1, so swapped indices cannot go unnoticed.
        BSplineSurface s = random_surface(rnd, c.du + 3, c.dv + 4, c.du, c.dv, c.rational);
        for (int k = 0; k < 8; ++k) {
            double u = rnd.uniform(0.01, 0.99);
            double v = rnd.uniform(0.01, 0.99);
            double h = 1e-6;
            SurfaceD1 r = s.d1(u, v);
            expect_near(r.du, (s.d1(u + h, v).point - s.d1(u - h, v).point) / (2 * h), 1e-5 * (r.du.len() + 1));
            expect_near(r.dv, (s.d1(u, v + h).point - s.d1(u, v - h).point) / (2 * h), 1e-5 * (r.dv.len() + 1));
        }
    }
}

TEST(BSplineSurface, CornersAndIllFormed)
{
    Random rnd;
    BSplineSurface s = random_surface(rnd, 8, 8, 3, 3, true);
    expect_near(s.d1(0, 0).point, s.poles[0][0], 1e-14);
    expect_near(s.d1(1, 1).point, s.poles[7][7], 1e-14);
    // This corner tells the directions apart: u = 1 selects the last row, v = 0 the first column.
    expect_near(s.d1(1, 0).point, s.poles[7][0], 1e-14);

    // In turn: a short pole row, a short weight row, a missing v knot, a degree of 65 that no
    // longer fits the u knots, and 3 rows where degree 3 needs 4. The derivative must be NaN too,
    // not only the point.
    std::vector<BSplineSurface> bad(5, s);
    bad[0].poles[3].pop_back();
    bad[1].weights->back().pop_back();
    bad[2].kv.pop_back();
    bad[3].du = 65;
    bad[4].poles.resize(3);
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(bad[i].well_formed());
        EXPECT_TRUE(std::isnan(bad[i].d1(0.5, 0.5).du.y));
    }
}

} // namespace
} // namespace hv::cad::brep::geom
