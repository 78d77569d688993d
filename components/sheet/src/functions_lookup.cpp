// Lookup and reference functions. Searches run over flat lists of values (a grid's
// values row by row); approximate and nearest searches compare only values of the
// looked-up value's kind. INDEX, OFFSET, INDIRECT and XLOOKUP can answer references,
// which reference-taking callers (SUM, ROWS) read as ranges; those read no cells.
#include <algorithm>
#include <cmath>
#include <limits>

#include "function_families.hpp"
#include "hv/sheet/parser.hpp"
#include "saturate.hpp"

namespace hv::sheet::functions {

namespace {

Operand error(ErrorKind kind)
{
    return Operand::error(kind);
}

bool same_kind(const Value& a, const Value& b)
{
    return a.kind() == b.kind();
}

// The exact match: numbers and booleans equal, texts by the wildcard rule with the
// target as the pattern; an empty or error target matches nothing.
bool exact_hit(const Value& v, const Value& target)
{
    // Equal kinds are what make the unchecked dereferences below valid: once the target is known
    // to be a text, number or boolean, v holds the same.
    if (!same_kind(v, target))
        return false;
    if (const std::string* pattern = target.if_text())
        return wildcard(*pattern, *v.if_text());
    if (const double* x = target.if_number())
        return *v.if_number() == *x;
    // By elimination both values are booleans here. That holds because exact and exact_position
    // turn away empty and error targets before they call.
    return *v.if_bool() == *target.if_bool();
}

// Gives the zero-based position of the first hit in scan order. With reverse the scan starts at
// the end, but the position still counts from the front: of five values, n = 0 looks at index 4.
std::optional<std::size_t> exact(std::span<const Value> list, const Value& target, bool reverse = false)
{
    if (target.is_empty() || target.if_error())
        return std::nullopt;
    for (std::size_t n = 0; n < list.size(); ++n) {
        std::size_t i = reverse ? list.size() - 1 - n : n;
        if (exact_hit(list[i], target))
            return i;
    }
    return std::nullopt;
}

// Casting a double beyond the 64-bit range straight to an integer is undefined, so modes, indexes
// and offsets go through the saturating conversion.
std::int64_t whole_or_zero(double x)
{
    return saturate_to_i64(x);
}

// Turns a zero-based position into the one-based number a formula sees, so a hit at index 0
// answers 1; no position becomes NA.
Operand position(std::optional<std::size_t> at)
{
    return at ? Operand(Value::number(double(*at + 1))) : error(ErrorKind::NA);
}

// The looked-up value of argument 0; an error value is returned as the failure.
std::expected<Value, ErrorKind> target_of(const Args& args)
{
    Value v = args.value(0);
    if (const ErrorKind* e = v.if_error())
        return std::unexpected(*e);
    return v;
}

// A lookup table as grid() gives it, of which a lookup needs only the first column
// (vertical) or row and the one cell it answers. Of a range only those are read, and
// an exact search down a first column reads its entries in place; the whole table is
// still drawn from the budget, so the budget runs out where reading the whole table
// would. Anything else, or a range too large or over the budget, is read by grid() as
// it stands.
class LookupTable {
public:
    // Sets rows and cols on either path, but m_range just when the table is to be read in part;
    // the other methods test m_range to choose between the sheet and m_grid. The Eval is held by
    // reference and must outlive the table.
    LookupTable(const Args& args, std::size_t i, bool vertical) : m_eval(args.eval()), m_vertical(vertical)
    {
        Operand o = args.operand(i);
        if (const RangeOperand* r = o.if_range()) {
            Range span = m_eval.read_span(*r);
            // Counted in 64 bits, since rows times columns can pass 2^32. For a span A1:C10 this
            // is (9 - 0 + 1) * (2 - 0 + 1) = 30.
            std::uint64_t n = (std::uint64_t(span.end.row) - span.start.row + 1) * (std::uint64_t(span.end.col) - span.start.col + 1);
            // The size is tested first, so a range that is too large takes nothing from the budget
            // here. A null budget means no limit.
            if (n <= max_grid_values && (!m_eval.budget || m_eval.budget->take(n))) {
                // m_range keeps the operand's own range for later reads, while rows, cols and the
                // positions handed out follow the span that read_span answered.
                m_range = *r;
                m_span = span;
                rows = span.end.row - span.start.row + 1;
                cols = span.end.col - span.start.col + 1;
                return;
            }
        }
        m_grid = m_eval.grid(o);
        rows = m_grid.rows;
        cols = m_grid.cols;
    }

