// Math and trigonometry functions. Transcendentals come from the deterministic math
// library; decimal rounding goes through decimal text, so results agree with the
// digits a cell shows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "function_families.hpp"
#include "hv/determinism/math.hpp"
#include "hv/sheet/format.hpp"
#include "number_text.hpp"
#include "saturate.hpp"

namespace hv::sheet::functions {

namespace {

constexpr double pi = 3.141592653589793;

Operand error(ErrorKind kind)
{
    return Operand::error(kind);
}

Operand number(double x)
{
    return Value::number(x);
}

// A function of argument 0 taken as a number.
template <typename F>
Operand unary(const Args& args, F f)
{
    auto x = args.num(0);
    if (!x)
        return error(x.error());
    return f(*x);
}

// A function of arguments 0 and 1 taken as numbers, both read before either's error.
template <typename F>
Operand binary(const Args& args, F f)
{
    auto x = args.num(0);
    auto y = args.num(1);
    if (!x)
        return error(x.error());
    if (!y)
        return error(y.error());
    return f(*x, *y);
}

// The limit must fit the caller's narrower integer: f_round passes 308 and then casts the result
// to 32 bits.
std::int64_t clamp_digits(double digits, std::int64_t limit)
{
    return std::clamp<std::int64_t>(saturate_to_i64(digits), -limit, limit);
}

// Logarithms to base 10 exactly where the quotient is an integer power.
double log10_of(double x)
{
    return math::log_base(x, 2.302585092994046, -2.170756223382249e-16);
}

// A number as an unsigned integer for GCD and LCM, truncated; none below 0 and at or
// above 2^64.
std::optional<std::uint64_t> whole(double x)
{
    double t = std::trunc(x);
    // The negated form also refuses NaN. A value such as -0.5 truncates to negative zero and
    // passes, which is why the callers test x < 0 themselves.
    if (!(t >= 0 && t < 18446744073709551616.0))
        return std::nullopt;
    return static_cast<std::uint64_t>(t);
}

// Euclid's algorithm: each step moves b into a and the remainder into b. For 12 and 18 the pairs
// run (18, 12), (12, 6), (6, 0), giving 6. With a = 0 the result is b, which lets f_gcd start from
// 0.
std::uint64_t gcd(std::uint64_t a, std::uint64_t b)
{
    while (b != 0)
        a = std::exchange(b, a % b);
    return a;
}

// The cell's random fraction: the workbook's generation and the cell's position mixed
// and finished as SplitMix64 finishes its state.
double random_fraction(const Eval& eval)
{
    // The fraction depends on nothing but the generation, sheet and cell, so repeated calls from
    // one cell in one generation agree. The unsigned products wrap by design of the language,
    // without overflow errors.
    std::uint64_t k = ((std::uint64_t(eval.at.row) << 20 | eval.at.col) * 0x94D049BB133111EBULL)
        ^ (std::uint64_t(eval.sheet) * 0xBF58476D1CE4E5B9ULL) ^ (eval.book.generation * 0x9E3779B97F4A7C15ULL);
    std::uint64_t z = (k ^ (k >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z = z ^ (z >> 31);
    // The top 53 bits fill a double's precision exactly, so the result lies in [0, 1) and never
    // rounds up to 1.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

Operand ceiling_or_floor(const Args& args, bool ceiling)
{
    // 1. The significance, by default of x's sign.
    auto x = args.num(0);
    if (!x)
        return error(x.error());
    auto s = args.num_or(1, *x < 0 ? -1 : 1);
    if (!s)
        return error(s.error());

    // 2. to 5. Whole multiples of |s|, the quotient taken to 9 decimals.
    if (*s == 0)
        return number(0);
    // With the size of the significance alone, the direction follows the number line: a ceiling of
    // -2.5 to multiples of 1 is -2, and a floor is -3.
    double a = std::fabs(*s);
    // Rounding removes binary noise before the step to a whole multiple: 0.3 / 0.1 comes out just
    // below 3, and a bare floor would give 2.
    double q = format::round_decimal(9, *x / a);
    return number((ceiling ? std::ceil(q) : std::floor(q)) * a);
}

Operand even_or_odd(const Args& args, bool even)
{
    return unary(args, [&](double x) {
        // Works on the magnitude and restores the sign at the end, so negative numbers move away
        // from zero as well.
        double e = std::ceil(std::fabs(x));
        bool odd = std::fmod(e, 2) == 1;
        // True when the parity is the wrong one. For EVEN, -2.1 becomes 3, then 4, and answers -4;
        // for ODD, 0 is even and becomes 1.
        if (even == odd)
            e = e + 1;
        return number(x < 0 ? -e : e);
    });
}

} // namespace

// A NaN from f marks an argument outside its domain, such as the arcsine of 2, and is reported as
// Num.
Value trig(const Args& args, double (*f)(double))
{
    auto x = args.num(0);
    if (!x)
        return Value::error(x.error());
    double r = f(*x);
    return std::isnan(r) ? Value::error(ErrorKind::Num) : Value::number(r);
}

// Backs TRUNC, ROUNDDOWN and ROUNDUP. For x = -2.341 and two digits, g is -234.1; up gives 235 and
// then -2.35, down gives 234 and then -2.34. Negative digits round left of the point: 1234 with -2
// digits scales to 12.34, and up gives 1300.
double round_toward(std::int64_t digits, bool up, double x)
{
    // 1. Scaled to whole units of the last decimal.
    double p = math::pow(10, static_cast<double>(digits));
    double g = x * p;

    // 2. Binary noise removed through decimal text (2.3 x 100 is 230, not 229.99...).
    if (std::isfinite(g) && g != 0) {
        auto read = read_decimal(format::fixed(g, 9));
        // The sign is reapplied from g, so the text is taken as a magnitude. If it cannot be read
        // back, g stays as computed.
        if (read)
            g = std::signbit(g) ? -*read : *read;
    }

    // 3. to 5. Away from zero or toward it, scaled back and rounded.
    double m = up ? std::ceil(std::fabs(g)) : std::floor(std::fabs(g));
    // The sign comes from x, because m was built from a magnitude.
    double r = (std::signbit(x) ? -m : m) / p;
    // The final rounding cleans up after the division. Clamping keeps the cast to 32 bits in range
    // whatever digit count was asked for.
    return format::round_decimal(static_cast<std::int32_t>(std::clamp<std::int64_t>(digits, -15, 15)), r);
}

Operand f_abs(const Args& args) { return unary(args, [](double x) { return number(std::fabs(x)); }); }
Operand f_sign(const Args& args) { return unary(args, [](double x) { return number(x > 0 ? 1 : x < 0 ? -1 : 0); }); }
// Rounds down, not toward zero: INT(-1.5) is -2, where TRUNC gives -1.
Operand f_int(const Args& args) { return unary(args, [](double x) { return number(std::floor(x)); }); }
Operand f_pi(const Args&) { return number(pi); }
Operand f_degrees(const Args& args) { return unary(args, [](double x) { return number(x * 180 / pi); }); }
Operand f_radians(const Args& args) { return unary(args, [](double x) { return number(x * pi / 180); }); }
Operand f_sin(const Args& args) { return trig(args, math::sin); }
Operand f_cos(const Args& args) { return trig(args, math::cos); }
Operand f_tan(const Args& args) { return trig(args, math::tan); }
Operand f_asin(const Args& args) { return trig(args, math::asin); }
Operand f_acos(const Args& args) { return trig(args, math::acos); }
Operand f_atan(const Args& args) { return trig(args, math::atan); }
Operand f_exp(const Args& args) { return unary(args, [](double x) { return number(math::exp(x)); }); }

// The formula passes x before y, while the math function takes y first, hence the swap. The origin
// has no angle and gives Div0.
Operand f_atan2(const Args& args)
{
    return binary(args, [](double x, double y) {
        if (x == 0 && y == 0)
            return error(ErrorKind::Div0);
        return number(math::atan2(y, x));
    });
}

Operand f_ln(const Args& args)
{
    return unary(args, [](double x) { return x <= 0 ? error(ErrorKind::Num) : number(math::ln(x)); });
}

Operand f_log10(const Args& args)
{
    return unary(args, [](double x) { return x <= 0 ? error(ErrorKind::Num) : number(log10_of(x)); });
}

Operand f_log(const Args& args)
{
    auto x = args.num(0);
    auto base = args.num_or(1, 10);
    if (!x)
        return error(x.error());
    if (!base)
        return error(base.error());
    // Base 1 is refused because its logarithm is 0 and would be the divisor below.
    if (*base == 1 || *x <= 0 || *base <= 0)
        return error(ErrorKind::Num);
    // Bases 10 and 2 have their own routes, since dividing two rounded logarithms can just miss a
    // whole number, as for 1000 in base 10.
    if (*base == 10)
        return number(log10_of(*x));
    if (*base == 2)
        return number(math::log2(*x));
    return number(math::ln(*x) / math::ln(*base));
}

Operand f_power(const Args& args)
{
    return binary(args, [](double x, double y) { return Operand(eval::power(x, y)); });
}

Operand f_sqrt(const Args& args)
{
    return unary(args, [](double x) { return x < 0 ? error(ErrorKind::Num) : number(std::sqrt(x)); });
}

Operand f_trunc(const Args& args)
{
    auto x = args.num(0);
    auto digits = args.num_or(1, 0);
    if (!x)
        return error(x.error());
    if (!digits)
        return error(digits.error());
    return number(round_toward(saturate_to_i64(*digits), false, *x));
}

Operand f_round(const Args& args)
{
    return binary(args, [](double x, double digits) {
        return number(format::round_decimal(static_cast<std::int32_t>(clamp_digits(digits, 308)), x));
    });
}

Operand f_roundup(const Args& args)
{
    return binary(args, [](double x, double digits) { return number(round_toward(saturate_to_i64(digits), true, x)); });
}

Operand f_rounddown(const Args& args)
{
    return binary(args, [](double x, double digits) { return number(round_toward(saturate_to_i64(digits), false, x)); });
}

Operand f_mround(const Args& args)
{
    return binary(args, [](double x, double m) {
        if (m == 0)
            return number(0);
        // A negative product means that the signs differ, and no multiple of m then lies on x's
        // side of zero.
        if (x * m < 0)
            return error(ErrorKind::Num);
        // The quotient is rounded as a magnitude and the sign restored afterwards: for -7 and -3,
        // 7 / 3 rounds to 2, giving 6 and then -6.
        double q = format::round_decimal(0, std::fabs(x / m));
        double r = std::fabs(m) * q;
        return number(x < 0 ? -r : x == 0 ? 0 : r);
    });
}

Operand f_ceiling(const Args& args) { return ceiling_or_floor(args, true); }
Operand f_ceiling_math(const Args& args) { return ceiling_or_floor(args, true); }
Operand f_floor(const Args& args) { return ceiling_or_floor(args, false); }
Operand f_floor_math(const Args& args) { return ceiling_or_floor(args, false); }
Operand f_even(const Args& args) { return even_or_odd(args, true); }
Operand f_odd(const Args& args) { return even_or_odd(args, false); }

Operand f_fact(const Args& args)
{
    return unary(args, [](double x) {
        if (x < 0)
            return error(ErrorKind::Num);
        double n = std::min(std::trunc(x), 4294967295.0);
        // 170! is the largest factorial a double can hold, so larger arguments stop here and the
        // loop stays short. A fraction is dropped first: 5.9 gives 5! = 120, and 0 leaves the
        // product at 1.
        if (n >= 171)
            return error(ErrorKind::Num);
        double product = 1;
        for (double k = 2; k <= n; ++k)
            product = product * k;
        return number(product);
    });
}

Operand f_gcd(const Args& args)
{
    auto numbers = args.numbers();
    if (!numbers)
        return error(numbers.error());
    // Zero is the neutral start, as gcd(0, v) is v: 12 and 18 go from 0 to 12 to 6.
    std::uint64_t acc = 0;
    for (double x : *numbers) {
        auto v = whole(x);
        if (x < 0 || !v)
            return error(ErrorKind::Num);
        acc = gcd(acc, *v);
    }
    return number(static_cast<double>(acc));
}

Operand f_lcm(const Args& args)
{
    auto numbers = args.numbers();
    if (!numbers)
        return error(numbers.error());
    // Checking the whole list first is what allows the second loop to dereference whole(x) without
    // a test.
    for (double x : *numbers) {
        if (x < 0 || !whole(x))
            return error(ErrorKind::Num);
    }
    std::uint64_t acc = 1;
    // Dividing by the common divisor before multiplying keeps the intermediate no larger than the
    // multiple itself: 4 and 6 give 4 / 2 * 6 = 12. A zero anywhere makes the result 0 from then
    // on.
    for (double x : *numbers) {
        std::uint64_t v = *whole(x);
        if (acc == 0 || v == 0) {
            acc = 0;
            continue;
        }
        // A multiple past 2^64 - 1 has no exact answer here.
        if (__builtin_mul_overflow(acc / gcd(acc, v), v, &acc))
            return error(ErrorKind::Num);
    }
    // The integer is exact up to here; above 2^53 the conversion to double may round it.
    return number(static_cast<double>(acc));
}

Operand f_mod(const Args& args)
{
    return binary(args, [](double n, double d) {
        if (d == 0)
            return error(ErrorKind::Div0);
        // Flooring the quotient gives the result the divisor's sign: for -7 and 3 the floor is -3,
        // so -7 + 9 = 2, and for 7 and -3 it is 7 - 9 = -2.
        return number(n - std::floor(n / d) * d);
    });
}

Operand f_quotient(const Args& args)
{
    return binary(args, [](double n, double d) {
        if (d == 0)
            return error(ErrorKind::Div0);
        // Cut toward zero, unlike the floor in f_mod: -7 and 3 give -2.
        return number(std::trunc(n / d));
    });
}

Operand f_sum(const Args& args)
{
    auto numbers = args.numbers();
    return numbers ? number(sum(*numbers)) : error(numbers.error());
}

Operand f_sumsq(const Args& args)
{
    auto numbers = args.numbers();
    if (!numbers)
        return error(numbers.error());
    for (double& x : *numbers)
        x = x * x;
    return number(sum(*numbers));
}

Operand f_product(const Args& args)
{
    auto numbers = args.numbers();
    if (!numbers)
        return error(numbers.error());
    // Without numbers the answer is 0, not the 1 that the empty product would leave.
    if (numbers->empty())
        return number(0);
    double product = 1;
    for (double x : *numbers)
        product = product * x;
    return number(product);
}

Operand f_sumproduct(const Args& args)
{
    // 1. to 3. Grid by grid, one held at a time: each must have the first one's shape,
    //    and its values multiply into the products of their positions. The error that
    //    ends the function is the one met first in position order, then argument order.
    bool alone = args.count() == 1;
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    std::vector<double> products;
    // The largest index stands for no error yet, so the first error found at any position replaces
    // it.
    std::size_t error_at = std::numeric_limits<std::size_t>::max();
    ErrorKind first_error = ErrorKind::Value;
    for (std::size_t i = 0; i < args.count(); ++i) {
        Grid g = args.grid(i);
        if (i == 0) {
            rows = g.rows;
            cols = g.cols;
            products.assign(g.values.size(), 1);
        } else if (g.rows != rows || g.cols != cols) {
            // A shape mismatch returns at once and so takes precedence over an error value noted
            // in an earlier grid.
            return error(ErrorKind::Value);
        }
        for (std::size_t at = 0; at < g.values.size(); ++at) {
            const Value& v = g.values[at];
            // Text and empty cells match no branch below and keep this 0, which zeroes the product
            // at their position.
            double x = 0;
            if (const ErrorKind* kind = v.if_error()) {
                // Strictly less, so on equal positions the earlier argument keeps its error. An
                // error at position 2 of the second argument displaces one at position 5 of the
                // first.
                if (at < error_at) {
                    error_at = at;
                    first_error = *kind;
                }
            } else if (const double* n = v.if_number()) {
                x = *n;
            } else if (const bool* b = v.if_bool()) {
                // A true boolean counts as 1 when there is a single argument; beside other
                // arguments it counts as 0.
                x = alone && *b ? 1 : 0;
            }
            products[at] = products[at] * x;
        }
    }
    if (error_at != std::numeric_limits<std::size_t>::max())
        return error(first_error);

    // 4. Their sum.
    return number(sum(products));
}

Operand f_rand(const Args& args)
{
    return number(random_fraction(args.eval()));
}

Operand f_randbetween(const Args& args)
{
    return binary(args, [&](double low, double high) {
        // The bounds move inward to whole numbers: 1.2 and 3.9 become 2 and 3, while 1.2 and 1.8
        // become 2 and 1, leave nothing to choose from, and give Num.
        double lo = std::ceil(low);
        double hi = std::floor(high);
        if (lo > hi)
            return error(ErrorKind::Num);
        // The + 1 makes the upper bound reachable. For 2 and 3 the scaled fraction lies in [0, 2),
        // so its floor is 0 or 1 and the answer 2 or 3.
        return number(std::floor((hi - lo + 1) * random_fraction(args.eval())) + lo);
    });
}

} // namespace hv::sheet::functions
