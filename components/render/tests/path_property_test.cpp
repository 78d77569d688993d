// Random paths painted by the renderer must equal, byte for byte, a reference painter
// that applies the path rule at every pixel against every segment and edge, with
// nothing precomputed: lines, curves, charts and stars, open and closed, stroked and
// filled, under transforms, clips and opacity, and with points too far out for the
// renderer's narrow integers.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "hv/render/renderer.hpp"

namespace hv::render {
namespace {

using Point = std::pair<std::int32_t, std::int32_t>;

// The reference path painter: the per-pixel rule as written, in 128-bit integers.
class Reference {
public:
    // The frame starts as the background colour in every pixel, four bytes in red, green, blue,
    // alpha order with the colour not multiplied by alpha, which is the form blend() reads and
    // writes.
    Reference(std::uint32_t width, std::uint32_t height, scene::Color background)
        : m_width(width)
        , m_height(height)
        , m_frame(std::size_t(width) * height * 4)
    {
        for (std::size_t i = 0; i < m_frame.size(); i += 4) {
            m_frame[i] = background.red;
            m_frame[i + 1] = background.green;
            m_frame[i + 2] = background.blue;
            m_frame[i + 3] = background.alpha;
        }
    }

    // Blends one node over what the frame already holds, so nodes must be passed from the bottom
    // up. Each pixel in reach is mapped back into the node, coloured by rule() and weighted by
    // rounded clip and opacity. The node must hold a Path, since std::get throws for another
    // primitive.
    void paint(const scene::Node& node)
    {
        const auto& path = std::get<scene::Path>(node.primitive.value);
        if (node.opacity == 0)
            return;
        // The box around the transformed node only limits which pixels are visited. Cutting it to
        // the frame keeps blend() from indexing outside m_frame, and the node's clip is in frame
        // pixels, so it is applied after the transform.
        std::optional<Rect> device = node.transform.bounds(node.bounds).intersection({ 0, 0, m_width, m_height });
        if (device && node.clip)
            device = device->intersection(*node.clip);
        if (!device)
            return;
        const scene::Transform& t = node.transform;
        // A zero determinant squashes the node to a line or a point: there is no inverse to map
        // pixels back with, and the divisions below would divide by zero.
        const i128 det = i128(t.a) * t.d - i128(t.b) * t.c;
        if (det == 0)
            return;
        for (std::int64_t y = device->y; y < device->bottom(); ++y)
            for (std::int64_t x = device->x; x < device->right(); ++x) {
                // The inverse transform, with matrix entries in 1024ths. Under a = d = 2048 and no
                // offset, frame pixel 5 gives 1024 * 2048 * 5 / 4194304 = 2.5, so it shows node
                // pixel 2.
                const i128 px = euclid_div(1024 * (i128(t.d) * (x - t.tx) - i128(t.c) * (y - t.ty)), det);
                const i128 py = euclid_div(1024 * (i128(t.a) * (y - t.ty) - i128(t.b) * (x - t.tx)), det);
                // Under a rotation or skew the device box also covers pixels outside the node, so
                // each one is tested against the bounds, right and bottom edges excluded.
                if (px < node.bounds.x || py < node.bounds.y || px >= node.bounds.right() || py >= node.bounds.bottom())
                    continue;
                // Path points are relative to the corner of the bounds, not to the scene.
                const auto colour = rule(path, std::int64_t(px - node.bounds.x), std::int64_t(py - node.bounds.y));
                if (!colour)
                    continue;
                std::uint32_t k = 255;
                if (node.rounded_clip) {
                    const auto& c = *node.rounded_clip;
                    k = rounded_coverage(x - c.rect.x, y - c.rect.y, c.rect.width, c.rect.height, c.radius);
                }
                // Opacity scales alpha with rounding first, then coverage multiplies it unrounded,
                // so the weight runs from 0 to 255 * 255 = 65025. Rounding at another step could
                // change bytes.
                blend(x, y, *colour, k * (((*colour)[3] * node.opacity + 127) / 255));
            }
    }

    const std::vector<std::uint8_t>& frame() const { return m_frame; }

private:
    using Rgba = std::array<std::uint32_t, 4>;

