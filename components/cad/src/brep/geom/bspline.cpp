/*
 * Evaluates rational B-spline curves and surfaces with their first derivatives. Each d1() first
 * checks that the record's lists fit together, then finds the knot span, computes the p + 1 basis
 * functions that are non-zero there, and sums the weighted poles before dividing by the summed
 * weight. The shape check must come first, since the span search and the pole indices rely on the
 * list sizes without testing them again. Degrees below 16 use stack storage and higher ones
 * vectors, but both run the same compute_basis().
 */
#include "hv/cad/brep/geom/bspline.hpp"

#include <limits>

namespace hv::cad::brep::geom {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr unsigned fixed_degrees = 16;

// The triangular table of basis values and knot differences, with the values
// and first derivatives written to `values` and `ders` (p + 1 entries each).
// `ndu` holds (p + 1) * (p + 1) entries row by row; `left` and `right` p + 1.
void compute_basis(std::size_t i, unsigned p, double u, const std::vector<double>& knots,
                   double* ndu, double* left, double* right, double* values, double* ders)
{
    // On and above the diagonal, at(r, j) holds the r-th basis value of degree j; below it, at(j,
    // r) holds the knot difference that value was divided by. Each entry is written before it is
    // read, so the table may start uninitialised.
    std::size_t stride = p + 1;
    auto at = [&](std::size_t r, std::size_t c) -> double& { return ndu[r * stride + c]; };
    at(0, 0) = 1.0;
    // Raises the degree one column at a time. With p = 1, knots 0 0 1 1, i = 1 and u = 0.25,
    // left[1] is 0.25, right[1] is 0.75 and the difference is 1, so the values become 0.75 and
    // 0.25.
    for (unsigned j = 1; j <= p; ++j) {
        left[j] = u - knots[i + 1 - j];
        right[j] = knots[i + j] - u;
        double saved = 0.0;
        for (unsigned r = 0; r < j; ++r) {
            at(j, r) = right[r + 1] + left[j - r];
            // Repeated knots can make the difference zero; the term then counts as 0 instead of
            // dividing by zero.
            double temp = at(j, r) == 0 ? 0.0 : at(r, j - 1) / at(j, r);
            at(r, j) = saved + right[r + 1] * temp;
            // The part left over from function r is the first term of function r + 1, so each
            // quotient is computed once.
            saved = left[j - r] * temp;
        }
        at(j, j) = saved;
    }
    for (unsigned j = 0; j <= p; ++j) {
        values[j] = at(j, p);
        ders[j] = 0.0;
    }
    // Degree 0 is constant, and the loop below would read column p - 1, which does not exist for
    // it.
    if (p == 0)
        return;
    // The derivative is p times the difference of two neighbouring values of degree p - 1, each
    // over its knot difference. The first and last functions have only one such neighbour on the
    // span. In the example above the derivatives are -1 and 1.
    for (unsigned r = 0; r <= p; ++r) {
        double d = 0.0;
        if (r >= 1)
            d = (1.0 / at(p, r - 1)) * at(r - 1, p - 1);
        if (r <= p - 1)
            d += (-1.0 / at(p, r)) * at(r, p - 1);
        ders[r] = d * static_cast<double>(p);
    }
}

// Term-by-term sums of a rational evaluation.
struct Sum {
    V3 a;
    double w = 0;
};

void add(Sum& s, double k, V3 p)
{
    s.a = s.a + k * p;
    s.w = s.w + k;
}

} // namespace

std::size_t find_span(std::size_t n, unsigned p, double u, const std::vector<double>& knots)
{
    // The domain ends at knots[n + 1], where no half-open span contains u. Only the span is
    // clamped, not u, so past either end the polynomial of the end span is continued.
    if (u >= knots[n + 1])
        return n;
    if (u <= knots[p])
        return p;
    // Halves the range between low and high. With p = 2, n = 3, knots 0 0 0 0.5 1 1 1 and u =
    // 0.25, mid starts at 3, high drops to 3, and mid becomes 2, the answer. A NaN fails every
    // comparison, so it stops at the first mid, which is still a valid span.
    std::size_t low = p;
    std::size_t high = n + 1;
    std::size_t mid = (low + high) / 2;
    // Non-decreasing knots end the search within log2(n) steps; the bound
    // keeps a disordered knot vector from looping.
    for (std::size_t step = 0; step < knots.size(); ++step) {
        if (u < knots[mid])
            high = mid;
        else if (u >= knots[mid + 1])
            low = mid;
        else
            break;
        mid = (low + high) / 2;
    }
    return mid;
}

std::array<std::vector<double>, 2> basis_ders(std::size_t i, unsigned p, double u,
                                              const std::vector<double>& knots)
{
    std::size_t size = std::size_t(p) + 1;
    std::vector<double> ndu(size * size);
    std::vector<double> left(size);
    std::vector<double> right(size);
    std::array<std::vector<double>, 2> out{std::vector<double>(size), std::vector<double>(size)};
    compute_basis(i, p, u, knots, ndu.data(), left.data(), right.data(), out[0].data(),
                  out[1].data());
    return out;
}

