// Places on a sheet: the cell position Cell, the rectangle Range and the formula
// reference CellRef with its "$" marks, the A1 notation both ways and the column
// letters. Rows and columns are 0-based (A1 is row 0, column 0). The parsers know the
// sheet's limits (rows 1 to 1048576, columns A to XFD) and answer none for anything
// else; the types themselves hold any 32-bit position.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "hv/json/forward.hpp"
#include "hv/sheet/forward.hpp"

namespace hv::sheet {

namespace address {

inline constexpr std::uint32_t last_row = 1048575; // row 1048576 in A1 notation
inline constexpr std::uint32_t last_col = 16383;   // column XFD

// Column letters of a 0-based column: 0 "A", 25 "Z", 26 "AA", 16383 "XFD"; no upper limit.
std::string column_name(std::uint32_t col);
void append_column_name(std::string& out, std::uint32_t col);
// The row number of A1 notation (row + 1) of a 0-based row.
void append_row_number(std::string& out, std::uint32_t row);
// The 0-based column of 1 to 3 letters (either case) up to "XFD"; none otherwise.
std::optional<std::uint32_t> column_index(std::string_view letters);

} // namespace address

// One cell position, ordered row by row, left to right.
struct Cell {
    std::uint32_t row = 0;
    std::uint32_t col = 0;

    // "C7": the column letters, then row + 1.
    std::string a1() const;

    friend std::strong_ordering operator<=>(const Cell& a, const Cell& b)
    {
        if (auto order = a.row <=> b.row; order != 0)
            return order;
        return a.col <=> b.col;
    }
};
HV_JSON_DECLARE(Cell);

// The cells of a range, row by row; lazily computed.
class CellRange {
public:
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Cell;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Cell;

        Cell operator*() const { return m_cell; }
        Iterator& operator++();
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_done == b.m_done && (a.m_done || a.m_cell == b.m_cell); }

    private:
        friend class CellRange;
        Cell m_cell;
        std::uint32_t m_first_col = 0;
        std::uint32_t m_last_col = 0;
        std::uint32_t m_last_row = 0;
        bool m_done = true;
    };

    CellRange(Cell start, Cell end) : m_start(start), m_end(end) { }
    Iterator begin() const;
    Iterator end() const { return Iterator(); }

private:
    Cell m_start;
    Cell m_end;
};

// A rectangle of cells, both corners inclusive, used as stored: nothing here reorders
// its corners. Ordered by start, then end.
struct Range {
    Cell start;
    Cell end;

    // "C7" when the corners are equal, else "A1:B9" with the corners in stored order.
    std::string a1() const;
    // A typed range without a sheet ("B3:A1", "A:C", "3:1", "C7"), its "$" marks
    // ignored; the result has its smaller row and column first. None otherwise.
    static std::optional<Range> parse(std::string_view text);
    // The cells row by row; none when start lies after end in either direction.
    CellRange cells() const { return CellRange(start, end); }

    friend std::strong_ordering operator<=>(const Range& a, const Range& b)
    {
        if (auto order = a.start <=> b.start; order != 0)
            return order;
        return a.end <=> b.end;
    }
};
HV_JSON_DECLARE(Range);

// A cell as written in a formula, with its "$" marks.
struct CellRef {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    bool abs_row = false;
    bool abs_col = false;

    // "$B$3", "B$3", "$B3", "B3".
    std::string a1() const;
    void append_a1(std::string& out) const;
    // "$"?, 1 to 3 letters, "$"?, a row from 1 to 1048576 without leading zeros, and
    // nothing else; none otherwise.
    static std::optional<CellRef> parse(std::string_view text);

    Cell cell() const { return Cell { row, col }; }
    friend bool operator==(const CellRef&, const CellRef&) = default;
};

} // namespace hv::sheet

template <>
struct std::hash<hv::sheet::Cell> {
    std::size_t operator()(const hv::sheet::Cell& cell) const noexcept
    {
        return std::hash<std::uint64_t> {}((std::uint64_t(cell.row) << 32) | cell.col);
    }
};
