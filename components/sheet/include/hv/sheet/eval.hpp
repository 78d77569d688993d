// The formula evaluator: what a parsed formula stands for in one cell of one sheet.
// References stay unread ranges until a consumer reads them; operators coerce, compare
// and combine element-wise; function calls go to functions::call. Evaluation only reads
// the workbook, never fails (problems are error values) and is bounded: no grid or
// element-wise result holds more than max_grid_values values, and one evaluation reads
// and makes at most max_cell_reads cell values and elements (past that, reads and the
// result are "#NUM!").
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "hv/sheet/address.hpp"
#include "hv/sheet/expr.hpp"
#include "hv/sheet/value.hpp"
#include "hv/sheet/workbook.hpp"

namespace hv::sheet {

inline constexpr std::uint32_t last_row = 1048575;
inline constexpr std::uint32_t last_col = 16383;
inline constexpr std::uint64_t max_grid_values = 4194304;
inline constexpr std::uint64_t max_cell_reads = 16777216;

// A rectangular array of values, row by row; never empty.
struct Grid {
    std::vector<Value> values{Value()};
    std::uint32_t rows = 1;
    std::uint32_t cols = 1;

    // A 1 by 1 grid.
    static Grid of(Value value) { return Grid{{std::move(value)}, 1, 1}; }
    const Value& at(std::uint32_t row, std::uint32_t col) const { return values[std::size_t(row) * cols + col]; }
};

// An unread reference to a rectangle of cells on a sheet (start not after end).
struct RangeOperand {
    Range range;
    std::size_t sheet = 0;
};

// What an expression evaluates to: a value, an unread range, or an array.
struct Operand {
    std::variant<Value, RangeOperand, Grid> data;

    Operand() = default;
    Operand(Value value) : data(std::move(value)) {}
    Operand(RangeOperand range) : data(range) {}
    Operand(Grid grid) : data(std::move(grid)) {}
    static Operand error(ErrorKind kind) { return Operand(Value::error(kind)); }

    const Value* if_value() const { return std::get_if<Value>(&data); }
    const RangeOperand* if_range() const { return std::get_if<RangeOperand>(&data); }
    const Grid* if_array() const { return std::get_if<Grid>(&data); }
    Operand clone() const { return *this; }
};

// What one evaluation may still read (cell values) and make (elements of element-wise
// results); shared by every copy of its Eval.
struct Budget {
    std::uint64_t reads_left = max_cell_reads;
    bool exhausted = false;

    // Takes n from what is left; false, marking the budget spent, when less is left.
    bool take(std::uint64_t n)
    {
        if (reads_left < n) {
            exhausted = true;
            return false;
        }
        reads_left -= n;
        return true;
    }
};

// The context of one formula evaluation: the book, the current sheet, the formula's
// cell and the evaluation's reading budget. Copied freely.
struct Eval {
    const Workbook& book;
    std::size_t sheet = 0;
    Cell at;
    Budget* budget = nullptr;

    // The expression's operand.
    Operand eval(const Expr& expr) const;
    // The formula's one value, as recalculation stores it: the operand reduced by
    // to_scalar, or "#NUM!" once the reading budget ran out.
    Value evaluate(const Expr& expr) const;

    // One value: a range's single cell or the cell where the formula's row or column
    // crosses it (else "#VALUE!"), an array's first element.
    Value to_scalar(Operand operand) const;
    // The operand as a grid; a range is clipped at the bottom and right to the sheet's
    // used area. A grid past max_grid_values values is one "#NUM!".
    Grid grid(const Operand& operand) const;
    // f over every element: a value, or an array of the operand's shape.
    Operand map(Operand operand, const std::function<Value(const Value&)>& f) const;
    // The stored value of a cell (empty without an entry), drawn from the budget.
    Value cell_value(std::size_t sheet_index, std::uint32_t row, std::uint32_t col) const;
    // The current sheet, or the first sheet of that name in any ASCII case ("#REF!").
    std::expected<std::size_t, ErrorKind> sheet_index(std::optional<std::string_view> name) const;
    // The part of the range inside the sheet's used area, if any.
    std::optional<Range> used(std::size_t sheet_index, Range range) const;
    // The cells of the range that grid() reads: clipped at the bottom and right to the
    // sheet's used area.
    Range read_span(const RangeOperand& range) const;
    // The values of exactly `span` on the range's sheet, row by row, nothing checked
    // and nothing drawn from the budget.
    Grid read(const RangeOperand& range, Range span) const;

private:
    // The rows and columns grid() would give, nothing read.
    std::pair<std::uint64_t, std::uint64_t> grid_shape(const Operand& operand) const;
};

namespace eval {

// Texts that & joins are at most this long; longer gives "#VALUE!".
inline constexpr std::size_t max_text_bytes = 32767;

// The operator on two values (comparison, "&" or arithmetic with its coercions).
Value apply(BinOp op, const Value& a, const Value& b);
// x to the power y: 0^0 "#NUM!", 0^negative "#DIV/0!", NaN or infinite "#NUM!".
Value power(double x, double y);
// A computed number as a formula result: "#NUM!" when not finite, 0 for -0.
Value number(double x);
// A value as a number: empty 0, a boolean 1 or 0, a text read as typed numbers are
// ("#VALUE!" when it is none), an error its kind.
std::expected<double, ErrorKind> to_number(const Value& v);

} // namespace eval

} // namespace hv::sheet
