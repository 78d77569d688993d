// The layout of the generated advance and kerning tables (src/metrics/tables/*.cpp,
// made by scripts/gen_metric_tables.py): per typeface four face slots, regular, bold,
// italic and bold italic (slot = bold + 2 * italic). A slot without a table has
// units_per_em 0.
#pragma once

#include <cstdint>
#include <span>

#include "hv/scene/metrics/tables.hpp"

namespace hv::scene::metrics::data {

// One advance entry: a code point and its advance in font units.
using Advance = AdvanceEntry;

// One first character of a kerning table and the start of its run in the seconds.
struct KernFirst {
    std::uint16_t code_point;
    std::uint32_t start;
};

// One face: its advance table, strictly ascending by code point, its units per em and
// its pair kerning (firsts ascending; seconds ascending within each first's run; values
// parallel to seconds), with a mask of its ASCII first characters for a quick miss.
struct Face {
    std::span<const Advance> advances;
    std::uint32_t units_per_em = 0;
    std::span<const KernFirst> kern_firsts;
    std::span<const std::uint16_t> kern_seconds;
    std::span<const std::int16_t> kern_values;
    std::uint64_t kern_ascii[2] = {}; // bit c set when ASCII character c is a first character
};

struct Family {
    Face faces[4];
};

extern const Family deja_vu, inter, open_sans, ubuntu, roboto, mono, arimo, tinos, cousine, gelasio, carlito,
    caladea, lato, source_sans, source_serif, poppins, montserrat, playfair, jetbrains_mono;

} // namespace hv::scene::metrics::data
