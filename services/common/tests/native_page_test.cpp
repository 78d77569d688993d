/*
 * Pins the exact compact JSON that the native page builders give for forms, links, headings and
 * whole pages. The element tests write an element out with to_text and compare the entire string,
 * so member order and empty members count as much as values. The page test checks the finished
 * response instead: status, content type and body bytes. The tests share no state.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/json/codec.hpp"
#include "hv/protocol/page.hpp"
#include "hv/service_common/native_page.hpp"

namespace {

using namespace hv::service_common;

TEST(NativePage, FormWiresInputsToItsAction)
{
    // An input's id is the form id, a dash and the field name, and the action refers to it with a
    // "$" in front: "subject" in form "f" gives "$f-subject". The inputs keep the order given
    // here, while the fields object comes out sorted, body first.
    const FormField fields[] = { { "subject", "Subject", "Hi" }, { "body", "Message", "" } };
    auto element = form("f", "/send", fields);
    EXPECT_EQ(hv::json::to_text(element),
        R"({"kind":"form","id":"f","action":{"method":"POST","url":"/send","fields":{"body":"$f-body","subject":"$f-subject"}},)"
        R"("children":[{"kind":"input","id":"f-subject","label":"Subject","value":"Hi","placeholder":""},)"
        R"({"kind":"input","id":"f-body","label":"Message","value":"","placeholder":""},)"
        R"({"kind":"button","id":"f-submit","text":"Submit","action":{"method":"POST","url":"/send","fields":{"body":"$f-body","subject":"$f-subject"}}}]})");

    // Without inputs the submit button remains, and fields is written as {} rather than left out.
    auto empty = form("e", "/x", {});
    EXPECT_EQ(hv::json::to_text(empty),
        R"({"kind":"form","id":"e","action":{"method":"POST","url":"/x","fields":{}},)"
        R"("children":[{"kind":"button","id":"e-submit","text":"Submit","action":{"method":"POST","url":"/x","fields":{}}}]})");
}

TEST(NativePage, LinksTable)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // The number in a link id counts whitespace-separated words from 0, not links: "see" is 0, the
    // first address 1, "and" 2 and the second address 3. Closing punctuation is cut from a word,
    // but a leading "(" stops it from being a link.
    static const Case cases[] = {
        { "see https://a.test/x/y, and HTTPS://B.test/q).",
            R"([{"kind":"link","id":"p-link-1","text":"https://a.test/x/y","url":"https://a.test/x/y"},)"
            R"({"kind":"link","id":"p-link-3","text":"HTTPS://B.test/q","url":"HTTPS://B.test/q"}])" },
        { "ftp://f.test a.test .,;]) (http://x.test http://ok.test",
            R"([{"kind":"link","id":"p-link-4","text":"http://ok.test","url":"http://ok.test"}])" },
        { "a\xE3\x80\x80http://w.test\n", R"([{"kind":"link","id":"p-link-1","text":"http://w.test","url":"http://w.test"}])" },
        { "", "[]" },
        { " \t\n ", "[]" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hv::json::to_text(links("p", c.text)), c.expected);
    }
}

TEST(NativePage, LinkHeadingAndPage)
{
    EXPECT_EQ(hv::json::to_text(link("l", "Docs", "/docs")), R"({"kind":"link","id":"l","text":"Docs","url":"/docs"})");
    EXPECT_EQ(hv::json::to_text(heading("records", "Shared records")),
        R"({"kind":"heading","id":"records","text":"Shared records","level":1})");

    auto answer = page("Empty", {});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->headers, (hv::protocol::Headers { { "content-type", "application/vnd.halvane.page+json" } }));
    EXPECT_EQ(hv::to_string(answer->body), R"({"version":1,"title":"Empty","elements":[]})");
}

} // namespace