    // Euclidean division: the remainder is never negative.
    static i128 euclid_div(i128 n, i128 d)
    {
        // C++ division truncates toward zero, so a negative remainder needs one step more: -5 / 3
        // goes from -1 to -2, and -5 / -3 from 1 to 2, both leaving remainder 1. Negative divisors
        // come from mirroring transforms.
        i128 q = n / d;
        if (n % d < 0)
            q += d > 0 ? -1 : 1;
        return q;
    }

    // The segment rule: squared distance to the segment (to the nearer end when the
    // projection falls outside it) at most threshold squared.
    static bool near(i128 qx, i128 qy, std::span<const Point> points, bool closed, i128 threshold)
    {
        const std::size_t n = points.size();
        if (n < 2)
            return false;
        // A closed path has one more segment, from the last point back to the first.
        const std::size_t segments = closed ? n : n - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            const i128 ax = 8 * i128(points[i].first), ay = 8 * i128(points[i].second);
            const i128 bx = 8 * i128(points[(i + 1) % n].first), by = 8 * i128(points[(i + 1) % n].second);
            // Points reach 2^26, so these differences reach about 2^30, the cross product below
            // 2^60 and its square 2^120. That is past 64 bits but still fits i128.
            const i128 dx = bx - ax, dy = by - ay, wx = qx - ax, wy = qy - ay;
            const i128 t = wx * dx + wy * dy, l = dx * dx + dy * dy;
            bool hit;
            // A repeated point has l == 0 and counts as a disc. Between the ends both sides are
            // multiplied by l to avoid dividing: for (0,0) to (80,0), point (40,12) and threshold
            // 12, 960 * 960 equals 144 * 6400, so the border itself is a hit.
            if (l == 0 || t <= 0)
                hit = wx * wx + wy * wy <= threshold * threshold;
            else if (t < l)
                hit = (wx * dy - wy * dx) * (wx * dy - wy * dx) <= threshold * threshold * l;
            else
                hit = (qx - bx) * (qx - bx) + (qy - by) * (qy - by) <= threshold * threshold;
            if (hit)
                return true;
        }
        return false;
    }

    // Even-odd test: a ray to the right flips the answer at each edge it crosses, so doubly
    // enclosed areas are outside. The last point always joins the first.
    static bool inside(i128 qx, i128 qy, std::span<const Point> points)
    {
        bool in = false;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const i128 px = 8 * i128(points[i].first), py = 8 * i128(points[i].second);
            const i128 rx = 8 * i128(points[(i + 1) % points.size()].first);
            const i128 ry = 8 * i128(points[(i + 1) % points.size()].second);
            // An end level with the ray counts as below it in both comparisons, so a shared corner
            // is not crossed twice by a passing outline, and horizontal edges are skipped, which
            // keeps dy non-zero.
            if ((qy < py) == (qy < ry))
                continue;
            const i128 dy = ry - py, left = (qx - px) * dy, right = (rx - px) * (qy - py);
            // True when the crossing lies strictly right of the point. Multiplying by dy replaces
            // a division, and a negative dy turns the comparison round.
            if (dy > 0 ? left < right : left > right)
                in = !in;
        }
        return in;
    }

