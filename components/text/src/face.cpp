/*
 * Decides which fallback face draws a character and whether a text needs shaping at all.
 * `needs_complex` settles most questions by code point range and the advance tables, and only then
 * asks `face_for`, which tries script, Han, Hangul and emoji faces in that order. Coverage is read
 * from the fonts themselves through `covers`, so a query may build a font. The fonts sit in one
 * process-wide array of slots, each filled once on first use and shared by the faces that use the
 * same data. `infer_lang` supplies the language that selects among the regional Han faces.
 */
#include "hv/text/face.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <span>

#include "hv/base/assert.hpp"
#include "hv/base/utf8.hpp"
#include "hv/fonts/faces.hpp"
#include "hv/text/metrics/tables.hpp"
#include "shaper_font.hpp"
#include "traditional_only.hpp"

namespace hv::text {

namespace {

// Both ends are inclusive. Tables of these must stay ascending and free of overlaps, because
// `in_ranges` searches them by halving and looks at one range only.
struct Range {
    char32_t first;
    char32_t last;
};

// Characters every typeface's font draws although the advance tables do not list them.
constexpr Range table_extra_ranges[] = {
{0x20, 0x7E}, {0xA0, 0x2E9}, {0x2EC, 0x2EE}, {0x2F3, 0x2F3}, {0x2F7, 0x2F7}, {0x300, 0x34F},
{0x351, 0x353}, {0x357, 0x358}, {0x35A, 0x35A}, {0x35C, 0x362}, {0x370, 0x377}, {0x37A, 0x37F},
{0x384, 0x38A}, {0x38C, 0x38C}, {0x38E, 0x3A1}, {0x3A3, 0x4FF}, {0x2000, 0x2064}, {0x206A, 0x2071},
{0x2074, 0x208E}, {0x2090, 0x209C}, {0x20A0, 0x20B5}, {0x20B8, 0x20BA}, {0x20BD, 0x20BD}, {0x2100, 0x2109},
{0x210B, 0x2149}, {0x214B, 0x214B}, {0x214E, 0x214E}, {0x2150, 0x2185}, {0x2189, 0x2189}, {0x2190, 0x2311},
{0x2318, 0x2319}, {0x231C, 0x2321}, {0x2324, 0x2328}, {0x232B, 0x232C}, {0x2373, 0x2375}, {0x237A, 0x237A},
{0x237D, 0x237D}, {0x2387, 0x2387}, {0x2394, 0x2394}, {0x239B, 0x23AE}, {0x23CE, 0x23CF}, {0x23E3, 0x23E3},
{0x23E5, 0x23E5}, {0x23E8, 0x23E8}, {0x2422, 0x2423}, {0x2460, 0x2469}, {0x2500, 0x269C}, {0x269E, 0x26B8},
{0x26C0, 0x26C3}, {0x26E2, 0x26E2}, {0x2701, 0x2704}, {0x2706, 0x2709}, {0x270C, 0x2727}, {0x2729, 0x274B},
{0x274D, 0x274D}, {0x274F, 0x2752}, {0x2756, 0x2756}, {0x2758, 0x275E}, {0x2761, 0x2794}, {0x2798, 0x27AF},
{0x27B1, 0x27BE}, {0x2800, 0x28FF}, {0xFFFD, 0xFFFD},
};

// The character coverage of DejaVu Sans Mono.
constexpr Range dejavu_mono_ranges[] = {
{0x20, 0x7E}, {0xA0, 0x1C3}, {0x1CD, 0x1E3}, {0x1E6, 0x1F0}, {0x1F4, 0x1F6}, {0x1F8, 0x1F9},
{0x1FC, 0x221}, {0x224, 0x241}, {0x243, 0x245}, {0x24C, 0x24D}, {0x250, 0x2B9}, {0x2BB, 0x2C1},
{0x2C6, 0x2C9}, {0x2CC, 0x2D3}, {0x2D6, 0x2DE}, {0x2E0, 0x2E9}, {0x2EE, 0x2EE}, {0x2F3, 0x2F3},
{0x300, 0x33F}, {0x343, 0x343}, {0x358, 0x358}, {0x361, 0x361}, {0x374, 0x377}, {0x37A, 0x37F},
{0x384, 0x38A}, {0x38C, 0x38C}, {0x38E, 0x3A1}, {0x3A3, 0x3CE}, {0x3D0, 0x3E1}, {0x3F0, 0x45F},
{0x462, 0x463}, {0x472, 0x473}, {0x490, 0x49B}, {0x4A2, 0x4A5}, {0x4AA, 0x4B3}, {0x4BA, 0x4BB},
{0x4C0, 0x4C4}, {0x4C7, 0x4C8}, {0x4CB, 0x4CC}, {0x4CF, 0x4F9}, {0x2000, 0x200A}, {0x2010, 0x2023},
{0x2026, 0x2026}, {0x202F, 0x2037}, {0x2039, 0x203A}, {0x203C, 0x203F}, {0x2045, 0x2049}, {0x204B, 0x204B},
{0x205F, 0x205F}, {0x2070, 0x2071}, {0x2074, 0x208E}, {0x2090, 0x209C}, {0x20A0, 0x20B5}, {0x20B8, 0x20BA},
{0x20BD, 0x20BD}, {0x2102, 0x2102}, {0x2105, 0x2105}, {0x210D, 0x210F}, {0x2115, 0x2117}, {0x2119, 0x211A},
{0x211D, 0x211D}, {0x2122, 0x2122}, {0x2124, 0x2124}, {0x2126, 0x2126}, {0x212A, 0x212B}, {0x212E, 0x212E},
{0x2148, 0x2148}, {0x2150, 0x2151}, {0x2153, 0x215F}, {0x2189, 0x2189}, {0x2190, 0x2213}, {0x2215, 0x2215},
{0x2217, 0x2220}, {0x2223, 0x2223}, {0x2227, 0x222D}, {0x2234, 0x223D}, {0x2241, 0x2269}, {0x226D, 0x228B},
{0x228D, 0x22A5}, {0x22B2, 0x22B5}, {0x22B8, 0x22B8}, {0x22C2, 0x22C6}, {0x22CD, 0x22D1}, {0x22DA, 0x22E9},
{0x22EF, 0x22EF}, {0x2300, 0x2306}, {0x2308, 0x2315}, {0x2318, 0x2319}, {0x231C, 0x2321}, {0x2325, 0x2328},
{0x232B, 0x232B}, {0x2335, 0x237A}, {0x237D, 0x237D}, {0x2380, 0x2383}, {0x2388, 0x238B}, {0x2395, 0x2395},
{0x239B, 0x23AE}, {0x23CE, 0x23CF}, {0x2423, 0x2423}, {0x2500, 0x262F}, {0x2638, 0x268B}, {0x2690, 0x269C},
{0x26A0, 0x26A1}, {0x26B0, 0x26B1}, {0x2701, 0x2704}, {0x2706, 0x2709}, {0x270C, 0x2727}, {0x2729, 0x274B},
{0x274D, 0x274D}, {0x274F, 0x2752}, {0x2756, 0x2756}, {0x2758, 0x275E}, {0x2761, 0x2775}, {0x2794, 0x2794},
{0x2798, 0x27AF}, {0x27B1, 0x27BE}, {0x27DC, 0x27DC}, {0xFFFD, 0xFFFD},
};

bool in_ranges(std::span<const Range> ranges, char32_t c)
{
    // The search finds the first range that starts after `c`, so only the range before it can hold
    // `c`. In the extra table 0x2EA stops at the range starting at 0x2EC; the one before ends at
    // 0x2E9, so the answer is no. When nothing comes before, `c` lies below the whole table.
    auto it = std::upper_bound(ranges.begin(), ranges.end(), c, [](char32_t key, const Range& r) { return key < r.first; });
    return it != ranges.begin() && c <= std::prev(it)->last;
}

bool in(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// The bold counterpart of a face, when it has one.
std::optional<FaceId> bold_of(FaceId face)
{
    // Faces that reach the default have no bold counterpart here, and `maybe_bold` then keeps the
    // regular face. A new bold face must be listed here to be chosen, and also in `data_face` if
    // it shares the regular font's data.
    switch (face) {
    case FaceId::Hebrew: return FaceId::HebrewBold;
    case FaceId::Arabic: return FaceId::ArabicBold;
    case FaceId::Thai: return FaceId::ThaiBold;
    case FaceId::Devanagari: return FaceId::DevanagariBold;
    case FaceId::Bengali: return FaceId::BengaliBold;
    case FaceId::Georgian: return FaceId::GeorgianBold;
    case FaceId::Armenian: return FaceId::ArmenianBold;
    case FaceId::Sc: return FaceId::ScBold;
    case FaceId::Hangul: return FaceId::HangulBold;
    case FaceId::Tc: return FaceId::TcBold;
    case FaceId::Jp: return FaceId::JpBold;
    case FaceId::Hanja: return FaceId::HanjaBold;
    default: return std::nullopt;
    }
}

FaceId maybe_bold(FaceId face, bool bold)
{
    if (!bold)
        return face;
    return bold_of(face).value_or(face);
}

// The script face of a code point by its range, when one is listed.
std::optional<FaceId> script_face(char32_t c)
{
    // The ranges do not overlap, so the order of the tests does not affect the result. A match
    // only proposes a face: `face_for` still checks that its font has the character.
    if (in(c, 0x0530, 0x058F) || in(c, 0xFB13, 0xFB17))
        return FaceId::Armenian;
    if (in(c, 0x0590, 0x05FF) || in(c, 0xFB1D, 0xFB4F))
        return FaceId::Hebrew;
    if (in(c, 0x0600, 0x06FF) || in(c, 0x0750, 0x077F) || in(c, 0xFE70, 0xFEFF))
        return FaceId::Arabic;
    if (in(c, 0x0900, 0x097F) || in(c, 0xA8E0, 0xA8FF))
        return FaceId::Devanagari;
    if (in(c, 0x0980, 0x0EFF)) {
        // One entry for each block of 128 code points from 0x0980 to 0x0EFF, 11 in all. U+0E01 is
        // 0x481, or 1153, past the start, and 1153 / 128 gives 9, the Thai entry. Blocks without a
        // listed face hold an empty entry so that later ones keep their index.
        static constexpr std::optional<FaceId> blocks[] = {
            FaceId::Bengali, FaceId::Gurmukhi, FaceId::Gujarati, std::nullopt, FaceId::Tamil, std::nullopt,
            std::nullopt, std::nullopt, FaceId::Sinhala, FaceId::Thai, FaceId::Lao,
        };
        return blocks[(c - 0x0980) / 128];
    }
    if (in(c, 0x1000, 0x109F) || in(c, 0xA9E0, 0xA9FF) || in(c, 0xAA60, 0xAA7F))
        return FaceId::Myanmar;
    if (in(c, 0x10A0, 0x10FF) || in(c, 0x1C90, 0x1CBF) || in(c, 0x2D00, 0x2D2F))
        return FaceId::Georgian;
    if (in(c, 0xAC00, 0xD7AF) || in(c, 0x3130, 0x318F) || in(c, 0x1100, 0x11FF))
        return FaceId::Hangul;
    if (in(c, 0x1200, 0x139F) || in(c, 0x2D80, 0x2DDF))
        return FaceId::Ethiopic;
    if (in(c, 0x1780, 0x17FF) || in(c, 0x19E0, 0x19FF))
        return FaceId::Khmer;
    // An empty result is not a refusal: `face_for` goes on to the Han, Hangul and emoji faces.
    return std::nullopt;
}

// `font` is written only inside the `call_once` on `once` and read only after it, so it needs no
// other lock. The flag can be neither copied nor moved, so slots must stay where they were
// created.
struct ShaperSlot {
    std::once_flag once;
    hb_font_t* font = nullptr;
};

std::array<ShaperSlot, face_count>& shaper_slots()
{
    // A local static is built on the first call, even when several threads arrive together, and
    // does not depend on the initialisation order of other source files.
    static std::array<ShaperSlot, face_count> slots;
    return slots;
}

} // namespace

FaceId data_face(FaceId face)
{
    // These faces have no shaping data of their own, so their coverage and glyph ids are those of
    // the face returned. Bold faces not listed, such as `HebrewBold`, keep their own data and
    // their own slot.
    switch (face) {
    case FaceId::ScBold: return FaceId::Sc;
    case FaceId::HangulBold: return FaceId::Hangul;
    case FaceId::TcBold: return FaceId::Tc;
    case FaceId::JpBold: return FaceId::Jp;
    case FaceId::HanjaBold: return FaceId::Hanja;
    case FaceId::ColorEmoji: return FaceId::Emoji;
    default: return face;
    }
}

hb_font_t* shaper(FaceId face)
{
    // 1. Faces that share data share one slot.
    auto id = static_cast<std::size_t>(data_face(face));
    // The check must come before the lookup, since the array index is not checked.
    HV_ASSERT(id < face_count, "face id out of range");
    ShaperSlot& slot = shaper_slots()[id];

    // 2. and 3. Parse the embedded bytes once; a font that does not parse is a defect
    //    of the build.
    std::call_once(slot.once, [&] {
        std::span<const std::uint8_t> bytes = fonts::fallback_shaping_face(id);
        HV_ASSERT(!bytes.empty(), "bundled face parses");
        // Read-only mode makes HarfBuzz use the bytes in place without a copy, so they must live
        // as long as the font.
        hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                         static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr,
                                         nullptr);
        hb_face_t* hb_face = hb_face_create(blob, 0);
        // The face holds its own reference to the blob, so this gives up only the local one; the
        // same goes for the face once the font exists.
        hb_blob_destroy(blob);
        // HarfBuzz returns an empty face rather than null for data it cannot read, so the glyph
        // count is what reveals a failure.
        HV_ASSERT(hb_face_get_glyph_count(hb_face) > 0, "bundled face parses");
        slot.font = hb_font_create(hb_face);
        hb_face_destroy(hb_face);
    });
    // `call_once` returns only when the slot is filled, so a thread that lost the race also sees
    // the finished font. The slot keeps ownership, and callers must not destroy the font.
    return slot.font;
}

bool covers(FaceId face, char32_t c)
{
    hb_codepoint_t glyph = 0;
    // This asks for the glyph mapped directly to the single character, without shaping. The first
    // query for a face builds its font.
    return hb_font_get_nominal_glyph(shaper(face), c, &glyph) != 0;
}

std::optional<FaceId> face_for(bool bold, Lang lang, char32_t c)
{
    // 1. A script face by range, when it covers the character.
    if (std::optional<FaceId> face = script_face(c); face && covers(*face, c))
        return maybe_bold(*face, bold);

    // 2. Han, kana and CJK punctuation: the regional face of the language when it has the
    //    character, else the simplified face.
    if (covers(FaceId::Sc, c)) {
        // The simplified face is the gate for this step: a character it lacks moves on to Hangul
        // and emoji whatever the language.
        std::optional<FaceId> candidate;
        switch (lang) {
        case Lang::zh_hant: candidate = FaceId::Tc; break;
        case Lang::ja: candidate = FaceId::Jp; break;
        case Lang::ko: candidate = FaceId::Hanja; break;
        // Without a language, Han text gets the simplified forms, the same as for `zh_hans`.
        case Lang::none:
        case Lang::zh_hans: break;
        }
        // A regional face that lacks the character is passed over, so one run can mix faces: with
        // `ja`, a character found in `Sc` but not in `Jp` is drawn from `Sc`.
        if (candidate && covers(*candidate, c))
            return maybe_bold(*candidate, bold);
        return maybe_bold(FaceId::Sc, bold);
    }

    // 3. Hangul.
    if (covers(FaceId::Hangul, c))
        return maybe_bold(FaceId::Hangul, bold);

    // 4. Emoji, bold or not.
    if (covers(FaceId::Emoji, c))
        return FaceId::Emoji;

    // 5. No face has it.
    return std::nullopt;
}

bool table_covers(Typeface typeface, const Style& style, char32_t c)
{
    // The extra ranges apply to every typeface and style alike, so a character can count as
    // covered although no advance table lists it.
    return metrics::table_face(typeface, style, c).has_value() || in_ranges(table_extra_ranges, c);
}

bool dejavu_mono_covers(char32_t c) { return in_ranges(dejavu_mono_ranges, c); }

bool is_ignorable(char32_t c)
{
    return c == 0x061C || c == 0xFEFF || in(c, 0xFE00, 0xFE0F) || in(c, 0x200B, 0x200F) || in(c, 0x202A, 0x202E)
        || in(c, 0x2060, 0x2064) || in(c, 0x2066, 0x2069) || in(c, 0xE0000, 0xE0FFF);
}

// The order runs from cheap to costly: only the last test can build a font, and only for a
// character the tables do not cover. U+2192 lies in the extra range 0x2190 to 0x2311 and stays
// simple. A character that neither the tables nor a fallback face has is also simple, and gets the
// width of an unknown character.
bool needs_complex(Typeface typeface, const Style& style, char32_t c)
{
    // 1. Everything below Armenian is drawn from the tables.
    if (c < 0x0530)
        return false;

    // 2. Right-to-left scripts and presentation forms, and ignorable characters.
    if (in(c, 0x1E800, 0x1EFFF) || in(c, 0x10800, 0x10FFF) || in(c, 0x0590, 0x08FF) || in(c, 0xFB1D, 0xFDFF)
        || in(c, 0xFE70, 0xFEFF) || is_ignorable(c))
        return true;

    // 3. The pieces of emoji sequences.
    if (c == 0x200D || c == 0x20E3 || c == 0xFE0F || in(c, 0x1F1E6, 0x1F1FF) || in(c, 0xE0020, 0xE007F)
        || in(c, 0x1F3FB, 0x1F3FF))
        return true;

    // 4. A character the tables lack and a fallback face draws.
    return !table_covers(typeface, style, c) && face_for(style.bold, style.lang, c).has_value();
}

Lang infer_lang(std::string_view text)
{
    // This is only remembered, because kana or Hangul further on still decides the language at
    // once: a traditional character followed by kana gives `ja`. Text with none of these signs,
    // including empty or Latin text, ends as `zh_hans`.
    bool traditional = false;
    std::size_t offset = 0;
    while (offset < text.size()) {
        auto d = utf8::decode(text, offset, utf8::Replace::each_byte);
        char32_t c = d.code_point;
        offset += d.length;

        // 1. Kana.
        if (in(c, 0x3040, 0x30FF) || in(c, 0x31F0, 0x31FF) || in(c, 0xFF66, 0xFF9D))
            return Lang::ja;

        // 2. Hangul.
        if (in(c, 0x1100, 0x11FF) || in(c, 0x3130, 0x318F) || in(c, 0xAC00, 0xD7AF))
            return Lang::ko;

        // 3. A traditional-only Han character.
        if (data::is_traditional_only(c))
            traditional = true;
    }

    // 4. Traditional or simplified Chinese.
    return traditional ? Lang::zh_hant : Lang::zh_hans;
}

} // namespace hv::text
