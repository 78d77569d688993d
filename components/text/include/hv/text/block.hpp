// Text blocks: a multi-line text wrapped to a width into laid-out lines, and a one-line
// text with complex layout cut to a width with an ellipsis.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hv/text/layout.hpp"

namespace hv::text {

// Whether `block` places glyphs (for painting) or only cuts lines (for measuring).
enum class Glyphs : bool { skip = false, want = true };

// The lines of `text` at `max_width` pixels: paragraphs at every line feed, each wrapped
// greedily (simple text word by word from the tables, other text at break opportunities
// through the shaped layout). Every paragraph gives at least one line; a word or atom
// wider than the width stands alone. Line texts drop carriage returns and keep the
// spaces that end them. Table-path lines carry width 0 when glyphs are skipped.
std::vector<LaidLine> block(Typeface typeface, const Style& style, std::string_view text, std::uint16_t size,
                            std::uint32_t max_width, Glyphs glyphs);

// `text` (carriage returns removed) when it fits `max_width` pixels through the shaped
// layout; else its longest prefix ending at an atom boundary that fits with a trailing
// "…", trailing white space removed; "…" alone when nothing fits.
std::string ellipsize(Typeface typeface, const Style& style, std::string_view text, std::uint16_t size,
                      std::uint32_t max_width);

} // namespace hv::text
