#include "hv/determinism/math.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace {

namespace m = hv::math;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double dbl_max = std::numeric_limits<double>::max();
constexpr double quiet_nan = std::bit_cast<double>(std::uint64_t{0x7FF8000000000000});
// A NaN with a payload and the sign set, to tell "that NaN" from the quiet NaN.
constexpr double payload_nan = std::bit_cast<double>(std::uint64_t{0xFFF8000000000123});
constexpr double pi = 3.141592653589793;
constexpr double half_pi = 1.5707963267948966;

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }
double from_bits(std::uint64_t b) { return std::bit_cast<double>(b); }

// Every function as a two-argument call, so one table holds them all.
double sin_(double x, double) { return m::sin(x); }
double cos_(double x, double) { return m::cos(x); }
double tan_(double x, double) { return m::tan(x); }
double asin_(double x, double) { return m::asin(x); }
double acos_(double x, double) { return m::acos(x); }
double atan_(double x, double) { return m::atan(x); }
double exp_(double x, double) { return m::exp(x); }
double ln_(double x, double) { return m::ln(x); }
double log2_(double x, double) { return m::log2(x); }
double log10_(double x, double) { return m::log10(x); }
double sinh_(double x, double) { return m::sinh(x); }
double cosh_(double x, double) { return m::cosh(x); }
double tanh_(double x, double) { return m::tanh(x); }
double atan2_(double y, double x) { return m::atan2(y, x); }
double pow_(double x, double y) { return m::pow(x, y); }

struct Case {
    const char* call;
    double (*fn)(double, double);
    double x;
    double y;
    double expected;  // compared bit for bit
};

