#include "hv/determinism/math.hpp"

#include <bit>
#include <cmath>
#include <limits>

// Every expression below is written in the exact order in which it must be
// evaluated: the build never contracts a*b+c into a fused multiply-add, and
// reordering or regrouping any of these operations would change result bits.
// The only library call is std::sqrt, which IEEE 754 rounds correctly.

namespace hv::math {
namespace {

// A constant written both as the shortest decimal text of the double and as
// its bit pattern; a mismatch fails the build.
consteval double constant(double value, std::uint64_t bits)
{
    if (std::bit_cast<std::uint64_t>(value) != bits)
        throw "constant does not match its bit pattern";
    return value;
}

constexpr double pio4 = constant(0.7853981633974483, 0x3FE921FB54442D18);
constexpr double invpio2 = constant(0.6366197723675814, 0x3FE45F306DC9C883);
constexpr double pio2_1 = constant(1.5707963267341256, 0x3FF921FB54400000);
constexpr double pio2_1t = constant(6.077100506506192e-11, 0x3DD0B4611A626331);
constexpr double pio2_2 = constant(6.077100506303966e-11, 0x3DD0B4611A600000);
constexpr double pio2_2t = constant(2.0222662487959506e-21, 0x3BA3198A2E037073);
constexpr double pio2_3 = constant(2.0222662487111665e-21, 0x3BA3198A2E000000);
constexpr double pio2_3t = constant(8.4784276603689e-32, 0x397B839A252049C1);
constexpr double trig_limit = constant(134217728.0, 0x41A0000000000000);

constexpr double S1 = constant(0.16666666666666632, 0x3FC5555555555549);
constexpr double S2 = constant(0.00833333333332249, 0x3F8111111110F8A6);
constexpr double S3 = constant(-0.0001984126982985795, 0xBF2A01A019C161D5);
constexpr double S4 = constant(2.7557313707070068e-06, 0x3EC71DE357B1FE7D);
constexpr double S5 = constant(-2.5050760253406863e-08, 0xBE5AE5E68A2B9CEB);
constexpr double S6 = constant(1.58969099521155e-10, 0x3DE5D93A5ACFD57C);

constexpr double C1 = constant(0.0416666666666666, 0x3FA555555555554C);
constexpr double C2 = constant(-0.001388888888887411, 0xBF56C16C16C15177);
constexpr double C3 = constant(2.480158728947673e-05, 0x3EFA01A019CB1590);
constexpr double C4 = constant(-2.7557314351390663e-07, 0xBE927E4F809C52AD);
constexpr double C5 = constant(2.087572321298175e-09, 0x3E21EE9EBDB4B1C4);
constexpr double C6 = constant(-1.1359647557788195e-11, 0xBDA8FAE9BE8838D4);

constexpr double P1 = constant(0.16666666666666602, 0x3FC555555555553E);
constexpr double P2 = constant(-0.0027777777777015593, 0xBF66C16C16BEBD93);
constexpr double P3 = constant(6.613756321437934e-05, 0x3F11566AAF25DE2C);
constexpr double P4 = constant(-1.6533902205465252e-06, 0xBEBBBD41C5D26BF1);
constexpr double P5 = constant(4.1381367970572385e-08, 0x3E66376972BEA4D0);

constexpr double ln2_hi = constant(0.6931471803691238, 0x3FE62E42FEE00000);
constexpr double ln2_lo = constant(1.9082149292705877e-10, 0x3DEA39EF35793C76);
constexpr double invln2 = constant(1.4426950408889634, 0x3FF71547652B82FE);
constexpr double exp_over = constant(709.782712893384, 0x40862E42FEFA39EF);
constexpr double exp_under = constant(-745.1332191019411, 0xC0874910D52D3051);
constexpr double half_ln2 = constant(0.3465735901845619, 0x3FD62E42FEE00000);
constexpr double three_half_ln2 = constant(1.0397207705536857, 0x3FF0A2B23F280000);
constexpr double tiny = constant(3.725290298461914e-09, 0x3E30000000000000);
constexpr double two_m1000 = constant(9.332636185032189e-302, 0x0170000000000000);
constexpr double split_limit = constant(6.69692879491417e+299, 0x7E2FFFFFFFFFFFFF);
constexpr double split_factor = constant(134217729.0, 0x41A0000002000000);
constexpr double sqrt2 = constant(1.4142135623730951, 0x3FF6A09E667F3BCD);
constexpr double ln2_d_hi = constant(0.6931471805599453, 0x3FE62E42FEFA39EF);
constexpr double ln2_d_lo = constant(2.319046812685077e-17, 0x3C7ABC9E3B000000);
constexpr double ln10_hi = constant(2.302585092994046, 0x40026BB1BBB55516);
constexpr double ln10_lo = constant(-2.170756223382249e-16, 0xBCAF48AD494EA3E8);
constexpr double snap_eps = constant(1e-28, 0x3A1FB0F6BE506019);
constexpr double atan_big = constant(7.378697629483821e+19, 0x4410000000000000);
constexpr double pio2 = constant(1.5707963267948966, 0x3FF921FB54442D18);
constexpr double pi = constant(3.141592653589793, 0x400921FB54442D18);
constexpr double three_pio4 = constant(2.356194490192345, 0x4002D97C7F3321D2);
constexpr double pi_lo_neg = constant(-1.2246467991473532e-16, 0xBCA1A62633145C07);
constexpr double pow_over = constant(709.8, 0x40862E6666666666);
constexpr double pow_under = constant(-745.2, 0xC08749999999999A);
constexpr double hyperbolic_small = constant(1e-05, 0x3EE4F8B588E368F1);
constexpr double round_half = constant(0.49999999999999994, 0x3FDFFFFFFFFFFFFF);

constexpr double atanhi[4] = {
    constant(0.4636476090008061, 0x3FDDAC670561BB4F),
    constant(0.7853981633974483, 0x3FE921FB54442D18),
    constant(0.982793723247329, 0x3FEF730BD281F69B),
    constant(1.5707963267948966, 0x3FF921FB54442D18),
};
constexpr double atanlo[4] = {
    constant(2.2698777452961687e-17, 0x3C7A2B7F222F65E2),
    constant(3.061616997868383e-17, 0x3C81A62633145C07),
    constant(1.3903311031230998e-17, 0x3C7007887AF0CBBD),
    constant(6.123233995736766e-17, 0x3C91A62633145C07),
};

constexpr double T0 = constant(0.3333333333333293, 0x3FD555555555550D);
constexpr double T1 = constant(-0.19999999999876483, 0xBFC999999998EBC4);
constexpr double T2 = constant(0.14285714272503466, 0x3FC24924920083FF);
constexpr double T3 = constant(-0.11111110405462356, 0xBFBC71C6FE231671);
constexpr double T4 = constant(0.09090887133436507, 0x3FB745CDC54C206E);
constexpr double T5 = constant(-0.0769187620504483, 0xBFB3B0F2AF749A6D);
constexpr double T6 = constant(0.06661073137387531, 0x3FB10D66A0D03D51);
constexpr double T7 = constant(-0.058335701337905735, 0xBFADDE2D52DEFD9A);
constexpr double T8 = constant(0.049768779946159324, 0x3FA97B4B24760DEB);
constexpr double T9 = constant(-0.036531572744216916, 0xBFA2B4442C6A6C2F);
constexpr double T10 = constant(0.016285820115365782, 0x3F90AD3AE322DA11);

// Coefficients of the logarithm series: the doubles nearest to 2/(2i+1),
// highest order first (2/25 down to 2/5); 2/3 is the last one added.
constexpr double log_series[12] = {
    0.08, 0.08695652173913043, 0.09523809523809523, 0.10526315789473684,
    0.11764705882352941, 0.13333333333333333, 0.15384615384615385, 0.18181818181818182,
    0.2222222222222222, 0.2857142857142857, 0.4, 0.6666666666666666,
};
static_assert(log_series[0] == 2.0 / 25.0 && log_series[5] == 2.0 / 15.0 && log_series[11] == 2.0 / 3.0);

constexpr double quiet_nan = std::bit_cast<double>(std::uint64_t{0x7FF8000000000000});
constexpr double infinity = std::numeric_limits<double>::infinity();

constexpr std::uint64_t sign_mask = 0x8000000000000000;
constexpr std::uint64_t exponent_mask = 0x7FF0000000000000;
constexpr std::uint64_t fraction_mask = 0x000FFFFFFFFFFFFF;

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }
double from_bits(std::uint64_t b) { return std::bit_cast<double>(b); }

double abs(double x) { return from_bits(bits(x) & ~sign_mask); }
bool sign_bit(double x) { return (bits(x) & sign_mask) != 0; }

// |magnitude| carrying the sign bit of sign_source.
double with_sign(double magnitude, double sign_source)
{
    return from_bits((bits(magnitude) & ~sign_mask) | (bits(sign_source) & sign_mask));
}

// Biased exponent field.
int exponent_field(double x) { return static_cast<int>((bits(x) & exponent_mask) >> 52); }

bool is_nan(double x) { return x != x; }
bool is_finite(double x) { return (bits(x) & exponent_mask) != exponent_mask; }
bool is_infinite(double x) { return (bits(x) & ~sign_mask) == exponent_mask; }

// Round toward zero keeping the sign, by clearing the fraction bits below the
// binary point (so trunc(-0.3) is -0.0).
double trunc(double x)
{
    int e = exponent_field(x) - 1023;
    if (e >= 52)
        return x;  // already an integer, an infinity or NaN
    if (e < 0)
        return from_bits(bits(x) & sign_mask);
    return from_bits(bits(x) & ~(fraction_mask >> e));
}

// The rounding to a nearby integer that range reduction and the integer snap
// use: add just under one half, with the sign of t, then truncate.
double round_nearby(double t) { return trunc(t + with_sign(round_half, t)); }

// The split of a value that needs no scaling, inline; larger ones and
// infinities go through split().
inline DoubleDouble split_parts(double x)
{
    if (!(abs(x) <= split_limit))
        return split(x);
    double t = split_factor * x;
    double hi = t - (t - x);
    return {hi, x - hi};
}

double scaled_product_error(double a, double b, double p);

// Error of the rounded product p = a*b, exact when no step underflows.
inline double product_error(double a, double b, double p)
{
    DoubleDouble as = split_parts(a);
    DoubleDouble bs = split_parts(b);
    double error = as.lo * bs.lo + (as.lo * bs.hi + (as.hi * bs.lo + (as.hi * bs.hi - p)));
    if (!is_finite(error) && is_finite(p)) [[unlikely]]
        return scaled_product_error(a, b, p);
    return error;
}

// Near the largest double the product of the two high parts, which are
// rounded, can overflow even though p is finite. Quartering a and p is exact
// there, and so is scaling the error back.
[[gnu::noinline]] double scaled_product_error(double a, double b, double p)
{
    return product_error(a * 0.25, b, p * 0.25) * 4;
}

// Trigonometric argument reduction for pio4 < |x| < trig_limit: x minus the
// nearest multiple n of pi/2, as the double-double (y0, y1), and n mod 4.
struct Reduced {
    double y0;
    double y1;
    int quadrant;
};

Reduced reduce(double x)
{
    // 1. The nearest multiple of pi/2.
    double n = round_nearby(x * invpio2);

    // 2. Subtract it with the first 33 bits of pi/2 and the tail.
    double r = x - n * pio2_1;
    double w = n * pio2_1t;
    double y0 = r - w;

    // 3. When cancellation ate the leading bits, redo with the second and then
    //    the third 33-bit piece of pi/2.
    if (exponent_field(x) - exponent_field(y0) > 16) {
        double t = r;
        w = n * pio2_2;
        r = t - w;
        w = n * pio2_2t - ((t - r) - w);
        y0 = r - w;
        if (exponent_field(x) - exponent_field(y0) > 49) {
            t = r;
            w = n * pio2_3;
            r = t - w;
            w = n * pio2_3t - ((t - r) - w);
            y0 = r - w;
        }
    }

    // 4. The low word of the reduced argument.
    double y1 = (r - y0) - w;

    // 5. The quadrant from the low two bits of n (two's complement, so -1 gives 3).
    int quadrant = static_cast<int>(static_cast<std::int64_t>(n) & 3);
    return {y0, y1, quadrant};
}

// Sine on [-pi/4, pi/4] of the double-double x + y.
double sin_kernel(double x, double y)
{
    double z = x * x;
    double r = (((S6 * z + S5) * z + S4) * z + S3) * z + S2;
    double v = x * z;
    return x - (v * S1 + ((0.5 * y - r * v) * z - y));
}

// Cosine on [-pi/4, pi/4] of the double-double x + y.
double cos_kernel(double x, double y)
{
    double z = x * x;
    double w = z * z;
    double r = ((C6 * z + C5) * z + C4) * (w * w) + ((C3 * z + C2) * z + C1) * z;
    double h = 0.5 * z;
    double u = 1 - h;
    return ((r * z - y * x) + ((1 - u) - h)) + u;
}

bool outside_trig_range(double x) { return !is_finite(x) || abs(x) >= trig_limit; }

} // namespace

