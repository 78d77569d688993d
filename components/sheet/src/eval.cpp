/*
 * Computes the value of a parsed formula against a workbook. The functions in the eval namespace
 * work on single values, while Eval walks the expression tree and yields operands: a value, a
 * grid, or a range not yet read. Keeping ranges unread lets one-cell operands, intersections and
 * whole columns be handled without loading more than is needed. to_scalar, grid and map turn
 * operands into values, and cell reads and large results draw on an optional budget. evaluate is
 * the entry for a whole formula and gives a Num error once that budget is exhausted.
 */
#include "hv/sheet/eval.hpp"

#include <algorithm>
#include <cmath>

#include "hv/base/ascii.hpp"
#include "hv/determinism/math.hpp"
#include "hv/sheet/functions.hpp"

namespace hv::sheet {

namespace eval {

Value number(double x)
{
    // The common exit for computed numbers: infinity and NaN become a Num error, and -0 becomes 0.
    // The latter matters because comparing books tells the two zeros apart.
    if (!std::isfinite(x))
        return Value::error(ErrorKind::Num);
    return Value::number(x == 0 ? 0.0 : x);
}

std::expected<double, ErrorKind> to_number(const Value& v)
{
    // An empty cell counts as 0 and a Boolean as 1 or 0. Text must read as a number, otherwise the
    // result is a Value error; an error already present is passed on unchanged.
    switch (v.kind()) {
    case Value::Kind::Empty: return 0.0;
    case Value::Kind::Number: return *v.if_number();
    case Value::Kind::Bool: return *v.if_bool() ? 1.0 : 0.0;
    case Value::Kind::Error: return std::unexpected(*v.if_error());
    case Value::Kind::Text: {
        auto read = value::parse_number_text(*v.if_text());
        if (!read)
            return std::unexpected(ErrorKind::Value);
        return *read;
    }
    }
    return 0.0;
}

Value power(double x, double y)
{
    // 1. Zero bases.
    if (x == 0) {
        // Zero to the power of zero is a Num error and zero to a negative power a division by
        // zero; both are settled before pow is called.
        if (y == 0)
            return Value::error(ErrorKind::Num);
        if (y < 0)
            return Value::error(ErrorKind::Div0);
    }

    // 2. The deterministic power, 3. normalised.
    return number(math::pow(x, y));
}

Value apply(BinOp op, const Value& a, const Value& b)
{
    switch (op) {
    case BinOp::Eq:
    case BinOp::Ne:
    case BinOp::Lt:
    case BinOp::Le:
    case BinOp::Gt:
    case BinOp::Ge: {
        // Operands are compared as they are, without to_number, so text that looks like a number
        // is not converted here.
        auto order = value::formula_compare(a, b);
        if (!order)
            return Value::error(order.error());
        switch (op) {
        case BinOp::Eq: return Value::boolean(*order == 0);
        case BinOp::Ne: return Value::boolean(*order != 0);
        case BinOp::Lt: return Value::boolean(*order < 0);
        case BinOp::Le: return Value::boolean(*order <= 0);
        case BinOp::Gt: return Value::boolean(*order > 0);
        default: return Value::boolean(*order >= 0);
        }
    }
    case BinOp::Concat: {
        // The left side is converted first and its error wins; the right side is then not
        // converted at all.
        auto left = a.to_text();
        if (!left)
            return Value::error(left.error());
        auto right = b.to_text();
        if (!right)
            return Value::error(right.error());
        // A chain of & cells could double a text without end.
        if (left->size() + right->size() > max_text_bytes)
            return Value::error(ErrorKind::Value);
        return Value::text(*left + *right);
    }
    default: break;
    }

    // Arithmetic: 1. both coerced, 2. the left failure first.
    auto x = to_number(a);
    auto y = to_number(b);
    if (!x)
        return Value::error(x.error());
    if (!y)
        return Value::error(y.error());

    // 3. Powers, 4. division by zero, 5. the IEEE result normalised.
    switch (op) {
    case BinOp::Pow: return power(*x, *y);
    case BinOp::Div:
        // Tested before dividing, so 0 / 0 also gives Div0 and not the Num error that number makes
        // of a NaN.
        if (*y == 0)
            return Value::error(ErrorKind::Div0);
        return number(*x / *y);
    case BinOp::Add: return number(*x + *y);
    case BinOp::Sub: return number(*x - *y);
    default: return number(*x * *y);
    }
}

} // namespace eval

namespace {

// Whether an operand stands for one value.
bool single(const Operand& operand)
{
    // A range of one cell and a 1 by 1 grid count as single as well. The last step relies on an
    // operand that is neither a value nor a range being an array.
    if (operand.if_value())
        return true;
    if (auto* range = operand.if_range())
        return range->range.start == range->range.end;
    const Grid* grid = operand.if_array();
    return grid->rows == 1 && grid->cols == 1;
}

Range normalised(std::uint32_t row_a, std::uint32_t col_a, std::uint32_t row_b, std::uint32_t col_b)
{
    // Sorts the corners on each axis. The row and column counts further down subtract start from
    // end in unsigned arithmetic and would wrap on crossed corners.
    return Range {Cell {std::min(row_a, row_b), std::min(col_a, col_b)}, Cell {std::max(row_a, row_b), std::max(col_a, col_b)}};
}

} // namespace

Operand Eval::eval(const Expr& expr) const
{
    using E = Expr;
    // Within this method "eval::" still names the namespace, since a name before "::" is never
    // looked up as a function. The literal passes through number, so one that is not finite
    // becomes a Num error.
    if (auto* n = expr.as<E::Number>())
        return eval::number(n->value);
    if (auto* t = expr.as<E::Text>())
        return Value::text(t->value);
    if (auto* b = expr.as<E::Bool>())
        return Value::boolean(b->value);
    if (auto* e = expr.as<E::Error>())
        return Value::error(e->kind);
    if (auto* ref = expr.as<E::Ref>()) {
        // A reference without a sheet name means the sheet of the formula; an unknown sheet name
        // gives a Ref error.
        auto index = sheet_index(ref->sheet ? std::optional<std::string_view>(*ref->sheet) : std::nullopt);
        if (!index)
            return Operand::error(index.error());
        Cell cell {ref->cell.row, ref->cell.col};
        // Only the address is returned. The cell is read later by to_scalar or grid, or left to
        // the function that receives the operand.
        return RangeOperand {Range {cell, cell}, *index};
    }
    if (auto* ref = expr.as<E::RangeRef>()) {
        auto index = sheet_index(ref->sheet ? std::optional<std::string_view>(*ref->sheet) : std::nullopt);
        if (!index)
            return Operand::error(index.error());
        // Whole columns and rows are stretched to the limits of the sheet here; read_span cuts
        // them back to the used part when they are read.
        switch (ref->kind) {
        case RangeKind::Cells: return RangeOperand {normalised(ref->start.row, ref->start.col, ref->end.row, ref->end.col), *index};
        case RangeKind::Columns: return RangeOperand {normalised(0, ref->start.col, last_row, ref->end.col), *index};
        case RangeKind::Rows: return RangeOperand {normalised(ref->start.row, 0, ref->end.row, last_col), *index};
        }
    }
    if (auto* name = expr.as<E::Name>()) {
        // An unknown name and a name whose sheet is gone both give no result and so a Name error.
        auto found = book.name(name->name);
        if (!found)
            return Operand::error(ErrorKind::Name);
        const Range& r = found->second;
        return RangeOperand {normalised(r.start.row, r.start.col, r.end.row, r.end.col), found->first};
    }
    if (auto* neg = expr.as<E::Neg>()) {
        // map applies the sign to one value or to each value of a grid, so -A1:A3 gives three
        // results.
        return map(eval(*neg->child), [](const Value& v) {
            auto x = eval::to_number(v);
            return x ? eval::number(-*x) : Value::error(x.error());
        });
    }
    if (auto* percent = expr.as<E::Percent>()) {
        return map(eval(*percent->child), [](const Value& v) {
            auto x = eval::to_number(v);
            return x ? eval::number(*x / 100) : Value::error(x.error());
        });
    }
    // The operand passes through untouched: a reference stays a reference and text is not
    // converted to a number.
    if (auto* plus = expr.as<E::Plus>())
        return eval(*plus->child);
    if (auto* paren = expr.as<E::Paren>())
        return eval(*paren->child);
    // The arguments are handed over as the tree holds them; nothing is evaluated at this point.
    if (auto* call = expr.as<E::Call>())
        return functions::call(*this, call->name, call->args);
    if (auto* array = expr.as<E::Array>()) {
        Grid grid;
        // Cleared so that the size counts only the elements pushed below.
        grid.values.clear();
        for (const auto& row : array->rows) {
            for (const auto& element : row) {
                Operand operand = eval(element);
                // An element that comes out as a range or a grid is not read; a Value error takes
                // its place.
                const Value* v = operand.if_value();
                grid.values.push_back(v ? *v : Value::error(ErrorKind::Value));
            }
        }
        grid.rows = static_cast<std::uint32_t>(array->rows.size());
        grid.cols = array->rows.empty() ? 0 : static_cast<std::uint32_t>(array->rows.front().size());
        // Refuses an empty array and one whose count does not fit: {1,2;3} claims 2 by 2 cells but
        // has three values.
        if (grid.values.empty() || std::size_t(grid.rows) * grid.cols != grid.values.size())
            return Operand::error(ErrorKind::Value);
        return grid;
    }
    if (expr.as<E::Missing>())
        return Value();

    // Binary: 1. both sides, always.
    const auto& binary = *expr.as<E::Binary>();
    // The right side is evaluated even if the left is an error, so its work is done in either
    // case.
    Operand left = eval(*binary.left);
    Operand right = eval(*binary.right);

    // 2. and 3. Two single operands.
    if (single(left) && single(right))
        return eval::apply(binary.op, to_scalar(std::move(left)), to_scalar(std::move(right)));

    // 4. Element-wise, a one-row or one-column side spread over the other; a result
    //    too large is refused before either side is read.
    auto [left_rows, left_cols] = grid_shape(left);
    auto [right_rows, right_cols] = grid_shape(right);
    // Counted in 64 bits: 1048576 rows by 4096 columns would wrap to 0 in 32 bits and slip under
    // the limit.
    std::uint64_t rows = std::max(left_rows, right_rows);
    std::uint64_t cols = std::max(left_cols, right_cols);
    if (rows * cols > max_grid_values || (budget && !budget->take(rows * cols)))
        return Operand::error(ErrorKind::Num);
    Grid a = grid(left);
    Grid b = grid(right);
    // A side with one row or one column repeats along that axis: 3 by 1 with 1 by 2 gives 3 by 2.
    // Otherwise positions beyond the smaller side are NA, as in the third row of three rows plus
    // two. A side that grid refused is a single Num error and so spreads over the whole result.
    auto element = [](const Grid& g, std::uint32_t i, std::uint32_t j) {
        std::uint32_t r = g.rows == 1 ? 0 : i;
        std::uint32_t c = g.cols == 1 ? 0 : j;
        if (r >= g.rows || c >= g.cols)
            return Value::error(ErrorKind::NA);
        return g.at(r, c);
    };
    Grid out;
    out.values.clear();
    out.values.reserve(rows * cols);
    out.rows = static_cast<std::uint32_t>(rows);
    out.cols = static_cast<std::uint32_t>(cols);
    for (std::uint32_t i = 0; i < out.rows; ++i) {
        for (std::uint32_t j = 0; j < out.cols; ++j)
            out.values.push_back(eval::apply(binary.op, element(a, i, j), element(b, i, j)));
    }
    return out;
}

Value Eval::evaluate(const Expr& expr) const
{
    Value result = to_scalar(eval(expr));
    // Tested after the walk, so the result is a Num error even if an operation on the way replaced
    // the error of a refused read.
    if (budget && budget->exhausted)
        return Value::error(ErrorKind::Num);
    return result;
}

Value Eval::to_scalar(Operand operand) const
{
    if (auto* value = std::get_if<Value>(&operand.data))
        return std::move(*value);
    // A grid gives its top-left value, and one without values gives an empty value.
    if (auto* grid = operand.if_array())
        return grid->values.empty() ? Value() : grid->values.front();
    // A formula in row 5 that uses A1:A10 as one value gets A5. A range of several rows and
    // columns, or one that the formula's row or column does not cross, ends in the Value error.
    const RangeOperand& r = *operand.if_range();
    const Range& range = r.range;
    if (range.start == range.end)
        return cell_value(r.sheet, range.start.row, range.start.col);

    // Implicit intersection with the formula's row, then its column.
    if (range.start.col == range.end.col && at.row >= range.start.row && at.row <= range.end.row)
        return cell_value(r.sheet, at.row, range.start.col);
    if (range.start.row == range.end.row && at.col >= range.start.col && at.col <= range.end.col)
        return cell_value(r.sheet, range.start.row, at.col);
    return Value::error(ErrorKind::Value);
}

// 1. and 2. The cells of a range a grid reads: clipped at the bottom and right to the
// sheet's used area, never at the top or left.
Range Eval::read_span(const RangeOperand& r) const
{
    Cell start = r.range.start;
    // Starts as the first cell, so a sheet without content, or an index out of range, still yields
    // a span of one cell.
    Cell last = start;

    // The used area's last row is the last entry that holds something; its last column
    // matters only up to the range's own last column. The entries are visited from the
    // back and the visit stops once both are known, so a sheet is rarely walked whole.
    if (r.sheet >= book.sheets.size())
        return normalised(start.row, start.col, last.row, last.col);
    const CellMap& cells = book.sheets[r.sheet].cells;
    bool any = false;
    std::uint32_t last_row = 0;
    std::uint32_t max_col = 0;
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
        const CellData& data = it->second;
        const Value* input = data.input.if_value();
        // An entry with an empty input, an empty value and the default style holds nothing and
        // must not extend the used area.
        if (input && input->is_empty() && data.value.is_empty() && data.style.is_default())
            continue;
        // Going from the back, the first entry that holds something fixes the last row; later ones
        // can only widen the column.
        if (!any)
            last_row = it->first.row;
        any = true;
        max_col = std::max(max_col, it->first.col);
        if (max_col >= r.range.end.col || r.range.start.col == r.range.end.col)
            break;
    }
    if (any) {
        // B2:D100 on a sheet used down to row 10 and across to column C becomes B2:C10. The inner
        // max keeps at least the first row and column when the used area ends before the range
        // begins.
        last.row = std::min(r.range.end.row, std::max(last_row, start.row));
        last.col = std::min(r.range.end.col, std::max(max_col, start.col));
    }
    return normalised(start.row, start.col, last.row, last.col);
}