    // The first column or row.
    std::vector<Value> keys() const
    {
        if (!m_range)
            return m_vertical ? nth_col(m_grid, 0) : nth_row(m_grid, 0);
        // The far corner of the key strip: for a span B2:D5 it is B5 when vertical and D2 when
        // horizontal.
        Cell last = m_vertical ? Cell {m_span.end.row, m_span.start.col} : Cell {m_span.start.row, m_span.end.col};
        return std::move(m_eval.read(*m_range, Range {m_span.start, last}).values);
    }

    // The first position of the exact match in the first column or row. Cells without
    // an entry are empty and never match, so a column's entries alone are searched.
    std::optional<std::size_t> exact_position(const Value& target) const
    {
        // A table held as a grid, a horizontal one, or a sheet index outside the book has no
        // column of entries to walk, so its keys are gathered and scanned instead.
        if (!m_range || !m_vertical || m_range->sheet >= m_eval.book.sheets.size())
            return exact(keys(), target);
        if (target.is_empty() || target.if_error())
            return std::nullopt;
        const CellMap& cells = m_eval.book.sheets[m_range->sheet].cells;
        // The loop returns at its first hit, so which of several duplicates wins depends on the
        // order in which column() yields its entries; the topmost needs ascending rows.
        for (const auto& [row, data] : cells.column(m_span.start.col, m_span.start.row, m_span.end.row)) {
            // Entries carry sheet rows, while callers expect positions within the table: a hit at
            // row 6 in a span starting at row 4 is position 2.
            if (exact_hit(data->value, target))
                return row - m_span.start.row;
        }
        return std::nullopt;
    }

    // Row and column count from the table's top left corner and must lie below rows and cols,
    // which table_lookup ensures before it calls.
    Value at(std::uint32_t row, std::uint32_t col) const
    {
        if (!m_range)
            return m_grid.at(row, col);
        Cell cell {m_span.start.row + row, m_span.start.col + col};
        return std::move(m_eval.read(*m_range, Range {cell, cell}).values.front());
    }