const Case edge_cases[] = {
    // Trigonometry: range ends, signed zero, known values.
    {"sin(NaN)", sin_, quiet_nan, 0, quiet_nan},
    {"sin(+inf)", sin_, inf, 0, quiet_nan},
    {"sin(-inf)", sin_, -inf, 0, quiet_nan},
    {"sin(2^27)", sin_, 134217728.0, 0, quiet_nan},
    {"sin(-2^27)", sin_, -134217728.0, 0, quiet_nan},
    {"cos(NaN)", cos_, payload_nan, 0, quiet_nan},
    {"cos(-inf)", cos_, -inf, 0, quiet_nan},
    {"cos(2^27)", cos_, 134217728.0, 0, quiet_nan},
    {"tan(2^27)", tan_, 134217728.0, 0, quiet_nan},
    {"sin(134217727)", sin_, 134217727.0, 0, from_bits(0xBFEE977F518D0C1D)},
    {"sin(1e8)", sin_, 1e8, 0, from_bits(0x3FEDCFFCA76939DC)},
    {"sin(-0)", sin_, -0.0, 0, -0.0},
    {"sin(pi)", sin_, pi, 0, 1.2246467991473532e-16},
    {"tan(pi/4)", tan_, 0.7853981633974483, 0, 0.9999999999999999},
    {"tan(pi/2)", tan_, half_pi, 0, 1.633123935319537e+16},
    {"atan(1)", atan_, 1, 0, 0.7853981633974483},
    {"asin(0.5)", asin_, 0.5, 0, 0.5235987755982989},
    {"acos(0.5)", acos_, 0.5, 0, 1.0471975511965976},
    {"acos(0)", acos_, 0, 0, 1.5707963267948966},
    {"asin(-0)", asin_, -0.0, 0, -0.0},
    {"acos(1)", acos_, 1, 0, 0.0},
    {"asin(1.5)", asin_, 1.5, 0, quiet_nan},
    {"acos(-1)", acos_, -1, 0, pi},
    {"atan2(+0, -0)", atan2_, 0.0, -0.0, pi},
    {"atan2(-0, -0)", atan2_, -0.0, -0.0, -pi},
    {"atan2(-0, +0)", atan2_, -0.0, 0.0, -0.0},
    {"atan2(+inf, -inf)", atan2_, inf, -inf, 2.356194490192345},
    {"atan2(-inf, +inf)", atan2_, -inf, inf, -0.7853981633974483},
    {"atan2(1, -inf)", atan2_, 1, -inf, pi},
    {"atan2(-1, +inf)", atan2_, -1, inf, -0.0},
    {"atan2(1e-300, 1e300)", atan2_, 1e-300, 1e300, 0.0},
    {"atan2(1e300, 1e-300)", atan2_, 1e300, 1e-300, half_pi},
    {"atan2(NaN, 1)", atan2_, payload_nan, 1, quiet_nan},

    // Exponential.
    {"exp(1)", exp_, 1, 0, from_bits(0x4005BF0A8B14576A)},
    {"exp(709.78)", exp_, 709.78, 0, 1.7928227943945155e+308},
    {"exp(709.7827128933841)", exp_, 709.7827128933841, 0, inf},
    {"exp(-745.13)", exp_, -745.13, 0, 5e-324},
    {"exp(-745.14)", exp_, -745.14, 0, 0.0},
    {"exp(NaN) is that NaN", exp_, payload_nan, 0, payload_nan},

    // Logarithms.
    {"ln(1)", ln_, 1, 0, 0.0},
    {"ln(-0)", ln_, -0.0, 0, -inf},
    {"ln(2)", ln_, 2, 0, 0.6931471805599453},
    {"ln(-1)", ln_, -1, 0, quiet_nan},
    {"ln(NaN)", ln_, payload_nan, 0, quiet_nan},
    {"ln(+inf)", ln_, inf, 0, inf},
    {"log2(8)", log2_, 8, 0, 3.0},
    {"log2(10)", log2_, 10, 0, 3.321928094887362},
    {"log2(5e-324)", log2_, 5e-324, 0, -1074.0},
    {"log2(0)", log2_, 0, 0, -inf},
    {"log2(-1)", log2_, -1, 0, quiet_nan},
    {"log10(1000)", log10_, 1000, 0, 3.0},
    {"log10(1e-300)", log10_, 1e-300, 0, -300.0},
    {"log10(2)", log10_, 2, 0, 0.3010299956639812},

    // Powers.
    {"pow(NaN, 0)", pow_, quiet_nan, 0, 1.0},
    {"pow(1, NaN)", pow_, 1, quiet_nan, 1.0},
    {"pow(-1, +inf)", pow_, -1, inf, 1.0},
    {"pow(-1, -inf)", pow_, -1, -inf, 1.0},
    {"pow(2, 0.5)", pow_, 2, 0.5, 1.4142135623730951},
    {"pow(-8, 1/3)", pow_, -8, 1.0 / 3.0, quiet_nan},
    {"pow(-2, 0.5)", pow_, -2, 0.5, quiet_nan},
    {"pow(-2, 3)", pow_, -2, 3, -8.0},
    {"pow(0, -1)", pow_, 0, -1, inf},
    {"pow(-0, -3)", pow_, -0.0, -3, -inf},
    {"pow(-inf, -3)", pow_, -inf, -3, -0.0},
    {"pow(-inf, 2)", pow_, -inf, 2, inf},
    {"pow(10, -2)", pow_, 10, -2, 0.01},
    {"pow(10, 308)", pow_, 10, 308, 1e308},
    {"pow(10, 309)", pow_, 10, 309, inf},
    {"pow(2, -1074)", pow_, 2, -1074, 5e-324},
    {"pow(2, -1075)", pow_, 2, -1075, 0.0},
    {"pow(-1, 2^53 + 2)", pow_, -1, 9007199254740994.0, 1.0},
    {"pow(1.1, 1024)", pow_, 1.1, 1024, 2.432817896953684e+42},
    {"pow(1.1, 1025)", pow_, 1.1, 1025, 2.6760996866490523e+42},
    {"pow(0.5, +inf)", pow_, 0.5, inf, 0.0},
    {"pow(NaN, 1)", pow_, payload_nan, 1, quiet_nan},
    // An odd power of the largest double overflows to an infinity rather
    // than failing in the split of a product at the top of the range.
    {"pow(-max, 3)", pow_, -dbl_max, 3, -inf},
    {"pow(max, 1.5)", pow_, dbl_max, 1.5, inf},
    // Products within a few hundred ulps of the largest double: the rounded
    // high parts of a product error overflow although the product does not,
    // and low parts can push a finite head past the top. The results are the
    // correctly rounded powers.
    {"pow(5.6438030941222867e+102, 3)", pow_, 5.6438030941222867e+102, 3, 1.7976931348622439e+308},
    {"pow(1.0547656064814813e+28, 11)", pow_, 1.0547656064814813e+28, 11, inf},
    // A negative power whose positive counterpart is subnormal overflows
    // rather than meeting an infinite reciprocal in the division.
    {"pow(1e-155, -2)", pow_, 1e-155, -2, inf},
    {"pow(-1e-155, -3)", pow_, -1e-155, -3, -inf},

    // Hyperbolic functions.
    {"sinh(1)", sinh_, 1, 0, 1.1752011936438016},
    {"cosh(1)", cosh_, 1, 0, 1.543080634815244},
    {"tanh(1)", tanh_, 1, 0, 0.7615941559557649},
    {"tanh(23)", tanh_, 23, 0, 1.0},
    {"tanh(-23)", tanh_, -23, 0, -1.0},
    {"cosh(710)", cosh_, 710, 0, inf},
    {"sinh(-710)", sinh_, -710, 0, -inf},
};