std::pair<std::uint64_t, std::uint64_t> Eval::grid_shape(const Operand& operand) const
{
    if (operand.if_value())
        return {1, 1};
    if (const Grid* g = operand.if_array())
        return {g->rows, g->cols};
    // The size comes from the span alone, so a caller can refuse a large result before values are
    // read or the budget is touched by this side.
    Range span = read_span(*operand.if_range());
    return {std::uint64_t(span.end.row) - span.start.row + 1, std::uint64_t(span.end.col) - span.start.col + 1};
}

Grid Eval::grid(const Operand& operand) const
{
    if (auto* value = operand.if_value())
        return Grid::of(*value);
    if (auto* grid = operand.if_array())
        return *grid;

    // 3. Its size, bounded and drawn from the budget at once (so a spent budget costs
    //    nothing more), then 4. the cells row by row.
    const RangeOperand& r = *operand.if_range();
    Range span = read_span(r);
    std::uint64_t rows = std::uint64_t(span.end.row) - span.start.row + 1;
    std::uint64_t cols = std::uint64_t(span.end.col) - span.start.col + 1;
    // The size limit is tested first, so an oversized range takes nothing from the budget. A
    // refusal comes back as a 1 by 1 grid with a Num error.
    if (rows * cols > max_grid_values || (budget && !budget->take(rows * cols)))
        return Grid::of(Value::error(ErrorKind::Num));
    return read(r, span);
}

