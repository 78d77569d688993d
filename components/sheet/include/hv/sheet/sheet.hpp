// One worksheet: its name, its sparse grid of cells, column widths, frozen panes,
// autofilter, charts, merged areas, conditional formats and pivot tables. Its JSON form
// always writes all nine members; the cells as a list of [address, cell] pairs in
// row-major order.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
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

// The ordered map of a sheet's cells, with an index of its entries column by column so
// that reading a column skips the cells of every other column. The index is built on
// the first column read and kept up to date by every change of the map's entries from
// then on (a change of an entry's data needs nothing: the index points at the data).
// Only the map's own operations that keep the index are offered.
class CellMap : private std::map<Cell, CellData, RowMajor> {
    using Base = std::map<Cell, CellData, RowMajor>;

public:
    // One column's entries in row order: each row and the data of its entry.
    using Column = std::vector<std::pair<std::uint32_t, const CellData*>>;

    using Base::const_iterator;
    using Base::const_reverse_iterator;
    using Base::iterator;
    using Base::key_type;
    using Base::mapped_type;
    using Base::reverse_iterator;
    using Base::size_type;
    using Base::value_type;

    using Base::at;
    using Base::begin;
    using Base::cbegin;
    using Base::cend;
    using Base::contains;
    using Base::count;
    using Base::empty;
    using Base::end;
    using Base::find;
    using Base::lower_bound;
    using Base::rbegin;
    using Base::rend;
    using Base::size;
    using Base::upper_bound;

    CellMap() = default;
    CellMap(std::initializer_list<value_type> entries) : Base(entries) {}
    CellMap(const CellMap& other) : Base(other) {}
    CellMap(CellMap&& other) noexcept : Base(std::move(other)) { other.m_index.reset(); }
    CellMap& operator=(const CellMap& other);
    CellMap& operator=(CellMap&& other) noexcept;

    CellData& operator[](const Cell& cell);
    iterator erase(const_iterator at);
    size_type erase(const Cell& cell);
    void clear();
    iterator insert_or_assign(const_iterator hint, const Cell& cell, CellData data);
    std::pair<iterator, bool> insert_or_assign(const Cell& cell, CellData data);

    // The entries of column `col` from row `first` to row `last`, in row order.
    std::span<const Column::value_type> column(std::uint32_t col, std::uint32_t first, std::uint32_t last) const;

    friend bool operator==(const CellMap& a, const CellMap& b) { return static_cast<const Base&>(a) == static_cast<const Base&>(b); }

private:
    void added(iterator at);
    void removing(const_iterator at);

    // Columns by number; none until the first column read.
    mutable std::unique_ptr<std::map<std::uint32_t, Column>> m_index;
};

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
