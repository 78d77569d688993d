// Shaping with the fallback faces: each face's shaper font is built once on first use
// from the embedded font data and shared read-only afterwards. The shaping library
// stays inside this component; callers see glyph ids and positions only.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "hv/text/face.hpp"

namespace hv::text {

// One glyph of shaper output, in font units.
struct ShapedGlyph {
    std::uint32_t cluster; // byte offset of the glyph's cluster in the shaped text
    std::int32_t x_advance;
    std::int32_t x_offset;
    std::int32_t y_offset;
    std::uint16_t units_per_em;
    std::uint16_t glyph_id;
};

// Shapes `text` as one run with the font of `face` (a face sharing another's data uses
// that one's font) and its default features, right-to-left when `rtl`;
// default-ignorable characters are removed from the output. Glyphs in visual order.
std::vector<ShapedGlyph> shape(FaceId face, std::string_view text, bool rtl);

// Scales font units to 1/64 px at `size`, rounded half away from zero (units per em
// below 2 count as 1).
std::int64_t scale_shaped(std::int64_t value, std::uint16_t size, std::uint16_t units_per_em);

} // namespace hv::text
