// Numerical routines of the B-rep code: the Gauss-Legendre rule, a 3x3 linear
// solver and the real roots of a quadratic.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "hv/cad/math/vec.hpp"

namespace hv::cad::brep::num {

struct Rule {
    std::vector<double> nodes;   // ascending, symmetric about 0
    std::vector<double> weights; // positive, summing to 2
};

// The n-point Gauss-Legendre rule on [-1, 1].
Rule gauss_legendre(std::size_t n);

// The 16-point rule, built once on first use and shared read-only.
const Rule& gl16();

// x with m x = b (m given by rows), or none when a pivot is below 1e-300.
std::optional<std::array<double, 3>> solve3(const std::array<std::array<double, 3>, 3>& m,
                                            const std::array<double, 3>& b);

// x with rows[i] . x equal to the i-th component of r, or none.
std::optional<math::V3> solve3v(const std::array<math::V3, 3>& rows, math::V3 r);

// The real roots of a t^2 + b t + c, ascending: none, one or two.
std::vector<double> quadratic(double a, double b, double c);

} // namespace hv::cad::brep::num
