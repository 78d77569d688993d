#include "hv/text/layout.hpp"

#include <algorithm>

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include "hv/base/assert.hpp"
#include "hv/base/utf8.hpp"
#include "hv/text/metrics/tables.hpp"
#include "hv/text/shaper.hpp"

namespace hv::text {

namespace {

constexpr char32_t zwj = 0x200D;
constexpr char32_t keycap = 0x20E3;
constexpr char32_t vs16 = 0xFE0F;
constexpr char32_t vs15 = 0xFE0E;

bool in(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }
bool is_regional_indicator(char32_t c) { return in(c, 0x1F1E6, 0x1F1FF); }
bool is_skin_tone(char32_t c) { return in(c, 0x1F3FB, 0x1F3FF); }
bool is_tag(char32_t c) { return in(c, 0xE0020, 0xE007F); }

bool is_mark(char32_t c)
{
    auto type = u_charType(static_cast<UChar32>(c));
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}

// Characters after which the next one is bound: viramas, Myanmar and Khmer joiners, the
// Thai phinthu and the Thai and Lao leading vowels.
bool binds_next(char32_t p)
{
    return p == 0x094D || p == 0x09CD || p == 0x0A4D || p == 0x0ACD || p == 0x0BCD || p == 0x0DCA || p == 0x1039
        || p == 0x103A || p == 0x17D2 || p == 0x0E3A || in(p, 0x0E40, 0x0E44) || in(p, 0x0EC0, 0x0EC4);
}

// The text as UTF-16 for the bidirectional algorithm, with the byte offset of each
// UTF-16 unit (and one past the end).
struct Utf16 {
    std::u16string units;
    std::vector<std::size_t> byte_of;
};

Utf16 to_utf16(std::string_view text)
{
    Utf16 out;
    out.units.reserve(text.size());
    out.byte_of.reserve(text.size() + 1);
    utf8::for_each(text, [&](char32_t c, std::size_t offset) {
        if (c >= 0x10000) {
            out.units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            out.byte_of.push_back(offset);
            out.byte_of.push_back(offset);
        } else {
            out.units.push_back(static_cast<char16_t>(c));
            out.byte_of.push_back(offset);
        }
    }, utf8::Replace::each_byte);
    out.byte_of.push_back(text.size());
    return out;
}

// A visual run of the bidirectional order: its byte range and embedding level.
struct VisualRun {
    std::size_t start;
    std::size_t end;
    std::uint8_t level;
};

std::vector<VisualRun> visual_runs(std::string_view text, bool rtl)
{
    Utf16 u = to_utf16(text);
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(u.units.size()), 0, &status);
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(u.units.data()), static_cast<int32_t>(u.units.size()),
                  rtl ? 1 : 0, nullptr, &status);
    int32_t count = ubidi_countRuns(bidi, &status);
    HV_ASSERT(U_SUCCESS(status), "bidirectional resolution of a line");
    std::vector<VisualRun> runs;
    runs.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t start = 0;
        int32_t length = 0;
        ubidi_getVisualRun(bidi, i, &start, &length);
        auto level = static_cast<std::uint8_t>(ubidi_getLevelAt(bidi, start));
        runs.push_back(VisualRun{u.byte_of[static_cast<std::size_t>(start)],
                                 u.byte_of[static_cast<std::size_t>(start + length)], level});
    }
    ubidi_close(bidi);
    return runs;
}

// Break rules of CJK-like text.
constexpr std::u32string_view no_break_before =
    U")]},.:;!?%’”…‥、。，．：；！？）］｝」』〕】〉》〙〗〟ー々〻ゝゞヽヾ・〜～％ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ";
constexpr std::u32string_view no_break_after = U"([{‘“（［｛「『〔【〈《〘〖〝$£¥￥＄";
static_assert(no_break_before.size() == 69);
static_assert(no_break_after.size() == 22);

