/*
 * Checks that a count of microseconds from the simulated start, 2026-09-17 09:00:00, becomes a
 * full timestamp.
 */
#include <gtest/gtest.h>

#include "files_fixture.hpp"
#include "hv/commands/files/times.hpp"

namespace hv::commands::files {
namespace {

using namespace commands::testing;

TEST(Times, StampOf)
{
    EXPECT_EQ(stamp_of(0), "2026-09-17 09:00:00.000000000 +0000");
    EXPECT_EQ(stamp_of(1'000'000), "2026-09-17 09:00:01.000000000 +0000");
    // One day is 86,400 seconds, so just the date moves on.
    EXPECT_EQ(stamp_of(86'400'000'000), "2026-09-18 09:00:00.000000000 +0000");
}

} // namespace
} // namespace hv::commands::files
