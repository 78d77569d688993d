/*
 * Runs a worksheet function by name: the name is looked up in a sorted table, the argument count
 * is checked, and the implementation is called with an Args view over the unevaluated argument
 * expressions. Args evaluates an expression when the implementation reads it, then turns the
 * outcome into a scalar, a grid or a flat list of values or numbers. Failures travel back as
 * ErrorKind or as error values, not as exceptions raised here. The row and column extents of a
 * range in the second argument and a compensated sum complete the shared helpers.
 */
#include "hv/sheet/functions.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "function_families.hpp"

namespace hv::sheet::functions {

namespace {

// The argument counts a function accepts.
struct Counts {
    std::uint8_t min = 0;
    std::uint8_t max = 255;
    enum class Parity : std::uint8_t { Any, Odd, Even } parity = Parity::Any;
    // While this is false the bounds and parity are ignored, so a default Counts accepts 0
    // arguments as well as 300.
    bool checked = false;

    // The bounds are tested before the parity. With odd_from(3), 2 fails the lower bound, 4 fails
    // the parity, and 3 and 5 pass.
    bool accepts(std::size_t n) const
    {
        if (!checked)
            return true;
        if (n < min || n > max)
            return false;
        if (parity == Parity::Odd)
            return n % 2 == 1;
        if (parity == Parity::Even)
            return n % 2 == 0;
        return true;
    }
};

// Leaves the count to the implementation, which must then cope with no arguments at all.
// Args::operand helps by giving an empty value for an absent one.
constexpr Counts any() { return Counts {}; }
constexpr Counts between(std::uint8_t min, std::uint8_t max) { return Counts {min, max, Counts::Parity::Any, true}; }
// For one target followed by criteria pairs: 3, 5, 7 and so on up to 255.
constexpr Counts odd_from(std::uint8_t min) { return Counts {min, 255, Counts::Parity::Odd, true}; }
// For lists made of pairs alone. The upper bound is 255 but the parity makes 254 the largest count
// that passes.
constexpr Counts even_from(std::uint8_t min) { return Counts {min, 255, Counts::Parity::Even, true}; }

// One worksheet name. Names are compared byte for byte, without folding case, and an alias is an
// entry of its own that points to the same function.
struct Entry {
    std::string_view name;
    Counts counts;
    Operand (*run)(const Args&); // null: answers "#NAME?"
};

// The catalogue, in byte order of the names (a count above 255 never comes from the
// parser's argument lists, which the catalogue's largest bound 255 covers).
constexpr std::array<Entry, 175> catalogue = {{
    {"ABS", any(), &f_abs},
    {"ACOS", any(), &f_acos},
    {"ADDRESS", between(2, 5), &f_address},
    {"AND", any(), &f_and},
    {"ASIN", any(), &f_asin},
    {"ATAN", any(), &f_atan},
    {"ATAN2", any(), &f_atan2},
    {"AVERAGE", any(), &f_average},
    {"AVERAGEA", any(), &f_averagea},
    {"AVERAGEIF", between(2, 3), &f_averageif},
    {"AVERAGEIFS", odd_from(3), &f_averageifs},
    {"CEILING", any(), &f_ceiling},
    {"CEILING.MATH", any(), &f_ceiling_math},
    {"CHAR", any(), &f_char},
    {"CHOOSE", between(2, 255), &f_choose},
    {"CLEAN", any(), &f_clean},
    {"CODE", any(), &f_code},
    {"COLUMN", any(), &f_column},
    {"COLUMNS", any(), &f_columns},
    {"CONCAT", any(), &f_concat},
    {"CONCATENATE", any(), &f_concat},
    {"CORREL", between(2, 2), &f_correl},
    {"COS", any(), &f_cos},
    {"COUNT", any(), &f_count},
    {"COUNTA", any(), &f_counta},
    {"COUNTBLANK", between(1, 1), &f_countblank},
    {"COUNTIF", between(2, 2), &f_countif},
    {"COUNTIFS", even_from(2), &f_countifs},
    {"DATE", between(3, 3), &f_date},
    {"DATEDIF", between(3, 3), &f_datedif},
    {"DATEVALUE", any(), &f_datevalue},
    {"DAY", any(), &f_day},
    {"DAYS", any(), &f_days},
    {"DEGREES", any(), &f_degrees},
    {"DOLLAR", between(1, 3), &f_dollar},
    {"EDATE", any(), &f_edate},
    {"EOMONTH", any(), &f_eomonth},
    {"ERROR.TYPE", any(), &f_error_type},
    {"EVEN", any(), &f_even},
    {"EXACT", any(), &f_exact},
    {"EXP", any(), &f_exp},
    {"FACT", any(), &f_fact},
    {"FALSE", any(), &f_false},
    {"FIND", between(2, 3), &f_find},
    {"FIXED", between(1, 3), &f_fixed},
    {"FLOOR", any(), &f_floor},
    {"FLOOR.MATH", any(), &f_floor_math},
    {"FV", between(3, 5), &f_fv},
    {"GCD", any(), &f_gcd},
    {"HLOOKUP", between(3, 4), &f_hlookup},
    {"HOUR", any(), &f_hour},
    {"IF", between(1, 3), &f_if},
    {"IFERROR", between(2, 2), &f_iferror},
    {"IFNA", between(2, 2), &f_ifna},
    {"IFS", even_from(2), &f_ifs},
    {"INDEX", between(2, 3), &f_index},
    {"INDIRECT", between(1, 2), &f_indirect},
    {"INT", any(), &f_int},
    {"IPMT", between(4, 6), &f_ipmt},
    {"IRR", between(1, 2), &f_irr},
    {"ISBLANK", any(), &f_isblank},
    {"ISERR", any(), &f_iserr},
    {"ISERROR", any(), &f_iserror},
    {"ISEVEN", any(), &f_iseven},
    {"ISLOGICAL", any(), &f_islogical},
    {"ISNA", any(), &f_isna},
    {"ISNONTEXT", any(), &f_isnontext},
    {"ISNUMBER", any(), &f_isnumber},
    {"ISODD", any(), &f_isodd},
    {"ISTEXT", any(), &f_istext},
    {"LARGE", between(2, 2), &f_large},
    {"LCM", any(), &f_lcm},
    {"LEFT", between(1, 2), &f_left},
    {"LEN", any(), &f_len},
    {"LN", any(), &f_ln},
    {"LOG", any(), &f_log},
    {"LOG10", any(), &f_log10},
    {"LOOKUP", between(2, 3), &f_lookup},
    {"LOWER", any(), &f_lower},
    {"MATCH", between(2, 4), &f_match},
    {"MAX", any(), &f_max},
    {"MAXA", any(), &f_maxa},
    {"MAXIFS", odd_from(3), &f_maxifs},
    {"MEDIAN", any(), &f_median},
    {"MID", between(3, 3), &f_mid},
    {"MIN", any(), &f_min},
    {"MINA", any(), &f_mina},
    {"MINIFS", odd_from(3), &f_minifs},
    {"MINUTE", any(), &f_minute},
    {"MOD", between(2, 2), &f_mod},
    {"MODE", any(), &f_mode},
    {"MODE.SNGL", any(), &f_mode},
    {"MONTH", any(), &f_month},
    {"MROUND", any(), &f_mround},
    {"N", any(), &f_n},
    {"NA", any(), &f_na},
    {"NETWORKDAYS", between(2, 3), &f_networkdays},
    {"NOT", between(1, 1), &f_not},
    {"NOW", any(), &f_now},
    {"NPER", between(3, 5), &f_nper},
    {"NPV", between(2, 255), &f_npv},
    {"ODD", any(), &f_odd},
    {"OFFSET", between(3, 5), &f_offset},
    {"OR", any(), &f_or},
    {"PERCENTILE", between(2, 2), &f_percentile},
    {"PERCENTILE.INC", between(2, 2), &f_percentile},
    {"PI", any(), &f_pi},
    {"PMT", between(3, 5), &f_pmt},
    {"POWER", any(), &f_power},
    {"PPMT", between(4, 6), &f_ppmt},
    {"PRODUCT", any(), &f_product},
    {"PROPER", any(), &f_proper},
    {"PV", between(3, 5), &f_pv},
    {"QUARTILE", between(2, 2), &f_quartile},
    {"QUARTILE.INC", between(2, 2), &f_quartile},
    {"QUOTIENT", any(), &f_quotient},
    {"RADIANS", any(), &f_radians},
    {"RAND", any(), &f_rand},
    {"RANDBETWEEN", any(), &f_randbetween},
    {"RANK", between(2, 3), &f_rank},
    {"RANK.EQ", between(2, 3), &f_rank},
    {"RATE", between(3, 6), &f_rate},
    {"REPLACE", between(4, 4), &f_replace},
    {"REPT", any(), &f_rept},
    {"RIGHT", between(1, 2), &f_right},
    {"ROUND", between(2, 2), &f_round},
    {"ROUNDDOWN", between(2, 2), &f_rounddown},
    {"ROUNDUP", between(2, 2), &f_roundup},
    {"ROW", any(), &f_row},
    {"ROWS", any(), &f_rows},
    {"SEARCH", between(2, 3), &f_search},
    {"SECOND", any(), &f_second},
    {"SIGN", any(), &f_sign},
    {"SIN", any(), &f_sin},
    {"SMALL", between(2, 2), &f_small},
    {"SQRT", any(), &f_sqrt},
    {"STDEV", any(), &f_stdev_s},
    {"STDEV.P", any(), &f_stdev_p},
    {"STDEV.S", any(), &f_stdev_s},
    {"STDEVP", any(), &f_stdev_p},
    {"SUBSTITUTE", between(3, 4), &f_substitute},
    {"SUBTOTAL", between(2, 255), &f_subtotal},
    {"SUM", any(), &f_sum},
    {"SUMIF", between(2, 3), &f_sumif},
    {"SUMIFS", odd_from(3), &f_sumifs},
    {"SUMPRODUCT", between(1, 255), &f_sumproduct},
    {"SUMSQ", any(), &f_sumsq},
    {"SWITCH", between(3, 254), &f_switch},
    {"T", any(), &f_t},
    {"TAN", any(), &f_tan},
    {"TEXT", between(2, 2), &f_text},
    {"TEXTJOIN", between(3, 255), &f_textjoin},
    {"TIME", any(), &f_time},
    {"TIMEVALUE", any(), &f_timevalue},
    {"TODAY", any(), &f_today},
    {"TRIM", any(), &f_trim},
    {"TRUE", any(), &f_true},
    {"TRUNC", between(1, 2), &f_trunc},
    {"TYPE", any(), &f_type},
    {"UNICHAR", any(), &f_unichar},
    {"UNICODE", any(), &f_code},
    {"UPPER", any(), &f_upper},
    {"VALUE", any(), &f_value},
    {"VAR", any(), &f_var_s},
    {"VAR.P", any(), &f_var_p},
    {"VAR.S", any(), &f_var_s},
    {"VARP", any(), &f_var_p},
    {"VLOOKUP", between(3, 4), &f_vlookup},
    {"WEEKDAY", between(1, 2), &f_weekday},
    {"WEEKNUM", any(), &f_weeknum},
    {"WORKDAY", between(2, 3), &f_workday},
    {"XLOOKUP", between(3, 6), &f_xlookup},
    {"XMATCH", between(2, 4), &f_xmatch},
    {"XOR", any(), &f_xor},
    {"YEAR", any(), &f_year},
}};

// The binary search in find relies on this order, so a misplaced entry stops the build. "." sorts
// before the letters, which puts "STDEV.P" ahead of "STDEVP". An array size larger than the list
// fails too, because the unfilled entries at the end have empty names.
static_assert(std::is_sorted(catalogue.begin(), catalogue.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; }));

const Entry* find(std::string_view name)
{
    // lower_bound gives the first entry not less than the name, which need not be equal to it.
    // "ABT" lands on "ACOS", and a name after "YEAR" lands on the end, so both tests below are
    // needed, the end test first.
    auto at = std::lower_bound(catalogue.begin(), catalogue.end(), name, [](const Entry& e, std::string_view n) { return e.name < n; });
    return at != catalogue.end() && at->name == name ? &*at : nullptr;
}

// Whether more values may still be gathered into one list.
bool room_for(std::size_t have, std::size_t more)
{
    // Asked before a grid is appended, so that an oversized one is refused without growing the
    // list. Reaching the limit exactly is allowed.
    return have + more <= max_grid_values;
}

} // namespace

