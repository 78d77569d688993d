// Page loads through a scripted fetch function: redirects, cookies, the content made of
// each kind of answer, and the navigation entry points.
#include <gtest/gtest.h>

#include "fake_web.hpp"
#include "hv/browser/browser_state.hpp"
#include "image_files.hpp"

namespace {

using namespace hv;
using namespace hv::browser;
using namespace hv::browser::testing;
using protocol::PageElement;

// Runs a real BrowserState against scripted answers. web.on and web.fail set what an address
// returns, and web.requests records what was sent. googletest builds a new fixture for each test,
// so history, cookies and scripts start afresh; within a test they carry over from load to load.
struct Loader : WebFixture {
    protocol::Result<void> load(std::string url, LoadOptions options = {})
    {
        // Goes straight to request_with, so the text is taken as a URL or a reference. The address
        // bar's guessing is reached through state.navigate instead.
        return state.request_with(protocol::HttpRequest::get(std::move(url)), web.fetch(), options);
    }
    // Needs a committed entry, since the pointer is dereferenced unchecked. Tests whose loads may
    // leave the history empty look at entries() instead.
    const HistoryEntry& current() { return *state.current_entry(); }
    const protocol::Page& page() { return *state.page(); }
    std::size_t entries() { return state.active_tab().history.size(); }
};

TEST_F(Loader, FollowsSixteenRedirectsAndRefusesTheSeventeenth)
{
    for (int chain : { 16, 17 }) {
        SCOPED_TRACE(chain);
        // The second round expects an empty history, so the entry committed by the first one has
        // to go.
        state = BrowserState();
        web.requests.clear();
        for (int i = 0; i < chain; ++i)
            web.on("http://a.example/r" + std::to_string(i), redirect_to("/r" + std::to_string(i + 1)));
        web.on("http://a.example/r" + std::to_string(chain), page_answer(titled("End")));
        auto loaded = load("http://a.example/r0");
        // Both chains send 17 requests, r0 to r16. With 16 redirects the last of them brings the
        // page. With 17 it brings one more redirect, which is refused before r17 is asked for.
        EXPECT_EQ(web.requests.size(), 17u);
        if (chain == 16) {
            ASSERT_TRUE(loaded) << loaded.error().message;
            EXPECT_EQ(current().url, "http://a.example/r16");
        } else {
            ASSERT_FALSE(loaded);
            EXPECT_EQ(loaded.error().code, "redirect_limit");
            EXPECT_EQ(loaded.error().message, "more than 16 redirects");
            EXPECT_EQ(entries(), 0u);
        }
        // The pending load must be cleared after a failure as well as after a success.
        EXPECT_FALSE(state.pending);
    }
}

TEST_F(Loader, RedirectsRewriteMethodAndBodyAsHttpDoes)
{
    struct Case {
        const char* method;
        std::uint16_t status;
        const char* then;
        bool keeps_body;
    };
    // 301 and 302 turn a POST into a GET but leave a PUT alone; 303 turns the PUT into a GET too;
    // 307 and 308 keep the method. The body survives exactly where the method does.
    constexpr Case cases[] = {
        { "POST", 302, "GET", false },
        { "POST", 301, "GET", false },
        { "POST", 307, "POST", true },
        { "POST", 308, "POST", true },
        { "PUT", 303, "GET", false },
        { "PUT", 302, "PUT", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status));
        // Without clearing, index 1 below would still be the redirected request of the first case.
        web.requests.clear();
        web.on("http://a.example/form", redirect_to("/done", c.status));
        web.on("http://a.example/done", page_answer(titled("Done")));
        protocol::HttpRequest request { c.method, "http://a.example/form", { { "content-type", "text/plain" } }, to_bytes("x=1") };
        ASSERT_TRUE(state.request_with(request, web.fetch(), {}));
        ASSERT_EQ(web.requests.size(), 2u);
        const auto& next = web.requests[1];
        EXPECT_EQ(next.method, c.then);
        EXPECT_EQ(next.body, c.keeps_body ? to_bytes("x=1") : Bytes());
        // The content type describes the body, so it must go when the body goes.
        EXPECT_EQ(next.headers.contains("content-type"), c.keeps_body);
    }
}

