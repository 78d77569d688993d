// The embedded font files of the renderer: its DejaVu files and the typefaces' own faces.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace hv::render::fonts {

std::span<const std::uint8_t> primary();      // DejaVu Sans Mono
std::span<const std::uint8_t> ui();           // DejaVu Sans
std::span<const std::uint8_t> ui_bold();      // DejaVu Sans Bold
std::span<const std::uint8_t> oblique();      // DejaVu Sans Oblique
std::span<const std::uint8_t> bold_oblique(); // DejaVu Sans Bold Oblique

} // namespace hv::render::fonts

namespace hv::render::faces {

// The typefaces with their own files, four faces each (regular, bold, italic, bold
// italic), in this order: Inter, Open Sans, Ubuntu, Roboto, Arimo, Tinos, Cousine,
// Gelasio, Carlito, Caladea, Lato, Source Sans 3, Source Serif 4, Poppins, Montserrat,
// Playfair Display, JetBrains Mono. Each face holds the characters of its advance table.
inline constexpr std::size_t typeface_count = 17;
inline constexpr std::size_t face_count = 4 * typeface_count;

// The font file of face `entry` (4 * typeface + face), built with the module; empty
// past the last entry.
std::span<const std::uint8_t> face_bytes(std::size_t entry);

} // namespace hv::render::faces