// The name must already be in the catalogue's upper case. "_XLFN.XLOOKUP" becomes "XLOOKUP", while
// a second prefix would stay and make the name unknown. The count is checked on the expressions,
// so a rejected call evaluates none of its arguments.
Operand call(const Eval& eval, std::string_view name, std::span<const Expr> args)
{
    // 1. and 2. The name as the parser gave it, one "_XLFN." prefix dropped.
    if (name.size() >= 6 && name.starts_with("_XLFN."))
        name.remove_prefix(6);

    // 3. The catalogue, 4. the argument count.
    const Entry* entry = find(name);
    // Covers an unknown name and a listed name with no implementation. It precedes the count check
    // because that check reads through the entry.
    if (!entry || !entry->run)
        return Operand::error(ErrorKind::Name);
    if (!entry->counts.accepts(args.size()))
        return Operand::error(ErrorKind::Value);

    // 5. The function, its number normalised.
    Operand result = entry->run(Args(eval, args));
    // Applies to a single number. Ranges, arrays, texts, booleans and errors are returned as the
    // implementation made them, so numbers inside an array do not pass through here.
    if (const Value* v = result.if_value(); v && v->if_number())
        return eval::number(*v->if_number());
    return result;
}

// The absent test must come first, as indexing the span past its end is undefined. Nothing is
// stored here: a function that reads the same argument twice asks the evaluator twice, so keep the
// result in a local if it is needed again.
Operand Args::operand(std::size_t i) const
{
    if (absent(i))
        return Value();
    return m_eval.eval(m_args[i]);
}

