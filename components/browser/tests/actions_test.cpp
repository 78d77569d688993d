// Clicks, keys, actions, submission and history steps on native pages, through a
// scripted fetch function.
#include <gtest/gtest.h>

#include "fake_web.hpp"
#include "hv/base/ascii.hpp"
#include "hv/browser/browser_state.hpp"

namespace {

using namespace hv;
using namespace hv::browser;
using namespace hv::browser::testing;
using protocol::PageAction;
using protocol::PageElement;

PageElement input(std::string id, std::string value = "")
{
    return PageElement { PageElement::Input { .id = std::move(id), .label = "L", .value = std::move(value) } };
}

// A search page: a heading, a form of two inputs (one in a card in a row), a button, an
// input outside the form, a link and two images.
protocol::Page search_page(std::string method)
{
    // The empty address stands for the page's own one, so a submission goes back to /find?x=1.
    // page=1 is a fixed field that travels beside the form's inputs.
    PageAction action { std::move(method), "", { { "page", "1" } } };
    return titled("Search", {
        PageElement { PageElement::Heading { .id = "head", .text = "Find", .level = 1 } },
        PageElement { PageElement::Form { .id = "search", .action = action,
            .children = { input("q"), PageElement { PageElement::Row { .id = "r", .children = {
                PageElement { PageElement::Card { .id = "c", .children = { input("lang") } } } } } } } } },
        PageElement { PageElement::Button { .id = "go", .text = "Go", .action = PageAction { "POST", "/go", { { "who", "$name" }, { "n", "$none" } } } } },
        input("name"),
        PageElement { PageElement::Link { .id = "next", .text = "Next", .url = "page2?x=1" } },
        PageElement { PageElement::Image { .id = "plain", .source = "/i" } },
        PageElement { PageElement::Image { .id = "acting", .source = "/i", .action = PageAction { "GET", "/big", {} } } },
    });
}

// Starts each test from a page loaded through the scripted web. Its helpers use ASSERT, which on
// failure leaves only the helper: the calling test runs on.
struct Actions : WebFixture {
    void open(const protocol::Page& page, std::string url = "http://a.example/find?x=1")
    {
        // The answer has to be registered before the navigation asks for it. Clearing the requests
        // afterwards lets the tests count only what they cause themselves, without the load of the
        // page.
        web.on(url, page_answer(page));
        ASSERT_TRUE(state.navigate_url(url, web.fetch()));
        web.requests.clear();
    }
    void expect_error(const protocol::Result<void>& result, std::string_view code, std::string_view message)
    {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, code);
        EXPECT_EQ(result.error().message, message);
    }
    Tab& tab() { return state.active_tab(); }
};

// With no page, Tab succeeds and does nothing, while Enter needs a focused input and fails. The
// other calls each report what they could not find, and no request goes out.
TEST_F(Actions, AnEmptyTabHasNothingToActOn)
{
    expect_error(state.click("x", web.fetch()), "not_found", "element x");
    EXPECT_TRUE(state.key("Tab", web.fetch()));
    expect_error(state.key("Enter", web.fetch()), "invalid", "no focused input");
    expect_error(state.submit("f", web.fetch()), "not_found", "form");
    expect_error(state.back(web.fetch()), "not_found", "previous history entry");
    expect_error(state.forward(web.fetch()), "not_found", "next history entry");
    EXPECT_TRUE(web.requests.empty());
}

TEST_F(Actions, ClicksActByKind)
{
    open(search_page("get"));
    expect_error(state.click("head", web.fetch()), "invalid", "element is not interactive");
    expect_error(state.click("plain", web.fetch()), "invalid", "element is not interactive");
    expect_error(state.click("r", web.fetch()), "invalid", "element is not interactive");
    // An unknown id gives not_found, unlike the ids above, which exist but take no click.
    expect_error(state.click("X", web.fetch()), "not_found", "element X");
    // The input sits in a card in a row in the form, so the lookup has to go down through the
    // containers. Clicking an input only focuses it.
    ASSERT_TRUE(state.click("lang", web.fetch()));
    EXPECT_EQ(tab().focused, "lang");
    EXPECT_TRUE(web.requests.empty());

    // An image with an action sends it.
    web.on("http://a.example/big", page_answer(titled("Big")));
    ASSERT_TRUE(state.click("acting", web.fetch()));
    EXPECT_EQ(web.urls(), std::vector<std::string> { "http://a.example/big" });

    // A link's address loads on the page's own site, not as a search.
    ASSERT_TRUE(state.back(web.fetch()));
    web.on("http://a.example/page2?x=1", page_answer(titled("Two")));
    ASSERT_TRUE(state.click("next", web.fetch()));
    EXPECT_EQ(web.urls().back(), "http://a.example/page2?x=1");
    EXPECT_EQ(state.title(), "Two");
}

