/*
 * Checks how text and an optional base become a URL the browser may open, and which search
 * template applies when the given one is blank. The first test runs a table through resolve() and
 * compares either the resulting address or the error; the second calls search_engine_or_default()
 * with blank and non-blank text. The tests share no state, and the rows do not depend on one
 * another.
 */
#include <gtest/gtest.h>

#include "hv/browser/url_policy.hpp"

namespace {

using namespace hv::browser;

TEST(UrlPolicy, Resolve)
{
    struct Case {
        const char* name;
        const char* text;
        std::optional<const char*> base;
        const char* result; // the href, or "code: message"
    };
    // A relative path replaces what follows the last slash of the base path: c against /a/b gives
    // /a/c, but against /assets/ it gives /assets/c. In ../x the two dots also drop the a, leaving
    // /x, while the base's port 8080 stays.
    const Case cases[] = {
        { "absolute, no base", "https://site.test/x?y#z", std::nullopt, "https://site.test/x?y#z" },
        { "absolute, any base", "http://other.test/", "https://site.test/a/b", "http://other.test/" },
        { "capitals in scheme and host", "HTTPS://Site.TEST/A", std::nullopt, "https://site.test/A" },
        { "root-relative", "/next", "https://site.test/a/b", "https://site.test/next" },
        { "path-relative", "c", "https://site.test/a/b", "https://site.test/a/c" },
        { "document base", "c", "https://cdn.test/assets/", "https://cdn.test/assets/c" },
        { "query and fragment kept", "../x?q=1#top", "http://site.test:8080/a/b", "http://site.test:8080/x?q=1#top" },
        // An absolute URL is read alone, before the base is looked at.
        { "scheme without slashes", "http:c", "http://site.test/a/b", "http://c/" },
        { "no base", "/next", std::nullopt, "invalid: relative URL without a base" },
        { "empty base", "c", "", "invalid: relative URL without a base" },
        { "unparsable base", "c", "not a url", "invalid: relative URL without a base" },
        { "opaque base", "c", "about:blank", "invalid: relative URL with a cannot-be-a-base base" },
        { "bad port", "http://site.test:99999/", "https://site.test/", "invalid: invalid port number" },
        { "bad reference", "//[::1/", "https://site.test/", "invalid: invalid IPv6 address" },
        { "ftp", "ftp://files.test/pub", std::nullopt, "denied: browser supports credential-free http/https URLs only" },
        { "file", "file:///etc/passwd", std::nullopt, "denied: browser supports credential-free http/https URLs only" },
        { "mailto", "mailto:someone@site.test", std::nullopt, "denied: browser supports credential-free http/https URLs only" },
        { "javascript", "javascript:alert(1)", "https://site.test/", "denied: browser supports credential-free http/https URLs only" },
        { "user name", "http://user@site.test/", std::nullopt, "denied: browser supports credential-free http/https URLs only" },
        { "user and password", "http://user:pw@site.test/", std::nullopt, "denied: browser supports credential-free http/https URLs only" },
        { "password alone", "http://:pw@site.test/", std::nullopt, "denied: browser supports credential-free http/https URLs only" },
        { "credentials by reference", "//u@other.test/", "https://site.test/", "denied: browser supports credential-free http/https URLs only" },
        { "ws", "ws://site.test/", std::nullopt, "denied: browser supports credential-free http/https URLs only" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing base stays nullopt and a given one is passed on even when its text is no URL;
        // both must end in the same error for a relative reference.
        auto url = resolve(c.text, c.base ? std::optional<std::string_view>(*c.base) : std::nullopt);
        // Success and failure share one string, so a row that fails where it should succeed shows
        // the error's code and message in the mismatch.
        EXPECT_EQ(url ? url->href() : url.error().code + ": " + url.error().message, c.result);
        if (!url) {
            // The reason must be unset for invalid and denied errors alike.
            EXPECT_EQ(url.error().reason, std::nullopt);
        }
    }
}

TEST(UrlPolicy, SearchEngine)
{
    EXPECT_EQ(default_search_engine(), "https://search.test/search?q=%s");
    EXPECT_EQ(search_engine_or_default(""), default_search_engine());
    EXPECT_EQ(search_engine_or_default("   "), default_search_engine());
    // Blank covers more than ASCII: U+3000 is the ideographic space, here between a tab and a
    // newline.
    EXPECT_EQ(search_engine_or_default("\t\u3000\n"), default_search_engine());
    // Text with a visible character comes back untouched: the outer spaces are not trimmed and no
    // %s is demanded.
    EXPECT_EQ(search_engine_or_default(" x "), " x ");
    EXPECT_EQ(search_engine_or_default("https://find.test/?s=%s"), "https://find.test/?s=%s");
}

} // namespace