Value Args::value(std::size_t i) const
{
    return m_eval.to_scalar(operand(i));
}

// An absent argument arrives here as an empty value and is converted like one; use num_or where a
// default is wanted.
std::expected<double, ErrorKind> Args::num(std::size_t i) const
{
    return eval::to_number(value(i));
}

// The fallback covers an argument that is absent or omitted. One that is present but evaluates to
// an empty value is still converted, and a failed conversion is returned as an error, not replaced
// by the fallback.
std::expected<double, ErrorKind> Args::num_or(std::size_t i, double fallback) const
{
    if (absent(i) || omitted(i))
        return fallback;
    return num(i);
}

std::expected<std::string, ErrorKind> Args::text(std::size_t i) const
{
    return value(i).to_text();
}

std::expected<bool, ErrorKind> Args::boolean(std::size_t i) const
{
    return value(i).to_bool();
}

std::expected<bool, ErrorKind> Args::bool_or(std::size_t i, bool fallback) const
{
    if (absent(i) || omitted(i))
        return fallback;
    return boolean(i);
}

Grid Args::grid(std::size_t i) const
{
    return m_eval.grid(operand(i));
}

// Flattens the arguments in order, keeping empties, texts and errors as they are. There is no
// separate error channel: when the limit is exceeded, everything gathered is dropped and the list
// is a single Num error value, which callers have to look for.
std::vector<Value> Args::values() const
{
    std::vector<Value> out;
    for (std::size_t i = 0; i < count(); ++i) {
        Operand o = operand(i);
        if (const Value* v = o.if_value()) {
            out.push_back(*v);
            continue;
        }
        Grid g = m_eval.grid(o);
        if (!room_for(out.size(), g.values.size()))
            return {Value::error(ErrorKind::Num)};
        // The grid is a local that is discarded after this, so its values can be moved out instead
        // of copied.
        out.insert(out.end(), std::make_move_iterator(g.values.begin()), std::make_move_iterator(g.values.end()));
    }
    return out;
}

