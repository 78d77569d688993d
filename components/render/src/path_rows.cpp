#include "path_rows.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "hv/scene/path_work.hpp"

namespace hv::render {
namespace {

// The sample rows of a pixel row, as offsets in eighths; index 2 is the pixel's own.
constexpr std::int64_t row_offsets[5] = { -3, -1, 0, 1, 3 };
constexpr std::int64_t sample_offsets[4] = { -3, -1, 1, 3 };

std::int64_t floor_div(std::int64_t n, std::int64_t d)
{
    std::int64_t q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0)))
        --q;
    return q;
}

std::int64_t ceil_div(std::int64_t n, std::int64_t d) { return -floor_div(-n, d); }

PathSample colour_of(const scene::Color& c) { return { c.red, c.green, c.blue, c.alpha, true }; }

} // namespace

bool PathRows::narrow(const scene::Path& path)
{
    return std::all_of(path.points.begin(), path.points.end(), [](const auto& p) {
        return std::abs(std::int64_t(p.first)) <= scene::max_narrow_path_coordinate
            && std::abs(std::int64_t(p.second)) <= scene::max_narrow_path_coordinate;
    });
}

PathRows::PathRows(const scene::Path& path, std::int64_t first, std::int64_t last)
    : m_points(path.points.size())
    , m_stroke_active(path.stroke && path.stroke_width > 0)
    , m_fill_active(path.fill && path.closed)
    , m_width(path.stroke_width)
    , m_first(first)
    , m_last(last)
{
    if (path.stroke)
        m_stroke = colour_of(*path.stroke);
    if (path.fill)
        m_fill = colour_of(*path.fill);
    const auto& points = path.points;
    const std::size_t n = points.size();
    const std::int64_t g = scene::path_reach(path);
    if (n != 0) {
        m_box_left = m_box_right = points[0].first;
        m_box_top = m_box_bottom = points[0].second;
        for (const auto& [x, y] : points) {
            m_box_left = std::min<std::int64_t>(m_box_left, x);
            m_box_right = std::max<std::int64_t>(m_box_right, x);
            m_box_top = std::min<std::int64_t>(m_box_top, y);
            m_box_bottom = std::max<std::int64_t>(m_box_bottom, y);
        }
        m_box_left -= g;
        m_box_right += g;
        m_box_top -= g;
        m_box_bottom += g;
    }
    // The segments from each point to the next, and back to the first when closed. The
    // stroke and the fill's edges are the same list: a fill is drawn only when closed.
    const std::size_t count = n < 2 ? 0 : path.closed ? n : n - 1;
    m_segments.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& a = points[i];
        const auto& b = points[(i + 1) % n];
        Segment s;
        s.ax = 8 * std::int64_t(a.first);
        s.ay = 8 * std::int64_t(a.second);
        s.bx = 8 * std::int64_t(b.first);
        s.by = 8 * std::int64_t(b.second);
        s.dx = s.bx - s.ax;
        s.dy = s.by - s.ay;
        s.length2 = s.dx * s.dx + s.dy * s.dy;
        s.top = std::min(a.second, b.second) - g;
        s.bottom = std::max(a.second, b.second) + g;
        m_segments.push_back(s);
    }
    m_by_top.resize(m_segments.size());
    for (std::uint32_t i = 0; i < m_by_top.size(); ++i)
        m_by_top[i] = i;
    std::stable_sort(m_by_top.begin(), m_by_top.end(),
        [&](std::uint32_t a, std::uint32_t b) { return m_segments[a].top < m_segments[b].top; });
}

bool PathRows::near(const Segment& s, std::int64_t qx, std::int64_t qy, std::int64_t threshold)
{
    // Every value here is below 2^31 in magnitude (points within 2^28 eighths, queries
    // within the reach, thresholds below 2^19), so the dot and cross products fit 63
    // bits and their squares 127.
    const i128 limit = i128(threshold) * threshold;
    const std::int64_t wx = qx - s.ax, wy = qy - s.ay;
    if (s.length2 == 0)
        return i128(wx) * wx + i128(wy) * wy <= limit;
    const std::int64_t t = wx * s.dx + wy * s.dy;
    if (t <= 0)
        return i128(wx) * wx + i128(wy) * wy <= limit;
    if (t < s.length2) {
        const i128 cross = i128(wx) * s.dy - i128(wy) * s.dx;
        return cross * cross <= limit * s.length2;
    }
    const std::int64_t ex = qx - s.bx, ey = qy - s.by;
    return i128(ex) * ex + i128(ey) * ey <= limit;
}

