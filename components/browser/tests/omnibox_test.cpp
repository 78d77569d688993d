/*
 * Checks how typed text is sorted into an address, a search or a host guess with a search to fall
 * back on. The first test runs whole inputs through omnibox; the others look at host_shaped, the
 * test for host-like text, and search_url, which puts a query into a template. Expected targets
 * are built by url, search and host and compared as text through describe.
 */
#include <gtest/gtest.h>

#include "hv/browser/omnibox.hpp"
#include "hv/browser/url_policy.hpp"

namespace {

using namespace hv::browser;
using Target = OmniboxTarget;

Target url(const char* text) { return { Target::Url { text } }; }
// The query must be given in its encoded form, as it is appended unchanged: "hello+world" and not
// "hello world".
Target search(const char* query) { return { Target::Search { std::string("https://search.test/search?q=") + query } }; }
Target host(const char* input, const char* query)
{
    return { Target::Host { std::string("https://") + input, std::string("https://search.test/search?q=") + query } };
}

// Comparing text makes a failed check readable and shows which kind of target came out. A Host has
// two addresses, and both take part in the comparison.
std::string describe(const Target& target)
{
    if (auto* u = std::get_if<Target::Url>(&target.value))
        return "Url " + u->text;
    if (auto* s = std::get_if<Target::Search>(&target.value))
        return "Search " + s->url;
    auto& h = std::get<Target::Host>(target.value);
    return "Host " + h.url + " / " + h.fallback;
}

TEST(Omnibox, ReadsAddressBarText)
{
    struct Case {
        const char* input;
        Target expected;
    };
    // Blanks are trimmed first, the wide space U+3000 included. A leading question mark forces a
    // search and is dropped. An inner blank makes "javascript:void(0) x" a search, but not text
    // with "://" behind a scheme. "1ab" cannot be a scheme because it starts with a digit, so it
    // is read as a host with a path.
    const Case cases[] = {
        { "  https://site.test/a b  ", url("https://site.test/a b") },
        { "ab://x y", url("ab://x y") },
        { "hello", host("hello", "hello") },
        { "hello world", search("hello+world") },
        { "?3+4", search("3%2B4") },
        { "?  a b", search("a+b") },
        { "?", search("") },
        { "", url("") },
        { " \t\u3000", url("") },
        { "about:blank", url("about:blank") },
        { "MAILTO:someone", url("MAILTO:someone") },
        { "javascript:void(0)", url("javascript:void(0)") },
        { "javascript:void(0) x", search("javascript%3Avoid%280%29+x") },
        { "view-source:x", url("view-source:x") },
        { "localhost:8080/x", host("localhost:8080/x", "localhost%3A8080%2Fx") },
        { "localhost:123456", search("localhost%3A123456") },
        { "10.0.0.1", host("10.0.0.1", "10.0.0.1") },
        { "[::1]:8080", host("[::1]:8080", "%5B%3A%3A1%5D%3A8080") },
        { "site.test/a?b#c", host("site.test/a?b#c", "site.test%2Fa%3Fb%23c") },
        { "1.2.3", search("1.2.3") },
        { "3.14", search("3.14") },
        { "a.b", search("a.b") },
        { "a..test", search("a..test") },
        { "-a.test", search("-a.test") },
        { "a-.test", search("a-.test") },
        { "user@site.test", search("user%40site.test") },
        { "caf\xC3\xA9.test", search("caf%C3%A9.test") },
        { "1ab://x", host("1ab://x", "1ab%3A%2F%2Fx") },
        { "/path", url("/path") },
        { "#frag", url("#frag") },
        { "./x", url("./x") },
        { "../x", url("../x") },
        { "..", search("..") },
        { "a\x01", search("a%01") },
        { "a\xC2\x85" "b", search("a%C2%85b") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // An empty template selects the default search address, the one the helpers above build.
        EXPECT_EQ(describe(omnibox(c.input, "")), describe(c.expected));
    }
}

TEST(Omnibox, HostShaped)
{
    struct Case {
        const char* text;
        bool shaped;
    };
    // A port may have up to five digits. It may be empty after a name, but not after a bracketed
    // address. A final label needs at least two letters, so "a.co" passes while "a.c" and "a.c0m"
    // fail. Number groups must form a valid IPv4 address without leading zeros. The two long names
    // have 63 and 64 characters, either side of the DNS limit for a label.
    static constexpr Case cases[] = {
        { "localhost", true }, { "a-b", true }, { "site.test", true }, { "site.test:", true },
        { "site.test:65535", true }, { "site.test:123456", false }, { "site.test:8a", false },
        { ":80", false }, { "", false }, { "u@h", false }, { "255.255.255.255", true },
        { "256.1.1.1", false }, { "01.1.1.1", false }, { "1.2.3.4:80", true },
        { "[::1]", true }, { "[::ffff:1.2.3.4]:1", true }, { "[::1]:", false }, { "[::1]:123456", false },
        { "[::1]x", false }, { "[::1", false }, { "[fe80::1%eth0]", false }, { "[1:2]", false },
        { "a.c0m", false }, { "a.co", true }, { "a.c", false }, { "a_b", false },
        { "x.", false }, { ".x", false },
        { "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabc", true },
        { "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcd", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(host_shaped(c.text), c.shaped);
    }
}

TEST(Omnibox, SearchUrl)
{
    struct Case {
        const char* search_template;
        const char* query;
        const char* url;
    };
    // Each %s is replaced; a template without one gets the query appended, and a blank one gives
    // way to the default. In "%%ss" the middle two characters are the placeholder, so "z" gives
    // "%zs". A blank becomes +, and * - . _ stay as they are while ~ is encoded.
    static constexpr Case cases[] = {
        { "q=", "a b", "q=a+b" },
        { "https://find.test/?a=%s&b=%s", "x&y", "https://find.test/?a=x%26y&b=x%26y" },
        { "   ", "a", "https://search.test/search?q=a" },
        { " %s ", "~", " %7E " },
        { "%%ss", "z", "%zs" },
        { "", "\xC3\xA9*-._", "https://search.test/search?q=%C3%A9*-._" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search_template);
        EXPECT_EQ(search_url(c.search_template, c.query), c.url);
    }
    // The window's template reaches the omnibox's searches and its host fallbacks.
    EXPECT_EQ(describe(omnibox("hi", "https://find.test/?s=%s")), "Host https://hi / https://find.test/?s=hi");
}

} // namespace
