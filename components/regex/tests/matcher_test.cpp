#include <gtest/gtest.h>

#include "support.hpp"

namespace hv::regex::testing {
TEST(Smoke, Basic)
{
    EXPECT_EQ(run(Syntax::JavaScript, "(a|ab)(c|bcd)(d*)", "", "abcd"), "0-4 0-1 1-4 4-4");
}
}
