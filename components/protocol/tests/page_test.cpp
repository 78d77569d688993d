/*
 * Checks how a Page moves between JSON text, a parsed value tree, C++ records, fingerprints and
 * HTTP responses. Reading accepts loose input, such as reordered or unknown members and array
 * forms, while writing has one fixed form, so most checks compare the text written back. The
 * fingerprint tests build on that: a record's fingerprint must equal the digest of its written
 * text. The nesting test ties validation to the reader, since a page that validate() accepts must
 * survive being written and read again.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "hv/base/digest.hpp"
#include "hv/json/codec.hpp"
#include "hv/protocol/fingerprint.hpp"
#include "hv/protocol/http.hpp"
#include "hv/protocol/page.hpp"

namespace {

using hv::protocol::Elements;
using hv::protocol::HttpResponse;
using hv::protocol::Page;
using hv::protocol::PageAction;
using hv::protocol::PageElement;
using hv::protocol::PageTheme;

struct Case {
    const char* name;
    const char* text;
    const char* result; // the text written back, or the failure's message
};

TEST(Page, ReadingAndWriting)
{
    // The array form fills members by position, and the version has a default while the title has
    // none. Both "[]" and "[1]" therefore fail at index 1, the title, and report length 1. Absent
    // and null optional members are left out when written, but an empty theme object stays as {}.
    static const Case cases[] = {
        { "title only", R"({"title":"x"})", R"({"version":1,"title":"x","elements":[]})" },
        { "null theme and lang", R"({"title":"x","theme":null,"lang":null})", R"({"version":1,"title":"x","elements":[]})" },
        { "empty theme", R"({"title":"x","theme":{}})", R"({"version":1,"title":"x","elements":[],"theme":{}})" },
        { "unknown member", R"({"title":"x","future":[1,{"a":2}]})", R"({"version":1,"title":"x","elements":[]})" },
        { "every member, any order", R"({"lang":"en","theme":{"ink":"#000000"},"elements":[{"kind":"text","id":"t","text":"x"}],"title":"T","version":2})",
            R"({"version":2,"title":"T","elements":[{"kind":"text","id":"t","text":"x"}],"theme":{"ink":"#000000"},"lang":"en"})" },
        { "array form", R"([1,"x"])", R"({"version":1,"title":"x","elements":[]})" },
        { "full array form", R"([1,"x",[["spacer","s"]],["#000000"],"de"])", R"({"version":1,"title":"x","elements":[{"kind":"spacer","id":"s","height":0}],"theme":{"accent":"#000000"},"lang":"de"})" },
        { "no title", "{}", "missing field `title`" },
        { "title twice", R"({"title":"x","title":"y"})", "duplicate field `title`" },
        { "title null", R"({"title":null})", "invalid type: null, expected a string" },
        { "elements null", R"({"title":"x","elements":null})", "invalid type: null, expected a sequence" },
        { "version negative", R"({"version":-1,"title":"x"})", "invalid value: integer `-1`, expected u32" },
        { "version null", R"({"version":null,"title":"x"})", "invalid type: null, expected u32" },
        { "empty array", "[]", "invalid length 1, expected struct Page with 5 elements" },
        { "version alone", "[1]", "invalid length 1, expected struct Page with 5 elements" },
        { "not a page", R"("x")", R"(invalid type: string "x", expected struct Page)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = Page::from_json(std::string_view(c.text));
        if (page) {
            EXPECT_EQ(hv::json::to_text(*page), c.result);
        } else {
            EXPECT_EQ(page.error().code, "serialization");
            // The text reader ends its messages with a position, which is cut off before
            // comparing. If " at line" does not occur, find() returns npos and substr() keeps the
            // whole message, so such a message still has to match.
            EXPECT_EQ(page.error().message.substr(0, page.error().message.find(" at line")), c.result);
        }
        if (std::string_view(c.name) == "title twice")
            continue; // a value tree keeps the later title
        // The value tree must lead to the same page or message. That message is compared whole, so
        // a position in it would fail.
        auto value = hv::json::parse(c.text);
        ASSERT_TRUE(value);
        auto from_value = Page::from_value(*value);
        EXPECT_EQ(from_value ? hv::json::to_text(*from_value) : from_value.error().message, c.result);
    }
}

TEST(Page, BodiesAllowWhiteSpaceOnly)
{
    struct Body {
        const char* bytes;
        const char* result;
    };
    // Columns count from 1: {"title":"x"} takes 13 characters, so the stray x is at column 14. In
    // the array case the sixth element starts at column 21 and is refused because a page has five
    // members. White space is skipped but still counts in the position, so two blanks end at
    // column 2.
    static const Body bodies[] = {
        { "{\"title\":\"x\"}\n", R"({"version":1,"title":"x","elements":[]})" },
        { " \t\r\n{\"title\":\"x\"} ", R"({"version":1,"title":"x","elements":[]})" },
        { "{\"title\":\"x\"}x", "trailing characters at line 1 column 14" },
        { "[1,\"x\",[],null,null,1]", "trailing characters at line 1 column 21" },
        { "", "EOF while parsing a value at line 1 column 0" },
        { "  ", "EOF while parsing a value at line 1 column 2" },
    };
    for (const auto& b : bodies) {
        SCOPED_TRACE(b.bytes);
        auto bytes = hv::to_bytes(b.bytes);
        auto page = Page::from_json(std::span<const std::uint8_t>(bytes));
        EXPECT_EQ(page ? hv::json::to_text(*page) : page.error().message, b.result);
    }
    // An optional page is null or a page.
    EXPECT_EQ(hv::json::to_text(*hv::json::from_text<std::optional<Page>>("null")), "null");
    EXPECT_EQ(hv::json::to_text(*hv::json::from_text<std::vector<std::optional<Page>>>(R"([null,{"title":"a"}])")),
        R"([null,{"version":1,"title":"a","elements":[]}])");
}

TEST(Page, ValueFormIsInNameOrder)
{
    auto page = Page::from_json(std::string_view(R"({"title":"T","lang":"en","theme":{"muted":"#000000","accent":"#111111"}})"));
    ASSERT_TRUE(page);
    // The text writer puts version first, but the value tree sorts members by name, in the page
    // and in its theme. Text made from the tree therefore starts with elements and differs from
    // the page's own text, while from_value still gives back an equal page.
    auto value = hv::json::to_value(*page);
    EXPECT_EQ(hv::json::to_text(value), R"({"elements":[],"lang":"en","theme":{"accent":"#111111","muted":"#000000"},"title":"T","version":1})");
    EXPECT_EQ(*Page::from_value(value), *page);
}

TEST(Page, CopiesAreDeep)
{
    Page page { .title = "a", .elements = { { PageElement::Group { .id = "g", .children = { { PageElement::Text { .id = "t" } } } } } },
        .theme = PageTheme { .font = "Inter" } };
    const std::string before = hv::json::to_text(page);
    Page copy = page;
    copy.title = "b";
    copy.theme->font = "Other";
    // The edit reaches the children of a nested group, because that is where a copy that shared
    // child nodes would change the original. std::get throws if the element holds another
    // alternative.
    std::get<PageElement::Group>(copy.elements[0].value).children.clear();
    EXPECT_EQ(hv::json::to_text(page), before);
}

// Gives the expected side of the fingerprint comparisons by hashing a complete text in one write.
// A match with a fingerprint fed in several pieces also shows that the split points do not affect
// the result.
std::uint64_t digest_of(std::string_view text)
{
    hv::Digest digest;
    digest.write_all(text);
    return digest.finish();
}

TEST(Fingerprint, IsTheDigestOfTheTextForm)
{
    PageAction action { .method = "POST", .url = "/cart", .fields = { { "qty", "2" }, { "id", "a1" } } };
    hv::protocol::Style style { .size = 14, .lang = "en" };
    Elements elements {
        { PageElement::Heading { .id = "h", .text = "Title \"quoted\"\n", .level = 1 } },
        { PageElement::Button { .id = "b", .text = "Go", .action = action, .style = style } },
    };
    // Large enough that the writer hands its text over in several pieces.
    for (int i = 0; i < 2000; ++i)
        elements.push_back({ PageElement::Text { .id = "t" + std::to_string(i), .text = "é" } });
    Page page { .title = "Home", .elements = elements, .theme = PageTheme {}, .lang = "en" };
    // Guards the premise of the loop above: the shortest rows take 37 bytes plus a comma, so 2000
    // rows pass 40000 easily. ASSERT stops the test if the text ever becomes too small to exercise
    // the writer in pieces.
    ASSERT_GT(hv::json::to_text(page).size(), 40000u);

    auto check = [](const auto& record) {
        hv::Digest digest;
        hv::protocol::write_fingerprint(digest, record);
        EXPECT_EQ(digest.finish(), digest_of(hv::json::to_text(record)));
    };
    check(page);
    check(elements);
    check(style);
    check(action);

    // The element-list member written into a digest gives the bytes of the text writer.
    hv::Digest member_digest;
    {
        // The sink and writer live in a block of their own and are destroyed, the writer first,
        // before finish() is called on the digest. Output handed over as late as their destruction
        // is thus included.
        hv::protocol::DigestSink sink(member_digest);
        hv::json::Writer writer(sink);
        writer.begin_object();
        hv::protocol::write_elements_member(writer, "elements", elements);
        writer.end_object();
    }
    hv::json::Writer text;
    text.begin_object();
    hv::protocol::write_elements_member(text, "elements", elements);
    text.end_object();
    EXPECT_EQ(member_digest.finish(), digest_of(text.take()));
}

TEST(Fingerprint, FollowsTheTextForm)
{
    auto fingerprint = [](std::string_view text) {
        auto page = Page::from_json(text);
        EXPECT_TRUE(page);
        hv::Digest digest;
        hv::protocol::write_fingerprint(digest, *page);
        return digest.finish();
    };
    const auto base = fingerprint(R"({"title":"x","elements":[{"kind":"text","id":"a","text":"1"},{"kind":"text","id":"b","text":"2"}]})");
    EXPECT_EQ(base, fingerprint(R"({"elements":[{"text":"1","id":"a","kind":"text"},{"kind":"text","text":"2","id":"b"}],"title":"x","version":1})"));
    EXPECT_NE(base, fingerprint(R"({"title":"x","elements":[{"kind":"text","id":"b","text":"2"},{"kind":"text","id":"a","text":"1"}]})"));
    EXPECT_NE(base, fingerprint(R"({"title":"x","elements":[{"kind":"text","id":"a","text":"1"},{"kind":"text","id":"b","text":"3"}]})"));
    // An empty theme is written as "theme":{} and an absent one is not written, so the two pages
    // have different fingerprints.
    EXPECT_NE(base, fingerprint(R"({"title":"x","theme":{},"elements":[{"kind":"text","id":"a","text":"1"},{"kind":"text","id":"b","text":"2"}]})"));
}

// A page nested as deeply as validation allows, with an action's fields in its
// deepest list, reads back from its own text and from inside a larger document.
TEST(Page, EveryValidPageReadsBackFromText)
{
    auto nested = [](int groups, PageElement innermost) {
        // Wraps from the inside out while the number counts down, so nested(2, x) gives g1 holding
        // g2 holding x. The numbered ids keep the groups distinct, which validate() requires.
        PageElement element = std::move(innermost);
        for (int i = groups; i > 0; --i)
            element = PageElement { PageElement::Group { .id = "g" + std::to_string(i), .children = { std::move(element) } } };
        return Page { .title = "deep", .elements = { std::move(element) } };
    };
    PageElement button { PageElement::Button { .id = "b", .text = "Go", .action = { .method = "POST", .url = "/", .fields = { { "k", "v" } } } } };

    // In the text each of the 64 groups adds an object and its children array, 128 levels; the
    // page, its elements array, the button, its action and the fields add 5 more, giving 133.
    Page deepest = nested(Page::max_nesting, button);
    ASSERT_TRUE(deepest.validate());
    auto text = hv::json::to_text(deepest);
    auto back = Page::from_json(std::string_view(text));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, deepest);
    auto inside = hv::json::from_text<std::vector<std::vector<Page>>>("[[" + text + "]]");
    ASSERT_TRUE(inside) << inside.error().display();
    EXPECT_EQ((*inside)[0][0], deepest);

    // One level more is invalid, and the reader still bounds what it accepts.
    Page deeper = nested(Page::max_nesting + 1, button);
    EXPECT_EQ(deeper.validate().error().message, "page nesting exceeds 64 levels");
    auto refused = Page::from_json(std::string_view(hv::json::to_text(deeper)));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message.substr(0, 24), "recursion limit exceeded");
    // A member that the page does not know is skipped, but its depth is still bounded: one object
    // and 134 arrays are refused even though the value would be thrown away.
    auto skipped = Page::from_json(R"({"title":"x","extra":)" + std::string(134, '[') + std::string(134, ']') + "}");
    ASSERT_FALSE(skipped);
    EXPECT_EQ(skipped.error().message.substr(0, 24), "recursion limit exceeded");
}

void expect_answer(const HttpResponse& response, std::uint16_t status, const char* content_type, std::string_view body)
{
    EXPECT_EQ(response.status, status);
    // Compares the complete header list, so an extra header fails too. The lookup below uses
    // another letter case than the stored name, showing that header() ignores case.
    EXPECT_EQ(response.headers, (hv::protocol::Headers { { "content-type", content_type } }));
    EXPECT_EQ(hv::to_string(response.body), body);
    EXPECT_EQ(response.header("Content-Type"), content_type);
}

TEST(ResponseBuilders, AreByteExact)
{
    using hv::json::Member;
    using hv::json::Value;
    const char* json = "application/json";
    // The object's members come out by name although b is added first. The PageAction below is a
    // record and keeps an order of its own, with method before url and fields.
    expect_answer(*HttpResponse::json(200, Value(hv::json::Object { Member { "b", 1 }, Member { "a", hv::json::Array { true, nullptr } } })), 200, json,
        R"({"a":[true,null],"b":1})");
    expect_answer(*HttpResponse::json(404, Value(hv::json::Object { Member { "error", "file not found" } })), 404, json, R"({"error":"file not found"})");
    expect_answer(*HttpResponse::json(200, std::vector<std::string> {}), 200, json, "[]");
    expect_answer(*HttpResponse::json(200, std::map<std::string, std::uint64_t> { { "b", 2 }, { "a", 1 } }), 200, json, R"({"a":1,"b":2})");
    expect_answer(*HttpResponse::json(200, std::string("\"\n\x01\xc3\xa9")), 200, json, "\"\\\"\\n\\u0001\xc3\xa9\"");
    expect_answer(*HttpResponse::json(201, PageAction { .method = "GET", .url = "/" }), 201, json, R"({"method":"GET","url":"/","fields":{}})");

    const char* plain = "text/plain; charset=utf-8";
    expect_answer(HttpResponse::text(200, "hello"), 200, plain, "hello");
    expect_answer(HttpResponse::text(204, ""), 204, plain, "");

    const char* native = "application/vnd.halvane.page+json";
    expect_answer(*HttpResponse::page(Page { .title = "Home" }), 200, native, R"({"version":1,"title":"Home","elements":[]})");
    expect_answer(*HttpResponse::page(Page { .title = "Home", .theme = PageTheme {} }), 200, native, R"({"version":1,"title":"Home","elements":[],"theme":{}})");
    // Pages are not validated on the way out.
    expect_answer(*HttpResponse::page(Page { .version = 7, .title = "" }), 200, native, R"({"version":7,"title":"","elements":[]})");
}

} // namespace
