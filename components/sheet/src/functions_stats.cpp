// Statistical functions. Every function gathers its values with one of the Args
// accessors, sums with the compensated sum, and takes order statistics by the inclusive
// rule (linear interpolation between neighbouring sorted values), so MEDIAN, PERCENTILE
// and QUARTILE agree.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "function_families.hpp"
#include "saturate.hpp"

namespace hv::sheet::functions {

namespace {

// The finite seed for largest and smallest: any ordinary number in the list replaces it on the
// first comparison.
constexpr double most = std::numeric_limits<double>::max();

Operand error(ErrorKind kind)
{
    return Operand::error(kind);
}

Operand number(double x)
{
    return Value::number(x);
}

Operand result(std::expected<double, ErrorKind> x)
{
    return x ? number(*x) : error(x.error());
}

// Ascending, NaNs (which stored values may hold) after every number.
bool before(double a, double b)
{
    // A plain < would make a NaN equivalent to every number, which breaks the strict weak ordering
    // that the sorts and selections here require.
    return a < b || (std::isnan(b) && !std::isnan(a));
}

// Passes a failed gathering on as its error without calling f. The list is held by value and
// handed over as a modifiable lvalue, so f may reorder it in place, as f_median does.
template <typename F>
Operand over_numbers(std::expected<std::vector<double>, ErrorKind> list, F f)
{
    if (!list)
        return error(list.error());
    return f(*list);
}

// Takes the square root of variance and so inherits its limits: a sample deviation of one number
// is Div0, a population deviation of one number is 0.
Operand deviation(const Args& args, bool sample)
{
    return over_numbers(args.numbers(), [&](const std::vector<double>& list) {
        auto v = variance(list, sample);
        return v ? number(std::sqrt(*v)) : error(v.error());
    });
}

// The numbers of argument 0 alone, then k = argument 1 (the list's error first).
template <typename F>
Operand list_then_k(const Args& args, F f)
{
    // Slicing keeps k itself from being gathered as one of the data values.
    auto list = args.slice(0, 1).numbers();
    if (!list)
        return error(list.error());
    auto k = args.num(1);
    if (!k)
        return error(k.error());
    return f(*list, *k);
}

Operand large_or_small(const Args& args, bool large)
{
    return list_then_k(args, [&](std::vector<double>& list, double k) {
        // A fractional k rounds up, so 1.2 asks for rank 2. Saturating comes before the integer
        // conversion because a huge double has no 64-bit value, and the floor of 0 keeps a
        // negative k from wrapping to a huge rank in the unsigned comparison below.
        std::int64_t rank = std::max<std::int64_t>(0, saturate_to_i64(std::ceil(k)));
        std::size_t n = list.size();
        if (rank == 0 || std::uint64_t(rank) > n)
            return error(ErrorKind::Num);
        // Ranks count from 1 and positions from 0. With five values and rank 2, the second largest
        // sits at ascending position 3 and the second smallest at position 1.
        std::size_t at = large ? n - std::size_t(rank) : std::size_t(rank) - 1;
        // Selection puts the right value at this one position without sorting the rest, so the
        // neighbours are in no useful order afterwards.
        std::nth_element(list.begin(), list.begin() + std::ptrdiff_t(at), list.end(), before);
        return number(list[at]);
    });
}

Operand count_values(const std::vector<Value>& values, bool numbers_only)
{
    // Looks just at what each value is, so an error value is not passed on as the result: with
    // numbers_only it is skipped, otherwise it counts like any other filled value.
    std::size_t n = 0;
    for (const Value& v : values)
        n += numbers_only ? v.if_number() != nullptr : !v.is_empty();
    return number(double(n));
}

} // namespace

double largest(std::span<const double> list)
{
    // An empty list gives 0 rather than an error, and this is what f_max and f_maxa return when no
    // numbers are found.
    if (list.empty())
        return 0;
    double m = -most;
    // The running value has to be the first argument: std::max keeps it when the comparison is
    // false, so a NaN in the list is passed over.
    for (double x : list)
        m = std::max(m, x);
    return m;
}

double smallest(std::span<const double> list)
{
    // Zero for an empty list, matching largest.
    if (list.empty())
        return 0;
    double m = most;
    for (double x : list)
        m = std::min(m, x);
    return m;
}

std::expected<double, ErrorKind> mean(std::span<const double> numbers)
{
    if (numbers.empty())
        return std::unexpected(ErrorKind::Div0);
    return sum(numbers) / double(numbers.size());
}

std::expected<double, ErrorKind> variance(std::span<const double> numbers, bool sample)
{
    std::size_t n = numbers.size();
    // A sample needs two numbers and a population one, so neither divisor below can be zero and
    // the mean of the list exists. For 1, 2, 3, 4 the mean is 2.5 and the squares add up to 5,
    // giving 5/3 for a sample and 1.25 for a population.
    if (n < (sample ? 2u : 1u))
        return std::unexpected(ErrorKind::Div0);
    double m = *mean(numbers);
    std::vector<double> squares;
    squares.reserve(n);
    for (double x : numbers)
        squares.push_back((x - m) * (x - m));
    return sum(squares) / double(sample ? n - 1 : n);
}

// Works on its own copy, so the caller's order survives unless the list is moved in. NaNs end up
// at the back.
std::vector<double> sorted(std::vector<double> numbers)
{
    std::stable_sort(numbers.begin(), numbers.end(), before);
    return numbers;
}

// Reorders the caller's list, so callers must not rely on its order afterwards. Both list_then_k
// and over_numbers hand over a list of their own for this.
std::expected<double, ErrorKind> percentile(std::vector<double>& numbers, double k)
{
    // Written as a negated range test so that a NaN k, for which both comparisons are false, is
    // rejected too.
    if (numbers.empty() || !(k >= 0 && k <= 1))
        return std::unexpected(ErrorKind::Num);
    // Only the two neighbours are needed: the lower one selected, the upper one the
    // smallest value after it.
    double c = k * double(numbers.size() - 1);
    // For the values 1, 2, 3, 4 and k = 0.5, c is 1.5, so the neighbours are positions 1 and 2,
    // holding 2 and 3, and the result is 2 + 0.5 * 1 = 2.5.
    double lo = std::floor(c);
    double hi = std::ceil(c);
    auto at = numbers.begin() + std::ptrdiff_t(lo);
    std::nth_element(numbers.begin(), at, numbers.end(), before);
    double low = *at;
    // When c is whole there is nothing to interpolate. This also covers k = 1, where the selected
    // position is the last one and no value follows it to search.
    double high = hi == lo ? low : *std::min_element(at + 1, numbers.end(), before);
    return low + (c - lo) * (high - low);
}

Operand f_average(const Args& args)
{
    return over_numbers(args.numbers(), [](const std::vector<double>& list) { return result(mean(list)); });
}

// Differs from f_average just in the accessor that picks and converts the values.
Operand f_averagea(const Args& args)
{
    return over_numbers(args.numbers_a(), [](const std::vector<double>& list) { return result(mean(list)); });
}

Operand f_max(const Args& args) { return over_numbers(args.numbers(), [](const std::vector<double>& l) { return number(largest(l)); }); }
Operand f_min(const Args& args) { return over_numbers(args.numbers(), [](const std::vector<double>& l) { return number(smallest(l)); }); }
Operand f_maxa(const Args& args) { return over_numbers(args.numbers_a(), [](const std::vector<double>& l) { return number(largest(l)); }); }
Operand f_mina(const Args& args) { return over_numbers(args.numbers_a(), [](const std::vector<double>& l) { return number(smallest(l)); }); }

Operand f_median(const Args& args)
{
    // The list is taken as non-const because percentile reorders it.
    return over_numbers(args.numbers(), [](std::vector<double>& list) { return result(percentile(list, 0.5)); });
}

Operand f_mode(const Args& args)
{
    // The first value (in list order) of the highest count, counted after a sort: each
    // value's count and its first position in the list.
    auto list = args.numbers();
    if (!list)
        return error(list.error());
    std::vector<std::pair<double, std::size_t>> order;
    order.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i)
        order.emplace_back((*list)[i], i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return before(a.first, b.first); });
    // Starting at 1 means a value that occurs once can't win, so a list without repeats leaves
    // best unset and ends in NA.
    std::size_t best_count = 1;
    std::size_t best_first = 0;
    std::optional<double> best;
    for (std::size_t i = 0; i < order.size();) {
        // Exact equality groups the values (a NaN never equals itself: counted alone).
        std::size_t j = i + 1;
        while (j < order.size() && order[j].first == order[i].first)
            ++j;
        std::size_t count = j - i;
        std::size_t first = order[i].second; // stable: the group's first list position
        // Groups arrive in ascending value order, so a tie has to be settled by list position. For
        // 5, 3, 3, 5 the group of 3 comes first with count 2 and first position 1, then the group
        // of 5 ties and wins with position 0. Testing best keeps single values out while nothing
        // has repeated yet.
        if (count > best_count || (count == best_count && best && first < best_first)) {
            best_count = count;
            best_first = first;
            best = (*list)[first];
        }
        i = j;
    }
    return best ? number(*best) : error(ErrorKind::NA);
}

