// Shaped layout of one line of text: the paragraph context, itemization into runs by
// the face that draws each character, the Unicode bidirectional order, emoji clusters
// and atom boundaries, and glyphs placed on a pen in 1/64 px. Text that the typeface
// tables alone cannot lay out (right-to-left scripts, fallback faces, emoji sequences,
// zero-width characters) comes here; the block layout and the measuring functions call it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/text/face.hpp"

namespace hv::text {

// One character of a text and the byte offset where it starts.
struct CharAt {
    std::size_t offset;
    char32_t c;
};

// The characters of `text` with their offsets (invalid bytes read as U+FFFD).
std::vector<CharAt> characters(std::string_view text);

// How a run of characters is drawn.
enum class RunKind : std::uint8_t {
    Table,     // by the typeface's tables and font, one glyph per character
    Face,      // shaped with a fallback face
    ZeroWidth, // not drawn, no space
};

// A byte range of a text and how it is drawn; `face` only for `Face` runs.
struct ItemRun {
    std::size_t start;
    std::size_t end;
    RunKind kind;
    FaceId face = FaceId::Hebrew;

    bool is_emoji() const { return kind == RunKind::Face && face == FaceId::Emoji; }
    friend bool operator==(const ItemRun&, const ItemRun&) = default;
};

// Whether a glyph is a character of the line's typeface or a glyph id of a fallback face.
enum class GlyphKind : std::uint8_t { Char, Id };

// One glyph placed on a line: x from the line start and y from the baseline (positive
// up), in 1/64 px; `face` is the fallback face of an `Id` glyph, `no_face` for `Char`.
struct PlacedGlyph {
    GlyphKind kind;
    char32_t character = 0;
    std::uint16_t glyph_id = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::uint8_t face = no_face;

    friend bool operator==(const PlacedGlyph&, const PlacedGlyph&) = default;
};

// The byte range of an emoji run within a line and the pen before and after it.
struct EmojiSpan {
    std::size_t start;
    std::size_t end;
    std::int64_t x0;
    std::int64_t x1;

    friend bool operator==(const EmojiSpan&, const EmojiSpan&) = default;
};

// One laid-out line: its text, its glyphs and emoji spans in visual order (left to
// right) and its width (the final pen), 1/64 px.
struct LaidLine {
    std::string text;
    std::vector<PlacedGlyph> glyphs;
    std::vector<EmojiSpan> emoji;
    std::int64_t width = 0;
};

// The test of whether the primary face draws a character, for the emoji-cluster rule:
// the typeface's tables for shaped text, DejaVu Sans Mono for terminal text.
struct PrimaryCoverage {
    bool mono = false;
    Typeface typeface = Typeface::deja_vu;
    Style style{};

    bool operator()(char32_t c) const { return mono ? dejavu_mono_covers(c) : table_covers(typeface, style, c); }
};

// Whether an emoji cluster starts at character i, and the index after it.
struct EmojiCluster {
    bool found;
    std::size_t end;
};
EmojiCluster emoji_cluster(std::span<const CharAt> chars, std::size_t i, const PrimaryCoverage& primary);

// Whether a cut before character i keeps user-perceived characters whole (no cut
// inside a mark sequence, a joined sequence, a conjunct or a flag).
bool atom_boundary(std::span<const CharAt> chars, std::size_t i);

// The paragraph context: built once per paragraph and used for all its lines.
struct Ctx {
    std::uint16_t size = 0;
    Typeface typeface = Typeface::deja_vu;
    Lang lang = Lang::none; // the effective language
    Style style{};          // as given, with the style's own language
    bool rtl = false;       // base direction right-to-left

    // The context of `paragraph`: its base direction from its first strong character,
    // and its language (the style's, else inferred from the text).
    static Ctx create(Typeface typeface, const Style& style, std::uint16_t size, std::string_view paragraph);

    // The runs of `text` in logical order, covering it without gaps.
    std::vector<ItemRun> itemize(std::string_view text) const;

    // One line laid out (without `text`); with `want_glyphs` false only `width` is set.
    LaidLine line(std::string_view text, bool want_glyphs) const;

    // The byte offsets before which a line of the paragraph may start, then its length.
    std::vector<std::size_t> wrap(std::span<const CharAt> chars, std::size_t length) const;
};

} // namespace hv::text