    std::uint32_t rows = 0;
    std::uint32_t cols = 0;

private:
    const Eval& m_eval;
    bool m_vertical;
    std::optional<RangeOperand> m_range; // the range read in part
    Range m_span;
    Grid m_grid; // the table read whole
};

// Shared by VLOOKUP and HLOOKUP; vertical decides which axis holds the keys and which one the
// index counts along. The table is built before the index and the match flag are checked, so it
// draws on the budget even when one of those then ends the lookup.
Operand table_lookup(const Args& args, bool vertical)
{
    auto target = target_of(args);
    if (!target)
        return error(target.error());
    LookupTable table(args, 1, vertical);
    auto index = args.num(2);
    if (!index)
        return error(index.error());
    if (!(*index >= 1)) // NaN included
        return error(ErrorKind::Value);
    // The index is cut to a whole number, 2.9 to 2. From 2^64 on the cast would be undefined, so
    // such values become the largest integer and fail the width test below.
    std::uint64_t column = *index >= 18446744073709551616.0 ? std::numeric_limits<std::uint64_t>::max() : std::uint64_t(*index);
    auto approximate = args.bool_or(3, true);
    if (!approximate)
        return error(approximate.error());

    // The width as written can exceed the width that was read. If five columns are written and
    // three were read, index 6 is a Ref error, while index 4 passes here and is answered by the
    // zero below.
    std::optional<std::uint64_t> written = vertical ? a_range_cols(args) : a_range_rows(args);
    std::uint64_t width = written.value_or(vertical ? table.cols : table.rows);
    if (column > width)
        return error(ErrorKind::Ref);
    // The approximate branch is a binary search and relies on ascending keys; the exact branch
    // takes them in any order.
    auto at = *approximate ? approx_position(table.keys(), *target) : table.exact_position(*target);
    if (!at)
        return error(ErrorKind::NA);
    std::uint64_t across = vertical ? table.cols : table.rows;
    // Tested after the match, so a missing key gives NA even for a column beyond the cells that
    // were read. It also keeps the casts below within 32 bits.
    if (column - 1 >= across)
        return Value::number(0);
    Value v = vertical ? table.at(std::uint32_t(*at), std::uint32_t(column - 1)) : table.at(std::uint32_t(column - 1), std::uint32_t(*at));
    // An empty cell is answered as the number 0, not as an empty value.
    return v.is_empty() ? Value::number(0) : v;
}

// Row or column of a reference, or the formula's own cell without arguments.
Operand row_or_column(const Args& args, bool row)
{
    if (args.count() == 0)
        return Value::number(double(row ? args.eval().at.row : args.eval().at.col) + 1);
    Operand o = args.operand(0);
    const RangeOperand* r = o.if_range();
    if (!r)
        return error(ErrorKind::Value);
    return Value::number(double(row ? r->range.start.row : r->range.start.col) + 1);
}

Operand rows_or_columns(const Args& args, bool rows)
{
    if (args.count() == 0)
        return Value::number(1);
    Operand o = args.operand(0);
    // Converting to double before subtracting keeps the + 1 from wrapping at the 32-bit limit.
    // A3:A7 gives 6 - 2 + 1 = 5 rows.
    if (const RangeOperand* r = o.if_range())
        return Value::number(rows ? double(r->range.end.row) - r->range.start.row + 1 : double(r->range.end.col) - r->range.start.col + 1);
    if (const Grid* g = o.if_array())
        return Value::number(double(rows ? g->rows : g->cols));
    // Ranges and arrays have returned by now, so the operand holds a single value and if_value()
    // can be dereferenced.
    if (const ErrorKind* e = o.if_value()->if_error())
        return error(*e);
    return Value::number(1);
}

RangeOperand range_of(std::size_t sheet, std::uint32_t row0, std::uint32_t col0, std::uint32_t row1, std::uint32_t col1)
{
    return RangeOperand {Range {Cell {row0, col0}, Cell {row1, col1}}, sheet};
}

} // namespace

// Binary search for the last value of the target's kind that is not above the target; the list
// must ascend within that kind. For 10, 20, 20, 30 and target 20, mid 2 is accepted, then 30 at
// index 3 is rejected, so the answer is index 2, the later duplicate.
std::optional<std::size_t> approx_position(std::span<const Value> list, const Value& target)
{
    std::size_t low = 0;
    std::size_t high = list.size();
    std::optional<std::size_t> result;
    while (low < high) {
        std::size_t mid = (low + high) / 2;
        std::optional<std::size_t> probe;
        if (same_kind(list[mid], target)) {
            probe = mid;
        } else {
            // A middle value of another kind cannot be compared, so the nearest comparable one to
            // its left stands in. Decrementing inside the body keeps the unsigned index from
            // passing below low.
            for (std::size_t j = mid; j > low;) {
                --j;
                if (same_kind(list[j], target)) {
                    probe = j;
                    break;
                }
            }
        }
        if (!probe || value::compare(list[*probe], target) > 0) {
            high = mid;
        } else {
            // The result is the probe, but the search resumes after mid, because everything
            // between the two is of another kind. For 1, "x", "y", 9 and target 5, mid 2 steps
            // back to index 0, low becomes 3, 9 is too large, and 0 remains.
            result = *probe;
            low = mid + 1;
        }
    }
    return result;
}

// A linear scan, so the list needs no order. An equal value wins at once; otherwise a positive
// mode finds the smallest value above the target and a negative one the largest below. For 10, 40,
// 25 and target 20, mode 1 gives index 2 and mode -1 gives index 0.
std::optional<std::size_t> nearest(std::span<const Value> list, const Value& target, std::int64_t mode)
{
    if (mode == 0) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (same_kind(list[i], target) && value::compare(list[i], target) == 0)
                return i;
        }
        return std::nullopt;
    }
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!same_kind(list[i], target))
            continue;
        auto order = value::compare(list[i], target);
        if (order == 0)
            return i;
        bool beyond = mode > 0 ? order > 0 : order < 0;
        if (!beyond)
            continue;
        // Strict comparisons leave the earlier position in place when two candidates are equal.
        if (!best)
            best = i;
        else if (auto against = value::compare(list[i], list[*best]); mode > 0 ? against < 0 : against > 0)
            best = i;
    }
    return best;
}

