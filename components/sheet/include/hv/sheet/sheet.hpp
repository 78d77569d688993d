// One worksheet: its name, its sparse grid of cells, column widths, frozen panes,
// autofilter, charts, merged areas, conditional formats and pivot tables. Its JSON form
// always writes all nine members; the cells as a list of [address, cell] pairs in
// row-major order.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/sheet/address.hpp"
#include "hv/sheet/cell.hpp"
#include "hv/sheet/chart.hpp"
#include "hv/sheet/conditional.hpp"
#include "hv/sheet/pivot.hpp"

namespace hv::sheet {

// The cells of a sheet in row-major order. Its own ordering type makes it a map of its
// own kind, whose JSON form is the list of [address, cell] pairs (a pair repeated in
// the text: the last one wins).
struct RowMajor {
    bool operator()(const Cell& a, const Cell& b) const { return a < b; }
};
using CellMap = std::map<Cell, CellData, RowMajor>;

inline constexpr std::uint32_t default_col_width = 64;

struct Sheet {
    std::string name;
    CellMap cells;
    std::map<std::uint32_t, std::uint32_t> col_widths; // columns whose width is not 64 pixels
    std::pair<std::uint32_t, std::uint32_t> freeze;    // frozen rows, then frozen columns
    std::optional<AutoFilter> filter;
    std::vector<Chart> charts;
    std::vector<Range> merges;
    std::vector<conditional::CondFormat> conditional;  // in priority order
    std::vector<pivot::Pivot> pivots;
};
HV_JSON_DECLARE(Sheet);

} // namespace hv::sheet

template <>
struct hv::json::Codec<hv::sheet::CellMap> {
    static void write(Writer& w, const hv::sheet::CellMap& cells);
    static void read(TextReader& r, hv::sheet::CellMap& cells);
    static void read(ValueReader j, hv::sheet::CellMap& cells);
    static Value to_value(const hv::sheet::CellMap& cells);
};