// Values given directly are judged more loosely than those in a grid: a typed boolean or a text
// such as "12" counts, while in a referenced cell just a stored number does. Errors add nothing in
// either case.
Operand f_count(const Args& args)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < args.count(); ++i) {
        Operand o = args.operand(i);
        if (const Value* v = o.if_value()) {
            const std::string* t = v->if_text();
            n += v->if_number() || v->if_bool() || (t && value::parse_number_text(*t));
            continue;
        }
        for (const Value& cell : args.eval().grid(o).values)
            n += cell.if_number() != nullptr;
    }
    return number(double(n));
}

Operand f_counta(const Args& args)
{
    return count_values(args.values(), false);
}

// Computes the size of the range and subtracts the filled cells, so the unused area costs no work
// however large the range is.
Operand f_countblank(const Args& args)
{
    Operand o = args.operand(0);
    const RangeOperand* r = o.if_range();
    if (!r)
        return error(ErrorKind::Value);
    const Range& range = r->range;
    // Both ends are inclusive, hence the + 1: three rows by two columns give 6. The arithmetic is
    // in double so that the product for a very large range can't overflow an integer.
    double total = (double(range.end.row) - range.start.row + 1) * (double(range.end.col) - range.start.col + 1);

    // Only the entries inside the used part are visited, each drawn from the budget.
    const Eval& eval = args.eval();
    auto part = eval.used(r->sheet, range);
    // No overlap with the used part means that every cell in the range is blank.
    if (!part)
        return number(total);
    const CellMap& cells = eval.book.sheets[r->sheet].cells;
    std::uint64_t filled = 0;
    for (std::uint32_t row = part->start.row; row <= part->end.row; ++row) {
        // Relies on the map being ordered by row and then column: each row starts at its first
        // wanted column and ends at the first entry outside the row or the column limit.
        for (auto it = cells.lower_bound(Cell {row, part->start.col}); it != cells.end() && it->first.row == row && it->first.col <= part->end.col; ++it) {
            // A missing budget means no limit; an exhausted one ends the count with Num instead of
            // a partial total.
            if (eval.budget && !eval.budget->take(1))
                return error(ErrorKind::Num);
            const Value& v = it->second.value;
            const std::string* t = v.if_text();
            // A cell holding an empty text still counts as blank.
            filled += !v.is_empty() && !(t && t->empty());
        }
    }
    return number(total - double(filled));
}

