/*
 * Checks the JSON form of a browser state in both directions, along with cloning, the cookie
 * header and the fingerprints derived from a state. The states come from a fixed default text,
 * from busy_state(), which is filled by hand, and from random_state(), which draws many from one
 * seed. The round-trip tests write a state, read it back and compare both the value and the text,
 * so a member lost on either side shows up. The fingerprint tests change one part of a clone at a
 * time and check whether the digest follows.
 */
#include <gtest/gtest.h>

#include "hv/browser/browser_state.hpp"
#include "hv/json/codec.hpp"
#include "hv/protocol/json_digest.hpp"

namespace {

using namespace hv;
using namespace hv::browser;

// Members at their default, such as zoom, clock, viewport and search_engine, are left out of the
// text, while empty tabs, storage, cookies and the like are still written. A default state has one
// tab with no history.
constexpr const char* default_text
    = R"({"tabs":[{"history":[],"position":0,"focused":null,"fields":{},"scroll_y":0}],"active":0,"storage":{},"cookies":{},"pending":null,"image_cache":{}})";

std::string text_of(const BrowserState& state) { return json::to_text(state); }

// One pixel wide and two high, so 1 * 2 * 4 = 8 bytes of RGBA. The shade sets only the first byte,
// which is enough to make two assets differ.
Shared<ImageAsset> asset(std::uint8_t shade)
{
    return Shared<ImageAsset>(ImageAsset { 1, 2, Bytes { shade, 1, 2, 3, 4, 5, 6, 255 } });
}

HistoryEntry entry(std::string url, std::string title)
{
    protocol::Page page;
    page.title = std::move(title);
    return HistoryEntry { .url = std::move(url), .content = std::move(page), .status = 200 };
}

// A state with something in every member.
BrowserState busy_state()
{
    BrowserState state;
    // The same asset goes into the image cache and into the first entry, so the tests can tell
    // sharing from mere equality.
    auto shared = asset(9);
    state.image_cache["https://a.test/i.png"] = shared;
    HistoryEntry first = entry("https://a.test/", "A");
    first.images["logo"] = shared;
    first.image_errors["broken"] = "not_found";
    // The last member is absent here and 77 in the second entry, which covers both of its written
    // forms.
    first.refresh = Refresh { 5000, "https://a.test/next", std::nullopt };
    // The quotes and the newline in the title have to be escaped in the text.
    HistoryEntry second = entry("https://a.test/b", "B \"quoted\"\n");
    second.refresh = Refresh { 1000, "https://a.test/", 77 };
    Tab& tab = state.tabs[0];
    tab.history = { first, second };
    tab.position = 1;
    tab.focused = "name";
    tab.fields = { { "name", "Ada" }, { "q", "" } };
    tab.scroll_y = -3;
    tab.scroll_x = { { "row", 40 } };
    tab.id = 4;
    tab.console = { ConsoleEntry { "log", "hi" } };
    tab.session_storage["https://a.test"]["k"] = "v";
    Tab other;
    other.id = 5;
    state.tabs.push_back(other);
    // The active tab is the second one, which has no history, while the filled tab is in the
    // background. The fingerprint tests depend on this when they choose which tab to change.
    state.active = 1;
    state.storage["https://a.test"]["x"] = "1";
    state.cookies["https://a.test"] = { Cookie { "a", "1", "/", false, true }, Cookie { "b", "2", "/docs", true } };
    state.zoom["https://a.test"] = 150;
    state.clock = 12;
    state.entropy_seed = 34;
    state.entropy_scope = "w";
    state.viewport = std::pair<std::uint32_t, std::uint32_t> { 1280, 800 };
    state.next_tab_id = 5;
    // An empty search engine differs from the default, so it must be written out and must not come
    // back as the default.
    state.search_engine = "";
    return state;
}

// Ties the default state to the exact text, and shows that a member missing from the text reads
// back as its default.
TEST(BrowserState, DefaultStateWritesItsFixedText)
{
    EXPECT_EQ(text_of(BrowserState {}), default_text);
    auto read = json::from_text<BrowserState>(default_text);
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(*read, BrowserState {});
    // The text has no search_engine, so the reader has to supply this value.
    EXPECT_EQ(read->search_engine, default_search_engine());
    EXPECT_EQ(text_of(*read), default_text);
}

// Compares the text as well as the value: equal bytes also need the same member order and the same
// choice of omitted members.
TEST(BrowserState, BusyStateRoundTripsByteForByte)
{
    BrowserState state = busy_state();
    std::string text = text_of(state);
    EXPECT_NE(text.find(R"("viewport":[1280,800])"), std::string::npos);
    EXPECT_NE(text.find(R"("search_engine":"")"), std::string::npos);
    EXPECT_NE(text.find(R"("http_only":true)"), std::string::npos);
    auto read = json::from_text<BrowserState>(text);
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(*read, state);
    EXPECT_EQ(text_of(*read), text);
    // Sharing is not carried through the text: the read assets are separate.
    EXPECT_FALSE(read->image_cache.begin()->second.shares_with(read->tabs[0].history[0].images.at("logo")));
}

TEST(BrowserState, ReaderRefusesMalformedStates)
{
    // A valid page member that is spliced into the cases below, so that each fails for its own
    // reason and not for lack of a page.
    const std::string page = R"("page":{"title":"t","elements":[]})";
    struct Case {
        std::string text;
        std::string message; // the start of the error's description
    };
    // An array is accepted as the positional form of a struct, but must have all its elements,
    // hence the length errors. The status 65536 is one more than 16 bits can hold. A repeated url
    // or active is refused, and an entry with neither page nor document has no content.
    const Case cases[] = {
        { "5", "invalid type: integer `5`, expected struct BrowserState" },
        { "{}", "missing field `tabs`" },
        { R"({"tabs":[],"active":0,"storage":{}})", "missing field `cookies`" },
        { R"([[],0,{},{}])", "invalid length 4, expected struct BrowserState with 13 elements" },
        { R"({"tabs":[[[],0]],"active":0,"storage":{},"cookies":{}})", "invalid length 2, expected struct Tab with 10 elements" },
        { R"({"tabs":[],"active":0,"active":1,"storage":{},"cookies":{}})", "duplicate field `active`" },
        { R"({"tabs":[{"history":[{"url":"u","status":200}],"position":0,"fields":{},"scroll_y":0}],"active":0,"storage":{},"cookies":{}})",
            "no variant of enum Content found in flattened data" },
        { R"({"tabs":[{"history":[{}],"position":0,"fields":{},"scroll_y":0}],"active":0,"storage":{},"cookies":{}})",
            "missing field `url`" },
        { R"({"tabs":[{"history":[{"url":"u",)" + page + R"(,"status":65536}],"position":0,"fields":{},"scroll_y":0}],"active":0,"storage":{},"cookies":{}})",
            "invalid value" },
        { R"({"tabs":[{"history":[{"url":"u",)" + page + R"(,"status":1,"refresh":[1]}],"position":0,"fields":{},"scroll_y":0}],"active":0,"storage":{},"cookies":{}})",
            "invalid length 1, expected struct Refresh with 3 elements" },
        { R"({"tabs":[{"history":[{"url":"u","document":{},)" + page + R"(,"status":1}],"position":0,"fields":{},"scroll_y":0}],"active":0,"storage":{},"cookies":{}})",
            "HTML documents are not available in this world yet" },
        { R"({"tabs":[{"history":[{"url":"u","url":"v"}],"position":0,"fields":{},"scroll_y":0}],"active":0,"storage":{},"cookies":{}})",
            "duplicate field `url`" },
        { R"({"tabs":[{"history":{},"position":0,"fields":{},"scroll_y":0}],"active":0,"storage":{},"cookies":{}})",
            "invalid type: map, expected a sequence" },
        { R"({"tabs":[{"history":[5],"position":0,"fields":{},"scroll_y":0}],"active":0,"storage":{},"cookies":{}})",
            "invalid type: integer `5`, expected struct HistoryEntry" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = json::from_text<BrowserState>(c.text);
        ASSERT_FALSE(read);
        // Only the start is compared, so whatever the description adds after it is left open.
        EXPECT_TRUE(read.error().display().starts_with(c.message)) << read.error().display();
    }
}

TEST(BrowserState, ReaderTakesLenientForms)
{
    // Only the required members; an entry with unknown members, a later "page" ignored,
    // a two-element refresh; a repeated image key keeps its last value.
    std::string text = R"({"tabs":[{"history":[{"x":[1],"url":"u","page":{"title":"first","elements":[]},"page":5,"status":65535,)"
                       R"("refresh":[1000,"r"],"images":{"a":{"width":1,"height":1,"rgba":[1,2,3,4]},"a":{"width":1,"height":1,"rgba":[5,6,7,8]}}}],)"
                       R"("position":0,"fields":{},"scroll_y":0,"extra":null}],"active":0,"storage":{},"cookies":{},"search_engine":")"
        + default_search_engine() + R"("})";
    auto read = json::from_text<BrowserState>(text);
    ASSERT_TRUE(read) << read.error().display();
    const HistoryEntry& e = read->tabs[0].history[0];
    EXPECT_EQ(std::get<protocol::Page>(e.content).title, "first");
    // The largest status that 16 bits hold; the refusal test uses the next number up.
    EXPECT_EQ(e.status, 65535);
    // Two elements are enough for a refresh, and the third then reads as absent.
    EXPECT_EQ(e.refresh, (Refresh { 1000, "r", std::nullopt }));
    EXPECT_EQ(e.images.at("a")->rgba, (Bytes { 5, 6, 7, 8 }));
    EXPECT_FALSE(read->pending);
    EXPECT_FALSE(read->viewport);
    // The text read above names the default engine explicitly. Writing leaves it out, so an
    // accepted text need not come back byte for byte.
    EXPECT_EQ(text_of(*read).find("search_engine"), std::string::npos);
}

