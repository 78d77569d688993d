// The advance and kerning tables of the 19 built-in typefaces, generated from their font
// files by scripts/gen_metric_tables.py and committed (src/metrics/<typeface>.cpp), so
// that measurement never changes with a font package's version. Per typeface four face
// slots: regular, bold, italic and bold italic (slot = bold + 2 * italic); a slot
// without a table has units_per_em 0. All values are in font units.
#pragma once

#include <cstdint>
#include <span>

namespace hv::fonts {

// One advance entry: a code point and its advance.
struct AdvanceEntry {
    char32_t code_point;
    std::uint16_t advance;
};

// One first character of a kerning table and the start of its run in the seconds.
struct KernFirst {
    std::uint16_t code_point;
    std::uint32_t start;
};

// One face: its advance table, strictly ascending by code point, its units per em and
// its pair kerning (firsts ascending; seconds ascending within each first's run; values
// parallel to seconds), with a mask of its ASCII first characters for a quick miss.
struct FaceMetrics {
    std::span<const AdvanceEntry> advances;
    std::uint32_t units_per_em = 0;
    std::span<const KernFirst> kern_firsts;
    std::span<const std::uint16_t> kern_seconds;
    std::span<const std::int16_t> kern_values;
    std::uint64_t kern_ascii[2] = {}; // bit c set when ASCII character c is a first character
};

struct FamilyMetrics {
    FaceMetrics faces[4];
};

// The tables of each typeface, named after it.
extern const FamilyMetrics deja_vu, inter, open_sans, ubuntu, roboto, mono, arimo, tinos, cousine, gelasio,
    carlito, caladea, lato, source_sans, source_serif, poppins, montserrat, playfair, jetbrains_mono;

} // namespace hv::fonts
