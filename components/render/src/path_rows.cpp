#include "path_rows.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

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

PathShape::PathShape(const scene::Path& path)
    : points(path.points.size())
    , stroke_active(path.stroke && path.stroke_width > 0)
    , fill_active(path.fill && path.closed)
    , width(path.stroke_width)
{
    if (path.stroke)
        stroke = colour_of(*path.stroke);
    if (path.fill)
        fill = colour_of(*path.fill);
    const auto& p = path.points;
    const std::size_t n = p.size();
    const std::int64_t g = scene::path_reach(path);
    const std::int64_t edge = edge_threshold();
    std::int64_t magnitude = 0;
    for (const auto& [x, y] : p)
        magnitude = std::max({ magnitude, std::abs(std::int64_t(x)), std::abs(std::int64_t(y)) });
    // Small pictures: every value the run estimate uses is exact in a double.
    small = 8 * magnitude + edge + 64 < (std::int64_t(1) << 22);
    if (n != 0) {
        box_left = box_right = p[0].first;
        box_top = box_bottom = p[0].second;
        for (const auto& [x, y] : p) {
            box_left = std::min<std::int64_t>(box_left, x);
            box_right = std::max<std::int64_t>(box_right, x);
            box_top = std::min<std::int64_t>(box_top, y);
            box_bottom = std::max<std::int64_t>(box_bottom, y);
        }
        box_left -= g;
        box_right += g;
        box_top -= g;
        box_bottom += g;
    }
    // The segments from each point to the next, and back to the first when closed. The
    // stroke and the fill's edges are the same list: a fill is drawn only when closed.
    const std::size_t count = n < 2 ? 0 : path.closed ? n : n - 1;
    segments.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % n];
        PathSegment s;
        s.ax = 8 * std::int64_t(a.first);
        s.ay = 8 * std::int64_t(a.second);
        s.bx = 8 * std::int64_t(b.first);
        s.by = 8 * std::int64_t(b.second);
        s.dx = s.bx - s.ax;
        s.dy = s.by - s.ay;
        s.length2 = s.dx * s.dx + s.dy * s.dy;
        s.length = std::sqrt(double(s.length2));
        // The rows whose pixel line passes within the edge threshold (the widest test a
        // row makes of it); the even-odd sample rows lie within 3/8 of the pixel line.
        s.top = ceil_div(std::min(s.ay, s.by) - edge, 8);
        s.bottom = floor_div(std::max(s.ay, s.by) + edge, 8);
        segments.push_back(s);
    }
    by_top.resize(segments.size());
    for (std::uint32_t i = 0; i < by_top.size(); ++i)
        by_top[i] = i;
    std::stable_sort(by_top.begin(), by_top.end(),
        [&](std::uint32_t a, std::uint32_t b) { return segments[a].top < segments[b].top; });
}

PathRows::PathRows(const PathShape& shape, std::int64_t first, std::int64_t last, RowOrder order)
    : m_shape(shape)
    , m_first(first)
    , m_last(last)
{
    m_cache_rows = order == RowOrder::Any;
}

bool PathRows::near(const PathSegment& s, std::int64_t qx, std::int64_t qy, std::int64_t threshold)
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

bool PathRows::columns_within(const PathSegment& s, const Line& line, std::int64_t threshold, Run& run) const
{
    return m_shape.small ? columns_within<double>(s, line, threshold, run) : columns_within<long double>(s, line, threshold, run);
}

template<class Real>
bool PathRows::columns_within(const PathSegment& s, const Line& line, std::int64_t threshold, Run& run) const
{
    const std::int64_t y = line.y;
    // 1. Estimate the run of x (eighths) on the line at height y within the threshold:
    //    the hull of the line's chords through the two end discs and the band between
    //    them. Long double keeps every integer input exact; a double does too for
    //    values below 2^22 eighths.
    constexpr Real infinity = std::numeric_limits<Real>::infinity();
    const Real margin = std::is_same_v<Real, double> ? Real(1) / 32 : Real(1);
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
        const Real length = std::is_same_v<Real, double> ? Real(s.length) : std::sqrt(Real(s.length2));
        const Real reach = Real(threshold) * length;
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
        if (band && from <= to + 2 * margin) {
            left = std::min(left, std::min(from, to));
            right = std::max(right, std::max(from, to));
        }
    }
    if (!(left <= right))
        return false;

    // 2. The positions x = step * k whose x lies in the estimate widened by more than
    //    its rounding error (below 1/200 of an eighth for doubles on small pictures,
    //    1/16 for long doubles); then settle each end with the exact test. The true run
    //    lies inside the widened estimate, and it is one run, so stepping in from each
    //    end finds it.
    const Real step = Real(line.step);
    const Real lowest = Real(line.first) * step, highest = Real(line.last) * step;
    if (right + margin < lowest || left - margin > highest)
        return false;
    std::int64_t first = std::max(line.first, std::int64_t(std::ceil((std::max(left - margin, lowest)) / step)));
    std::int64_t last = std::min(line.last, std::int64_t(std::floor((std::min(right + margin, highest)) / step)));
    while (first <= last && !near(s, line.step * first, y, threshold))
        ++first;
    while (last >= first && !near(s, line.step * last, y, threshold))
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
    const auto& crossings = m_current->crossings[row];
    const auto above = crossings.end() - std::upper_bound(crossings.begin(), crossings.end(), qx);
    return above % 2 != 0;
}

