/*
 * Checks the way from a text node to pixels. A node and the scene's typeface give a TextMaskKey,
 * build_text_mask turns the key into a Mask of coverage and spans, and Renderer shares such masks
 * through its cache. The layout tests build the expected mask by hand with place_glyph at computed
 * pen positions and compare whole bitmaps. Several tests reuse one key and change single fields
 * between builds, and the cache test counts entries as it goes, so the order of statements within
 * them matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "hv/render/renderer.hpp"
#include "hv/render/text_mask.hpp"
#include "hv/text/terminal.hpp"

namespace hv::render {
namespace {

using text::Typeface;
using Bitmap = std::vector<std::uint8_t>;

// Takes any alternative of the Primitive variant. Fields not set here keep a fresh node's
// defaults, such as the identity transform and opacity 255.
scene::Node text_node(std::uint64_t id, scene::Rect bounds, auto primitive)
{
    scene::Node node;
    node.id = id;
    node.bounds = bounds;
    node.primitive.value = primitive;
    return node;
}

// Tests that look at masks can leave the colour out, since it is not part of a mask's key.
scene::Text terminal(std::string text, std::uint16_t size, scene::Color colour = { 255, 255, 255, 255 })
{
    return scene::Text { std::move(text), colour, size };
}

// Rows holding any coverage.
std::vector<std::uint32_t> inked_rows(const Mask& mask)
{
    std::vector<std::uint32_t> rows;
    // Comparing with the last row alone is enough to drop repeats because spans come sorted by
    // row.
    for (const Span& span : mask.spans)
        if (rows.empty() || rows.back() != span.row)
            rows.push_back(span.row);
    return rows;
}

TEST(TextMask, SizesAndCells)
{
    struct Case {
        std::uint16_t size;
        std::uint32_t px, line_height, cell;
    };
    // The expected numbers agree with 5/4 and 3/5 of the clamped size, rounded up: 17 gives 21.25,
    // so 22, and 10.2, so 11. Size 0 counts as 1, and 300 as 256.
    static constexpr Case cases[] = {
        { 0, 1, 2, 1 }, { 1, 1, 2, 1 }, { 5, 5, 7, 3 }, { 16, 16, 20, 10 }, { 17, 17, 22, 11 },
        { 256, 256, 320, 154 }, { 300, 256, 320, 154 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::uint32_t px = text_pixel_size(c.size);
        EXPECT_EQ(px, c.px);
        EXPECT_EQ(text_line_height(px), c.line_height);
        EXPECT_EQ(terminal_cell_width(px), c.cell);
    }
}

TEST(TextMask, PlacingKeepsTheLargerValueAndClips)
{
    Glyph glyph;
    glyph.width = 2;
    glyph.height = 2;
    // The left edge is pen_x + xmin, and the top row is baseline - ymin - height, here baseline -
    // 1 - 2.
    glyph.xmin = -1;
    glyph.ymin = 1;
    glyph.coverage = { 200, 10, 30, 90 };
    struct Case {
        const char* name;
        std::int64_t pen_x, baseline;
        Bitmap out;
    };
    // A 3x3 mask starting with 50 everywhere; the bitmap's top-left goes to
    // (pen_x - 1, baseline - 3).
    const Case cases[] = {
        { "inside", 1, 3, { 200, 50, 50, 50, 90, 50, 50, 50, 50 } },
        { "cut on the left and top", 0, 2, { 90, 50, 50, 50, 50, 50, 50, 50, 50 } },
        { "cut on the right and bottom", 3, 5, { 50, 50, 50, 50, 50, 50, 50, 50, 200 } },
        { "last row", 2, 5, { 50, 50, 50, 50, 50, 50, 50, 200, 50 } },
        { "far outside", -100, 1000, { 50, 50, 50, 50, 50, 50, 50, 50, 50 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mask mask;
        mask.width = 3;
        mask.height = 3;
        mask.coverage.assign(9, 50);
        place_glyph(mask, glyph, c.pen_x, c.baseline);
        EXPECT_EQ(mask.coverage, c.out);
    }
}

TEST(TextMask, Spans)
{
    Mask mask;
    mask.width = 4;
    mask.height = 3;
    mask.coverage = { 0, 1, 1, 0, 9, 0, 0, 9, 0, 0, 0, 0 };
    // A span is row, first column and the column after the last. Row 1 has a gap and gives two
    // spans; row 2 is blank and gives none.
    EXPECT_EQ(mask_spans(mask), (std::vector<Span> { { 0, 1, 3 }, { 1, 0, 1 }, { 1, 3, 4 } }));
    // Colour-layer alpha also sets a pixel.
    mask.color_layer.assign(4 * 12, 0);
    // The layer has four bytes a pixel with alpha last, so this is the alpha of column 2 in row 2.
    mask.color_layer[(2 * 4 + 2) * 4 + 3] = 1;
    mask.color_layer[(1 * 4 + 1) * 4 + 0] = 255; // colour without alpha sets nothing
    EXPECT_EQ(mask_spans(mask), (std::vector<Span> { { 0, 1, 3 }, { 1, 0, 1 }, { 1, 3, 4 }, { 2, 2, 3 } }));
    mask.coverage.assign(12, 0);
    // An empty colour layer is allowed and counts as having none.
    mask.color_layer.clear();
    EXPECT_TRUE(mask_spans(mask).empty());
}

TEST(TextMask, Keys)
{
    // Kind 0 is a terminal text and kind 2 a bold UI text; the layout tests below use kind 1 for
    // proportional text in regular weight.
    const auto a = text_mask_key(text_node(1, { 5, 6, 40, 20 }, terminal("hi", 300)), Typeface::inter);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, 0);
    EXPECT_EQ(a->typeface, Typeface::inter);
    EXPECT_EQ(a->size, 300); // as stored
    EXPECT_EQ(a->width, 40u);
    EXPECT_EQ(a->height, 20u);

    scene::UiTextBold bold;
    bold.text = "x";
    bold.italic = true;
    bold.lang = text::Lang::ja;
    const auto b = text_mask_key(text_node(2, { 0, 0, 9, 9 }, bold), Typeface::roboto);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->kind, 2);
    EXPECT_TRUE(b->bold);
    EXPECT_TRUE(b->italic);
    EXPECT_EQ(b->lang, text::Lang::ja);
    EXPECT_EQ(b->typeface, Typeface::roboto); // none named: the scene's
    bold.typeface = Typeface::lato;
    // A typeface named by the node wins over the scene's.
    EXPECT_EQ(text_mask_key(text_node(2, { 0, 0, 9, 9 }, bold), Typeface::roboto)->typeface, Typeface::lato);

    // A box has no text, so there is no key for it.
    EXPECT_FALSE(text_mask_key(text_node(3, { 0, 0, 9, 9 }, scene::Box {}), Typeface::deja_vu));
}

TEST(TextMask, TerminalGrid)
{
    GlyphCaches glyphs;
    colr::ColorGlyphCache colors;
    TextMaskKey key;
    key.text = "abcdefghijklmnopqrstuvwxyz";
    key.size = 16;
    key.width = 95; // 9 columns of 10 pixels
    key.height = 50; // 3 lines of 20, the third cut
    const Mask mask = build_text_mask(key, glyphs, colors);
    ASSERT_EQ(mask.coverage.size(), 95u * 50u);

    // The same mask drawn glyph by glyph at the grid positions: line k from
    // character 9k, baseline 16 + 20k, pen 10i.
    Mask expected;
    expected.width = 95;
    expected.height = 50;
    expected.coverage.assign(95 * 50, 0);
    for (std::uint32_t k = 0; k < 3; ++k)
        for (std::uint32_t i = 0; i < 9 && 9 * k + i < 26; ++i)
            place_glyph(expected, *glyphs.glyph_styled(U'a' + 9 * k + i, 16, 0, false, Typeface::deja_vu),
                10 * i, 16 + 20 * k);
    EXPECT_EQ(mask.coverage, expected.coverage);
    // The spans stored in the built mask must be those mask_spans finds in the same coverage.
    EXPECT_EQ(mask.spans, mask_spans(expected));
    EXPECT_GT(inked_rows(mask).back(), 40u); // the third line shows

    // Narrower than a cell: one column a line.
    key.text = "ab";
    // Half a cell still counts as one column, so "a" goes on rows 0 to 19 and "b" on rows 20 to
    // 39.
    key.width = 5;
    key.height = 40;
    const Mask narrow = build_text_mask(key, glyphs, colors);
    const auto rows = inked_rows(narrow);
    // Stops here when nothing was drawn, as front and back need a row to return.
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.front(), 20u);
    EXPECT_GE(rows.back(), 20u);
}

TEST(TextMask, SizesBeyondTheRangeLayOutClamped)
{
    GlyphCaches glyphs;
    colr::ColorGlyphCache colors;
    TextMaskKey key;
    key.text = "W=0";
    key.width = 60;
    key.height = 30;
    struct Case {
        std::uint16_t size, same_as;
    };
    static constexpr Case cases[] = { { 0, 1 }, { 300, 256 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Changing the size alone keeps text and bounds equal, so a difference could come from the
        // size only.
        key.size = c.size;
        const Mask a = build_text_mask(key, glyphs, colors);
        key.size = c.same_as;
        const Mask b = build_text_mask(key, glyphs, colors);
        EXPECT_EQ(a.coverage, b.coverage);
    }
}

TEST(TextMask, RightToLeftAndFallbackRunsDraw)
{
    GlyphCaches glyphs;
    colr::ColorGlyphCache colors;
    TextMaskKey key;
    key.size = 20;
    key.width = 200;
    key.height = 25;
    struct Case {
        const char* name;
        const char* text;
    };
    static constexpr Case cases[] = {
        { "Hebrew", "ab \u05E9\u05DC\u05D5\u05DD" },
        { "Han", "x\u4E2D\u6587" },
        { "Hangul", "\uD55C\uAE00" },
        { "combining mark", "e\u0301" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key.text = c.text;
        const Mask mask = build_text_mask(key, glyphs, colors);
        EXPECT_FALSE(mask.spans.empty());
        // Nothing is drawn past the columns the text takes.
        const std::uint32_t right = std::uint32_t(text::terminal::columns(c.text)) * 12;
        for (const Span& span : mask.spans)
            EXPECT_LE(span.end, right + 2);
    }
}

TEST(TextMask, CacheSharingAndBudget)
{
    Renderer renderer;
    const auto red = text_node(1, { 0, 0, 40, 20 }, terminal("hi", 16, { 255, 0, 0, 255 }));
    // Position, colour and opacity differ from the red node, but text, size, width and height
    // agree. The mask is therefore the same object, which the pointer comparison below checks.
    auto blue = text_node(2, { 30, 30, 40, 20 }, terminal("hi", 16, { 0, 0, 255, 128 }));
    blue.opacity = 10;
    const auto first = renderer.text_mask(red, Typeface::deja_vu);
    EXPECT_EQ(first.get(), renderer.text_mask(blue, Typeface::deja_vu).get());
    EXPECT_EQ(renderer.text_mask_cache().size(), 1u);

    // Sizes 300 and 256 are two entries with the same content.
    const auto big = renderer.text_mask(text_node(3, { 0, 0, 40, 20 }, terminal("hi", 300)), Typeface::deja_vu);
    const auto clamped = renderer.text_mask(text_node(4, { 0, 0, 40, 20 }, terminal("hi", 256)), Typeface::deja_vu);
    EXPECT_NE(big.get(), clamped.get());
    EXPECT_EQ(big->coverage, clamped->coverage);

    // The scene's typeface is part of a UI text's key.
    scene::UiText ui;
    ui.text = "hi";
    ui.size = 12;
    const auto ui_node = text_node(5, { 0, 0, 40, 20 }, ui);
    EXPECT_NE(renderer.text_mask(ui_node, Typeface::deja_vu).get(), renderer.text_mask(ui_node, Typeface::mono).get());

    // An oversized node draws nothing and is not cached.
    const std::size_t before = renderer.text_mask_cache().size();
    // The caller still gets a mask it can read, with width 0 and no spans, rather than a null
    // pointer.
    const auto huge = renderer.text_mask(text_node(6, { 0, 0, 5000, 5000 }, terminal("x", 16)), Typeface::deja_vu);
    EXPECT_EQ(huge->width, 0u);
    EXPECT_TRUE(huge->coverage.empty());
    EXPECT_TRUE(huge->spans.empty());
    EXPECT_EQ(renderer.text_mask_cache().size(), before);

    // A miss with 128 masks held empties the cache first.
    for (std::uint32_t i = 0; renderer.text_mask_cache().size() < text_mask_cache_entries; ++i)
        renderer.text_mask(text_node(7, { 0, 0, 4, 4 + i }, terminal("", 16)), Typeface::deja_vu);
    // This hit has to come before the miss below, which drops the red node's mask from the cache.
    EXPECT_EQ(renderer.text_mask(red, Typeface::deja_vu).get(), first.get()); // a hit keeps them
    EXPECT_EQ(renderer.text_mask_cache().size(), text_mask_cache_entries);
    renderer.text_mask(text_node(8, { 0, 0, 3, 3 }, terminal("y", 16)), Typeface::deja_vu);
    EXPECT_EQ(renderer.text_mask_cache().size(), 1u);
    EXPECT_EQ(first->width, 40u); // masks in use stay valid
}

TEST(TextMask, ProportionalLines)
{
    GlyphCaches glyphs;
    colr::ColorGlyphCache colors;
    TextMaskKey key;
    key.kind = 1;
    key.text = "I\nI";
    key.size = 20;
    key.width = 100;
    key.height = 50; // line 1 starts at 25 < 50: both lines drawn
    // Size 20 has a line height of 25, which puts the second baseline at 20 + 25.
    const Mask mask = build_text_mask(key, glyphs, colors);
    // Each line is one "I" at pen 0 on baselines 20 and 45.
    Mask expected;
    expected.width = 100;
    expected.height = 50;
    expected.coverage.assign(100 * 50, 0);
    const auto glyph = glyphs.glyph_styled(U'I', 20, 1, false, Typeface::deja_vu);
    place_glyph(expected, *glyph, 0, 20);
    place_glyph(expected, *glyph, 0, 45);
    EXPECT_EQ(mask.coverage, expected.coverage);

    // Nothing is drawn below the height.
    key.height = 25;
    // The second line would start at row 25, which is no longer inside the mask, so the result
    // must equal the first 25 rows of the taller one.
    const Mask one_line = build_text_mask(key, glyphs, colors);
    EXPECT_EQ(one_line.coverage, Bitmap(mask.coverage.begin(), mask.coverage.begin() + 100 * 25));

    // Bold and italic take their own fonts.
    key.height = 50;
    // Kind and bold are set together, as text_mask_key does for a bold UI text. Both go back
    // before italic is set, so that each comparison with the regular mask tests one style.
    key.kind = 2;
    key.bold = true;
    EXPECT_NE(build_text_mask(key, glyphs, colors).coverage, mask.coverage);
    key.kind = 1;
    key.bold = false;
    key.italic = true;
    EXPECT_NE(build_text_mask(key, glyphs, colors).coverage, mask.coverage);
}

TEST(TextMask, EmptyTextHasNoSpans)
{
    GlyphCaches glyphs;
    colr::ColorGlyphCache colors;
    TextMaskKey key;
    key.size = 16;
    key.width = 30;
    key.height = 30;
    // Spaces and line breaks take up room in the layout but leave no ink, and spans cover ink
    // alone.
    for (const char* text : { "", "   ", "\n\n" }) {
        SCOPED_TRACE(text);
        key.text = text;
        EXPECT_TRUE(build_text_mask(key, glyphs, colors).spans.empty());
    }
}

// The span painter and the per-pixel painter give the same pixels for a text node under
// the identity transform, with and without a rounded clip and partial opacity.
TEST(TextMask, SpanPathMatchesThePixelPainter)
{
    scene::Scene s;
    s.width = 64;
    s.height = 40;
    // Translucent background, text colour and node opacity together make the two painters blend
    // with partial alpha at each stage, where rounding could differ.
    s.background = { 20, 40, 60, 200 };
    auto node = text_node(1, { 3, 4, 58, 34 }, terminal("A=~0-q\n#@%", 18, { 250, 200, 10, 230 }));
    node.opacity = 180;
    // Lies inside the node's bounds on all four sides, so it cuts the text as well as rounding the
    // corners.
    node.rounded_clip = scene::RoundedClip { scene::Rect { 6, 6, 40, 28 }, 9 };
    s.nodes.push_back(node);
    Renderer fast;
    fast.render_full(s);

    Renderer slow;
    // Draws the background without the node, so that paint_pixels below adds the text to the same
    // starting pixels.
    slow.render_full(scene::Scene { .width = 64, .height = 40, .background = s.background });
    const std::vector<std::uint8_t> bare = slow.frame();
    const auto mask = slow.text_mask(node, s.typeface);
    Resources resources;
    // Resources takes a plain pointer; the shared pointer above has to outlive the painting.
    resources.text_mask = mask.get();
    scene::Rect rect { 3, 4, 58, 34 };
    slow.paint_pixels(node, rect, resources);
    EXPECT_EQ(fast.frame(), slow.frame());
    // Guards against both painters drawing nothing, which would also make the frames equal.
    EXPECT_NE(fast.frame(), bare);
}

} // namespace
} // namespace hv::render
