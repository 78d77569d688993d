// Helpers shared by the geometry tests: a tolerant vector comparison and a
// seeded pseudo-random source, so every run sees the same records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "hv/cad/math/vec.hpp"

namespace hv::cad::testing {

inline void expect_near(math::V3 a, math::V3 b, double tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class Random {
public:
    explicit Random(std::uint64_t seed = 0x853C49E6748FEA9BULL) : m_state(seed) { }

    // Uniform in [lo, hi).
    double uniform(double lo, double hi)
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        double unit = static_cast<double>((m_state * 0x2545F4914F6CDD1DULL) >> 11) / 9007199254740992.0;
        return lo + unit * (hi - lo);
    }
    math::V3 vec(double r) { return {uniform(-r, r), uniform(-r, r), uniform(-r, r)}; }
    math::Frame frame() { return math::Frame::from_normal(vec(5), vec(1), vec(1)); }

private:
    std::uint64_t m_state;
};

} // namespace hv::cad::testing
