/*
 * Checks how the media type is read from a response and which substitute pages are built for a 404
 * answer or a failed fetch. Each page test first compares the complete JSON of one page, which
 * fixes ids, order and wording, and then varies one input at a time. An empty result means that no
 * substitute page is made for that input.
 */
#include <gtest/gtest.h>

#include "hv/browser/response_content.hpp"
#include "hv/json/codec.hpp"

namespace {

using namespace hv::browser;
using hv::protocol::HttpResponse;
using hv::protocol::SimError;

HttpResponse with_content_type(const char* value) { return HttpResponse { 200, { { "Content-Type", value } }, {} }; }

TEST(ResponseContent, MediaType)
{
    struct Case {
        const char* content_type;
        const char* media_type;
    };
    static constexpr Case cases[] = {
        { " Text/HTML ; charset=utf-8", "text/html" },
        { "application/XHTML+xml", "application/xhtml+xml" },
        { "\u00a0image/PNG\u3000", "image/png" },
        { "IMAGE/\u00c9", "image/\u00c9" },
        { ";charset=utf-8", "" },
        { "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content_type);
        EXPECT_EQ(media_type(with_content_type(c.content_type)), c.media_type);
    }
    EXPECT_EQ(media_type(HttpResponse { 200, {}, {} }), "");
}

// There is no Content-Type header, so the message has to be found from the body alone.
HttpResponse not_found(const char* body) { return HttpResponse { 404, {}, hv::to_bytes(body) }; }

TEST(ResponseContent, NotFoundPage)
{
    // The port, query and fragment are there to show that the detail line names only the path and
    // the host.
    auto url = *hv::network::parse_url("https://shop.test:8443/missing/item?x=1#f");
    auto page = not_found_page(url, not_found(R"( {"error":"no such item","code":7} )"));
    ASSERT_TRUE(page);
    EXPECT_EQ(hv::json::to_text(*page),
        R"({"version":1,"title":"shop.test","elements":[)"
        R"({"kind":"spacer","id":"error-lead","height":48},)"
        R"({"kind":"heading","id":"error-title","text":"404 Not Found","level":1},)"
        R"({"kind":"text","id":"error-detail","text":"There is no page at /missing/item on shop.test."},)"
        R"({"kind":"text","id":"error-message","text":"no such item"},)"
        R"({"kind":"link","id":"error-home","text":"Go to shop.test","url":"https://shop.test/"}]})");
    EXPECT_TRUE(page->validate());

    // Bodies without a message give the same page less the message.
    const char* without_message[] = {
        R"({"error":"route not found"})", R"({"error":""})", R"({"error":5})", R"({"message":"x"})",
        R"(["error"])", R"({"error":"x"} trailing)", "<html>no such item</html>", "", "\xff\xfe",
    };
    // The bodies cover a generic routing phrase, an empty or non-string error, another key, a
    // non-object, trailing text, plain markup, nothing at all and bytes that are not UTF-8.
    for (const char* body : without_message) {
        SCOPED_TRACE(body);
        auto plain = not_found_page(url, not_found(body));
        ASSERT_TRUE(plain);
        // The full page has five elements. Without the message the link moves from index 4 to 3.
        ASSERT_EQ(plain->elements.size(), 4u);
        EXPECT_EQ(std::get<hv::protocol::PageElement::Link>(plain->elements[3].value).id, "error-home");
    }

    // Paths under /api/ get no page. /apix does, so the match stops at a segment boundary and is
    // not a bare prefix test.
    EXPECT_FALSE(not_found_page(*hv::network::parse_url("https://shop.test/api/items"), not_found("{}")));
    EXPECT_TRUE(not_found_page(*hv::network::parse_url("https://shop.test/apix"), not_found("{}")));
    // The same address gave a page above, so the status alone makes the difference here: 410 does
    // not count as 404.
    EXPECT_FALSE(not_found_page(url, HttpResponse { 200, {}, {} }));
    EXPECT_FALSE(not_found_page(url, HttpResponse { 410, {}, {} }));

    // A file address has no host, so the title falls back to a fixed phrase.
    auto hostless = not_found_page(*hv::network::parse_url("file:///x"), not_found(""));
    ASSERT_TRUE(hostless);
    EXPECT_EQ(hostless->title, "this site");
    EXPECT_EQ(std::get<hv::protocol::PageElement::Link>(hostless->elements[3].value).url, "file://this site/");
}

TEST(ResponseContent, UnreachablePage)
{
    // The IPv6 host keeps its brackets in the title and texts, while the port and query appear
    // only in the reload action.
    auto url = *hv::network::parse_url("http://[::1]:8080/a?b");
    auto page = unreachable_page(url, SimError::make("dns", "no such host"));
    ASSERT_TRUE(page);
    EXPECT_EQ(hv::json::to_text(*page),
        R"({"version":1,"title":"[::1]","elements":[)"
        R"({"kind":"spacer","id":"error-lead","height":48},)"
        R"({"kind":"heading","id":"error-title","text":"This site can't be reached","level":1},)"
        R"({"kind":"text","id":"error-detail","text":"[::1]'s server IP address could not be found."},)"
        R"({"kind":"text","id":"error-advice","text":"Try:\n)" "\u2022" R"( Checking the connection\n)" "\u2022"
        R"( Checking the proxy and the firewall\n)" "\u2022" R"( Running Network Diagnostics"},)"
        R"({"kind":"styled","id":"error-code","text":"ERR_NAME_NOT_RESOLVED","style":{"size":12,"color":"#5f6368"}},)"
        R"({"kind":"button","id":"error-reload","text":"Reload","action":{"method":"GET","url":"http://[::1]:8080/a?b","fields":{}}}]})");
    EXPECT_TRUE(page->validate());

    struct Case {
        const char* code;
        const char* name;
        const char* detail;
    };
    static constexpr Case cases[] = {
        { "timeout", "ERR_CONNECTION_TIMED_OUT", "[::1] took too long to respond." },
        { "packet_loss", "ERR_CONNECTION_TIMED_OUT", "[::1] took too long to respond." },
        { "unreachable", "ERR_ADDRESS_UNREACHABLE", "[::1] is unreachable from this computer." },
        { "network_denied", "ERR_NETWORK_ACCESS_DENIED", "Access to [::1] is blocked by this computer's network policy." },
        { "connection_refused", "ERR_CONNECTION_REFUSED", "[::1] refused to connect." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The message "x" turns up in no expected text: the error code alone picks the wording.
        auto other = unreachable_page(url, SimError::make(c.code, "x"));
        ASSERT_TRUE(other);
        // Spacer, heading, detail, advice, code and button make six. The count is asserted first
        // because the next lines index into the list.
        ASSERT_EQ(other->elements.size(), 6u);
        EXPECT_EQ(std::get<hv::protocol::PageElement::Text>(other->elements[2].value).text, c.detail);
        EXPECT_EQ(std::get<hv::protocol::PageElement::Styled>(other->elements[4].value).text, c.name);
    }
    // "DNS" gives no page although "dns" does, so codes are compared with case.
    for (const char* code : { "network", "DNS", "would_block", "" }) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(unreachable_page(url, SimError::make(code, "x")));
    }
}

} // namespace
