#include "hv/commands/system/date.hpp"

#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"

namespace hv::commands::system {
namespace {

using testing::err;
using testing::machine;
using testing::ok;
using testing::Outcome;
using testing::run_line;

constexpr std::uint64_t second = 1'000'000;
constexpr std::uint64_t minute = 60 * second;
constexpr std::uint64_t hour = 60 * minute;
constexpr std::uint64_t day = 24 * hour;

TEST(Clock, DateCommand)
{
    struct Case {
        std::string_view line;
        std::uint64_t now;
        Outcome expected;
    };
    const Case cases[] = {
        { "date", 0, ok("Thu Sep 17 09:00:00 UTC 2026\n") },
        { "date -u --utc", 20 * day + 5 * second, ok("Wed Oct  7 09:00:05 UTC 2026\n") },
        { "date +%Y-%m-%d", 0, ok("2026-09-17\n") },
        { "date +%s", 0, ok("1789635600\n") },
        { "date +%N", 1, ok("000001000\n") },
        { "date +%e", 20 * day, ok(" 7\n") },
        { "date +%u/%w/%A/%a", 3 * day, ok("7/0/Sunday/Sun\n") },
        { "date '+%D %F %T %H:%M:%S %Z %z %y %B %b %h %d %m %%'", 0,
            ok("09/17/26 2026-09-17 09:00:00 09:00:00 UTC +0000 26 September Sep Sep 17 09 %\n") },
        { "date -u +%H", 5 * hour, ok("14\n") },
        { "date '+a\\tb\\n'", 0, ok("a\tb\n\n") },
        { "date '+100\\%'", 0, ok("100%\n") },
        { "date '+x\\'", 0, ok("x\\\n") },
        { "date +", 0, ok("\n") },
        { "date +%H +%M", 0, ok("00\n") },
        { "date +%q", 0, err("date: unsupported conversion `%q`\n", 2) },
        { "date +abc%", 0, err("date: trailing `%` in format\n", 2) },
        { "date -d tomorrow", 0,
            err("date: unsupported option `-d`; the simulated clock is UTC and read-only\n", 2) },
        { "date +%H ''", 0, err("date: unsupported option ``; the simulated clock is UTC and read-only\n", 2) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto computer = machine();
        EXPECT_EQ(run_line(computer, c.line, c.now), c.expected);
    }
}

TEST(Clock, UptimeCommand)
{
    struct Case {
        std::string_view line;
        std::uint64_t now;
        Outcome expected;
    };
    const std::string load = ",  1 user,  load average: 0.00, 0.00, 0.00\n";
    const Case cases[] = {
        { "uptime -p", 0, ok("up 0 minutes\n") },
        { "uptime --pretty", day + minute, ok("up 1 day, 1 minute\n") },
        { "uptime -p", 2 * day + 3 * hour + 5 * minute, ok("up 2 days, 3 hours, 5 minutes\n") },
        { "uptime -p", hour + minute, ok("up 1 hour, 1 minute\n") },
        { "uptime", 30 * minute, ok(" 09:30:00 up 30 min" + load) },
        { "uptime", 59 * minute, ok(" 09:59:00 up 59 min" + load) },
        { "uptime", 3 * hour + 7 * minute, ok(" 12:07:00 up  3:07" + load) },
        { "uptime", 25 * hour, ok(" 10:00:00 up 1 days,  1:00" + load) },
        { "uptime -s -p", 25 * hour, ok("2026-09-17 09:00:00\n") },
        { "uptime --since", 0, ok("2026-09-17 09:00:00\n") },
        { "uptime now", 0, err("uptime: takes no operands\n", 2) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto computer = machine();
        EXPECT_EQ(run_line(computer, c.line, c.now), c.expected);
    }

    // The boot tick is the computer's own, and time before it counts as none.
    auto computer = machine();
    computer.hardware.boot_tick = 2 * hour;
    EXPECT_EQ(run_line(computer, "uptime -s", 3 * hour), ok("2026-09-17 11:00:00\n"));
    EXPECT_EQ(run_line(computer, "uptime -p", hour), ok("up 0 minutes\n"));
}

} // namespace
} // namespace hv::commands::system
