/*
 * Checks the Gauss-Legendre rules, the shared sixteen-point table, the 3 by 3 solvers and the
 * quadratic root finder. Rule values are turned into integers by the two helpers and compared bit
 * for bit, so a change in rounding fails the test even when the result is just as accurate.
 * Tolerances appear only where a sum or an elimination may round. Singular systems are expected to
 * come back as an empty optional.
 */
#include "hv/cad/brep/num/quadrature.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace hv::cad::brep::num {
namespace {

// Comparing patterns tells 0.0 from -0.0, which == on doubles does not.
std::uint64_t bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

std::vector<std::uint64_t> all_bits(const std::vector<double>& values)
{
    std::vector<std::uint64_t> out;
    for (double v : values)
        out.push_back(bits(v));
    return out;
}

TEST(GaussLegendre, SmallRules)
{
    struct Case {
        std::size_t n;
        std::vector<double> nodes;
        std::vector<double> weights;
    };
    // The weights of a non-empty rule add up to 2, the length of [-1, 1], apart from rounding. The
    // two-point weights are one step above 1, and that last bit is part of the expectation.
    const Case cases[] = {
        {0, {}, {}},
        {1, {0.0}, {2.0}},
        {2, {-0.5773502691896257, 0.5773502691896257}, {1.0000000000000002, 1.0000000000000002}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        Rule r = gauss_legendre(c.n);
        EXPECT_EQ(all_bits(r.nodes), all_bits(c.nodes));
        EXPECT_EQ(all_bits(r.weights), all_bits(c.weights));
    }
    Rule three = gauss_legendre(3);
    EXPECT_EQ(all_bits(three.nodes), all_bits({-0.7745966692414834, 0.0, 0.7745966692414834}));
    // The true weight is 5/9, or 0.5555555555555556 as the nearest double; the expected value is
    // the slightly lower one that the computation yields.
    EXPECT_EQ(bits(three.weights[0]), bits(0.5555555555555552));
    EXPECT_EQ(bits(three.weights[2]), bits(0.5555555555555552));
}

TEST(GaussLegendre, SixteenPointsIntegrateExactly)
{
    const Rule& r = gl16();
    EXPECT_EQ(&r, &gl16());
    ASSERT_EQ(r.nodes.size(), 16u);
    EXPECT_EQ(bits(r.nodes[15]), bits(0.9894009349916499));
    EXPECT_EQ(bits(r.weights[15]), bits(0.027152459411754058));
    // Exact for polynomials up to degree 31: the integral of x^30 over [-1, 1] is 2/31.
    double sum = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        double x2 = r.nodes[i] * r.nodes[i];
        double p = 1;
        // Fifteen factors of x squared make x^30. An even power is needed, since odd ones cancel
        // between mirrored nodes whatever the weights are.
        for (int k = 0; k < 15; ++k)
            p *= x2;
        sum += r.weights[i] * p;
    }
    EXPECT_NEAR(sum, 2.0 / 31.0, 1e-14);
}

TEST(GaussLegendre, SharedTableBuiltOnceUnderConcurrentFirstUse)
{
    std::vector<const Rule*> seen(4);
    std::vector<std::thread> threads;
    // The vector has its full size before any thread starts and each thread writes only its own
    // slot, so no lock is needed. The slots are read after the joins.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &gl16(); });
    for (auto& t : threads)
        t.join();
    for (const Rule* r : seen)
        EXPECT_EQ(r, &gl16());
}

TEST(Solve3, Systems)
{
    using M = std::array<std::array<double, 3>, 3>;
    EXPECT_EQ(solve3(M{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, 2, 3}),
              (std::array<double, 3>{1, 2, 3}));
    // Two equal rows are rejected even though the right-hand side agrees with them and solutions
    // exist.
    EXPECT_EQ(solve3(M{{{1, 2, 3}, {1, 2, 3}, {0, 0, 1}}}, {1, 2, 3}), std::nullopt);
    // The determinant is not zero here, but a pivot this small is treated as singular.
    EXPECT_EQ(solve3(M{{{1e-301, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, 2, 3}), std::nullopt);
    // The solution is all ones: 2 + 1 = 3, 1 + 3 + 1 = 5 and 1 + 4 = 5.
    auto x = solve3(M{{{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}}, {3, 5, 5});
    ASSERT_TRUE(x);
    EXPECT_NEAR((*x)[0], 1, 1e-15);
    EXPECT_NEAR((*x)[1], 1, 1e-15);
    EXPECT_NEAR((*x)[2], 1, 1e-15);
    // A NaN counts as the largest magnitude and is taken as pivot.
    auto n = solve3(M{{{1, 0, 0}, {std::nan(""), 1, 0}, {0, 0, 1}}}, {1, 2, 3});
    ASSERT_TRUE(n);
    EXPECT_TRUE(std::isnan((*n)[0]));
}

TEST(Solve3, RowsAsVectors)
{
    // The rows read z = 3, x = 1, y = 2. The leading zero in the first row means that elimination
    // has to exchange rows.
    auto x = solve3v({math::V3{0, 0, 1}, math::V3{1, 0, 0}, math::V3{0, 1, 0}}, {3, 1, 2});
    ASSERT_TRUE(x);
    EXPECT_EQ(*x, (math::V3{1, 2, 3}));
    EXPECT_EQ(solve3v({math::V3{1, 0, 0}, math::V3{1, 0, 0}, math::V3{0, 1, 0}}, {3, 1, 2}),
              std::nullopt);
}

TEST(Quadratic, Roots)
{
    struct Case {
        double a, b, c;
        std::vector<double> roots;
    };
    // Roots come back in ascending order, also for negative a, and a double root is listed once.
    // With a = 0 the equation is linear, and with b = 0 as well there are no roots.
    const Case cases[] = {
        {0, 0, 5, {}},
        {0, 2, -4, {2}},
        {1, -3, 2, {1, 2}},
        {1, 2, 1, {-1}},
        {1, 0, 1, {}},
        {1, 0, -1, {-1, 1}},
        {-1, 0, 1, {-1, 1}},
        {1, -0.0, -4, {-2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b << ", " << c.c);
        EXPECT_EQ(quadratic(c.a, c.b, c.c), c.roots);
    }
}

} // namespace
} // namespace hv::cad::brep::num