DoubleDouble split(double x)
{
    // An infinity would scale down and back up forever.
    if (is_infinite(x))
        return {x, 0};

    if (abs(x) > split_limit) {
        // Scale by 2^-28 so that the factor 2^27 + 1 cannot overflow, then back.
        DoubleDouble scaled = split(x * tiny);
        double hi = scaled.hi * 268435456.0;
        if (!is_infinite(hi))
            return {hi, scaled.lo * 268435456.0};

        // Rounding to 26 bits carried up to 2^1024, which has no double: keep
        // the leading 26 bits by truncation instead; the remainder is exact.
        double truncated = from_bits(bits(x) & ~std::uint64_t{(1u << 27) - 1});
        return {truncated, x - truncated};
    }
    double t = split_factor * x;
    double hi = t - (t - x);
    return {hi, x - hi};
}

DoubleDouble two_prod(double a, double b)
{
    double p = a * b;
    if (!is_finite(p))
        return {p, 0};
    return {p, product_error(a, b, p)};
}

DoubleDouble dd_mul(DoubleDouble a, DoubleDouble b)
{
    double p = a.hi * b.hi;
    if (!is_finite(p))
        return {p, 0};
    double s = (a.lo * b.hi + b.lo * a.hi) + product_error(a.hi, b.hi, p);
    double hi = p + s;
    // The low parts can push a finite head past the largest double.
    if (!is_finite(hi))
        return {hi, 0};
    return {hi, s - (hi - p)};
}

