// Cost of each deterministic math function per call, next to the platform
// library's version of the same function, so callers know what the
// bit-for-bit reproducibility costs. Each benchmark evaluates a fixed table of
// arguments; the counter per_call is the time of one call.
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "hv/determinism/math.hpp"

namespace {

// Calls per iteration. report() multiplies by it, so each timed loop must make exactly this many
// calls or per_call comes out wrong.
constexpr std::size_t argument_count = 1024;

// The same range and seed give the same table, which is how the two rows of a pair get identical
// arguments.
std::vector<double> arguments(double low, double high, unsigned seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> value(low, high);
    std::vector<double> values(argument_count);
    for (double& v : values)
        v = value(random);
    return values;
}

void report(benchmark::State& state)
{
    // Calls per second, inverted: the time of one call, printed as e.g. "31.2ns".
    state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations() * argument_count),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The function is a template argument, so each row has its own instantiation with a fixed callee
// rather than a pointer passed at run time.
template <double (*Fn)(double)>
void unary(benchmark::State& state, double low, double high)
{
    std::vector<double> xs = arguments(low, high, 1);
    for (auto _ : state) {
        // The results are otherwise unused; DoNotOptimize keeps the compiler from dropping the
        // calls.
        for (double x : xs)
            benchmark::DoNotOptimize(Fn(x));
    }
    report(state);
}

template <double (*Fn)(double, double)>
void binary(benchmark::State& state, double low, double high, double low2, double high2)
{
    std::vector<double> xs = arguments(low, high, 1);
    // A second seed keeps the tables unrelated. With seed 1 for both, equal ranges as in atan2
    // would give y equal to x in every pair.
    std::vector<double> ys = arguments(low2, high2, 2);
    for (auto _ : state) {
        for (std::size_t i = 0; i < argument_count; ++i)
            benchmark::DoNotOptimize(Fn(xs[i], ys[i]));
    }
    report(state);
}

// Integer exponents take the double-double square-and-multiply path of pow.
template <double (*Fn)(double, double)>
void integer_power(benchmark::State& state)
{
    // Bases within 0.5 to 2 and exponents within 100 of zero keep results between 2^-100 and
    // 2^100, clear of overflow and underflow.
    std::vector<double> xs = arguments(0.5, 2, 1);
    std::vector<double> ys = arguments(-100, 100, 2);
    // The cast truncates toward zero, so 3.7 becomes 3 and -3.7 becomes -3.
    for (double& y : ys)
        y = static_cast<double>(static_cast<int>(y));
    for (auto _ : state) {
        for (std::size_t i = 0; i < argument_count; ++i)
            benchmark::DoNotOptimize(Fn(xs[i], ys[i]));
    }
    report(state);
}

// The std functions are overloaded; these wrappers give each one the exact signature that the
// templates take.
double libm_sin(double x) { return std::sin(x); }
double libm_cos(double x) { return std::cos(x); }
double libm_tan(double x) { return std::tan(x); }
double libm_asin(double x) { return std::asin(x); }
double libm_acos(double x) { return std::acos(x); }
double libm_atan(double x) { return std::atan(x); }
double libm_exp(double x) { return std::exp(x); }
double libm_log(double x) { return std::log(x); }
double libm_log2(double x) { return std::log2(x); }
double libm_log10(double x) { return std::log10(x); }
double libm_sinh(double x) { return std::sinh(x); }
double libm_cosh(double x) { return std::cosh(x); }
double libm_tanh(double x) { return std::tanh(x); }
// The first argument is y, so binary's first range feeds y and its second feeds x.
double libm_atan2(double y, double x) { return std::atan2(y, x); }
double libm_pow(double x, double y) { return std::pow(x, y); }

// Registers the deterministic function and the platform's next to each other.
#define HV_UNARY(name, hv_fn, libm_fn, low, high)                                    \
    benchmark::RegisterBenchmark(name "/hv", unary<hv_fn>, low, high);               \
    benchmark::RegisterBenchmark(name "/libm", unary<libm_fn>, low, high)

// HV_UNARY joins its name to "/hv" and "/libm" as adjacent literals, so the name must be a string
// literal. It expands to two statements and would need braces under an if.
void register_all()
{
    HV_UNARY("sin", hv::math::sin, libm_sin, -10, 10);
    // Arguments reach some 1.6 million full turns from zero, so this row shows the cost of
    // reducing large angles.
    HV_UNARY("sin_large", hv::math::sin, libm_sin, -1e7, 1e7);
    HV_UNARY("cos", hv::math::cos, libm_cos, -10, 10);
    HV_UNARY("tan", hv::math::tan, libm_tan, -10, 10);
    // The domain of asin and acos; anything outside it would time the NaN case.
    HV_UNARY("asin", hv::math::asin, libm_asin, -1, 1);
    HV_UNARY("acos", hv::math::acos, libm_acos, -1, 1);
    HV_UNARY("atan", hv::math::atan, libm_atan, -10, 10);
    // Stays inside the finite range: exp overflows a double just above 709.
    HV_UNARY("exp", hv::math::exp, libm_exp, -700, 700);
    // Positive only, as logarithms need. The draw is uniform, so only about one argument in
    // 100,000 falls below 1.
    HV_UNARY("ln", hv::math::ln, libm_log, 1e-5, 1e5);
    HV_UNARY("log2", hv::math::log2, libm_log2, 1e-5, 1e5);
    HV_UNARY("log10", hv::math::log10, libm_log10, 1e-5, 1e5);
    HV_UNARY("sinh", hv::math::sinh, libm_sinh, -20, 20);
    HV_UNARY("cosh", hv::math::cosh, libm_cosh, -20, 20);
    HV_UNARY("tanh", hv::math::tanh, libm_tanh, -20, 20);
    benchmark::RegisterBenchmark("atan2/hv", binary<hv::math::atan2>, -10, 10, -10, 10);
    benchmark::RegisterBenchmark("atan2/libm", binary<libm_atan2>, -10, 10, -10, 10);
    // The base is never negative, since a negative one with a fractional exponent gives NaN.
    benchmark::RegisterBenchmark("pow/hv", binary<hv::math::pow>, 0, 20, -20, 20);
    benchmark::RegisterBenchmark("pow/libm", binary<libm_pow>, 0, 20, -20, 20);
    benchmark::RegisterBenchmark("pow_integer/hv", integer_power<hv::math::pow>);
    benchmark::RegisterBenchmark("pow_integer/libm", integer_power<libm_pow>);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before RunSpecifiedBenchmarks, which runs only what is registered by then.
    register_all();
    benchmark::Initialize(&argc, argv);
    // Initialize removes the options it knows from argv; whatever is left ends the program before
    // any timing.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