bool is_cjk_like(char32_t c)
{
    return in(c, 0x1100, 0x11FF) || in(c, 0x2E80, 0x9FFF) || in(c, 0xA960, 0xA97F) || in(c, 0xAC00, 0xD7FF)
        || in(c, 0xF900, 0xFAFF) || in(c, 0xFE30, 0xFE4F) || in(c, 0xFF00, 0xFFEF) || in(c, 0x20000, 0x3FFFF);
}

} // namespace

std::vector<CharAt> characters(std::string_view text)
{
    std::vector<CharAt> out;
    out.reserve(text.size());
    utf8::for_each(
        text, [&](char32_t c, std::size_t offset) { out.push_back(CharAt{offset, c}); }, utf8::Replace::each_byte);
    return out;
}

EmojiCluster emoji_cluster(std::span<const CharAt> chars, std::size_t i, const PrimaryCoverage& primary)
{
    const std::size_t n = chars.size();
    const char32_t c = chars[i].c;

    // 1. The pieces of a sequence never start one.
    if (c == zwj || c == keycap || c == vs16 || is_tag(c))
        return {false, i};

    // 2. The emoji face must have the character.
    if (!covers(FaceId::Emoji, c))
        return {false, i};

    // 3. Scan what follows.
    std::size_t k = i + 1;
    bool keycap_taken = false;

    // 4. What follows the character.
    if (k < n) {
        // 4.1 Text presentation asked for.
        if (chars[k].c == vs15)
            return {false, i};

        // 4.2 A flag is a pair of regional indicators.
        if (is_regional_indicator(c))
            return {true, is_regional_indicator(chars[k].c) ? k + 1 : k};

        // 4.3 Modifiers, presentation selectors, tags and keycaps; joiners that lead to
        //     another emoji.
        while (k < n) {
            char32_t d = chars[k].c;
            if (is_skin_tone(d) || d == vs16 || is_tag(d) || d == keycap) {
                keycap_taken = keycap_taken || d == keycap;
                ++k;
                continue;
            }
            if (d == zwj && k + 1 < n) {
                char32_t e = chars[k + 1].c;
                if (covers(FaceId::Emoji, e) && e != zwj && e != keycap && e != vs16 && !is_skin_tone(e) && !is_tag(e)
                    && e >= 0x80) {
                    k += 2;
                    continue;
                }
            }
            break;
        }
    }

    // 5. A lone regional indicator at the end.
    if (k == n && i + 1 == n && is_regional_indicator(c))
        return {true, n};

    // 6. ASCII is emoji only as a keycap sequence.
    if (c < 0x80 && !keycap_taken)
        return {false, i};

    // 7. A sequence, or a character the primary face lacks.
    if (k > i + 1 || !primary(c))
        return {true, k};
    return {false, i};
}

bool atom_boundary(std::span<const CharAt> chars, std::size_t i)
{
    // 1. The ends of the text.
    if (i == 0 || i >= chars.size())
        return true;
    const char32_t p = chars[i - 1].c;
    const char32_t c = chars[i].c;

    // 2. Before a mark.
    if (is_mark(c))
        return false;

    // 3. Before the pieces of an emoji sequence.
    if (c == zwj || c == keycap || c == vs16 || is_skin_tone(c) || is_tag(c))
        return false;

    // 4. Before an ignorable character, after a joiner.
    if (is_ignorable(c) || p == zwj)
        return false;

    // 5. After a character that binds the next.
    if (binds_next(p))
        return false;

    // 6. Flags stay in pairs.
    if (is_regional_indicator(p) && is_regional_indicator(c)) {
        std::size_t count = 0;
        for (std::size_t k = i; k > 0 && is_regional_indicator(chars[k - 1].c); --k)
            ++count;
        return count % 2 == 0;
    }

    // 7. Anywhere else.
    return true;
}

