/*
 * Pins atan, powf and atan2 to exact results, including those that differ from the correctly
 * rounded value. Comparing bit patterns exposes a change in the last digit or in the sign of a
 * zero, so reordering the arithmetic in these functions can fail the tests.
 */
#include "hv/raster/fmath.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace hv::raster {
namespace {

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

TEST(RasterMath, ArctangentBits)
{
    struct Case {
        double x;
        std::uint64_t expected;
    };
    // Negative zero must come back as positive zero, which a plain == would not notice. Huge and
    // infinite inputs both end at pi / 2.
    const Case cases[] = {
        { 1, 0x3FE921FB54442D18 },
        { 0.5, 0x3FDDAC670561BB4E }, // one unit below the correctly rounded value
        { 10, 0x3FF789BD2C160053 },
        { 0.2679491924311227, 0x3FD0C152382D7367 },
        { -1, bits(-0.7853981633974483) },
        { 0, 0 },
        { -0.0, 0 },
        { 1e300, bits(1.5707963267948966) },
        { std::numeric_limits<double>::infinity(), bits(1.5707963267948966) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(bits(fmath::atan(c.x)), c.expected) << c.x;
    // NaN is tested separately because it has many bit patterns.
    EXPECT_TRUE(std::isnan(fmath::atan(std::numeric_limits<double>::quiet_NaN())));
}

TEST(RasterMath, PowerBits)
{
    struct Case {
        double base;
        double exponent;
        std::uint64_t expected;
    };
    // A base of zero or below gives 0, even for -1 squared. 3 cubed lands two units below 27, and
    // that is the expected result.
    const Case cases[] = {
        { 2, 0.5, 0x3FF6A09E667F3BCC }, // one unit below sqrt 2
        { 3, 3, 0x403AFFFFFFFFFFFE },
        { 2, 10, bits(1024) },
        { 2, -1, bits(0.5) },
        { 0.5, 2.4, 0x3FC8406003B2AE5B },
        { 0, 2, 0 },
        { -1, 2, 0 },
        { 5, 0, bits(1) },
        { 1, 5, bits(1) },
        { 0.001, 200, 0 },              // below e^-700
        { 10, 400, 0x7F0D945DF4F8EE2C }, // capped at e^700: finite
    };
    for (const Case& c : cases)
        EXPECT_EQ(bits(fmath::powf(c.base, c.exponent)), c.expected) << c.base << "^" << c.exponent;
}

TEST(RasterMath, ArctangentOfTwoArguments)
{
    EXPECT_EQ(fmath::atan2(1, 0), 1.5707963267948966);
    EXPECT_EQ(fmath::atan2(-1, 0), -1.5707963267948966);
    EXPECT_EQ(fmath::atan2(0, 0), 0);
    // 0 / -1 is negative zero, and a negative x with y not below zero adds pi. With both negative,
    // pi is subtracted instead, giving -3/4 pi.
    EXPECT_EQ(fmath::atan2(0, -1), fmath::atan(-0.0) + fmath::pi);
    EXPECT_EQ(fmath::atan2(-1, -1), fmath::atan(1) - fmath::pi);
}

} // namespace
} // namespace hv::raster
