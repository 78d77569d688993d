// Text measurement from constant tables: the advance widths and pair kerning of the
// 19 built-in typefaces, in font units, scaled to 1/64 pixel with fixed integer
// rounding. This is the fast path for interface text; it never shapes, never
// allocates and never fails.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "hv/fonts/metrics.hpp"
#include "hv/text/typeface.hpp"

namespace hv::text::metrics {

// One entry of an advance table: a code point and its advance in font units.
using fonts::AdvanceEntry;

// A face's advance table, strictly ascending by code point, with its units per em.
struct AdvanceTable {
    std::span<const AdvanceEntry> entries;
    std::uint32_t units_per_em;

    // The advance of `c` in font units, when the table holds it (binary search).
    std::optional<std::uint16_t> find(char32_t c) const;
};

// The face chosen for a character: the typeface whose table holds it and whether
// that table is the italic one.
struct TableFace {
    Typeface typeface;
    bool italic;

    friend bool operator==(const TableFace&, const TableFace&) = default;
};

// An unscaled kerning adjustment and the units per em of its face.
struct KernUnits {
    std::int16_t adjustment;
    std::uint32_t units_per_em;

    friend bool operator==(const KernUnits&, const KernUnits&) = default;
};

// A width in 1/64 px and the last character measured (none for an empty text).
struct Width64 {
    std::int64_t width;
    std::optional<char32_t> last;

    friend bool operator==(const Width64&, const Width64&) = default;
};

// The advance table of a typeface's face. `mono` has one table for every style; a
// web family whose wanted face is missing uses its bold, then italic, then regular one.
AdvanceTable table(Typeface typeface, bool bold, bool italic);

// The typeface and variant whose table holds `c`: the typeface's own table, else
// DejaVu Sans, italic before upright for an italic style; none when no table has it.
std::optional<TableFace> table_face(Typeface typeface, const Style& style, char32_t c);

// The advance of `c` in 1/64 px: tabulated and rounded half up, a tab as four spaces,
// `mono` a whole-pixel cell of 0.6 em, an unknown character 0.6 em rounded down.
std::int64_t advance(Typeface typeface, const Style& style, char32_t c, std::uint16_t size);

// The advance of `c` only when a table holds it (a tab is looked up as one space).
std::optional<std::int64_t> tabulated_advance(Typeface typeface, const Style& style, char32_t c,
                                              std::uint16_t size);

// The pair adjustment between `first` and `second` in font units, when the web
// family's face holding both of them kerns them.
std::optional<KernUnits> kern_units(Typeface typeface, const Style& style, char32_t first, char32_t second);

// The kerning to add before `c` after `prev`, in 1/64 px (0 without a previous character).
std::int64_t kern_after(Typeface typeface, const Style& style, std::optional<char32_t> prev, char32_t c,
                        std::uint16_t size);

// The width of a simple text (no complex characters) in 1/64 px: kerning and advances
// summed character by character, carriage returns skipped. Invalid UTF-8 bytes count
// as U+FFFD.
Width64 width_64(Typeface typeface, const Style& style, std::string_view text, std::uint16_t size);

} // namespace hv::text::metrics
