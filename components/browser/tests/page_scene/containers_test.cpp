/*
 * Lays out rows, grids, forms, cards and deep nestings and checks the geometry that results. A
 * test builds a tree of elements, hands it to place on a Fixture with a position and a width, and
 * compares the returned height and the nodes in the scene with worked numbers. Nodes are found
 * again by the hash of their element id, so ids must be unique within one Fixture, and table cases
 * start from a new one. PageSceneMeasures places nothing: it asks for the minimum and content
 * widths. The pixel sums share one convention: a thumbnail takes 12 more than its own height, so
 * 20 high counts as 32.
 */
#include <gtest/gtest.h>

#include "hv/text/metrics/measure.hpp"
#include "page_scene/ids.hpp"
#include "pages.hpp"

namespace {

using namespace hv::browser::page_scene;
using namespace hv::browser::page_scene::testing;

// Measures with the text library itself, so expected widths follow the font's metrics instead of
// being fixed pixel counts. Typeface and weight must match what the layout uses for the element
// under test, for example bold at 12 for a button.
std::uint32_t width_of(std::string_view words, std::uint16_t size, bool bold = false)
{
    return hv::text::metrics::text_width(hv::text::Typeface::deja_vu, bold, words, size);
}

// A leaf of known size. The width is a wish: a wrapping row cuts it to the line, and a grid cuts
// it to the cell.
PageElement box(std::string id, std::uint32_t width, std::uint32_t height = 20) { return thumbnail(std::move(id), "", sized(width, height)); }
// A leaf without a width, so the row decides it. With flex left unset it still takes a share when
// its siblings have no width either.
PageElement flexible(std::string id, std::optional<std::uint32_t> flex = std::nullopt)
{
    Style style;
    style.height = 20;
    style.flex = flex;
    return thumbnail(std::move(id), "", style);
}

// (x, width) of each element's own node, by element id.
std::vector<std::pair<std::int32_t, std::uint32_t>> spans(const hv::scene::Scene& scene, const std::vector<std::string>& ids)
{
    std::vector<std::pair<std::int32_t, std::uint32_t>> out;
    for (const auto& id : ids) {
        const auto* node = find_node(scene, ids::hashed(id));
        // A missing node yields (-1, 0), which no expected span here uses, so the comparison fails
        // with readable numbers instead of dereferencing null.
        out.emplace_back(node ? node->bounds.x : -1, node ? node->bounds.width : 0);
    }
    return out;
}

using Spans = std::vector<std::pair<std::int32_t, std::uint32_t>>;

TEST(PageSceneRows, Widths)
{
    Style end;
    end.justify = "end";
    Style between;
    between.justify = "space-between";
    // The width is what place is offered; the spans are in the order of the row's children.
    struct Case {
        const char* name;
        PageElement row;
        std::uint32_t width;
        Spans spans;
    };
    // Worked numbers: with a gap of 10, 320 - 2 * 10 leaves 300, or 100 each. Justify end puts the
    // 210 - 200 = 10 spare pixels before the first box; space-between splits them over three gaps,
    // the odd one going first. In content mode the fixed 40 comes off 240, and the remaining 200
    // is split 3 to 1, since a weight of 0 counts as 1: 150 and 50. A style width of 120 overrides
    // the 500 offered, and padding of 10 on both sides leaves 100 to share.
    const Case cases[] = {
        { "equal shares", row("r", { flexible("a"), flexible("b"), flexible("c") }), 300, { { 0, 100 }, { 100, 100 }, { 200, 100 } } },
        { "the last share takes the remainder", row("r", { flexible("a"), flexible("b"), flexible("c") }), 301,
          { { 0, 100 }, { 100, 100 }, { 200, 101 } } },
        { "gaps come off the shares", row("r", { flexible("a"), flexible("b"), flexible("c") }, {}, 10), 320,
          { { 0, 100 }, { 110, 100 }, { 220, 100 } } },
        { "justify end is flush right", row("r", { box("a", 50), box("b", 50), box("c", 50), box("d", 50) }, end), 210,
          { { 10, 50 }, { 60, 50 }, { 110, 50 }, { 160, 50 } } },
        { "space-between widens the gaps by 4, 3 and 3",
          row("r", { box("a", 50), box("b", 50), box("c", 50), box("d", 50) }, between), 210,
          { { 0, 50 }, { 54, 50 }, { 107, 50 }, { 160, 50 } } },
        { "weights in content mode", row("r", { box("a", 40), flexible("b", 3), flexible("c", 0) }), 240,
          { { 0, 40 }, { 40, 150 }, { 190, 50 } } },
        { "padding inside a style width", row("r", { flexible("a"), flexible("b") }, [] { Style s; s.width = 120; s.padding = 10; return s; }()), 500,
          { { 10, 50 }, { 60, 50 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Fixture for each case, because the cases reuse the ids a to d and a repeated id
        // would not get the same node id again.
        Fixture f;
        f.layout.place(c.row, 0, 0, c.width);
        std::vector<std::string> ids;
        // Children are variants of element types, so the id is read through a visitor.
        for (const auto& child : std::get<PageElement::Row>(c.row.value).children)
            ids.push_back(std::visit([](const auto& e) { return e.id; }, child.value));
        EXPECT_EQ(spans(f.layout.scene(), ids), c.spans);
    }
}

TEST(PageSceneRows, MinimumFloor)
{
    // The long word's share (133) is below its minimum width, so it takes that width
    // and the thumbnails share the rest.
    const std::string word = "Supercalifragilisticexpialidocious";
    const std::uint32_t wide = width_of(word, 13);
    // Guards the premise: 400 / 3 is 133, and with a narrower word the floor would never come into
    // play and the test would prove nothing.
    ASSERT_GT(wide, 133u);
    Fixture f;
    f.layout.place(row("r", { text("w", word), flexible("a"), flexible("b") }), 0, 0, 400);
    const std::uint32_t rest = 400 - wide;
    // The last thumbnail takes rest - rest / 2, so an odd remainder goes to it and the three
    // widths still add up to 400.
    EXPECT_EQ(spans(f.layout.scene(), { "w", "a", "b" }),
              (Spans { { 0, wide }, { std::int32_t(wide), rest / 2 }, { std::int32_t(wide + rest / 2), rest - rest / 2 } }));
}

TEST(PageSceneRows, SharesIn64Bits)
{
    // Weight 64 times a width near 2^32 needs 64-bit products.
    Fixture f;
    // Each share is 64 * 4,000,000,000 over a weight sum of 192, and the product 256,000,000,000
    // does not fit in 32 bits. The division leaves 1 over, which the last child takes.
    f.layout.place(row("r", { flexible("a", 64), flexible("b", 64), flexible("c", 64) }), 0, 0, 4'000'000'000u);
    auto got = spans(f.layout.scene(), { "a", "b", "c" });
    EXPECT_EQ(got[0].second, 1'333'333'333u);
    EXPECT_EQ(got[1].second, 1'333'333'333u);
    EXPECT_EQ(got[2].second, 1'333'333'334u);
    EXPECT_EQ(got[2].first, INT32_MAX); // a position past the 32-bit range is clamped
}

TEST(PageSceneRows, Wrapping)
{
    // 150 fills a line; 300 alone is wider than the row; 50 and 60 share the last line.
    Fixture f;
    Style padded;
    padded.padding = 5;
    // Padding of 5 on both sides leaves lines of 200. After a, 150 + 4 + 300 does not fit, so b
    // starts a line and is cut to 200; c and d need 50 + 4 + 60 = 114 and stay together. Three
    // lines of 32, two gaps of 4 and the padding make 114.
    const std::uint32_t height
        = f.layout.place(row("r", { box("a", 150), box("b", 300), box("c", 50), box("d", 60) }, padded, 4), 0, 0, 210);
    EXPECT_EQ(height, 3u * 32 + 2 * 4 + 2 * 5);
    // The gap applies along the line as well as between lines: d starts at 5 + 50 + 4 = 59.
    EXPECT_EQ(spans(f.layout.scene(), { "a", "b", "c", "d" }), (Spans { { 5, 150 }, { 5, 200 }, { 5, 50 }, { 59, 60 } }));
    EXPECT_EQ(find_node(f.layout.scene(), ids::hashed("b"))->bounds.y, 5 + 32 + 4);
    EXPECT_EQ(find_node(f.layout.scene(), ids::hashed("d"))->bounds.y, 5 + 2 * (32 + 4));
}

TEST(PageSceneRows, CrossAxis)
{
    // The y and height are those of the card, the shorter child; the tall one sets the height of
    // the row.
    struct Case {
        const char* align;
        std::int32_t y;
        std::uint32_t card_height;
    };
    // The tall box takes 100 + 12 = 112 and the empty card 28 + 12 = 40, so end puts the card at
    // 72 and center at 36. Stretch makes it 112 - 12 = 100 high, keeping the 12 below it. An empty
    // align leaves the card at the top with its own height.
    for (const Case c : { Case { "", 0, 28 }, Case { "end", 112 - 40, 28 }, Case { "center", (112 - 40) / 2, 28 },
                          Case { "stretch", 0, 100 } }) {
        SCOPED_TRACE(c.align);
        Fixture f;
        EXPECT_EQ(f.layout.place(row("r", { card("c", {}), box("tall", 40, 100) }, {}, 0, c.align), 0, 0, 400), 112u);
        // The card is the row's first child and its frame its first node, so index 0 finds it
        // without an id.
        const auto* card_node = &f.nodes()[0];
        EXPECT_EQ(card_node->bounds.y, c.y);
        EXPECT_EQ(card_node->bounds.height, c.card_height);
    }

    // An empty row with a height takes it and draws nothing.
    Fixture empty;
    // The result is exactly 40: unlike a thumbnail, the row adds no 12 below itself.
    EXPECT_EQ(empty.layout.place(row("r", {}, sized(100, 40)), 0, 0, 300), 40u);
    EXPECT_TRUE(empty.nodes().empty());

    // A row's background and border.
    Fixture decorated;
    Style framed;
    // A border without a background still draws a frame, with a fully transparent fill. The frame
    // is the first node, before the children, and the radius of 100 is capped at 64.
    framed.border = "#000000";
    framed.radius = 100;
    decorated.layout.place(row("r", { box("a", 10) }, framed), 0, 0, 300);
    const auto& frame = std::get<hv::scene::RoundedBox>(decorated.nodes()[0].primitive.value);
    EXPECT_EQ(frame.fill.alpha, 0);
    EXPECT_EQ(frame.border_width, 1u);
    EXPECT_EQ(frame.radius, 64u);
}

TEST(PageSceneRows, Scrolling)
{
    Style strip;
    // With scroll_x the children stay on one line at full width instead of wrapping, which is why
    // place returns a single line of 32 below.
    strip.scroll_x = true;
    std::vector<PageElement> children;
    for (int i = 0; i < 6; ++i)
        children.push_back(box("t" + std::to_string(i), 100));
    const PageElement r = row("strip", children, strip);

    // The stored value goes in before layout; the offset is what the scene reports after clamping.
    struct Case {
        std::int32_t stored;
        std::int32_t offset;
        std::vector<std::string> shown, hidden;
    };
    // Six boxes of 100 make 600 of content in a view of 250, so the offset ends at 600 - 250 =
    // 350. At 100, t0 ends exactly on the left edge and is left out, while t3 spans 200 to 300 and
    // is kept, cut by the clip. At 350, t3 runs from -50 to 50 and still counts as shown.
    const Case cases[] = {
        { 0, 0, { "t0", "t1", "t2" }, { "t3", "t4", "t5" } },
        { 100, 100, { "t1", "t2", "t3" }, { "t0", "t4" } },
        { 10000, 350, { "t3", "t4", "t5" }, { "t0", "t1", "t2" } }, // kept within the content
        { -5, 0, { "t0" }, { "t3" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Fixture f;
        // Offsets are keyed by the bare row id, while the scroll area below names its target with
        // the prefix pane:row:. The offset must be stored before place runs.
        f.offsets["strip"] = c.stored;
        EXPECT_EQ(f.layout.place(r, 20, 30, 250), 32u);
        for (const auto& id : c.shown)
            EXPECT_TRUE(find_node(f.layout.scene(), ids::hashed(id))) << id;
        for (const auto& id : c.hidden)
            EXPECT_FALSE(find_node(f.layout.scene(), ids::hashed(id))) << id; // nor does it take its id
        // Nodes of a strip must carry a clip, here from 20 to 20 + 250 = 270, since partly visible
        // boxes reach past the edges.
        for (const auto& node : f.nodes()) {
            EXPECT_GE(node.clip->x, 20);
            EXPECT_LE(node.clip->right(), 270);
        }
        ASSERT_EQ(f.layout.scene().scrolls.size(), 1u);
        const auto& area = f.layout.scene().scrolls[0];
        EXPECT_EQ(area.target, "pane:row:strip");
        EXPECT_EQ(area.offset, c.offset);
        // The extent is the whole content, 6 * 100, whatever the offset.
        EXPECT_EQ(area.extent, 600u);
        EXPECT_TRUE(area.horizontal);
        EXPECT_EQ(area.bounds.x, 20);
        EXPECT_EQ(area.bounds.width, 250u);
    }

    // A child scrolled out of view takes no base id: the next element with its id gets it.
    Fixture f;
    f.layout.place(r, 0, 0, 250);
    f.layout.place(text("t5", "later"), 0, 100, 250);
    EXPECT_EQ(f.nodes().back().id, ids::hashed("t5"));
}

TEST(PageSceneGrids, Cells)
{
    // Seven children in three columns: three rows, the last with one child.
    std::vector<PageElement> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back(box("g" + std::to_string(i), 1000));
    Fixture f;
    // The boxes ask for 1000 but are cut to their cells of 300 / 3 = 100.
    EXPECT_EQ(f.layout.place(grid("g", 3, seven), 0, 0, 300), 3u * 32);
    EXPECT_EQ(spans(f.layout.scene(), { "g0", "g2", "g6" }), (Spans { { 0, 100 }, { 200, 100 }, { 0, 100 } }));
    EXPECT_EQ(find_node(f.layout.scene(), ids::hashed("g6"))->bounds.y, 64);
    // Cells fill their row's height.
    EXPECT_EQ(find_node(f.layout.scene(), ids::hashed("g6"))->bounds.height, 20u);

    // Four columns of 150-wide tall thumbnails drop to three in a 500-wide scene.
    std::vector<PageElement> tall;
    for (int i = 0; i < 4; ++i)
        tall.push_back(box("t" + std::to_string(i), 150, 200));
    Fixture narrow(500);
    // Four columns would need 4 * 150 + 3 * 10 = 630; three need 470. The cells become (500 - 20)
    // / 3 = 160 wide, so columns start every 170, and the thumbnails keep their 150 inside them.
    // The fourth opens a new line at x 0.
    narrow.layout.place(grid("g", 4, tall, {}, 10), 0, 0, 500);
    EXPECT_EQ(spans(narrow.layout.scene(), { "t0", "t1", "t2", "t3" }), (Spans { { 0, 150 }, { 170, 150 }, { 340, 150 }, { 0, 150 } }));

    // A grid's background with its border; stretched, it fills its cell.
    Fixture filled;
    Style background;
    background.background = "#eeeeee";
    background.border = "#000000";
    // The grid has no children, so the 77 comes wholly from the last two arguments, the stretch
    // flag and the height to fill. Background and border share one node.
    EXPECT_EQ(filled.layout.place(grid("g", 2, {}, background), 0, 0, 300, true, 77), 77u);
    ASSERT_EQ(filled.nodes().size(), 1u);
    EXPECT_EQ(filled.nodes()[0].bounds.height, 77u);
}

TEST(PageSceneContainers, FormsAndCards)
{
    // A form without a purpose holding one input: 70 + 12 + 16.
    Fixture plain;
    EXPECT_EQ(plain.layout.place(form("profile", { input("name", "Name") }), 0, 0, 300), 98u);
    ASSERT_EQ(plain.nodes().size(), 4u);
    // The frame is drawn first and spans the full height returned; its id is an anonymous one,
    // because a form without a title gives its own id to no text. The input starts 16 inside it.
    EXPECT_EQ(plain.nodes()[0].bounds.height, 98u);
    EXPECT_EQ(plain.nodes()[0].id, first_anonymous);
    EXPECT_EQ(plain.nodes()[1].bounds.x, 16);
    EXPECT_EQ(plain.nodes()[1].bounds.y, 16);

    // With a purpose: a title in the form's own id, and room for it.
    Fixture titled;
    // The title costs 32: the height grows from 98 to 130 and the input moves from 16 to 48.
    EXPECT_EQ(titled.layout.place(form("compose", { input("to", "To") }), 0, 0, 300), 130u);
    EXPECT_EQ(text_of(titled.nodes()[1]), "New message");
    EXPECT_EQ(titled.nodes()[1].id, ids::hashed("compose"));
    EXPECT_EQ(titled.nodes()[2].bounds.y, 48);

    // Without a direct input a form stacks like a group.
    Fixture bare;
    // No frame padding is added here: 70 for the input in its group plus 38 for the text.
    EXPECT_EQ(bare.layout.place(form("f", { group("g", { input("i", "I") }), text("t", "x") }), 0, 0, 300), 70u + 38);

    struct Case {
        const char* method;
        const char* role;
    };
    for (Case c : { Case { "POST", "button" }, Case { "gEt", "link" } }) {
        SCOPED_TRACE(c.method);
        Fixture f;
        // The label is the first non-empty text in document order, searched through nested rows:
        // the image and the empty badge are passed over.
        const PageElement acting = card("c", { image("m", 0, 0), row("r", { badge("b", "") , styled("s", "First words") }) }, {},
                                        PageAction { c.method, "/c", {} });
        EXPECT_EQ(f.layout.place(acting, 0, 0, 300), 28u + 32 + 26 - 12 + 12);
        EXPECT_EQ(f.nodes()[0].id, ids::hashed("c"));
        // The method is matched without regard to case: gEt still makes a link, and POST makes a
        // button.
        EXPECT_EQ(f.nodes()[0].semantic->role, c.role);
        EXPECT_EQ(f.nodes()[0].semantic->label, "First words");
        // The interaction carries the element id, not the target of the action.
        EXPECT_EQ(f.nodes()[0].interaction, "c");
    }
}

TEST(PageSceneMeasures, Widths)
{
    const std::string forty = "word word word word word word word words";
    ASSERT_EQ(forty.size(), 40u);
    // A button's width is its bold label at 12 plus 28 of padding. It serves as a lower bound for
    // the groups that hold one.
    const std::uint32_t go = 28 + width_of("Go", 12, true);
    Style background;
    background.background = "#ffffff";
    Style wide;
    wide.width = 333;
    struct Case {
        const char* name;
        PageElement element;
        std::uint32_t scene_width;
        std::uint32_t min, content;
    };
    // The minimum of a text is its longest word, and the content width is the whole line. A row's
    // minimum is its widest child, 60, as it may wrap, while its content width is 50 + 7 + 60 =
    // 117. A style width replaces both, even below the 500 of a child. Long prose holds a minimum
    // of 300 in the 500-wide scene and falls back to its longest word or the button in the
    // 800-wide one.
    const Case cases[] = {
        { "link without a style", hyperlink("l", "ab cd"), 800, std::max(width_of("ab", 13), width_of("cd", 13)), width_of("ab cd", 13) },
        { "link with a background", hyperlink("l", "ab", background), 800, width_of("ab", 13) + 16, width_of("ab", 13) + 16 },
        { "input with an empty label", input("i", ""), 800, 120, 240 },
        { "prose keeps room in a narrow scene", group("g", { text("t", forty), button("b", "Go") }), 500, 300,
          std::max(width_of(forty, 13), 300u) },
        { "but not in a wide one", group("g", { text("t", forty), button("b", "Go") }), 800, std::max(width_of("words", 13), go),
          std::max(width_of(forty, 13), go) },
        { "a row sums its children", row("r", { box("a", 50), box("b", 60) }, {}, 7), 800, 60, 117 },
        { "a style width wins", row("r", { box("a", 500) }, wide), 800, 333, 333 },
        { "image", image("i", 200, 10), 800, 96, 200 },
        { "card padding", card("c", { box("a", 50) }), 800, 78, 78 },
        { "spacer", spacer("s", 10), 800, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scene width is part of the input: the same group measures differently at 500 and
        // 800.
        Fixture f(c.scene_width);
        EXPECT_EQ(f.layout.min_width(c.element), c.min);
        EXPECT_EQ(f.layout.content_width(c.element), c.content);
    }
}

// A page of rows nested `depth` levels, each holding a text and the next row.
PageElement nested_rows(int depth)
{
    // Built from the inside out, so r1 and b1 end up outermost and a number in an id is the depth
    // of that row.
    PageElement inner = text("leaf", "the innermost words");
    for (int i = depth; i > 0; --i)
        inner = row("r" + std::to_string(i), { badge("b" + std::to_string(i), "n"), std::move(inner) }, {}, 4);
    return inner;
}

TEST(PageSceneContainers, DeepNesting)
{
    // 63 rows hold lists at depths 1 to 63, all laid out.
    Fixture valid(1280);
    const PageElement deep = nested_rows(63);
    EXPECT_GT(valid.layout.place(deep, 0, 0, 1200), 0u);
    EXPECT_TRUE(find_node(valid.layout.scene(), ids::hashed("leaf")));

    // A tree built in code may nest deeper than any page that validates: lists past
    // the bound are left empty, so the work and the native recursion stay bounded.
    Fixture bounded(1280);
    const PageElement deeper = nested_rows(500);
    // The row at depth 64 still gets its list, hence b64. The row at 65 is left empty, which drops
    // b65 and everything deeper, the leaf included.
    bounded.layout.place(deeper, 0, 0, 1200);
    EXPECT_TRUE(find_node(bounded.layout.scene(), ids::hashed("b64")));
    EXPECT_FALSE(find_node(bounded.layout.scene(), ids::hashed("b65")));
    EXPECT_FALSE(find_node(bounded.layout.scene(), ids::hashed("leaf")));
}

} // namespace