// The clone points at the same image assets, but its maps and lists are its own. Changing cookies,
// tabs, storage and an entry's images in the copy must leave the source's text as it was.
TEST(BrowserState, CloneSharesAssetsAndNothingElse)
{
    BrowserState source = busy_state();
    std::string before = text_of(source);
    BrowserState copy = source.clone();
    EXPECT_TRUE(copy.image_cache.begin()->second.shares_with(source.image_cache.begin()->second));
    // The logo of the clone and the cache of the source are still one asset, so sharing holds
    // across places as well as across states.
    EXPECT_TRUE(copy.tabs[0].history[0].images.at("logo").shares_with(source.image_cache.begin()->second));
    copy.cookies["https://b.test"].push_back(Cookie { "c", "3", "/", false });
    copy.tabs.emplace_back();
    copy.storage["https://a.test"]["x"] = "2";
    copy.tabs[0].history[0].images["more"] = asset(1);
    EXPECT_EQ(text_of(source), before);
}

// As text, "10" sorts before "2"; the map must write 2 first. A key that is not a number is
// refused.
TEST(BrowserState, WindowMapIsOrderedByNumericId)
{
    std::string text = std::string(R"({"10":)") + default_text + R"(,"2":)" + default_text + "}";
    auto read = read_window_map(text);
    ASSERT_TRUE(read) << read.error().display();
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ(window_map_json(*read), std::string(R"({"2":)") + default_text + R"(,"10":)" + default_text + "}");
    EXPECT_FALSE(read_window_map(std::string(R"({"x":)") + default_text + "}"));
}

