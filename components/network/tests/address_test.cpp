/*
 * Checks address handling against tables of texts and expected results: which addresses a CIDR
 * range holds, how bad input is reported, and how a parsed address is compared and written. Each
 * loop puts its row into the trace, so a failure shows the case it came from.
 */
#include <gtest/gtest.h>

#include "hv/network/address.hpp"

namespace {

using namespace hv::network;

TEST(Cidr, ContainsByFamilyAndPrefix)
{
    struct Case {
        const char* cidr;
        const char* address;
        const char* result; // "in", "out", or the error displayed
    };
    static constexpr Case cases[] = {
        { "10.0.0.0/8", "10.255.0.1", "in" },
        { "10.0.0.0/8", "11.0.0.0", "out" },
        { "10.0.0.5/8", "10.1.2.3", "in" },
        { "192.168.1.7/32", "192.168.1.7", "in" },
        { "192.168.1.7/32", "192.168.1.8", "out" },
        { "10.128.0.0/9", "10.127.255.255", "out" },
        { "10.128.0.0/9", "10.128.0.0", "in" },
        { "0.0.0.0/0", "8.8.8.8", "in" },
        { "0.0.0.0/0", "::ffff:8.8.8.8", "in" },
        { "0.0.0.0/0", "::1", "out" },
        { "::/0", "fe80::1", "in" },
        { "::/0", "10.0.0.1", "out" },
        { "fd00::/8", "fd12::1", "in" },
        { "fd00::/8", "fe80::1", "out" },
        { "192.168.1.0/24", "::ffff:192.168.1.7", "in" },
        { "::ffff:192.168.1.0/120", "::ffff:192.168.1.7", "in" },
        { "::ffff:192.168.1.0/120", "192.168.1.7", "out" },
        { "10.0.0.0/+8", "10.9.9.9", "in" },
        { "10.0.0.0/008", "10.9.9.9", "in" },
        { "10.0.0.0/8", "web", "invalid network configuration: web" },
        { "10.0.0.0/33", "web", "invalid network configuration: 10.0.0.0/33" },
        { "10.0.0.0", "10.0.0.1", "invalid network configuration: CIDR expected: 10.0.0.0" },
        { "10.0.0.0/", "10.0.0.1", "invalid network configuration: 10.0.0.0/" },
        { "10.0.0.0/+", "10.0.0.1", "invalid network configuration: 10.0.0.0/+" },
        { "10.0.0.0/-8", "10.0.0.1", "invalid network configuration: 10.0.0.0/-8" },
        { "10.0.0.0/256", "10.0.0.1", "invalid network configuration: 10.0.0.0/256" },
        { "::/129", "::1", "invalid network configuration: ::/129" },
        { "10.0.0.0/8/9", "10.0.0.1", "invalid network configuration: 10.0.0.0/8/9" },
        { "010.0.0.0/8", "10.0.0.1", "invalid network configuration: 010.0.0.0/8" },
        { "[fd00::]/8", "fd00::1", "invalid network configuration: [fd00::]/8" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.cidr) + " " + c.address);
        auto result = cidr_contains(c.cidr, c.address);
        std::string got = result ? (*result ? "in" : "out") : result.error().display();
        EXPECT_EQ(got, c.result);
    }
}

// The longest run of zero groups becomes "::", the first one when two are equally long, and a
// single zero group is written out.
TEST(IpAddress, ComparedAsValuesAndWrittenCanonically)
{
    struct Case {
        const char* text;
        const char* canonical;
    };
    static constexpr Case cases[] = {
        { "10.0.0.1", "10.0.0.1" },
        { "FD00::1", "fd00::1" },
        { "fd00:0:0::1", "fd00::1" },
        { "0:0:0:0:0:0:0:0", "::" },
        { "1:0:0:2:0:0:0:3", "1:0:0:2::3" },
        { "1:0:0:2:0:0:3:4", "1::2:0:0:3:4" },
        { "1:2:3:4:5:6:0:8", "1:2:3:4:5:6:0:8" },
        { "::ffff:10.0.0.1", "::ffff:10.0.0.1" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto ip = parse_ip(c.text);
        // Has to stop the test, since the next line dereferences the result.
        ASSERT_TRUE(ip);
        EXPECT_EQ(canonical_text(*ip), c.canonical);
    }
    EXPECT_TRUE(same_address("FD00::1", "fd00:0::1"));
    // Comparison keeps the families apart, unlike the range check, which lets a mapped address
    // into an IPv4 range.
    EXPECT_FALSE(same_address("10.0.0.1", "::ffff:10.0.0.1"));
    EXPECT_FALSE(parse_ip("10.0.0.01"));
    EXPECT_FALSE(parse_ip("[::1]"));
}

} // namespace
