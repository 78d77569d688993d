/*
 * Lays out single leaf elements and checks the height that place returns against the nodes it
 * draws, with their bounds, roles, labels and ids. Images and field values have to be in the
 * fixture before place is called, since they decide what is drawn. Nodes and the id counter build
 * up within a fixture, so nearly every case starts with a new one. Expected text widths come from
 * the text metrics instead of fixed numbers. The last test repeats the leaves in measuring mode,
 * which must agree with drawing on height and ids.
 */
#include <gtest/gtest.h>

#include <functional>

#include "hv/text/metrics/measure.hpp"
#include "pages.hpp"

namespace {

using namespace hv::browser::page_scene;
using namespace hv::browser::page_scene::testing;
using hv::scene::Rect;

// Measures in DejaVu, so the expected widths hold only while the fixture's page is laid out in
// that typeface. Badge and button labels have to be measured with bold set.
std::uint32_t width_of(std::string_view words, std::uint16_t size, bool bold = false)
{
    return hv::text::metrics::text_width(hv::text::Typeface::deja_vu, bold, words, size);
}

// Starts from a default Style and lets the caller change single fields, so that a table row can
// hold its style inline.
Style with(std::function<void(Style&)> set)
{
    Style style;
    set(style);
    return style;
}

Style centred()
{
    Style style;
    style.align = "center";
    return style;
}

// Compares field by field without stopping, so a failure names each coordinate that differs.
void expect_rect(const Rect& got, const Rect& want)
{
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
}

TEST(PageSceneLeaves, ResultsAndBounds)
{
    // Three words each alone on a line: the width holds one word and not two.
    const std::uint32_t word = width_of("mmmm", 13);
    // After the first word there is room for the space and one more letter, but not for a second
    // "mmmm".
    const std::uint32_t narrow = word + width_of(" m", 13);
    // The result is the height used up, including the gap below, and so is larger than the node.
    // One line of text is 17 + 9 = 26 high and returns 26 + 12 = 38; three lines are 3 x 17 + 9 =
    // 60 and return 72. The divider has 8 above and 8 below: it is drawn at 20 + 8 = 28, and a
    // thickness of 1 returns 17.
    struct Case {
        const char* name;
        PageElement element;
        std::uint32_t width;
        std::uint32_t result;
        Rect first; // the bounds of the first node drawn
    };
    const Case cases[] = {
        { "text on one line", text("t", "Hello there"), 400, 38, { 10, 20, 400, 26 } },
        { "text on three lines", text("t", "mmmm mmmm mmmm"), narrow, 72, { 10, 20, narrow, 60 } },
        { "heading of level 3 takes 38 and never wraps", heading("h", "A heading much wider than its room", 3), 40, 38,
          { 10, 20, 40, 30 } },
        { "unstyled link: lines x 17 + 9", hyperlink("l", "Go"), 300, 26, { 10, 20, width_of("Go", 13), 17 } },
        { "unstyled link on two lines", hyperlink("l", "mmmm mmmm"), narrow, 43, { 10, 20, word, 34 } },
        { "input", input("name", "Name"), 300, 70, { 10, 20, 300, 18 } },
        { "input ending -body", input("reply-body", "Reply"), 300, 116, { 10, 20, 300, 18 } },
        { "input labelled Message", input("m", "Message"), 300, 116, { 10, 20, 300, 18 } },
        { "image not loaded shows its alt text", image("missing", 100, 100), 300, 32, { 10, 20, 300, 24 } },
        { "divider of height 0 is 1 thick", divider("d", with([](Style& s) { s.height = 0; })), 300, 17, { 10, 28, 300, 1 } },
        { "divider of height 200 is 64 thick", divider("d", with([](Style& s) { s.height = 200; })), 300, 80,
          { 10, 28, 300, 64 } },
        { "badge with an empty label", badge("b", ""), 300, 26, {} },
        { "thumbnail", thumbnail("t", "", sized(90, 60)), 300, 72, { 10, 20, 90, 60 } },
        { "icon", icon("i", "star"), 300, 26, { 10, 20, 20, 20 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        EXPECT_EQ(f.layout.place(c.element, 10, 20, c.width), c.result);
        // A first width of 0 marks a case that draws nothing. The empty badge is one, and it still
        // takes up its 26.
        if (c.first.width != 0) {
            ASSERT_FALSE(f.nodes().empty());
            expect_rect(f.nodes()[0].bounds, c.first);
        } else {
            EXPECT_TRUE(f.nodes().empty());
        }
    }
}

TEST(PageSceneLeaves, Spacer)
{
    Fixture f;
    // A spacer takes up room without drawing a node, and its height is capped at 8192.
    EXPECT_EQ(f.layout.place(spacer("s", 10000), 0, 0, 100), 8192u);
    EXPECT_EQ(f.layout.place(spacer("s", 30), 0, 0, 100), 30u);
    EXPECT_TRUE(f.nodes().empty());
}

TEST(PageSceneLeaves, Images)
{
    struct Case {
        const char* name;
        std::uint32_t asset_width, asset_height;
        std::optional<Style> style;
        std::uint32_t width;
        Rect bounds;
        std::uint32_t radius;
    };
    // Shrinking to the room keeps the proportions: 1000 x 500 in 400 gives 500 x 400 / 1000 = 200.
    // The cap of 4096 does not, as the width stays 10. A style width alone leaves the height at
    // 50, but if that width of 200 is then cut to a room of 100, the height becomes 50 x 100 / 200
    // = 25. The radius of 100 is held to 30 / 2 = 15.
    const Case cases[] = {
        { "shrunk to the room", 1000, 500, std::nullopt, 400, { 0, 0, 400, 200 }, 0 },
        { "no wider than itself, no taller than 4096", 10, 10000, std::nullopt, 400, { 0, 0, 10, 4096 }, 0 },
        { "style width keeps the natural height", 100, 50, with([](Style& s) { s.width = 200; }), 500, { 0, 0, 200, 50 }, 0 },
        { "style width shrunk scales the height", 100, 50, with([](Style& s) { s.width = 200; }), 100, { 0, 0, 100, 25 }, 0 },
        { "radius at most half the shorter side", 40, 30, with([](Style& s) { s.radius = 100; }), 400, { 0, 0, 40, 30 }, 15 },
        { "centred", 40, 30, with([](Style& s) { s.align = "center"; }), 100, { 30, 0, 40, 30 }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.add_image("pic", c.asset_width, c.asset_height);
        // An element size of 0 by 0 leaves the size to the style and the loaded asset. The
        // returned height adds a gap of 12.
        EXPECT_EQ(f.layout.place(image("pic", 0, 0, c.style), 0, 0, c.width), c.bounds.height + 12);
        ASSERT_EQ(f.nodes().size(), 1u);
        const auto& node = f.nodes()[0];
        expect_rect(node.bounds, c.bounds);
        EXPECT_EQ(node.rounded_clip ? node.rounded_clip->radius : 0, c.radius);
        const auto& pixels = std::get<hv::scene::Image>(node.primitive.value);
        // The node carries the asset's own pixels, four bytes each, whatever size it is drawn at;
        // only the bounds change.
        EXPECT_EQ(pixels.width, c.asset_width);
        EXPECT_EQ(pixels.rgba.size(), std::size_t(c.asset_width) * c.asset_height * 4);
        EXPECT_EQ(node.semantic->role, "img");
        EXPECT_FALSE(node.interaction);
    }

    // An action makes the picture a link or a button; a border draws over it.
    Fixture f;
    f.add_image("pic", 10, 10);
    Style bordered;
    bordered.border = "#000000";
    // The element's own 20 by 20 wins over the asset's 10 by 10, and the method "get" makes the
    // role a link although it is in lower case.
    f.layout.place(image("pic", 20, 20, bordered, PageAction { "get", "/x", {} }), 0, 0, 100);
    ASSERT_EQ(f.nodes().size(), 2u);
    EXPECT_EQ(f.nodes()[0].semantic->role, "link");
    EXPECT_TRUE(f.nodes()[0].semantic->focusable);
    EXPECT_EQ(f.nodes()[0].interaction, "pic");
    expect_rect(f.nodes()[0].bounds, { 0, 0, 20, 20 });
    // The border is a node of its own with an id from the counter. Its fill has to be transparent,
    // or it would hide the picture beneath.
    EXPECT_EQ(f.nodes()[1].id, first_anonymous);
    EXPECT_EQ(std::get<hv::scene::RoundedBox>(f.nodes()[1].primitive.value).fill.alpha, 0);
}

TEST(PageSceneLeaves, LinksAndButtons)
{
    // An unstyled link: one text node in the accent colour, acted on by its id.
    Fixture plain;
    plain.layout.place(hyperlink("home", "Home"), 0, 0, 300);
    ASSERT_EQ(plain.nodes().size(), 1u);
    const auto& text_node = plain.nodes()[0];
    EXPECT_EQ(text_node.semantic->role, "link");
    EXPECT_TRUE(text_node.semantic->focusable);
    EXPECT_EQ(text_node.interaction, "home");
    const auto& run = std::get<hv::scene::UiText>(text_node.primitive.value);
    // A blue of 0xcd is the accent's; the default ink has 0x36 there.
    EXPECT_EQ(run.color.blue, 0xcd);
    EXPECT_EQ(text_node.bounds.width, width_of("Home", 13));

    // A background that is no colour: a transparent box, radius 6, padding 8.
    Fixture boxed;
    Style named;
    named.background = "blue";
    // The height is one line of 17, the padding of 8 above and below, and a gap of 6. A background
    // that cannot be parsed still turns the link into a box.
    EXPECT_EQ(boxed.layout.place(hyperlink("home", "Home", named), 0, 0, 300), 17u + 16 + 6);
    ASSERT_EQ(boxed.nodes().size(), 2u);
    const auto& box = std::get<hv::scene::RoundedBox>(boxed.nodes()[0].primitive.value);
    EXPECT_EQ(box.fill.alpha, 0);
    EXPECT_EQ(box.radius, 6u);
    EXPECT_EQ(boxed.nodes()[0].semantic->role, "link");
    expect_rect(boxed.nodes()[1].bounds, { 8, 8, width_of("Home", 13), 17 });
    // The text takes the id after its box, not one from the counter. It has no semantic, so the
    // link is described once, by the box.
    EXPECT_EQ(boxed.nodes()[1].id, boxed.nodes()[0].id + 1);
    EXPECT_FALSE(boxed.nodes()[1].semantic);

    // "Submit" takes the label its id calls for; padding 12 pads 24 across, 16 down.
    Fixture submit;
    Style padded;
    padded.padding = 12;
    EXPECT_EQ(submit.layout.place(button("search-submit", "Submit", padded), 0, 0, 300), 16u + 16 + 12);
    ASSERT_EQ(submit.nodes().size(), 2u);
    EXPECT_EQ(submit.nodes()[0].semantic->label, "Search");
    EXPECT_EQ(submit.nodes()[0].semantic->role, "button");
    EXPECT_EQ(submit.nodes()[0].interaction, "search-submit");
    // The width follows the replaced label "Search", measured in bold at size 12, and not the
    // "Submit" that the page gave.
    EXPECT_EQ(submit.nodes()[0].bounds.width, 24 + width_of("Search", 12, true));
    EXPECT_EQ(text_of(submit.nodes()[1]), "Search");

    // A label wider than the room is cut with an ellipsis; the semantic keeps it whole.
    Fixture cut;
    EXPECT_EQ(cut.layout.place(button("b", "A very long label indeed"), 0, 0, 80), 18u + 16 + 12);
    EXPECT_EQ(cut.nodes()[0].semantic->label, "A very long label indeed");
    // The three bytes are the ellipsis in UTF-8.
    EXPECT_TRUE(text_of(cut.nodes()[1]).ends_with("\xE2\x80\xA6"));
    EXPECT_LE(cut.nodes()[0].bounds.width, 80u);
}

TEST(PageSceneLeaves, Inputs)
{
    Fixture f;
    f.fields["q"] = "";
    // Three nodes come out in a fixed order: the label, the box that carries the role and the
    // interaction, and the text inside the box.
    f.layout.place(input("q", "Query", "Type here"), 0, 0, 300);
    ASSERT_EQ(f.nodes().size(), 3u);
    // An entry in the fields shows even when empty: the placeholder in muted.
    EXPECT_EQ(f.nodes()[1].semantic->role, "textbox");
    // The semantic value stays the empty field value; the placeholder is only drawn.
    EXPECT_EQ(f.nodes()[1].semantic->value, "");
    EXPECT_EQ(f.nodes()[1].interaction, "q");
    EXPECT_EQ(text_of(f.nodes()[2]), "Type here");
    EXPECT_EQ(std::get<hv::scene::UiText>(f.nodes()[2].primitive.value).color.red, 0x6f);
    // The text is inset by 10 on each side, which leaves 280 of the 300.
    expect_rect(f.nodes()[2].bounds, { 10, 30, 280, 24 });
}

TEST(PageSceneLeaves, StyledThumbnailBadgeIcon)
{
    // Aligned styled text: one node a line, the later lines from the counter.
    Fixture aligned;
    const std::uint32_t narrow = width_of("mmmm", 13) + width_of(" m", 13);
    // The room holds "mmmm" and one more letter, so "mm" goes to a second line: two lines of 17
    // and a gap of 6.
    EXPECT_EQ(aligned.layout.place(styled("s", "mmmm mm", centred()), 0, 0, narrow), 2u * 17 + 6);
    ASSERT_EQ(aligned.nodes().size(), 2u);
    // The first line's node speaks for the whole text, so the second has no semantic.
    EXPECT_EQ(aligned.nodes()[0].semantic->label, "mmmm mm");
    EXPECT_EQ(aligned.nodes()[1].id, first_anonymous);
    EXPECT_FALSE(aligned.nodes()[1].semantic);
    EXPECT_EQ(aligned.nodes()[1].bounds.x, std::int32_t((narrow - width_of("mm", 13)) / 2));
    EXPECT_EQ(aligned.nodes()[1].bounds.y, 17);

    // A thumbnail without a label takes palette entry 5 and draws no caption.
    Fixture thumb;
    thumb.layout.place(thumbnail("t", ""), 0, 0, 200);
    ASSERT_EQ(thumb.nodes().size(), 1u);
    const auto& fill = std::get<hv::scene::RoundedBox>(thumb.nodes()[0].primitive.value).fill;
    EXPECT_EQ(fill.red, 0xe4);
    EXPECT_EQ(fill.green, 0xd8);
    EXPECT_EQ(fill.blue, 0xce);
    // A long caption is cut to the box less 16 with an ellipsis.
    Fixture captioned;
    captioned.layout.place(thumbnail("t", "A caption far too long for the box\nsecond line", sized(100, 80)), 0, 0, 200);
    ASSERT_EQ(captioned.nodes().size(), 2u);
    std::string caption = text_of(captioned.nodes()[1]);
    EXPECT_TRUE(caption.starts_with("A cap"));
    EXPECT_TRUE(caption.ends_with("\xE2\x80\xA6"));
    // 100 less 16 leaves 84 for the caption, ellipsis included.
    EXPECT_LE(captioned.nodes()[1].bounds.width, 84u);

    // Badge paddings below 10 count as 9, above 64 as 64.
    struct Badge {
        std::uint32_t padding;
        std::uint32_t each_side;
    };
    // The padding is put on both sides, so 20 adds 40 to the label's width. The width that
    // min_width reports has to be the width drawn, also when the padding is clamped.
    for (Badge b : { Badge { 4, 9 }, Badge { 100, 64 }, Badge { 20, 20 } }) {
        SCOPED_TRACE(b.padding);
        Fixture f;
        Style style;
        style.padding = b.padding;
        const PageElement e = badge("b", "New", style);
        EXPECT_EQ(f.layout.min_width(e), width_of("New", 10, true) + 2 * b.each_side);
        // A room of 1000 is far wider than the badge, so only the clamp limits its width.
        f.layout.place(e, 0, 0, 1000);
        EXPECT_EQ(f.nodes()[0].bounds.width, width_of("New", 10, true) + 2 * b.each_side);
    }

    Fixture sym;
    sym.layout.place(icon("i", "star"), 0, 0, 100);
    // The first node carries the role and the second the symbol, whose asset name is the icon's
    // name after "symbol/".
    ASSERT_EQ(sym.nodes().size(), 2u);
    EXPECT_EQ(std::get<hv::scene::Symbol>(sym.nodes()[1].primitive.value).asset, "symbol/star");
    EXPECT_EQ(sym.nodes()[0].semantic->role, "img");
}

TEST(PageSceneLeaves, MeasuringMatchesDrawing)
{
    Fixture pictures;
    pictures.add_image("pic", 30, 20);
    // "gone" has no asset in the fixture, so both ways of laying out an image are covered: the
    // picture and the alt text.
    const PageElement kinds[] = {
        heading("h", "Title"), text("t", "some words to wrap around"), hyperlink("l", "a link"),
        button("b", "Go"), input("i", "Label"), image("pic", 0, 0), image("gone", 0, 0), styled("s", "styled words", centred()),
        thumbnail("th", "Label"), badge("ba", "Badge"), divider("d"), icon("ic", "star"), spacer("sp", 12),
    };
    for (const auto& e : kinds) {
        Fixture drawn;
        // Both fixtures need the same pictures, because an image's height depends on its asset.
        drawn.images = pictures.images;
        Fixture measured;
        measured.images = pictures.images;
        measured.layout.set_measuring(true);
        EXPECT_EQ(measured.layout.place(e, 5, 5, 90), drawn.layout.place(e, 5, 5, 90));
        EXPECT_TRUE(measured.nodes().empty());
        // Measuring has to use up the ids that drawing would take from the counter, such as the
        // one for a badge's label, or nodes drawn later would get other ids.
        EXPECT_EQ(measured.layout.next_id(), drawn.layout.next_id());
    }
}

} // namespace
