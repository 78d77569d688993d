// The embedded DejaVu font files of the renderer.
#pragma once
#include <cstdint>
#include <span>

namespace hv::render::fonts {

std::span<const std::uint8_t> primary();      // DejaVu Sans Mono
std::span<const std::uint8_t> ui();           // DejaVu Sans
std::span<const std::uint8_t> ui_bold();      // DejaVu Sans Bold
std::span<const std::uint8_t> oblique();      // DejaVu Sans Oblique
std::span<const std::uint8_t> bold_oblique(); // DejaVu Sans Bold Oblique

} // namespace hv::render::fonts
