// Prints the result bits of the library's own arctangent and power for a fixed set of
// arguments. Built twice with different optimisation flags; the two outputs must be
// identical.
#include <bit>
#include <cstdint>
#include <cstdio>

#include "hv/raster/fmath.hpp"

namespace {

std::uint64_t state = 0x13198A2E03707344u;

std::uint64_t next_bits()
{
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1DULL;
}

double uniform(double range)
{
    double unit = static_cast<double>(next_bits() >> 11) / 9007199254740992.0;
    return (unit * 2 - 1) * range;
}

void print(double value) { std::printf("%016llx\n", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value))); }

} // namespace

int main()
{
    using namespace hv::raster;
    for (int i = 0; i < 4000; ++i) {
        double x = uniform(i % 2 ? 2.0 : 50.0);
        double y = uniform(3.0);
        print(fmath::atan(x));
        print(fmath::atan2(y, x));
        print(fmath::powf(x < 0 ? -x : x, y));
        print(fmath::powf(static_cast<double>(i % 256) / 255.0, 1 / 2.4));
    }
    return 0;
}