bool PathRows::columns_within(const Segment& s, std::int64_t y, std::int64_t threshold, Run& run) const
{
    // 1. Estimate the run of x (eighths) on the line at height y within the threshold:
    //    the hull of the line's chords through the two end discs and the band between
    //    them. Long double keeps every integer input exact.
    using Real = long double;
    constexpr Real infinity = std::numeric_limits<Real>::infinity();
    Real left = infinity, right = -infinity;
    auto disc = [&](std::int64_t cx, std::int64_t cy) {
        const std::int64_t e = y - cy;
        if (e < -threshold || e > threshold)
            return;
        const Real half = std::sqrt(Real(threshold - e) * Real(threshold + e));
        left = std::min(left, Real(cx) - half);
        right = std::max(right, Real(cx) + half);
    };
    disc(s.ax, s.ay);
    disc(s.bx, s.by);
    if (s.length2 != 0) {
        const std::int64_t e = y - s.ay;
        // Where the projection falls on the segment: 0 <= (x - ax) dx + e dy <= |d|^2.
        Real p0 = -infinity, p1 = infinity;
        bool band = true;
        if (s.dx != 0) {
            const Real a = Real(-e * s.dy) / Real(s.dx), b = Real(s.length2 - e * s.dy) / Real(s.dx);
            p0 = Real(s.ax) + std::min(a, b);
            p1 = Real(s.ax) + std::max(a, b);
        } else {
            const std::int64_t k = e * s.dy;
            band = k >= 0 && k <= s.length2;
        }
        // Within the threshold of the segment's line: |(x - ax) dy - e dx| <= t |d|.
        const Real reach = Real(threshold) * std::sqrt(Real(s.length2));
        Real q0 = -infinity, q1 = infinity;
        if (s.dy != 0) {
            const Real a = (Real(e) * Real(s.dx) - reach) / Real(s.dy), b = (Real(e) * Real(s.dx) + reach) / Real(s.dy);
            q0 = Real(s.ax) + std::min(a, b);
            q1 = Real(s.ax) + std::max(a, b);
        } else {
            band = band && (e >= -threshold && e <= threshold);
        }
        const Real from = std::max(p0, q0), to = std::min(p1, q1);
        // A band that rounding made slightly empty may still hold a point: keep it.
        if (band && from <= to + 2) {
            left = std::min(left, std::min(from, to));
            right = std::max(right, std::max(from, to));
        }
    }
    if (!(left <= right))
        return false;

    // 2. The columns whose x lies in the estimate widened by one eighth; then settle
    //    each end with the exact test. The true run lies inside the widened estimate,
    //    and it is one run, so stepping in from each end finds it.
    const Real lowest = Real(m_first) * 8, highest = Real(m_last) * 8;
    if (right + 1 < lowest || left - 1 > highest)
        return false;
    std::int64_t first = std::max(m_first, std::int64_t(std::ceil((std::max(left - 1, lowest)) / 8)));
    std::int64_t last = std::min(m_last, std::int64_t(std::floor((std::min(right + 1, highest)) / 8)));
    while (first <= last && !near(s, 8 * first, y, threshold))
        ++first;
    while (last >= first && !near(s, 8 * last, y, threshold))
        --last;
    if (first > last)
        return false;
    run = { first, last };
    return true;
}

void PathRows::merge(std::vector<Run>& runs)
{
    if (runs.empty())
        return;
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.first < b.first; });
    std::size_t out = 0;
    for (std::size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].first <= runs[out].last + 1)
            runs[out].last = std::max(runs[out].last, runs[i].last);
        else
            runs[++out] = runs[i];
    }
    runs.resize(out + 1);
}

bool PathRows::in_runs(const std::vector<Run>& runs, std::int64_t u)
{
    auto it = std::upper_bound(runs.begin(), runs.end(), u, [](std::int64_t value, const Run& r) { return value < r.first; });
    return it != runs.begin() && std::prev(it)->last >= u;
}

bool PathRows::inside(std::size_t row, std::int64_t qx) const
{
    const auto& crossings = m_crossings[row];
    const auto above = crossings.end() - std::upper_bound(crossings.begin(), crossings.end(), qx);
    return above % 2 != 0;
}

void PathRows::prepare(std::int64_t v)
{
    if (m_prepared && v == m_row)
        return;
    if (!m_prepared || v < m_row) {
        m_next = 0;
        m_active.clear();
    }
    m_prepared = true;
    m_row = v;

    // 1. The segments whose reach holds the row: join those starting by it, drop those
    //    that ended above it.
    while (m_next < m_by_top.size() && m_segments[m_by_top[m_next]].top <= v)
        m_active.push_back(m_by_top[m_next++]);
    std::erase_if(m_active, [&](std::uint32_t i) { return m_segments[i].bottom < v; });

    // 2. Each segment's runs: the stroke core, and the band of sampled pixels (near the
    //    stroke's edge, or the fill's outline).
    m_core.clear();
    m_band.clear();
    m_candidates.clear();
    for (auto& c : m_crossings)
        c.clear();
    const std::int64_t y = 8 * v;
    const std::int64_t edge = m_stroke_active ? 4 * m_width + 5 : 5;
    const bool banded = m_stroke_active || m_fill_active;
    const bool crossings = m_fill_active && m_points >= 3;
    for (std::uint32_t i : m_active) {
        const Segment& s = m_segments[i];
        Run run;
        if (banded && columns_within(s, y, edge, run)) {
            m_band.push_back(run);
            if (m_stroke_active)
                m_candidates.push_back({ run.first, run.last, i });
            if (m_stroke_active && m_width > 1 && columns_within(s, y, 4 * m_width - 5, run))
                m_core.push_back(run);
        }
        // 3. The even-odd crossings: the edge P -> R toggles a point (qx, qy) when qy
        //    lies between P.y and R.y (one end inclusive) and qx < P.x + (R.x - P.x)
        //    (qy - P.y) / (R.y - P.y), that is qx < the ceiling of that fraction.
        if (crossings && s.dy != 0) {
            for (std::size_t k = 0; k < 5; ++k) {
                const std::int64_t qy = y + row_offsets[k];
                if ((qy < s.ay) == (qy < s.by))
                    continue;
                m_crossings[k].push_back(s.ax + ceil_div(s.dx * (qy - s.ay), s.dy));
            }
        }
    }
    merge(m_core);
    merge(m_band);
    std::sort(m_candidates.begin(), m_candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.first < b.first || (a.first == b.first && a.segment < b.segment); });
    for (auto& c : m_crossings)
        std::sort(c.begin(), c.end());
    m_sweep_next = 0;
    m_sweep_u = std::numeric_limits<std::int64_t>::min();
    m_sweep.clear();
}

