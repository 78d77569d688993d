// Evaluation speed of the CAD geometry: points and first derivatives of analytic and
// B-spline curves and surfaces, projection onto them, and a traced intersection curve.
// Each benchmark walks a fixed table of parameters or points; the counter `evals` is
// evaluations per second. Goals: analytic curve 20 M/s, 8-pole cubic B-spline curve
// 5 M/s, analytic surface 10 M/s, 8x8 bicubic surface 2 M/s, closed-form projection
// 5 M/s, projection onto the bicubic surface 5,000/s, cylinder x plane curve 200,000/s.
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include "hv/cad/brep/geom/traced.hpp"
#include "hv/cad/math/trig.hpp"

namespace {

using namespace hv::cad::brep::geom;
using hv::cad::math::V3;

constexpr std::size_t table_size = 1024;

// A fixed, evenly scattered table in [lo, hi).
std::vector<double> parameters(double lo, double hi, unsigned step)
{
    std::vector<double> out(table_size);
    for (std::size_t i = 0; i < table_size; ++i)
        out[i] = lo + (hi - lo) * double((i * step) % table_size) / table_size;
    return out;
}

std::vector<V3> points(double r)
{
    std::vector<double> a = parameters(-r, r, 37);
    std::vector<double> b = parameters(-r, r, 91);
    std::vector<double> c = parameters(-r, r, 253);
    std::vector<V3> out(table_size);
    for (std::size_t i = 0; i < table_size; ++i)
        out[i] = {a[i], b[i], c[i]};
    return out;
}

void report(benchmark::State& state, std::size_t per_iteration)
{
    state.counters["evals"] = benchmark::Counter(double(state.iterations() * per_iteration), benchmark::Counter::kIsRate);
}

const Frame world{};

Curve cubic_curve()
{
    BSplineCurve b{3, {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5}, {}, std::nullopt};
    for (int i = 0; i < 8; ++i)
        b.poles.push_back({double(i), (i % 3) * 0.5, (i % 2) * 0.25});
    return b;
}

Surface bicubic_surface()
{
    BSplineSurface b;
    b.du = 3;
    b.dv = 3;
    b.ku = {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5};
    b.kv = b.ku;
    b.poles.assign(8, {});
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            b.poles[i].push_back({double(i), double(j), 0.3 * ((i * j) % 4)});
    return b;
}

void curve_d1(benchmark::State& state, const Curve& curve, double lo, double hi)
{
    std::vector<double> ts = parameters(lo, hi, 7);
    for (auto _ : state) {
        for (double t : ts)
            benchmark::DoNotOptimize(curve.d1(t));
    }
    report(state, table_size);
}

void surface_d1(benchmark::State& state, const Surface& surface, double lo, double hi)
{
    std::vector<double> us = parameters(lo, hi, 7);
    std::vector<double> vs = parameters(lo, hi, 13);
    for (auto _ : state) {
        for (std::size_t i = 0; i < table_size; ++i)
            benchmark::DoNotOptimize(surface.d1(us[i], vs[i]));
    }
    report(state, table_size);
}

void BM_CircleD1(benchmark::State& state)
{
    curve_d1(state, Circle{world, 3}, -4, 4);
}

void BM_CubicCurveD1(benchmark::State& state)
{
    curve_d1(state, cubic_curve(), 0, 5);
}

void BM_TorusD1(benchmark::State& state)
{
    surface_d1(state, Torus{world, 5, 1}, -3, 3);
}

void BM_BicubicSurfaceD1(benchmark::State& state)
{
    surface_d1(state, bicubic_surface(), 0, 5);
}

void BM_ProjectOntoSphere(benchmark::State& state)
{
    Surface sphere = Sphere{world, 4};
    std::vector<V3> ps = points(6);
    for (auto _ : state) {
        for (const V3& p : ps)
            benchmark::DoNotOptimize(sphere.project(p));
    }
    report(state, table_size);
}

void BM_ProjectOntoBicubicSurface(benchmark::State& state)
{
    Surface surface = bicubic_surface();
    std::vector<V3> ps = points(3);
    for (V3& p : ps)
        p = p + V3{3.5, 3.5, 0};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(surface.project(ps[i]));
        i = (i + 1) % table_size;
    }
    report(state, 1);
}

// The circle where the plane z = 1 cuts the cylinder of radius 3, sampled at 64 points.
void BM_CylinderPlaneInterD1(benchmark::State& state)
{
    Frame lifted{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Traced traced{Inter{Cylinder{world, 3}, 0, Plane{lifted}, 0}, {}, {}, false};
    constexpr double pi = 3.141592653589793;
    for (int i = 0; i <= 64; ++i) {
        double t = -pi + (2 * pi * i) / 64;
        auto [s, c] = hv::cad::math::sin_cos(t);
        traced.pts.push_back({3 * c, 3 * s, 1});
        traced.ts.push_back(t);
    }
    Curve curve = traced;
    curve_d1(state, curve, -3, 3);
}

BENCHMARK(BM_CircleD1);
BENCHMARK(BM_CubicCurveD1);
BENCHMARK(BM_TorusD1);
BENCHMARK(BM_BicubicSurfaceD1);
BENCHMARK(BM_ProjectOntoSphere);
BENCHMARK(BM_ProjectOntoBicubicSurface);
BENCHMARK(BM_CylinderPlaneInterD1);

} // namespace

BENCHMARK_MAIN();