std::vector<Value> nth_col(const Grid& grid, std::uint32_t col)
{
    std::vector<Value> out;
    out.reserve(grid.rows);
    for (std::uint32_t row = 0; row < grid.rows; ++row)
        out.push_back(grid.at(row, col));
    return out;
}

// Rows lie one after another in values, so a row is a contiguous slice: with three columns, row 2
// is values 6 to 8. The row must exist, as nothing is checked here.
std::vector<Value> nth_row(const Grid& grid, std::uint32_t row)
{
    auto first = grid.values.begin() + std::ptrdiff_t(std::size_t(row) * grid.cols);
    return std::vector<Value>(first, first + grid.cols);
}

Operand f_match(const Args& args)
{
    auto target = target_of(args);
    if (!target)
        return error(target.error());
    Grid list = args.grid(1);
    auto type = args.num_or(2, 1);
    if (!type)
        return error(type.error());
    // NaN is caught here because it fails every comparison and would otherwise fall through to the
    // descending scan.
    if (*type == 0 || std::isnan(*type))
        return position(exact(list.values, *target));
    if (*type > 0)
        return position(approx_position(list.values, *target));
    // A negative type expects descending values and keeps the last one not below the target. For
    // 30, 20, 10 and target 15 the scan passes 30 and 20, stops at 10, and answers position 2.
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < list.values.size(); ++i) {
        const Value& v = list.values[i];
        if (!same_kind(v, *target))
            continue;
        if (value::compare(v, *target) < 0)
            break;
        last = i;
    }
    return position(last);
}

Operand f_xmatch(const Args& args)
{
    auto target = target_of(args);
    if (!target)
        return error(target.error());
    Grid list = args.grid(1);
    auto mode = args.num_or(2, 0);
    if (!mode)
        return error(mode.error());
    std::int64_t m = whole_or_zero(*mode);
    if (m == 0 || m == 2)
        return position(exact(list.values, *target));
    // From here nearest looks at the sign of the mode alone, so 3 acts like 1.
    return position(nearest(list.values, *target, m));
}

Operand f_vlookup(const Args& args) { return table_lookup(args, true); }
Operand f_hlookup(const Args& args) { return table_lookup(args, false); }

// Finds the position in the lookup range first and evaluates the return range after a match, so a
// failed search never evaluates argument 2. A return range is answered as a reference to one of
// its rows or columns.
Operand f_xlookup(const Args& args)
{
    auto target = target_of(args);
    if (!target)
        return error(target.error());
    Grid list = args.grid(1);
    // An error in the mode argument does not end the lookup; it counts as 0.
    std::int64_t mode = whole_or_zero(args.num_or(4, 0).value_or(0));
    std::optional<std::size_t> at;
    if (mode == 0 || mode == 2) {
        auto search = args.num_or(5, 1);
        // A negative argument 5 searches from the end. An error there means a forward search.
        at = exact(list.values, *target, search && *search < 0);
    } else {
        at = nearest(list.values, *target, mode);
    }
    if (!at) {
        // The fallback is evaluated just when nothing matched, and is passed on as an operand, so
        // it may itself be a reference.
        if (!args.absent(3) && !args.omitted(3))
            return args.operand(3);
        return error(ErrorKind::NA);
    }

    // The row (or, for a lookup row of several columns, the column) of the return
    // range at the match; a position past the return range has no answer.
    Operand returned = args.operand(2);
    if (const RangeOperand* r = returned.if_range()) {
        const Range& range = r->range;
        // With keys in B1:F1 and a match at 2, a return range B3:F4 answers D3:D4. With keys in
        // A1:A5, the same match in C1:D5 answers C3:D3.
        bool across = list.rows == 1 && list.cols > 1;
        std::uint64_t extent = across ? std::uint64_t(range.end.col) - range.start.col + 1 : std::uint64_t(range.end.row) - range.start.row + 1;
        if (*at >= extent)
            return error(ErrorKind::NA);
        std::uint32_t k = std::uint32_t(*at);
        if (across)
            return range_of(r->sheet, range.start.row, range.start.col + k, range.end.row, range.start.col + k);
        return range_of(r->sheet, range.start.row + k, range.start.col, range.start.row + k, range.end.col);
    }
    Grid g = args.eval().grid(returned);
    if (*at >= g.values.size())
        return error(ErrorKind::NA);
    return g.values[*at];
}