void PathRows::prepare(std::int64_t v)
{
    if (m_prepared && v == m_row)
        return;
    const bool ascending = m_prepared && v > m_row;
    m_prepared = true;
    m_row = v;
    m_cursors = {};
    m_cursor_u = std::numeric_limits<std::int64_t>::min();

    // Rows asked in any order (under a transform) are kept, each worked out once.
    if (m_cache_rows) {
        if (auto found = m_cache.find(v); found != m_cache.end()) {
            m_current = &found->second;
            return;
        }
        if (m_cache.size() >= max_cached_rows)
            m_cache.clear();
        // The segments whose reach holds the row: those starting by it that end at or
        // below it.
        const auto end = std::upper_bound(m_shape.by_top.begin(), m_shape.by_top.end(), v,
            [&](std::int64_t row, std::uint32_t i) { return row < m_shape.segments[i].top; });
        m_active.clear();
        for (auto it = m_shape.by_top.begin(); it != end; ++it)
            if (m_shape.segments[*it].bottom >= v)
                m_active.push_back(*it);
        Row& row = m_cache[v];
        build(v, row);
        m_current = &row;
        return;
    }

    // 1. Rows asked in ascending order sweep the segments: join those starting by the
    //    row, drop those that ended above it. Any other order starts the sweep again.
    if (!ascending) {
        m_next = 0;
        m_active.clear();
    }
    while (m_next < m_shape.by_top.size() && m_shape.segments[m_shape.by_top[m_next]].top <= v)
        m_active.push_back(m_shape.by_top[m_next++]);
    std::erase_if(m_active, [&](std::uint32_t i) { return m_shape.segments[i].bottom < v; });
    build(v, m_scratch);
    m_current = &m_scratch;
}

