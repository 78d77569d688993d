#include <gtest/gtest.h>

#include "hv/network/url.hpp"

namespace {

using namespace hv::network;

TEST(Url, ParsesAndSerialises)
{
    struct Case {
        const char* input;
        const char* result; // href, or the error text
    };
    static constexpr Case cases[] = {
        { "http://example.com", "http://example.com/" },
        { "  HTTP://Ex\tample.COM:80/a/./b/../c?q=1 2#f g\n", "http://example.com/a/c?q=1%202#f%20g" },
        { "https://example.com:443/", "https://example.com/" },
        { "https://example.com:8443/x/..", "https://example.com:8443/" },
        { "http:\\\\example.com\\a\\b", "http://example.com/a/b" },
        { "http:///example.com/", "http://example.com/" },
        { "http://u:p@h/", "http://u:p@h/" },
        { "http://a@b@h/", "http://a%40b@h/" },
        { "http://0x7f.1/", "http://127.0.0.1/" },
        { "http://3232235777/", "http://192.168.1.1/" },
        { "http://[FD00:0::1]:8080/", "http://[fd00::1]:8080/" },
        { "http://[::ffff:1.2.3.4]/", "http://[::ffff:102:304]/" },
        { "http://ex%41mple.com/", "http://example.com/" },
        { "http://bücher.example/", "http://xn--bcher-kva.example/" },
        { "mailto:someone@example.com", "mailto:someone@example.com" },
        { "ftp://files.example/pub", "ftp://files.example/pub" },
        { "foo://host/p", "foo://host/p" },
        { "example.com/path", "relative URL without a base" },
        { "", "relative URL without a base" },
        { "1http://x/", "relative URL without a base" },
        { "http://", "empty host" },
        { "http://user@/", "empty host" },
        { "http://h:99999/", "invalid port number" },
        { "http://h:8a/", "invalid port number" },
        { "http://256.0.0.1/", "invalid IPv4 address" },
        { "http://1.2.3.4.5/", "invalid IPv4 address" },
        { "http://[::1/", "invalid IPv6 address" },
        { "http://[1::2::3]/", "invalid IPv6 address" },
        { "http://a<b/", "invalid domain character" },
        { "http://a%25b/", "invalid domain character" },
        { "http://xn--a.example/", "invalid international domain name" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto url = parse_url(c.input);
        EXPECT_EQ(url ? url->href() : std::string(url_error_text(url.error())), c.result);
    }
}

TEST(Url, ExposesItsParts)
{
    auto url = parse_url("https://u:pw@Host.Example:8443/a%20b?x#y");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->username, "u");
    EXPECT_EQ(url->password, "pw");
    EXPECT_EQ(url->host, "host.example");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->pathname(), "/a%20b");
    EXPECT_EQ(url->query, "x");
    EXPECT_EQ(url->fragment, "y");
    EXPECT_EQ(parse_url("http://h/")->port_or_default(), 80);
    EXPECT_EQ(parse_url("mailto:x")->port_or_default(), std::nullopt);
}

} // namespace
