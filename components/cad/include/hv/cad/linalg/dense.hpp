// Dense linear algebra for the sketch solver: one Newton step, the free
// degrees of freedom of a Jacobian, and which constraint rows are redundant.
// Every sum is formed in a fixed order; tie-breaks are fixed.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace hv::cad::linalg {

struct Mat {
    std::vector<double> data; // row by row, rows * cols entries
    std::size_t rows = 0;
    std::size_t cols = 0;
};

// x with a x = b for the square matrix of order a.rows, or none when a pivot
// is too small. Missing entries of a short `data` or `b` count as zero.
std::optional<std::vector<double>> solve(const Mat& a, const std::vector<double>& b);

struct NullSpace {
    std::size_t rank = 0;
    std::vector<std::vector<double>> basis;
};

// The rank of `a` and a basis of its null space; `tol` is relative to the
// largest entry.
NullSpace null_space(const Mat& a, double tol);

struct DependentRow {
    std::size_t row = 0;
    std::vector<std::size_t> with; // the rows taking part, ascending
};

// Every row that depends linearly on earlier rows, with the rows of the
// dependency; `tol` is absolute on the normalised rows.
std::vector<DependentRow> dependent_rows(const Mat& a, double tol);

} // namespace hv::cad::linalg