TEST(BrowserState, CookieHeaderUsesTheRequestOrigin)
{
    BrowserState state;
    state.cookies["http://a.test"] = { Cookie { "a", "1", "/", false }, Cookie { "b", "2", "/", false }, Cookie { "s", "3", "/", true } };
    struct Case {
        const char* url;
        const char* header;
    };
    // Changing just the scheme, the port or the host is enough to send nothing; a subdomain does
    // not inherit the cookies.
    const Case cases[] = {
        { "http://a.test/x", "a=1; b=2" },
        { "https://a.test/x", "" },
        { "http://a.test:81/x", "" },
        { "http://sub.a.test/x", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = network::parse_url(c.url);
        ASSERT_TRUE(url);
        EXPECT_EQ(state.cookie_header(*url), c.header);
    }
}

// The fingerprint writers must give the digest of the exact JSON text, so a change to how an entry
// or its images are written has to reach both.
TEST(BrowserState, FingerprintsAreTheDigestOfTheText)
{
    BrowserState state = busy_state();
    const HistoryEntry& e = state.tabs[0].history[0];
    Digest a;
    write_fingerprint(a, e);
    Digest b;
    b.write_all(json::to_text(e));
    EXPECT_EQ(a.finish(), b.finish());
    Digest c;
    write_fingerprint(c, e.images);
    Digest d;
    d.write_all(json::to_text(e.images));
    EXPECT_EQ(c.finish(), d.finish());
}

// A fingerprint has two parts, view and scroll. The first clone changes things that belong to
// neither, and the other two move one part each while the other stays equal.
TEST(BrowserState, WindowFingerprintTakesInOnlyTheView)
{
    BrowserState state = busy_state();
    WindowFingerprint base = window_fingerprint(state);
    BrowserState same = state.clone();
    // Console lines, tab ids, the sideways offset of a background tab, cookies and the image cache
    // do not enter the fingerprint.
    same.tabs[0].console.push_back(ConsoleEntry { "log", "x" });
    same.tabs[0].id = 99;
    same.tabs[0].scroll_x["row"] = 1;
    same.cookies.clear();
    same.image_cache.clear();
    EXPECT_EQ(window_fingerprint(same), base);
    BrowserState fields = state.clone();
    // This tab is not the active one, so the view part takes in the fields of background tabs too.
    fields.tabs[0].fields["name"] = "Bob";
    EXPECT_NE(window_fingerprint(fields).view, base.view);
    EXPECT_EQ(window_fingerprint(fields).scroll, base.scroll);
    BrowserState scrolled = state.clone();
    // Index 1 is the active tab, and its offset moves only the scroll part.
    scrolled.tabs[1].scroll_y = 10;
    EXPECT_EQ(window_fingerprint(scrolled).view, base.view);
    EXPECT_NE(window_fingerprint(scrolled).scroll, base.scroll);
}

// An asset keeps the digest of its own text; copies keep it with the value.
TEST(BrowserState, AssetsKeepTheDigestOfTheirText)
{
    auto shared = asset(9);
    EXPECT_EQ(shared->json_digest(), protocol::json_digest(*shared));
    // A copy of the image itself, not another handle to the shared one.
    ImageAsset copy = *shared;
    EXPECT_EQ(copy.json_digest(), shared->json_digest());
    EXPECT_NE(asset(10)->json_digest(), shared->json_digest());
}

// The change fingerprint tells the same states apart as the view fingerprint does,
// images entering by their digests.
TEST(BrowserState, ChangeFingerprintFollowsTheView)
{
    BrowserState state = busy_state();
    WindowFingerprint base = window_change_fingerprint(state);
    // Here images enter by digest and not by their text, so the view part differs from that of
    // window_fingerprint() for the same state. The two kinds can be compared only with their own
    // kind. The scroll parts agree.
    EXPECT_NE(base.view, window_fingerprint(state).view);
    EXPECT_EQ(base.scroll, window_fingerprint(state).scroll);

    BrowserState same = state.clone();
    same.tabs[0].console.push_back(ConsoleEntry { "log", "x" });
    same.image_cache.clear();
    EXPECT_EQ(window_change_fingerprint(same), base);
    auto read = json::from_text<BrowserState>(text_of(state));
    ASSERT_TRUE(read);
    EXPECT_EQ(window_change_fingerprint(*read), base); // separate assets, same text

    BrowserState repainted = state.clone();
    // Same key, but an asset with another first byte: the content of an image counts.
    repainted.tabs[0].history[0].images["logo"] = asset(10);
    BrowserState renamed = state.clone();
    // Taking the map node out and putting it back under a new key keeps the very same asset, so
    // only the name differs and the name has to count as well.
    auto moved = renamed.tabs[0].history[0].images.extract("logo");
    moved.key() = "logo2";
    renamed.tabs[0].history[0].images.insert(std::move(moved));
    BrowserState fields = state.clone();
    fields.tabs[0].fields["name"] = "Bob";
    for (const BrowserState* changed : { &repainted, &renamed, &fields })
        EXPECT_NE(window_change_fingerprint(*changed).view, base.view);
}

} // namespace

