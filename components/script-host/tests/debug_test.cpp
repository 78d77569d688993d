/*
 * Checks two rules of breakpoint handling without running a program: when a hit condition is met,
 * and how breakpoints are numbered and found by path and line.
 */
#include "hv/script_host/debug.hpp"

#include <gtest/gtest.h>

namespace hv::script_host::debug {
namespace {

TEST(HitCondition, ComparesTheVisitsWithTheNumber)
{
    // A bare number means equality, and spaces may surround an operator but not split it. Text
    // that cannot be read as a condition, including a number beyond 64 bits, counts as met, so the
    // breakpoint still stops. "%0" is never met, which also avoids a division by zero.
    static constexpr struct {
        const char* condition;
        std::uint64_t hits;
        bool met;
    } cases[] = {
        { ">= 3", 2, false },
        { ">= 3", 3, true },
        { "3", 3, true },
        { "3", 4, false },
        { "=3", 3, true },
        { "==3", 2, false },
        { "%2", 4, true },
        { "%2", 3, false },
        { "%0", 0, false },
        { "%0", 5, false },
        { "<2", 1, true },
        { "<2", 2, false },
        { ">2", 3, true },
        { "+4", 4, true },
        { "  <=  5  ", 5, true },
        { "  <=  5  ", 6, false },
        { "< =5", 9, true },
        { "", 9, true },
        { "abc", 9, true },
        { "-1", 9, true },
        { ">", 9, true },
        { "+", 9, true },
        { "123456789012345678901", 9, true },
        { "18446744073709551615", 18446744073709551615u, true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.condition) + " at " + std::to_string(c.hits));
        EXPECT_EQ(hit_condition_met(c.condition, c.hits), c.met);
    }
}

TEST(DebugConfig, BreakpointIdsCountOverSourcesInPathOrder)
{
    // The sources are added out of order on purpose: ids go to /a.py first (1), then /b.py (2 and
    // 3), then /c.py (4 and 5).
    DebugConfig config;
    config.breakpoints["/b.py"] = { { 3, {}, {}, {} }, { 9, {}, {}, {} } };
    config.breakpoints["/a.py"] = { { 4, {}, {}, {} } };
    config.breakpoints["/c.py"] = { { 2, "x", {}, {} }, { 2, {}, "3", {} } };

    EXPECT_EQ(config.breakpoint_id("/a.py", 4), 1u);
    EXPECT_EQ(config.breakpoint_id("/b.py", 9), 3u);
    EXPECT_EQ(config.breakpoint_id("/b.py", 5), std::nullopt);
    // Two breakpoints share this line; the id is that of the first.
    EXPECT_EQ(config.breakpoint_id("/c.py", 2), 4u);
    EXPECT_EQ(config.breakpoints_at("/c.py", 2).size(), 2u);
    EXPECT_EQ(config.breakpoints_at("/c.py", 2)[1].hit_condition, "3");
    EXPECT_TRUE(config.breakpoints_at("/d.py", 2).empty());
}

} // namespace
} // namespace hv::script_host::debug
