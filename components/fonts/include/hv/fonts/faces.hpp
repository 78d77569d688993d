// The font files built into the program. None is committed: the build cuts them from
// the pinned font files of Debian's packages and the npm font packages
// (scripts/fonts.manifest) and embeds them as read-only data. Every span stays valid
// for the life of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace hv::fonts {

// ---- the DejaVu files, as installed ----

std::span<const std::uint8_t> dejavu_sans_mono();
std::span<const std::uint8_t> dejavu_sans();
std::span<const std::uint8_t> dejavu_sans_bold();
std::span<const std::uint8_t> dejavu_sans_oblique();
std::span<const std::uint8_t> dejavu_sans_bold_oblique();

// ---- the typefaces' drawing fonts ----

// The typefaces with files of their own, four faces each (regular, bold, italic, bold
// italic), in this order: Inter, Open Sans, Ubuntu, Roboto, Arimo, Tinos, Cousine,
// Gelasio, Carlito, Caladea, Lato, Source Sans 3, Source Serif 4, Poppins, Montserrat,
// Playfair Display, JetBrains Mono. Each face holds the characters of its advance table,
// its outlines without hinting and no layout tables.
inline constexpr std::size_t typeface_count = 17;
inline constexpr std::size_t typeface_face_count = 4 * typeface_count;

// The font file of face `entry` (4 * typeface + face); empty past the last entry.
std::span<const std::uint8_t> typeface_face(std::size_t entry);

// ---- the fallback faces of the text layout, by face id ----

// The shaping font of face `id`: ids 0-13 are the full Noto script fonts; the CJK, emoji
// and other script faces keep their glyph ids, character map, metrics and layout tables
// with the outlines emptied. Empty for ids without data of their own.
std::span<const std::uint8_t> fallback_shaping_face(std::size_t id);

// The drawing font of face `id` where the shaping font does not draw: the CJK faces cut
// exactly like their shaping fonts but with outlines (ids 14, 15, 19, 21, 23) and the
// script faces 25-32 as installed. Empty for every other id.
std::span<const std::uint8_t> fallback_drawing_face(std::size_t id);

// ---- colour emoji ----

// The colour layer fonts of the colour emoji face, as plain font files, in subset
// order; empty past the last subset.
std::size_t color_emoji_subset_count();
std::span<const std::uint8_t> color_emoji_subset(std::size_t k);

// Four bytes per glyph of the emoji shaping face (id 16): the subset that draws it
// (255 for none), a zero byte and the subset's glyph id as 16-bit little endian.
std::span<const std::uint8_t> color_emoji_glyph_map();

} // namespace hv::fonts