Ctx Ctx::create(Typeface typeface, const Style& style, std::uint16_t size, std::string_view paragraph)
{
    Ctx ctx;
    ctx.size = size;
    ctx.typeface = typeface;
    ctx.style = style;

    // 1. The base direction: the first strong character outside isolates.
    int depth = 0;
    std::size_t offset = 0;
    while (offset < paragraph.size()) {
        auto d = utf8::decode(paragraph, offset, utf8::Replace::each_byte);
        offset += d.length;
        UCharDirection dir = u_charDirection(static_cast<UChar32>(d.code_point));
        if (dir == U_BLOCK_SEPARATOR)
            break;
        if (depth == 0 && dir == U_LEFT_TO_RIGHT)
            break;
        if (depth == 0 && (dir == U_RIGHT_TO_LEFT || dir == U_RIGHT_TO_LEFT_ARABIC)) {
            ctx.rtl = true;
            break;
        }
        if (dir == U_LEFT_TO_RIGHT_ISOLATE || dir == U_RIGHT_TO_LEFT_ISOLATE || dir == U_FIRST_STRONG_ISOLATE)
            ++depth;
        else if (dir == U_POP_DIRECTIONAL_ISOLATE && depth > 0)
            --depth;
    }

    // 2. The effective language.
    ctx.lang = style.lang != Lang::none ? style.lang : infer_lang(paragraph);
    return ctx;
}

std::vector<ItemRun> Ctx::itemize(std::string_view text) const
{
    // 1. The characters and their byte ends.
    std::vector<CharAt> chars = characters(text);
    auto end_of = [&](std::size_t i) { return i + 1 < chars.size() ? chars[i + 1].offset : text.size(); };
    const PrimaryCoverage primary{false, typeface, style};

    std::vector<ItemRun> runs;
    std::size_t i = 0;
    while (i < chars.size()) {
        const char32_t c = chars[i].c;

        // 2. An emoji cluster is a run of its own.
        if (EmojiCluster cluster = emoji_cluster(chars, i, primary); cluster.found) {
            runs.push_back(ItemRun{chars[i].offset, end_of(cluster.end - 1), RunKind::Face, FaceId::Emoji});
            i = cluster.end;
            continue;
        }

        // 3. Marks, dandas and ignorable characters stay in the fallback face run before
        //    them when that face has them.
        if (!runs.empty() && runs.back().kind == RunKind::Face && runs.back().face != FaceId::Emoji) {
            FaceId f = runs.back().face;
            bool ignorable = is_ignorable(c);
            bool joins = !ignorable ? (is_mark(c) || c == 0x0964 || c == 0x0965) && covers(f, c) : covers(f, c);
            if (joins) {
                runs.back().end = end_of(i);
                ++i;
                continue;
            }
        }

        // 4. The kind of the character.
        ItemRun run{chars[i].offset, end_of(i), RunKind::Table};
        if (is_ignorable(c)) {
            run.kind = RunKind::ZeroWidth;
        } else if (!table_covers(typeface, style, c)) {
            if (std::optional<FaceId> face = face_for(style.bold, lang, c)) {
                run.kind = RunKind::Face;
                run.face = *face;
            }
        }

        // 5. Equal kinds extend the last run (never an emoji run).
        if (!runs.empty() && runs.back().kind == run.kind && !runs.back().is_emoji()
            && (run.kind != RunKind::Face || runs.back().face == run.face)) {
            runs.back().end = run.end;
        } else {
            runs.push_back(run);
        }
        ++i;
    }
    return runs;
}