TEST_F(Loader, AuthorizationStaysWithinTheOrigin)
{
    for (const char* target : { "http://b.example/other", "http://a.example:80/other" }) {
        SCOPED_TRACE(target);
        web.requests.clear();
        web.on("http://a.example/", redirect_to(target));
        web.on("http://b.example/other", page_answer(titled("B")));
        web.on("http://a.example/other", page_answer(titled("A")));
        // Two spellings of the same header name, so that dropping one of them is not enough.
        protocol::HttpRequest request { "GET", "http://a.example/", { { "Authorization", "x" }, { "authorization", "y" } }, {} };
        ASSERT_TRUE(state.request_with(request, web.fetch(), {}));
        bool same = std::string_view(target).starts_with("http://a.");
        // The request carries no other headers and no cookie has been set, so the size alone tells
        // whether both were kept or both removed.
        EXPECT_EQ(web.requests[1].headers.size(), same ? 2u : 0u);
    }
}

TEST_F(Loader, AddressesLoseTheirFragmentOnTheWire)
{
    // A redirect without a location is the final answer.
    web.on("http://a.example/x/y", HttpResponse { 301, {}, to_bytes("moved") });
    ASSERT_TRUE(load("http://a.example/x/y#top"));
    EXPECT_EQ(current().status, 301);
    // The fragment stays in the entry, although the request list further down shows the address
    // without it.
    EXPECT_EQ(current().url, "http://a.example/x/y#top");

    // References resolve against the page; the entry keeps the fragment.
    web.on("http://a.example/next", page_answer(titled("Next")));
    web.on("http://a.example/p", page_answer(titled("P")));
    ASSERT_TRUE(load("/next"));
    ASSERT_TRUE(load("p#sec"));
    EXPECT_EQ(web.urls(), (std::vector<std::string> { "http://a.example/x/y", "http://a.example/next", "http://a.example/p" }));
    EXPECT_EQ(current().url, "http://a.example/p#sec");
    EXPECT_EQ(entries(), 3u);
}

TEST_F(Loader, RefusesOtherSchemesAndCredentialsAtEveryHop)
{
    web.on("http://a.example/ftp", redirect_to("ftp://a.example/file"));
    web.on("http://a.example/user", redirect_to("http://ann@a.example/"));
    // The first two start at a permitted address and are refused at the redirect's target. The
    // last two are refused at once, which is why the request list below holds two addresses.
    for (const char* start : { "http://a.example/ftp", "http://a.example/user", "file:///etc/passwd", "http://u:p@a.example/" }) {
        SCOPED_TRACE(start);
        auto loaded = load(start);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().code, "denied");
        EXPECT_EQ(loaded.error().message, "browser supports credential-free http/https URLs only");
    }
    EXPECT_EQ(web.urls(), (std::vector<std::string> { "http://a.example/ftp", "http://a.example/user" }));
    EXPECT_EQ(entries(), 0u);

    // A location that is no URL.
    web.on("http://a.example/bad", redirect_to("http://[::1"));
    // The bracket of the IPv6 address is never closed, so the location cannot be parsed. That is
    // reported as "invalid", unlike a well-formed address that is not permitted.
    auto loaded = load("http://a.example/bad");
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().code, "invalid");
    EXPECT_EQ(entries(), 0u);
}