    // Colours one node pixel, working in eighths of a unit, so half the stroke width is 4 * s.
    // Pixels well inside or outside are settled by their centre; those near an edge average 16
    // samples. No value means the pixel is left untouched.
    static std::optional<Rgba> rule(const scene::Path& path, std::int64_t u, std::int64_t v)
    {
        const i128 s = path.stroke_width, x = 8 * i128(u), y = 8 * i128(v);
        const bool stroke = path.stroke && s > 0, fill = path.fill && path.closed;
        const auto& points = path.points;
        auto colour = [](const scene::Color& c) { return Rgba { c.red, c.green, c.blue, c.alpha }; };
        // The farthest sample is sqrt(18), about 4.24 eighths, from the centre, so a margin of 5
        // puts all 16 inside the stroke. Width 1 is excluded because 4 - 5 = -1 would be squared
        // into a threshold of 1.
        if (stroke && s > 1 && near(x, y, points, path.closed, 4 * s - 5))
            return colour(*path.stroke);
        const bool near_stroke = stroke && near(x, y, points, path.closed, 4 * s + 5);
        bool sampled = false;
        if (fill) {
            // Without a stroke, the outline itself still needs sampling within 5 eighths. Farther
            // away no edge passes between the samples, so the centre alone decides the fill.
            if (near_stroke || near(x, y, points, path.closed, 5))
                sampled = true;
            else if (points.size() >= 3 && inside(x, y, points))
                return colour(*path.fill);
            else
                return std::nullopt;
        } else if (stroke && near_stroke) {
            sampled = true;
        }
        if (!sampled)
            return std::nullopt;
        std::uint64_t a = 0, r = 0, g = 0, b = 0;
        for (int dy : { -3, -1, 1, 3 })
            for (int dx : { -3, -1, 1, 3 }) {
                const scene::Color* c = nullptr;
                // The stroke wins over the fill at each sample and is not blended with it, so a
                // translucent stroke does not show the fill beneath.
                if (stroke && points.size() >= 2 && near(x + dx, y + dy, points, path.closed, 4 * s))
                    c = &*path.stroke;
                else if (fill && points.size() >= 3 && inside(x + dx, y + dy, points))
                    c = &*path.fill;
                if (c == nullptr)
                    continue;
                a += c->alpha;
                r += std::uint64_t(c->alpha) * c->red;
                g += std::uint64_t(c->alpha) * c->green;
                b += std::uint64_t(c->alpha) * c->blue;
            }
        // Samples may all miss or have alpha 0, and the averages below divide by a.
        if (a == 0)
            return std::nullopt;
        // Colour is averaged by alpha, alpha over all 16 samples. Four hits of alpha 255 and red
        // 200 give a = 1020, red 204510 / 1020 = 200 and alpha 1028 / 16 = 64.
        return Rgba { std::uint32_t((r + a / 2) / a), std::uint32_t((g + a / 2) / a), std::uint32_t((b + a / 2) / a),
            std::uint32_t((a + 8) / 16) };
    }

    // Source-over with weight w = coverage * alpha, straight alpha.
    void blend(std::int64_t x, std::int64_t y, const Rgba& c, std::uint32_t w)
    {
        std::uint8_t* p = &m_frame[(std::size_t(y) * m_width + std::size_t(x)) * 4];
        // Weights below 128 round to s = 0. Leaving here also keeps total above zero when the
        // pixel underneath is fully transparent.
        if (w < 128)
            return;
        // From 64898 on, (w + 127) / 255 is 255, so the source replaces the pixel outright.
        if (w >= 64'898) {
            p[0] = std::uint8_t(c[0]);
            p[1] = std::uint8_t(c[1]);
            p[2] = std::uint8_t(c[2]);
            p[3] = 255;
            return;
        }
        const std::uint32_t s = (w + 127) / 255, source = 255 * s, kept = (255 - s) * p[3], total = source + kept;
        for (int i = 0; i < 3; ++i)
            p[i] = std::uint8_t((source * c[std::size_t(i)] + kept * p[i] + total / 2) / total);
        p[3] = std::uint8_t((total + 127) / 255);
    }

    std::uint32_t m_width, m_height;
    std::vector<std::uint8_t> m_frame;
};

// Draws every choice from one engine, so a seed fixes the whole run of scenes. Adding, removing or
// reordering a draw changes all that follow.
class PathMaker {
public:
    explicit PathMaker(std::uint64_t seed) : m_random(seed) { }

    // Both ends are included, low must not exceed high, and the result must fit 32 bits.
    std::int32_t range(std::int64_t low, std::int64_t high)
    {
        return std::int32_t(std::uniform_int_distribution<std::int64_t>(low, high)(m_random));
    }
    bool chance(int percent) { return range(0, 99) < percent; }

    scene::Color colour()
    {
        const int alphas[] = { 0, 1, 127, 128, 200, 254, 255, 255, 255 };
        return { std::uint8_t(range(0, 255)), std::uint8_t(range(0, 255)), std::uint8_t(range(0, 255)),
            std::uint8_t(alphas[range(0, 8)]) };
    }

