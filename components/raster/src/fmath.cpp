/*
 * Rounds doubles to 64-bit integers and evaluates arctangent, power and exponential by series of
 * fixed length. The series functions first reduce the argument to a small range where few terms
 * suffice, then undo the reduction. powf finishes through exp, and atan2 builds on atan.
 */
#include "hv/raster/fmath.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace hv::raster {

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3. NaN gives 0, and huge values saturate
// because casting them would be undefined.
std::int64_t round_half_up(double value)
{
    if (std::isnan(value))
        return 0;
    double rounded = value >= 0 ? std::floor(value + 0.5) : -std::floor(0.5 - value);
    if (rounded >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

} // namespace hv::raster

namespace hv::raster::fmath {

namespace {

constexpr double half_pi = 1.5707963267948966;
constexpr double sixth_pi = 0.5235987755982988;
constexpr double threshold = 0.2679491924311227; // tan(pi / 12)
constexpr double sqrt3 = 1.7320508075688772;
constexpr double sqrt2 = 1.4142135623730951;
constexpr double ln2 = 0.6931471805599453;

} // namespace

double atan(double x)
{
    if (x < 0)
        return -atan(-x);
    if (x > 1)
        return half_pi - atan(1 / x);
    double r = x;
    double offset = 0;
    // Subtracting the angle pi / 6 leaves |r| at or below tan(pi / 12), about 0.268, so each
    // series term is at least 13 times smaller than the last.
    if (x > threshold) {
        r = (x * sqrt3 - 1) / (sqrt3 + x);
        offset = sixth_pi;
    }
    double z = r * r;
    double s = 0 + r;
    double t = r;
    for (int k = 1; k <= 19; ++k) {
        t = (-t) * z;
        s = s + t / (2 * k + 1);
    }
    return offset + s;
}

double powf(double base, double exponent)
{
    // This test comes first, so a base of 0 gives 0 even when the exponent is 0.
    if (base <= 0)
        return 0;
    if (exponent == 0)
        return 1;
    // The base split into m (1 <= m < 2, then at most sqrt 2) and a power of two k.
    std::uint64_t bits = std::bit_cast<std::uint64_t>(base);
    double m = std::bit_cast<double>((bits & 0x000F'FFFF'FFFF'FFFFull) | (std::uint64_t(1023) << 52));
    std::int64_t k = static_cast<std::int64_t>((bits >> 52) & 0x7FF) - 1023;
    // Halving m keeps s small for the series. Base 6 splits into 1.5 and k = 2, then becomes 0.75
    // and k = 3.
    if (m > sqrt2) {
        m = m * 0.5;
        k = k + 1;
    }
    // ln m by the series of atanh((m - 1) / (m + 1)), then ln base.
    double s = (m - 1) / (m + 1);
    double z = s * s;
    double acc = s + 0;
    double p = s * z;
    for (int j = 3; j <= 47; j += 2) {
        acc = acc + p / j;
        p = z * p;
    }
    double ln = static_cast<double>(k) * ln2 + (acc + acc);
    return exp(exponent * ln);
}

double exp(double y)
{
    if (y < -700)
        return 0;
    // The negated comparison also catches NaN, which is then treated as 700.
    if (!(y < 700))
        y = 700;
    // e^y = 2^n e^r with |r| <= ln2 / 2.
    double n = std::floor(y / ln2 + 0.5);
    double r = y - ln2 * n;
    double sum = 1;
    double term = 1;
    for (int i = 1; i <= 22; ++i) {
        term = term * r;
        term = term / i;
        sum = sum + term;
    }
    std::int64_t whole = 0;
    if (!std::isnan(n))
        whole = n >= 9.2e18 ? std::numeric_limits<std::int64_t>::max()
            : n <= -9.2e18  ? std::numeric_limits<std::int64_t>::min()
                            : static_cast<std::int64_t>(n);
    // The limits keep the exponent field between 1 and 2046, the range of normal doubles.
    whole = std::clamp<std::int64_t>(whole, -1022, 1023);
    double scale = std::bit_cast<double>(static_cast<std::uint64_t>(whole + 1023) << 52);
    return sum * scale;
}

double atan2(double y, double x)
{
    if (x > 0)
        return atan(y / x);
    // Adding or subtracting pi moves the angle into the left half-plane; y = 0 counts as positive
    // and gives pi.
    if (x < 0)
        return y >= 0 ? atan(y / x) + pi : atan(y / x) - pi;
    if (y > 0)
        return half_pi;
    if (y < 0)
        return -half_pi;
    return 0;
}

} // namespace hv::raster::fmath
