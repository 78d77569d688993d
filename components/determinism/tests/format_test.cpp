#include "hv/determinism/significant.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace {

struct Case {
    std::uint32_t digits;
    double value;
    const char* text;
};

constexpr double inf = std::numeric_limits<double>::infinity();

const Case cases[] = {
    {6, 1234.5, "1234.5"},
    {6, 123456.7, "123457"},
    {6, 100, "100"},
    {6, 1000000, "1e+06"},
    {6, 999999.5, "1e+06"},
    {6, 0.000123456, "0.000123456"},
    {6, -1e-7, "-1e-07"},
    {6, -0.0, "0"},
    {6, -1.5, "-1.5"},
    {15, 0.1, "0.1"},
    {15, 1e-5, "0.00001"},
    {15, 1e-6, "1e-06"},
    {15, 1.0 / 3.0, "0.333333333333333"},
    {15, 123456789012345678.0, "1.23456789012346e+17"},
    {17, 0.1, "0.10000000000000001"},
    {20, 1.0 / 3.0, "0.33333333333333331"},
    {10, 2.0 / 3.0, "0.6666666667"},
    {3, 1e21, "1e+21"},
    {3, 1.23e-100, "1.23e-100"},
    {2, 99.5, "1e+02"},
    {2, 1.25e-5, "0.000013"},
    {1, 2.5, "2"},
    {1, 3.5, "4"},
    {1, 0.25, "0.2"},
    {1, 0.15, "0.1"},
    {2, 0.125, "0.12"},
    {17, 5e-324, "4.9406564584124654e-324"},
    {17, 1.7976931348623157e308, "1.7976931348623157e+308"},
    {0, 123, "1e+02"},
    {6, std::numeric_limits<double>::quiet_NaN(), "NaN"},
    {15, -std::numeric_limits<double>::quiet_NaN(), "NaN"},
    {6, inf, "Inf"},
    {6, -inf, "-Inf"},
    // Beyond the listed rows: integers that fill the precision, carries that
    // move the exponent, and both sides of the lower edge of fixed form.
    {6, 123456, "123456"},
    {15, 9.5, "9.5"},
    {3, 9.995, "9.99"},  // the double lies just below 9.995
    {3, 99.95, "100"},   // the double lies just above 99.95: 100.0, written as an integer
    {6, 9.999995e-6, "0.00001"},  // rounding carries up into fixed form
    {6, 9.999994e-6, "9.99999e-06"},
    {17, 1e23, "9.9999999999999992e+22"},
};

TEST(FormatSignificant, Table)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.digits << " digits of " << c.value);
        EXPECT_EQ(hv::math::format_significant(c.digits, c.value), c.text);
    }
}

} // namespace
