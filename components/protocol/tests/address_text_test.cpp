/*
 * Table-driven tests for address and domain texts: which count as IP addresses, how IPv6 text
 * becomes bytes and back, which names can be DNS targets, and what is blank or the same domain.
 * The loops set SCOPED_TRACE to the text in hand, so a failure names its row.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/protocol/address_text.hpp"

namespace {

using namespace hv::protocol;

struct Case {
    const char* text;
    bool expected;
};

TEST(AddressText, IpAddressTexts)
{
    // Leading zeros in a dotted part fail. A "::" may stand for a single group, as in
    // 1:2:3:4:5:6:7::, but not for none, so eight groups plus "::" fail. A dotted tail counts as
    // two groups: six groups before it make eight, seven make nine. Brackets, zone suffixes and
    // prefix lengths are refused.
    static constexpr Case cases[] = {
        { "10.0.0.1", true },
        { "0.0.0.0", true },
        { "255.255.255.255", true },
        { "256.0.0.1", false },
        { "010.0.0.1", false },
        { "1.2.3", false },
        { "1.2.3.4.5", false },
        { "1.2.3.4 ", false },
        { "1..2.3", false },
        { "1.2.3.1234", false },
        { "+1.2.3.4", false },
        { "", false },
        { "::", true },
        { "::1", true },
        { "fd00::1", true },
        { "fd00:0:0::1", true },
        { "FD00:ABCD::", true },
        { "1:2:3:4:5:6:7:8", true },
        { "1:2:3:4:5:6:7::", true },
        { "::2:3:4:5:6:7:8", true },
        { "1:2:3:4:5:6:7:8::", false },
        { "::1:2:3:4:5:6:7:8", false },
        { "1:2:3:4:5:6:7", false },
        { "1::2::3", false },
        { ":::", false },
        { ":1::", false },
        { "1:", false },
        { "12345::", false },
        { "g::", false },
        { "::ffff:10.0.0.1", true },
        { "1:2:3:4:5:6:10.0.0.1", true },
        { "1:2:3:4:5:6:7:10.0.0.1", false },
        { "::10.0.0.1:1", false },
        { "::010.0.0.1", false },
        { "[::1]", false },
        { "fe80::1%eth0", false },
        { "::1/128", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_ip_address_text(c.text), c.expected);
    }
}

TEST(AddressText, Ipv6Bytes)
{
    auto bytes = parse_ipv6("1:203::ffff:10.0.0.1");
    ASSERT_TRUE(bytes);
    // Groups 1 and 203 give the first four bytes, "::" fills three groups or six zero bytes, ffff
    // gives two, and the dotted tail gives the last four, 16 in all.
    const Ipv6Bytes expected { 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 10, 0, 0, 1 };
    EXPECT_EQ(*bytes, expected);
    EXPECT_EQ(parse_ipv4("192.168.0.9"), (Ipv4Bytes { 192, 168, 0, 9 }));
}

TEST(AddressText, Ipv6TextForm)
{
    struct FormCase {
        const char* text;
        const char* formatted;
    };
    // The output is lower case without leading zeros, and a dotted tail comes back as hexadecimal
    // groups: 10.0 becomes a00 and 0.1 becomes 1.
    const FormCase cases[] = {
        { "0:0:0:0:0:0:0:0", "::" },
        { "0:0:0:0:0:0:0:1", "::1" },
        { "2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1" }, // two equal runs: the first
        { "2001:0:0:1:0:0:0:1", "2001:0:0:1::1" },       // the longer run
        { "2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1" }, // a single zero group stays
        { "ABCD:00EF::", "abcd:ef::" },
        { "::ffff:10.0.0.1", "::ffff:a00:1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto bytes = parse_ipv6(c.text);
        // ASSERT ends the test here, because the next lines dereference the result.
        ASSERT_TRUE(bytes);
        EXPECT_EQ(format_ipv6(*bytes), c.formatted);
        // The text may differ from the input, but it must parse back to the same bytes.
        EXPECT_EQ(parse_ipv6(format_ipv6(*bytes)), bytes);
    }
}

TEST(AddressText, DnsTargets)
{
    // A label may have up to 63 characters, so these two lie on either side of the limit.
    const std::string label63(63, 'a');
    const std::string label64(64, 'a');
    // 4 labels of 63 and dots: 255 characters, one label shorter: 253.
    const std::string name253 = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'a');
    // Some rows are built at run time, so the text is an owning std::string; a const char* into
    // name253 + "a" would dangle.
    struct NameCase {
        std::string text;
        bool expected;
    };
    const NameCase cases[] = {
        { "web-1", true },
        { "Shop.Example.", true },
        { "1.2.3.256", true },
        { "10.0.0.1", true },
        { "fd00::1", true },
        { "-web", false },
        { "web-", false },
        { "a..b", false },
        { ".", false },
        { "", false },
        { "a.", true },
        { "a..", false },
        { "under_score", false },
        { label63, true },
        { label64, false },
        { name253, true },
        { name253 + "a", false },
        { name253 + ".", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_valid_dns_target(c.text), c.expected);
    }
}

TEST(AddressText, BlankAndDomainForm)
{
    // Blank takes in the empty text and Unicode white space beyond ASCII; ill-formed bytes count
    // as content.
    static constexpr Case blanks[] = {
        { "", true },
        { "   ", true },
        { "\t\n\v\f\r", true },
        { "\xc2\x85\xc2\xa0\xe1\x9a\x80\xe2\x80\x8a\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\x9f\xe3\x80\x80", true },
        { "\xe2\x80\x8b", false }, // zero width space is not White_Space
        { " a ", false },
        { "\xc2", false },
        { "\xe0\x80\xa0", false }, // an overlong space is ill-formed, not white space
    };
    for (const auto& c : blanks) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_blank(c.text), c.expected);
    }
    // All trailing dots go, so "." becomes empty, which validate reports as an empty service
    // domain.
    EXPECT_EQ(domain_form("Shop.Example.."), "shop.example");
    EXPECT_EQ(domain_form("."), "");
    // Only ASCII letters are lowered; the bytes before the X stay as they are.
    EXPECT_EQ(domain_form("\xc3\x89X"), "\xc3\x89x");
    EXPECT_TRUE(same_domain("SHOP.", "shop"));
    EXPECT_FALSE(same_domain("shop", "shops"));
}

} // namespace