void PathRows::build(std::int64_t v, Row& out) const
{
    // 2. Each active segment's runs: the stroke core, and the band of sampled pixels
    //    (near the stroke's edge, or the fill's outline).
    out.core.clear();
    out.band.clear();
    for (auto& runs : out.sample_stroke)
        runs.clear();
    for (auto& c : out.crossings)
        c.clear();
    const std::int64_t y = 8 * v;
    const std::int64_t edge = m_shape.edge_threshold();
    const bool banded = m_shape.stroke_active || m_shape.fill_active;
    const bool crossings = m_shape.fill_active && m_shape.points >= 3;
    const Line pixels { y, 8, m_first, m_last };
    for (std::uint32_t i : m_active) {
        const PathSegment& s = m_shape.segments[i];
        Run run;
        if (banded && columns_within(s, pixels, edge, run)) {
            out.band.push_back(run);
            if (m_shape.stroke_active && m_shape.width > 1 && columns_within(s, pixels, 4 * m_shape.width - 5, run))
                out.core.push_back(run);
            // The samples of the band's pixels that lie within the stroke's half width:
            // runs of x in eighths on each sample row. A sample within the half width
            // lies within the edge threshold of its pixel, so only segments with a band
            // run can hold one.
            if (m_shape.stroke_active) {
                for (std::size_t j = 0; j < 4; ++j) {
                    const Line samples { y + sample_offsets[j], 1, 8 * m_first - 3, 8 * m_last + 3 };
                    if (columns_within(s, samples, 4 * m_shape.width, run))
                        out.sample_stroke[j].push_back(run);
                }
            }
        }
        // 3. The even-odd crossings: the edge P -> R toggles a point (qx, qy) when qy
        //    lies between P.y and R.y (one end inclusive) and qx < P.x + (R.x - P.x)
        //    (qy - P.y) / (R.y - P.y), that is qx < the ceiling of that fraction.
        if (crossings && s.dy != 0) {
            for (std::size_t k = 0; k < 5; ++k) {
                const std::int64_t qy = y + row_offsets[k];
                if ((qy < s.ay) == (qy < s.by))
                    continue;
                out.crossings[k].push_back(s.ax + ceil_div(s.dx * (qy - s.ay), s.dy));
            }
        }
    }
    merge(out.core);
    merge(out.band);
    for (auto& runs : out.sample_stroke)
        merge(runs);
    for (auto& c : out.crossings)
        std::sort(c.begin(), c.end());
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
    if (m_shape.fill_active && m_shape.points >= 3) {
        const auto& crossings = m_current->crossings[2];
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
    for (const Run& r : m_current->band)
        mark(r.first, r.last, Class::Sampled);
    for (const Run& r : m_current->core)
        mark(r.first, r.last, Class::Stroke);
}

PathRows::Class PathRows::classify(std::int64_t u) const
{
    if (in_runs(m_current->core, u))
        return Class::Stroke;
    if (in_runs(m_current->band, u))
        return Class::Sampled;
    if (m_shape.fill_active && m_shape.points >= 3 && inside(2, 8 * u))
        return Class::Fill;
    return Class::Nothing;
}

PathSample PathRows::sample(std::int64_t u)
{
    // Sixteen samples: the stroke's colour within its half width of a segment, else the
    // fill's inside the outline, else transparent. Each sample row keeps a cursor into
    // its stroke runs and crossings, so calls in ascending u walk each list once.
    const bool stroke = m_shape.stroke_active && m_shape.points >= 2;
    const bool fill = m_shape.fill_active && m_shape.points >= 3;
    // A call for a column at or before the last one finds its place by search.
    const bool seek = u <= m_cursor_u;
    m_cursor_u = u;
    std::uint64_t sum_alpha = 0, sum_r = 0, sum_g = 0, sum_b = 0;
    for (std::size_t j = 0; j < 4; ++j) {
        const std::vector<Run>& runs = m_current->sample_stroke[j];
        const std::vector<std::int64_t>& crossings = m_current->crossings[j < 2 ? j : j + 1];
        std::size_t& run = m_cursors[j].run;
        std::size_t& crossing = m_cursors[j].crossing;
        if (seek) {
            run = std::size_t(std::partition_point(runs.begin(), runs.end(), [&](const Run& r) { return r.last < 8 * u - 3; })
                - runs.begin());
            crossing = std::size_t(std::upper_bound(crossings.begin(), crossings.end(), 8 * u - 3) - crossings.begin());
        }
        auto add = [&](const PathSample& colour, std::uint64_t count) {
            sum_alpha += count * colour.alpha;
            sum_r += count * colour.alpha * colour.r;
            sum_g += count * colour.alpha * colour.g;
            sum_b += count * colour.alpha * colour.b;
        };
        const std::int64_t low = 8 * u - 3, high = 8 * u + 3;
        while (run < runs.size() && runs[run].last < low)
            ++run;
        while (crossing < crossings.size() && crossings[crossing] <= low)
            ++crossing;
        // The row's four samples in one stroke run, or all on one side of every
        // crossing and clear of the stroke, take one colour.
        if (stroke && run < runs.size() && runs[run].first <= low && runs[run].last >= high) {
            add(m_shape.stroke, 4);
            continue;
        }
        const bool clear = !stroke || run == runs.size() || runs[run].first > high;
        if (clear && (crossing == crossings.size() || crossings[crossing] > high)) {
            if (fill && (crossings.size() - crossing) % 2 != 0)
                add(m_shape.fill, 4);
            continue;
        }
        for (std::int64_t dx : sample_offsets) {
            const std::int64_t qx = 8 * u + dx;
            while (run < runs.size() && runs[run].last < qx)
                ++run;
            while (crossing < crossings.size() && crossings[crossing] <= qx)
                ++crossing;
            if (stroke && run < runs.size() && runs[run].first <= qx)
                add(m_shape.stroke, 1);
            else if (fill && (crossings.size() - crossing) % 2 != 0)
                add(m_shape.fill, 1);
        }
    }
    if (sum_alpha == 0)
        return {};
    return { std::uint32_t((sum_r + sum_alpha / 2) / sum_alpha), std::uint32_t((sum_g + sum_alpha / 2) / sum_alpha),
        std::uint32_t((sum_b + sum_alpha / 2) / sum_alpha), std::uint32_t((sum_alpha + 8) / 16), true };
}

} // namespace hv::render
