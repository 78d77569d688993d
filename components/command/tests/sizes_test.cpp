/*
 * Checks `human`, the size formatter, against a table of byte counts and exact texts. The cases
 * sit on its edges: below 1024 the count stays plain, 10188 and 10189 straddle the change from one
 * decimal to none, and the largest values stay in P.
 */
#include "hv/command/sizes.hpp"

#include <gtest/gtest.h>

namespace hv::command {
namespace {

TEST(Disks, Human)
{
    struct Case {
        std::uint64_t bytes;
        std::string_view text;
    };
    // 10188 / 1024 is about 9.949 and rounds to 9.9, while 10189 / 1024 is about 9.950 and reaches
    // 10. 1048575 rounds up to 1024 but keeps the unit K.
    constexpr Case cases[] = {
        { 0, "0" }, { 512, "512" }, { 1023, "1023" }, { 1024, "1.0K" }, { 1536, "1.5K" }, { 10188, "9.9K" },
        { 10189, "10K" }, { 10240, "10K" }, { 1048575, "1024K" }, { 4096 * 1024, "4.0M" },
        { 8589934592, "8.0G" }, { std::uint64_t { 1 } << 50, "1.0P" }, { std::uint64_t { 1 } << 60, "1024P" },
        { UINT64_MAX, "16384P" },
    };
    for (const auto& c : cases) {
        // Names the byte count in a failure, since the loop shares one assertion.
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(human(c.bytes), c.text);
    }
}

} // namespace
} // namespace hv::command