    std::vector<Point> points(std::int32_t w, std::int32_t h)
    {
        std::vector<Point> out;
        switch (range(0, 5)) {
        case 0: // scattered lines, some points repeated
            // The count is drawn once and may be 0, giving an empty path. Repeated points make the
            // zero-length segments that near() treats apart.
            for (int i = range(0, 12); i > 0; --i)
                out.push_back(chance(15) && !out.empty() ? out.back() : Point { range(-8, w + 8), range(-8, h + 8) });
            break;
        case 1: { // a quadratic or cubic curve, flattened
            const Point p[4] = { { range(-8, w + 8), range(-8, h + 8) }, { range(-8, w + 8), range(-8, h + 8) },
                { range(-8, w + 8), range(-8, h + 8) }, { range(-8, w + 8), range(-8, h + 8) } };
            const int steps = range(2, 24);
            const bool cubic = chance(50);
            for (int i = 0; i <= steps; ++i) {
                const double t = double(i) / steps, m = 1 - t;
                auto at = [&](int axis) {
                    auto c = [&](int k) { return double(axis == 0 ? p[k].first : p[k].second); };
                    // The quadratic form skips p[2] and ends at p[3], so both kinds share their
                    // end points.
                    return cubic ? m * m * m * c(0) + 3 * m * m * t * c(1) + 3 * m * t * t * c(2) + t * t * t * c(3)
                                 : m * m * c(0) + 2 * m * t * c(1) + t * t * c(3);
                };
                out.emplace_back(std::int32_t(std::lround(at(0))), std::int32_t(std::lround(at(1))));
            }
            break;
        }
        case 2: // a line chart
            for (int x = range(-4, 4); x < w + 4; x += range(1, 9))
                out.emplace_back(x, range(0, h));
            break;
        case 3: { // a star or polygon around a centre
            const int n = range(3, 16);
            const double cx = range(0, w), cy = range(0, h), r0 = range(1, 30), r1 = range(1, 30);
            for (int i = 0; i < n; ++i) {
                const double a = 6.283185307179586 * i / n, r = i % 2 == 0 ? r0 : r1;
                out.emplace_back(std::int32_t(std::lround(cx + r * std::cos(a))), std::int32_t(std::lround(cy + r * std::sin(a))));
            }
            break;
        }
        case 4: { // few points, possibly beyond the narrow range
            // 2^26 leaves room in 32 bits but times 8 and squared it does not, while 40 keeps the
            // same shapes near the frame.
            const std::int64_t far = chance(50) ? (std::int64_t(1) << 26) : 40;
            for (int i = range(0, 4); i > 0; --i)
                out.emplace_back(range(-far, far), range(-far, far));
            break;
        }
        default: // axis-aligned runs: horizontal and vertical segments
            for (int i = range(1, 8); i > 0; --i) {
                if (out.empty() || chance(50))
                    out.emplace_back(range(-4, w + 4), out.empty() ? range(-4, h + 4) : out.back().second);
                else
                    out.emplace_back(out.back().first, range(-4, h + 4));
            }
        }
        return out;
    }

    scene::Transform transform()
    {
        scene::Transform t;
        switch (range(0, 5)) {
        case 0:
        case 1: break;
        case 2:
            t.tx = range(-10, 10);
            t.ty = range(-10, 10);
            break;
        case 3:
            t.a = range(300, 2500);
            t.d = range(300, 2500);
            break;
        case 4: { // rotation by a quarter turn or about 30 degrees
            const bool quarter = chance(50);
            // 887 / 1024 and 512 / 1024 are about cos 30 and sin 30 degrees. Both rotations send
            // the node's y toward negative x, which the tx offset brings back into the frame.
            t = quarter ? scene::Transform { 0, 1024, -1024, 0, range(20, 50), 0 } : scene::Transform { 887, 512, -512, 887, range(0, 30), 0 };
            break;
        }
        default:
            // Free entries give skewed, mirrored and occasionally singular matrices.
            t = { range(-1400, 1400), range(-1400, 1400), range(-1400, 1400), range(-1400, 1400), range(-10, 30), range(-10, 30) };
        }
        return t;
    }

