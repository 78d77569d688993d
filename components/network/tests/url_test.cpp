/*
 * Parses URL texts, alone and against a base, and compares the serialised result or the error
 * text, then derives origins from parsed URLs. The tables follow one pattern: parse_url gives a
 * URL or an error code, href or url_error_text turns that into text, and the text is compared with
 * the row. Writing the URL back shows the normalisation, which is why the expected texts often
 * differ from the inputs. The functions share no state, so the rows are independent.
 */
#include <gtest/gtest.h>

#include "hv/network/origin.hpp"
#include "hv/network/url.hpp"

namespace {

using namespace hv::network;

// Parsing without a base needs a scheme, so "example.com/path" and the empty text fail with the
// same error.
TEST(Url, ParsesAndSerialises)
{
    struct Case {
        const char* input;
        const char* result; // href, or the error text
    };
    // In the second row the outer blanks and the inner tab vanish, scheme and host become lower
    // case, port 80 is dropped as the default for http, /a/./b/../c shrinks to /a/c and spaces
    // become %20. Numeric hosts become dotted addresses: in 0x7f.1 the last number fills the
    // remaining three bytes, and 3232235777 is 192 * 2^24 + 168 * 2^16 + 1 * 2^8 + 1. With two @
    // signs the last one ends the user name, and the first is escaped.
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
        // The URL standard's own examples of absolute parsing.
        { "https:example.org", "https://example.org/" },
        { "https://////example.com///", "https://example.com///" },
        { "https://example.com/././foo", "https://example.com/foo" },
        { "file://loc%61lhost/", "file:///" },
        { "https://example.org/foo bar", "https://example.org/foo%20bar" },
        { "https://EXAMPLE.com/../x", "https://example.com/x" },
        { "https://example.org//", "https://example.org//" },
        { "https://example.com/[]?[]#[]", "https://example.com/[]?[]#[]" },
        { "https://example/%?%#%", "https://example/%?%#%" },
        { "https://ex ample.org/", "invalid domain character" },
        { "https://example.com:demo", "invalid port number" },
        { "http://[www.example.com]/", "invalid IPv6 address" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto url = parse_url(c.input);
        // Both branches give a std::string, so the comparison with the row is by characters.
        EXPECT_EQ(url ? url->href() : std::string(url_error_text(url.error())), c.result);
    }
}

// The parts are stored without their separators: no colon after the scheme, no ? before the query
// and no # before the fragment. The host is in lower case, while the escape in the path is kept
// and not decoded.
TEST(Url, ExposesItsParts)
{
    auto url = parse_url("https://u:pw@Host.Example:8443/a%20b?x#y");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->username, "u");
    EXPECT_EQ(url->password, "pw");
    EXPECT_EQ(url->host, "host.example");
    // The port is set here because 8443 is not the default for https.
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->pathname(), "/a%20b");
    EXPECT_EQ(url->query, "x");
    EXPECT_EQ(url->fragment, "y");
    // No port is written, so the default of http is given.
    EXPECT_EQ(parse_url("http://h/")->port_or_default(), 80);
    // The mailto scheme has no default port, so callers have to handle an empty result.
    EXPECT_EQ(parse_url("mailto:x")->port_or_default(), std::nullopt);
}

