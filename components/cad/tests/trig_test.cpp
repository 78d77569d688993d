/*
 * Pins sine, cosine, arctangent and number formatting to exact results, comparing bit patterns
 * where even the last digit or the sign of a zero matters. Tables of known arguments cover the
 * ordinary and special values. The arctangent is also run against a second implementation written
 * out here, over a repeatable pseudo-random stream of arguments. A change in rounding, summation
 * order or zero handling in the tested functions therefore shows up as a failure.
 */
#include "hv/cad/math/trig.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace hv::cad::math {
namespace {

// Comparing bits separates 0.0 from -0.0, which == treats as equal, and lets a NaN match an
// identical NaN, which == never does.
std::uint64_t bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(SinCos, KnownArguments)
{
    struct Case {
        double x;
        double sin;
        double cos;
    };
    // The sine of -0.0 is expected as +0.0, so the sign of zero is dropped. The double nearest
    // pi/2 is not pi/2 itself, hence a cosine of 6.1e-17 and not 0.
    const Case cases[] = {
        {0.0, 0.0, 1.0},
        {-0.0, 0.0, 1.0},
        {0.7853981633974483, 0.7071067811865475, 0.7071067811865476},
        {1.5707963267948966, 1.0, 6.123233995736757e-17},
        {3.141592653589793, 1.2246467991473515e-16, -1.0},
        {6.283185307179586, -2.449293598294703e-16, 1.0},
        {-3.0, -0.1411200080598672, -0.9899924966004454},
        {1e6, -0.34999350217129294, 0.9367521275331447},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        SinCos r = sin_cos(c.x);
        EXPECT_EQ(bits(r.sin), bits(c.sin));
        EXPECT_EQ(bits(r.cos), bits(c.cos));
    }
}

TEST(SinCos, NonFiniteGivesQuietNaN)
{
    for (double x : {nan, inf, -inf}) {
        SinCos r = sin_cos(x);
        EXPECT_EQ(bits(r.sin), 0x7ff8000000000000u);
        EXPECT_EQ(bits(r.cos), 0x7ff8000000000000u);
    }
    // No further reduction: huge finite arguments are total, though meaningless.
    SinCos big = sin_cos(1e22);
    EXPECT_TRUE(big.sin == big.sin);
    // For a real angle |sin| + |cos| is at most about 1.414, so a sum above 1.5 shows the pair has
    // left the unit circle while still not being NaN.
    EXPECT_GT(std::fabs(big.sin) + std::fabs(big.cos), 1.5);
}

TEST(Atan, KnownArguments)
{
    struct Case {
        double x;
        double expected;
    };
    const Case cases[] = {
        {-0.0, -0.0},
        {1e-30, 1e-30},
        {1.0, 0.7853981633974483},
        {2.0, 1.1071487177940904},
        {inf, 1.5707963267948966},
        {-inf, -1.5707963267948966},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(bits(atan(c.x)), bits(c.expected));
    }
    // Unlike sin_cos, atan hands a NaN back with its payload bits intact.
    double payload = std::bit_cast<double>(std::uint64_t{0x7ff8000000000123});
    EXPECT_EQ(bits(atan(payload)), bits(payload));
}

// The arctangent scheme written out step by step, with its published constants:
// the shared determinism arctangent must agree with it to the bit.
double reference_atan(double x)
{
    // hi[id] + lo[id] is the angle the reduction below takes off: atan(0.5), atan(1), atan(1.5)
    // and pi/2. lo carries the part that does not fit in hi.
    static constexpr std::uint64_t hi[4] = {0x3FDDAC670561BB4F, 0x3FE921FB54442D18,
                                            0x3FEF730BD281F69B, 0x3FF921FB54442D18};
    static constexpr std::uint64_t lo[4] = {0x3C7A2B7F222F65E2, 0x3C81A62633145C07,
                                            0x3C7007887AF0CBBD, 0x3C91A62633145C07};
    static constexpr std::uint64_t at[11] = {
        0x3FD555555555550D, 0xBFC999999998EBC4, 0x3FC24924920083FF, 0xBFBC71C6FE231671,
        0x3FB745CDC54C206E, 0xBFB3B0F2AF749A6D, 0x3FB10D66A0D03D51, 0xBFADDE2D52DEFD9A,
        0x3FA97B4B24760DEB, 0xBFA2B4442C6A6C2F, 0x3F90AD3AE322DA11};
    auto d = [](std::uint64_t b) { return std::bit_cast<double>(b); };
    if (x != x)
        return x;
    double sign = x < 0 ? -1.0 : 1.0;
    double a = std::fabs(x);
    // From 2^66 on, 1/a is too small to change the rounded result, so the answer is pi/2 with the
    // sign of x. Infinities leave here too.
    if (a >= 73786976294838206464.0)
        return sign * d(hi[3]);
    int id;
    double t;
    if (a < 0.4375) {
        // Returning x itself keeps -0.0 negative: `x < 0` is false for it, so sign is 1.0 and the
        // last formula would give +0.0.
        if (a < 1e-29)
            return x;
        id = -1;
        t = a;
    } else if (a < 0.6875) {
        // Each reduction uses atan(a) = atan(c) + atan((a - c) / (1 + a * c)), here with c = 0.5
        // and both parts doubled. For a = 0.5, t is 0 and the result is hi[0] + lo[0] rounded.
        id = 0;
        t = ((a + a) - 1) / (2 + a);
    } else if (a < 1.1875) {
        id = 1;
        t = (a - 1) / (1 + a);
    } else if (a < 2.4375) {
        id = 2;
        t = (a - 1.5) / (1.5 * a + 1);
    } else {
        id = 3;
        t = -1 / a;
    }
    double z = t * t;
    double w = z * z;
    // The even and odd coefficients are summed apart in powers of w. Regrouping the terms or
    // fusing a multiply with an add may change the last bit and break the comparison.
    double s1 = z * (d(at[0]) + w * (d(at[2]) + w * (d(at[4]) + w * (d(at[6]) + w * (d(at[8]) + w * d(at[10]))))));
    double s2 = w * (d(at[1]) + w * (d(at[3]) + w * (d(at[5]) + w * (d(at[7]) + w * d(at[9])))));
    if (id < 0)
        return sign * (t - (s1 + s2) * t);
    // The small terms are combined first and meet the large hi[id] last, so the correction in lo
    // is not rounded away early.
    return sign * (d(hi[id]) - ((((s1 + s2) * t) - d(lo[id])) - t));
}

TEST(Atan, AgreesWithTheReferenceSchemeOverTenMillionArguments)
{
    // A fixed seed makes every run test the same arguments. It must not be zero, since the shifts
    // and xors would then keep the state at zero forever.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&] {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1DULL;
    };
    std::uint64_t mismatches = 0;
    for (int i = 0; i < 10'000'000; ++i) {
        std::uint64_t r = next();
        double x;
        switch (i % 3) {
        case 0: // any bit pattern
            x = std::bit_cast<double>(r);
            break;
        case 1: // the range where the intervals meet
            // The top 53 bits become a fraction in [0, 1), stretched to [-4, 4), which spans all
            // the interval limits from 0.4375 to 2.4375.
            x = (static_cast<double>(r >> 11) / 9007199254740992.0 * 2 - 1) * 4;
            break;
        default: // tiny and huge magnitudes around the cut-offs
            // Keeps the sign and fraction of r but sets the exponent field to 928 to 1167, or 1072
            // to 1311 when the low bit is set. It never reaches 0 or 2047, so these values are
            // normal and finite.
            x = std::bit_cast<double>((r & 0x800FFFFFFFFFFFFFULL) |
                                      (std::uint64_t((r >> 52) % 240 + 0x3A0 + (r & 1) * 0x90) << 52));
            break;
        }
        // The counter rises on every mismatch, but only the first four are printed.
        if (bits(atan(x)) != bits(reference_atan(x)) && ++mismatches < 5)
            ADD_FAILURE() << "atan(" << x << ")";
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(Atan2, QuadrantsAndZeros)
{
    struct Case {
        double y;
        double x;
        double expected;
    };
    // Zero results are always +0.0, and y = -0.0 with x = -1 gives +pi, where the standard
    // library's atan2 gives -pi.
    const Case cases[] = {
        {0.0, 0.0, 0.0},
        {-0.0, -0.0, 0.0},
        {-0.0, -1.0, 3.141592653589793},
        {0.0, -1.0, 3.141592653589793},
        {-0.0, 1.0, 0.0},
        {1.0, 0.0, 1.5707963267948966},
        {-2.0, -0.0, -1.5707963267948966},
        {-1.0, -1.0, -2.356194490192345},
        {1.0, -1.0, 2.356194490192345},
        {1.0, 1.0, 0.7853981633974483},
        {-1.0, 1.0, -0.7853981633974483},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << ", " << c.x);
        EXPECT_EQ(bits(atan2(c.y, c.x)), bits(c.expected));
    }
    EXPECT_EQ(bits(atan2(nan, 1)), 0x7ff8000000000000u);
    EXPECT_EQ(bits(atan2(1, -nan)), 0x7ff8000000000000u);
    // The standard atan2 answers pi/4 for two infinities; this one gives NaN.
    EXPECT_TRUE(std::isnan(atan2(inf, inf)));
}

TEST(FmtNum, RoundsExactlyAndTrims)
{
    struct Case {
        double value;
        std::uint32_t decimals;
        const char* expected;
    };
    // Exact ties go to the even digit: 0.125 becomes 0.12 and 0.375 becomes 0.38. 2.675 is stored
    // slightly below the tie, so it gives 2.67. A negative value that rounds to zero loses its
    // minus sign, and trimming must leave the zeros of 100 alone.
    const Case cases[] = {
        {2, 2, "2"},
        {10, 2, "10"},
        {100, 0, "100"},
        {1.5, 2, "1.5"},
        {0.125, 2, "0.12"},
        {0.375, 2, "0.38"},
        {2.675, 2, "2.67"},
        {0.5, 0, "0"},
        {1.5, 0, "2"},
        {2.5, 0, "2"},
        {-0.001, 2, "0"},
        {-0.0, 2, "0"},
        {-0.4, 0, "0"},
        {-1.25, 1, "-1.2"},
        {1e21, 2, "1000000000000000000000"},
        {12.3456, 3, "12.346"},
        {nan, 2, "NaN"},
        {inf, 2, "inf"},
        {-inf, 2, "-inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals);
        EXPECT_EQ(fmt_num(c.value, c.decimals), c.expected);
    }
    // The exact binary value of 0.1 shows once enough digits are asked for.
    EXPECT_EQ(fmt_num(0.1, 30), "0.100000000000000005551115123126");
    EXPECT_EQ(fmt_num(1.7976931348623157e308, 0).size(), 309u);
    // The result must depend on the digits that exist, not on the count asked for: padding to four
    // billion places before trimming would take gigabytes.
    EXPECT_EQ(fmt_num(0.5, 4'000'000'000u), "0.5");
}

} // namespace
} // namespace hv::cad::math
