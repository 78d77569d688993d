// The workbook: its sheets, defined names, the clock NOW and TODAY read, the count of
// recalculation runs and the undo and redo histories; the Book (sheets and names, the
// content an edit changes); the undo step Change; the copied block Clip and the
// application's clipboard entry. Equality of books tells 0 from -0 in cell values and
// names by their bytes; it never looks at the clock, the count or the histories.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/sheet/sheet.hpp"

namespace hv::sheet {

// Defined names, in byte order of the name: each the sheet (by name) and the range on it.
using NameMap = std::map<std::string, std::pair<std::string, Range>>;

struct Book {
    std::vector<Sheet> sheets;
    NameMap names;

    // Counts first, then sheet by sheet and name by name.
    bool eq(const Book& other) const;
};
HV_JSON_DECLARE(Book);

// The data of listed cells before or after an edit; none where a cell has no entry.
using CellList = std::vector<std::pair<Cell, std::optional<CellData>>>;

// One undo step: the touched cells of one sheet, or the whole content, before and
// after the edit. (The alternatives' members have no initialisers: nested in the
// union, they are value-initialised, which zeroes them.)
struct Change {
    struct Cells {
        std::uint64_t sheet; // index in the sheet list
        CellList before;
        CellList after;
    };
    struct Book {
        sheet::Book before;
        sheet::Book after;
    };
    std::variant<Cells, Book> data;
};
HV_JSON_DECLARE_VARIANT(Change::Cells);
HV_JSON_DECLARE_VARIANT(Change::Book);
HV_JSON_DECLARE(Change);

struct Workbook {
    std::vector<Sheet> sheets;
    NameMap names;
    std::int64_t now_us = 0;        // microseconds since 1970-01-01 00:00, for NOW and TODAY
    std::uint64_t generation = 0;   // recalculation runs so far
    std::vector<Change> undo;       // oldest first
    std::vector<Change> redo;

    // A workbook of one empty sheet and nothing else.
    static Workbook with_sheet(std::string name);
    // A copy of the sheets and names.
    sheet::Book book() const { return sheet::Book { sheets, names }; }

    // The first defined name equal to `text` in any ASCII case, with the index of the
    // first sheet bearing its sheet's name (any ASCII case) and its range; none when no
    // name matches or its sheet is gone.
    std::optional<std::pair<std::size_t, Range>> name(std::string_view text) const;
    // The smallest rectangle covering the sheet's entries that hold something (an input,
    // a value or a style other than the default); none for an empty sheet or an index
    // out of range.
    std::optional<Range> used_range(std::size_t sheet) const;
    // The stored value and style of a cell: empty and default without an entry.
    Value value(std::size_t sheet, std::uint32_t row, std::uint32_t col) const;
    Style style(std::size_t sheet, std::uint32_t row, std::uint32_t col) const;
    // Stores the cell's input with the style given (or the cell's own); a value input
    // is also the cell's value. An empty value with the default style removes the
    // entry. An index out of range changes nothing.
    void put(std::size_t sheet, Cell cell, Input input, std::optional<Style> style = std::nullopt);
};
HV_JSON_DECLARE(Workbook);

// A copied block: its top-left cell, its size, and the input and style of each cell
// row by row (none for a cell without an entry).
struct Clip {
    Cell origin;
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    std::vector<std::optional<std::pair<Input, Style>>> cells;
};
HV_JSON_DECLARE(Clip);

// The application's clipboard entry, written as the array of its five fields.
struct ClipEntry {
    std::uint64_t sheet = 0; // the sheet copied from
    Clip clip;
    bool cut = false;
    Range source;      // the range copied, grown over the merged areas it touched
    std::string text;  // what the copy put on the desktop clipboard
};
HV_JSON_DECLARE(ClipEntry);

} // namespace hv::sheet
