// The charts of a sheet and its autofilter.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "hv/json/forward.hpp"
#include "hv/sheet/address.hpp"

namespace hv::sheet {

enum class ChartKind : std::uint8_t { Column, Bar, Line, Pie };
HV_JSON_DECLARE_ENUM(ChartKind);

// The kind a lower-case word names ("column", "bar", "line", "pie"); none for any
// other text, capitalised words included.
std::optional<ChartKind> parse_chart_kind(std::string_view word);

// Where the corners of a chart's box lie inside their cells, in the order of a
// two-cell drawing anchor: written as [0,0,0,0].
struct ChartOffsets {
    std::uint32_t from_col = 0;
    std::uint32_t from_row = 0;
    std::uint32_t to_col = 0;
    std::uint32_t to_row = 0;
};
HV_JSON_DECLARE(ChartOffsets);

struct Chart {
    ChartKind kind = ChartKind::Column;
    Range range;       // the cells plotted
    std::string title; // may be empty
    Cell anchor;       // the top-left cell of the chart's box
    std::uint32_t cols = 0; // the box's width in columns
    std::uint32_t rows = 0; // and height in rows
    ChartOffsets offsets;
};
HV_JSON_DECLARE(Chart);

// The filtered area (its first row the heading row) and, per sheet column, the texts
// whose rows are hidden.
struct AutoFilter {
    Range range;
    std::map<std::uint32_t, std::set<std::string>> hidden;
};
HV_JSON_DECLARE(AutoFilter);

} // namespace hv::sheet