TEST_F(Loader, CookiesGoBackToTheirOrigin)
{
    web.on("http://a.example/", answer(200, "text/plain", "x", { { "set-cookie", "id=1" } }));
    ASSERT_TRUE(load("http://a.example/"));
    ASSERT_TRUE(load("http://a.example/"));
    // The cookie set by the first answer goes out with the second request; the check after this
    // one makes sure the first request had none.
    EXPECT_EQ(web.requests[1].headers.at("cookie"), "id=1");
    EXPECT_FALSE(web.requests[0].headers.contains("cookie"));

    // The header name is capitalised differently here and must be recognised all the same.
    web.on("http://a.example/", answer(200, "text/plain", "x", { { "Set-Cookie", "id=1; Max-Age=0" } }));
    ASSERT_TRUE(load("http://a.example/"));
    // Deleting the last cookie leaves an empty list under the origin and does not remove the
    // origin; at() would throw if it did.
    EXPECT_EQ(state.cookies.at("http://a.example"), std::vector<Cookie>());

    // Others' cookies are never sent, and none goes to another origin.
    web.on("http://b.example/", page_answer(titled("B")));
    ASSERT_TRUE(load("http://b.example/"));
    EXPECT_FALSE(web.requests.back().headers.contains("cookie"));
}

TEST_F(Loader, MaxAgeDeletesOnlyAtZeroOrBelow)
{
    struct Case {
        const char* header;
        bool kept;
    };
    // Names ignore case, and blanks around = are allowed. A value must be a whole number: "05"
    // counts as 5, while "0x" and an empty value are ignored. The last valid value wins, so 0
    // followed by abc deletes and 0 followed by 7 keeps. Long values must not overflow: 24 zeros
    // are still zero, and a number beyond 64 bits is still positive.
    constexpr Case cases[] = {
        { "id=2; Max-Age=05", true },
        { "id=2; max-age = 0", false },
        { "id=2; Max-Age=-1", false },
        { "id=2; Max-Age=000000000000000000000000", false },
        { "id=2; Max-Age=99999999999999999999999", true },
        { "id=2; Max-Age=0; Max-Age=abc", false },
        { "id=2; Max-Age=0; Max-Age=7", true },
        { "id=2; Max-Age=0x", true },
        { "id=2; Max-Age=", true },
        { "sid=max-age=0x", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // Cookies of the previous case share the name id and would blur the count.
        state.cookies.clear();
        web.on("http://a.example/", answer(200, "text/plain", "x", { { "set-cookie", c.header } }));
        ASSERT_TRUE(load("http://a.example/"));
        // A cookie that is deleted at once still leaves its origin behind with an empty list, so
        // at() finds it in both outcomes.
        EXPECT_EQ(state.cookies.at("http://a.example").size(), c.kept ? 1u : 0u);
    }
}

TEST_F(Loader, CookiesStaySortedAndOneAName)
{
    for (const char* header : { "b=1", "a=1", "a=2" }) {
        web.on("http://a.example/", answer(200, "text/plain", "x", { { "set-cookie", header } }));
        ASSERT_TRUE(load("http://a.example/"));
    }
    const auto& list = state.cookies.at("http://a.example");
    ASSERT_EQ(list.size(), 2u);
    // The names and values run together in list order. "a2b1" shows that a=2 took the place of a=1
    // and that a sorts before b although b came first.
    EXPECT_EQ(list[0].name + list[0].value + list[1].name + list[1].value, "a2b1");

    // A redirect's cookie is filed under the origin that answered, and kept when the
    // chain then fails.
    web.on("http://a.example/login", HttpResponse { 302, { { "location", "http://b.example/" }, { "set-cookie", "s=1" } }, {} });
    web.fail("http://b.example/", "connection_refused");
    auto loaded = load("http://a.example/login");
    ASSERT_FALSE(loaded);
    // Three cookies: a and b from the loop above and s from the redirect.
    EXPECT_EQ(state.cookies.at("http://a.example").size(), 3u);
    EXPECT_FALSE(state.cookies.contains("http://b.example"));
}

TEST_F(Loader, BodiesTheBrowserCannotShowBecomePagesOfTheirOwn)
{
    web.on("http://a.example/plain", HttpResponse { 200, {}, to_bytes("hello\xff") });
    web.on("http://a.example/missing", answer(404, "application/json", R"({"error":"gone"})"));
    web.on("http://a.example/api/x", answer(404, "application/json", R"({"error":"gone"})"));
    web.on("http://a.example/html", answer(200, " Text/HTML ; charset=utf-8", "<p>hi</p>"));
    web.on("http://a.example/broken.png", answer(200, "image/png", "not a png"));
    struct Case {
        const char* url;
        const char* title;
        const char* first_id;
        const char* text; // of the "response" element, when there is one
    };
    // The byte 0xFF is not valid UTF-8 and turns into U+FFFD. The same 404 answer with a JSON body
    // gives an error page titled with the host at /missing, but is shown as raw text at /api/x.
    // HTML is shown as its source. A picture that does not decode falls back to text.
    constexpr Case cases[] = {
        { "http://a.example/plain", "http://a.example/plain", "response", "hello\uFFFD" },
        { "http://a.example/missing", "a.example", "error-lead", nullptr },
        { "http://a.example/api/x", "http://a.example/api/x", "response", R"({"error":"gone"})" },
        { "http://a.example/html", "http://a.example/html", "response", "<p>hi</p>" },
        { "http://a.example/broken.png", "http://a.example/broken.png", "response", "not a png" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        ASSERT_TRUE(load(c.url));
        EXPECT_EQ(page().title, c.title);
        ASSERT_FALSE(page().elements.empty());
        // A null text stands for the error page, which has no single "response" element to
        // compare.
        if (c.text) {
            ASSERT_EQ(page().elements.size(), 1u);
            auto* text = std::get_if<PageElement::Text>(&page().elements[0].value);
            ASSERT_TRUE(text);
            EXPECT_EQ(text->id, c.first_id);
            EXPECT_EQ(text->text, c.text);
        }
        EXPECT_TRUE(page().validate());
    }
    EXPECT_EQ(current().status, 200);
    // The last case was a 200 of type image/png, but it did not decode, so nothing may have
    // entered the cache.
    EXPECT_TRUE(state.image_cache.empty());
}

TEST_F(Loader, PicturesShowAndEnterTheCacheOnlyFromA200)
{
    PngPicture picture { 2, 1, 8, PNG_COLOR_TYPE_RGBA, { 1, 2, 3, 4, 5, 6, 7, 8 } };
    HttpResponse png = answer(200, "image/png", to_string(write_png(picture)));
    web.on("http://a.example/pic.png", png);
    ASSERT_TRUE(load("http://a.example/pic.png#x"));
    EXPECT_EQ(current().url, "http://a.example/pic.png#x");
    // The cache key has no fragment, while the entry's address keeps "#x". Loads that differ in
    // the fragment alone thus share one cached picture.
    ASSERT_TRUE(state.image_cache.contains("http://a.example/pic.png"));
    ASSERT_TRUE(current().images.contains("response"));
    // Equal pixels would not be enough here: the entry and the cache have to share one picture.
    EXPECT_TRUE(current().images.at("response").shares_with(state.image_cache.at("http://a.example/pic.png")));
    EXPECT_EQ(current().images.at("response")->rgba, (Bytes { 1, 2, 3, 4, 5, 6, 7, 8 }));
    auto* image = std::get_if<PageElement::Image>(&page().elements.at(0).value);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->id, "response");
    EXPECT_TRUE(page().validate());
    EXPECT_TRUE(state.validate_assets());

    // The same valid picture with an error status: it is shown like the first one, but must not be
    // cached under its address.
    png.status = 404;
    web.on("http://a.example/lost.png", png);
    ASSERT_TRUE(load("http://a.example/lost.png"));
    EXPECT_EQ(current().status, 404);
    EXPECT_TRUE(current().images.contains("response"));
    EXPECT_FALSE(state.image_cache.contains("http://a.example/lost.png"));
}

TEST_F(Loader, NativePagesLoadWithImagesAndRefresh)
{
    protocol::Page page = titled("Gallery", { PageElement { PageElement::Image { .id = "photo", .source = "/photo" } } });
    web.on("http://a.example/", page_answer(page, { { "Refresh", "5; url=/next" } }));
    web.on("http://a.example/photo", rgba_answer(2, 2));
    ASSERT_TRUE(load("http://a.example/"));
    ASSERT_TRUE(current().refresh);
    // The header counts in seconds and the entry in milliseconds, so 5 becomes 5000. The relative
    // "/next" is resolved against the page's address.
    EXPECT_EQ(current().refresh->after_ms, 5000u);
    EXPECT_EQ(current().refresh->url, "http://a.example/next");
    // The entry files a picture under its element's id, the cache under its full address.
    EXPECT_TRUE(current().images.contains("photo"));
    EXPECT_TRUE(state.image_cache.contains("http://a.example/photo"));

    // The refresh header of a body shown as raw text is not read.
    web.on("http://a.example/raw", answer(200, "application/json", "{}", { { "refresh", "5" } }));
    ASSERT_TRUE(load("http://a.example/raw"));
    EXPECT_FALSE(current().refresh);
}

TEST_F(Loader, ABadPageRecordLeavesThePageOnShow)
{
    web.on("http://a.example/", page_answer(titled("Home")));
    ASSERT_TRUE(load("http://a.example/"));
    protocol::Page invalid = titled("Bad");
    // The changed version makes the page fail validation, although its JSON is well formed. The
    // torn body below stops in the middle of the JSON and fails earlier, in the parser, hence the
    // different code.
    invalid.version = 2;
    web.on("http://a.example/bad", page_answer(invalid, { { "set-cookie", "k=v" } }));
    web.on("http://a.example/torn", answer(200, "application/vnd.halvane.page+json", "{\"version\":"));
    auto bad = load("http://a.example/bad");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code, "invalid");
    auto torn = load("http://a.example/torn");
    ASSERT_FALSE(torn);
    EXPECT_EQ(torn.error().code, "serialization");
    EXPECT_EQ(entries(), 1u);
    EXPECT_EQ(page().title, "Home");
    // The refused page's cookie was stored nonetheless: cookies are taken from an answer before
    // its content is judged.
    EXPECT_EQ(state.cookies.at("http://a.example").size(), 1u);
}

