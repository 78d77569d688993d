// The worksheet functions: one entry point, functions::call, which finds a function
// by its name in the catalogue of 175, checks the argument count and runs it with an
// Args view that evaluates and coerces arguments on demand (never twice unless asked,
// never ones a function does not need).
#pragma once

#include <algorithm>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/sheet/eval.hpp"

namespace hv::sheet::functions {

// One call's arguments, borrowed for the call. Positions count from 0; a position past
// the end is absent (it reads as the empty value); an argument written as nothing is
// omitted (present, and empty).
class Args {
public:
    Args(const Eval& eval, std::span<const Expr> args) : m_eval(eval), m_args(args) {}

    const Eval& eval() const { return m_eval; }
    std::size_t count() const { return m_args.size(); }
    bool absent(std::size_t i) const { return i >= m_args.size(); }
    bool omitted(std::size_t i) const { return i < m_args.size() && m_args[i].as<Expr::Missing>(); }
    // The view of `n` arguments from `first` on (fewer where the call has fewer).
    Args slice(std::size_t first, std::size_t n = SIZE_MAX) const
    {
        first = std::min(first, m_args.size());
        return Args(m_eval, m_args.subspan(first, std::min(n, m_args.size() - first)));
    }

    // The argument's operand (the empty value when absent).
    Operand operand(std::size_t i) const;
    // Reduced to one value (Eval::to_scalar).
    Value value(std::size_t i) const;
    // As a number: empty 0, a boolean 1 or 0, a text read as typed numbers are.
    std::expected<double, ErrorKind> num(std::size_t i) const;
    std::expected<double, ErrorKind> num_or(std::size_t i, double fallback) const;
    std::expected<std::string, ErrorKind> text(std::size_t i) const;
    std::expected<bool, ErrorKind> boolean(std::size_t i) const;
    std::expected<bool, ErrorKind> bool_or(std::size_t i, bool fallback) const;
    // The argument as a grid (Eval::grid); absent gives one empty value.
    Grid grid(std::size_t i) const;
    // Every argument flattened in order, cells row by row, nothing coerced. A list past
    // max_grid_values values is one "#NUM!".
    std::vector<Value> values() const;
    // The numbers of the arguments from `first` on: direct texts read (unreadable ones
    // "#VALUE!"), booleans 1 or 0, omitted arguments skipped; cells' texts, booleans
    // and empties skipped. The first error stops it.
    std::expected<std::vector<double>, ErrorKind> numbers(std::size_t first = 0) const;
    // The same over all arguments, cells' texts counting 0 and booleans 1 or 0, and
    // empty direct arguments skipped.
    std::expected<std::vector<double>, ErrorKind> numbers_a() const;

private:
    std::expected<std::vector<double>, ErrorKind> gather(std::size_t first, bool all) const;

    const Eval& m_eval;
    std::span<const Expr> m_args;
};

// The function's operand, or "#NAME?" for a name outside the catalogue (after one
// "_XLFN." prefix is dropped) and "#VALUE!" for a count it refuses; a number result is
// normalised ("#NUM!" when not finite, 0 for -0).
Operand call(const Eval& eval, std::string_view name, std::span<const Expr> args);

// The rows and columns of the second argument when it is a cell range, as written.
std::optional<std::uint64_t> a_range_rows(const Args& args);
std::optional<std::uint64_t> a_range_cols(const Args& args);

// The compensated sum of the numbers in order (0 for none).
double sum(std::span<const double> numbers);

// The compensated mean of the numbers ("#DIV/0!" for none).
std::expected<double, ErrorKind> mean(std::span<const double> numbers);
// The two-pass variance of the numbers, of a sample (divided by n - 1) or of the whole
// population (by n); "#DIV/0!" with fewer than 2 (sample) or 1 (population) numbers.
std::expected<double, ErrorKind> variance(std::span<const double> numbers, bool sample);
// The numbers sorted ascending, stably.
std::vector<double> sorted(std::vector<double> numbers);
// The k-th percentile (k in 0..1) interpolated linearly between neighbouring sorted
// values; "#NUM!" for no numbers or k outside 0..1. Sorts the list in place.
std::expected<double, ErrorKind> percentile(std::vector<double>& numbers, double k);

// Whether the whole text matches the pattern, case ignored: "*" any run, "?" one
// character, "~" makes the next character literal (a "~" at the end matches nothing).
bool wildcard(std::string_view pattern, std::string_view text);

// The cells meeting every (range, criterion) pair of a call, given as argument
// positions: their positions in row-by-row order, and each pair's grid.
struct Hits {
    std::vector<std::size_t> positions;
    std::vector<Grid> grids;
};
// A criterion's error, or "#VALUE!" when the grids' shapes differ.
std::expected<Hits, ErrorKind> criteria_hits(const Args& args, std::span<const std::pair<std::size_t, std::size_t>> pairs);

// Argument 2 as rows x cols values aligned to a criteria grid: a cell range read as the
// block of that size at its top-left cell, anything else its grid's values in order,
// padded with empty values.
std::vector<Value> aligned(const Args& args, std::uint32_t rows, std::uint32_t cols);

// The approximate match in a list sorted ascending: the last value of the target's kind
// not greater than it, by binary search (values of other kinds passed over).
std::optional<std::size_t> approx_position(std::span<const Value> list, const Value& target);
// Mode 0: the first equal value of the target's kind; above 0: an equal value or else the
// first of the smallest greater ones; below 0: an equal value or else the first of the
// largest smaller ones.
std::optional<std::size_t> nearest(std::span<const Value> list, const Value& target, std::int64_t mode);
// A grid's column top to bottom, its row left to right (the index inside the grid).
std::vector<Value> nth_col(const Grid& grid, std::uint32_t col);
std::vector<Value> nth_row(const Grid& grid, std::uint32_t row);

// A value as a serial day number: a number itself (unchecked), a text read as a date or
// time, else as a number ("#VALUE!" otherwise), TRUE 1, FALSE and empty 0, an error its
// kind.
std::expected<double, ErrorKind> serial_of(const Value& v);
// The calendar parts of a serial's day; "#NUM!" below 0, from 2958466 on, or NaN. Serial
// 0 is 1900-01-00 and 60 the kept 1900-02-29.
struct Ymd {
    std::int64_t year;
    std::uint32_t month;
    std::uint32_t day;
};
std::expected<Ymd, ErrorKind> ymd_of(double serial);
// Whether the serial's day is neither a Saturday, a Sunday nor one of the holidays.
bool is_workday(std::span<const double> holidays, double serial);

// The annuity routines (t: payments at the start of each period): the future value, the
// payment ("#NUM!" for no periods), the interest part of payment number per ("#NUM!"
// outside 1..n).
double fv_of(bool t, double r, double n, double pmt, double pv);
std::expected<double, ErrorKind> pmt_of(bool t, double r, double n, double pv, double fv);
std::expected<double, ErrorKind> ipmt_of(bool t, double r, double per, double n, double pv, double fv);
// A root of g by Newton's iteration from x0 with a forward-difference derivative; "#NUM!"
// on a zero or non-finite derivative or step, or without convergence in 100 steps.
std::expected<double, ErrorKind> newton(const std::function<double(double)>& g, double x0);

// A one-argument function of argument 0 taken as a number; a NaN result is "#NUM!".
Value trig(const Args& args, double (*f)(double));

// x rounded to `digits` decimals away from zero (up) or toward it, through decimal text.
double round_toward(std::int64_t digits, bool up, double x);

} // namespace hv::sheet::functions