// Starting at a later argument lets a function keep its leading arguments for other uses. Texts
// and booleans in cells are skipped.
std::expected<std::vector<double>, ErrorKind> Args::numbers(std::size_t first) const
{
    return gather(first, false);
}

std::expected<std::vector<double>, ErrorKind> Args::numbers_a() const
{
    return gather(0, true);
}

// Shared by numbers and numbers_a, with all choosing how non-numeric cells count. The first error
// in argument order ends the work, so later arguments are not evaluated.
std::expected<std::vector<double>, ErrorKind> Args::gather(std::size_t first, bool all) const
{
    // 1. Argument by argument, in order.
    std::vector<double> out;
    for (std::size_t i = first; i < count(); ++i) {
        Operand o = operand(i);

        // 2. A direct value.
        if (const Value* v = o.if_value()) {
            // The two modes differ for an empty direct value: the plain one counts it as 0 unless
            // the argument was omitted, the other skips it.
            if (v->is_empty()) {
                if (!all && !omitted(i))
                    out.push_back(0);
                continue;
            }
            // A direct text or boolean is converted, and a failed conversion ends the whole list.
            // The same value found in a cell is not converted but handled by the switch below.
            auto x = eval::to_number(*v);
            if (!x)
                return std::unexpected(x.error());
            out.push_back(*x);
            continue;
        }

        // 3. The cells of a range or array, row by row.
        Grid g = m_eval.grid(o);
        if (!room_for(out.size(), g.values.size()))
            return std::unexpected(ErrorKind::Num);
        for (const Value& cell : g.values) {
            // Cells holding 2, "x", TRUE and nothing give {2} in the plain mode and {2, 0, 1} with
            // all set, so their mean is 2 or 1. An error cell ends the list in both modes.
            switch (cell.kind()) {
            case Value::Kind::Number: out.push_back(*cell.if_number()); break;
            case Value::Kind::Error: return std::unexpected(*cell.if_error());
            case Value::Kind::Text:
                if (all)
                    out.push_back(0);
                break;
            case Value::Kind::Bool:
                if (all)
                    out.push_back(*cell.if_bool() ? 1 : 0);
                break;
            case Value::Kind::Empty: break;
            }
        }
    }
    return out;
}

