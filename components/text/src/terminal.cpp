/*
 * Places text on a terminal's grid of columns, where a display unit takes one or two. `units` cuts
 * text into these units, and `columns`, `cluster_columns` and `wrap` count over them;
 * `byte_at_column` searches the result of `cluster_columns`. Those three first ask `is_simple`
 * whether each character is one column, and then count characters without building units.
 * `layout_line` always builds units, adds bidirectional levels, shapes the units that need a
 * fallback face and returns clusters in visual order. The two counting paths have to agree, so a
 * change to what `units` joins or widens belongs in `is_simple` too.
 */
#include "hv/text/terminal.hpp"

#include <algorithm>
#include <span>

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include "hv/base/assert.hpp"
#include "hv/base/utf8.hpp"
#include "hv/text/shaper.hpp"

namespace hv::text::terminal {

namespace {

// Both ends are inclusive. `is_wide` searches the table by halving, so its ranges must stay sorted
// by `first` and must not overlap.
struct Range {
    char32_t first;
    char32_t last;
};

// East Asian Width W and F as of Unicode 15.0.
constexpr Range wide_ranges[] = {
{0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3},
{0x25FD, 0x25FE}, {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
{0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA},
{0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B},
{0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797},
{0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x2E80, 0x2E99},
{0x2E9B, 0x2EF3}, {0x2F00, 0x2FD5}, {0x2FF0, 0x2FFB}, {0x3000, 0x303E}, {0x3041, 0x3096}, {0x3099, 0x30FF},
{0x3105, 0x312F}, {0x3131, 0x318E}, {0x3190, 0x31E3}, {0x31F0, 0x321E}, {0x3220, 0x3247}, {0x3250, 0x4DBF},
{0x4E00, 0xA48C}, {0xA490, 0xA4C6}, {0xA960, 0xA97C}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE10, 0xFE19},
{0xFE30, 0xFE52}, {0xFE54, 0xFE66}, {0xFE68, 0xFE6B}, {0xFF01, 0xFF60}, {0xFFE0, 0xFFE6}, {0x16FE0, 0x16FE4},
{0x16FF0, 0x16FF1}, {0x17000, 0x187F7}, {0x18800, 0x18CD5}, {0x18D00, 0x18D08}, {0x1AFF0, 0x1AFF3}, {0x1AFF5, 0x1AFFB},
{0x1AFFD, 0x1AFFE}, {0x1B000, 0x1B122}, {0x1B132, 0x1B132}, {0x1B150, 0x1B152}, {0x1B155, 0x1B155}, {0x1B164, 0x1B167},
{0x1B170, 0x1B2FB}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F202},
{0x1F210, 0x1F23B}, {0x1F240, 0x1F248}, {0x1F250, 0x1F251}, {0x1F260, 0x1F265}, {0x1F300, 0x1F320}, {0x1F32D, 0x1F335},
{0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4},
{0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567},
{0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC},
{0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB},
{0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FA7C}, {0x1FA80, 0x1FA88},
{0x1FA90, 0x1FABD}, {0x1FABF, 0x1FAC5}, {0x1FACE, 0x1FADB}, {0x1FAE0, 0x1FAE8}, {0x1FAF0, 0x1FAF8}, {0x20000, 0x2FFFD},
{0x30000, 0x3FFFD},
};

bool in(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// Tests whole blocks, not the direction of each character. A hit only sends the text down the full
// path, where the bidirectional algorithm decides.
bool is_rtl_script(char32_t c)
{
    return in(c, 0x0590, 0x08FF) || in(c, 0xFB1D, 0xFDFF) || in(c, 0xFE70, 0xFEFF) || in(c, 0x10800, 0x10FFF)
        || in(c, 0x1E800, 0x1EFFF);
}

// The levels of the text's bytes by the bidirectional algorithm, base level 0.
std::vector<std::uint8_t> byte_levels(std::string_view text)
{
    // ICU reads UTF-16, so the text is converted, and `byte_of` keeps for each UTF-16 unit the
    // byte offset of its character.
    std::u16string units;
    std::vector<std::size_t> byte_of;
    utf8::for_each(text, [&](char32_t c, std::size_t offset) {
        // Characters above U+FFFF become a surrogate pair. U+1F600 leaves 0xF600 after the
        // subtraction, which gives 0xD83D and 0xDE00. Both halves record the same offset, so
        // `byte_of` stays parallel to `units`.
        if (c >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            byte_of.push_back(offset);
            byte_of.push_back(offset);
        } else {
            units.push_back(static_cast<char16_t>(c));
            byte_of.push_back(offset);
        }
    }, utf8::Replace::each_byte);
    std::vector<std::uint8_t> levels(text.size(), 0);
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(units.size()), 0, &status);
    // The fixed paragraph level 0 keeps the line left to right even when it begins with a
    // right-to-left letter.
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()), 0, nullptr,
                  &status);
    HV_ASSERT(U_SUCCESS(status), "bidirectional resolution of a terminal line");
    // Spreads each level over all bytes of its character. The first half of a surrogate pair has
    // `from` equal to `to` and writes nothing; the second half covers the four bytes.
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::size_t from = byte_of[i];
        std::size_t to = i + 1 < units.size() ? byte_of[i + 1] : text.size();
        auto level = static_cast<std::uint8_t>(ubidi_getLevelAt(bidi, static_cast<int32_t>(i)));
        for (std::size_t b = from; b < to; ++b)
            levels[b] = level;
    }
    ubidi_close(bidi);
    return levels;
}

} // namespace

