// Style-sheet text and images through a scripted fetch function: the hop loop they share,
// their refusals, and the image cache's keys and budget.
#include <gtest/gtest.h>

#include <algorithm>

#include "fake_web.hpp"
#include "hv/browser/browser_state.hpp"

namespace {

using namespace hv;
using namespace hv::browser;
using namespace hv::browser::testing;
using protocol::PageElement;

// Adds short calls that run the state's own loaders against the scripted web. Both pass
// web.fetch(), so what they send is recorded in web.requests and a test can count it.
struct Subresources : WebFixture {
    std::optional<std::string> text(std::string_view url) { return state.fetch_text(url, web.fetch()); }
    protocol::Result<Shared<ImageAsset>> image(std::string_view url, ImageSource source = ImageSource::cache_first,
        const char* page = nullptr)
    {
        auto parsed = network::parse_url(url);
        EXPECT_TRUE(parsed);
        // load_image_from takes a pointer, so the parsed page address is kept in this local for
        // the length of the call. Null stands for no page.
        std::optional<network::Url> page_url;
        if (page)
            page_url = *network::parse_url(page);
        return state.load_image_from(*parsed, web.fetch(), source, page_url ? &*page_url : nullptr);
    }
    // The assertion leaves only this helper when a load succeeds, so error() is not read without
    // an error and the calling test goes on with its next check.
    void expect_failure(const protocol::Result<Shared<ImageAsset>>& result, std::string_view code, std::string_view message)
    {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, code);
        EXPECT_EQ(result.error().message, message);
    }
};

