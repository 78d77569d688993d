/*
 * Pins down how page zoom is stored per site, stepped, and applied to the viewport and the drawn
 * scene. The tests put a page into a BrowserState with on_page(), write its zoom map directly,
 * then compare what step_zoom(), css_viewport() or scene() gives. The map key is the URL up to its
 * path, query or fragment, so the constant site must stay equal to the start of on_page()'s
 * default URL, or the stored zooms would belong to another site.
 */
#include <gtest/gtest.h>

#include "hv/browser/browser_state.hpp"
#include "hv/browser/page_scene/frame.hpp"
#include "page_scene/pages.hpp"

namespace {

using namespace hv;
using namespace hv::browser;
using namespace hv::browser::page_scene::testing;

constexpr const char* site = "https://a.test:8443";

BrowserState on_page(std::string url = std::string(site) + "/path?q#f")
{
    BrowserState state;
    Page page;
    page.title = "Zoomed";
    page.elements = { heading("h", "A heading"), page_scene::testing::text("t", "Some words on the page"), input("q", "Search") };
    // Committing gives the state a current page; without one, zoom_site() is empty and step_zoom()
    // fails.
    state.commit(HistoryEntry { .url = std::move(url), .content = std::move(page), .status = 200 }, false);
    return state;
}

TEST(Zoom, SiteKeysAreTakenAsWritten)
{
    struct Case {
        const char* url;
        std::optional<std::string> site;
    };
    // The key keeps the URL's own spelling: capitals, the default port 443 and the user and
    // password stay in it, so one host written in two ways holds two zooms.
    const Case cases[] = {
        { "https://a.test/x?y#z", "https://a.test" },
        { "https://a.test?y", "https://a.test" },
        { "https://a.test#z", "https://a.test" },
        { "https://A.test:443/x", "https://A.test:443" },
        { "https://u:p@a.test:8443/x", "https://u:p@a.test:8443" },
        { "about:blank", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(on_page(c.url).zoom_site(), c.site);
    }
    EXPECT_EQ(BrowserState {}.zoom_site(), std::nullopt);
}

TEST(Zoom, StepsWalkTheLadder)
{
    struct Case {
        std::optional<std::uint16_t> stored;
        const char* direction;
        std::uint16_t result;
        // Unset after landing on 100: the default is kept as a missing entry, not as a stored
        // number.
        std::optional<std::uint16_t> stored_after;
    };
    // A value between rungs moves to the next rung in the given direction: 130 goes in to 150 and
    // out to 125. A value beyond the ladder is not pulled back by a step further out, so 40 stays
    // on "out" and 400 on "in", while the opposite step brings them to the ends, 50 and 300.
    const Case cases[] = {
        { std::nullopt, "in", 115, 115 },
        { std::nullopt, "out", 85, 85 },
        { 85, "in", 100, std::nullopt },
        { 115, "out", 100, std::nullopt },
        { 90, "in", 100, std::nullopt },
        { 130, "in", 150, 150 },
        { 130, "out", 125, 125 },
        { 300, "in", 300, 300 },
        { 250, "in", 300, 300 },
        { 50, "out", 50, 50 },
        { 60, "out", 50, 50 },
        { 40, "out", 40, 40 },
        { 40, "in", 50, 50 },
        { 400, "in", 400, 400 },
        { 400, "out", 300, 300 },
        { 250, "reset", 100, std::nullopt },
        { std::nullopt, "reset", 100, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.stored ? int(*c.stored) : -1) << " " << c.direction);
        BrowserState state = on_page();
        // A second site's zoom must survive every step, reset included.
        state.zoom["https://other.test"] = 200;
        if (c.stored)
            state.zoom[site] = *c.stored;
        auto result = state.step_zoom(c.direction);
        // Fatal on failure, because reading *result below needs a value.
        ASSERT_TRUE(result) << result.error().message;
        EXPECT_EQ(*result, c.result);
        auto found = state.zoom.find(site);
        EXPECT_EQ(found == state.zoom.end() ? std::nullopt : std::optional(found->second), c.stored_after);
        EXPECT_EQ(state.zoom.at("https://other.test"), 200);
    }
}

TEST(Zoom, StepErrors)
{
    // Step words are matched exactly, case included, and the rejected word is repeated in the
    // message.
    for (const char* direction : { "IN", "zoom-in", "" }) {
        SCOPED_TRACE(direction);
        BrowserState state = on_page();
        state.zoom[site] = 150;
        // Comparing with this copy shows that a failed step leaves the whole state alone, the
        // stored 150 included.
        BrowserState before = state;
        auto result = state.step_zoom(direction);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, "invalid");
        EXPECT_EQ(result.error().message, std::string("unknown zoom step ") + direction);
        EXPECT_EQ(state, before);
    }
    BrowserState empty;
    // The word is unknown too, so the message shows that the page is checked before the direction.
    auto result = empty.step_zoom("sideways");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "no page to zoom");
}