DoubleDouble dd_div(DoubleDouble a)
{
    double c = 1 / a.hi;
    // A zero, infinite or NaN divisor, or one so small that its reciprocal
    // overflows, has nothing to refine.
    if (!is_finite(c) || !is_finite(a.hi))
        return {c, 0};
    double p = a.hi * c;
    double e = is_finite(p) ? product_error(c, a.hi, p) : 0;
    double t = (((1 - p) - e) - a.lo * c) / a.hi;
    double hi = c + t;
    return {hi, t - (hi - c)};
}

double scale(std::int32_t k, double y)
{
    // Above the largest exponent step, scale by 2^1023 and double the rest of
    // the way; once the value is infinite (or zero or NaN) doubling keeps it.
    if (k > 1023) {
        double s = scale(1023, y);
        for (std::int64_t i = 1023; i < k; ++i) {
            s = s + s;
            if (!is_finite(s) || s == 0)
                break;
        }
        return s;
    }
    if (k > -1022)
        return from_bits(bits(y) + (static_cast<std::uint64_t>(static_cast<std::int64_t>(k)) << 52));
    std::uint64_t step = static_cast<std::uint64_t>(static_cast<std::int64_t>(k) + 1000) << 52;
    return from_bits(bits(y) + step) * two_m1000;
}

