// Measuring whole lines and texts: the width of a line in 1/64 px, of a multi-line
// text in whole pixels, a line cut to a width with an ellipsis, and a text wrapped to a
// width. A line is measured from the advance and kerning tables
// (hv/text/metrics/tables.hpp) unless a character of it needs complex layout
// (hv/text/face.hpp); then the shaped layout measures it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hv/text/typeface.hpp"

namespace hv::text::metrics {

// The width of one line (no line feeds) in 1/64 px; 0 for the empty line. Carriage
// returns take no width and do not break a kerning pair.
std::int64_t line_width_64(Typeface typeface, const Style& style, std::string_view line, std::uint16_t size);

// The width of a text in whole pixels: the widest of its lines (split at every line
// feed), each rounded up on its own.
std::uint32_t text_width(Typeface typeface, const Style& style, std::string_view text, std::uint16_t size);

// The first line of `text`, unchanged when it fits `max_width` pixels, else its longest
// prefix that fits together with a trailing "…", trailing white space removed. A width
// too small for anything gives "…" alone.
std::string ellipsize(Typeface typeface, const Style& style, std::string_view text, std::uint16_t size,
                      std::uint32_t max_width);

// The texts of the lines of `text` wrapped to `width` pixels (the lines of the text
// block layout, without their glyphs).
std::vector<std::string> wrap(Typeface typeface, const Style& style, std::string_view text, std::uint16_t size,
                              std::uint32_t width);

} // namespace hv::text::metrics
