// Terminal text layout on a grid of character cells drawn with the `mono` typeface: a
// character takes one column, wide characters and emoji two, and zero-width characters
// none (they stay with the character before them). Widths, display units, columns,
// byte offsets at a column, row wrapping, and the layout of a line for drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "hv/text/layout.hpp"

namespace hv::text::terminal {

// A display unit: its bytes, its width in columns (1 or 2) and the fallback face that
// draws it (none when `mono` does).
struct Unit {
    std::size_t start;
    std::size_t end;
    std::uint32_t width;
    std::optional<FaceId> face;

    friend bool operator==(const Unit&, const Unit&) = default;
};

// One cell cluster of a laid-out line, in visual order: shaped glyphs from the
// cluster's own origin (none for `mono` clusters), its bytes, the sum of its shaped
// advances (1/64 px), its first column, width, direction and face.
struct TermCluster {
    std::vector<PlacedGlyph> glyphs;
    std::size_t start;
    std::size_t end;
    std::int64_t shaped_advance = 0;
    std::uint32_t column = 0;
    std::uint32_t width = 0;
    bool rtl = false;
    std::optional<FaceId> face;
};

// A byte range of a text.
struct ByteRange {
    std::size_t start;
    std::size_t end;

    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// A byte offset and the column where its unit starts.
struct ColumnAt {
    std::size_t offset;
    std::size_t column;

    friend bool operator==(const ColumnAt&, const ColumnAt&) = default;
};

// Whether two columns wide (East Asian Wide and Fullwidth).
bool is_wide(char32_t c);

// Whether taking no column of its own.
bool is_zero_width(char32_t c);

// The display units of `text` in logical order; `lang` only chooses among Han faces.
std::vector<Unit> units(std::string_view text, Lang lang);

// Whether every character is one column drawn by `mono`, so that columns are characters.
bool is_simple(std::string_view text);

// The width of `text` in columns.
std::size_t columns(std::string_view text);

// One (byte offset, column) pair per unit.
std::vector<ColumnAt> cluster_columns(std::string_view text);

// The byte offset of the first unit starting at or after `column`; none past the end.
std::optional<std::size_t> byte_at_column(std::string_view text, std::size_t column);

// The rows of `text` at `columns` columns (0 counts as 1), greedily; at least one row, a
// unit wider than the row alone on its row.
std::vector<ByteRange> wrap(std::string_view text, std::size_t columns);

// The cell clusters of one line at `size` pixels, in visual order, for drawing.
std::vector<TermCluster> layout_line(std::string_view text, std::uint16_t size);

} // namespace hv::text::terminal
