/*
 * Paints an artwork into a square of RGBA bytes, row by row from the top. Shapes are first
 * converted to half-units, 2000 across the canvas, with bounding boxes and squared radii, so that
 * the tests for each sample need only integer comparisons. Each sample row then computes its
 * background and picks the shapes whose box it meets; each sample blends those that cover it in
 * list order, and four samples are averaged into a pixel. Rounded corners affect only the alpha.
 */
#include <algorithm>

#include "hv/artwork/artwork.hpp"

namespace hv::artwork {
namespace {

// A shape in half-units, with its bounding box and squared radii.
struct Prepared {
    enum class Kind : std::uint8_t { Disc, Ring, Polygon } kind;
    std::int64_t left, top, right, bottom; // inclusive
    std::int64_t cx = 0, cy = 0;
    std::int64_t outer2 = 0, inner2 = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> points;
    Colour colour;

    bool covers(std::int64_t px, std::int64_t py) const
    {
        if (kind != Kind::Polygon) {
            const std::int64_t dx = px - cx, dy = py - cy, d2 = dx * dx + dy * dy;
            // A disc has inner2 = 0, so one test serves both round kinds. Both rims count as
            // covered.
            return d2 <= outer2 && d2 >= inner2;
        }
        // Even-odd: toggle for each edge crossing the row strictly right of the point.
        bool inside = false;
        // j trails k and starts at the last point, which brings in the closing edge. Without
        // points it wraps to a huge index, but the body does not run.
        for (std::size_t k = 0, j = points.size() - 1; k < points.size(); j = k++) {
            const auto [xk, yk] = points[k];
            const auto [xj, yj] = points[j];
            // A point lying on the row counts as not below it, so a corner shared by two edges
            // toggles once where the outline passes through. Horizontal edges are skipped here, so
            // yj and yk differ from now on.
            if ((yk > py) == (yj > py))
                continue;
            // Compares px with the crossing without dividing; an edge running upwards flips the
            // comparison. For an edge at x = 1998 from y 0 (k) to 1998 (j), px = 1997 gives l < 0
            // = r and toggles, while px = 1998 gives l = r and does not.
            const std::int64_t l = (yj - yk) * (px - xk), r = (xj - xk) * (py - yk);
            if ((yj > yk && l < r) || (yj < yk && l > r))
                inside = !inside;
        }
        return inside;
    }
};

Prepared prepare(const Shape& shape)
{
    return std::visit(
        [](const auto& s) -> Prepared {
            using T = std::decay_t<decltype(s)>;
            // The box starts empty, with bottom above top, so a polygon without points is not
            // picked for any row.
            Prepared p { Prepared::Kind::Polygon, 0, 0, -1, -1 };
            p.colour = s.colour;
            if constexpr (std::is_same_v<T, Polygon>) {
                for (const Point& point : s.points)
                    p.points.emplace_back(2 * std::int64_t(point.x), 2 * std::int64_t(point.y));
                if (!p.points.empty()) {
                    // Starting from the first point keeps the initial 0 and -1 from widening the
                    // box.
                    p.left = p.right = p.points[0].first;
                    p.top = p.bottom = p.points[0].second;
                }
                for (const auto& [x, y] : p.points) {
                    p.left = std::min(p.left, x);
                    p.right = std::max(p.right, x);
                    p.top = std::min(p.top, y);
                    p.bottom = std::max(p.bottom, y);
                }
            } else {
                p.cx = 2 * std::int64_t(s.center.x);
                p.cy = 2 * std::int64_t(s.center.y);
                const std::int64_t r = 2 * std::int64_t(s.radius);
                p.left = p.cx - r;
                p.right = p.cx + r;
                p.top = p.cy - r;
                p.bottom = p.cy + r;
                p.outer2 = r * r;
                if constexpr (std::is_same_v<T, Ring>) {
                    p.kind = Prepared::Kind::Ring;
                    // The width is measured inwards from the radius: 400 with width 100 gives an
                    // inner radius of 600 half-units. A width of at least the radius fills the
                    // ring.
                    const std::int64_t inner = s.radius > s.width ? 2 * (std::int64_t(s.radius) - s.width) : 0;
                    p.inner2 = inner * inner;
                } else {
                    p.kind = Prepared::Kind::Disc;
                }
            }
            return p;
        },
        shape);
}

// The alpha of a corner pixel: 16 sub-samples, those beyond the corner's arc cut away.
std::uint8_t corner_alpha(std::int64_t x, std::int64_t y, std::int64_t side, std::int64_t e)
{
    int count = 0;
    // Everything is in eighths of a pixel, so that the centres of a 4 by 4 grid of sub-samples
    // fall on the odd numbers 1, 3, 5 and 7. low and high are also the coordinates of the arcs'
    // centres.
    const std::int64_t low = 8 * e, high = 8 * (side - e), limit = (8 * e) * (8 * e);
    for (std::int64_t j = 1; j < 8; j += 2)
        for (std::int64_t i = 1; i < 8; i += 2) {
            const std::int64_t sx = 8 * x + i, sy = 8 * y + j;
            const bool beyond_x = sx < low || sx > high, beyond_y = sy < low || sy > high;
            if (beyond_x && beyond_y) {
                const std::int64_t dx = sx - (sx < low ? low : high), dy = sy - (sy < low ? low : high);
                if (dx * dx + dy * dy > limit)
                    continue;
            }
            ++count;
        }
    return std::uint8_t(count * 255 / 16);
}

} // namespace

std::vector<std::uint8_t> rasterize(const Artwork& artwork, std::uint32_t size, std::uint32_t radius)
{
    // 1. The side and the corner radius.
    const std::int64_t side = std::clamp<std::uint32_t>(size, 1, 1024);
    // radius is in pixels. Capping it at half the side keeps the corners from overlapping; a side
    // of 1 gets no rounding.
    const std::int64_t e = std::min<std::int64_t>(side / 2, radius);

    // 2. The shapes in half-units, prepared once.
    std::vector<Prepared> shapes;
    shapes.reserve(artwork.shapes.size());
    for (const Shape& shape : artwork.shapes)
        shapes.push_back(prepare(shape));

    // 3. Four samples a pixel, at the quarter points, in half-units.
    auto position = [&](std::int64_t pixel, std::int64_t quarter) { return (4000 * pixel + quarter) / (2 * side); };
    std::vector<std::uint8_t> out(std::size_t(side * side) * 4);
    std::vector<const Prepared*> row_shapes;
    // The 1024 columns match the upper limit of side, so the two must change together.
    std::uint32_t sums[1024][3];
    for (std::int64_t y = 0; y < side; ++y) {
        for (auto& s : sums)
            s[0] = s[1] = s[2] = 0;
        for (std::int64_t quarter_y : { 1000, 3000 }) {
            // For side 10, pixel 0 is sampled at 1000 / 20 = 50 and 3000 / 20 = 150 half-units, a
            // quarter and three quarters of its 200.
            const std::int64_t sy = position(y, quarter_y);

            // 4. The background of the sample row: the gradient from top to bottom.
            const std::int64_t t = std::min<std::int64_t>(sy / 2, 1000) / 10;
            auto channel = [&](std::uint8_t top, std::uint8_t bottom) { return std::uint32_t((top * (100 - t) + bottom * t) / 100); };
            const std::uint32_t background[3] = { channel(artwork.top.red, artwork.bottom.red),
                channel(artwork.top.green, artwork.bottom.green), channel(artwork.top.blue, artwork.bottom.blue) };
            row_shapes.clear();
            for (const Prepared& p : shapes)
                if (sy >= p.top && sy <= p.bottom)
                    row_shapes.push_back(&p);

            // 5. Every shape that holds the sample is blended over it, in order.
            for (std::int64_t x = 0; x < side; ++x)
                for (std::int64_t quarter_x : { 1000, 3000 }) {
                    const std::int64_t sx = position(x, quarter_x);
                    std::uint32_t colour[3] = { background[0], background[1], background[2] };
                    for (const Prepared* p : row_shapes) {
                        if (sx < p->left || sx > p->right || !p->covers(sx, sy))
                            continue;
                        // Alpha 255 replaces the colour and 0 leaves it. White at 128 over 36
                        // gives (32640 + 4572) / 255 = 145, truncated.
                        const std::uint32_t a = p->colour.alpha;
                        colour[0] = (p->colour.red * a + colour[0] * (255 - a)) / 255;
                        colour[1] = (p->colour.green * a + colour[1] * (255 - a)) / 255;
                        colour[2] = (p->colour.blue * a + colour[2] * (255 - a)) / 255;
                    }
                    for (int c = 0; c < 3; ++c)
                        sums[x][c] += colour[c];
                }
        }

        // 6. The pixel is the average of its samples; 7. its alpha is cut at the corners.
        for (std::int64_t x = 0; x < side; ++x) {
            std::uint8_t* pixel = &out[std::size_t(y * side + x) * 4];
            pixel[0] = std::uint8_t(sums[x][0] / 4);
            pixel[1] = std::uint8_t(sums[x][1] / 4);
            pixel[2] = std::uint8_t(sums[x][2] / 4);
            const bool corner = e > 0 && (x < e || x >= side - e) && (y < e || y >= side - e);
            // The colour bytes are not multiplied by the alpha, even where the corner is fully cut
            // away.
            pixel[3] = corner ? corner_alpha(x, y, side, e) : 255;
        }
    }
    return out;
}

} // namespace hv::artwork