void PathRows::classify_row(std::span<Class> out) const
{
    std::fill(out.begin(), out.end(), Class::Nothing);
    auto mark = [&](std::int64_t from, std::int64_t to, Class c) { // columns from..to inclusive
        from = std::max(from, m_first);
        to = std::min(to, m_last);
        if (from <= to)
            std::fill(out.begin() + (from - m_first), out.begin() + (to - m_first + 1), c);
    };
    // Inside the fill: an odd number of the pixel row's crossings exceed 8u. The count
    // changes at the first column whose 8u reaches a crossing.
    if (m_fill_active && m_points >= 3) {
        const auto& crossings = m_crossings[2];
        auto above = std::upper_bound(crossings.begin(), crossings.end(), 8 * m_first);
        std::int64_t u = m_first;
        while (u <= m_last) {
            const std::int64_t next = above == crossings.end() ? m_last + 1 : ceil_div(*above, 8);
            if ((crossings.end() - above) % 2 != 0)
                mark(u, next - 1, Class::Fill);
            u = next;
            while (above != crossings.end() && *above <= 8 * u)
                ++above;
        }
    }
    for (const Run& r : m_band)
        mark(r.first, r.last, Class::Sampled);
    for (const Run& r : m_core)
        mark(r.first, r.last, Class::Stroke);
}

PathRows::Class PathRows::classify(std::int64_t u) const
{
    if (in_runs(m_core, u))
        return Class::Stroke;
    if (in_runs(m_band, u))
        return Class::Sampled;
    if (m_fill_active && m_points >= 3 && inside(2, 8 * u))
        return Class::Fill;
    return Class::Nothing;
}

PathSample PathRows::sample(std::int64_t u)
{
    // 1. The segments whose edge run holds u: only they can be within the stroke's
    //    half width of a sample, which lies within 3/8 pixel on each axis. Calls in
    //    ascending u sweep the row's candidates; another order starts the sweep again.
    if (u < m_sweep_u) {
        m_sweep_next = 0;
        m_sweep.clear();
    }
    m_sweep_u = u;
    while (m_sweep_next < m_candidates.size() && m_candidates[m_sweep_next].first <= u)
        m_sweep.push_back(std::uint32_t(m_sweep_next++));
    std::erase_if(m_sweep, [&](std::uint32_t c) { return m_candidates[c].last < u; });

    // 2. Sixteen samples: the stroke's colour within its half width of a segment, else
    //    the fill's inside the outline, else transparent.
    const std::int64_t half = 4 * m_width;
    const bool stroke = m_stroke_active && m_points >= 2;
    const bool fill = m_fill_active && m_points >= 3;
    std::uint64_t sum_alpha = 0, sum_r = 0, sum_g = 0, sum_b = 0;
    for (std::size_t j = 0; j < 4; ++j) {
        const std::int64_t qy = 8 * m_row + sample_offsets[j];
        const std::size_t row = j < 2 ? j : j + 1;
        for (std::int64_t dx : sample_offsets) {
            const std::int64_t qx = 8 * u + dx;
            const PathSample* colour = nullptr;
            if (stroke) {
                for (std::uint32_t c : m_sweep)
                    if (near(m_segments[m_candidates[c].segment], qx, qy, half)) {
                        colour = &m_stroke;
                        break;
                    }
            }
            if (colour == nullptr && fill && inside(row, qx))
                colour = &m_fill;
            if (colour == nullptr)
                continue;
            sum_alpha += colour->alpha;
            sum_r += std::uint64_t(colour->alpha) * colour->r;
            sum_g += std::uint64_t(colour->alpha) * colour->g;
            sum_b += std::uint64_t(colour->alpha) * colour->b;
        }
    }
    if (sum_alpha == 0)
        return {};
    return { std::uint32_t((sum_r + sum_alpha / 2) / sum_alpha), std::uint32_t((sum_g + sum_alpha / 2) / sum_alpha),
        std::uint32_t((sum_b + sum_alpha / 2) / sum_alpha), std::uint32_t((sum_alpha + 8) / 16), true };
}

} // namespace hv::render