TEST(Zoom, CssViewportDividesByTheHeldZoom)
{
    struct Case {
        std::optional<std::pair<std::uint32_t, std::uint32_t>> viewport;
        std::optional<std::uint16_t> zoom;
        std::pair<std::uint32_t, std::uint32_t> css;
    };
    // Each side is multiplied by 100, divided by the zoom and rounded up: 1280 at 150 is 853.3,
    // hence 854. The zoom is first held between 10 and 500, so 100 at zoom 5 gives 100 * 100 / 10
    // = 1000, and 1000 at zoom 900 gives 1000 * 100 / 500 = 200.
    const Case cases[] = {
        { std::nullopt, std::nullopt, { 1280, 800 } },
        { std::nullopt, 150, { 854, 534 } },
        { std::pair { 1u, 1u }, 300, { 1, 1 } },
        { std::pair { 100u, 100u }, 5, { 1000, 1000 } },
        { std::pair { 1000u, 1000u }, 900, { 200, 200 } },
        // Sides past the 32-bit range saturate.
        { std::pair { 4'000'000'000u, 3u }, 10, { 4'294'967'295u, 30 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.zoom ? int(*c.zoom) : -1));
        BrowserState state = on_page();
        state.viewport = c.viewport;
        if (c.zoom)
            state.zoom[site] = *c.zoom;
        EXPECT_EQ(state.css_viewport(), c.css);
    }
}

TEST(Zoom, SetViewportRaisesZeroToOne)
{
    BrowserState state;
    state.set_viewport(0, 0);
    EXPECT_EQ(state.viewport, (std::pair { 1u, 1u }));
    state.set_viewport(1200, 0);
    EXPECT_EQ(state.viewport, (std::pair { 1200u, 1u }));
}

TEST(Zoom, SceneLaysOutAtTheZoomedSize)
{
    BrowserState state = on_page();
    state.tabs[0].fields["q"] = "typed";
    state.zoom[site] = 150;
    const Tab& tab = state.tabs[0];
    // At 150 percent, 1200 by 900 pixels leave 800 by 600 for layout; scaling then brings the
    // scene back to the full size.
    scene::Scene expected = page_scene::layout_scrolled(*state.page(), tab.fields, {}, 800, 600, 0, {});
    page_scene::scale(expected, 150, 1200, 900);
    scene::Scene drawn = state.scene(1200, 900);
    EXPECT_EQ(drawn.width, 1200u);
    EXPECT_EQ(drawn.height, 900u);
    EXPECT_EQ(drawn, expected);

    state.zoom.erase(site);
    EXPECT_EQ(state.scene(640, 480), page_scene::layout_scrolled(*state.page(), tab.fields, {}, 640, 480, 0, {}));

    // A restored zoom of 0 draws as the least zoom.
    state.zoom[site] = 0;
    BrowserState least = state;
    least.zoom[site] = 10;
    EXPECT_EQ(state.scene(300, 200), least.scene(300, 200));

    BrowserState blank;
    // Without a page the scene has no nodes but still takes the requested size.
    scene::Scene empty = blank.scene(30, 20);
    EXPECT_EQ(empty.width, 30u);
    EXPECT_EQ(empty.height, 20u);
    EXPECT_TRUE(empty.nodes.empty());
}

} // namespace
