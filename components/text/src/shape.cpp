/*
 * Turns text into glyph records with HarfBuzz, leaving advances and offsets in font units; each
 * record carries the face's units per em, which the scaling function needs to convert them to a
 * size.
 */
#include "hv/text/shaper.hpp"

#include "shaper_font.hpp"

namespace hv::text {

std::vector<ShapedGlyph> shape(FaceId face, std::string_view text, bool rtl)
{
    std::vector<ShapedGlyph> out;
    if (text.empty())
        return out;

    // 1. The buffer: the text, its direction, the rest guessed from the text, and
    //    default-ignorable characters removed rather than shown.
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // Guessing fills only properties still unset, so the direction set above survives.
    hb_buffer_guess_segment_properties(buffer);
    hb_buffer_set_flags(buffer, HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES);

    // 2. Shape with no user features.
    hb_font_t* font = shaper(face);
    hb_shape(font, buffer, nullptr, 0);

    // 3. One record per output glyph.
    unsigned count = 0;
    hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    auto units_per_em = static_cast<std::uint16_t>(hb_face_get_upem(hb_font_get_face(font)));
    out.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, codepoint holds a glyph index, and cluster is a byte offset into the
        // text.
        out.push_back(ShapedGlyph{infos[i].cluster, positions[i].x_advance, positions[i].x_offset,
                                  positions[i].y_offset, units_per_em, static_cast<std::uint16_t>(infos[i].codepoint)});
    }
    // The info and position arrays belong to the buffer, so it goes only after the copy.
    hb_buffer_destroy(buffer);
    return out;
}

std::int64_t scale_shaped(std::int64_t value, std::uint16_t size, std::uint16_t units_per_em)
{
    // Keeps the divisor nonzero.
    std::int64_t u = units_per_em < 2 ? 1 : units_per_em;
    std::int64_t n = value * size * 64;
    // Rounds to nearest, halves away from zero: 1229 at size 16 and 2048 units is 614.5, giving
    // 615, and -1229 gives -615.
    std::int64_t q = (2 * (n < 0 ? -n : n) + u) / (2 * u);
    return n < 0 ? -q : q;
}

} // namespace hv::text