TEST(Math, EdgeValuesAreExactBits)
{
    for (const Case& c : edge_cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(bits(c.fn(c.x, c.y)), bits(c.expected)) << c.fn(c.x, c.y) << " vs " << c.expected;
    }
}

// Distance in units in the last place between two finite doubles of one sign.
std::uint64_t ulps(double a, double b)
{
    auto ordered = [](double v) {
        auto i = static_cast<std::int64_t>(bits(v));
        return i < 0 ? std::numeric_limits<std::int64_t>::min() - i : i;
    };
    std::int64_t d = ordered(a) - ordered(b);
    return static_cast<std::uint64_t>(d < 0 ? -d : d);
}

// The platform library serves here only as an independent reference: every
// function stays within a couple of ulps of it over its usual range, which a
// mistyped constant or a misordered step would break. sinh and tanh subtract
// nearly equal values of e^x below |x| = 1 and lose bits there by design, so
// they are compared from 1 up.
TEST(Math, AgreesWithReferenceWithinTwoUlps)
{
    struct Reference {
        const char* name;
        double (*fn)(double, double);
        double (*reference)(double, double);
        double low;
        double high;
    };
    const Reference references[] = {
        {"sin", sin_, [](double x, double) { return std::sin(x); }, -1e4, 1e4},
        {"cos", cos_, [](double x, double) { return std::cos(x); }, -1e4, 1e4},
        {"tan", tan_, [](double x, double) { return std::tan(x); }, -1e4, 1e4},
        {"asin", asin_, [](double x, double) { return std::asin(x); }, -1, 1},
        {"acos", acos_, [](double x, double) { return std::acos(x); }, -1, 1},
        {"atan", atan_, [](double x, double) { return std::atan(x); }, -5, 5},
        {"exp", exp_, [](double x, double) { return std::exp(x); }, -740, 709},
        {"ln", ln_, [](double x, double) { return std::log(x); }, 1e-3, 1e6},
        {"log2", log2_, [](double x, double) { return std::log2(x); }, 1e-3, 1e6},
        {"log10", log10_, [](double x, double) { return std::log10(x); }, 1e-3, 1e6},
        {"sinh", sinh_, [](double x, double) { return std::sinh(x); }, 1, 20},
        {"sinh", sinh_, [](double x, double) { return std::sinh(x); }, -20, -1},
        {"cosh", cosh_, [](double x, double) { return std::cosh(x); }, -20, 20},
        {"tanh", tanh_, [](double x, double) { return std::tanh(x); }, 1, 20},
        {"tanh", tanh_, [](double x, double) { return std::tanh(x); }, -20, -1},
        {"atan2", atan2_, [](double y, double x) { return std::atan2(y, x); }, -10, 10},
        {"pow", pow_, [](double x, double y) { return std::pow(x, y); }, 0, 30},
    };
    std::mt19937_64 random(42);
    for (const Reference& r : references) {
        SCOPED_TRACE(r.name);
        std::uniform_real_distribution<double> argument(r.low, r.high);
        std::uniform_real_distribution<double> second(-10, 10);
        for (int i = 0; i < 20000; ++i) {
            double x = argument(random);
            double y = second(random);
            double got = r.fn(x, y);
            double want = r.reference(x, y);
            if (std::abs(want) < 1e-300)  // tiny results near zeros of the function: compare absolutely
                ASSERT_NEAR(got, want, 1e-300) << x << ", " << y;
            else
                ASSERT_LE(ulps(got, want), 2u) << x << ", " << y << ": " << got << " vs " << want;
        }
    }
}

TEST(Math, IntegerPowersAgreeWithReference)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> base(-3, 3);
    std::uniform_int_distribution<int> exponent(-200, 200);
    for (int i = 0; i < 20000; ++i) {
        double x = base(random);
        double y = exponent(random);
        double want = std::pow(x, y);
        if (!std::isfinite(want) || std::abs(want) < 1e-300)
            continue;
        ASSERT_LE(ulps(m::pow(x, y), want), 1u) << x << "^" << y;
    }
}

TEST(Math, SplitIsExactWithShortHighPart)
{
    std::mt19937_64 random(3);
    for (int i = 0; i < 20000; ++i) {
        // Normal numbers of any magnitude, both signs.
        std::uint64_t exponent = 1 + random() % 2046;
        double x = from_bits((exponent << 52) | (random() & 0x000FFFFFFFFFFFFF));
        if (i % 2)
            x = -x;
        m::DoubleDouble s = m::split(x);
        ASSERT_EQ(s.hi + s.lo, x);
        ASSERT_EQ(s.hi - x, -s.lo);
        // At most 26 significant bits in the high part.
        ASSERT_EQ(bits(s.hi) & ((std::uint64_t{1} << 27) - 1), 0u) << x;
    }
    // The top of the range, where rounding the high part up would overflow.
    m::DoubleDouble top = m::split(dbl_max);
    EXPECT_EQ(top.hi + top.lo, dbl_max);
    EXPECT_TRUE(std::isfinite(top.hi));
    // Infinities split into themselves instead of scaling forever.
    EXPECT_EQ(m::split(-inf).hi, -inf);
    EXPECT_EQ(m::split(-inf).lo, 0.0);
}