namespace {

// Guards the deepest page that validate() accepts: the writer, the reader and validate_assets()
// must all cope with that depth.
TEST(BrowserState, APageNestedToTheLimitRoundTrips)
{
    protocol::PageElement inner { protocol::PageElement::Text { "leaf", "deep" } };
    // Wraps the text leaf in one form per level, from the inside out, so the leaf ends up inside
    // max_nesting forms.
    for (int level = 0; level < protocol::Page::max_nesting; ++level)
        inner = protocol::PageElement { protocol::PageElement::Form { "f" + std::to_string(level), {}, { inner } } };
    protocol::Page page;
    page.title = "Deep";
    page.elements = { inner };
    ASSERT_TRUE(page.validate());
    BrowserState state;
    // The default tab has an empty history, so the commit appends the entry and leaves position at
    // 0.
    state.commit(HistoryEntry { .url = "https://a.test/", .content = page, .status = 200 }, false);
    std::string text = json::to_text(state);
    auto read = json::from_text<BrowserState>(text);
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(*read, state);
    EXPECT_TRUE(read->validate_assets());
}

} // namespace

namespace {

// A small seeded generator, so every run makes the same states.
struct Draw {
    // The whole state of the generator. It must not start at zero, because shifts and xors of zero
    // stay zero and each draw would then be the same.
    std::uint64_t x;
    std::uint64_t next()
    {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    }
    // From 0 to n - 1; n must not be zero, as it is the divisor.
    std::uint64_t below(std::uint64_t n) { return next() % n; }
    std::string text()
    {
        // Pieces that strain the escaping: a quote, a backslash, a newline, a control character
        // and a two-byte letter.
        static constexpr std::string_view pieces[] = { "a", "\"", "\\", "\n", "\x01", "é", "/", " ", "%s", "" };
        std::string out;
        // Joins 0 to 3 pieces. The count is drawn once, before the pieces, and an empty result is
        // possible and wanted.
        for (std::uint64_t n = below(4); n > 0; --n)
            out += pieces[below(std::size(pieces))];
        return out;
    }
};

// Fills a state from the draws in a fixed order, so adding, removing or moving a draw changes
// everything that follows it, including all later states of the run. Most optional parts depend on
// a draw below 2, so both the written and the omitted form turn up.
BrowserState random_state(Draw& d)
{
    BrowserState state;
    std::vector<Shared<ImageAsset>> assets;
    for (std::uint64_t n = d.below(3); n > 0; --n) {
        auto w = static_cast<std::uint32_t>(1 + d.below(3)), h = static_cast<std::uint32_t>(1 + d.below(3));
        // Four bytes per pixel, so a 3 by 2 image gets 24. The buffer has to match the sides for
        // the image to be well formed.
        Bytes rgba(std::size_t { w } * h * 4);
        for (auto& b : rgba)
            b = static_cast<std::uint8_t>(d.next());
        assets.emplace_back(ImageAsset { w, h, std::move(rgba) });
        // Two images may draw the same key, in which case the later one replaces the earlier in
        // the cache, while both stay in assets for the entries to use.
        state.image_cache[d.text()] = assets.back();
    }
    // At least one tab, because the draw of active further down divides by the number of tabs.
    state.tabs.resize(1 + d.below(3));
    for (Tab& tab : state.tabs) {
        for (std::uint64_t n = d.below(3); n > 0; --n) {
            protocol::Page page;
            page.title = d.text();
            HistoryEntry e { .url = d.text(), .content = std::move(page), .status = static_cast<std::uint16_t>(d.next()) };
            // Entries take their images from the assets made above, so an image can be shared
            // between the cache and several entries. The emptiness check comes first, as below(0)
            // would divide by zero.
            if (!assets.empty() && d.below(2))
                e.images[d.text()] = assets[d.below(assets.size())];
            if (d.below(2))
                e.image_errors[d.text()] = d.text();
            if (d.below(2))
                e.refresh = Refresh { d.next(), d.text(), d.below(2) ? std::optional(d.next()) : std::nullopt };
            tab.history.push_back(std::move(e));
        }
        // From 0 to 3 over a history of at most two entries, so position often lies past the end.
        // Such a state must also come through the text unchanged.
        tab.position = d.below(4);
        if (d.below(2))
            tab.focused = d.text();
        tab.fields[d.text()] = d.text();
        tab.scroll_y = static_cast<std::int32_t>(d.next());
        if (d.below(2))
            tab.scroll_x[d.text()] = static_cast<std::int32_t>(d.next());
        // Zero half of the time, so that both the default and an arbitrary id are tried; clock,
        // entropy_seed and next_tab_id are drawn in the same way.
        tab.id = d.below(2) ? d.next() : 0;
        if (d.below(2))
            tab.console.push_back(ConsoleEntry { d.text(), d.text() });
        if (d.below(2))
            tab.session_storage[d.text()][d.text()] = d.text();
    }
    state.active = d.below(state.tabs.size());
    state.storage[d.text()][d.text()] = d.text();
    if (d.below(2))
        state.cookies[d.text()] = { Cookie { "n" + d.text(), d.text(), "/" + d.text(), d.below(2) == 1, d.below(2) == 1 } };
    // Any 16-bit value, also far outside the zoom steps: reading keeps what was stored and does
    // not correct it.
    if (d.below(2))
        state.zoom[d.text()] = static_cast<std::uint16_t>(d.next());
    state.clock = d.below(2) ? d.next() : 0;
    state.entropy_seed = d.below(2) ? d.next() : 0;
    state.entropy_scope = d.text();
    if (d.below(2))
        state.viewport = std::pair { static_cast<std::uint32_t>(d.next()), static_cast<std::uint32_t>(d.next()) };
    state.next_tab_id = d.below(2) ? d.next() : 0;
    if (d.below(2))
        state.search_engine = d.text();
    return state;
}

TEST(BrowserState, RandomStatesRoundTripByteForByte)
{
    // A fixed seed that is not zero, so a failure at some index comes back on the next run.
    Draw d { 0x9e3779b97f4a7c15 };
    for (int i = 0; i < 300; ++i) {
        // Names the index of the failing state. All 300 come from one generator, so reaching it
        // means drawing the ones before it.
        SCOPED_TRACE(i);
        BrowserState state = random_state(d);
        std::string text = json::to_text(state);
        auto read = json::from_text<BrowserState>(text);
        ASSERT_TRUE(read) << read.error().display() << "\n" << text;
        EXPECT_EQ(*read, state);
        EXPECT_EQ(json::to_text(*read), text);
        // The digest fed piece by piece while writing must equal the digest of the finished text,
        // whichever way the text is cut into pieces.
        Digest streamed;
        protocol::write_json_digest(streamed, state);
        Digest whole;
        whole.write_all(text);
        EXPECT_EQ(streamed.finish(), whole.finish());
    }
}

} // namespace

namespace {

// A state can also pass through a parsed JSON tree. Building the tree directly has to give what
// parsing the text gives, and reading from the tree has to restore the same entry.
TEST(BrowserState, ValueTreeFormMatchesTheText)
{
    BrowserState state = busy_state();
    // The two entries cover a refresh with and without its last member, images, image errors and a
    // title that needs escaping.
    for (const HistoryEntry& e : state.tabs[0].history) {
        auto parsed = json::parse(json::to_text(e));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(json::to_value(e), *parsed);
        auto back = json::from_value<HistoryEntry>(*parsed);
        ASSERT_TRUE(back) << back.error().display();
        EXPECT_EQ(*back, e);
    }
    auto parsed = json::parse(json::to_text(state));
    ASSERT_TRUE(parsed);
    auto back = json::from_value<BrowserState>(*parsed);
    ASSERT_TRUE(back) << back.error().display();
    // Compares by text, which also shows that member order and omitted defaults survive the way
    // through the tree.
    EXPECT_EQ(json::to_text(*back), json::to_text(state));
}

} // namespace
