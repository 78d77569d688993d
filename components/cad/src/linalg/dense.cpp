/*
 * Solves square systems, finds null spaces and reports linearly dependent rows for dense matrices
 * stored row by row. Each entry point works on a zero-padded copy, so the caller's matrix is
 * untouched. The first two use elimination with row pivoting and judge a pivot against the largest
 * entry of the matrix. The dependency search orthogonalises the rows one after another instead,
 * and records how each result was combined from the input rows.
 */
#include "hv/cad/linalg/dense.hpp"

#include <cmath>
#include <utility>

namespace hv::cad::linalg {
namespace {

// The entries as a full rows x cols table: a short `data` is padded with zeros.
std::vector<double> full_copy(const Mat& a, std::size_t rows, std::size_t cols)
{
    std::vector<double> out(rows * cols, 0.0);
    for (std::size_t i = 0; i < out.size() && i < a.data.size(); ++i)
        out[i] = a.data[i];
    return out;
}

// An empty list gives 0, and NaN entries are passed over because their comparison is false.
double largest_magnitude(const std::vector<double>& data)
{
    double m = 0;
    for (double v : data) {
        double a = std::fabs(v);
        if (a > m)
            m = a;
    }
    return m;
}

void swap_rows(std::vector<double>& a, std::size_t cols, std::size_t r1, std::size_t r2)
{
    for (std::size_t c = 0; c < cols; ++c)
        std::swap(a[r1 * cols + c], a[r2 * cols + c]);
}

// The first row in [from, rows) with the strictly largest |a[r][c]|.
std::size_t pivot_row(const std::vector<double>& a, std::size_t cols, std::size_t rows,
                      std::size_t from, std::size_t c)
{
    std::size_t p = from;
    double best = std::fabs(a[from * cols + c]);
    for (std::size_t r = from + 1; r < rows; ++r) {
        double v = std::fabs(a[r * cols + c]);
        if (v > best) {
            best = v;
            p = r;
        }
    }
    return p;
}

} // namespace

// The matrix is taken as a.rows by a.rows, and the right side is cut or padded with zeros to that
// length. A pivot that is too small gives nullopt.
std::optional<std::vector<double>> solve(const Mat& a, const std::vector<double>& b)
{
    std::size_t n = a.rows;
    std::vector<double> x(n, 0.0);
    for (std::size_t i = 0; i < n && i < b.size(); ++i)
        x[i] = b[i];
    if (n == 0)
        return b;
    std::vector<double> m = full_copy(a, n, n);
    // Relative tolerance: with a largest entry of 1000, pivots up to 1e-11 count as zero. The
    // floor keeps it above zero for an all-zero matrix, which is then reported as singular.
    double tol = std::fmax(largest_magnitude(m), 1e-300) * 1e-14;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t p = pivot_row(m, n, n, i, i);
        if (tol >= std::fabs(m[p * n + i]))
            return std::nullopt;
        if (p != i) {
            swap_rows(m, n, i, p);
            // The right side has to follow every row swap, or the equations would be paired with
            // the wrong values.
            std::swap(x[i], x[p]);
        }
        const double* pivot = &m[i * n];
        for (std::size_t r = i + 1; r < n; ++r) {
            double* row = &m[r * n];
            double f = row[i] / pivot[i];
            if (f == 0)
                continue;
            for (std::size_t c = i; c < n; ++c)
                row[c] = row[c] - pivot[c] * f;
            x[r] = x[r] - x[i] * f;
        }
    }
    // Back substitution from the last row up, so the unknowns to the right of the diagonal are
    // already final. The test before the decrement lets the unsigned index stop after row 0.
    for (std::size_t k = n; k-- > 0;) {
        double s = x[k];
        for (std::size_t c = k + 1; c < n; ++c)
            s = s - m[k * n + c] * x[c];
        x[k] = s / m[k * n + k];
    }
    return x;
}