double sin(double x)
{
    // 1. No result outside the reducible range.
    if (outside_trig_range(x))
        return quiet_nan;

    // 2. Small arguments need no reduction.
    if (abs(x) <= pio4)
        return sin_kernel(x, 0);

    // 3. Reduce and pick the kernel and sign by quadrant.
    Reduced r = reduce(x);
    switch (r.quadrant) {
    case 0: return sin_kernel(r.y0, r.y1);
    case 1: return cos_kernel(r.y0, r.y1);
    case 2: return -sin_kernel(r.y0, r.y1);
    default: return -cos_kernel(r.y0, r.y1);
    }
}

double cos(double x)
{
    if (outside_trig_range(x))
        return quiet_nan;
    if (abs(x) <= pio4)
        return cos_kernel(x, 0);
    Reduced r = reduce(x);
    switch (r.quadrant) {
    case 0: return cos_kernel(r.y0, r.y1);
    case 1: return -sin_kernel(r.y0, r.y1);
    case 2: return -cos_kernel(r.y0, r.y1);
    default: return sin_kernel(r.y0, r.y1);
    }
}

double tan(double x)
{
    if (outside_trig_range(x))
        return quiet_nan;
    Reduced r{x, 0, 0};
    if (abs(x) > pio4)
        r = reduce(x);
    double s = sin_kernel(r.y0, r.y1);
    double c = cos_kernel(r.y0, r.y1);
    if (r.quadrant % 2 == 0)
        return s / c;
    return (-c) / s;
}