TEST_F(Subresources, TextComesFromSuccessfulTextAnswers)
{
    struct Case {
        const char* name;
        HttpResponse response;
        std::optional<std::string> text;
    };
    // Statuses 200, 201 and 299 pass, and a missing type is accepted, but HTML, pictures and
    // native pages are refused. A byte that is not UTF-8 becomes U+FFFD. The size limit is
    // inclusive: 2 * 1024 * 1024 = 2097152 bytes pass and one more is refused.
    const Case cases[] = {
        { "css", answer(200, "text/css; charset=utf-8", "a{}"), "a{}" },
        { "no type", HttpResponse { 200, {}, to_bytes("b{}\xff") }, "b{}\uFFFD" },
        { "201", answer(201, "text/css", "c"), "c" },
        { "299", answer(299, "text/css", "d"), "d" },
        { "html", answer(200, "text/html", "<p>"), std::nullopt },
        { "png", answer(200, "image/png", "x"), std::nullopt },
        { "page", answer(200, "application/vnd.halvane.page+json", "{}"), std::nullopt },
        { "304", answer(304, "text/css", "e"), std::nullopt },
        { "404", answer(404, "text/css", "f"), std::nullopt },
        { "2 MiB", HttpResponse { 200, {}, Bytes(2'097'152, 'a') }, std::string(2'097'152, 'a') },
        { "2 MiB and a byte", HttpResponse { 200, {}, Bytes(2'097'153, 'a') }, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web.on("https://a.example/s.css", c.response);
        // The address is the same in every round and must give that row's answer, so text cannot
        // be served from an earlier load.
        EXPECT_EQ(text("https://a.example/s.css"), c.text);
        EXPECT_FALSE(state.pending);
    }
}

TEST_F(Subresources, TextFollowsEightRedirectsAtMost)
{
    for (int chain : { 8, 9 }) {
        SCOPED_TRACE(chain);
        // The longer chain reuses the addresses of the shorter one, and the request count below
        // has to start from zero.
        web.requests.clear();
        web.routes.clear();
        // The location is a bare number, resolved against the current address: "1" from /0 leads
        // to /1.
        for (int i = 0; i < chain; ++i)
            web.on("http://a.example/" + std::to_string(i), redirect_to(std::to_string(i + 1), 307));
        web.on("http://a.example/" + std::to_string(chain), answer(200, "text/css", "ok"));
        auto got = text("http://a.example/0");
        // Both chains send nine requests, the first and eight followed redirects. With 8 the ninth
        // request, /8, gets the text; with 9 it gets one more redirect, which is not followed.
        EXPECT_EQ(web.requests.size(), 9u);
        EXPECT_EQ(got, chain == 8 ? std::optional<std::string>("ok") : std::nullopt);
    }
}

TEST_F(Subresources, TextRefusesWithoutARequest)
{
    // These three answers are refused after the first request, for the scheme, the user name and
    // the lack of a location.
    web.on("http://a.example/ftp", redirect_to("ftp://a.example/x"));
    web.on("http://a.example/user", redirect_to("http://u@a.example/x"));
    web.on("http://a.example/nowhere", HttpResponse { 302, {}, {} });
    for (const char* url : { "/relative", "ftp://a.example/x", "http://u:p@a.example/x", "http://a.example/ftp",
             "http://a.example/user", "http://a.example/nowhere" })
        EXPECT_EQ(text(url), std::nullopt) << url;
    // The first three addresses send nothing, and neither do the refused redirect targets, so each
    // scripted address appears once.
    EXPECT_EQ(web.urls(), (std::vector<std::string> { "http://a.example/ftp", "http://a.example/user", "http://a.example/nowhere" }));
}

TEST_F(Subresources, EachHopCarriesItsOwnCookies)
{
    // Cookies are stored by origin, and each has a path: the second one applies only under /css.
    state.cookies["http://a.example"] = { Cookie { "a", "1", "/", false } };
    state.cookies["http://b.example"] = { Cookie { "b", "2", "/css", false } };
    web.on("http://a.example/s", redirect_to("http://b.example/css/s"));
    web.on("http://b.example/css/s", redirect_to("/other"));
    web.on("http://b.example/other", HttpResponse { 200, { { "set-cookie", "c=3" } }, to_bytes("x") });
    EXPECT_EQ(text("http://a.example/s"), "x");
    ASSERT_EQ(web.requests.size(), 3u);
    // The first cookie does not follow the redirect to b.example. The third hop stays on
    // b.example, but /other lies outside /css, so it carries no cookie header.
    EXPECT_EQ(web.requests[0].headers, (protocol::Headers { { "cookie", "a=1" } }));
    EXPECT_EQ(web.requests[1].headers, (protocol::Headers { { "cookie", "b=2" } }));
    EXPECT_TRUE(web.requests[2].headers.empty());
    EXPECT_EQ(state.cookies.size(), 2u); // subresources store no cookies
}

TEST_F(Subresources, ImageFailuresSayWhy)
{
    web.on("http://a.example/png", answer(200, "image/png", "x"));
    web.on("http://a.example/201", answer(201, "application/vnd.halvane.rgba+json", "{}"));
    web.on("http://a.example/loop", redirect_to("/loop"));
    web.on("http://a.example/nowhere", HttpResponse { 301, {}, {} });
    web.on("http://a.example/away", redirect_to("http://b.example/i"));
    web.on("http://a.example/ftp", redirect_to("ftp://a.example/i"));
    const char* page = "http://a.example/";
    expect_failure(image("http://b.example/i", ImageSource::cache_first, page), "denied", "cross-origin native image");
    // With a page given, image/png is refused by its type. The budget test below passes no page
    // and gets as far as decoding a PNG.
    expect_failure(image("http://a.example/png", ImageSource::cache_first, page), "image_format", "unsupported native image media type");
    // Style sheets accept a 201, but an image is refused for that status before its body matters.
    expect_failure(image("http://a.example/201"), "image_http", "image HTTP 201");
    expect_failure(image("http://a.example/loop"), "redirect_limit", "image redirect limit");
    expect_failure(image("http://a.example/nowhere"), "invalid", "image redirect lacks location");
    expect_failure(image("http://a.example/away", ImageSource::cache_first, page), "denied", "cross-origin or credentialed image redirect");
    expect_failure(image("http://a.example/ftp"), "denied", "browser supports credential-free http/https URLs only");
    expect_failure(image("data:image/png,x"), "denied", "browser supports credential-free http/https URLs only");
    // A user name in the address is denied even when no page is given, under the same message as a
    // foreign origin.
    expect_failure(image("http://u@a.example/i"), "denied", "cross-origin native image");
    // Nothing is scripted for c.example, so the fetch itself fails and its error comes through
    // unchanged.
    expect_failure(image("http://c.example/i"), "dns", "no such host");
    // The cross-origin, credentialed and other-scheme starts sent nothing; the loop nine.
    EXPECT_EQ(std::ranges::count(web.urls(), std::string("http://a.example/loop")), 9);
    // In order: /png, /201, nine for /loop, /nowhere, /away, /ftp and c.example, 15 in all. The
    // failed lookup counts as a request too.
    EXPECT_EQ(web.requests.size(), 1u + 1u + 9u + 1u + 1u + 1u + 1u);
    EXPECT_TRUE(state.image_cache.empty());
    EXPECT_FALSE(state.pending);
}

TEST_F(Subresources, AnImageBodyMayFillItsBudgetAndNoMore)
{
    // A PNG header is read before any pixel: the body size alone decides here.
    Bytes body(16'778'240, 0);
    web.on("http://a.example/at", HttpResponse { 200, { { "content-type", "image/png" } }, body });
    // The limit is 16778240 bytes, which is 16 MiB plus 1024, and this byte is the first beyond
    // it.
    body.push_back(0);
    web.on("http://a.example/over", HttpResponse { 200, { { "content-type", "image/png" } }, body });
    // The different codes show how far each body got: this one passed the size check and failed in
    // the decoder, the next never reached it.
    expect_failure(image("http://a.example/at"), "image_format", "undecodable PNG");
    expect_failure(image("http://a.example/over"), "invalid", "image response exceeds budget");
}

TEST_F(Subresources, TheCacheAnswersByKeyAndEvictsTheSmallestKeys)
{
    web.on("http://a.example/i", rgba_answer(1, 1));
    // The fragment is not part of the cache key, so #one and #two share an entry and a single
    // request.
    ASSERT_TRUE(image("http://a.example/i#one"));
    ASSERT_TRUE(image("http://a.example/i#two"));
    EXPECT_EQ(web.requests.size(), 1u);
    // Holding on to the first asset lets the test see that a refetch stores a new one and does not
    // hand back the same share.
    auto first = state.image_cache.at("http://a.example/i");
    ASSERT_TRUE(image("http://a.example/i", ImageSource::refetch));
    EXPECT_EQ(web.requests.size(), 2u);
    EXPECT_FALSE(state.image_cache.at("http://a.example/i").shares_with(first));

    // A failed refetch keeps the entry.
    web.fail("http://a.example/i", "connection_refused");
    EXPECT_FALSE(image("http://a.example/i", ImageSource::refetch));
    EXPECT_TRUE(state.image_cache.contains("http://a.example/i"));

    // Four 4 MiB pictures fill the budget; a fifth pushes out the smallest key, even one
    // that came in last.
    state.image_cache.clear();
    for (const char* key : { "http://a.example/b", "http://a.example/c", "http://a.example/d", "http://a.example/a" })
        web.on(key, rgba_answer(1024, 1024));
    // Each picture above takes 1024 * 1024 * 4 = 4194304 bytes, so four make exactly 16 MiB and
    // the four bytes of this pixel are enough to force an eviction.
    web.on("http://a.example/e", rgba_answer(1, 1));
    for (const char* key : { "http://a.example/b", "http://a.example/c", "http://a.example/d", "http://a.example/a" })
        ASSERT_TRUE(image(key));
    EXPECT_EQ(state.image_cache.size(), 4u);
    ASSERT_TRUE(image("http://a.example/e"));
    std::vector<std::string> keys;
    for (const auto& [key, asset] : state.image_cache)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "http://a.example/b", "http://a.example/c", "http://a.example/d", "http://a.example/e" }));
}