bool is_wide(char32_t c)
{
    // Finds the first range that starts after `c`, so only the range before it can hold `c`. For
    // U+2616 that is 0x2614 to 0x2615, which ends too early, so the answer is false. Below U+1100
    // there is no range before, and the test against the beginning keeps `std::prev` inside the
    // table.
    auto it = std::upper_bound(std::begin(wide_ranges), std::end(wide_ranges), c,
                               [](char32_t key, const Range& r) { return key < r.first; });
    return it != std::begin(wide_ranges) && c <= std::prev(it)->last;
}

// The general category catches combining marks. The listed code points add the joiner, the keycap
// mark, the emoji selector, skin tones, tag characters, and the Hangul vowels and final consonants
// that combine with a leading one. Skin tones also lie in `wide_ranges`, so callers must ask this
// before `is_wide`.
bool is_zero_width(char32_t c)
{
    auto type = u_charType(static_cast<UChar32>(c));
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK
        || is_ignorable(c) || c == 0x200D || c == 0x20E3 || c == 0xFE0F || in(c, 0x1F3FB, 0x1F3FF)
        || in(c, 0xE0020, 0xE007F) || in(c, 0x1160, 0x11FF) || in(c, 0xD7B0, 0xD7FF);
}

std::vector<Unit> units(std::string_view text, Lang lang)
{
    const std::vector<CharAt> chars = characters(text);
    // A character ends where the next one starts, and the last one at the end of the text, so
    // units leave no gap between them.
    auto end_of = [&](std::size_t i) { return i + 1 < chars.size() ? chars[i + 1].offset : text.size(); };
    const PrimaryCoverage primary{true};
    std::vector<Unit> out;
    std::size_t i = 0;
    while (i < chars.size()) {
        // 1. An emoji cluster is a unit of two columns.
        if (EmojiCluster cluster = emoji_cluster(chars, i, primary); cluster.found) {
            // `cluster.end` is one past the last character of the cluster. The width stays 2
            // however many code points were joined.
            out.push_back(Unit{chars[i].offset, end_of(cluster.end - 1), 2, FaceId::Emoji});
            i = cluster.end;
            continue;
        }

        // 2. A zero-width character, or one inside an atom, joins the unit before it.
        const char32_t c = chars[i].c;
        // Joining extends the bytes but not the width: "e" with U+0301 is one unit of three bytes
        // and one column. A mark at the very start has nothing to join and opens a unit of its
        // own.
        if (!out.empty() && (is_zero_width(c) || !atom_boundary(chars, i))) {
            out.back().end = end_of(i);
            ++i;
            continue;
        }

        // 3. A new unit for the character.
        std::optional<FaceId> face;
        // `face` stays empty when the monospaced font has the character, and also when no fallback
        // face does. `layout_line` leaves such units unshaped.
        if (!dejavu_mono_covers(c))
            face = face_for(false, lang, c);
        out.push_back(Unit{chars[i].offset, end_of(i), is_wide(c) ? 2u : 1u, face});
        ++i;
    }
    return out;
}