double exp(double x)
{
    // 1. NaN, overflow and underflow.
    if (is_nan(x))
        return x;
    if (x > exp_over)
        return infinity;
    if (x < exp_under)
        return 0.0;

    // 2. Magnitude.
    double a = abs(x);

    // 3. Reduce to x = k*ln2 + (hi - lo) with |hi - lo| <= ln2/2.
    std::int32_t k = 0;
    double hi = 0;
    double lo = 0;
    if (a > half_ln2) {
        if (a < three_half_ln2) {
            if (x > 0) {
                hi = x - ln2_hi;
                lo = ln2_lo;
                k = 1;
            } else {
                hi = x + ln2_hi;
                lo = -ln2_lo;
                k = -1;
            }
        } else {
            double t = invln2 * x + (x < 0 ? -0.5 : 0.5);
            if (is_nan(t))
                k = 0;
            else if (t <= -2147483648.0)
                k = std::numeric_limits<std::int32_t>::min();
            else if (t >= 2147483647.0)
                k = std::numeric_limits<std::int32_t>::max();
            else
                k = static_cast<std::int32_t>(t);
            double kd = static_cast<double>(k);
            hi = x - kd * ln2_hi;
            lo = kd * ln2_lo;
        }
        x = hi - lo;
    } else if (a < tiny) {
        // 4. So small that e^x rounds to 1 + x.
        return x + 1;
    }

    // 5. Rational approximation of the reduced argument.
    double t = x * x;
    double c = x - ((((P5 * t + P4) * t + P3) * t + P2) * t + P1) * t;

    // 6. No scaling needed.
    if (k == 0)
        return (x - (c * x) / (c - 2)) + 1;

    // 7. Recombine with the low part of the reduction and scale by 2^k.
    double y = (hi + ((x * c) / (2 - c) - lo)) + 1;
    return scale(k, y);
}

DoubleDouble ln_dd(double x)
{
    // 1. Subnormals are brought into the normal range by 2^54 first.
    std::uint64_t b = bits(x);
    int bias = 1023;
    if (b < (std::uint64_t{1} << 52)) {
        b = bits(x * 18014398509481984.0);
        bias = 1077;
    }

    // 2. The significand as a double in [1, 2).
    double m = from_bits((b & ~exponent_mask) | (std::uint64_t{0x3FF} << 52));

    // 3. Keep f = m - 1 within [1/sqrt2 - 1, sqrt2 - 1] by halving large m.
    double f;
    int big;
    if (m > sqrt2) {
        f = 0.5 * m - 1;
        big = 1;
    } else {
        f = m - 1;
        big = 0;
    }

    // 4. s = f / (2 + f), with the error of d*s.
    double d = 2 + f;
    double s = f / d;
    double p = d * s;
    double e = is_finite(p) ? product_error(s, d, p) : 0;

    // 5. The binary exponent.
    int k = static_cast<int>(b >> 52) - bias + big;

    // 6. The low word of s, correcting for the rounding of d.
    double g = -2 + d;
    double derr = ((g - d) + 2) + (f - g);
    double sl = (((f - p) - e) - derr * s) / d;

    // 7. Renormalise s + sl and square it.
    double o = s + sl;
    double r = o * o;

    // 8. The series in r, by Horner's rule from the highest order.
    double series = log_series[0];
    for (int i = 1; i < 12; ++i)
        series = series * r + log_series[i];

    // 9. ln(m) = 2o + 2o*r*series/2, kept as the double-double (u, v).
    double ol = sl - (o - s);
    double tail = (ol + ol) + (r * o) * series;
    double o2 = o + o;
    double u = o2 + tail;
    double v = tail - (u - o2);

    // 10. Add k*ln2 with a compensated sum.
    double kd = static_cast<double>(k);
    double a = ln2_hi * kd;
    double S = a + u;
    double bb = S - a;
    double t = ((u - bb) + (a - (S - bb))) + v;
    double c = kd * ln2_lo + t;
    double hi = S + c;

    // 11. Renormalise.
    return {hi, c - (hi - S)};
}

