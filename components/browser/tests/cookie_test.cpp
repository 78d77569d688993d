/*
 * Table-driven checks of how a Set-Cookie header becomes a Cookie, which request paths a cookie
 * covers, which stored cookies go into a request header, and how a Cookie reads and writes as
 * JSON. The loops use EXPECT under a SCOPED_TRACE, so one bad row names its input and the rows
 * after it still run. Cookie values are written positionally as name, value, path, secure and
 * http_only, with the two flags false when left out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hv/browser/cookie.hpp"
#include "hv/json/codec.hpp"

namespace {

using namespace hv::browser;

TEST(Cookie, ParsesSetCookie)
{
    struct Case {
        const char* header;
        const char* request_path;
        std::optional<Cookie> cookie;
    };
    // Without a usable Path the request path is cut at its last slash: "/x/y/z" gives "/x/y",
    // while "/a" would leave nothing and gives "/". Pieces between semicolons are trimmed at their
    // ends only, so "a = b" keeps its inner spaces and "Domain =x" is not taken for Domain. A real
    // Domain attribute rejects the cookie even when empty. The last Path that starts with a slash
    // wins; empty or relative ones leave the earlier result alone.
    const Case cases[] = {
        { "a=1", "/x/y/z", Cookie { "a", "1", "/x/y" } },
        { "a=1", "/", Cookie { "a", "1", "/" } },
        { "a=1", "/a", Cookie { "a", "1", "/" } },
        { "a=1", "", Cookie { "a", "1", "/" } },
        { "a=1", "a/b", Cookie { "a", "1", "a" } },
        { "a=", "/", Cookie { "a", "", "/" } },
        { "  a = b  ", "/", Cookie { "a ", " b", "/" } },
        { "a=b=c", "/", Cookie { "a", "b=c", "/" } },
        { "=1", "/", std::nullopt },
        { "novalue", "/", std::nullopt },
        { "", "/", std::nullopt },
        { "a=1 ; SeCuRe ;  httpONLY  ", "/", Cookie { "a", "1", "/", true, true } },
        { "a=1; secure=no", "/", Cookie { "a", "1", "/" } },
        { "a=1; Domain=site.test", "/", std::nullopt },
        { "a=1; Path=/p; DOMAIN=", "/", std::nullopt },
        { "a=1; Domain =x", "/", Cookie { "a", "1", "/" } },
        { "a=1; Path=/p", "/x/y", Cookie { "a", "1", "/p" } },
        { "a=1; path=/p; Path=/q", "/x/y", Cookie { "a", "1", "/q" } },
        { "a=1; Path=/p; Path=", "/x/y", Cookie { "a", "1", "/p" } },
        { "a=1; Path=", "/x/y", Cookie { "a", "1", "/x" } },
        { "a=1; Path=rel", "/x/y", Cookie { "a", "1", "/x" } },
        { "a=1; Path = /p", "/x/y", Cookie { "a", "1", "/x" } },
        { "a=1; Max-Age=10; Expires=Wed, 21 Oct 2015 07:28:00 GMT; SameSite=Lax", "/", Cookie { "a", "1", "/" } },
        { "a=1;;;", "/", Cookie { "a", "1", "/" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(parse_cookie(c.header, c.request_path), c.cookie);
    }
}

TEST(Cookie, PathMatch)
{
    struct Case {
        const char* cookie_path;
        const char* request_path;
        bool matches;
    };
    // A prefix counts only when it ends at a segment border: "/docs" covers "/docs/a" but not
    // "/docsx", and "/docs/" does not cover "/docs" itself.
    static constexpr Case cases[] = {
        { "/", "/", true }, { "/", "/anything/below", true },
        { "/docs", "/docs", true }, { "/docs", "/docs/", true }, { "/docs", "/docs/a", true },
        { "/docs", "/docsx", false }, { "/docs", "/doc", false }, { "/docs", "/", false },
        { "/docs/", "/docs/a", true }, { "/docs/", "/docs", false },
        { "", "/", true }, { "", "/a/b", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cookie_path) + " for " + c.request_path);
        EXPECT_EQ(cookie_path_matches(c.cookie_path, c.request_path), c.matches);
    }
}

TEST(Cookie, RequestHeader)
{
    const std::vector<Cookie> stored = {
        { "a", "1", "/" },
        { "b", "2", "/a" },
        { "c", "3", "/", true },
        { "d", "4", "/", false, true },
    };
    struct Case {
        const char* url;
        const char* header;
    };
    // Output keeps the stored order. For "/ab" over https, b drops out because its path "/a" ends
    // inside a segment; c needs https; d shows that http_only does not hold a cookie back from
    // requests.
    static constexpr Case cases[] = {
        { "http://site.test/", "a=1; d=4" },
        { "http://site.test/a/b", "a=1; b=2; d=4" },
        { "https://site.test/a", "a=1; b=2; c=3; d=4" },
        { "https://site.test/ab", "a=1; c=3; d=4" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(cookie_header(stored, *hv::network::parse_url(c.url)), c.header);
    }
    // Having no cookies and having all of them filtered out both give an empty string.
    EXPECT_EQ(cookie_header({}, *hv::network::parse_url("https://site.test/")), "");
    const std::vector<Cookie> secure_only = { { "s", "1", "/", true } };
    EXPECT_EQ(cookie_header(secure_only, *hv::network::parse_url("http://site.test/")), "");
}

TEST(Cookie, JsonForm)
{
    Cookie plain { "a", "1", "/p", true };
    EXPECT_EQ(hv::json::to_text(plain), R"({"name":"a","value":"1","path":"/p","secure":true})");
    // A false http_only is left out of the text, whereas secure is written either way.
    Cookie hidden { "a", "1", "/p", false, true };
    EXPECT_EQ(hv::json::to_text(hidden), R"({"name":"a","value":"1","path":"/p","secure":false,"http_only":true})");
    // Keys may come in any order, the unknown "x" is skipped along with its array, and the absent
    // http_only reads as false.
    EXPECT_EQ(hv::json::from_text<Cookie>(R"({"path":"/p","x":[1],"secure":true,"value":"1","name":"a"})"), plain);
    // Unlike http_only, secure has no default. Column 35 is the closing brace, where the object
    // ends without it.
    auto missing = hv::json::from_text<Cookie>(R"({"name":"a","value":"1","path":"/"})");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "missing field `secure` at line 1 column 35");
}

} // namespace