LaidLine Ctx::line(std::string_view text, bool want_glyphs) const
{
    LaidLine out;

    // 1. Nothing to lay out.
    if (text.empty())
        return out;

    // 2. and 3. Trailing spaces of a right-to-left line take space but no glyphs.
    std::size_t t = text.find_last_not_of(' ');
    t = t == std::string_view::npos ? 0 : t + 1;
    if (rtl && t < text.size()) {
        LaidLine trimmed = line(text.substr(0, t), want_glyphs);
        trimmed.width += metrics::advance(typeface, style, U' ', size) * static_cast<std::int64_t>(text.size() - t);
        return trimmed;
    }

    // 4. Itemize.
    std::vector<ItemRun> items = itemize(text);

    // 5. The visual runs, left to right.
    std::vector<VisualRun> runs = visual_runs(text, rtl);

    // 6. Place each visual run's pieces on the pen.
    std::int64_t pen = 0;
    for (const VisualRun& run : runs) {
        const bool odd = run.level % 2 == 1;

        // 6.1 The overlaps of the item runs with the visual run.
        std::vector<ItemRun> pieces;
        for (const ItemRun& item : items) {
            std::size_t s = std::max(item.start, run.start);
            std::size_t e = std::min(item.end, run.end);
            if (s < e)
                pieces.push_back(ItemRun{s, e, item.kind, item.face});
        }
        if (odd)
            std::reverse(pieces.begin(), pieces.end());

        for (const ItemRun& piece : pieces) {
            std::string_view piece_text = text.substr(piece.start, piece.end - piece.start);
            switch (piece.kind) {
            case RunKind::Table:
                if (odd) {
                    // 6.2 Right to left: last to first, mirrored, without kerning.
                    std::vector<CharAt> cs = characters(piece_text);
                    for (auto it = cs.rbegin(); it != cs.rend(); ++it) {
                        if (want_glyphs) {
                            auto mirrored = static_cast<char32_t>(u_charMirror(static_cast<UChar32>(it->c)));
                            out.glyphs.push_back(PlacedGlyph{GlyphKind::Char, mirrored, 0, pen, 0, no_face});
                        }
                        pen += metrics::advance(typeface, style, it->c, size);
                    }
                } else {
                    // 6.3 Left to right, kerned within the piece.
                    std::optional<char32_t> previous;
                    utf8::for_each(piece_text, [&](char32_t c, std::size_t) {
                        std::int64_t k = metrics::kern_after(typeface, style, previous, c, size);
                        if (want_glyphs)
                            out.glyphs.push_back(PlacedGlyph{GlyphKind::Char, c, 0, pen + k, 0, no_face});
                        pen += k + metrics::advance(typeface, style, c, size);
                        previous = c;
                    }, utf8::Replace::each_byte);
                }
                break;
            case RunKind::Face: {
                // 6.4 Shaped with the fallback face; emoji always left to right.
                const std::int64_t before = pen;
                bool shape_rtl = odd && piece.face != FaceId::Emoji;
                for (const ShapedGlyph& g : shape(piece.face, piece_text, shape_rtl)) {
                    if (want_glyphs) {
                        out.glyphs.push_back(PlacedGlyph{GlyphKind::Id, 0, g.glyph_id,
                                                         pen + scale_shaped(g.x_offset, size, g.units_per_em),
                                                         scale_shaped(g.y_offset, size, g.units_per_em),
                                                         static_cast<std::uint8_t>(piece.face)});
                    }
                    pen += scale_shaped(g.x_advance, size, g.units_per_em);
                }
                if (want_glyphs && piece.face == FaceId::Emoji)
                    out.emoji.push_back(EmojiSpan{piece.start, piece.end, before, pen});
                break;
            }
            case RunKind::ZeroWidth:
                // 6.5 Nothing placed.
                break;
            }
        }
    }

    // 7. The width is the final pen.
    out.width = pen;
    return out;
}

std::vector<std::size_t> Ctx::wrap(std::span<const CharAt> chars, std::size_t length) const
{
    std::vector<std::size_t> breaks;
    for (std::size_t i = 1; i < chars.size(); ++i) {
        const char32_t p = chars[i - 1].c;
        const char32_t c = chars[i].c;
        bool may_start = p == U' '
            || (c != U' ' && atom_boundary(chars, i) && (is_cjk_like(p) || is_cjk_like(c))
                && no_break_before.find(c) == std::u32string_view::npos
                && no_break_after.find(p) == std::u32string_view::npos);
        if (may_start)
            breaks.push_back(chars[i].offset);
    }
    breaks.push_back(length);
    return breaks;
}

} // namespace hv::text