// True when characters and columns correspond one to one, so callers may count code points.
// Everything up to U+02FF passes at once, which keeps Latin text quick.
bool is_simple(std::string_view text)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        auto d = utf8::decode(text, offset, utf8::Replace::each_byte);
        offset += d.length;
        char32_t c = d.code_point;
        if (c <= 0x02FF)
            continue;
        // Regional indicators are excluded because two of them make one flag, which would break
        // the count of one column per character.
        if (is_rtl_script(c) || is_zero_width(c) || is_wide(c) || in(c, 0x1F1E6, 0x1F1FF))
            return false;
        // A character that no face covers still counts as simple, as it takes one column either
        // way.
        if (!dejavu_mono_covers(c) && face_for(false, Lang::none, c).has_value())
            return false;
    }
    return true;
}

std::size_t columns(std::string_view text)
{
    if (is_simple(text)) {
        std::size_t n = 0;
        utf8::for_each(text, [&](char32_t, std::size_t) { ++n; }, utf8::Replace::each_byte);
        return n;
    }
    std::size_t sum = 0;
    // The language only steers the choice of face in `units`, never a width, so `Lang::none` is
    // enough here.
    for (const Unit& u : units(text, Lang::none))
        sum += u.width;
    return sum;
}

std::vector<ColumnAt> cluster_columns(std::string_view text)
{
    std::vector<ColumnAt> out;
    if (is_simple(text)) {
        // `out.size()` is read before the element is added, so it is the number of characters so
        // far, which is the column.
        utf8::for_each(
            text, [&](char32_t, std::size_t offset) { out.push_back(ColumnAt{offset, out.size()}); },
            utf8::Replace::each_byte);
        return out;
    }
    std::size_t column = 0;
    for (const Unit& u : units(text, Lang::none)) {
        out.push_back(ColumnAt{u.start, column});
        column += u.width;
    }
    return out;
}

// A column inside a wide cluster moves on to the next cluster. In "a中b" the clusters start at
// columns 0, 1 and 3, so column 2 gives byte 4, the "b". Columns past the start of the last
// cluster, and any column of an empty text, give no value.
std::optional<std::size_t> byte_at_column(std::string_view text, std::size_t column)
{
    for (const ColumnAt& at : cluster_columns(text))
        if (at.column >= column)
            return at.offset;
    return std::nullopt;
}

std::vector<ByteRange> wrap(std::string_view text, std::size_t columns)
{
    // Zero columns are treated as one, so that each row can hold something.
    const std::size_t w = columns == 0 ? 1 : columns;
    std::vector<ByteRange> rows;
    std::size_t row_start = 0;

    if (is_simple(text)) {
        // 1. Simple text: characters are columns.
        std::size_t k = 0;
        utf8::for_each(text, [&](char32_t, std::size_t offset) {
            // With three columns, the "d" of "abcd" finds `k` at 3 and closes the row of bytes 0
            // to 3.
            if (k >= 1 && k + 1 > w) {
                rows.push_back(ByteRange{row_start, offset});
                row_start = offset;
                k = 0;
            }
            ++k;
        }, utf8::Replace::each_byte);
    } else {
        // 2. Other text: display units with their widths.
        std::size_t s = 0;
        for (const Unit& u : units(text, infer_lang(text))) {
            // The test `s > 0` lets a two-column unit stand alone in a one-column row, exceeding
            // it, instead of emitting an empty row before it.
            if (s > 0 && s + u.width > w) {
                rows.push_back(ByteRange{row_start, u.start});
                row_start = u.start;
                s = 0;
            }
            s += u.width;
        }
    }

    // 3. The open row closes at the end.
    rows.push_back(ByteRange{row_start, text.size()});
    // The rows join up to the whole text, and an empty text gives one empty row.
    return rows;
}

