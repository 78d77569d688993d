/*
 * Estimates how much work painting a path takes, so that a scene can be refused before it is
 * painted. path_area first narrows the visible rect to the pixels the path may touch; path_work
 * then charges for those pixels and for the segments that reach them. Scene::validate calls them
 * in that order and compares the result with max_path_work. Sums and products that could overflow
 * stop at the largest 64-bit value, so an excessive path cannot wrap round to a small cost.
 */
#include "hv/scene/path_work.hpp"

#include <algorithm>

namespace hv::scene {
namespace {

// Stricter than the shortcut in Node::covers: a mere translation does not count as identity here
// and takes the transformed route in both functions.
bool is_identity(const Transform& t)
{
    return t.a == 1024 && t.b == 0 && t.c == 0 && t.d == 1024 && t.tx == 0 && t.ty == 0;
}

std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b)
{
    // Two 64-bit factors always fit in 128 bits, so the limit can be checked afterwards. In 64
    // bits, 2^32 times 2^32 would wrap to 0.
    const unsigned __int128 p = (unsigned __int128)a * b;
    return p > UINT64_MAX ? UINT64_MAX : std::uint64_t(p);
}

// Compares before adding, because the sum itself could wrap.
std::uint64_t saturating_sum(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

} // namespace

// Returns no value when the path can touch nothing of the device rect. Under a transform the rect
// is not narrowed to the points but handed back whole.
std::optional<Rect> path_area(const Node& node, const Path& path, const Rect& device)
{
    if (!is_identity(node.transform))
        return device.empty() ? std::nullopt : std::optional(device);
    std::int64_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    // Starting from the first point keeps the origin out of the extent of a path that lies far
    // from it. Without points the extent stays the single position 0, 0.
    if (!path.points.empty()) {
        min_x = max_x = path.points[0].first;
        min_y = max_y = path.points[0].second;
    }
    for (const auto& [x, y] : path.points) {
        min_x = std::min<std::int64_t>(min_x, x);
        max_x = std::max<std::int64_t>(max_x, x);
        min_y = std::min<std::int64_t>(min_y, y);
        max_y = std::max<std::int64_t>(max_y, y);
    }
    // Half the stroke plus two pixels is added on each side; the far edges get 3 because they are
    // exclusive. With node x 100, points from 0 to 10 and a stroke of 4, left is 96 and right is
    // 115, so the last column is 114.
    const std::int64_t h = path.stroke_width / 2;
    const std::int64_t left = std::max<std::int64_t>(device.x, node.bounds.x + min_x - h - 2);
    const std::int64_t right = std::min<std::int64_t>(device.right(), node.bounds.x + max_x + h + 3);
    const std::int64_t top = std::max<std::int64_t>(device.y, node.bounds.y + min_y - h - 2);
    const std::int64_t bottom = std::min<std::int64_t>(device.bottom(), node.bounds.y + max_y + h + 3);
    // Has to precede the unsigned casts, where a negative width would become a huge one.
    if (left >= right || top >= bottom)
        return std::nullopt;
    return Rect { std::int32_t(left), std::int32_t(top), std::uint32_t(right - left), std::uint32_t(bottom - top) };
}

std::uint64_t path_work(const Node& node, const Path& path, const Rect& area)
{
    const auto& points = path.points;
    const std::uint64_t pixels = area.area();
    const std::size_t n = points.size();
    // Three points make three segments when closed, the last leading back to the first, and two
    // when open.
    const std::size_t segments = n < 2 ? 0 : path.closed ? n : n - 1;
    // Widened before abs, since the least 32-bit value has no positive counterpart in 32 bits. An
    // empty path counts as narrow.
    const bool narrow = std::all_of(points.begin(), points.end(), [](const auto& p) {
        return std::abs(std::int64_t(p.first)) <= max_narrow_path_coordinate
            && std::abs(std::int64_t(p.second)) <= max_narrow_path_coordinate;
    });
    if (!narrow)
        return saturating_product(64, saturating_product(n, pixels));
    // Every segment is prepared and sorted once, whatever it reaches.
    const std::uint64_t prepared = saturating_sum(pixels, saturating_product(segment_cost, segments));
    if (!is_identity(node.transform)) {
        // The painter works out each node row that the area's pixels map back to once,
        // looking at every segment: the rows between the least and greatest row the
        // area's corners map to (the inverse map is monotone along each axis), within
        // the bounds and the points' reach.
        const Transform& t = node.transform;
        const __int128 det = __int128(t.a) * t.d - __int128(t.b) * t.c;
        // A zero determinant cannot be divided by, and an empty area has no last pixel for the
        // corners below.
        if (det == 0 || pixels == 0)
            return pixels;
        // The y half of the inverse in Node::covers, with the same rounding.
        auto row_of = [&](std::int64_t x, std::int64_t y) {
            const __int128 n = 1024 * (__int128(t.a) * (y - t.ty) - __int128(t.b) * (x - t.tx));
            __int128 q = n / det;
            if (n % det < 0)
                q += det > 0 ? -1 : 1;
            return q;
        };
        __int128 low = row_of(area.x, area.y), high = low;
        for (const std::int64_t x : { std::int64_t(area.x), area.right() - 1 })
            for (const std::int64_t y : { std::int64_t(area.y), area.bottom() - 1 }) {
                low = std::min(low, row_of(x, y));
                high = std::max(high, row_of(x, y));
            }
        std::int64_t min_y = 0, max_y = 0;
        if (n != 0) {
            min_y = max_y = points[0].second;
            for (const auto& p : points) {
                min_y = std::min<std::int64_t>(min_y, p.second);
                max_y = std::max<std::int64_t>(max_y, p.second);
            }
        }
        const std::int64_t g = path_reach(path);
        low = std::max<__int128>({ low, __int128(node.bounds.y), __int128(node.bounds.y) + min_y - g });
        high = std::min<__int128>({ high, __int128(node.bounds.bottom()) - 1, __int128(node.bounds.y) + max_y + g });
        // Both ends are inclusive, so rows 0 to 9 make 10; clamping can leave high below low,
        // which means no row at all.
        const std::uint64_t rows = high < low ? 0 : std::uint64_t(high - low + 1);
        // Past this many rows, each segment is charged for every pixel instead of once per row.
        if (rows > max_cached_path_rows)
            return saturating_sum(prepared, saturating_product(segments, pixels));
        return saturating_sum(prepared, saturating_product(segments, rows));
    }

    // Each segment's reach in frame pixels, cut to the area.
    const std::int64_t g = path_reach(path);
    std::uint64_t work = prepared;
    for (std::size_t i = 0; i < segments; ++i) {
        const auto& a = points[i];
        // The remainder matters only for a closed path, whose last segment ends at point 0.
        const auto& b = points[(i + 1) % n];
        const std::int64_t left = std::max<std::int64_t>(area.x, node.bounds.x + std::min(a.first, b.first) - g);
        const std::int64_t right = std::min<std::int64_t>(area.right(), node.bounds.x + std::max(a.first, b.first) + g + 1);
        const std::int64_t top = std::max<std::int64_t>(area.y, node.bounds.y + std::min(a.second, b.second) - g);
        const std::int64_t bottom = std::min<std::int64_t>(area.bottom(), node.bounds.y + std::max(a.second, b.second) + g + 1);
        // A segment that misses the area has a negative side here and adds nothing. Otherwise both
        // sides are within the area's 32-bit size, so their product fits 64 bits.
        if (left < right && top < bottom)
            work = saturating_sum(work, std::uint64_t(right - left) * std::uint64_t(bottom - top));
    }
    return work;
}

} // namespace hv::scene
