// Prints the result bits of every math function for a fixed set of a few
// thousand arguments each. Built twice with different optimisation flags; the
// two outputs must be identical (see compare_probes.cmake).
#include <bit>
#include <cstdint>
#include <cstdio>

#include "hv/determinism/math.hpp"

namespace {

// Fixed pseudo-random source (xorshift64*), so both builds see the same arguments.
class Arguments {
public:
    std::uint64_t next_bits()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1D;
    }

    // Uniform in [-range, range].
    double uniform(double range)
    {
        double unit = static_cast<double>(next_bits() >> 11) / 9007199254740992.0;
        return (unit * 2 - 1) * range;
    }

    // Any double, NaNs and infinities included.
    double any() { return std::bit_cast<double>(next_bits()); }

private:
    std::uint64_t m_state = 0x9E3779B97F4A7C15;
};

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

struct Unary {
    const char* name;
    double (*fn)(double);
    double range;
};

constexpr Unary unary_functions[] = {
    {"sin", hv::math::sin, 1e4},   {"cos", hv::math::cos, 1e4},   {"tan", hv::math::tan, 1e4},
    {"asin", hv::math::asin, 1},   {"acos", hv::math::acos, 1},   {"atan", hv::math::atan, 10},
    {"exp", hv::math::exp, 745},   {"ln", hv::math::ln, 1e6},     {"log2", hv::math::log2, 1e6},
    {"log10", hv::math::log10, 1e6}, {"sinh", hv::math::sinh, 30}, {"cosh", hv::math::cosh, 30},
    {"tanh", hv::math::tanh, 30},
};

constexpr int uniform_count = 2000;
constexpr int any_count = 1000;

} // namespace

int main()
{
    Arguments args;
    for (const Unary& f : unary_functions) {
        for (int i = 0; i < uniform_count + any_count; ++i) {
            double x = i < uniform_count ? args.uniform(f.range) : args.any();
            std::printf("%s %016llx %016llx\n", f.name, static_cast<unsigned long long>(bits(x)),
                        static_cast<unsigned long long>(bits(f.fn(x))));
        }
    }
    for (int i = 0; i < uniform_count + any_count; ++i) {
        bool any = i >= uniform_count;
        double y = any ? args.any() : args.uniform(10);
        double x = any ? args.any() : args.uniform(10);
        std::printf("atan2 %016llx %016llx %016llx\n", static_cast<unsigned long long>(bits(y)),
                    static_cast<unsigned long long>(bits(x)),
                    static_cast<unsigned long long>(bits(hv::math::atan2(y, x))));
    }
    for (int i = 0; i < uniform_count + any_count; ++i) {
        bool any = i >= uniform_count;
        double x = any ? args.any() : args.uniform(20);
        // Half the exponents are integers so the double-double product path runs too.
        double y = any ? args.any() : (i % 2 == 0 ? static_cast<double>(static_cast<int>(args.uniform(300))) : args.uniform(60));
        std::printf("pow %016llx %016llx %016llx\n", static_cast<unsigned long long>(bits(x)),
                    static_cast<unsigned long long>(bits(y)),
                    static_cast<unsigned long long>(bits(hv::math::pow(x, y))));
    }
    for (int i = 0; i < uniform_count; ++i) {
        double x = i % 2 == 0 ? args.uniform(1e300) : args.uniform(1e-300);
        hv::math::DoubleDouble l = hv::math::ln_dd(x < 0 ? -x : x);
        std::printf("ln_dd %016llx %016llx %016llx\n", static_cast<unsigned long long>(bits(x)),
                    static_cast<unsigned long long>(bits(l.hi)), static_cast<unsigned long long>(bits(l.lo)));
    }
    return 0;
}
