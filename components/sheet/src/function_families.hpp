// The implementations of the built function families, one function per worksheet
// function, each reading its arguments through Args. Private to the function library.
#pragma once

#include <string_view>

#include "hv/sheet/functions.hpp"

namespace hv::sheet::functions {

// Logical and information functions.
Operand f_and(const Args& args);
// The catalogue admits 2 to 255 arguments, so the index and at least one choice are present when
// this runs.
Operand f_choose(const Args& args);
Operand f_error_type(const Args& args);
Operand f_false(const Args& args);
// Accepts 1 to 3 arguments. Args evaluates an argument at the moment it is read, so the order and
// choice of reads here decide which branch gets evaluated at all.
Operand f_if(const Args& args);
Operand f_iferror(const Args& args);
Operand f_ifna(const Args& args);
// The count must be even and at least 2, so the arguments form complete condition and result
// pairs. A call with 3 arguments is answered with a Value error before this runs.
Operand f_ifs(const Args& args);
Operand f_isblank(const Args& args);
Operand f_iserr(const Args& args);
Operand f_iserror(const Args& args);
Operand f_iseven(const Args& args);
Operand f_islogical(const Args& args);
Operand f_isna(const Args& args);
Operand f_isnontext(const Args& args);
Operand f_isnumber(const Args& args);
Operand f_isodd(const Args& args);
Operand f_istext(const Args& args);
Operand f_n(const Args& args);
Operand f_na(const Args& args);
Operand f_not(const Args& args);
Operand f_or(const Args& args);
// Runs with 3 to 254 arguments. The count may be odd or even, so the implementation itself has to
// tell a trailing default from a complete pair.
Operand f_switch(const Args& args);
Operand f_t(const Args& args);
Operand f_true(const Args& args);
Operand f_type(const Args& args);
Operand f_xor(const Args& args);

// Math and trigonometry functions.
Operand f_abs(const Args& args);
Operand f_acos(const Args& args);
Operand f_asin(const Args& args);
Operand f_atan(const Args& args);
Operand f_atan2(const Args& args);
Operand f_ceiling(const Args& args);
Operand f_ceiling_math(const Args& args);
Operand f_cos(const Args& args);
Operand f_degrees(const Args& args);
Operand f_even(const Args& args);
Operand f_exp(const Args& args);
Operand f_fact(const Args& args);
Operand f_floor(const Args& args);
Operand f_floor_math(const Args& args);
Operand f_gcd(const Args& args);
Operand f_int(const Args& args);
Operand f_lcm(const Args& args);
Operand f_ln(const Args& args);
Operand f_log(const Args& args);
Operand f_log10(const Args& args);
Operand f_mod(const Args& args);
Operand f_mround(const Args& args);
Operand f_odd(const Args& args);
Operand f_pi(const Args& args);
Operand f_power(const Args& args);
Operand f_product(const Args& args);
Operand f_quotient(const Args& args);
Operand f_radians(const Args& args);
Operand f_rand(const Args& args);
Operand f_randbetween(const Args& args);
Operand f_round(const Args& args);
Operand f_rounddown(const Args& args);
Operand f_roundup(const Args& args);
Operand f_sign(const Args& args);
Operand f_sin(const Args& args);
Operand f_sqrt(const Args& args);
Operand f_sum(const Args& args);
Operand f_sumproduct(const Args& args);
Operand f_sumsq(const Args& args);
Operand f_tan(const Args& args);
Operand f_trunc(const Args& args);

// The largest and smallest of the numbers, 0 for none.
double largest(std::span<const double> list);
// f_maxifs and f_minifs hand over their lists without testing for emptiness, so what these two
// return for an empty list is what the worksheet shows when no cell matches.
double smallest(std::span<const double> list);

// Statistical functions.
Operand f_average(const Args& args);
Operand f_averagea(const Args& args);
Operand f_correl(const Args& args);
Operand f_count(const Args& args);
Operand f_counta(const Args& args);
Operand f_countblank(const Args& args);
Operand f_large(const Args& args);
Operand f_max(const Args& args);
Operand f_maxa(const Args& args);
Operand f_median(const Args& args);
Operand f_min(const Args& args);
Operand f_mina(const Args& args);
// Serves both MODE and MODE.SNGL, so a change here alters both worksheet names.
Operand f_mode(const Args& args);
Operand f_percentile(const Args& args);
Operand f_quartile(const Args& args);
Operand f_rank(const Args& args);
Operand f_small(const Args& args);
// Shared by STDEV.P and STDEVP, while f_stdev_s answers STDEV and STDEV.S. The variance pair below
// is split between its names in the same way.
Operand f_stdev_p(const Args& args);
Operand f_stdev_s(const Args& args);
Operand f_subtotal(const Args& args);
Operand f_var_p(const Args& args);
Operand f_var_s(const Args& args);

// Criteria functions.
Operand f_averageif(const Args& args);
// Argument 0 holds the values to average and the criteria pairs start at argument 1, hence the odd
// count. AVERAGEIF differs: its criteria grid comes first and its values last.
Operand f_averageifs(const Args& args);
// Counts the hits of the single pair (0, 1) through criteria_hits. A criterion that is itself an
// error becomes the result.
Operand f_countif(const Args& args);
// Pairs start at argument 0 because there is no target grid. A cell position counts when it
// matches in every pair, and grids of different shapes give a Value error.
Operand f_countifs(const Args& args);
// The target must have the same rows and columns as the criteria grids. An error value in the
// target matters only at a matching position, where it becomes the result.
Operand f_maxifs(const Args& args);
Operand f_minifs(const Args& args);
// A third argument that is a range supplies just its top-left cell, and the block read from there
// takes the criteria grid's shape. SUMIF(A1:A3,">1",C5) therefore adds from C5:C7. Without a third
// argument the criteria grid itself is summed.
Operand f_sumif(const Args& args);
// Unlike SUMIF, the target is argument 0 and is not reshaped to fit: a shape different from the
// criteria grids gives a Value error.
Operand f_sumifs(const Args& args);

// Lookup and reference functions.
Operand f_address(const Args& args);
Operand f_column(const Args& args);
Operand f_columns(const Args& args);
Operand f_hlookup(const Args& args);
Operand f_index(const Args& args);
Operand f_indirect(const Args& args);
Operand f_lookup(const Args& args);
Operand f_match(const Args& args);
Operand f_offset(const Args& args);
Operand f_row(const Args& args);
Operand f_rows(const Args& args);
Operand f_vlookup(const Args& args);
Operand f_xlookup(const Args& args);
Operand f_xmatch(const Args& args);

// Text functions.
Operand f_char(const Args& args);
Operand f_clean(const Args& args);
// Also answers UNICODE, so both names give the same result for the same argument.
Operand f_code(const Args& args);
// Answers CONCAT and CONCATENATE alike. Neither has its argument count checked, so a call without
// arguments reaches this function.
Operand f_concat(const Args& args);
Operand f_dollar(const Args& args);
Operand f_exact(const Args& args);
Operand f_find(const Args& args);
Operand f_fixed(const Args& args);
Operand f_left(const Args& args);
Operand f_len(const Args& args);
Operand f_lower(const Args& args);
Operand f_mid(const Args& args);
Operand f_proper(const Args& args);
Operand f_replace(const Args& args);
Operand f_rept(const Args& args);
Operand f_right(const Args& args);
Operand f_search(const Args& args);
Operand f_substitute(const Args& args);
Operand f_text(const Args& args);
Operand f_textjoin(const Args& args);
Operand f_trim(const Args& args);
Operand f_unichar(const Args& args);
Operand f_upper(const Args& args);
Operand f_value(const Args& args);

// Date and time functions.
Operand f_date(const Args& args);
Operand f_datedif(const Args& args);
Operand f_datevalue(const Args& args);
Operand f_day(const Args& args);
Operand f_days(const Args& args);
Operand f_edate(const Args& args);
Operand f_eomonth(const Args& args);
Operand f_hour(const Args& args);
Operand f_minute(const Args& args);
Operand f_month(const Args& args);
Operand f_networkdays(const Args& args);
Operand f_now(const Args& args);
Operand f_second(const Args& args);
Operand f_time(const Args& args);
Operand f_timevalue(const Args& args);
Operand f_today(const Args& args);
Operand f_weekday(const Args& args);
Operand f_weeknum(const Args& args);
Operand f_workday(const Args& args);
Operand f_year(const Args& args);

// Financial functions.
Operand f_fv(const Args& args);
Operand f_ipmt(const Args& args);
Operand f_irr(const Args& args);
Operand f_nper(const Args& args);
Operand f_npv(const Args& args);
Operand f_pmt(const Args& args);
Operand f_ppmt(const Args& args);
Operand f_pv(const Args& args);
Operand f_rate(const Args& args);

} // namespace hv::sheet::functions