Operand f_large(const Args& args) { return large_or_small(args, true); }
Operand f_small(const Args& args) { return large_or_small(args, false); }

Operand f_rank(const Args& args)
{
    auto x = args.num(0);
    if (!x)
        return error(x.error());
    Grid ref = args.grid(1);
    // An omitted order, or one that gives an error, is taken as 0, which ranks from the largest
    // down.
    double order = args.num_or(2, 0).value_or(0);
    bool found = false;
    std::size_t beyond = 0;
    for (const Value& cell : ref.values) {
        const double* v = cell.if_number();
        if (!v)
            continue;
        found = found || *v == *x;
        // Counts the values strictly ahead of x, so equal values share a rank. In 9, 7, 7, 4 both
        // 7s have rank 2 and the 4 has rank 4.
        beyond += order == 0 ? *v > *x : *v < *x;
    }
    // The rank exists only for a number that occurs in the grid itself; otherwise the result is
    // NA.
    return found ? number(double(beyond + 1)) : error(ErrorKind::NA);
}

Operand f_percentile(const Args& args)
{
    return list_then_k(args, [](std::vector<double>& list, double k) { return result(percentile(list, k)); });
}

Operand f_quartile(const Args& args)
{
    return list_then_k(args, [](std::vector<double>& list, double q) {
        // The fraction is dropped before the range check, so 1.9 means the first quartile and 4.9
        // still means the maximum. The negated test also turns away NaN.
        double t = std::trunc(q);
        if (!(t >= 0 && t <= 4))
            return error(ErrorKind::Num);
        return result(percentile(list, t * 0.25));
    });
}