Basis16 basis_ders1(std::size_t i, unsigned p, double u, const std::vector<double>& knots)
{
    double ndu[fixed_degrees * fixed_degrees];
    double left[fixed_degrees];
    double right[fixed_degrees];
    Basis16 out;
    // Degree 15 fills the 16 by 16 table exactly; a higher degree would overrun it, so the result
    // stays all zero.
    if (p < fixed_degrees)
        compute_basis(i, p, u, knots, ndu, left, right, out.values.data(), out.ders.data());
    return out;
}

bool BSplineCurve::well_formed() const
{
    if (degree > max_degree || poles.size() < std::size_t(degree) + 1)
        return false;
    if (knots.size() != poles.size() + degree + 1)
        return false;
    return !weights || weights->size() == poles.size();
}

CurveD1 BSplineCurve::d1(double t) const
{
    if (!well_formed())
        return {{nan, nan, nan}, {nan, nan, nan}};
    unsigned p = degree;
    std::size_t i = find_span(poles.size() - 1, p, t, knots);
    // Both stores are declared outside the branches because n and d point into one of them until
    // the sums are done.
    Basis16 fixed;
    std::array<std::vector<double>, 2> heap;
    const double* n;
    const double* d;
    if (p < fixed_degrees) {
        fixed = basis_ders1(i, p, t, knots);
        n = fixed.values.data();
        d = fixed.ders.data();
    } else {
        heap = basis_ders(i, p, t, knots);
        n = heap[0].data();
        d = heap[1].data();
    }
    Sum value;
    Sum slope;
    for (unsigned j = 0; j <= p; ++j) {
        // The span lies between p and the last pole index, so k runs from i - p to i and stays
        // inside the list.
        std::size_t k = i - p + j;
        double w = weights ? (*weights)[k] : 1.0;
        add(value, w * n[j], poles[k]);
        add(slope, w * d[j], poles[k]);
    }
    V3 c = value.a / value.w;
    // Quotient rule: with C = A / w, the derivative is (A' - w' C) / w, which reuses the point
    // just found.
    return {c, (slope.a - slope.w * c) / value.w};
}

bool BSplineSurface::well_formed() const
{
    if (du > max_degree || dv > max_degree || poles.size() < std::size_t(du) + 1)
        return false;
    // The row count checked above is at least 1, so front() exists here. The first row sets the
    // width that the other rows and the weights must match.
    std::size_t cols = poles.front().size();
    if (cols < std::size_t(dv) + 1)
        return false;
    if (ku.size() != poles.size() + du + 1 || kv.size() != cols + dv + 1)
        return false;
    for (const auto& row : poles)
        if (row.size() != cols)
            return false;
    if (weights) {
        if (weights->size() != poles.size())
            return false;
        for (const auto& row : *weights)
            if (row.size() != cols)
                return false;
    }
    return true;
}

SurfaceD1 BSplineSurface::d1(double u, double v) const
{
    if (!well_formed())
        return {{nan, nan, nan}, {nan, nan, nan}, {nan, nan, nan}};
    std::size_t iu = find_span(poles.size() - 1, du, u, ku);
    std::size_t iv = find_span(poles.front().size() - 1, dv, v, kv);
    Basis16 fu;
    Basis16 fv;
    std::array<std::vector<double>, 2> hu;
    std::array<std::vector<double>, 2> hv;
    const double *nu, *dnu, *nv, *dnv;
    // One high degree sends both directions to the vectors, so the four pointers come from the
    // same kind of storage.
    if (du < fixed_degrees && dv < fixed_degrees) {
        fu = basis_ders1(iu, du, u, ku);
        fv = basis_ders1(iv, dv, v, kv);
        nu = fu.values.data();
        dnu = fu.ders.data();
        nv = fv.values.data();
        dnv = fv.ders.data();
    } else {
        hu = basis_ders(iu, du, u, ku);
        hv = basis_ders(iv, dv, v, kv);
        nu = hu[0].data();
        dnu = hu[1].data();
        nv = hv[0].data();
        dnv = hv[1].data();
    }
    Sum s;
    Sum su;
    Sum sv;
    for (unsigned i = 0; i <= du; ++i) {
        std::size_t r = iu - du + i;
        for (unsigned j = 0; j <= dv; ++j) {
            std::size_t c = iv - dv + j;
            double w = weights ? (*weights)[r][c] : 1.0;
            V3 wp = w * poles[r][c];
            // Each pole adds to the point and both partial sums, with the derivative basis used in
            // one direction at a time. The grouping of the factors decides the rounding, so
            // regrouping them can change the last bits.
            s.a = s.a + (nu[i] * nv[j]) * wp;
            s.w = s.w + (nu[i] * w) * nv[j];
            su.a = su.a + (dnu[i] * nv[j]) * wp;
            su.w = su.w + (w * dnu[i]) * nv[j];
            sv.a = sv.a + (nu[i] * dnv[j]) * wp;
            sv.w = sv.w + (nu[i] * w) * dnv[j];
        }
    }
    V3 point = s.a / s.w;
    return {point, (su.a - su.w * point) / s.w, (sv.a - sv.w * point) / s.w};
}

} // namespace hv::cad::brep::geom
