// The fallback faces of the text layout: open Noto fonts built into the program, one id
// per face and weight, for the scripts, CJK text and emoji that the typefaces' advance
// tables lack; which face draws a character, which characters take no space, whether a
// text needs shaped layout, and the language a text's Han, kana and Hangul imply.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "hv/text/typeface.hpp"

namespace hv::text {

// The fallback faces. The numeric values are part of the interface: laid-out glyphs
// carry them and the renderer keys its outline fonts by them.
enum class FaceId : std::uint8_t {
    Hebrew, HebrewBold, Arabic, ArabicBold, Thai, ThaiBold, Devanagari, DevanagariBold, Bengali, BengaliBold,
    Georgian, GeorgianBold, Armenian, ArmenianBold, Sc, Hangul, Emoji, ScBold, HangulBold, Tc, TcBold, Jp, JpBold,
    Hanja, HanjaBold, Tamil, Gurmukhi, Lao, Khmer, Gujarati, Ethiopic, Myanmar, Sinhala, ColorEmoji,
};
inline constexpr std::size_t face_count = 34;

// The byte that stands for "no face" where an optional face is stored in one byte.
inline constexpr std::uint8_t no_face = 255;

// The id whose font data a face uses: bold CJK faces share their regular face's data
// and the colour emoji face shares the emoji face's.
FaceId data_face(FaceId face);

// Whether the face's font maps `c` to a glyph.
bool covers(FaceId face, char32_t c);

// The fallback face for a character the typeface tables lack: by script, then the Han
// faces by language, Hangul, emoji; the bold counterpart when asked and there is one.
std::optional<FaceId> face_for(bool bold, Lang lang, char32_t c);

// Whether the typeface counts as drawing `c`: its (or DejaVu Sans's) tables hold it, or
// it lies in the ranges every typeface's font covers.
bool table_covers(Typeface typeface, const Style& style, char32_t c);

// Whether the DejaVu Sans Mono font behind the `mono` typeface covers `c`.
bool dejavu_mono_covers(char32_t c);

// Whether `c` takes no space and opens no run of its own (joiners, marks of direction,
// variation selectors, tags).
bool is_ignorable(char32_t c);

// Whether a text holding `c` must take the shaped layout rather than the tables.
bool needs_complex(Typeface typeface, const Style& style, char32_t c);

// The language that chooses among the Han faces: Japanese at the first kana, Korean at
// the first Hangul, else traditional Chinese when a traditional-only Han character
// occurs, else simplified Chinese (also for text without CJK characters).
Lang infer_lang(std::string_view text);

} // namespace hv::text