std::vector<TermCluster> layout_line(std::string_view text, std::uint16_t size)
{
    // 1. The units.
    const std::vector<Unit> us = units(text, infer_lang(text));

    // 2. Levels with base level 0; every unit starts as a cluster.
    const std::vector<std::uint8_t> levels = byte_levels(text);
    std::vector<TermCluster> clusters;
    std::vector<std::uint8_t> cluster_levels;
    clusters.reserve(us.size());
    for (const Unit& u : us) {
        // A unit takes the level of its first byte, so marks joined to it follow their base
        // character.
        std::uint8_t level = u.start < levels.size() ? levels[u.start] : 0;
        TermCluster c;
        c.start = u.start;
        c.end = u.end;
        c.width = u.width;
        c.rtl = level % 2 == 1;
        c.face = u.face;
        clusters.push_back(std::move(c));
        cluster_levels.push_back(level);
    }

    // 3. to 5. Shaping groups: runs of clusters of one face and level (an emoji cluster
    //    alone), shaped together; glyphs go to the cluster they belong to, and clusters
    //    left without a glyph fold into the one before.
    std::size_t i = 0;
    while (i < clusters.size()) {
        // A cluster without a face keeps an empty glyph list and also ends the shaping group
        // before it.
        if (!clusters[i].face) {
            ++i;
            continue;
        }
        const FaceId f = *clusters[i].face;
        const std::uint8_t level = cluster_levels[i];
        std::size_t j = i + 1;
        if (f != FaceId::Emoji) {
            while (j < clusters.size() && clusters[j].face == f && cluster_levels[j] == level)
                ++j;
        }
        const std::size_t group_start = clusters[i].start;
        std::string_view group = text.substr(group_start, clusters[j - 1].end - group_start);
        // Indexed by position within the group as it was before any folding.
        std::vector<bool> received(j - i, false);
        // Emoji are shaped left to right even at an odd level.
        for (const ShapedGlyph& g : shape(f, group, level % 2 == 1 && f != FaceId::Emoji)) {
            std::size_t owner = i;
            // The owner is the last cluster that starts at or before the glyph's byte; `g.cluster`
            // counts from the group's start. If two letters at bytes 10 and 12 form a ligature
            // reported at 0, the first owns it and the second receives nothing.
            for (std::size_t k = i; k < j; ++k)
                if (clusters[k].start <= group_start + g.cluster)
                    owner = k;
            TermCluster& c = clusters[owner];
            // The position is relative to the cluster's own origin, since `shaped_advance` starts
            // anew in each cluster.
            c.glyphs.push_back(PlacedGlyph{GlyphKind::Id, 0, g.glyph_id,
                                           c.shaped_advance + scale_shaped(g.x_offset, size, g.units_per_em),
                                           scale_shaped(g.y_offset, size, g.units_per_em),
                                           static_cast<std::uint8_t>(f)});
            c.shaped_advance += scale_shaped(g.x_advance, size, g.units_per_em);
            received[owner - i] = true;
        }
        // Going backwards lets widths add up through several empty clusters: if only the first of
        // three got a glyph, it ends with the width of all three. The first cluster of a group is
        // never folded, even without a glyph, so nothing crosses into another group.
        for (std::size_t k = j - 1; k > i; --k) {
            if (received[k - i])
                continue;
            clusters[k - 1].width += clusters[k].width;
            clusters[k - 1].end = std::max(clusters[k - 1].end, clusters[k].end);
            clusters.erase(clusters.begin() + static_cast<std::ptrdiff_t>(k));
            cluster_levels.erase(cluster_levels.begin() + static_cast<std::ptrdiff_t>(k));
            // The erased cluster shortens the group, and `j` must keep pointing at the start of
            // the next one.
            --j;
        }
        i = j;
    }

    // 6. Visual order: from the highest level down to the lowest odd one, reverse every
    //    run at that level or higher.
    if (!clusters.empty()) {
        std::uint8_t highest = *std::max_element(cluster_levels.begin(), cluster_levels.end());
        // 255 marks a line without odd levels, which is already in visual order and skips the loop
        // below.
        std::uint8_t lowest_odd = 255;
        for (std::uint8_t l : cluster_levels)
            if (l % 2 == 1)
                lowest_odd = std::min(lowest_odd, l);
        // With levels 1, 2, 2 for a Hebrew letter and the digits "12", the pass at 2 swaps the
        // digits and the pass at 1 reverses all three, so the digits read "12" again, left of the
        // letter.
        for (int level = highest; lowest_odd != 255 && level >= lowest_odd; --level) {
            std::size_t k = 0;
            while (k < clusters.size()) {
                if (cluster_levels[k] < level) {
                    ++k;
                    continue;
                }
                std::size_t e = k;
                while (e < clusters.size() && cluster_levels[e] >= level)
                    ++e;
                std::reverse(clusters.begin() + static_cast<std::ptrdiff_t>(k),
                             clusters.begin() + static_cast<std::ptrdiff_t>(e));
                // The levels move with their clusters, as the next pass looks them up by position.
                std::reverse(cluster_levels.begin() + static_cast<std::ptrdiff_t>(k),
                             cluster_levels.begin() + static_cast<std::ptrdiff_t>(e));
                k = e;
            }
        }
    }

    // 7. Columns in visual order.
    std::uint32_t column = 0;
    for (TermCluster& c : clusters) {
        c.column = column;
        column += c.width;
    }
    return clusters;
}

} // namespace hv::text::terminal
