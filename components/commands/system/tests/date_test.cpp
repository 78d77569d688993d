#include "hv/commands/system/date.hpp"

#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"

namespace hv::commands::system {
namespace {

using testing::machine;
using testing::ok;
using testing::run_line;

constexpr std::uint64_t second = 1'000'000;
constexpr std::uint64_t minute = 60 * second;
constexpr std::uint64_t hour = 60 * minute;
constexpr std::uint64_t day = 24 * hour;

TEST(Clock, UptimeFromTheBootTick)
{
    // The boot tick is the computer's own, and time before it counts as none.
    auto computer = machine();
    computer.hardware.boot_tick = 2 * hour;
    EXPECT_EQ(run_line(computer, "uptime -s", 3 * hour), ok("2026-09-17 11:00:00\n"));
    EXPECT_EQ(run_line(computer, "uptime -p", hour), ok("up 0 minutes\n"));
}

} // namespace
} // namespace hv::commands::system
