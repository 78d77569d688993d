// The colour glyph painter's kernels: transforms with the painter's own trigonometry,
// outline flattening, the coverage filler, colour lines, composite modes, and the canvas
// that the font's colour layer graph paints on.
#include "hv/render/colr.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "hv/base/assert.hpp"

namespace hv::render::colr {

namespace {

constexpr float pi = 3.1415927f;

// The angle reduced to [-1, 1) half turns, folded into [-0.5, 0.5] with the cosine's
// sign flip that the fold needs.
struct Reduced {
    float x; // radians
    bool flip;
};

// Takes an angle in half turns, so 1.0 is 180 degrees. For example 1.75 first wraps to -0.25 and
// needs no fold, while 0.75 folds to 0.25 with the flip set: the sine of the two is equal and the
// cosine differs only in sign.
Reduced reduce(float a)
{
    a = a - 2.0f * std::floor((a + 1.0f) * 0.5f);
    bool flip = false;
    if (a > 0.5f) {
        a = 1.0f - a;
        flip = true;
    } else if (a < -0.5f) {
        a = -1.0f - a;
        flip = true;
    }
    return { a * pi, flip };
}

// The Taylor series of the cosine up to x^8, nested so that the divisors 2, 12, 30 and 56 multiply
// up to the factorials. It is accurate only near zero, so the angle has to come from reduce(),
// which keeps it within a quarter turn.
float reduced_cos(const Reduced& r)
{
    const float q = r.x * r.x;
    const float c = 1.0f + (-0.5f * q) * (1.0f + (q / -12.0f) * (1.0f + (q / -30.0f) * (1.0f + q / -56.0f)));
    return r.flip ? -c : c;
}

// The same nesting for the sine, up to x^9. The flip is not consulted because the fold in reduce()
// leaves the sine unchanged.
float reduced_sin(const Reduced& r)
{
    const float q = r.x * r.x;
    return r.x * (1.0f + (q / -6.0f) * (1.0f + (q / -20.0f) * (1.0f + (q / -42.0f) * (1.0f + q / -72.0f))));
}

// Sorting key of the total order of f32 values (negative zero before zero, NaNs at the
// ends by sign).
std::int32_t total_order_key(float v)
{
    // For a negative value the arithmetic shift gives all ones, and the mask flips the 31 bits
    // below the sign, so larger magnitudes get smaller keys. Negative zero (0x80000000) becomes -1
    // and lands just before positive zero, whose key is 0.
    auto bits = std::bit_cast<std::int32_t>(v);
    return bits ^ std::int32_t(std::uint32_t(bits >> 31) >> 1);
}

// Fixed point in 1/256 pixel; not-a-number is 0 and huge values saturate far beyond any
// canvas, which keeps every product below in range.
std::int64_t to_fixed(float v)
{
    constexpr double limit = 9007199254740992.0; // 2^53
    if (std::isnan(v))
        return 0;
    // Rounds to the nearest unit with halves going up: 1.5 pixels is 384. The clamp has to come
    // before the cast, because converting an infinite or out-of-range double to an integer is
    // undefined.
    const double scaled = std::floor(double(v * 256.0f + 0.5f));
    return std::int64_t(std::clamp(scaled, -limit, limit));
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The number of lines a curve becomes: ⌈v⌉ capped, and 1 when it comes out as 0 (or
// not a number).
int curve_steps(float v, int cap)
{
    const float n = std::ceil(v);
    // Written as a negated comparison so that a NaN takes this branch too.
    if (!(n > 0.0f))
        return 1;
    // The cap is compared as a float first, so an infinite or huge count never reaches the integer
    // conversion.
    return n >= float(cap) ? cap : int(n);
}

// Blends one channel of backdrop dc and source sc, both with their alpha already divided out. The
// result may stray outside 0 to 1; composite() clamps it.
float blend_channel(std::uint8_t mode, float dc, float sc)
{
    auto screen = [](float s, float d) { return s + d - s * d; };
    switch (mode) {
    case 13: return screen(sc, dc);
    // Case 19 with the roles of source and backdrop exchanged. The two halves meet at dc = 0.5,
    // where both give sc.
    case 14: return dc <= 0.5f ? 2.0f * sc * dc : screen(sc, 2.0f * dc - 1.0f);
    case 15: return sc < dc ? sc : dc;
    case 16: return sc > dc ? sc : dc;
    case 17:
        // Tested before the source, so a black backdrop stays black even under a full source; the
        // next test then keeps the division away from zero. For instance dc = 0.25 and sc = 0.5
        // give 0.5.
        if (dc == 0.0f)
            return 0.0f;
        if (sc >= 1.0f)
            return 1.0f;
        return std::min(1.0f, dc / (1.0f - sc));
    case 18:
        // The mirror of case 17: a full backdrop wins over an empty source, and the next test
        // guards the division. For instance dc = 0.75 and sc = 0.5 give 1 - 0.25 / 0.5 = 0.5.
        if (dc >= 1.0f)
            return 1.0f;
        if (sc <= 0.0f)
            return 0.0f;
        return 1.0f - std::min(1.0f, (1.0f - dc) / sc);
    case 19: return sc <= 0.5f ? 2.0f * dc * sc : screen(dc, 2.0f * sc - 1.0f);
    case 20: {
        if (sc <= 0.5f)
            return dc - (1.0f - 2.0f * sc) * dc * (1.0f - dc);
        // The polynomial and the square root meet at dc = 0.25, where both are 0.5, so the curve
        // has no step there.
        const float e = dc <= 0.25f ? ((16.0f * dc - 12.0f) * dc + 4.0f) * dc : std::sqrt(dc);
        return dc + (2.0f * sc - 1.0f) * (e - dc);
    }
    case 21: return std::abs(dc - sc);
    case 22: return sc + dc - 2.0f * sc * dc;
    default: return sc * dc; // 23 multiply
    }
}

} // namespace

// The product applies m first and this transform second. With this a scale by 2 and m a move by 3
// in x, e becomes 2 * 3 = 6, so x = 1 goes to 4 and then to 8.
Affine Affine::then(const Affine& m) const
{
    return {
        a * m.a + c * m.b,
        b * m.a + d * m.b,
        a * m.c + c * m.d,
        b * m.c + d * m.d,
        a * m.e + c * m.f + e,
        b * m.e + d * m.f + f,
    };
}

SinCos sin_cos(float half_turns)
{
    const Reduced r = reduce(half_turns);
    return { reduced_sin(r), reduced_cos(r) };
}

// Takes x before y, unlike std::atan2, and returns radians from about -pi to pi. The polynomial
// serves ratios from 0 to 1, and the branches restore the octant. Both arguments zero would give 0
// / 0, so the caller must rule that out.
float arctangent(float x, float y)
{
    const float ax = std::abs(x), ay = std::abs(y);
    auto poly = [](float r) {
        const float r2 = r * r;
        return (((0.0208351f * r2 - 0.085133f) * r2 + 0.180141f) * r2 - 0.3302995f) * r2 + 0.999866f;
    };
    float theta;
    // Dividing by the larger magnitude keeps the ratio at or below 1; the steep half uses atan(y /
    // x) = pi / 2 - atan(x / y).
    if (ay > ax) {
        const float r = ax / ay;
        theta = 1.5707964f - poly(r) * r;
    } else {
        const float r = ay / ax;
        theta = poly(r) * r;
    }
    // The mirror in x has to precede the sign of y. For (-1, -1), 0.785 becomes 2.356 and then
    // -2.356; in the other order it would end at 3.927, outside the returned range.
    if (x < 0.0f)
        theta = pi - theta;
    if (y < 0.0f)
        theta = -theta;
    return theta;
}

// Colours are premultiplied here once, so at() can interpolate all four channels directly. at()
// also relies on the sorted order, and the stable sort keeps stops with equal offsets in the order
// they were given.
ColorLine::ColorLine(std::span<const ColorStop> stops, Extend extend)
    : m_extend(extend)
{
    // 1. Premultiplied f32 colours in the font's order.
    m_stops.reserve(stops.size());
    for (const ColorStop& stop : stops) {
        const float alpha = float(stop.a) / 255.0f;
        m_stops.push_back({ stop.offset,
            { float(stop.r) / 255.0f * alpha, float(stop.g) / 255.0f * alpha, float(stop.b) / 255.0f * alpha, alpha } });
    }

    // 2. Stable sort by offset in the total order of floats.
    std::stable_sort(m_stops.begin(), m_stops.end(),
        [](const auto& x, const auto& y) { return total_order_key(x.first) < total_order_key(y.first); });
}

Rgba ColorLine::at(float t) const
{
    // 1. Nothing to show.
    if (m_stops.empty() || !std::isfinite(t))
        return {};

    // 2. Repeat and reflect fold t into the stops' range.
    const float first = m_stops.front().first, last = m_stops.back().first;
    // The extend mode matters only when the stops cover a positive range. With a zero range the
    // divisions below are skipped, and t picks the first stop's colour up to the shared offset and
    // the last stop's beyond it.
    const float span = last - first;
    if (span > 0.0f) {
        if (m_extend == Extend::repeat) {
            // Subtracts whole spans: with stops from 0.2 to 0.7, t = 0.9 is 1.4 spans in and folds
            // to 0.4. A t exactly on the last offset folds back to the first.
            t = first + (t - first) - std::floor((t - first) / span) * span;
        } else if (m_extend == Extend::reflect) {
            // Measured in spans, w is brought into a period of 2 and its second half mirrored.
            // With stops from 0 to 1, t = 1.25 becomes 0.75, and t = -0.25 becomes 1.75 and then
            // 0.25.
            float w = (t - first) / span;
            w = w - 2.0f * std::floor(0.5f * w);
            if (w > 1.0f)
                w = 2.0f - w;
            t = w * span + first;
        }
    }

    // 3. Before the first and after the last stop.
    if (t <= first)
        return m_stops.front().second;
    if (t >= last)
        return m_stops.back().second;

    // 4. Between two neighbouring stops: a hard stop takes the later colour.
    for (std::size_t i = 0; i + 1 < m_stops.size(); ++i) {
        const auto& [o0, c0] = m_stops[i];
        const auto& [o1, c1] = m_stops[i + 1];
        // The first pair that holds t decides, both ends included. The negated test also passes
        // over pairs with a NaN offset.
        if (!(o0 <= t && t <= o1))
            continue;
        if (o0 >= o1)
            return c1;
        const float f = (t - o0) / (o1 - o0);
        return { c0.r + (c1.r - c0.r) * f, c0.g + (c1.g - c0.g) * f, c0.b + (c1.b - c0.b) * f,
            c0.a + (c1.a - c0.a) * f };
    }
    // Reached only when no pair held t, as NaN offsets can cause.
    return m_stops.back().second;
}

// Both colours and the result are premultiplied. The cases up to 12 weight source and destination
// by each other's alpha and treat the alpha channel like a colour channel.
Rgba composite(std::uint8_t mode, const Rgba& s, const Rgba& d)
{
    const float sa = s.a, da = d.a;
    // Passes the channel's index along with its value, so an operation can fetch the matching
    // channel of the other colour from dv or sv.
    auto each = [](const Rgba& x, auto&& op) { return Rgba { op(x.r, 0), op(x.g, 1), op(x.b, 2), op(x.a, 3) }; };
    const float dv[4] = { d.r, d.g, d.b, d.a };
    const float sv[4] = { s.r, s.g, s.b, s.a };
    switch (mode) {
    case 0: return {};
    case 1: return s;
    case 2: return d;
    case 4: return each(d, [&](float x, int i) { return x + (1.0f - da) * sv[i]; });
    case 5: return each(s, [&](float x, int) { return x * da; });
    case 6: return each(d, [&](float x, int) { return x * sa; });
    case 7: return each(s, [&](float x, int) { return x * (1.0f - da); });
    case 8: return each(d, [&](float x, int) { return x * (1.0f - sa); });
    case 9: return each(s, [&](float x, int i) { return x * da + dv[i] * (1.0f - sa); });
    case 10: return each(d, [&](float x, int i) { return x * sa + sv[i] * (1.0f - da); });
    case 11: return each(s, [&](float x, int i) { return x * (1.0f - da) + dv[i] * (1.0f - sa); });
    // A plain sum can exceed full intensity, so it is capped at 1.
    case 12: return each(s, [&](float x, int i) { return std::min(x + dv[i], 1.0f); });
    default: break;
    }
    if (mode >= 13 && mode <= 23) {
        // Adds the source where the backdrop is absent, the backdrop where the source is absent,
        // and the blended colour where they overlap. With mode 23, an opaque source of 0.5 over a
        // backdrop of alpha 0.5 and stored value 0.25 gives 0.25 + 0 + 0.5 * 0.25 = 0.375.
        auto channel = [&](float sc_p, float dc_p) {
            // Blending needs the colours without their alpha. A zero alpha has no colour to
            // recover, and its 0 does no harm because the blended term is then multiplied by zero.
            const float sc = sa == 0.0f ? 0.0f : sc_p / sa;
            const float dc = da == 0.0f ? 0.0f : dc_p / da;
            return sc_p * (1.0f - da) + dc_p * (1.0f - sa) + sa * da * clamp01(blend_channel(mode, dc, sc));
        };
        return { channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b), sa + da * (1.0f - sa) };
    }
    // 3 source over, and the hue, saturation, colour and luminosity modes drawn alike.
    return each(s, [&](float x, int i) { return x + (1.0f - sa) * dv[i]; });
}

namespace {

// `fill`, also telling the pixel rows outside which the coverage is all zero.
std::vector<std::uint8_t> fill_rows(std::span<const Segment> segments, std::uint32_t width, std::uint32_t height,
    std::uint32_t& first_row, std::uint32_t& end_row)
{
    const std::size_t cells = std::size_t(width) * height;
    std::vector<std::uint8_t> out(cells, 0);
    // Set before the early return, so an empty picture or an outline that misses the canvas
    // reports an empty row range.
    first_row = end_row = 0;
    if (cells == 0)
        return out;
    // Each pixel row is sampled along 16 horizontal lines. In the 1/256 pixel units of to_fixed()
    // sub-row j is 16 units high with its centre at 16 * j + 8; horizontally the widths are exact.
    const std::int64_t sub_rows = 16 * std::int64_t(height);

    // 1. to 3. Crossings (x, winding) of every non-horizontal segment with the sub-row
    //    centres it spans, gathered per sub-row.
    struct Crossing {
        std::int64_t x;
        std::int32_t winding;
    };
    struct Edge {
        // An edge covers sub-rows j0 up to but not including j1. xtop is the x at ymin, whichever
        // way the segment ran; the direction survives only in the winding.
        std::int64_t j0, j1, xtop, xbottom, ymin, height;
        std::int32_t winding;
    };
    std::vector<Edge> edges;
    // Crossings are counted one slot further on, so that after the running sum below counts[j] is
    // where sub-row j starts and counts[j + 1] where it ends.
    std::vector<std::uint32_t> counts(std::size_t(sub_rows) + 1, 0);
    std::int64_t first_sub_row = sub_rows, end_sub_row = 0;
    for (const Segment& segment : segments) {
        const std::int64_t x0 = to_fixed(segment.from.x), y0 = to_fixed(segment.from.y);
        const std::int64_t x1 = to_fixed(segment.to.x), y1 = to_fixed(segment.to.y);
        // A horizontal segment crosses no centre line, and its zero height would be a divisor
        // later.
        if (y0 == y1)
            continue;
        const std::int64_t ymin = std::min(y0, y1), ymax = std::max(y0, y1);
        // The first sub-row whose centre is at or below y, which is floor((y + 7) / 16): y = 8
        // gives 0 and y = 9 gives 1. Used for both ends of an edge, it counts a centre on a shared
        // vertex for the edge that starts there and not for the one that ends there. Negative
        // values need the explicit floor because integer division truncates.
        auto sub_row = [](std::int64_t y) {
            const std::int64_t v = y + 7;
            return v >= 0 ? v / 16 : -((-v + 15) / 16);
        };
        // Edges are cut only at the top and bottom of the canvas. Those to the left or right are
        // kept, since a crossing left of the canvas still sets the winding of the pixels after it.
        const std::int64_t j0 = std::max<std::int64_t>(sub_row(ymin), 0);
        const std::int64_t j1 = std::min<std::int64_t>(sub_row(ymax), sub_rows);
        if (j0 >= j1)
            continue;
        first_sub_row = std::min(first_sub_row, j0);
        end_sub_row = std::max(end_sub_row, j1);
        edges.push_back({ j0, j1, y0 < y1 ? x0 : x1, y0 < y1 ? x1 : x0, ymin, ymax - ymin, y1 > y0 ? 1 : -1 });
        for (std::int64_t j = j0; j < j1; ++j)
            ++counts[std::size_t(j) + 1];
    }
    for (std::size_t j = 1; j < counts.size(); ++j)
        counts[j] += counts[j - 1];
    std::vector<Crossing> crossings(counts.back());
    // A second copy of the starts, advanced as crossings are placed. counts itself must stay as it
    // is, because step 4 reads the row limits from it.
    std::vector<std::uint32_t> fill_at(counts.begin(), counts.end() - 1);
    for (const Edge& edge : edges) {
        // The offset at sub-row j is trunc(dy · dx / height) with dy = 16·j − ymin + 8,
        // which is never negative: stepped exactly as floor(dy · |dx| / height) with its
        // remainder, 16 rows of dy at a time, and given dx's sign. Edges too long for
        // 64-bit products divide in 128 bits.
        const std::int64_t dx = edge.xbottom - edge.xtop;
        const std::int64_t magnitude = dx < 0 ? -dx : dx;
        const std::int64_t sign = dx < 0 ? -1 : 1;
        const std::int64_t dy0 = 16 * edge.j0 - edge.ymin + 8;
        // With each factor below 2^30 the first product stays below 2^60. Later sub-rows need no
        // larger product, since they are reached by adding steps.
        const bool narrow = magnitude < (std::int64_t(1) << 30) && edge.height < (std::int64_t(1) << 30)
            && dy0 < (std::int64_t(1) << 30);
        if (narrow) {
            // With |dx| = 10, height 48 and dy0 = 8, 80 / 48 is 1 remainder 32 and the step is 160
            // / 48 = 3 remainder 16. The next row reaches 4 remainder 48, which carries to 5
            // remainder 0, the same as 24 * 10 / 48.
            std::int64_t quotient = dy0 * magnitude / edge.height, remainder = dy0 * magnitude % edge.height;
            const std::int64_t step_quotient = 16 * magnitude / edge.height, step_remainder = 16 * magnitude % edge.height;
            for (std::int64_t j = edge.j0; j < edge.j1; ++j) {
                crossings[fill_at[std::size_t(j)]++] = { edge.xtop + sign * quotient, edge.winding };
                quotient += step_quotient;
                remainder += step_remainder;
                // One carry is enough: both remainders are below the height, so their sum is below
                // twice the height.
                if (remainder >= edge.height) {
                    ++quotient;
                    remainder -= edge.height;
                }
            }
            continue;
        }
        for (std::int64_t j = edge.j0; j < edge.j1; ++j) {
            // The 128-bit division truncates towards zero, and dy is not negative, so this matches
            // the signed quotient of the stepped branch.
            const i128 dy = 16 * i128(j) - edge.ymin + 8;
            crossings[fill_at[std::size_t(j)]++] = { edge.xtop + std::int64_t(dy * dx / edge.height), edge.winding };
        }
    }

    // 4. Walk each sub-row's crossings in order of x, then winding, with the running
    //    winding, and add the inside spans' exact widths to their pixels.
    std::vector<std::int64_t> accumulated(cells, 0);
    const std::int64_t right = 256 * std::int64_t(width);
    for (std::int64_t row = first_sub_row; row < end_sub_row; ++row) {
        const auto first_crossing = crossings.begin() + counts[std::size_t(row)];
        const auto end_crossing = crossings.begin() + counts[std::size_t(row) + 1];
        if (first_crossing == end_crossing)
            continue;
        // The spans between neighbours depend on this order. Crossings at the same x enclose no
        // width, so the winding only makes their order definite.
        std::sort(first_crossing, end_crossing, [](const Crossing& p, const Crossing& q) {
            return p.x != q.x ? p.x < q.x : p.winding < q.winding;
        });
        std::int64_t sum = 0;
        std::int64_t* cell_row = accumulated.data() + std::size_t(row / 16) * width;
        for (auto it = first_crossing; it != end_crossing; ++it) {
            sum += it->winding;
            // Any non-zero winding is inside. A span runs from this crossing to the next, so the
            // last crossing opens none.
            if (sum == 0 || it + 1 == end_crossing)
                continue;
            // A span that begins left of the canvas is cut to column 0, and one wholly outside
            // collapses to nothing and is skipped.
            const std::int64_t xa = std::clamp<std::int64_t>(it->x, 0, right);
            const std::int64_t xb = std::clamp<std::int64_t>((it + 1)->x, 0, right);
            if (xa >= xb)
                continue;
            // xb - 1 is the last unit covered, so a span that ends on a pixel border leaves the
            // next pixel alone. From 100 to 600, columns 0, 1 and 2 receive 156, 256 and 88 units,
            // 500 together.
            const std::int64_t first = xa / 256, last = (xb - 1) / 256;
            if (first == last) {
                cell_row[first] += xb - xa;
                continue;
            }
            cell_row[first] += (first + 1) * 256 - xa;
            for (std::int64_t column = first + 1; column < last; ++column)
                cell_row[column] += 256;
            cell_row[last] += xb - 256 * last;
        }
    }

    // 5. Coverage bytes, a full pixel (16 sub-rows of 256) giving 255.
    if (first_sub_row >= end_sub_row)
        return out;
    first_row = std::uint32_t(first_sub_row / 16);
    // Rounds the excluded end up to whole pixel rows: an end at sub-row 17 gives 2 rows.
    end_row = std::uint32_t((end_sub_row - 1) / 16 + 1);
    // A full pixel is 16 * 256 = 4096, and adding 2048 before the shift rounds to nearest: 4096
    // gives 255 and 2048 gives 128. Rows outside the range keep their initial zeros.
    for (std::size_t i = std::size_t(first_row) * width; i < std::size_t(end_row) * width; ++i)
        out[i] = std::uint8_t((std::min<std::int64_t>(accumulated[i], 4096) * 255 + 2048) >> 12);
    return out;
}

} // namespace

std::vector<std::uint8_t> fill(std::span<const Segment> segments, std::uint32_t width, std::uint32_t height)
{
    std::uint32_t first_row, end_row;
    return fill_rows(segments, width, height, first_row, end_row);
}

// Lines of zero length are dropped, but the current point is updated all the same. Points arrive
// here already mapped.
void Flatten::add(Point to)
{
    if (to != m_current)
        m_path.push_back({ m_current, to });
    m_current = to;
}

// Closes the previous contour first, because the filler's winding is right only if each contour
// returns to its start.
void Flatten::move_to(Point p)
{
    close();
    m_start = m_current = map(p);
}

void Flatten::line_to(Point p) { add(map(p)); }

// Control points are mapped before subdivision, so the number of lines follows the size on the
// canvas rather than the size in the font.
void Flatten::quad_to(Point c, Point p)
{
    const Point p0 = m_current, c1 = map(c), p1 = map(p);
    // The second difference measures how far the curve bends away from a line. With n lines the
    // error along an axis is at most m / (4 * n * n), so n = ceil(sqrt(2 * m)) keeps it within 1/8
    // unit until the cap of 16 applies. Points (0, 0), (4, 8), (8, 0) give m = 16 and 6 lines.
    const float m = std::max(std::abs(p0.x - 2.0f * c1.x + p1.x), std::abs(p0.y - 2.0f * c1.y + p1.y));
    const int n = curve_steps(std::sqrt(2.0f * m), 16);
    // The last step has t = 1 and u = 0, so the curve ends on its mapped end point and the next
    // segment joins without a gap.
    for (int i = 1; i <= n; ++i) {
        const float t = float(i) / float(n), u = 1.0f - t;
        add({ u * u * p0.x + 2.0f * u * t * c1.x + t * t * p1.x, u * u * p0.y + 2.0f * u * t * c1.y + t * t * p1.y });
    }
}

void Flatten::curve_to(Point c1, Point c2, Point p)
{
    const Point p0 = m_current, k1 = map(c1), k2 = map(c2), p1 = map(p);
    // A cubic has two second differences and the larger bounds its bend. The error along an axis
    // is at most 3 * m / (4 * n * n), which is within 1/4 unit until the cap of 24 applies.
    const float m = std::max({ std::abs(p0.x - 2.0f * k1.x + k2.x), std::abs(p0.y - 2.0f * k1.y + k2.y),
        std::abs(k1.x - 2.0f * k2.x + p1.x), std::abs(k1.y - 2.0f * k2.y + p1.y) });
    const int n = curve_steps(std::sqrt(3.0f * m), 24);
    for (int i = 1; i <= n; ++i) {
        const float t = float(i) / float(n), u = 1.0f - t;
        const float w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
        add({ w0 * p0.x + w1 * k1.x + w2 * k2.x + w3 * p1.x, w0 * p0.y + w1 * k1.y + w2 * k2.y + w3 * p1.y });
    }
}

// Calling it again adds nothing, since the current point is then already the start. move_to() and
// Canvas::outline_glyph() rely on that.
void Flatten::close()
{
    if (m_current != m_start)
        m_path.push_back({ m_current, m_start });
    m_current = m_start;
}

Canvas::Canvas(std::uint32_t width, std::uint32_t height, const Affine& base, Outlines outlines)
    : m_outlines(std::move(outlines))
    , m_width(width)
    , m_height(height)
{
    const std::size_t pixels = std::size_t(width) * height;
    // Each of the three stacks starts with a base entry that the pop methods refuse to remove, so
    // their tops can be read at any time, even after more pops than pushes.
    m_transforms.push_back(base);
    // The root clip is fully open, so multiplying a mask by it leaves the mask unchanged.
    m_clips.push_back({ std::vector<std::uint8_t>(pixels, 255), 0, height });
    m_layers.push_back({ 3, std::vector<Rgba>(pixels) });
}

const Affine& Canvas::transform() const
{
    HV_ASSERT(!m_transforms.empty(), "base transform");
    return m_transforms.back();
}

const Canvas::Clip& Canvas::top_clip() const
{
    HV_ASSERT(!m_clips.empty(), "root clip");
    return m_clips.back();
}

std::span<const std::uint8_t> Canvas::clip() const { return top_clip().coverage; }

std::span<const Rgba> Canvas::root_layer() const
{
    HV_ASSERT(!m_layers.empty(), "root layer");
    return m_layers.front().pixels;
}

// The new matrix acts before those already on the stack, so nested transforms work in the space
// their parents set up.
void Canvas::push(const Affine& m) { m_transforms.push_back(transform().then(m)); }

void Canvas::push_rotate(float half_turns)
{
    const SinCos sc = sin_cos(half_turns);
    // The columns are the images of the two axes: half a half turn, 0.5, takes (1, 0) to about (0,
    // 1).
    push({ sc.cos, sc.sin, -sc.sin, sc.cos, 0, 0 });
}

void Canvas::push_skew(float skew_x, float skew_y)
{
    const Reduced rx = reduce(skew_x), ry = reduce(skew_y);
    const float tan_x = reduced_sin(rx) / reduced_cos(rx);
    const float tan_y = reduced_sin(ry) / reduced_cos(ry);
    // A positive skew_x moves points with positive y towards negative x: at 0.25 the tangent is
    // about 1 and (0, 1) goes to about (-1, 1).
    push({ 1, tan_y, -tan_x, 1, 0, 0 });
}

void Canvas::pop_transform()
{
    HV_ASSERT(!m_transforms.empty(), "base transform");
    if (m_transforms.size() > 1)
        m_transforms.pop_back();
}

// Replaces the previous path with this glyph's outline, mapped by the transform on top at this
// moment. Later pushes and pops do not alter it. Without an outline source the path stays empty,
// and a clip made from it covers nothing.
void Canvas::outline_glyph(std::uint32_t glyph)
{
    m_path.clear();
    Flatten flatten(m_path, transform());
    if (m_outlines)
        m_outlines(glyph, flatten);
    flatten.close();
}

// Uses whatever path outline_glyph() left, so that call has to come first.
void Canvas::push_clip()
{
    std::uint32_t first_row, end_row;
    const std::vector<std::uint8_t> mask = fill_rows(m_path, m_width, m_height, first_row, end_row);
    push_rows(mask, first_row, end_row);
}

void Canvas::push_clip_box(float x_min, float y_min, float x_max, float y_max)
{
    const Affine& t = transform();
    auto at = [&](float x, float y) { return Point { t.map_x(x, y), t.map_y(x, y) }; };
    // Corners are mapped one by one because a rotated or skewed box is no longer aligned with the
    // pixels; the four segments run round it in order so that they form a closed contour.
    const Point corners[4] = { at(x_min, y_min), at(x_max, y_min), at(x_max, y_max), at(x_min, y_max) };
    const Segment quad[4] = { { corners[0], corners[1] }, { corners[1], corners[2] }, { corners[2], corners[3] },
        { corners[3], corners[0] } };
    std::uint32_t first_row, end_row;
    const std::vector<std::uint8_t> mask = fill_rows(quad, m_width, m_height, first_row, end_row);
    push_rows(mask, first_row, end_row);
}

void Canvas::push_mask(std::span<const std::uint8_t> mask) { push_rows(mask, 0, m_height); }

void Canvas::push_rows(std::span<const std::uint8_t> mask, std::uint32_t first_row, std::uint32_t end_row)
{
    // The product is zero wherever either factor is, so only the rows both may cover
    // are multiplied.
    const Clip& top = top_clip();
    const std::size_t n = std::min(top.coverage.size(), mask.size());
    Clip next { std::vector<std::uint8_t>(n, 0), std::max(first_row, top.first_row), std::min(end_row, top.end_row) };
    // Row ranges that do not meet become 0 to 0, so every clip's range is in order and loops over
    // it run zero times.
    if (next.first_row >= next.end_row)
        next.first_row = next.end_row = 0;
    const std::size_t from = std::min(n, std::size_t(next.first_row) * m_width);
    const std::size_t to = std::min(n, std::size_t(next.end_row) * m_width);
    // Rounded so that 255 in one factor returns the other unchanged: (255 * m + 127) / 255 is m.
    // Two halves of 128 give 64.
    for (std::size_t i = from; i < to; ++i)
        next.coverage[i] = std::uint8_t((std::uint32_t(top.coverage[i]) * mask[i] + 127) / 255);
    // Has to come last: growing the vector can move its elements and leave the reference top
    // dangling.
    m_clips.push_back(std::move(next));
}

void Canvas::pop_clip()
{
    HV_ASSERT(!m_clips.empty(), "root clip");
    if (m_clips.size() > 1)
        m_clips.pop_back();
}

// The mode is only stored here; pop_layer() applies it when the group is complete.
void Canvas::push_layer(std::uint8_t mode)
{
    m_layers.push_back({ mode, std::vector<Rgba>(std::size_t(m_width) * m_height) });
}

void Canvas::pop_layer()
{
    HV_ASSERT(!m_layers.empty(), "root layer");
    if (m_layers.size() == 1)
        return;
    // Taken out before the pop, since the layer below then becomes the destination. The clip used
    // is the one on top at this time, not the one in force when the layer was pushed.
    const Layer source = std::move(m_layers.back());
    m_layers.pop_back();
    std::vector<Rgba>& dest = m_layers.back().pixels;
    const Clip& top = top_clip();
    const std::span<const std::uint8_t> coverage = top.coverage;
    const std::size_t n = std::min({ dest.size(), source.pixels.size(), coverage.size() });
    for (std::size_t i = std::size_t(top.first_row) * m_width; i < std::min(n, std::size_t(top.end_row) * m_width); ++i) {
        if (coverage[i] == 0)
            continue;
        const float f = float(coverage[i]) / 255.0f;
        Rgba& d = dest[i];
        const Rgba r = composite(source.mode, source.pixels[i], d);
        // The composite is mixed in by coverage rather than painted over, so a mode that erases
        // the destination, such as 0, does so only as far as the clip covers.
        d = { d.r + (r.r - d.r) * f, d.g + (r.g - d.g) * f, d.b + (r.b - d.b) * f, d.a + (r.a - d.a) * f };
    }
}

void Canvas::paint(const Paint& paint)
{
    // 1. The inverse of the top transform maps pixel centres back to glyph space.
    const Affine& t = transform();
    // A transform that flattens the plane has no inverse. A solid colour ignores the position and
    // is still painted, while the gradients return without painting.
    const float det = t.a * t.d - t.b * t.c;
    const bool invertible = std::isfinite(det) && det != 0.0f;
    Affine inv;
    if (invertible) {
        inv.a = t.d / det;
        inv.b = -t.b / det;
        inv.c = -t.c / det;
        inv.d = t.a / det;
        // The move is undone after the inverse scale. A scale by 2 with a move by 6 has an inverse
        // of 0.5 and -3, which takes 8 back to 1.
        inv.e = -(inv.a * t.e + inv.c * t.f);
        inv.f = -(inv.b * t.e + inv.d * t.f);
    }

    // 2. The shader: a colour or none for a point in glyph space.
    std::function<bool(float, float, Rgba&)> shader;
    if (const auto* solid = std::get_if<Solid>(&paint)) {
        const float a = float(solid->a) / 255.0f;
        const Rgba colour { float(solid->r) / 255.0f * a, float(solid->g) / 255.0f * a, float(solid->b) / 255.0f * a, a };
        shader = [colour](float, float, Rgba& out) {
            out = colour;
            return true;
        };
    } else if (!invertible) {
        return;
    } else if (const auto* linear = std::get_if<LinearGradient>(&paint)) {
        const Point d1 { linear->p1.x - linear->p0.x, linear->p1.y - linear->p0.y };
        const Point d2 { linear->p2.x - linear->p0.x, linear->p2.y - linear->p0.y };
        const float d2_squared = d2.x * d2.x + d2.y * d2.y;
        // The gradient runs at right angles to the line from p0 to p2, so v is d1 projected onto
        // that normal. For p0 (0, 0), p1 (10, 10) and p2 (0, 5), k is 2 and v is (10, 0), and p1
        // still gets t = 1. If p2 equals p0, d1 is used as it is.
        Point v = d1;
        if (d2_squared != 0.0f) {
            const float k = (d1.x * d2.y - d1.y * d2.x) / d2_squared;
            v = { k * d2.y, k * -d2.x };
        }
        const float v_squared = v.x * v.x + v.y * v.y;
        // No direction remains when p1 equals p0 or lies on the line through p0 and p2; nothing is
        // painted then.
        if (v_squared == 0.0f)
            return;
        // The gradient is captured by pointer, so the shader must not outlive the paint argument;
        // it is used only within this call.
        shader = [linear, v, v_squared](float gx, float gy, Rgba& out) {
            out = linear->line.at(((gx - linear->p0.x) * v.x + (gy - linear->p0.y) * v.y) / v_squared);
            return true;
        };
    } else if (const auto* radial = std::get_if<RadialGradient>(&paint)) {
        const Point cd { radial->c1.x - radial->c0.x, radial->c1.y - radial->c0.y };
        const float dr = radial->r1 - radial->r0;
        // A point lies on circle t when its distance from c0 + t * cd equals r0 + t * dr. Squared,
        // this is a * t^2 - 2 * b * t + c = 0. For concentric circles of radius 0 and 10, a point
        // at distance 5 has a = -100, b = 0, c = 25 and the roots -0.5 and 0.5.
        const float a = cd.x * cd.x + cd.y * cd.y - dr * dr;
        shader = [radial, cd, dr, a](float gx, float gy, Rgba& out) {
            const float px = gx - radial->c0.x, py = gy - radial->c0.y;
            const float b = px * cd.x + py * cd.y + radial->r0 * dr;
            const float c = px * px + py * py - radial->r0 * radial->r0;
            float t;
            // With a close to zero the quadratic term vanishes, leaving 2 * b * t = c and a single
            // candidate.
            if (std::abs(a) < 0.000001f) {
                if (b == 0.0f)
                    return false;
                t = c / (2.0f * b);
                if (radial->r0 + t * dr < 0.0f)
                    return false;
            } else {
                const float discriminant = b * b - a * c;
                if (discriminant < 0.0f)
                    return false;
                const float root = std::sqrt(discriminant);
                const float t1 = (b + root) / a, t2 = (b - root) / a;
                // The sign of a decides which root is larger, so they are ordered explicitly. The
                // larger t whose radius is not negative wins; the smaller is only a fallback.
                const float larger = std::max(t1, t2), smaller = std::min(t1, t2);
                if (radial->r0 + larger * dr >= 0.0f)
                    t = larger;
                else if (radial->r0 + smaller * dr >= 0.0f)
                    t = smaller;
                else
                    return false;
            }
            out = radial->line.at(t);
            return true;
        };
    } else if (const auto* sweep = std::get_if<SweepGradient>(&paint)) {
        const float span = sweep->end - sweep->start;
        if (span == 0.0f)
            return;
        shader = [sweep, span](float gx, float gy, Rgba& out) {
            const float px = gx - sweep->center.x, py = gy - sweep->center.y;
            float angle = 0.0f;
            // The centre has no direction and would make arctangent() divide zero by zero, so it
            // takes angle 0.
            if (px != 0.0f || py != 0.0f) {
                angle = arctangent(px, py) / pi;
                // Moves the lower half plane from negative angles to between 1 and 2 half turns:
                // straight down is -0.5 and becomes 1.5. start and end are compared on this scale.
                if (angle < 0.0f)
                    angle += 2.0f;
            }
            out = sweep->line.at((angle - sweep->start) / span);
            return true;
        };
    }

    // 3. Source over the top layer wherever the top clip covers.
    const Clip& top = top_clip();
    const std::span<const std::uint8_t> coverage = top.coverage;
    std::vector<Rgba>& layer = m_layers.back().pixels;
    for (std::uint32_t y = top.first_row; y < top.end_row; ++y) {
        for (std::uint32_t x = 0; x < m_width; ++x) {
            const std::size_t i = std::size_t(y) * m_width + x;
            if (i >= coverage.size() || coverage[i] == 0)
                continue;
            // Colours are sampled at the pixel's centre.
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            Rgba c;
            if (!shader(inv.map_x(px, py), inv.map_y(px, py), c))
                continue;
            const float k = float(coverage[i]) / 255.0f;
            Rgba& d = layer[i];
            // Coverage scales the premultiplied source, alpha included, before the source-over
            // step, so a half-covered opaque colour keeps about half of what was there.
            const float keep = 1.0f - c.a * k;
            d = { c.r * k + keep * d.r, c.g * k + keep * d.g, c.b * k + keep * d.b, c.a * k + keep * d.a };
        }
    }
}

ColorGlyph finish(const Canvas& canvas, std::int32_t x0, std::int32_t top)
{
    const std::uint32_t width = canvas.width(), height = canvas.height();
    const std::span<const Rgba> layer = canvas.root_layer();

    // 1. Bytes: each channel clamped, scaled and rounded; still premultiplied.
    auto byte = [](float v) { return std::uint8_t(std::clamp(std::floor(clamp01(v) * 255.0f + 0.5f), 0.0f, 255.0f)); };
    std::vector<std::uint8_t> bytes(layer.size() * 4);
    for (std::size_t i = 0; i < layer.size(); ++i) {
        bytes[i * 4] = byte(layer[i].r);
        bytes[i * 4 + 1] = byte(layer[i].g);
        bytes[i * 4 + 2] = byte(layer[i].b);
        bytes[i * 4 + 3] = byte(layer[i].a);
    }

    // 2. The box of rows and columns with ink.
    std::uint32_t first_row = height, last_row = 0, first_column = width, last_column = 0;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            if (bytes[(std::size_t(y) * width + x) * 4 + 3] != 0) {
                first_row = std::min(first_row, y);
                last_row = std::max(last_row, y);
                first_column = std::min(first_column, x);
                last_column = std::max(last_column, x);
            }
    ColorGlyph glyph;
    if (first_row == height)
        return glyph;

    // 3. Copy the box.
    glyph.width = last_column - first_column + 1;
    glyph.height = last_row - first_row + 1;
    glyph.left = x0 + std::int32_t(first_column);
    // Rows count downwards while top counts upwards, so each trimmed row lowers it: top = 20 with
    // 3 blank rows gives 17.
    glyph.top = top - std::int32_t(first_row);
    glyph.pixels.resize(std::size_t(glyph.width) * glyph.height * 4);
    for (std::uint32_t y = 0; y < glyph.height; ++y) {
        const std::uint8_t* from = &bytes[((std::size_t(first_row) + y) * width + first_column) * 4];
        std::copy(from, from + std::size_t(glyph.width) * 4, &glyph.pixels[std::size_t(y) * glyph.width * 4]);
    }
    return glyph;
}

void blit_color(Mask& mask, const ColorGlyph& glyph, std::int64_t pen_x, std::int64_t offset, std::int64_t baseline)
{
    // 1. The colour layer starts transparent.
    if (mask.color_layer.empty())
        mask.color_layer.assign(std::size_t(mask.width) * mask.height * 4, 0);
    // Checked after the layer is allocated, so even a blank glyph leaves the mask with a colour
    // layer.
    if (glyph.height == 0)
        return;

    // 2. Placement, rounded to the nearest pixel.
    auto round64 = [](std::int64_t v) {
        // Floor of (v + 32) / 64, with the negative case spelled out because integer division
        // truncates: 96 gives 2, -32 gives 0 and -33 gives -1.
        const std::int64_t w = v + 32;
        return w >= 0 ? w / 64 : -((-w + 63) / 64);
    };
    // The baseline is already in whole pixels, whereas the offset is in 1/64 and raises the glyph.
    // Baseline 20, offset 64 and top 15 put the first row at 4.
    const std::int64_t r0 = baseline - round64(offset) - glyph.top;
    const std::int64_t c0 = round64(pen_x) + glyph.left;

    // 3. Source over, pixel by pixel, inside the mask.
    for (std::uint32_t k = 0; k < glyph.height; ++k) {
        const std::int64_t row = r0 + k;
        if (row < 0 || row >= std::int64_t(mask.height))
            continue;
        for (std::uint32_t j = 0; j < glyph.width; ++j) {
            const std::int64_t column = c0 + j;
            if (column < 0 || column >= std::int64_t(mask.width))
                continue;
            const std::uint8_t* g = &glyph.pixels[(std::size_t(k) * glyph.width + j) * 4];
            if (g[3] == 0)
                continue;
            std::uint8_t* l = &mask.color_layer[(std::size_t(row) * mask.width + std::size_t(column)) * 4];
            // Both sides are premultiplied, so the glyph's channel is added unscaled. The cap
            // keeps a sum above 255 from wrapping in the byte.
            for (int c = 0; c < 4; ++c)
                l[c] = std::uint8_t(std::min<std::uint32_t>(255, (l[c] * (255u - g[3]) + 127) / 255 + g[c]));
        }
    }
}

} // namespace hv::render::colr