// A reference takes from the base what it does not give itself, up to the first part that it does
// give. The base must outlive nothing but the call, as the results are compared at once.
TEST(Url, ResolvesReferencesAgainstABase)
{
    struct Case {
        const char* base;
        const char* input;
        const char* result; // href, or the error text
    };
    // An empty reference keeps the base's query and drops its fragment, while "?" sets an empty
    // query that is still written, giving b?. The last path segment is replaced, so c against /a/b
    // gives /a/c, and .. stops at the root however often it is repeated. Repeating the scheme of
    // an http base, as in http:c, is still relative; another special scheme, as in https:c, makes
    // c the host. For foo the same shortcut does not apply, and a backslash is an ordinary
    // character.
    static constexpr Case cases[] = {
        // A base with a query and a fragment: neither passes to a reference with a path.
        { "https://h.test/a/b?x=1#top", "c", "https://h.test/a/c" },
        { "https://h.test/a/b?x=1#top", "/next", "https://h.test/next" },
        { "https://h.test/a/b?x=1#top", "../x", "https://h.test/x" },
        { "https://h.test/a/b?x=1#top", "?q", "https://h.test/a/b?q" },
        { "https://h.test/a/b?x=1#top", "#f", "https://h.test/a/b?x=1#f" },
        { "https://h.test/a/b?x=1#top", "//h/p", "https://h/p" },
        { "https://h.test/a/b?x=1#top", ".", "https://h.test/a/" },
        { "https://h.test/a/b?x=1#top", "", "https://h.test/a/b?x=1" },
        { "https://h.test/a/b?x=1#top", "  \t", "https://h.test/a/b?x=1" },
        { "https://h.test/a/b?x=1#top", "?", "https://h.test/a/b?" },
        { "https://u:p@h.test:8443/a/b", "c d?e f#g h", "https://u:p@h.test:8443/a/c%20d?e%20f#g%20h" },
        { "https://u:p@h.test:8443/a/b", "//other/", "https://other/" },
        { "http://h.test/a/b", "\\\\x\\y", "http://x/y" },
        { "http://h.test/a/b", "http:c", "http://h.test/a/c" },
        { "http://h.test/a/b", "http:/c", "http://h.test/c" },
        { "http://h.test/a/b", "http://c", "http://c/" },
        { "http://h.test/a/b", "https:c", "https://c/" },
        { "http://h.test/a/b", "hello:world", "hello:world" },
        { "http://h.test/a/b", "//10.0.0.1:8080/x", "http://10.0.0.1:8080/x" },
        { "http://h.test/a/b", "//0x7f.1/", "http://127.0.0.1/" },
        { "http://h.test/a/b", "//[0:0::1]/", "http://[::1]/" },
        { "http://[::1]:8080/a/b", "c", "http://[::1]:8080/a/c" },
        { "http://10.0.0.1/a/", "../../x", "http://10.0.0.1/x" },
        { "http://h.test/a/b", "//", "empty host" },
        { "http://h.test/a/b", "//h:x/", "invalid port number" },
        { "http://h.test/a/b", "//[::1/", "invalid IPv6 address" },
        { "http://h.test/a/b", "//999.1.1.1/", "invalid IPv4 address" },
        // The URL standard's examples of parsing against a base.
        { "https://example.com/", "https:example.org", "https://example.com/example.org" },
        { "https://example.com/", "\\example\\..\\demo/.\\", "https://example.com/demo/" },
        { "https://example.com/demo", "example", "https://example.com/example" },
        // RFC 3986's examples, which the URL standard resolves alike.
        { "http://a/b/c/d;p?q", "g:h", "g:h" },
        { "http://a/b/c/d;p?q", "./g", "http://a/b/c/g" },
        { "http://a/b/c/d;p?q", "g/", "http://a/b/c/g/" },
        { "http://a/b/c/d;p?q", "g?y", "http://a/b/c/g?y" },
        { "http://a/b/c/d;p?q", "g#s", "http://a/b/c/g#s" },
        { "http://a/b/c/d;p?q", ";x", "http://a/b/c/;x" },
        { "http://a/b/c/d;p?q", "..", "http://a/b/" },
        { "http://a/b/c/d;p?q", "../..", "http://a/" },
        { "http://a/b/c/d;p?q", "../../../g", "http://a/g" },
        { "http://a/b/c/d;p?q", "/../g", "http://a/g" },
        { "http://a/b/c/d;p?q", "g..", "http://a/b/c/g.." },
        { "http://a/b/c/d;p?q", "./g/.", "http://a/b/c/g/" },
        { "http://a/b/c/d;p?q", "g;x=1/../y", "http://a/b/c/y" },
        { "http://a/b/c/d;p?q", "g?y/./x", "http://a/b/c/g?y/./x" },
        { "http://a/b/c/d;p?q", "g#s/../x", "http://a/b/c/g#s/../x" },
        { "http://a/b/c/d;p?q", "%2e%2E/g", "http://a/b/g" },
        // Non-special schemes: relative paths, but no backslashes and no "scheme:" shortcut.
        { "foo://host/a/b", "c", "foo://host/a/c" },
        { "foo://host/a/b", "/c?d", "foo://host/c?d" },
        { "foo://host/a/b", "\\c", "foo://host/a/\\c" },
        { "foo://host/a/b", "//other/x", "foo://other/x" },
        { "foo://host/a/b", "foo:c", "foo:c" },
        { "foo:/a/b", "../c", "foo:/c" },
        { "mailto:someone@example.com", "#x", "mailto:someone@example.com#x" },
        { "mailto:someone@example.com", "x", "relative URL with a cannot-be-a-base base" },
        { "mailto:someone@example.com", "?x", "relative URL with a cannot-be-a-base base" },
        // File URLs: one slash keeps the base's host, two start a new one.
        { "file://server/a/b", "c", "file://server/a/c" },
        { "file://server/a/b", "/c", "file://server/c" },
        { "file://server/a/b", "//other/c", "file://other/c" },
        { "file://server/a/b", "///c", "file:///c" },
        { "file://server/a/b", "file:c", "file://server/a/c" },
        { "file://server/a/b", "?q", "file://server/a/b?q" },
    };
    for (auto& c : cases) {
        // Many rows share a base, so the trace needs both texts to identify one.
        SCOPED_TRACE(std::string(c.base) + " + " + c.input);
        auto base = parse_url(c.base);
        // Each base has to be valid by itself; rows that expect an error mean an error in the
        // reference, and the next call dereferences the base.
        ASSERT_TRUE(base);
        // A reference that has a full scheme and host of its own ignores the base.
        auto url = parse_url(c.input, *base);
        EXPECT_EQ(url ? url->href() : std::string(url_error_text(url.error())), c.result);
    }
}