double ln(double x)
{
    if (!(x >= 0))
        return quiet_nan;
    if (x == 0)
        return -infinity;
    if (is_infinite(x))
        return infinity;
    if (x == 1)
        return 0.0;
    DoubleDouble l = ln_dd(x);
    return l.lo + l.hi;
}

double log_base(double x, double base_hi, double base_lo)
{
    // 1. Special arguments.
    if (!(x >= 0))
        return quiet_nan;
    if (x == 0)
        return -infinity;
    if (is_infinite(x))
        return infinity;

    // 2. First quotient of the double-double logarithms, with its product error.
    DoubleDouble l = ln_dd(x);
    double q = l.hi / base_hi;
    double p = base_hi * q;
    double e = is_finite(p) ? product_error(q, base_hi, p) : 0;

    // 3. Correction term and the rounded double-double quotient (s, w).
    double t = ((l.lo + ((l.hi - p) - e)) - base_lo * q) / base_hi;
    double s = q + t;
    double w = t - (s - q);
    double r = s + w;

    // 4. Snap to an integer when the quotient lies within a relative 1e-28 of it.
    double m = round_nearby(r);
    double magnitude = abs(m) > 1 ? abs(m) : 1;
    if (magnitude * snap_eps >= abs((s - m) + w))
        return m;
    return r;
}

double log2(double x)
{
    // Exact powers of two answer with their exponent.
    int e = exponent_field(x);
    if (!sign_bit(x) && e >= 1 && e <= 2046 && (bits(x) & fraction_mask) == 0)
        return static_cast<double>(e - 1023);
    return log_base(x, ln2_d_hi, ln2_d_lo);
}

double log10(double x) { return log_base(x, ln10_hi, ln10_lo); }

double pow(double x, double y)
{
    // 1. Cases that are 1 whatever the other argument, even NaN.
    if (x == 1 || y == 0)
        return 1.0;

    // 2. NaN, and the identity exponent.
    if (is_nan(x) || is_nan(y))
        return quiet_nan;
    if (y == 1)
        return x;

    // 3. Whether y is an integer, and an odd one.
    bool integer = is_finite(y) && y == trunc(y);
    bool odd = integer && abs(y) < 9007199254740992.0 && abs(y - trunc(0.5 * y) * 2) == 1;

    // 4. Zero base.
    if (x == 0) {
        double magnitude = y < 0 ? infinity : 0.0;
        return odd && sign_bit(x) ? -magnitude : magnitude;
    }

    // 5. Infinite exponent.
    if (is_infinite(y)) {
        if (abs(x) == 1)
            return 1.0;
        return (y <= 0) != (abs(x) > 1) ? infinity : 0.0;
    }

    // 6. Infinite base.
    if (is_infinite(x)) {
        double magnitude = y < 0 ? 0.0 : infinity;
        return x < 0 && odd ? -magnitude : magnitude;
    }

    // 7. A negative base needs an integer exponent.
    if (x < 0 && !integer)
        return quiet_nan;

    // 8. Square root.
    if (y == 0.5)
        return std::sqrt(x);

    double result;
    if (integer && abs(y) <= 1024) {
        // 9. Integer exponent: square-and-multiply in double-double.
        auto n = static_cast<std::uint32_t>(abs(y));
        DoubleDouble acc{1, 0};
        DoubleDouble base{abs(x), 0};
        if (n & 1)
            acc = dd_mul(acc, base);
        n >>= 1;
        while (n != 0) {
            base = dd_mul(base, base);
            if (n & 1)
                acc = dd_mul(acc, base);
            n >>= 1;
        }
        if (y > 0) {
            result = acc.lo + acc.hi;
        } else if (is_infinite(acc.hi)) {
            result = 0.0;
        } else if (acc.hi == 0) {
            result = infinity;
        } else {
            DoubleDouble reciprocal = dd_div(acc);
            result = reciprocal.lo + reciprocal.hi;
        }
    } else {
        // 10. General exponent: exp(y * ln|x|) with the product in double-double.
        DoubleDouble l = ln_dd(abs(x));
        DoubleDouble product = two_prod(y, l.hi);
        double t = l.lo * y + product.lo;
        double z = product.hi + t;
        if (z > pow_over) {
            result = infinity;
        } else if (z < pow_under) {
            result = 0.0;
        } else {
            double zl = t - (z - product.hi);
            double e = exp(z);
            result = zl * e + e;
        }
    }

    // 11. Odd powers of negative bases are negative.
    return odd && x < 0 ? -result : result;
}