Grid Eval::read(const RangeOperand& r, Range span) const
{
    // Neither the limit nor the budget is checked here; grid has done both before calling. The
    // span must be normalised, or the counts would wrap.
    std::uint64_t rows = std::uint64_t(span.end.row) - span.start.row + 1;
    std::uint64_t cols = std::uint64_t(span.end.col) - span.start.col + 1;
    Grid out;
    out.values.clear();
    out.values.reserve(rows * cols);
    out.rows = static_cast<std::uint32_t>(rows);
    out.cols = static_cast<std::uint32_t>(cols);
    if (r.sheet >= book.sheets.size()) {
        // An unknown sheet reads as empty values in the full shape, so the caller still gets rows
        // times cols of them.
        out.values.resize(rows * cols);
        return out;
    }
    // Column by column through the sheet's column index, so the entries of columns
    // outside the range cost nothing. One column's values are appended in row order,
    // empty ones filling the gaps.
    const CellMap& cells = book.sheets[r.sheet].cells;
    auto entries = [&](std::uint32_t col) { return cells.column(col, span.start.row, span.end.row); };
    if (cols == 1) {
        // Reading waits on memory, the entries' data lying apart: the value of an entry
        // some entries ahead (both ends, as it may span two cache lines) is fetched early.
        auto list = entries(span.start.col);
        constexpr std::size_t ahead = 16;
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (k + ahead < list.size()) {
                const char* next = reinterpret_cast<const char*>(&list[k + ahead].second->value);
                __builtin_prefetch(next);
                __builtin_prefetch(next + sizeof(Value) - 1);
            }
            const auto& [row, data] = list[k];
            // Fills the gap before this entry. With entries at offsets 1 and 4, the list grows to
            // 1, takes the first value, then grows to 4 and takes the second.
            if (row - span.start.row != out.values.size())
                out.values.resize(row - span.start.row);
            out.values.push_back(data->value);
        }
        // Adds the empty values after the last entry, which makes the length match rows.
        out.values.resize(rows);
        return out;
    }
    // All places start empty because the columns are visited one by one while the grid is stored
    // row by row. In B2:C10, cell C4 lands at index 2 * 2 + 1 = 5.
    out.values.resize(rows * cols);
    for (std::uint32_t col = span.start.col; col <= span.end.col; ++col) {
        for (const auto& [row, data] : entries(col))
            out.values[std::size_t(row - span.start.row) * cols + (col - span.start.col)] = data->value;
    }
    return out;
}

