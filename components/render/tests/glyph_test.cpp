/*
 * Checks the glyph bitmaps that text is drawn with, from the pixel adjustments for small sizes up
 * to the choice of font and the caching. The GlyphFit tests feed small handmade bitmaps to the
 * fitting functions and compare exact bytes. The later tests ask GlyphCaches for a glyph and
 * compare it with one rasterised directly from the font expected to supply it. The typeface tests
 * share own_typefaces and face_styles, whose order must match the numbering of the embedded font
 * files, where face k of typeface n is file 4 * n + k.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "hv/fonts/faces.hpp"
#include "hv/render/glyph.hpp"
#include "hv/render/text_mask.hpp"
#include "hv/text/metrics/tables.hpp"

namespace hv::render {
namespace {

using text::Typeface;
using text::FaceId;
using Bitmap = std::vector<std::uint8_t>;

// Adds up in 32 bits, since a row of 8-bit coverage values soon passes 255.
std::uint32_t row_sum(const Glyph& g, std::uint32_t row)
{
    std::uint32_t sum = 0;
    for (std::uint32_t x = 0; x < g.width; ++x)
        sum += g.coverage[row * g.width + x];
    return sum;
}

// Row numbers come out in ascending order, so a caller can subtract neighbouring entries to get
// the distance between bars.
std::vector<std::uint32_t> inked_rows(const Glyph& g)
{
    std::vector<std::uint32_t> rows;
    for (std::uint32_t y = 0; y < g.height; ++y)
        if (row_sum(g, y) != 0)
            rows.push_back(y);
    return rows;
}

TEST(GlyphFit, SnapBars)
{
    struct Case {
        const char* name;
        std::uint32_t bars;
        Bitmap in;
        Bitmap out;
    };
    // Bitmaps of width 2 and height 5.
    const Case cases[] = {
        { "one bar takes the heaviest row and all the ink", 1, { 0, 0, 10, 20, 100, 100, 30, 40, 0, 0 },
            { 0, 0, 0, 0, 140, 160, 0, 0, 0, 0 } },
        { "a tie goes to the upper row", 1, { 0, 0, 50, 50, 0, 0, 50, 50, 0, 0 }, { 0, 0, 100, 100, 0, 0, 0, 0, 0, 0 } },
        { "sums saturate at 255", 1, { 200, 0, 200, 0, 0, 0, 0, 0, 0, 0 }, { 255, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "two bars skip an adjacent row", 2, { 90, 90, 80, 80, 0, 0, 10, 10, 0, 0 },
            { 170, 170, 0, 0, 0, 0, 10, 10, 0, 0 } },
        { "two bars split the rows between them, ties upwards", 2, { 100, 0, 5, 0, 7, 0, 9, 0, 90, 0 },
            { 112, 0, 0, 0, 0, 0, 0, 0, 99, 0 } },
        { "two bars with no distant row give one bar", 2, { 0, 0, 90, 0, 80, 0, 0, 0, 0, 0 },
            { 0, 0, 170, 0, 0, 0, 0, 0, 0, 0 } },
        { "no ink stays", 2, Bitmap(10, 0), Bitmap(10, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bitmap = c.in;
        glyph_fit::snap_bars(bitmap, 2, 5, c.bars);
        EXPECT_EQ(bitmap, c.out);
    }
}

TEST(GlyphFit, EnclosedIsland)
{
    // A 10x10 ring of ink in rows and columns 1 and 8; the island pixels are given as
    // (row, column), away from the ring so that they do not touch it.
    constexpr std::uint32_t n = 10;
    // Builds the ring first and then writes the island, so an island entry would overwrite ring
    // ink at the same position.
    auto ring = [](std::vector<std::tuple<int, int, std::uint8_t>> island) {
        Bitmap b(n * n, 0);
        // One pass draws all four sides: rows 1 and 8, then columns 1 and 8. Row and column 0 and
        // 9 stay blank, which leaves background all around the ring.
        for (std::uint32_t i = 1; i <= 8; ++i)
            b[1 * n + i] = b[8 * n + i] = b[i * n + 1] = b[i * n + 8] = 255;
        for (auto [row, column, v] : island)
            b[row * n + column] = v;
        return b;
    };
    struct Case {
        const char* name;
        Bitmap in;
        Bitmap out;
    };
    // Scaling maps the island's peak to 255 and keeps the proportions: with a peak of 200, a pixel
    // of 150 becomes 150 * 255 / 200 = 191, rounded down. The wide island spans 4 of the 10
    // columns. A value of 120 is too faint to count as an island at all.
    const Case cases[] = {
        { "one small island is raised to full strength", ring({ { 4, 4, 200 } }), ring({ { 4, 4, 255 } }) },
        { "the island scales by its peak", ring({ { 4, 4, 200 }, { 4, 5, 150 } }),
            ring({ { 4, 4, 255 }, { 4, 5, 191 } }) },
        { "a full island stays", ring({ { 4, 4, 255 } }), ring({ { 4, 4, 255 } }) },
        { "two islands stay", ring({ { 3, 3, 200 }, { 6, 6, 200 } }), ring({ { 3, 3, 200 }, { 6, 6, 200 } }) },
        { "an island wider than a third stays",
            ring({ { 4, 3, 200 }, { 4, 4, 200 }, { 4, 5, 200 }, { 4, 6, 200 } }),
            ring({ { 4, 3, 200 }, { 4, 4, 200 }, { 4, 5, 200 }, { 4, 6, 200 } }) },
        { "faint pixels are background", ring({ { 4, 4, 120 } }), ring({ { 4, 4, 120 } }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bitmap = c.in;
        glyph_fit::boost_enclosed_island(bitmap, n, n);
        EXPECT_EQ(bitmap, c.out);
    }
    // An open ring: the hole reaches the border, so nothing inside is enclosed.
    Bitmap open = ring({ { 4, 4, 200 } });
    // Clears one pixel in the top side of the ring, which joins the hole to the blank row 0.
    open[1 * n + 4] = 0;
    const Bitmap expected = open;
    glyph_fit::boost_enclosed_island(open, n, n);
    EXPECT_EQ(open, expected);
}

// The result takes its shape from the doubled glyph, with columns halved and rows kept, but its
// advance and vertical placement from the ordinary one.
TEST(GlyphFit, HalveTilde)
{
    Glyph ordinary;
    ordinary.width = 3;
    ordinary.height = 3;
    ordinary.coverage.assign(9, 1);
    ordinary.xmin = 1;
    ordinary.ymin = 4;
    ordinary.advance_width = 9.5f;
    Glyph doubled;
    doubled.width = 4;
    doubled.height = 2;
    // Pairs follow absolute even positions, not the bitmap's first column. Columns sit at -3 to 0,
    // so -3 is alone in the pair (-4, -3), then come (-2, -1) and (0, 1). That makes three cells
    // from four columns.
    doubled.xmin = -3; // odd: the columns pair up shifted by one
    doubled.ymin = 7;
    doubled.coverage = { 10, 20, 30, 40, 255, 255, 255, 1 };
    const Glyph out = glyph_fit::halve_tilde(ordinary, doubled);
    EXPECT_EQ(out.width, 3u);
    EXPECT_EQ(out.height, 2u);
    // Half of -3 is rounded down, to -2, and not towards zero.
    EXPECT_EQ(out.xmin, -2);
    // With whole-number halves, 4 + 3 / 2 - 2 / 2 = 4 centres the two new rows on the three
    // ordinary ones. The doubled glyph's ymin of 7 plays no part.
    EXPECT_EQ(out.ymin, 4 + 1 - 1);
    EXPECT_EQ(out.advance_width, 9.5f);
    // Cells (10), (20 + 30), (40); (255), (510), (1); each the rounded-up half.
    EXPECT_EQ(out.coverage, (Bitmap { 5, 25, 20, 128, 255, 1 }));

    // A doubled glyph without pixels leaves nothing to halve, so the ordinary glyph comes back as
    // it was.
    Glyph empty;
    const Glyph kept = glyph_fit::halve_tilde(ordinary, empty);
    EXPECT_EQ(kept.coverage, ordinary.coverage);
    EXPECT_EQ(kept.width, 3u);
}

TEST(Glyphs, PrimaryFontBarsAndTilde)
{
    GlyphCaches caches;
    // Parsed separately from the caches, so the raw glyphs below have not been through any
    // fitting.
    const auto primary = GlyphFont::parse(fonts::dejavu_sans_mono());
    ASSERT_NE(primary, nullptr);

    const auto dash = caches.glyph_styled(U'-', 16, 0, false, Typeface::deja_vu);
    const Glyph raw_dash = primary->rasterise(primary->index(U'-'), 16);
    ASSERT_EQ(inked_rows(*dash).size(), 1u);
    std::uint32_t raw_total = 0;
    for (auto v : raw_dash.coverage)
        raw_total += v;
    std::uint32_t total = 0;
    for (auto v : dash->coverage)
        total += v;
    // Gathering rows into one bar can lose ink where a column saturates at 255 but cannot add any.
    // The lower bound catches a bar that merely keeps one row and discards the rest.
    EXPECT_LE(total, raw_total);
    EXPECT_GT(total, raw_total / 2);

    const auto equals = caches.glyph_styled(U'=', 16, 0, false, Typeface::deja_vu);
    const auto bars = inked_rows(*equals);
    ASSERT_EQ(bars.size(), 2u);
    // A distance of at least 2 means a blank row lies between the bars, so the sign cannot blur
    // into a single stroke.
    EXPECT_GE(bars[1] - bars[0], 2u);

    const auto tilde = caches.glyph_styled(U'~', 16, 0, false, Typeface::deja_vu);
    // The tilde at size 16 is built from a rasterisation at 32, twice the size, which is why the
    // height below is compared with the big glyph unhalved.
    const Glyph big = primary->rasterise(primary->index(U'~'), 32);
    EXPECT_EQ(tilde->height, big.height);
    // An odd xmin adds one empty column on the left before pairing, and the + 1 rounds up. The
    // cast keeps the parity of a negative xmin, so -3 counts as odd.
    EXPECT_EQ(tilde->width, (big.width + (std::uint32_t(big.xmin) & 1) + 1) / 2);

    // U+2012 is not a bar: it keeps its rasterised rows.
    const auto figure_dash = caches.glyph_styled(U'\u2012', 16, 0, false, Typeface::deja_vu);
    const Glyph raw_figure = primary->rasterise(primary->index(U'\u2012'), 16);
    EXPECT_EQ(figure_dash->coverage, raw_figure.coverage);
}

TEST(Glyphs, SizeZeroIsSizeOne)
{
    GlyphCaches caches;
    const auto zero = caches.glyph_styled(U'a', 0, 0, false, Typeface::deja_vu);
    const auto one = caches.glyph_styled(U'a', 1, 0, false, Typeface::deja_vu);
    // Comparing addresses shows that both requests reached one cache entry, so the size is raised
    // to 1 before the lookup and not just when drawing.
    EXPECT_EQ(zero.get(), one.get());
    EXPECT_EQ(caches.glyph_count(), 1u);
    const auto shaped_zero = caches.shaped_glyph(FaceId::Hebrew, 5, 0);
    EXPECT_EQ(shaped_zero.get(), caches.shaped_glyph(FaceId::Hebrew, 5, 1).get());
    EXPECT_EQ(caches.face_glyph_count(), 1u);
}

// Each cache still counts its own entries. What is shared is the glyph they point to, so the
// second cache holds one entry of each kind after finding the first one's glyphs.
TEST(Glyphs, RenderersShareTheirGlyphs)
{
    // A glyph one renderer rasterised is what another finds, the same bytes in one place.
    GlyphCaches first, second;
    const auto styled = first.glyph_styled(U'Q', 17, 1, false, Typeface::deja_vu);
    EXPECT_EQ(second.glyph_styled(U'Q', 17, 1, false, Typeface::deja_vu).get(), styled.get());
    const auto shaped = first.shaped_glyph(FaceId::Hebrew, 7, 17);
    EXPECT_EQ(second.shaped_glyph(FaceId::Hebrew, 7, 17).get(), shaped.get());
    EXPECT_EQ(second.glyph_count(), 1u);
    EXPECT_EQ(second.face_glyph_count(), 1u);
}

TEST(Glyphs, TerminalFallbackShrinksToTheCell)
{
    GlyphCaches caches;
    const char32_t alef = U'\u05D0';
    // Guards the premise: if the monospaced font covered this letter, no fallback would happen and
    // the test would prove nothing.
    ASSERT_FALSE(text::dejavu_mono_covers(alef));
    const auto glyph = caches.glyph_styled(alef, 40, 0, false, Typeface::deja_vu);
    const GlyphFont& hebrew = font_pack::face_font(FaceId::Hebrew);
    const std::uint32_t index = hebrew.index(alef);
    // Index 0 is the missing-glyph shape, and measuring that would make the expected size
    // meaningless.
    ASSERT_NE(index, 0u);
    const float advance = hebrew.advance(index, 40);
    const std::uint32_t cell = terminal_cell_width(40);
    // The size shrinks in proportion to the excess and is truncated, so the advance does not round
    // up past the cell. For instance, a cell of 24 and an advance of 30 would give 40 * 24 / 30 =
    // 32. A glyph that already fits keeps size 40.
    const std::uint32_t size = advance > float(cell) ? std::uint32_t(40.0f * float(cell) / advance) : 40;
    const Glyph expected = hebrew.rasterise(index, size);
    EXPECT_EQ(glyph->coverage, expected.coverage);
    EXPECT_EQ(glyph->xmin, expected.xmin);
    EXPECT_LE(glyph->advance_width, float(cell) + 0.5f);

    // CJK is twice as wide as a cell, so it is always drawn smaller.
    const auto han = caches.glyph_styled(U'\u4E2D', 40, 0, false, Typeface::deja_vu);
    EXPECT_LE(han->advance_width, float(cell) + 0.5f);
    EXPECT_GT(han->width, 0u);
}

TEST(Glyphs, UncoveredCharacterDrawsGlyphZero)
{
    GlyphCaches caches;
    const auto primary = GlyphFont::parse(fonts::dejavu_sans_mono());
    const auto missing = caches.glyph_styled(U'\U000F0001', 16, 0, false, Typeface::deja_vu);
    const Glyph notdef = primary->rasterise(0, 16);
    // The fallback shape must have pixels, otherwise the equal sizes below could hold for two
    // empty glyphs.
    EXPECT_GT(notdef.width, 0u);
    EXPECT_EQ(missing->width, notdef.width);
    EXPECT_EQ(missing->height, notdef.height);
}

TEST(Glyphs, StylesPickTheirFonts)
{
    GlyphCaches caches;
    const auto ui = GlyphFont::parse(fonts::dejavu_sans());
    const auto bold = GlyphFont::parse(fonts::dejavu_sans_bold());
    const auto oblique = GlyphFont::parse(fonts::dejavu_sans_oblique());
    struct Case {
        const char* name;
        std::uint8_t style;
        bool italic;
        const GlyphFont* font;
    };
    // Style 1 is regular UI text and style 2 bold, with the slant passed separately. The other
    // tests here use style 0 for the terminal font.
    const Case cases[] = {
        { "UI text in DejaVu Sans", 1, false, ui.get() },
        { "bold UI text in DejaVu Sans Bold", 2, false, bold.get() },
        { "italic UI text in DejaVu Sans Oblique", 1, true, oblique.get() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto glyph = caches.glyph_styled(U'g', 20, c.style, c.italic, Typeface::deja_vu);
        // Looks up the index in the expected font itself, because glyph indices are not
        // interchangeable between fonts.
        const Glyph expected = c.font->rasterise(c.font->index(U'g'), 20);
        EXPECT_EQ(glyph->coverage, expected.coverage);
        EXPECT_EQ(glyph->xmin, expected.xmin);
        EXPECT_EQ(glyph->ymin, expected.ymin);
    }
    // A bold character in no table at all uses DejaVu Sans Bold.
    const auto unknown = caches.glyph_styled(U'\U000F0002', 20, 2, false, Typeface::deja_vu);
    const Glyph expected = bold->rasterise(0, 20);
    EXPECT_EQ(unknown->coverage, expected.coverage);
}

TEST(Glyphs, FullCacheIsEmptiedBeforeAMiss)
{
    GlyphCaches caches;
    // Each character takes an entry of its own even though these have no glyph, so the loop fills
    // the cache exactly to its limit. Size 1 keeps the rasterising cheap.
    for (char32_t i = 0; i < glyph_cache_entries; ++i)
        caches.glyph_styled(U'\U000F0000' + i, 1, 0, false, Typeface::deja_vu);
    EXPECT_EQ(caches.glyph_count(), glyph_cache_entries);
    const auto kept = caches.glyph_styled(U'\U000F0000', 1, 0, false, Typeface::deja_vu);
    EXPECT_EQ(caches.glyph_count(), glyph_cache_entries); // a hit changes nothing
    caches.glyph_styled(U'x', 1, 0, false, Typeface::deja_vu);
    // The miss clears the whole cache and then stores its own glyph, so one entry remains, not a
    // full cache with one replaced.
    EXPECT_EQ(caches.glyph_count(), 1u);
    EXPECT_GT(kept.use_count(), 0); // glyphs in use stay valid
}

// The typefaces with their own font files, in the order of their faces.
constexpr Typeface own_typefaces[] = { Typeface::inter, Typeface::open_sans, Typeface::ubuntu, Typeface::roboto,
    Typeface::arimo, Typeface::tinos, Typeface::cousine, Typeface::gelasio, Typeface::carlito, Typeface::caladea,
    Typeface::lato, Typeface::source_sans, Typeface::source_serif, Typeface::poppins, Typeface::montserrat,
    Typeface::playfair, Typeface::jetbrains_mono };
// A typeface added to the fonts but not to this list stops the build, so the loops below cannot
// skip its files. The order is not covered by this check.
static_assert(std::size(own_typefaces) == fonts::typeface_count);

// A face of a typeface: its weight and slant, as glyph_styled's style byte and flag.
struct FaceStyle {
    std::uint8_t style;
    bool italic;
};
// Indexed by face number: bit 0 is bold and bit 1 is italic, so face 2 is italic and face 3 is
// both.
constexpr FaceStyle face_styles[] = { { 1, false }, { 2, false }, { 1, true }, { 2, true } };

std::string face_name(Typeface typeface, std::size_t face)
{
    // Must stay in the same order as face_styles, or failure messages would name the wrong face.
    static const char* const names[] = { "regular", "bold", "italic", "bold italic" };
    return std::string(text::family_name(typeface)) + " " + names[face];
}

TEST(TypefaceFaces, EachFileIsItsFamilyInItsStyle)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (std::size_t n = 0; n < fonts::typeface_count; ++n)
        for (std::size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(face_name(own_typefaces[n], k));
            const auto bytes = fonts::typeface_face(4 * n + k);
            FT_Face face = nullptr;
            // FreeType reads from this memory without copying it, so the bytes must remain valid
            // until FT_Done_Face.
            ASSERT_EQ(FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face), 0);
            EXPECT_EQ(std::string(face->family_name), text::family_name(own_typefaces[n]));
            // The low bit of k selects bold and the next one italic, so k = 3 expects both flags.
            EXPECT_EQ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0, (k & 1) != 0);
            EXPECT_EQ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0, (k & 2) != 0);
            FT_Done_Face(face);
        }
    // An index one past the last face yields an empty range instead of another font's data.
    EXPECT_TRUE(fonts::typeface_face(fonts::typeface_face_count).empty());
    FT_Done_FreeType(library);
}

TEST(TypefaceFaces, DrawWithTheirOwnFontsNotDejaVu)
{
    GlyphCaches caches;
    for (std::size_t n = 0; n < fonts::typeface_count; ++n)
        for (std::size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(face_name(own_typefaces[n], k));
            const auto [style, italic] = face_styles[k];
            const auto glyph = caches.glyph_styled(U'g', 24, style, italic, own_typefaces[n]);
            const auto dejavu = caches.glyph_styled(U'g', 24, style, italic, Typeface::deja_vu);
            EXPECT_GT(glyph->width, 0u);
            // Width and height are compared along with the coverage, because equal bytes laid out
            // in rows of another length are still a different glyph.
            EXPECT_NE(std::tie(glyph->width, glyph->height, glyph->coverage),
                std::tie(dejavu->width, dejavu->height, dejavu->coverage));
            const auto own = GlyphFont::parse(fonts::typeface_face(4 * n + k));
            ASSERT_NE(own, nullptr);
            // Differing from DejaVu alone could also mean the wrong typeface, so the pixels are
            // matched against this face's own file as well.
            const Glyph expected = own->rasterise(own->index(U'g'), 24);
            EXPECT_EQ(glyph->coverage, expected.coverage);
            EXPECT_EQ(std::tie(glyph->xmin, glyph->ymin), std::tie(expected.xmin, expected.ymin));
        }
}

// Layout widths come from the tables and drawn widths from the font files. If the two drifted
// apart, text would be measured differently from how it is drawn.
TEST(TypefaceFaces, DrawnAdvancesAreTheTabulatedOnes)
{
    constexpr std::uint16_t size = 40;
    GlyphCaches caches;
    for (std::size_t n = 0; n < fonts::typeface_count; ++n)
        for (std::size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(face_name(own_typefaces[n], k));
            const auto [style, italic] = face_styles[k];
            const text::metrics::AdvanceTable table = text::metrics::table(own_typefaces[n], style == 2, italic);
            // An empty table would let the sampling loop pass without checking a single character.
            ASSERT_FALSE(table.entries.empty());
            // Every seventh character of the table, from all its scripts and symbols.
            for (std::size_t i = 0; i < table.entries.size(); i += 7) {
                const auto [c, units] = table.entries[i];
                const auto glyph = caches.glyph_styled(c, size, style, italic, own_typefaces[n]);
                // Scales font units to pixels: 1000 units at 2048 units per em would give 1000 *
                // 40 / 2048 = 19.53. No rounding to whole pixels is expected.
                const float expected = float(units) * float(size) / float(table.units_per_em);
                EXPECT_NEAR(glyph->advance_width, expected, 1e-3f) << "U+" << std::hex << std::uint32_t(c);
            }
            // Drops this face's glyphs so that the samples of all the faces do not pile up in one
            // cache.
            caches.clear();
        }
}

TEST(TypefaceFaces, ItalicFallsBackThroughDejaVuThenUpright)
{
    GlyphCaches caches;
    // File 2 is 4 * 0 + 2, the italic face of the first typeface in own_typefaces.
    const auto inter_italic = GlyphFont::parse(fonts::typeface_face(2));
    const auto oblique = GlyphFont::parse(fonts::dejavu_sans_oblique());
    const auto upright = GlyphFont::parse(fonts::dejavu_sans());
    struct Case {
        const char* name;
        char32_t c;
        const GlyphFont* font;
    };
    // U+0250 is in the DejaVu italic table but not in Inter's; U+25A0 only in the
    // upright DejaVu table.
    const Case cases[] = {
        { "in the Inter italic table", U'a', inter_italic.get() },
        { "only in the DejaVu italic table", U'\u0250', oblique.get() },
        { "in no italic table", U'\u25A0', upright.get() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto glyph = caches.glyph_styled(c.c, 20, 1, true, Typeface::inter);
        const Glyph expected = c.font->rasterise(c.font->index(c.c), 20);
        // Makes sure the expected font really has the character. Otherwise both sides could agree
        // on the missing-glyph shape and hide a wrong choice of font.
        EXPECT_NE(c.font->index(c.c), 0u);
        EXPECT_EQ(glyph->coverage, expected.coverage);
    }
}

} // namespace
} // namespace hv::render
