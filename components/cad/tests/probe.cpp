// Prints the result bits of the kernel's trigonometry, transforms and solvers
// for a fixed set of arguments. Built twice with different optimisation flags;
// the two outputs must be identical.
#include <bit>
#include <cstdint>
#include <cstdio>

#include "hv/cad/brep/geom/bspline.hpp"
#include "hv/cad/brep/geom/traced.hpp"
#include "hv/cad/brep/num/quadrature.hpp"
#include "hv/cad/linalg/dense.hpp"
#include "hv/cad/math/trig.hpp"
#include "hv/cad/math/vec.hpp"

namespace {

// Must never be zero: the shifts and xors in next_bits would then return zero for good. The seed
// is fixed so that runs can be repeated, and since each draw advances this one state, adding or
// removing a draw changes all the arguments after it.
std::uint64_t state = 0x243F6A8885A308D3u;

std::uint64_t next_bits()
{
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1DULL;
}

// Keeps the top 53 bits and divides by 2^53, which a double holds exactly, so unit lies in [0, 1)
// and the result in [-range, range). With range 4, a unit of 0.25 gives (0.5 - 1) * 4 = -2.
double uniform(double range)
{
    double unit = static_cast<double>(next_bits() >> 11) / 9007199254740992.0;
    return (unit * 2 - 1) * range;
}

void put(double v)
{
    // The raw pattern shows a difference in the last bit, the sign of a zero or the payload of a
    // NaN, which rounded decimal output could hide.
    std::printf("%016llx ", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(v)));
}

void put(hv::cad::math::V3 v)
{
    put(v.x);
    put(v.y);
    put(v.z);
}

} // namespace

