/*
 * Tests that a document renders to exact HTML text and is answered as an HTML response. The first
 * test walks a table of documents with their full expected output, the second checks that
 * rendering leaves the document usable, and the third checks status, headers and body of the
 * response. Since whole strings are compared, any change to the writer's spacing, order or
 * escaping fails here.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/service_common/document.hpp"
#include "hv/service_common/elements.hpp"

namespace {

using namespace hv::service_common::html;
using hv::protocol::HttpResponse;

// The common beginning of pages whose root element has no attributes. Rows that set lang or a root
// style write their expected text out in full.
constexpr const char* head_start = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">";

// build is a plain function pointer, so a row's lambda can convert to it only if it captures
// nothing.
struct Case {
    const char* name;
    Document (*build)();
    std::string expected;
};

TEST(Document, RenderTable)
{
    // The double quote is written in two ways: the title is text and keeps it, while the style
    // attribute turns it into a reference.
    static const Case cases[] = {
        { "only a title", [] { return Document("T"); },
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>T</title></head><body></body></html>\n" },
        { "the title is text", [] { return Document("a < b & \"c\""); },
            std::string(head_start) + "<title>a &lt; b &amp; \"c\"</title></head><body></body></html>\n" },
        { "lang before style, in either call order", [] { return Document("T").root_style("--accent:#f00\"").lang("en"); },
            "<!DOCTYPE html>\n<html lang=\"en\" style=\"--accent:#f00&quot;\"><head><meta charset=\"utf-8\"><title>T</title></head><body></body></html>\n" },
        { "empty lang and style are bare names, an empty body class is nothing",
            [] { return Document("T").lang("").root_style("").body_class(""); },
            "<!DOCTYPE html>\n<html lang style><head><meta charset=\"utf-8\"><title>T</title></head><body></body></html>\n" },
        { "the second body class replaces the first", [] { return Document("T").body_class("skin-a").body_class("skin-b"); },
            std::string(head_start) + "<title>T</title></head><body class=\"skin-b\"></body></html>\n" },
        { "style sheets joined by a line feed, </ as <\\/ and nothing else escaped",
            [] { return Document("T").stylesheet("a>b{content:\"&\"}").stylesheet("</style><p>"); },
            std::string(head_start) + "<title>T</title><style>a>b{content:\"&\"}\n<\\/style><p></style></head><body></body></html>\n" },
        { "one empty style sheet is an empty style element", [] { return Document("T").stylesheet(""); },
            std::string(head_start) + "<title>T</title><style></style></head><body></body></html>\n" },
        { "head nodes after the style element, body nodes in order",
            [] {
                // The setters work only on a temporary, so they are chained first; head and body
                // are then filled through the named document.
                Document document = Document("T").stylesheet("p{}");
                document.head.push_back(el("link").attr("rel", "icon"));
                document.body.push_back(el("h1").text("Hi"));
                document.body.push_back(el("p").text("x"));
                return document;
            },
            std::string(head_start) + "<title>T</title><style>p{}</style><link rel=\"icon\"></head><body><h1>Hi</h1><p>x</p></body></html>\n" },
        { "head nodes after the title without style sheets",
            [] {
                // Without a sheet no style element is written at all, so the extra node follows
                // the title directly.
                Document document("T");
                document.head.push_back(el("meta").attr("name", "x"));
                return document;
            },
            std::string(head_start) + "<title>T</title><meta name=\"x\"></head><body></body></html>\n" },
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since all rows share one assertion.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.build().render(), c.expected);
    }
}

TEST(Document, RendersTheSameTextEveryTime)
{
    Document document("T");
    document.body.push_back(el("p").text("one"));
    auto first = document.render();
    // A second equal result shows that render() copied the body nodes instead of moving them out.
    EXPECT_EQ(document.render(), first);
    document.body.push_back(el("p").text("two"));
    // The added node appears, so the text is built anew and not remembered from the first call.
    EXPECT_NE(document.render(), first);
    // The earlier string is independent of the document and still ends after one paragraph.
    EXPECT_TRUE(first.ends_with("<p>one</p></body></html>\n"));
}

TEST(Document, Answers)
{
    auto expect_html = [](const HttpResponse& response, const std::string& body) {
        EXPECT_EQ(response.status, 200);
        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the comma inside the braces.
        EXPECT_EQ(response.headers, (hv::protocol::Headers { { "content-type", "text/html; charset=utf-8" } }));
        EXPECT_EQ(hv::to_string(response.body), body);
    };
    // make() takes the page as it is: an empty one is still a 200 response, and an unclosed tag is
    // neither completed nor escaped.
    expect_html(HtmlResponse::make(""), "");
    expect_html(HtmlResponse::make("<p>"), "<p>");
    auto answer = page(Document("T"));
    // The result is dereferenced next, so the test has to stop here if it holds an error.
    ASSERT_TRUE(answer);
    expect_html(*answer,
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>T</title></head><body></body></html>\n");
}

} // namespace