TEST_F(Loader, FetchFailuresShowTheErrorPage)
{
    web.fail("http://gone.example/", "connection_refused");
    web.fail("http://odd.example/", "strange");
    auto refused = load("http://gone.example/#f");
    // The call reports the failure even though an error page was committed, so an error result
    // does not mean that the history is unchanged.
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "connection_refused");
    // Status 0 marks an entry for which no answer arrived. Its address has lost the fragment,
    // unlike that of a page that loaded.
    EXPECT_EQ(current().status, 0);
    EXPECT_EQ(current().url, "http://gone.example/");
    EXPECT_EQ(page().title, "gone.example");

    // A failure the browser has no page for commits nothing; "dns" without the error
    // page commits nothing either.
    ASSERT_FALSE(load("http://odd.example/"));
    // Nothing is scripted for this address, and the scripted web reports that as "dns".
    ASSERT_FALSE(load("http://nowhere.example/", LoadOptions { .dns_error_page = false }));
    // Still the one entry from the refused connection; the two loads after it added nothing.
    EXPECT_EQ(entries(), 1u);
    EXPECT_FALSE(state.pending);
}

TEST_F(Loader, TheAddressBarGuessesHostsAndFallsBackToSearch)
{
    web.on("https://search.test/search?q=intranet", page_answer(titled("Results")));
    ASSERT_TRUE(state.navigate("intranet", web.fetch()));
    EXPECT_EQ(web.urls(), (std::vector<std::string> { "https://intranet/", "https://search.test/search?q=intranet" }));
    // The failed guess leaves no entry and no error page; the history holds the results page
    // alone.
    EXPECT_EQ(entries(), 1u);
    EXPECT_EQ(page().title, "Results");

    // A full URL shows the error page and still reports "dns".
    auto typed = state.navigate("http://nowhere.example/", web.fetch());
    ASSERT_FALSE(typed);
    // Typing the scheme makes this an address and not a guess, so there is no search to fall back
    // on.
    EXPECT_EQ(typed.error().code, "dns");
    EXPECT_EQ(entries(), 2u);
    EXPECT_EQ(current().status, 0);

    // A reload's error page takes the current entry's place.
    auto reloaded = state.reload(web.fetch());
    ASSERT_FALSE(reloaded);
    EXPECT_EQ(entries(), 2u);
    // Positions count from 0, so 1 is still the second of two entries.
    EXPECT_EQ(state.active_tab().position, 1u);
}

