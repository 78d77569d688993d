// Transcendental functions with the same result bits on every machine. Each is
// a fixed sequence of binary64 additions, subtractions, multiplications,
// divisions and square roots, never the platform's math library; anything
// whose result can reach simulation state, output or hashes calls these.
#pragma once

#include <cstdint>

namespace hv::math {

// A value held as the exact sum hi + lo of two doubles, |lo| at most half an
// ulp of hi. The helpers below also use it for a split and a product error.
struct DoubleDouble {
    double hi;
    double lo;
};

// Trigonometric functions of an angle in radians. NaN for NaN, infinities and
// every |x| >= 2^27, the end of the supported range.
double sin(double x);
double cos(double x);
double tan(double x);

// Inverse trigonometric functions in radians; NaN outside [-1, 1] for asin and acos.
double asin(double x);
double acos(double x);
double atan(double x);

// The angle of the point (x, y) in (-pi, pi], with the signed-zero and
// infinity cases of the usual two-argument arctangent.
double atan2(double y, double x);

// e^x: +inf above about 709.78, +0 below about -745.13, a NaN argument returned.
double exp(double x);

// Natural, base-2 and base-10 logarithms: NaN for negative arguments and NaN,
// -inf for zero, +inf for +inf. log2 and log10 are exact at integer results.
double ln(double x);
double log2(double x);
double log10(double x);

// Logarithm of x to the base whose natural logarithm is base_hi + base_lo;
// results within a relative 1e-28 of an integer are returned as that integer.
double log_base(double x, double base_hi, double base_lo);

// x raised to y, with the usual special cases for zeros, infinities, NaN and
// negative bases (NaN unless y is an integer). Integer exponents up to 1024 in
// magnitude are computed by repeated double-double squaring.
double pow(double x, double y);

// Hyperbolic functions; overflow gives infinities, never NaN for a number.
double sinh(double x);
double cosh(double x);
double tanh(double x);

// Natural logarithm of a positive finite x as a double-double.
DoubleDouble ln_dd(double x);

// Splits x into a high part with at most 26 significant bits and the exact
// remainder; an infinity splits into (x, 0).
DoubleDouble split(double x);

// The rounded product a*b and its exact rounding error; (p, 0) when p is not finite.
DoubleDouble two_prod(double a, double b);

// Double-double product a*b; (p, 0) when the result is not finite.
DoubleDouble dd_mul(DoubleDouble a, DoubleDouble b);

// Double-double reciprocal 1/a; (1/a.hi, 0) when that quotient or a.hi is not finite.
DoubleDouble dd_div(DoubleDouble a);

// y * 2^k by arithmetic on the exponent field. Meant for y near 1, as exp
// uses it; k = 1024 doubles once more and very negative k scales through 2^-1000.
double scale(std::int32_t k, double y);

} // namespace hv::math
