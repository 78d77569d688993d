/*
 * Checks the linear solver, the null space and the search for dependent rows on matrices small
 * enough to work out by hand. Matrices are given as row-major data followed by the row and column
 * counts. Most answers are compared exactly, so a change in pivoting or in the order of operations
 * can break a test even when the result is mathematically equal.
 */
#include "hv/cad/linalg/dense.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace hv::cad::linalg {
namespace {

TEST(Solve, Systems)
{
    // An empty system is solvable and has an empty solution, which differs from the nullopt of a
    // singular one.
    EXPECT_EQ(solve(Mat{{}, 0, 0}, {}), std::vector<double>{});
    // The first pivot is zero, so the rows have to be swapped before elimination.
    EXPECT_EQ(solve(Mat{{0, 1, 1, 0}, 2, 2}, {2, 3}), (std::vector<double>{3, 2}));
    EXPECT_EQ(solve(Mat{{2, 1, 1, 3}, 2, 2}, {3, 5}), (std::vector<double>{0.8, 1.4}));
    EXPECT_EQ(solve(Mat{{1, 2, 2, 4}, 2, 2}, {1, 1}), std::nullopt);
    EXPECT_EQ(solve(Mat{{0, 0, 0, 0}, 2, 2}, {1, 1}), std::nullopt);
    // Ties keep the upper row: no swap, so the answer keeps this rounding.
    auto x = solve(Mat{{1, 1, -1, 1}, 2, 2}, {3, 1});
    ASSERT_TRUE(x);
    EXPECT_EQ(*x, (std::vector<double>{1, 2}));
    // The caller's matrix is not changed.
    Mat a{{0, 1, 1, 0}, 2, 2};
    // The zero pivot forces a swap, which would show in the data if the solver worked in place.
    solve(a, {1, 1});
    EXPECT_EQ(a.data, (std::vector<double>{0, 1, 1, 0}));
}

TEST(Solve, ShortInputIsPaddedWithZeros)
{
    // Padding makes the matrix 1, 0, 0, 0, which is singular. In the next check the right side
    // becomes 2, 0.
    EXPECT_EQ(solve(Mat{{1, 0, 0}, 2, 2}, {1, 1}), std::nullopt);
    EXPECT_EQ(solve(Mat{{2, 0, 0, 4}, 2, 2}, {2}), (std::vector<double>{1, 0}));
}

TEST(Solve, NaNPropagates)
{
    double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN pivot does not count as singular: the solver returns a value, and the NaN shows in it.
    auto x = solve(Mat{{nan, 1, 1, 1}, 2, 2}, {1, 1});
    ASSERT_TRUE(x);
    EXPECT_TRUE(std::isnan((*x)[0]));
}

TEST(NullSpace, Bases)
{
    struct Case {
        Mat a;
        std::size_t rank;
        std::vector<std::vector<double>> basis;
    };
    // Each free column gives one vector with 1 in its own place and the negated pivot row entries
    // elsewhere. For the row 1, 2, 3 these are (-2, 1, 0) and (-3, 0, 1).
    const Case cases[] = {
        {{{0, 0, 0, 0, 0, 0}, 2, 3}, 0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{{1, 2, 3}, 1, 3}, 1, {{-2, 1, 0}, {-3, 0, 1}}},
        {{{1, 2, 2, 4}, 2, 2}, 1, {{-2, 1}}},
        {{{}, 2, 0}, 0, {}},
        {{{1, 0, 0, 1}, 2, 2}, 2, {}},
        // More columns than rows: the last ones are free without being examined.
        {{{0, 1, 5}, 1, 3}, 1, {{1, 0, 0}, {0, -5, 1}}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        NullSpace ns = null_space(cases[i].a, 1e-9);
        EXPECT_EQ(ns.rank, cases[i].rank);
        EXPECT_EQ(ns.basis, cases[i].basis);
    }
}

TEST(DependentRows, Redundancies)
{
    struct Case {
        Mat a;
        std::vector<std::pair<std::size_t, std::vector<std::size_t>>> expected;
    };
    // The second list names the dependent row itself together with the rows that combine to it. A
    // zero row therefore names only itself, and 3, 0 names rows 0 and 2 but not the unrelated row
    // 1.
    const Case cases[] = {
        {{{1, 0, 2, 0}, 2, 2}, {{1, {0, 1}}}},
        {{{1, 0, 0, 0, 0, 1}, 3, 2}, {{1, {1}}}},
        {{{1, 0, 0, 1, 1, 1}, 3, 2}, {{2, {0, 1, 2}}}},
        {{{1, 0, 0, 1}, 2, 2}, {}},
        {{{1, 0, 0, 1, 3, 0}, 3, 2}, {{2, {0, 2}}}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        auto got = dependent_rows(cases[i].a, 1e-8);
        // Stops here on a count mismatch, because the loop below indexes both lists by the same j.
        ASSERT_EQ(got.size(), cases[i].expected.size());
        for (std::size_t j = 0; j < got.size(); ++j) {
            EXPECT_EQ(got[j].row, cases[i].expected[j].first);
            EXPECT_EQ(got[j].with, cases[i].expected[j].second);
        }
    }
}

} // namespace
} // namespace hv::cad::linalg