// With three arguments, keys and results come from separate grids; otherwise both are cut from
// argument 1. The keys must ascend, as approx_position searches them by halving.
Operand f_lookup(const Args& args)
{
    Value target = args.value(0);
    std::vector<Value> keys;
    std::vector<Value> results;
    if (args.count() == 3 && !args.omitted(2)) {
        keys = std::move(args.grid(1).values);
        results = std::move(args.grid(2).values);
    } else {
        Grid g = args.grid(1);
        // A tall or square grid is searched down its first column and answered from its last; a
        // wide one uses its first and last rows.
        if (g.rows >= g.cols) {
            keys = nth_col(g, 0);
            results = nth_col(g, g.cols - 1);
        } else {
            keys = nth_row(g, 0);
            results = nth_row(g, g.rows - 1);
        }
    }
    auto at = approx_position(keys, target);
    // The results may be shorter than the keys, so a match can lie past their end.
    if (!at || *at >= results.size())
        return error(ErrorKind::NA);
    return results[*at];
}

// For a range the answer is a narrowed reference, and for anything else one value. In a range, a
// row or column number of 0 selects that whole axis.
Operand f_index(const Args& args)
{
    auto row_number = args.num(1);
    if (!row_number)
        return error(row_number.error());
    auto col_number = args.num_or(2, 0);
    if (!col_number)
        return error(col_number.error());
    std::int64_t row = whole_or_zero(*row_number);
    std::int64_t col = whole_or_zero(*col_number);
    if (row < 0 || col < 0)
        return error(ErrorKind::Value);
    bool no_column = args.absent(2) || args.omitted(2);

    Operand o = args.operand(0);
    if (const RangeOperand* r = o.if_range()) {
        Range range = r->range;
        // In a single row, a lone number counts along the columns: INDEX(B2:F2,3) becomes row 1,
        // column 3 and answers D2.
        if (range.start.row == range.end.row && no_column) {
            col = row;
            row = 1;
        }
        std::int64_t height = std::int64_t(range.end.row) - range.start.row + 1;
        std::int64_t width = std::int64_t(range.end.col) - range.start.col + 1;
        if (row > height || col > width)
            return error(ErrorKind::Ref);
        // Zero leaves the rows as they are, so INDEX(A1:C3,0,2) answers B1:B3.
        if (row > 0)
            range.start.row = range.end.row = range.start.row + std::uint32_t(row - 1);
        if (col > 0)
            range.start.col = range.end.col = range.start.col + std::uint32_t(col - 1);
        return RangeOperand {range, r->sheet};
    }
    Grid g = args.eval().grid(o);
    if (g.rows == 1 && no_column) {
        col = row;
        row = 1;
    }
    // An array is answered by one value, so 0 is raised to 1 on both axes.
    row = std::max<std::int64_t>(row, 1);
    col = std::max<std::int64_t>(col, 1);
    if (row > g.rows || col > g.cols)
        return error(ErrorKind::Ref);
    return g.at(std::uint32_t(row - 1), std::uint32_t(col - 1));
}

// Moves and resizes a reference by arithmetic alone. OFFSET(A1:B2,1,2) keeps the 2 by 2 size and
// gives row0 = 1, row_end = 3, col0 = 2 and col_end = 4, which is C2:D3.
Operand f_offset(const Args& args)
{
    Operand o = args.operand(0);
    const RangeOperand* r = o.if_range();
    if (!r)
        return error(ErrorKind::Value);
    auto rows = args.num(1);
    if (!rows)
        return error(rows.error());
    auto cols = args.num(2);
    if (!cols)
        return error(cols.error());
    const Range& range = r->range;
    // Height and width default to the size of the given range; an error in either argument counts
    // as 1.
    std::int64_t height = whole_or_zero(args.num_or(3, double(range.end.row) - range.start.row + 1).value_or(1));
    std::int64_t width = whole_or_zero(args.num_or(4, double(range.end.col) - range.start.col + 1).value_or(1));

    // Checked arithmetic: offsets saturate at the 64-bit limits, so the sums may not fit.
    std::int64_t row0 = 0;
    std::int64_t col0 = 0;
    std::int64_t row_end = 0;
    std::int64_t col_end = 0;
    if (__builtin_add_overflow(std::int64_t(range.start.row), whole_or_zero(*rows), &row0)
        || __builtin_add_overflow(std::int64_t(range.start.col), whole_or_zero(*cols), &col0)
        || __builtin_add_overflow(row0, height, &row_end) || __builtin_add_overflow(col0, width, &col_end))
        return error(ErrorKind::Ref);
    // The ends are exclusive, hence the comparison with one past the last row and column. Passing
    // this test is what makes the 32-bit casts below lossless.
    if (row0 < 0 || col0 < 0 || height < 1 || width < 1 || row_end > std::int64_t(last_row) + 1 || col_end > std::int64_t(last_col) + 1)
        return error(ErrorKind::Ref);
    return range_of(r->sheet, std::uint32_t(row0), std::uint32_t(col0), std::uint32_t(row_end - 1), std::uint32_t(col_end - 1));
}

