/*
 * Computes sine, cosine and the two-argument arctangent, and formats numbers with trimmed
 * decimals. An angle for sin_cos is first reduced to a small remainder around a multiple of pi/2;
 * kernels evaluates polynomials on that remainder, and the quadrant decides which result is used
 * with which sign. The arctangent itself is delegated, and atan2 adds the quadrant handling around
 * it.
 */
#include "hv/cad/math/trig.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "hv/determinism/math.hpp"

namespace hv::cad::math {
namespace {

// Being consteval, it fixes each constant to an exact bit pattern at compile time, with no decimal
// conversion involved.
consteval double bits(std::uint64_t pattern)
{
    return std::bit_cast<double>(pattern);
}

constexpr double quiet_nan = bits(0x7ff8000000000000);
constexpr double pi = bits(0x400921fb54442d18);
constexpr double half_pi = bits(0x3ff921fb54442d18);
constexpr double quarter_pi = bits(0x3fe921fb54442d18);

constexpr double invpio2 = bits(0x3fe45f306dc9c883);
// These three add up to pi/2. Each ends in at least 21 zero bits, so its product with a whole
// number up to 2^21 is exact and the reduction loses little precision.
constexpr double pio2_1 = bits(0x3ff921fb54400000);
constexpr double pio2_2 = bits(0x3dd0b4611a600000);
constexpr double pio2_3 = bits(0x3ba3198a2e000000);

constexpr double S1 = bits(0xbfc5555555555549);
constexpr double S2 = bits(0x3f8111111110f8a6);
constexpr double S3 = bits(0xbf2a01a019c161d5);
constexpr double S4 = bits(0x3ec71de357b1fe7d);
constexpr double S5 = bits(0xbe5ae5e68a2b9ceb);
constexpr double S6 = bits(0x3de5d93a5acfd57c);

constexpr double C1 = bits(0x3fa555555555554c);
constexpr double C2 = bits(0xbf56c16c16c15177);
constexpr double C3 = bits(0x3efa01a019cb1590);
constexpr double C4 = bits(0xbe927e4f809c52ad);
constexpr double C5 = bits(0x3e21ee9ebdb4b1c4);
constexpr double C6 = bits(0xbda8fae9be8838d4);

double magnitude(double x)
{
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) & 0x7fffffffffffffffULL);
}

// Accurate for arguments up to about pi/4 in magnitude; larger ones must be reduced first.
SinCos kernels(double r)
{
    double z = r * r;
    double p = ((((S6 * z + S5) * z + S4) * z + S3) * z + S2) * z + S1;
    double s = r + (r * z) * p;
    double q = (((((C6 * z + C5) * z + C4) * z + C3) * z + C2) * z + C1) * z;
    double hz = 0.5 * z;
    double w = 1.0 - hz;
    // The term (1.0 - w) - hz recovers what rounding lost when w was formed.
    double c = ((q * z) + ((1.0 - w) - hz)) + w;
    return {s, c};
}

double truncate(double x)
{
    // Values at or above 2^52 are already integers.
    if (magnitude(x) >= 4503599627370496.0)
        return x;
    return static_cast<double>(static_cast<std::int64_t>(x));
}

} // namespace

SinCos sin_cos(double x)
{
    // Infinity and NaN have no quadrant, and both results become NaN.
    if ((std::bit_cast<std::uint64_t>(x) & 0x7fffffffffffffffULL) > 0x7fefffffffffffffULL)
        return {quiet_nan, quiet_nan};
    if (magnitude(x) <= quarter_pi)
        return kernels(x);
    double y = x * invpio2;
    // Rounds to the nearest whole number. The constant lies just below 0.5, because adding 0.5
    // itself would carry 0.49999999999999994 up to 1.
    double n = truncate(y + std::copysign(0.49999999999999994, y));
    double r = ((x + (-pio2_1) * n) + (-pio2_2) * n) + (-pio2_3) * n;
    SinCos k = kernels(r);
    double q = n - 4.0 * truncate(n / 4.0);
    // The remainder keeps the sign of n, so n = -3 gives -3 and becomes quadrant 1.
    if (q < 0)
        q += 4.0;
    // Here x = r + n * pi/2. For x near pi, n is 2 and r is about 0, which gives a sine near 0 and
    // a cosine of -1.
    switch (static_cast<int>(q)) {
    case 0:
        return {k.sin, k.cos};
    case 1:
        return {k.cos, -k.sin};
    case 2:
        return {-k.sin, -k.cos};
    default:
        return {-k.cos, k.sin};
    }
}

double atan(double x)
{
    return hv::math::atan(x);
}

double atan2(double y, double x)
{
    if (x != x || y != y)
        return quiet_nan;
    // The axes are settled first, which avoids dividing by zero. The sign of a zero is ignored: y
    // = -0.0 with negative x gives +pi, and two zeros give 0.
    if (x == 0)
        return y > 0 ? half_pi : y < 0 ? -half_pi : 0.0;
    if (y == 0)
        return x > 0 ? 0.0 : pi;
    double r = atan(magnitude(y / x));
    if (x > 0)
        return y > 0 ? r : -r;
    // The arctangent of |y / x| lies in the first quadrant and is moved to the proper one: y = 1,
    // x = -1 turns pi/4 into 3pi/4.
    return y > 0 ? pi - r : r + (-pi);
}

std::string fmt_num(double value, std::uint32_t decimals)
{
    if (value != value)
        return "NaN";
    if (magnitude(value) == std::numeric_limits<double>::infinity())
        return value > 0 ? "inf" : "-inf";
    // Callers ask for a handful of decimals; past 65535 the digits are all
    // zeros anyway and are trimmed, so the count is capped there.
    if (decimals > 65535)
        decimals = 65535;
    // The largest double has 309 integer digits; the fraction needs `decimals`.
    std::vector<char> buffer(decimals + 400);
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, static_cast<int>(decimals));
    std::string text(buffer.data(), error == std::errc{} ? end : buffer.data());
    // Zeros are trimmed only behind a decimal point: 2.500 becomes 2.5, while 100 must not shrink
    // to 1.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    // A small negative value can round to zero: -0.0004 with two decimals is "-0.00", trimmed to
    // "-0".
    if (text == "-0")
        text = "0";
    return text;
}

} // namespace hv::cad::math