TEST_F(Loader, AddressBarTextThatIsNoHost)
{
    // Without a page, a reference has nothing to resolve against.
    for (const char* typed : { "/docs", "", "  " }) {
        // Empty and blank input become the empty reference, which fails like "/docs" as long as no
        // page gives it a base.
        auto loaded = state.navigate(typed, web.fetch());
        ASSERT_FALSE(loaded) << typed;
        EXPECT_EQ(loaded.error().code, "invalid");
    }
    EXPECT_TRUE(web.requests.empty());

    web.on("http://a.example/x?q=1", page_answer(titled("X")));
    web.on("http://a.example/docs", page_answer(titled("Docs")));
    web.on("https://search.test/search?q=a+b", page_answer(titled("Results")));
    ASSERT_TRUE(load("http://a.example/x?q=1#f"));
    ASSERT_TRUE(state.navigate("/docs", web.fetch()));
    // Moves to the first entry while /docs stays ahead of it. The next navigation drops /docs, so
    // the history ends with three entries: the page, the same page again and the results.
    ASSERT_TRUE(state.back(web.fetch()));
    ASSERT_TRUE(state.navigate(" ", web.fetch())); // the empty reference: the page again
    ASSERT_TRUE(state.navigate("a b", web.fetch()));
    EXPECT_EQ(web.urls(), (std::vector<std::string> { "http://a.example/x?q=1", "http://a.example/docs", "http://a.example/x?q=1",
                              "https://search.test/search?q=a+b" }));
    EXPECT_EQ(entries(), 3u);
    EXPECT_EQ(state.title(), "Results");
}