// An origin is the scheme, host and port; user name, path, query and fragment do not appear in it.
// URLs that have no such origin serialise as null.
TEST(Url, Origins)
{
    struct Case {
        const char* url;
        const char* origin;
    };
    // A port is left out only if it is the default of that scheme: 443 disappears for https, while
    // 80 stays. A blob URL takes the origin of the URL inside it when that is https, but gives
    // null for ftp inside or for a text that is no URL.
    static constexpr Case cases[] = {
        { "http://example.com/a?b#c", "http://example.com" },
        { "http://example.com:80/", "http://example.com" },
        { "https://example.com:443/", "https://example.com" },
        { "https://example.com:80/", "https://example.com:80" },
        { "HTTP://EXAMPLE.Com:8080/", "http://example.com:8080" },
        { "https://u:p@[::1]:8443/", "https://[::1]:8443" },
        { "ws://10.0.0.1/", "ws://10.0.0.1" },
        { "ftp://files.example/pub", "ftp://files.example" },
        { "blob:https://example.com:8443/uuid", "https://example.com:8443" },
        { "blob:ftp://example.com/uuid", "null" },
        { "blob:nothing", "null" },
        { "file:///etc/hosts", "null" },
        { "data:text/plain,hi", "null" },
        { "about:blank", "null" },
        { "foo://host/p", "null" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = parse_url(c.url);
        ASSERT_TRUE(url);
        EXPECT_EQ(origin_of(*url).serialize(), c.origin);
    }

    // Dereferences the result without a check, so use it only with literals that are known to
    // parse.
    auto url = [](const char* text) { return *parse_url(text); };
    // Equal although the texts differ: case is normalised and port 80 is the default. The three
    // checks after it change the scheme, the port and the host in turn, and each change alone is
    // enough to separate the origins.
    EXPECT_TRUE(same_origin(url("http://h.test/a"), url("HTTP://H.TEST:80/b?c")));
    EXPECT_FALSE(same_origin(url("http://h.test/"), url("https://h.test/")));
    EXPECT_FALSE(same_origin(url("http://h.test/"), url("http://h.test:8080/")));
    EXPECT_FALSE(same_origin(url("http://h.test/"), url("http://www.h.test/")));
    // Two null origins are not the same even for identical texts, so comparing serialised origins
    // can't replace same_origin.
    EXPECT_FALSE(same_origin(url("data:text/plain,hi"), url("data:text/plain,hi")));
}

} // namespace