    scene::Node node(std::uint64_t id, std::int32_t w, std::int32_t h)
    {
        scene::Node node;
        node.id = id;
        node.bounds = { range(-10, 10), range(-10, 10), std::uint32_t(range(0, w + 10)), std::uint32_t(range(0, h + 10)) };
        node.transform = transform();
        node.opacity = std::uint8_t(chance(20) ? range(0, 255) : 255);
        if (chance(15))
            node.clip = Rect { range(-5, w), range(-5, h), std::uint32_t(range(0, w)), std::uint32_t(range(0, h)) };
        if (chance(20))
            node.rounded_clip = scene::RoundedClip { { range(-5, w), range(-5, h), std::uint32_t(range(0, w + 5)),
                                                         std::uint32_t(range(0, h + 5)) },
                std::uint32_t(range(0, 12)) };
        scene::Path path;
        path.points = points(w, h);
        if (chance(65))
            path.stroke = colour();
        if (chance(55))
            path.fill = colour();
        path.closed = chance(50);
        // Width 0 turns the stroke off, 1 has no solid core in rule(), and the wide ones have long
        // solid runs.
        const int widths[] = { 0, 1, 1, 2, 2, 3, 4, 5, 8, 13, 24 };
        path.stroke_width = std::uint16_t(widths[range(0, 10)]);
        node.primitive.value = std::move(path);
        return node;
    }

private:
    std::mt19937_64 m_random;
};

TEST(PathProperty, RandomPathsPaintLikeTheReference)
{
    PathMaker maker(0x5eed0a7b);
    for (int round = 0; round < 2000; ++round) {
        SCOPED_TRACE(round);
        scene::Scene s;
        s.width = std::uint32_t(maker.range(8, 48));
        s.height = std::uint32_t(maker.range(8, 40));
        s.background = maker.colour();
        const int nodes = maker.range(1, 2);
        for (int i = 0; i < nodes; ++i)
            s.nodes.push_back(maker.node(std::uint64_t(i + 1), std::int32_t(s.width), std::int32_t(s.height)));
        Renderer renderer;
        renderer.render_full(s);
        Reference reference(s.width, s.height, s.background);
        // Blending depends on order, so the reference takes the nodes in the scene's own painting
        // order.
        for (const scene::Node* node : s.ordered_nodes())
            reference.paint(*node);
        if (renderer.frame() != reference.frame()) {
            // Reports just the first differing pixel, then the scene as JSON so the case can be
            // rebuilt.
            for (std::size_t i = 0; i < renderer.frame().size(); i += 4)
                if (!std::equal(renderer.frame().begin() + std::ptrdiff_t(i), renderer.frame().begin() + std::ptrdiff_t(i + 4),
                        reference.frame().begin() + std::ptrdiff_t(i))) {
                    ADD_FAILURE() << "pixel " << (i / 4) % s.width << ", " << (i / 4) / s.width << ": " << int(renderer.frame()[i])
                                  << " " << int(renderer.frame()[i + 1]) << " " << int(renderer.frame()[i + 2]) << " "
                                  << int(renderer.frame()[i + 3]) << " against " << int(reference.frame()[i]) << " "
                                  << int(reference.frame()[i + 1]) << " " << int(reference.frame()[i + 2]) << " "
                                  << int(reference.frame()[i + 3]);
                    break;
                }
            FAIL() << scene::to_json(s);
        }
    }
}

// Wide strokes and long paths on a larger frame, where whole runs are filled at once.
TEST(PathProperty, WideStrokesAndLongChartsPaintLikeTheReference)
{
    PathMaker maker(0xc4a7);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        scene::Scene s;
        s.width = 160;
        s.height = 90;
        scene::Node node;
        node.id = 1;
        node.bounds = { 0, 0, 160, 90 };
        scene::Path path;
        // Starts left of the frame and runs past its right edge in steps of 1 to 6, giving 30 to
        // 175 points.
        for (int x = -5; x < 170; x += maker.range(1, 6))
            path.points.emplace_back(x, maker.range(-5, 95));
        path.stroke = maker.colour();
        path.stroke_width = std::uint16_t(maker.range(1, 40));
        // Closing adds a long segment from the last point back to the first, which is stroked as
        // well as bounding the fill.
        if (maker.chance(50)) {
            path.fill = maker.colour();
            path.closed = true;
        }
        node.primitive.value = std::move(path);
        s.nodes.push_back(node);
        Renderer renderer;
        renderer.render_full(s);
        Reference reference(s.width, s.height, s.background);
        reference.paint(s.nodes[0]);
        ASSERT_EQ(renderer.frame(), reference.frame());
    }
}

} // namespace
} // namespace hv::render
