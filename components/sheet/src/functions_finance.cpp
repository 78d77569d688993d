// Financial functions: the annuity quantities (money paid out negative, received
// positive; type 0 pays at the end of each period, anything else at the start), net
// present value and the two Newton iterations of RATE and IRR. Powers and logarithms
// come from the deterministic math library, sums from the compensated sum.
#include <cmath>
#include <functional>

#include "function_families.hpp"
#include "hv/determinism/math.hpp"

namespace hv::sheet::functions {

namespace {

Operand error(ErrorKind kind)
{
    return Operand::error(kind);
}

// Joins the calculations that return a number or an error kind to the operand type the functions
// return.
Operand result(std::expected<double, ErrorKind> x)
{
    return x ? Operand(Value::number(*x)) : error(x.error());
}

// The annuity functions' numbers: required ones by position, optional ones with their
// defaults; any failure is "#VALUE!", whatever the argument's own error.
std::optional<std::vector<double>> annuity_args(const Args& args, std::size_t required, std::initializer_list<double> defaults)
{
    std::vector<double> out;
    for (std::size_t i = 0; i < required; ++i) {
        auto x = args.num(i);
        if (!x)
            return std::nullopt;
        out.push_back(*x);
    }
    // Defaults continue at the position after the required arguments, so the returned vector has a
    // fixed length and callers can index it without checks.
    std::size_t i = required;
    for (double fallback : defaults) {
        auto x = args.num_or(i++, fallback);
        if (!x)
            return std::nullopt;
        out.push_back(*x);
    }
    return out;
}

// A payment at the start of a period earns interest for one period more, hence the factor 1 + r.
double timing(bool t, double r)
{
    return t ? 1 + r : 1;
}

} // namespace

// Solves pv * p + pmt * timing * (p - 1) / r + fv = 0 for fv, the balance equation the other
// annuity functions share. With r = 0.1, n = 2, pmt = -100 and pv = 0, p is 1.21 and the result
// 210. A zero rate needs its own sum because the formula divides by r.
double fv_of(bool t, double r, double n, double pmt, double pv)
{
    if (r == 0)
        return -(pv + n * pmt);
    double p = math::pow(1 + r, n);
    return -((p - 1) * (pmt * timing(t, r)) / r + pv * p);
}

// The same equation solved for the payment: r = 0.1, n = 2, pv = 0 and fv = 210 give 0.1 * -210 /
// 0.21 = -100. Zero periods are refused because both formulas would divide by zero.
std::expected<double, ErrorKind> pmt_of(bool t, double r, double n, double pv, double fv)
{
    if (n == 0)
        return std::unexpected(ErrorKind::Num);
    if (r == 0)
        return -(pv + fv) / n;
    double p = math::pow(1 + r, n);
    return r * (-(fv + pv * p)) / ((p - 1) * timing(t, r));
}

// Interest part of payment per, which must lie in 1 to n. It rebuilds the balance after per - 1
// periods from the level payment of pmt_of and charges one period's interest on it. For r = 0.1,
// pv = 100 and per = 1 with payment at the end, the balance is 100 and the interest -10.
std::expected<double, ErrorKind> ipmt_of(bool t, double r, double per, double n, double pv, double fv)
{
    if (per < 1 || per > n || n == 0)
        return std::unexpected(ErrorKind::Num);
    auto pmt = pmt_of(t, r, n, pv, fv);
    if (!pmt)
        return pmt;
    double balance;
    if (r == 0) {
        balance = pv + (per - 1) * *pmt;
    } else {
        double q = math::pow(1 + r, per - 1);
        balance = *pmt * timing(t, r) * (q - 1) / r + pv * q;
    }
    if (!t)
        return -balance * r;
    // With payment at the start, the first one falls due before any interest accrues. Later, the
    // balance already contains the last period's interest, so dividing by 1 + r gets back the
    // amount it was charged on.
    return per == 1 ? 0 : -balance * r / (1 + r);
}

// Newton's iteration with the slope estimated from a second evaluation of g close by. It succeeds
// when a step is shorter than 1e-10 and gives "#NUM!" after 100 steps or on a flat or non-finite
// slope. A NaN from g therefore ends it at once, which f_irr relies on.
std::expected<double, ErrorKind> newton(const std::function<double(double)>& g, double x0)
{
    double x = x0;
    for (int i = 0; i < 100; ++i) {
        // The offset scales with x so that it is not lost in rounding; the floor of 0.001 keeps it
        // from becoming zero near x = 0.
        double h = std::max(std::fabs(x), 0.001) * 1e-7;
        double gx = g(x);
        double d = (g(x + h) - gx) / h;
        if (d == 0 || !std::isfinite(d))
            return std::unexpected(ErrorKind::Num);
        double next = x - gx / d;
        if (!std::isfinite(next))
            return std::unexpected(ErrorKind::Num);
        if (std::fabs(next - x) < 1e-10)
            return next;
        x = next;
    }
    return std::unexpected(ErrorKind::Num);
}

Operand f_fv(const Args& args)
{
    auto a = annuity_args(args, 3, {0, 0});
    if (!a)
        return error(ErrorKind::Value);
    auto& v = *a;
    return Value::number(fv_of(v[4] != 0, v[0], v[1], v[2], v[3]));
}

Operand f_pv(const Args& args)
{
    auto a = annuity_args(args, 3, {0, 0});
    if (!a)
        return error(ErrorKind::Value);
    auto [r, n, pmt, fv, type] = std::tuple {(*a)[0], (*a)[1], (*a)[2], (*a)[3], (*a)[4]};
    // Without interest nothing is discounted, and the general formula below would divide by zero.
    if (r == 0)
        return Value::number(-(fv + pmt * n));
    double p = math::pow(1 + r, n);
    return Value::number(-(fv + pmt * timing(type != 0, r) * (p - 1) / r) / p);
}

Operand f_pmt(const Args& args)
{
    auto a = annuity_args(args, 3, {0, 0});
    if (!a)
        return error(ErrorKind::Value);
    auto& v = *a;
    return result(pmt_of(v[4] != 0, v[0], v[1], v[2], v[3]));
}

Operand f_ipmt(const Args& args)
{
    auto a = annuity_args(args, 4, {0, 0});
    if (!a)
        return error(ErrorKind::Value);
    auto& v = *a;
    return result(ipmt_of(v[5] != 0, v[0], v[1], v[2], v[3], v[4]));
}

// The principal part is the level payment less its interest part. Here v holds rate, period,
// number of periods, pv, fv and type, so pmt_of skips v[1].
Operand f_ppmt(const Args& args)
{
    auto a = annuity_args(args, 4, {0, 0});
    if (!a)
        return error(ErrorKind::Value);
    auto& v = *a;
    bool t = v[5] != 0;
    auto pmt = pmt_of(t, v[0], v[2], v[3], v[4]);
    auto interest = ipmt_of(t, v[0], v[1], v[2], v[3], v[4]);
    if (!pmt)
        return error(pmt.error());
    if (!interest)
        return error(interest.error());
    return Value::number(*pmt - *interest);
}

Operand f_nper(const Args& args)
{
    auto a = annuity_args(args, 3, {0, 0});
    if (!a)
        return error(ErrorKind::Value);
    auto [r, pmt, pv, fv, type] = std::tuple {(*a)[0], (*a)[1], (*a)[2], (*a)[3], (*a)[4]};
    if (r == 0) {
        if (pmt == 0)
            return error(ErrorKind::Num);
        return Value::number(-(pv + fv) / pmt);
    }
    double f = pmt * timing(type != 0, r);
    // The balance equation rearranged to (1 + r)^n = q. With r = 0.1, pmt = -100, pv = 0 and fv =
    // 210, q is -121 / -100 = 1.21, and ln 1.21 / ln 1.1 gives 2 periods.
    double q = (f - fv * r) / (f + pv * r);
    // A logarithm needs a positive q; the negated form also catches NaN from 0 / 0.
    if (!(q > 0))
        return error(ErrorKind::Num);
    return Value::number(math::ln(q) / math::ln(1 + r));
}

Operand f_rate(const Args& args)
{
    auto a = annuity_args(args, 3, {0, 0, 0.1});
    if (!a)
        return error(ErrorKind::Value);
    auto [n, pmt, pv, fv, type, guess] = std::tuple {(*a)[0], (*a)[1], (*a)[2], (*a)[3], (*a)[4], (*a)[5]};
    bool t = type != 0;
    auto g = [&](double x) {
        // At a zero rate (p - 1) / x is 0 / 0, so its limit n is used. The iteration can start or
        // land exactly there.
        if (x == 0)
            return pv + pmt * n + fv;
        double p = math::pow(1 + x, n);
        return pv * p + pmt * timing(t, x) * (p - 1) / x + fv;
    };
    return result(newton(g, guess));
}

Operand f_npv(const Args& args)
{
    auto rate = args.num(0);
    if (!rate)
        return error(rate.error());
    auto values = args.numbers(1);
    if (!values)
        return error(values.error());
    std::vector<double> terms;
    terms.reserve(values->size());
    // The exponent starts at 1, so even the first value is discounted by a full period: 110 at a
    // rate of 0.1 counts as 100. IRR starts at 0 instead.
    for (std::size_t i = 0; i < values->size(); ++i)
        terms.push_back((*values)[i] / math::pow(1 + *rate, double(i + 1)));
    return Value::number(sum(terms));
}

Operand f_irr(const Args& args)
{
    std::vector<double> values;
    bool positive = false;
    bool negative = false;
    for (const Value& v : args.grid(0).values) {
        // Only numbers enter the list, and a skipped cell takes up no period: the values after it
        // move one exponent down.
        if (const double* x = v.if_number()) {
            values.push_back(*x);
            positive = positive || *x > 0;
            negative = negative || *x < 0;
        }
    }
    // With values of one sign only, the discounted sum cannot reach zero for any rate above -1, so
    // no search is started.
    if (!positive || !negative)
        return error(ErrorKind::Num);
    // A guess that cannot be read as a number falls back to 0.1 and does not become the result's
    // error.
    double guess = args.num_or(1, 0.1).value_or(0.1);
    // Every evaluation of the sum draws its terms from the evaluation's budget, so a
    // long list cannot make the iteration run for long: a spent budget ends it.
    Budget* budget = args.eval().budget;
    auto g = [&](double x) {
        // NaN makes the slope in newton non-finite, which turns a spent budget into "#NUM!". A
        // null budget means no limit here.
        if (budget && !budget->take(values.size()))
            return std::nan("");
        std::vector<double> terms;
        terms.reserve(values.size());
        for (std::size_t j = 0; j < values.size(); ++j)
            terms.push_back(values[j] / math::pow(1 + x, double(j)));
        return sum(terms);
    };
    return result(newton(g, guess));
}

} // namespace hv::sheet::functions