Operand f_var_s(const Args& args)
{
    return over_numbers(args.numbers(), [](const std::vector<double>& l) { return result(variance(l, true)); });
}

Operand f_var_p(const Args& args)
{
    return over_numbers(args.numbers(), [](const std::vector<double>& l) { return result(variance(l, false)); });
}

Operand f_stdev_s(const Args& args) { return deviation(args, true); }
Operand f_stdev_p(const Args& args) { return deviation(args, false); }

Operand f_correl(const Args& args)
{
    Grid a = args.grid(0);
    Grid b = args.grid(1);
    // Compares the number of cells, not the shape, since the values are paired by their index in
    // each grid.
    if (a.values.size() != b.values.size())
        return error(ErrorKind::NA);
    std::vector<double> xs;
    std::vector<double> ys;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        const double* x = a.values[i].if_number();
        const double* y = b.values[i].if_number();
        // A pair is dropped as a whole when either side is not a number, which keeps xs and ys the
        // same length and each x beside its own y.
        if (x && y) {
            xs.push_back(*x);
            ys.push_back(*y);
        }
    }
    auto mx = mean(xs);
    auto my = mean(ys);
    if (!mx || !my)
        return error(ErrorKind::Div0);
    std::vector<double> pxy;
    std::vector<double> pxx;
    std::vector<double> pyy;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        double dx = xs[i] - *mx;
        double dy = ys[i] - *my;
        pxy.push_back(dx * dy);
        pxx.push_back(dx * dx);
        pyy.push_back(dy * dy);
    }
    double sxx = sum(pxx);
    double syy = sum(pyy);
    // A series without spread has no correlation and would make the divisor zero. A single pair
    // ends here too, as both of its deviations are 0.
    if (sxx == 0 || syy == 0)
        return error(ErrorKind::Div0);
    // The counts in the covariance and the variances cancel out, so plain sums are enough. For the
    // pairs (1,2), (2,4), (3,6) this is 4 / sqrt(2 * 8) = 1.
    return number(sum(pxy) / std::sqrt(sxx * syy));
}

Operand f_subtotal(const Args& args)
{
    auto code = args.num(0);
    if (!code)
        return error(code.error());
    // Drops the hundreds, so 109 selects the same function as 9. A negative code keeps its sign
    // through fmod and fails the range test.
    double c = std::fmod(std::trunc(*code), 100);
    Args rest = args.slice(1);
    // The range is tested before the conversion to int, because converting a NaN would be
    // undefined; everything outside 1 to 11 becomes 0 and takes the default branch.
    switch (c >= 1 && c <= 11 ? int(c) : 0) {
    case 1: return f_average(rest);
    // Unlike f_count, this does not count booleans or texts that read as numbers, even when they
    // are given directly.
    case 2: return count_values(rest.values(), true);
    case 3: return count_values(rest.values(), false);
    case 4: return f_max(rest);
    case 5: return f_min(rest);
    case 6:
        return over_numbers(rest.numbers(), [](const std::vector<double>& l) {
            double p = 1;
            for (double x : l)
                p *= x;
            return number(p);
        });
    case 7: return f_stdev_s(rest);
    case 8: return f_stdev_p(rest);
    case 9: return over_numbers(rest.numbers(), [](const std::vector<double>& l) { return number(sum(l)); });
    case 10: return f_var_s(rest);
    case 11: return f_var_p(rest);
    default: return error(ErrorKind::Value);
    }
}

} // namespace hv::sheet::functions