Operand Eval::map(Operand operand, const std::function<Value(const Value&)>& f) const
{
    if (auto* value = operand.if_value())
        return f(*value);
    // A range is read here under the limits of grid; if that is refused, f receives the Num error
    // as its one value.
    Grid g = grid(operand);
    // A single result goes back as a plain value, so one cell and a 1 by 1 grid look alike to the
    // caller.
    if (g.rows == 1 && g.cols == 1)
        return f(g.values.front());
    for (Value& v : g.values)
        v = f(v);
    return g;
}

Value Eval::cell_value(std::size_t sheet_index, std::uint32_t row, std::uint32_t col) const
{
    // Each single read costs one unit; without a budget, reading is not limited.
    if (budget && !budget->take(1))
        return Value::error(ErrorKind::Num);
    return book.value(sheet_index, row, col);
}

std::expected<std::size_t, ErrorKind> Eval::sheet_index(std::optional<std::string_view> name) const
{
    // No name means the formula's own sheet. Names are compared without regard to ASCII case, and
    // the first match wins.
    if (!name)
        return sheet;
    for (std::size_t i = 0; i < book.sheets.size(); ++i) {
        if (ascii::equal_ignoring_case(book.sheets[i].name, *name))
            return i;
    }
    return std::unexpected(ErrorKind::Ref);
}

std::optional<Range> Eval::used(std::size_t sheet_index, Range range) const
{
    auto u = book.used_range(sheet_index);
    if (!u)
        return std::nullopt;
    // The overlap of the range and the used area: A1:D10 with B3:C20 used gives B3:C10. Unlike
    // read_span, this also cuts at the top and left, so there may be nothing left.
    Range both {Cell {std::max(range.start.row, u->start.row), std::max(range.start.col, u->start.col)},
                Cell {std::min(range.end.row, u->end.row), std::min(range.end.col, u->end.col)}};
    if (both.start.row > both.end.row || both.start.col > both.end.col)
        return std::nullopt;
    return both;
}

} // namespace hv::sheet