// Submits the same form under three methods and checks where the fields travel: in the query for
// GET, in a typed body otherwise.
TEST_F(Actions, FormsSendTheirInputsByMethod)
{
    struct Case {
        const char* method;
        const char* url;
        const char* body;
        bool typed;
    };
    // Fields go out sorted by name, so the fixed page falls between lang and q. A space becomes +
    // and the two UTF-8 bytes of é become %C3%A9. GET appends the fields to the existing x=1; the
    // others leave the address alone and fill the body. An empty method is sent on as empty, but
    // carries its fields like POST.
    constexpr Case cases[] = {
        { "get", "http://a.example/find?x=1&lang=%C3%A9&page=1&q=a+b", "", false },
        { "post", "http://a.example/find?x=1", "lang=%C3%A9&page=1&q=a+b", true },
        { "", "http://a.example/find?x=1", "lang=%C3%A9&page=1&q=a+b", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Each case needs a fresh state, or the history would keep growing and the count of two
        // entries at the end would fail.
        state = BrowserState();
        open(search_page(c.method));
        web.on(c.url, page_answer(titled("Results")));
        ASSERT_TRUE(state.fill("q", "a b"));
        ASSERT_TRUE(state.fill("lang", "é"));
        ASSERT_TRUE(state.submit("search", web.fetch()));
        ASSERT_EQ(web.requests.size(), 1u);
        const auto& sent = web.requests[0];
        EXPECT_EQ(sent.method, ascii::to_upper(c.method));
        EXPECT_EQ(sent.url, c.url);
        EXPECT_EQ(to_string(sent.body), c.body);
        if (c.typed)
            EXPECT_EQ(sent.headers, (protocol::Headers { { "content-type", "application/x-www-form-urlencoded" } }));
        else
            EXPECT_TRUE(sent.headers.empty());
        // The search page and the results: a submission adds an entry and does not replace the
        // page it came from.
        EXPECT_EQ(state.active_tab().history.size(), 2u);
    }
}

TEST_F(Actions, DollarValuesOfTheActionNameInputs)
{
    open(search_page("post"));
    web.on("http://a.example/go", page_answer(titled("Went")));
    ASSERT_TRUE(state.fill("name", "Ada"));
    ASSERT_TRUE(state.click("go", web.fetch()));
    // $name is replaced by the value of the input called name, though that input is in no form. No
    // input is called none, so $none stays as written, with its dollar sign encoded as %24.
    EXPECT_EQ(to_string(web.requests.at(0).body), "n=%24none&who=Ada");

    // A typed "$q" goes as typed.
    ASSERT_TRUE(state.back(web.fetch()));
    // Only the action's own values are looked up. The text $name typed into q is sent literally,
    // even though an input called name holds Ada. That input was emptied by the step back, so it
    // is filled again first.
    web.on("http://a.example/find?x=1&lang=&page=1&q=%24name", page_answer(titled("R")));
    ASSERT_TRUE(state.fill("q", "$name"));
    ASSERT_TRUE(state.fill("name", "Ada"));
    PageAction action { "GET", "", { { "page", "1" } } };
    ASSERT_TRUE(state.perform(action, "q", web.fetch()));
    EXPECT_EQ(web.urls().back(), "http://a.example/find?x=1&lang=&page=1&q=%24name");

    // An action whose address is not http or https sends nothing.
    expect_error(state.perform(PageAction { "GET", "ftp://a.example/", {} }, "go", web.fetch()), "denied",
        "browser supports credential-free http/https URLs only");
    // The two are the POST to /go and the GET to /find; the step back and the denied address added
    // none.
    EXPECT_EQ(web.requests.size(), 2u);
}

TEST_F(Actions, SubmitTakesOnlyAFormsOwnId)
{
    open(search_page("get"));
    // q exists but is an input inside the form. It gets the same error as an id that is nowhere on
    // the page.
    expect_error(state.submit("q", web.fetch()), "not_found", "form");
    expect_error(state.submit("nothing", web.fetch()), "not_found", "form");
    EXPECT_TRUE(web.requests.empty());
}

TEST_F(Actions, KeysOfNativePages)
{
    open(search_page("get"));
    // The missing focus is reported before the key name is looked at: further down, with an input
    // focused, the same lower-case enter is an unsupported key.
    expect_error(state.key("enter", web.fetch()), "invalid", "no focused input");
    // Tab walks the inputs in document order and wraps; a focus on no input starts over.
    std::vector<std::string> seen;
    // The page has three inputs, so the fourth press shows the wrap back to q.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(state.key("Tab", web.fetch()));
        seen.push_back(*tab().focused);
    }
    EXPECT_EQ(seen, (std::vector<std::string> { "q", "lang", "name", "q" }));
    tab().focused = "head";
    ASSERT_TRUE(state.key("Tab", web.fetch()));
    EXPECT_EQ(tab().focused, "q");

    for (const char* key : { "enter", "ArrowDown", "Escape" })
        expect_error(state.key(key, web.fetch()), "invalid", std::string("unsupported browser key ") + key);

    // Backspace takes whole characters; an empty value stays empty.
    ASSERT_TRUE(state.fill("q", "aé"));
    // é takes two bytes in UTF-8, so removing a single byte would leave broken text behind the a.
    ASSERT_TRUE(state.key("Backspace", web.fetch()));
    EXPECT_EQ(tab().fields.at("q"), "a");
    ASSERT_TRUE(state.key("Backspace", web.fetch()));
    ASSERT_TRUE(state.key("Backspace", web.fetch()));
    EXPECT_EQ(tab().fields.at("q"), "");

    // Enter outside a form, then inside one.
    ASSERT_TRUE(state.fill("name", "x"));
    // Filling name also moved the focus to it; with the focus still on q, Enter would have found a
    // form.
    expect_error(state.key("Enter", web.fetch()), "invalid", "input has no form");
    // Empty inputs are sent too, as lang= and q=.
    web.on("http://a.example/find?x=1&lang=&page=1&q=", page_answer(titled("R")));
    ASSERT_TRUE(state.fill("q", ""));
    ASSERT_TRUE(state.key("Enter", web.fetch()));
    EXPECT_EQ(state.title(), "R");
}