double atan(double x)
{
    // 1. NaN, and the magnitude.
    if (is_nan(x))
        return x;
    double a = abs(x);

    // 2. Large arguments are pi/2 to the last bit.
    if (a >= atan_big)
        return x < 0 ? -pio2 : pio2;

    // 3. Reduce to a small c around one of four reference points.
    int id;
    double c;
    if (a < 0.4375) {
        if (a < tiny)
            return x;
        id = -1;
        c = a;
    } else if (a < 0.6875) {
        id = 0;
        c = ((a + a) - 1) / (2 + a);
    } else if (a < 1.1875) {
        id = 1;
        c = (a - 1) / (1 + a);
    } else if (a < 2.4375) {
        id = 2;
        c = (a - 1.5) / (1.5 * a + 1);
    } else {
        id = 3;
        c = -1 / a;
    }

    // 4. The odd series, split into even and odd powers of c^4.
    double z = c * c;
    double w = z * z;
    double s1 = (((((T10 * w + T8) * w + T6) * w + T4) * w + T2) * w + T0) * z;
    double s2 = ((((T9 * w + T7) * w + T5) * w + T3) * w + T1) * w;
    double g = (s2 + s1) * c;

    // 5. Add the reference angle.
    double result = id < 0 ? c - g : atanhi[id] - ((g - atanlo[id]) - c);

    // 6. Odd function.
    return x < 0 ? -result : result;
}

double asin(double x)
{
    if (is_nan(x) || abs(x) > 1)
        return quiet_nan;
    if (abs(x) == 1)
        return with_sign(pio2, x);
    return atan(x / std::sqrt((1 - x) * (x + 1)));
}

double acos(double x)
{
    if (is_nan(x) || abs(x) > 1)
        return quiet_nan;
    if (x == 1)
        return 0.0;
    if (x == -1)
        return pi;
    double a = atan(std::sqrt((1 - x) / (x + 1)));
    return a + a;
}

double atan2(double y, double x)
{
    // 1. NaN.
    if (is_nan(x) || is_nan(y))
        return quiet_nan;

    // 2. Zero ordinate: the sign of zero of x picks 0 or pi.
    if (y == 0) {
        if (x > 0 || (x == 0 && !sign_bit(x)))
            return y;
        return sign_bit(y) ? -pi : pi;
    }

    // 3. Zero abscissa.
    if (x == 0)
        return y > 0 ? pio2 : -pio2;

    // 4. Infinite ordinate.
    if (is_infinite(y)) {
        if (is_finite(x))
            return with_sign(pio2, y);
        return with_sign(x > 0 ? pio4 : three_pio4, y);
    }

    // 5. Infinite abscissa, finite ordinate.
    if (is_infinite(x))
        return with_sign(x > 0 ? 0.0 : pi, y);

    // 6. The arctangent of the ratio, moved to the right quadrant.
    double a = atan(abs(y / x));
    if (x > 0)
        return y > 0 ? a : -a;
    a = a + pi_lo_neg;
    return y > 0 ? pi - a : a + (-pi);
}

double sinh(double x)
{
    if (abs(x) < hyperbolic_small)
        return ((x * x) * x) / 6 + x;
    double e = exp(x);
    return ((-1) / e + e) * 0.5;
}

double cosh(double x)
{
    double e = exp(x);
    return (1 / e + e) * 0.5;
}

double tanh(double x)
{
    if (abs(x) > 22)
        return with_sign(1.0, x);
    if (abs(x) < hyperbolic_small)
        return ((x * x) * x) / (-3) + x;
    double e = exp(x + x);
    return (-1 + e) / (e + 1);
}

} // namespace hv::math