Operand f_indirect(const Args& args)
{
    auto text = args.text(0);
    if (!text)
        return error(text.error());
    std::string_view reference = *text;
    std::optional<std::string> sheet_name;
    // The last exclamation mark is the separator, since a quoted sheet name may contain one
    // itself.
    if (auto bang = reference.rfind('!'); bang != std::string_view::npos) {
        std::string_view name = reference.substr(0, bang);
        reference.remove_prefix(bang + 1);
        while (name.starts_with('\''))
            name.remove_prefix(1);
        while (name.ends_with('\''))
            name.remove_suffix(1);
        std::string unquoted;
        // A doubled apostrophe stands for one: 'Q1''s'!B2 names the sheet Q1's. The first of the
        // pair is copied and the second skipped.
        for (std::size_t i = 0; i < name.size(); ++i) {
            unquoted += name[i];
            if (name[i] == '\'' && i + 1 < name.size() && name[i + 1] == '\'')
                ++i;
        }
        sheet_name = std::move(unquoted);
    }
    const Eval& eval = args.eval();
    auto sheet = eval.sheet_index(sheet_name ? std::optional<std::string_view>(*sheet_name) : std::nullopt);
    if (!sheet)
        return error(sheet.error());
    // Cell notation is tried before defined names, so text that parses as a range never reaches
    // the name lookup.
    if (auto range = Range::parse(reference))
        return RangeOperand {*range, *sheet};
    // A name brings its own sheet. A sheet prefix must still resolve above, but does not change
    // the answer.
    if (auto named = eval.book.name(reference))
        return RangeOperand {named->second, named->first};
    return error(ErrorKind::Ref);
}

Operand f_address(const Args& args)
{
    auto row = args.num(0);
    if (!row)
        return error(row.error());
    auto col = args.num(1);
    if (!col)
        return error(col.error());
    auto mode = args.num_or(2, 1);
    if (!mode)
        return error(mode.error());
    // Written as negated comparisons so that NaN is refused too.
    if (!(*row >= 1) || !(*col >= 1))
        return error(ErrorKind::Value);
    constexpr double limit = 4294967295.0;
    CellRef ref;
    // Capped before the cast, which would be undefined above 2^32 - 1, then made zero-based; the
    // test above ensures that the subtraction cannot wrap.
    ref.row = std::uint32_t(std::min(*row, limit)) - 1;
    ref.col = std::uint32_t(std::min(*col, limit)) - 1;
    std::int64_t m = whole_or_zero(*mode);
    // For row 3 and column 2, mode 1 gives $B$3, mode 2 gives B$3, mode 3 gives $B3, and other
    // modes give B3.
    ref.abs_row = m == 1 || m == 2;
    ref.abs_col = m == 1 || m == 3;
    std::string out = ref.a1();
    if (!args.absent(4) && !args.omitted(4)) {
        // An error in the sheet text leaves the address without a sheet name.
        if (auto sheet = args.text(4))
            out = parser::quote_sheet(*sheet) + "!" + out;
    }
    return Value::text(std::move(out));
}

Operand f_row(const Args& args) { return row_or_column(args, true); }
Operand f_column(const Args& args) { return row_or_column(args, false); }
Operand f_rows(const Args& args) { return rows_or_columns(args, true); }
Operand f_columns(const Args& args) { return rows_or_columns(args, false); }

} // namespace hv::sheet::functions