TEST(Math, TwoProdGivesTheExactRoundingError)
{
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> exponent(-300, 300);
    std::uniform_real_distribution<double> mantissa(1, 2);
    for (int i = 0; i < 20000; ++i) {
        double a = std::ldexp(mantissa(random), static_cast<int>(exponent(random)));
        double b = std::ldexp(mantissa(random), static_cast<int>(exponent(random)));
        if (std::abs(a * b) < 1e-290)
            continue;  // the error term itself would underflow
        m::DoubleDouble p = m::two_prod(a, b);
        ASSERT_EQ(p.hi, a * b);
        ASSERT_EQ(p.lo, std::fma(a, b, -p.hi)) << a << " * " << b;
    }
    m::DoubleDouble overflow = m::two_prod(dbl_max, 2);
    EXPECT_EQ(overflow.hi, inf);
    EXPECT_EQ(overflow.lo, 0.0);
}

TEST(Math, DoubleDoubleProductAndReciprocal)
{
    // 1/3 squared: the double-double product is accurate far beyond one double.
    m::DoubleDouble third = m::dd_div({3, 0});
    EXPECT_EQ(third.hi, 1.0 / 3.0);
    EXPECT_EQ(std::fma(-3, third.hi, 1) / 3, third.lo);
    m::DoubleDouble ninth = m::dd_mul(third, third);
    EXPECT_EQ(ninth.hi, 1.0 / 9.0);
    EXPECT_LT(std::abs(std::fma(-9, ninth.hi, 1) / 9 - ninth.lo), 1e-32);

    // A finite head pushed past the largest double by the low parts ends as an
    // infinity with no low part, rather than an infinity cancelled to NaN.
    m::DoubleDouble over = m::dd_mul({dbl_max, 0}, {1, 0x1p-53});
    EXPECT_EQ(over.hi, inf);
    EXPECT_EQ(over.lo, 0.0);

    // Reciprocals of zero and of values whose reciprocal overflows.
    EXPECT_EQ(m::dd_div({0.0, 0}).hi, inf);
    EXPECT_EQ(m::dd_div({-1e-310, 0}).hi, -inf);
    EXPECT_EQ(m::dd_div({-1e-310, 0}).lo, 0.0);
    EXPECT_EQ(bits(m::dd_div({inf, 0}).hi), bits(0.0));
}

TEST(Math, ScaleByPowersOfTwo)
{
    struct ScaleCase {
        std::int32_t k;
        double y;
        double expected;
    };
    const ScaleCase cases[] = {
        {10, 1.5, 1536.0},
        {-3, 1.0, 0.125},
        {1024, 0.75, 0.75 * 0x1p1023 * 2},
        {1024, 1.0, inf},
        {std::numeric_limits<std::int32_t>::max(), 1.0, inf},
        {-1022, 1.0, 0x1p-1022},
        {-1074, 1.0, 5e-324},
        {-1060, 1.5, 1.5 * 0x1p-1060},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(bits(m::scale(c.k, c.y)), bits(c.expected));
    }
}

TEST(Math, LnDoubleDoubleCarriesTheLowPart)
{
    // ln 2 = 0.693147180559945309417232121458...; as a double-double the low
    // part is 2.319046813846299558e-17. The two-double ln 2 used for the
    // exponent carries about 85 bits, so the sum is good to some 1e-26.
    m::DoubleDouble l = m::ln_dd(2);
    EXPECT_EQ(bits(l.hi), 0x3FE62E42FEFA39EFu);
    EXPECT_NEAR(l.lo, 2.319046813846299558e-17, 3e-26);
    // Without an exponent part the series decides the precision; its higher
    // terms are summed in plain doubles, which leaves about 60 good bits:
    // ln 1.25 = 0.223143551314209755766295090309..., low part -9.0912705973248e-18.
    m::DoubleDouble quarter = m::ln_dd(1.25);
    EXPECT_EQ(quarter.hi, 0.22314355131420976);
    EXPECT_NEAR(quarter.lo, -9.091270597324799e-18, 2e-19);
    // Subnormal arguments: ln(2^-1074) = -1074 ln 2.
    m::DoubleDouble s = m::ln_dd(5e-324);
    EXPECT_EQ(s.hi, -744.4400719213812);
}

} // namespace
