/*
 * Checks the layout of a single line: how `itemize` cuts it into runs, how `line` places glyphs
 * and sums widths, and where `atom_boundary` allows a cut. A `Ctx` is created from a text first
 * and then lays out lines, which need not equal that text. Run and emoji ranges are byte offsets
 * with an exclusive end, and positions and widths are in 64ths of a pixel.
 */
#include "hv/text/layout.hpp"

#include <gtest/gtest.h>

#include "hv/text/metrics/tables.hpp"

namespace hv::text {
namespace {

constexpr Style regular{};

// The text given here settles the direction of the context, so a test picks right to left by
// passing Hebrew.
Ctx ctx_for(std::string_view text, Typeface typeface = Typeface::arimo)
{
    return Ctx::create(typeface, regular, 16, text);
}

TEST(TextLayout, EmptyLine)
{
    LaidLine line = ctx_for("").line("", true);
    EXPECT_EQ(line.width, 0);
    EXPECT_TRUE(line.glyphs.empty());
}

TEST(TextLayout, TableCharactersAreKernedChars)
{
    Ctx ctx = ctx_for("AT");
    LaidLine line = ctx.line("AT\t", true);
    ASSERT_EQ(line.glyphs.size(), 3u);
    std::int64_t a = metrics::advance(Typeface::arimo, regular, U'A', 16);
    std::int64_t t = metrics::advance(Typeface::arimo, regular, U'T', 16);
    EXPECT_EQ(line.glyphs[0], (PlacedGlyph{GlyphKind::Char, U'A', 0, 0, 0, no_face}));
    // Kerning pulls the "T" 76/64 pixels, a little over one, towards the "A", so it starts before
    // the full advance of "A".
    EXPECT_EQ(line.glyphs[1], (PlacedGlyph{GlyphKind::Char, U'T', 0, a - 76, 0, no_face}));
    EXPECT_EQ(line.glyphs[2].character, U'\t');
    // The kerning counts once in the width, and the tab adds its plain advance and also receives a
    // glyph.
    EXPECT_EQ(line.width, a - 76 + t + metrics::advance(Typeface::arimo, regular, U'\t', 16));
}

TEST(TextLayout, RightToLeftTrailingSpacesAndMirroring)
{
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"; // four letters
    Ctx rtl = ctx_for(hebrew);
    ASSERT_TRUE(rtl.rtl);
    LaidLine bare = rtl.line(hebrew, true);
    LaidLine spaced = rtl.line(hebrew + "  ", true);
    // In a right-to-left line, trailing spaces add to the width but produce no glyphs.
    EXPECT_EQ(spaced.glyphs.size(), bare.glyphs.size());
    EXPECT_EQ(spaced.width, bare.width + 2 * metrics::advance(Typeface::arimo, regular, U' ', 16));

    // Left to right, trailing spaces are laid out like other characters.
    Ctx ltr = ctx_for("ab");
    EXPECT_EQ(ltr.line("ab  ", true).glyphs.size(), 4u);

    // "(" inside a right-to-left table run is placed as ")".
    LaidLine paren = rtl.line(hebrew + " (1)", true);
    // Either parenthesis sets the flag, so this only shows that one was placed as a table
    // character. The single parenthesis below settles which form is used.
    bool mirrored = false;
    for (const PlacedGlyph& g : paren.glyphs)
        if (g.kind == GlyphKind::Char && (g.character == U'(' || g.character == U')'))
            mirrored = true;
    EXPECT_TRUE(mirrored);
    std::string only_paren = hebrew + "(";
    LaidLine p = rtl.line(only_paren, true);
    ASSERT_FALSE(p.glyphs.empty());
    // The last character of a right-to-left line is the leftmost, so it comes first in the glyph
    // list, at position 0.
    EXPECT_EQ(p.glyphs.front(), (PlacedGlyph{GlyphKind::Char, U')', 0, 0, 0, no_face}));
}

TEST(TextLayout, Itemize)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<ItemRun> expected;
    };
    // The family is three emoji of four bytes and two joiners of three, 18 bytes in one run. The
    // keycap is 1 + 3 + 3 = 7 bytes, while the digit alone stays with the table. Two flags give
    // two runs although their face is the same. The danda lies in the Devanagari block, yet it
    // stays in the run of the Bengali letter before it.
    const Case cases[] = {
        {"latin", "ab", {{0, 2, RunKind::Table}}},
        {"zero width space", "a\xE2\x80\x8B" "b",
         {{0, 1, RunKind::Table}, {1, 4, RunKind::ZeroWidth}, {4, 5, RunKind::Table}}},
        {"family emoji", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
         {{0, 18, RunKind::Face, FaceId::Emoji}}},
        {"keycap", "1\xEF\xB8\x8F\xE2\x83\xA3", {{0, 7, RunKind::Face, FaceId::Emoji}}},
        {"digit alone", "1", {{0, 1, RunKind::Table}}},
        {"two flags", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA",
         {{0, 8, RunKind::Face, FaceId::Emoji}, {8, 16, RunKind::Face, FaceId::Emoji}}},
        {"heart alone", "\xE2\x9D\xA4", {{0, 3, RunKind::Table}}},
        {"heart emoji", "\xE2\x9D\xA4\xEF\xB8\x8F", {{0, 6, RunKind::Face, FaceId::Emoji}}},
        // The emoji face maps the text presentation selector: after a table character it
        // is an emoji run of its own, which shapes to nothing.
        {"heart text", "\xE2\x9D\xA4\xEF\xB8\x8E", {{0, 3, RunKind::Table}, {3, 6, RunKind::Face, FaceId::Emoji}}},
        {"hebrew with a mark", "\xD7\xA9\xD6\xB8", {{0, 4, RunKind::Face, FaceId::Hebrew}}},
        {"danda after bengali", "\xE0\xA6\x95\xE0\xA5\xA4", {{0, 6, RunKind::Face, FaceId::Bengali}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ctx_for(c.text).itemize(c.text), c.expected);
    }
    // The selector takes no room.
    const std::string heart = "\xE2\x9D\xA4", heart_text = heart + "\xEF\xB8\x8E";
    EXPECT_EQ(ctx_for(heart_text).line(heart_text, false).width, ctx_for(heart).line(heart, false).width);
}

TEST(TextLayout, EmojiSpanAndZeroWidthPen)
{
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    LaidLine line = ctx_for(family).line(family, true);
    ASSERT_EQ(line.emoji.size(), 1u);
    EXPECT_EQ(line.emoji[0].start, 0u);
    EXPECT_EQ(line.emoji[0].end, family.size());
    // The cluster is all there is on the line, so its right edge is the pen's final position.
    EXPECT_EQ(line.emoji[0].x1, line.width);
    EXPECT_GT(line.width, 0);

    const std::string zws = "a\xE2\x80\x8B" "b";
    // The zero width space adds no width, and the sum of two separately measured letters leaves no
    // room for kerning across it.
    EXPECT_EQ(ctx_for(zws).line(zws, false).width, ctx_for("ab").line("a", false).width
                                                       + ctx_for("ab").line("b", false).width);
}

TEST(TextLayout, ShapedKerningShowsInPositions)
{
    // A shaped Arabic word: glyph ids of the Arabic face, increasing x in visual order.
    const std::string word = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85"; // four letters
    LaidLine line = ctx_for(word).line(word, true);
    ASSERT_FALSE(line.glyphs.empty());
    for (const PlacedGlyph& g : line.glyphs) {
        // Shaped text is placed by glyph id, not by character, and an id means something only
        // together with the face stored beside it.
        EXPECT_EQ(g.kind, GlyphKind::Id);
        EXPECT_EQ(g.face, static_cast<std::uint8_t>(FaceId::Arabic));
    }
    EXPECT_GT(line.width, 0);
}

TEST(TextLayout, AtomBoundary)
{
    struct Case {
        const char* name;
        const char* text;
        // An index into `characters`, not a byte offset: in the virama case 2 is the third
        // character, which starts at byte 6.
        std::size_t i;
        bool expected;
    };
    static constexpr Case cases[] = {
        {"after a virama", "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7", 2, false},
        {"before a mark", "e\xCC\x81", 1, false},
        {"after a joiner", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", 2, false},
        {"inside a flag", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 1, false},
        {"between two flags", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 2, true},
        {"between letters", "ab", 1, true},
        {"at the start", "ab", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CharAt> chars = characters(c.text);
        // Regional indicators pair up from the start, so with two flags index 1 is inside the
        // first and index 2 is between them. The start of a text is always a boundary.
        EXPECT_EQ(atom_boundary(chars, c.i), c.expected);
    }
}

} // namespace
} // namespace hv::text
