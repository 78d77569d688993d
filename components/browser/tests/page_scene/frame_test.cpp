/*
 * Checks whole pages: layout_page turns a Page, a viewport and a scroll offset into a Scene, and
 * scale then resizes that scene for a zoom. The tests cover the chrome chosen for mail, calendar
 * and document pages, the plain title line, themes, and bands pinned to the edges. Expected
 * coordinates are written as sums, so that margins, header and offset can be told apart. Fixed ids
 * 1 and 2 and the run from first_anonymous identify nodes that belong to no element, and that run
 * depends on drawing order.
 */
#include <gtest/gtest.h>

#include "hv/text/metrics/measure.hpp"
#include "page_scene/ids.hpp"
#include "pages.hpp"

namespace {

using namespace hv::browser::page_scene;
using namespace hv::browser::page_scene::testing;
using hv::scene::Rect;
using hv::scene::Scene;

// Compares field by field, so a failure tells which coordinate is off.
void expect_rect(const Rect& got, const Rect& want)
{
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
}

Page page_of(std::string title, std::vector<PageElement> elements)
{
    Page page;
    page.title = std::move(title);
    page.elements = std::move(elements);
    return page;
}

const hv::scene::Node& element_node(const Scene& scene, const std::string& id)
{
    const auto* node = find_node(scene, ids::hashed(id));
    EXPECT_TRUE(node) << id;
    static const hv::scene::Node none;
    return node ? *node : none;
}

TEST(PageSceneFrame, MailChrome)
{
    const Page mail = page_of("Mail", { heading("title", "Mail"), heading("inbox", "Inbox"), text("t", "Hello"),
                                        form("compose", { input("to", "To") }) });
    struct Case {
        std::uint32_t width;
        bool sidebar;
        std::int32_t column_x;
        std::uint32_t column;
        std::int32_t pane_x;
    };
    // At 1280 the column starts at 200 and is 770 wide; a gap of 24 leads to the pane at 994,
    // whose 262 end at 1256, 24 short of the edge. At 700 there is no sidebar and the same sum
    // runs from 24: 24 + 366 + 24 = 414, and 414 + 262 = 676.
    for (const Case c : { Case { 1280, true, 200, 770, 994 }, Case { 700, false, 24, 366, 414 } }) {
        SCOPED_TRACE(c.width);
        Scene s = layout_page(mail, {}, c.width, 800, 0);
        // The first anonymous node is the sidebar only when there is one. In the narrow case it is
        // the white box of the heading, so the index shifts by 2 below: the sidebar takes one id
        // for its box and one for its caption.
        const auto* sidebar = find_node(s, first_anonymous);
        ASSERT_TRUE(sidebar);
        if (c.sidebar) {
            // The sidebar starts under the 64-high header and fills the rest: 800 - 64 = 736.
            expect_rect(sidebar->bounds, { 0, 64, 176, 736 });
            EXPECT_TRUE(std::holds_alternative<hv::scene::Box>(sidebar->primitive.value));
            EXPECT_EQ(text_of(*find_node(s, first_anonymous + 1)), "MESSAGES");
        }
        // Each heading sits on a white box; the title heading is not repeated.
        const auto& heading_box = *find_node(s, first_anonymous + (c.sidebar ? 2 : 0));
        expect_rect(heading_box.bounds, { c.column_x - 10, 88 - 9, c.column + 20, 39 });
        EXPECT_FALSE(find_node(s, ids::hashed("title")));
        expect_rect(element_node(s, "inbox").bounds, { c.column_x, 88, c.column, 30 });
        EXPECT_EQ(element_node(s, "t").bounds.x, c.column_x);
        // The compose form goes to the right pane.
        const auto& to = element_node(s, "to");
        // The form's padding of 16 applies on both sides, so the input is 262 - 32 = 230 wide.
        EXPECT_EQ(to.bounds.x, c.pane_x + 16);
        EXPECT_EQ(to.bounds.width, 262u - 32);
        // The pane starts level with the column at 88; 48 is the form's padding of 16 plus 32 for
        // its title.
        EXPECT_EQ(to.bounds.y, 88 + 48);
        // Everything scrolled lies below the header; the header's own nodes come last.
        EXPECT_EQ(element_node(s, "inbox").clip->y, 64);
        const auto& icon = *find_node(s, 2);
        expect_rect(icon.bounds, { 20, 16, 30, 30 });
        EXPECT_EQ(std::get<hv::scene::AssetImage>(icon.primitive.value).asset, "icon/common/mail");
        EXPECT_EQ(text_of(s.nodes.back()), "Mail");
        expect_rect(s.nodes.back().bounds, { 62, 22, c.width - 80, 26 });
        EXPECT_FALSE(s.nodes.back().clip->y == 64);
    }
}

TEST(PageSceneFrame, CalendarHoldsTheFormBackWithoutAPane)
{
    // The form is listed before the heading, yet it is laid out after it, as the positions below
    // show.
    const Page calendar = page_of("Calendar", { form("create", { input("what", "What") }), heading("day", "Monday") });
    Scene s = layout_page(calendar, {}, 640, 600, 0);
    // No pane at 592 wide: the form goes 18 below the content.
    EXPECT_EQ(element_node(s, "day").bounds.y, 88);
    // 38 is the heading's height with its spacing, 18 the gap before the form, and 48 the way down
    // to the first input: 192 in all.
    EXPECT_EQ(element_node(s, "what").bounds.y, 88 + 38 + 18 + 48);
    // The accent bar before the heading.
    const auto& bar = *find_node(s, first_anonymous);
    expect_rect(bar.bounds, { 24 - 9, 88 - 5, 3, 30 });
    EXPECT_EQ(std::get<hv::scene::RoundedBox>(bar.primitive.value).fill.blue, 0xc9);
}

TEST(PageSceneFrame, SidebarLinks)
{
    const Page docs = page_of("Documents", { hyperlink("a", "First"), hyperlink("b", "Second"), text("t", "body") });
    // The offset of 10 moves the links in the sidebar as well as the body, so both carry - 10 in
    // their expected y.
    Scene s = layout_page(docs, {}, 1000, 700, 10);
    expect_rect(element_node(s, "a").bounds, { 12, 116 - 10, hv::text::metrics::text_width(hv::text::Typeface::deja_vu, false, "First", 13), 17 });
    EXPECT_EQ(element_node(s, "b").bounds.y, 116 - 10 + 26);
    EXPECT_EQ(element_node(s, "t").bounds.x, 200);
    EXPECT_EQ(element_node(s, "t").bounds.y, 88 - 10);
}

TEST(PageSceneFrame, PlainTitleAndTheme)
{
    // The title line is id 1; a heading repeating the title is not drawn again.
    const Page inbox = page_of("Inbox", { heading("h", "Inbox"), text("t", "words"), heading("h2", "Inbox") });
    // The title takes id 1 at 16 and is 28 high, and the text follows at 56. The column is 800
    // less a margin of 16 on both sides.
    Scene s = layout_page(inbox, {}, 800, 600, 30);
    ASSERT_TRUE(find_node(s, 1));
    expect_rect(find_node(s, 1)->bounds, { 16, 16 - 30, 768, 28 });
    // Three sources could draw the word: the page title, h and h2. Counting one proves that a
    // later repeat is dropped too, not just the first heading.
    int titles = 0;
    for (const auto& node : s.nodes)
        titles += text_of(node) == "Inbox";
    EXPECT_EQ(titles, 1);
    expect_rect(element_node(s, "t").bounds, { 16, 56 - 30, 768, 26 });
    ASSERT_EQ(s.scrolls.size(), 1u);
    EXPECT_EQ(s.scrolls[0].target, "pane:page");
    EXPECT_EQ(s.scrolls[0].offset, 30);
    // The extent is measured without the offset: 56 + 38 for the text and a bottom margin of 16.
    // The offset is reported as passed in, even though these 110 would fit the viewport of 600.
    EXPECT_EQ(s.scrolls[0].extent, 56u + 38 + 16);
    EXPECT_EQ(s.background.blue, 0xfd);

    // A theme draws no title; its content width centres the column.
    Page themed = inbox;
    themed.theme = hv::protocol::PageTheme { .background = "#000000", .content_width = 600 };
    Scene t = layout_page(themed, {}, 1000, 600, 0);
    // The column is centred at (1000 - 600) / 2 = 200. With no title line the heading h is drawn
    // after all, which is the 38 above the text.
    expect_rect(element_node(t, "t").bounds, { 200, 16 + 38, 600, 26 });
    EXPECT_FALSE(find_node(t, 1));
    EXPECT_EQ(t.background.blue, 0);
    themed.theme->content_width = 2000; // not narrower than the room: the full column
    EXPECT_EQ(element_node(layout_page(themed, {}, 1000, 600, 0), "t").bounds.width, 968u);
}

TEST(PageSceneFrame, PinnedBands)
{
    Style top = sized(500, 40);
    top.pin = "top";
    top.background = "#333333";
    Style bottom;
    bottom.pin = "bottom";
    bottom.height = 30;
    Page page = page_of("Pinned", { row("bar", { text("x", "menu") }, top), text("t", "content"), styled("foot", "footer", bottom) });
    // An empty theme is enough to leave out the title line, so the content starts at the margin of
    // 16.
    page.theme = hv::protocol::PageTheme {};
    Scene s = layout_page(page, {}, 800, 600, 100);

    // The bar stays at the top, the footer at the bottom, neither clipped by the strip.
    const auto& foot = element_node(s, "foot");
    // The styled text is 30 high and takes 6 more below it, so the bottom band is 36.
    EXPECT_EQ(foot.bounds.y, 600 - 36);
    EXPECT_EQ(element_node(s, "x").bounds.y, 0);
    // The content scrolls under the bands and is clipped between them.
    const auto& content = element_node(s, "t");
    // The top band pushes the content down by its 40, and the offset then moves it up by 100, to
    // -44.
    EXPECT_EQ(content.bounds.y, 16 - 100 + 40);
    expect_rect(*content.clip, { 0, 40, 800, 600 - 36 - 40 });
    // The - 100 and + 100 cancel: 16 + 40 + 38 + 16 + 36 = 146. Both bands count towards the
    // extent, so the end of the content can scroll clear of them.
    EXPECT_EQ(s.scrolls.back().extent, std::uint32_t(16 - 100 + 40 + 38 + 100 + 16 + 36));
}

TEST(PageSceneFrame, Scale)
{
    Scene s;
    s.width = 100;
    s.height = 100;
    hv::scene::Node box;
    box.id = 1;
    box.bounds = { 3, 3, 5, 5 };
    box.clip = Rect { -3, 0, 10, 10 };
    // The last two numbers are the border width, 1, and the radius, 3.
    box.primitive = { hv::scene::RoundedBox { {}, {}, 1, 3 } };
    s.nodes.push_back(box);
    hv::scene::Node label;
    label.id = 2;
    label.bounds = { 0, 0, 48, 13 };
    label.primitive = { hv::scene::UiText { "a", {}, 10 } };
    s.nodes.push_back(label);
    hv::scene::ScrollArea row_area;
    row_area.target = "pane:row:r";
    row_area.bounds = { 10, 10, 20, 20 };
    s.scrolls.push_back(row_area);
    hv::scene::ScrollArea page_area;
    page_area.target = "pane:page";
    page_area.bounds = { 0, 0, 100, 100 };
    s.scrolls.push_back(page_area);

    Scene up = s;
    // The factor is a percentage, followed by the size of the final scene, which need not be an
    // exact multiple: 120 high here, not 150.
    scale(up, 150, 150, 120);
    // Positions drop their fraction and sizes round up: 3 * 1.5 = 4.5 becomes 4, and 5 * 1.5 = 7.5
    // becomes 8. For the clip below, -4.5 goes to -4, towards zero. Radius and border width round
    // up as well.
    expect_rect(up.nodes[0].bounds, { 4, 4, 8, 8 });
    expect_rect(*up.nodes[0].clip, { -4, 0, 15, 15 });
    EXPECT_EQ(std::get<hv::scene::RoundedBox>(up.nodes[0].primitive.value).radius, 5u);
    EXPECT_EQ(std::get<hv::scene::RoundedBox>(up.nodes[0].primitive.value).border_width, 2u);
    EXPECT_EQ(std::get<hv::scene::UiText>(up.nodes[1].primitive.value).size, 15);
    EXPECT_EQ(up.nodes[1].bounds.width, 72u + 3 + 2); // grown by width / 24 + 2
    expect_rect(up.scrolls[0].bounds, { 15, 15, 30, 30 });
    // The page's own scroll area takes the final scene size, while the row's area is scaled like
    // other bounds.
    expect_rect(up.scrolls[1].bounds, { 0, 0, 150, 120 });
    EXPECT_EQ(up.width, 150u);
    EXPECT_EQ(up.height, 120u);

    Scene down = s;
    scale(down, 50, 50, 50);
    EXPECT_EQ(std::get<hv::scene::UiText>(down.nodes[1].primitive.value).size, 6); // 5, raised to 6
    expect_rect(down.nodes[0].bounds, { 1, 1, 3, 3 });
}

TEST(PageSceneFrame, ScaledPageMatchesItsLayout)
{
    // The browser lays a page out at the viewport over the zoom, then scales it.
    const Page page = page_of("Zoom", { text("t", "words"), button("b", "Go") });
    Scene s = layout_page(page, {}, 640, 400, 0);
    scale(s, 200, 1280, 800);
    // At 640 the text is 608 wide at (16, 56). Doubled that is 1216 at (32, 112), and the room
    // added for text makes it 1216 + 50 + 2 = 1268; the height just doubles.
    expect_rect(element_node(s, "t").bounds, { 32, 112, 1216 + 1216 / 24 + 2, 52 });
    EXPECT_EQ(s.scrolls[0].bounds.width, 1280u);
}

} // namespace