// A history step rebuilds the fields from the page in the entry, so typed text, focus and scroll
// offset do not survive it in either direction.
TEST_F(Actions, BackAndForwardResetTheFields)
{
    open(search_page("get"));
    web.on("http://a.example/b", page_answer(titled("B", { input("b", "start") })));
    ASSERT_TRUE(state.fill("q", "typed"));
    ASSERT_TRUE(state.navigate_url("/b", web.fetch()));
    ASSERT_TRUE(state.fill("b", "changed"));
    tab().scroll_y = 30;

    ASSERT_TRUE(state.back(web.fetch()));
    EXPECT_EQ(tab().position, 0u);
    // The value the page itself gives q, not the text typed before leaving.
    EXPECT_EQ(tab().fields.at("q"), "");
    EXPECT_FALSE(tab().focused);
    EXPECT_EQ(tab().scroll_y, 0);
    expect_error(state.back(web.fetch()), "not_found", "previous history entry");

    ASSERT_TRUE(state.forward(web.fetch()));
    EXPECT_EQ(tab().fields.at("b"), "start");
    expect_error(state.forward(web.fetch()), "not_found", "next history entry");
    // The refused step forward left the position where it was.
    EXPECT_EQ(tab().position, 1u);
    // The one request is the load of /b, as open() cleared its own.
    EXPECT_EQ(web.requests.size(), 1u); // history steps fetch nothing
}

TEST_F(Actions, FillTypeAndScrollNeedNoFetch)
{
    open(titled("P", { input("a", "1"), PageElement { PageElement::Row { .id = "strip" } } }));
    ASSERT_TRUE(state.fill_with("a", "2", web.fetch()));
    // Typed text goes to the end of the input that the fill before it focused, hence 23.
    ASSERT_TRUE(state.text_with("3", web.fetch()));
    EXPECT_EQ(tab().fields.at("a"), "23");
    expect_error(state.fill_with("zz", "1", web.fetch()), "not_found", "input zz");
    EXPECT_TRUE(state.scroll_pane_with("row:strip", 20, true, web.fetch()));
    // Repeating the call with the same offset reports false, as the pane is already there.
    EXPECT_FALSE(state.scroll_pane_with("row:strip", 20, true, web.fetch()));
    EXPECT_TRUE(state.scroll_pane_with("page", 40, false, web.fetch()));
    EXPECT_TRUE(web.requests.empty());
}

} // namespace