TEST_F(Subresources, ANativePageLoadsEveryImageInDocumentOrder)
{
    auto picture = [](std::string id, std::string source) { return PageElement { PageElement::Image { .id = std::move(id), .source = std::move(source) } }; };
    // One picture is nested two levels down, one has an empty source, one has an address that does
    // not parse, and two share an id.
    protocol::Elements elements = {
        picture("top", "/top"),
        PageElement { PageElement::Card { .id = "card", .children = { PageElement { PageElement::Row { .id = "row",
            .children = { picture("inner", "inner") } } } } } },
        picture("self", ""),
        picture("bad", "http://[::1"),
        picture("twice", "/top"),
        picture("twice", "/missing"),
    };
    web.on("http://a.example/top", rgba_answer(1, 1));
    web.on("http://a.example/dir/inner", rgba_answer(1, 1));
    // The empty source of "self" resolves to the page's own address without its fragment. That
    // answer is a page and not a picture, hence image_format.
    web.on("http://a.example/dir/page", answer(200, "application/vnd.halvane.page+json", "{}"));
    web.on("http://a.example/missing", answer(404, "text/plain", ""));
    auto page_url = *network::parse_url("http://a.example/dir/page#frag");
    LoadedImages loaded = state.load_images(elements, page_url, web.fetch(), ImageSource::cache_first);
    // /top is used twice but requested once, because the second use finds it in the cache. "bad"
    // sends nothing.
    EXPECT_EQ(web.urls(), (std::vector<std::string> { "http://a.example/top", "http://a.example/dir/inner",
                              "http://a.example/dir/page", "http://a.example/missing" }));
    // "twice" is listed here for /missing and also among the loaded images for /top: a later
    // failure does not remove the picture already held for that id.
    EXPECT_EQ(loaded.errors, (StringMap { { "bad", "invalid" }, { "self", "image_format" }, { "twice", "image_http" } }));
    std::vector<std::string> ids;
    for (const auto& [id, asset] : loaded.images)
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<std::string> { "inner", "top", "twice" }));

    // With no elements even a refetch sends nothing, so the count stays at four.
    EXPECT_TRUE(state.load_images({}, page_url, web.fetch(), ImageSource::refetch).images.empty());
    EXPECT_EQ(web.requests.size(), 4u);
}

} // namespace
