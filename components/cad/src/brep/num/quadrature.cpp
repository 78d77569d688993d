/*
 * Supplies numeric building blocks: Gauss-Legendre nodes and weights on [-1, 1], a solver for
 * three linear equations, and the real roots of a quadratic. The solver reports a singular system
 * as an empty optional, so callers must test before use. The vector form only repacks its
 * arguments for the array form.
 */
#include "hv/cad/brep/num/quadrature.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "hv/cad/math/trig.hpp"

namespace hv::cad::brep::num {
namespace {

constexpr double pi = 3.141592653589793;
constexpr int newton_steps = 100;

} // namespace

// Finds the roots of the Legendre polynomial P_n by Newton's method and mirrors them, since they
// lie symmetrically about zero. For n = 2 the first guess is about 0.588, the root 0.57735 and
// both weights are 1.
Rule gauss_legendre(std::size_t n)
{
    Rule rule{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
    double nf = static_cast<double>(n);
    std::size_t half = (n + 1) / 2;
    for (std::size_t i = 0; i < half; ++i) {
        double z = math::sin_cos(((static_cast<double>(i) + 0.75) * pi) / (nf + 0.5)).cos;
        double pp = 0;
        for (int step = 0; step < newton_steps; ++step) {
            double p0 = 1;
            double p1 = z;
            for (std::size_t k = 2; k <= n; ++k) {
                double kf = static_cast<double>(k);
                // Three-term recurrence that builds P_k from the two polynomials before it.
                double p2 = (((2 * kf - 1) * z) * p1 - (kf - 1) * p0) / kf;
                p0 = p1;
                p1 = p2;
            }
            // p1 is P_n and p0 is P_(n-1); for n = 1 P_0 is 1.
            pp = ((z * p1 - p0) * nf) / (z * z + (-1.0));
            double dz = p1 / pp;
            z = z - dz;
            if (std::fabs(dz) < 1e-16)
                break;
        }
        // The first guess lies nearest 1, so storing -z at the front leaves the nodes ascending.
        rule.nodes[i] = -z;
        rule.nodes[n - 1 - i] = z;
        double w = 2 / (((1 - z * z) * pp) * pp);
        rule.weights[i] = w;
        rule.weights[n - 1 - i] = w;
    }
    // The middle root is exactly zero, so the rounding left by Newton is overwritten.
    if (n % 2 == 1)
        rule.nodes[n / 2] = 0;
    return rule;
}

// Built on the first call and shared afterwards; the reference stays valid until static objects
// are destroyed.
const Rule& gl16()
{
    static const Rule rule = gauss_legendre(16);
    return rule;
}

std::optional<std::array<double, 3>> solve3(const std::array<std::array<double, 3>, 3>& m,
                                            const std::array<double, 3>& b)
{
    double a[3][4];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            a[r][c] = m[r][c];
        a[r][3] = b[r];
    }
    // Without the sign bit, the bit patterns of doubles order by magnitude, and a NaN ranks above
    // every number.
    auto magnitude_bits = [](double v) {
        return std::bit_cast<std::uint64_t>(v) & 0x7fffffffffffffffULL;
    };
    for (int i = 0; i < 3; ++i) {
        int p = i;
        for (int r = i + 1; r < 3; ++r)
            if (magnitude_bits(a[r][i]) > magnitude_bits(a[p][i]))
                p = r;
        if (std::fabs(a[p][i]) < 1e-300)
            return std::nullopt;
        if (p != i)
            for (int c = 0; c < 4; ++c)
                std::swap(a[i][c], a[p][c]);
        // Clears the column above the pivot as well as below, leaving a diagonal system in which
        // each unknown takes one division.
        for (int r = 0; r < 3; ++r) {
            if (r == i)
                continue;
            double f = a[r][i] / a[i][i];
            for (int c = i; c < 4; ++c)
                a[r][c] = a[r][c] - a[i][c] * f;
        }
    }
    return std::array<double, 3>{a[0][3] / a[0][0], a[1][3] / a[1][1], a[2][3] / a[2][2]};
}

std::optional<math::V3> solve3v(const std::array<math::V3, 3>& rows, math::V3 r)
{
    std::array<std::array<double, 3>, 3> m;
    for (int i = 0; i < 3; ++i)
        m[i] = {rows[i].x, rows[i].y, rows[i].z};
    auto x = solve3(m, {r.x, r.y, r.z});
    if (!x)
        return std::nullopt;
    return math::V3{(*x)[0], (*x)[1], (*x)[2]};
}

// Returns the real roots in ascending order: none, one or two. If a and b both vanish the list is
// empty, whatever c is.
std::vector<double> quadratic(double a, double b, double c)
{
    if (std::fabs(a) < 1e-300) {
        if (std::fabs(b) < 1e-300)
            return {};
        return {(-c) / b};
    }
    // The discriminant is judged relative to its own terms, so rounding does not split or lose a
    // double root; x^2 - 2x + 1 gives the single root 1.
    double scale = std::fabs((4 * a) * c) + b * b;
    double disc = b * b - (4 * a) * c;
    if (-1e-14 * scale > disc)
        return {};
    if (1e-14 * scale >= disc)
        return {-b / (a + a)};
    double root = std::sqrt(disc);
    // Adding values of equal sign avoids cancellation, and the other root follows from the product
    // c / a. For x^2 - 3x + 2, q is 2 and the roots are 2 and 2 / 2 = 1.
    double q = b >= 0 ? -0.5 * (b + root) : -0.5 * (b - root);
    double r1 = q / a;
    double r2 = c / q;
    if (r2 > r1)
        return {r1, r2};
    return {r2, r1};
}

} // namespace hv::cad::brep::num
