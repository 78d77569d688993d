// The DejaVu font files the renderer draws text with, embedded at build time from the
// installed font package (the directory comes from the build; nothing binary is kept
// in the source tree).
#include <cstdint>
#include <span>

#include "glyph_fonts.hpp"

// Places the file's bytes in read-only data between two global labels, so the end label sits one
// past the last byte. The .previous line returns to the section in use before; without it,
// whatever the compiler emits next could land in .rodata. The extern "C" declarations keep the
// names unmangled so that they match the labels.
#define HV_GLYPH_FONT(symbol, file)                                                     \
    asm(".section .rodata\n"                                                            \
        ".balign 16\n.global " #symbol "\n" #symbol ":\n"                              \
        ".incbin \"" HV_DEJAVU_DIR "/" file "\"\n"                                    \
        ".global " #symbol "_end\n" #symbol "_end:\n"                                  \
        ".previous\n");                                                                 \
    extern "C" const std::uint8_t symbol[];                                             \
    extern "C" const std::uint8_t symbol##_end[];

// The assembler reads each file during the build, so a missing font stops the build. The symbols
// are global and must be unique in the program.
HV_GLYPH_FONT(hv_render_dejavu_mono, "DejaVuSansMono.ttf")
HV_GLYPH_FONT(hv_render_dejavu_sans, "DejaVuSans.ttf")
HV_GLYPH_FONT(hv_render_dejavu_bold, "DejaVuSans-Bold.ttf")
HV_GLYPH_FONT(hv_render_dejavu_oblique, "DejaVuSans-Oblique.ttf")
HV_GLYPH_FONT(hv_render_dejavu_bold_oblique, "DejaVuSans-BoldOblique.ttf")

namespace hv::render::fonts {

namespace {
// Both pointers must come from the same macro use, since their distance is the file's size.
std::span<const std::uint8_t> between(const std::uint8_t* begin, const std::uint8_t* end)
{
    return { begin, static_cast<std::size_t>(end - begin) };
}
} // namespace

// These views own nothing; the bytes live as long as the program, so a face may keep reading them.
std::span<const std::uint8_t> primary() { return between(hv_render_dejavu_mono, hv_render_dejavu_mono_end); }
std::span<const std::uint8_t> ui() { return between(hv_render_dejavu_sans, hv_render_dejavu_sans_end); }
std::span<const std::uint8_t> ui_bold() { return between(hv_render_dejavu_bold, hv_render_dejavu_bold_end); }
std::span<const std::uint8_t> oblique() { return between(hv_render_dejavu_oblique, hv_render_dejavu_oblique_end); }
std::span<const std::uint8_t> bold_oblique()
{
    return between(hv_render_dejavu_bold_oblique, hv_render_dejavu_bold_oblique_end);
}

} // namespace hv::render::fonts