TEST_F(Loader, ReloadReplacesTheCurrentEntry)
{
    auto reloaded = state.reload(web.fetch());
    ASSERT_FALSE(reloaded);
    // A tab without a page has nothing to reload; the error comes before a request is sent.
    EXPECT_EQ(reloaded.error().message, "empty tab");
    EXPECT_TRUE(web.requests.empty());

    protocol::Page page = titled("P", { PageElement { PageElement::Image { .id = "i", .source = "/i" } } });
    for (const char* url : { "http://a.example/1", "http://a.example/2", "http://a.example/3" }) {
        web.on(url, page_answer(page));
        // The image address has no answer yet during these loads. Its failure must not fail the
        // page.
        ASSERT_TRUE(load(url));
    }
    web.on("http://a.example/i", rgba_answer(1, 1));
    ASSERT_TRUE(state.switch_tab(0));
    // Setting the position directly selects the second of three entries without loading something.
    state.active_tab().position = 1;
    // Drops the requests of the three loads, so the list below shows the reload's own traffic.
    web.requests.clear();
    ASSERT_TRUE(state.reload(web.fetch()));
    // The entry ahead of the current one survives: a reload replaces in place and does not cut the
    // history as a new navigation would.
    EXPECT_EQ(entries(), 3u);
    EXPECT_EQ(state.active_tab().position, 1u);
    // The images of a reloaded native page are fetched again.
    EXPECT_EQ(web.urls(), (std::vector<std::string> { "http://a.example/2", "http://a.example/i" }));
}

} // namespace