// Nothing is judged here; the program only prints. Each pass of a loop ends its own line, so a
// differing line leads back to one set of arguments.
int main()
{
    using namespace hv::cad;
    for (int i = 0; i < 4000; ++i) {
        // Every fourth argument is a raw bit pattern, which can be a NaN, an infinity, a subnormal
        // or a huge value. Of the rest, one in four stays within 4 of zero and two in four reach
        // out to a million.
        double x = i % 4 == 0 ? std::bit_cast<double>(next_bits()) : uniform(i % 4 == 1 ? 4 : 1e6);
        auto sc = math::sin_cos(x);
        put(sc.sin);
        put(sc.cos);
        put(math::atan(x));
        put(math::atan2(x, uniform(10)));
        std::printf("\n");
    }
    for (int i = 0; i < 1000; ++i) {
        math::V3 axis{uniform(1), uniform(1), uniform(1)};
        math::Xform r = math::Xform::rotate({uniform(100), uniform(100), uniform(100)}, axis, uniform(7));
        put(r.apply({uniform(50), uniform(50), uniform(50)}));
        math::Frame f = math::Frame::from_normal({}, axis, {uniform(1), uniform(1), uniform(1)});
        put(f.x);
        put(f.y);
        put(axis.any_perp());
        put(math::V2{uniform(3), uniform(3)}.angle());
        auto roots = brep::num::quadratic(uniform(2), uniform(2), uniform(2));
        // The number of roots varies with the coefficients, so a discriminant that changes sign
        // between builds shows up as a different count of values on the line.
        for (double root : roots)
            put(root);
        auto x3 = brep::num::solve3v({axis, math::V3{uniform(1), uniform(1), uniform(1)},
                                      math::V3{uniform(1), uniform(1), uniform(1)}},
                                     {uniform(1), uniform(1), uniform(1)});
        // A system rejected as singular prints nothing, so the accept or reject decision is
        // compared as well as the numbers.
        if (x3)
            put(*x3);
        linalg::Mat m{{}, 4, 4};
        std::vector<double> b;
        for (int k = 0; k < 16; ++k)
            m.data.push_back(uniform(5));
        for (int k = 0; k < 4; ++k)
            b.push_back(uniform(5));
        if (auto s = linalg::solve(m, b))
            for (double v : *s)
                put(v);
        // Reuses the first 12 of the 16 entries as a 3 by 4 matrix, so this step draws no new
        // random numbers.
        for (auto& v : linalg::null_space(linalg::Mat{{m.data.begin(), m.data.begin() + 12}, 3, 4}, 1e-9).basis)
            for (double e : v)
                put(e);
        std::printf("\n");
    }
    // Starts at zero on purpose: the empty rule must be accepted and prints only the newline.
    for (std::size_t n = 0; n <= 20; ++n) {
        auto rule = brep::num::gauss_legendre(n);
        for (std::size_t i = 0; i < n; ++i) {
            put(rule.nodes[i]);
            put(rule.weights[i]);
        }
        std::printf("\n");
    }
    // Nine knots at degree 3 need 9 - 3 - 1 = 5 rows of poles, and seven knots at degree 2 need 7
    // - 2 - 1 = 4 columns, which fixes the loop bounds below. The weights start as an engaged but
    // empty optional because the loop dereferences it.
    brep::geom::BSplineSurface surface{3, 2, {0, 0, 0, 0, 0.4, 1, 1, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1}, {}, std::vector<std::vector<double>>{}};
    for (int r = 0; r < 5; ++r) {
        surface.poles.emplace_back();
        surface.weights->emplace_back();
        for (int c = 0; c < 4; ++c) {
            surface.poles.back().push_back({uniform(9), uniform(9), uniform(9)});
            // Weights fall in [1, 3); staying positive keeps the rational denominator away from
            // zero.
            surface.weights->back().push_back(uniform(1) + 2);
        }
    }
    brep::geom::BSplineCurve curve{3, surface.ku, surface.poles[0], std::nullopt};
    // The curve borrows the nine knots of ku and so needs five poles, but a surface row has only
    // four.
    curve.poles.push_back({uniform(3), uniform(3), uniform(3)});
    for (int i = 0; i < 500; ++i) {
        // The knots span 0 to 1, so a range of 1.2 also evaluates before the start and past the
        // end.
        auto c = curve.d1(uniform(1.2));
        put(c.point);
        put(c.d1);
        auto s = surface.d1(uniform(1.2), uniform(1.2));
        put(s.point);
        put(s.du);
        put(s.dv);
        std::printf("\n");
    }
    math::Frame f = math::Frame::from_normal({1, 2, 3}, {0.2, -0.4, 1}, {1, 0, 0});
    brep::geom::Surface surfaces[] = {
        brep::geom::Cone{f, 2, 0.4},
        brep::geom::Torus{f, 4, 1},
        brep::geom::Sphere{f, 3},
        brep::geom::Revolution{f, brep::geom::Ellipse{f, 2, 1}, -1, 1},
        brep::geom::Pipe{brep::geom::Circle{f, 5}, 1, brep::geom::Box<brep::geom::Surface>(brep::geom::Plane{f}), -3, 3},
        surface,
    };
    // The points added below have radius 3 and height 4, which puts them on the sphere without its
    // offset, as 9 + 16 = 25. With the offset of 0.1 they are only a rough guide, and evaluation
    // has to move away from them.
    brep::geom::Traced ring{brep::geom::Inter{brep::geom::Sphere{{}, 5}, 0.1, brep::geom::Cylinder{{}, 3}, 0}, {}, {}, true};
    // Seventeen points, with the last repeating the first up to rounding, so the closed ring spans
    // a full turn of parameter.
    for (int i = 0; i <= 16; ++i) {
        double a = i * 6.283185307179586 / 16;
        auto sc = math::sin_cos(a);
        ring.pts.push_back({3 * sc.cos, 3 * sc.sin, 4});
        ring.ts.push_back(a);
    }
    for (int i = 0; i < 40; ++i) {
        math::V3 p{uniform(8), uniform(8), uniform(8)};
        for (const auto& s : surfaces) {
            auto uv = s.project(p);
            put(uv.u);
            put(uv.v);
            put(s.sd(p));
            put(s.grad(p));
            auto e = s.d1(uniform(1), uniform(1));
            put(e.point);
            put(e.du);
            put(e.dv);
        }
        // Reaches beyond one turn in both directions, so the wrapping of a closed curve is
        // exercised too.
        auto r = ring.d1(uniform(7));
        put(r.point);
        put(r.d1);
        std::printf("\n");
    }
    // Prints text rather than bits, with the second argument cycling through 0 to 5.
    for (int i = 0; i < 200; ++i)
        std::printf("%s\n", math::fmt_num(uniform(1e4), static_cast<std::uint32_t>(i % 6)).c_str());
    return 0;
}