namespace {

// Evaluates the argument at index 1 and yields its rectangle if the outcome is a range. A missing
// argument, a plain value or an array gives nullopt, which both callers pass on.
std::optional<Range> second_range(const Args& args)
{
    if (args.count() < 2)
        return std::nullopt;
    Operand o = args.operand(1);
    const RangeOperand* r = o.if_range();
    if (!r)
        return std::nullopt;
    return r->range;
}

} // namespace

std::optional<std::uint64_t> a_range_rows(const Args& args)
{
    auto r = second_range(args);
    if (!r)
        return std::nullopt;
    // Both ends belong to the range, hence the 1: rows 3 to 7 make 5. Widening to 64 bits first
    // keeps the addition from wrapping.
    return std::uint64_t(r->end.row) - r->start.row + 1;
}

std::optional<std::uint64_t> a_range_cols(const Args& args)
{
    auto r = second_range(args);
    if (!r)
        return std::nullopt;
    return std::uint64_t(r->end.col) - r->start.col + 1;
}

// Keeps the low digits that plain addition would lose. For 1e16, 1, -1e16 the running total stays
// at 1e16 when 1 is added and c takes the lost 1; the total then falls to 0 and the result is 1,
// where a plain loop gives 0. An empty list gives 0.
double sum(std::span<const double> numbers)
{
    // 1. to 3. Neumaier's compensation, in list order.
    double s = 0;
    double c = 0;
    for (double x : numbers) {
        double t = s + x;
        // The lost part is recovered by subtracting the larger of the two from the new total
        // first, so the branch depends on magnitude. Swapping the cases, or letting the compiler
        // reorder the arithmetic, would cancel the correction.
        if (std::fabs(x) <= std::fabs(s))
            c = c + ((s - t) + x);
        else
            c = c + ((x - t) + s);
        s = t;
    }
    // The correction is added once at the end; folding it into s inside the loop could round it
    // away again.
    return s + c;
}

} // namespace hv::sheet::functions