// Reduces the matrix to reduced row echelon form. Each column without a pivot yields one basis
// vector, so rank and basis size add up to the number of columns.
NullSpace null_space(const Mat& a, double tol)
{
    std::size_t rows = a.rows;
    std::size_t cols = a.cols;
    std::vector<double> m = full_copy(a, rows, cols);
    double scale = std::fmax(largest_magnitude(m), 1e-300);
    if (cols == 0)
        return {};
    double abs_tol = tol * scale;
    std::size_t r = 0;
    std::vector<std::size_t> pivots;
    std::vector<bool> is_pivot(cols, false);
    for (std::size_t c = 0; c < cols && r < rows; ++c) {
        std::size_t p = pivot_row(m, cols, rows, r, c);
        if (abs_tol >= std::fabs(m[p * cols + c])) {
            // Residues below the tolerance are cleared because these rows may still receive pivots
            // later, and the basis step reads this column from them.
            for (std::size_t k = r; k < rows; ++k)
                m[k * cols + c] = 0;
            continue;
        }
        if (p != r)
            swap_rows(m, cols, r, p);
        double* pivot = &m[r * cols];
        // Copied first, since the division overwrites the pivot at its first step.
        double v = pivot[c];
        for (std::size_t j = c; j < cols; ++j)
            pivot[j] = pivot[j] / v;
        // Rows above the pivot are cleared too; the basis can then be read off without back
        // substitution.
        for (std::size_t i = 0; i < rows; ++i) {
            if (i == r)
                continue;
            double* row = &m[i * cols];
            double f = row[c];
            if (f == 0)
                continue;
            for (std::size_t j = c; j < cols; ++j)
                row[j] = row[j] - pivot[j] * f;
        }
        pivots.push_back(c);
        is_pivot[c] = true;
        ++r;
    }
    NullSpace out;
    out.rank = pivots.size();
    for (std::size_t c = 0; c < cols; ++c) {
        if (is_pivot[c])
            continue;
        std::vector<double> v(cols, 0.0);
        v[c] = 1;
        // The free variable is 1 and each pivot variable cancels it. For the single row 1 2 3 the
        // basis is (-2, 1, 0) and (-3, 0, 1).
        for (std::size_t j = 0; j < pivots.size(); ++j)
            v[pivots[j]] = -m[j * cols + c];
        out.basis.push_back(std::move(v));
    }
    return out;
}

// Tests each row against the independent rows before it. For (1,0), (0,1), (1,1) the third row is
// reported with rows 0, 1 and 2.
std::vector<DependentRow> dependent_rows(const Mat& a, double tol)
{
    std::size_t rows = a.rows;
    std::size_t cols = a.cols;
    std::vector<double> m = full_copy(a, rows, cols);
    std::vector<std::vector<double>> q;
    std::vector<std::vector<double>> k_basis;
    std::vector<DependentRow> out;
    for (std::size_t g = 0; g < rows; ++g) {
        const double* row = &m[g * cols];
        // Negative zero is the exact neutral element of addition, so the first term is kept
        // unchanged, sign included.
        double s = -0.0;
        for (std::size_t h = 0; h < cols; ++h)
            s = s + row[h] * row[h];
        // A zero row is dependent by itself and cannot be normalised.
        if (s == 0) {
            out.push_back({g, {g}});
            continue;
        }
        double n = std::sqrt(s);
        std::vector<double> v(cols);
        for (std::size_t h = 0; h < cols; ++h)
            v[h] = row[h] / n;
        // Holds the factors by which the input rows combine to v. Every change to v below is
        // repeated on k to keep this true.
        std::vector<double> k(rows, 0.0);
        k[g] = 1 / n;
        // The second pass removes what rounding left behind in the first, which matters for rows
        // that are nearly dependent.
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t j = 0; j < q.size(); ++j) {
                double d = -0.0;
                for (std::size_t h = 0; h < cols; ++h)
                    d = d + v[h] * q[j][h];
                if (d == 0)
                    continue;
                for (std::size_t h = 0; h < cols; ++h)
                    v[h] = v[h] - q[j][h] * d;
                for (std::size_t h = 0; h < rows; ++h)
                    k[h] = k[h] - k_basis[j][h] * d;
            }
        }
        double l2 = -0.0;
        for (std::size_t h = 0; h < cols; ++h)
            l2 = l2 + v[h] * v[h];
        double l = std::sqrt(l2);
        // Since v started at unit length, the remainder is relative to the row, and scaling a row
        // does not change the verdict.
        if (tol >= l) {
            double largest = largest_magnitude(k);
            DependentRow dep{g, {}};
            for (std::size_t i = 0; i < rows; ++i)
                if (std::fabs(k[i]) > largest * 1e-6)
                    dep.with.push_back(i);
            out.push_back(std::move(dep));
            continue;
        }
        for (double& e : v)
            e = e / l;
        for (double& e : k)
            e = e / l;
        // Only independent rows join the basis, so later rows are never expressed through a
        // dependent one.
        q.push_back(std::move(v));
        k_basis.push_back(std::move(k));
    }
    return out;
}

} // namespace hv::cad::linalg
