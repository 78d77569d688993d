// Fitting of the primary monospace font's bitmaps: bars snapped to whole rows, the tilde
// from a double-size rasterisation, and the enclosed island of ink boosted.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "hv/render/glyph.hpp"

namespace hv::render::glyph_fit {

// Gathers the ink of each column onto the strongest rows, so a stroke blurred across two rows
// becomes one crisp row. The bitmap keeps its size; one without ink, or a request for zero bars,
// leaves it unchanged.
void snap_bars(std::span<std::uint8_t> coverage, std::uint32_t width, std::uint32_t height, std::uint32_t bars)
{
    std::vector<std::uint32_t> sums(height, 0);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            sums[y] += coverage[std::size_t(y) * width + x];
    std::vector<std::uint32_t> order;
    for (std::uint32_t y = 0; y < height; ++y)
        if (sums[y] != 0)
            order.push_back(y);
    // Strongest rows come first; the stable sort lets the upper of two equal rows win.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return sums[a] > sums[b]; });
    if (order.empty() || bars == 0)
        return;
    std::vector<std::uint32_t> taken { order.front() };
    for (std::size_t i = 1; i < order.size() && taken.size() < bars; ++i) {
        // A row next to the strongest one is taken as part of the same stroke. Row sums 0, 200,
        // 180, 0, 150 with two bars choose rows 1 and 4, skipping row 2.
        const std::uint32_t distance = order[i] > taken.front() ? order[i] - taken.front() : taken.front() - order[i];
        if (distance >= 2)
            taken.push_back(order[i]);
    }
    std::sort(taken.begin(), taken.end());
    std::vector<std::uint8_t> out(coverage.size(), 0);
    // Each row's ink moves to the nearest chosen row and saturates at 255. With rows 1 and 4
    // chosen, row 2 goes to 1 and row 3 to 4. A separate buffer is filled because the source rows
    // are still being read.
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint32_t target = taken.front();
        std::uint32_t best = y > target ? y - target : target - y;
        for (std::uint32_t row : taken) {
            const std::uint32_t distance = y > row ? y - row : row - y;
            if (distance < best) { // ascending rows: the lower-numbered one wins a tie
                best = distance;
                target = row;
            }
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t& cell = out[std::size_t(target) * width + x];
            cell = std::uint8_t(std::min<std::uint32_t>(255, cell + coverage[std::size_t(y) * width + x]));
        }
    }
    std::copy(out.begin(), out.end(), coverage.begin());
}

// Brightens a small patch of ink surrounded by background that does not connect to the border,
// such as a dot inside a ring. It first floods the outer background, then collects ink components
// and scales the enclosed one if it is the only one.
void boost_enclosed_island(std::span<std::uint8_t> coverage, std::uint32_t width, std::uint32_t height)
{
    if (width == 0 || height == 0)
        return;
    const std::size_t count = std::size_t(width) * height;
    // Coverage below 128 counts as background, so faint antialiased edges do not join separate
    // shapes.
    auto ink = [&](std::size_t i) { return coverage[i] >= 128; };
    auto on_border = [&](std::size_t i) {
        const std::size_t x = i % width, y = i / width;
        return x == 0 || y == 0 || x + 1 == width || y + 1 == height;
    };
    // Visits the four neighbours of pixel i.
    auto neighbours = [&](std::size_t i, auto&& visit) {
        const std::size_t x = i % width, y = i / width;
        if (x > 0)
            visit(i - 1);
        if (x + 1 < width)
            visit(i + 1);
        if (y > 0)
            visit(i - width);
        if (y + 1 < height)
            visit(i + width);
    };

    // Background reachable from the border through background.
    std::vector<bool> outside(count, false);
    // The stack is empty again after this flood and is reused for the components. Steps go to four
    // neighbours only, so background does not leak through a diagonal gap in a ring.
    std::vector<std::size_t> stack;
    for (std::size_t i = 0; i < count; ++i)
        if (on_border(i) && !ink(i) && !outside[i]) {
            outside[i] = true;
            stack.push_back(i);
        }
    while (!stack.empty()) {
        const std::size_t i = stack.back();
        stack.pop_back();
        neighbours(i, [&](std::size_t n) {
            if (!ink(n) && !outside[n]) {
                outside[n] = true;
                stack.push_back(n);
            }
        });
    }

    // Ink components; keep the enclosed ones.
    std::vector<bool> seen(count, false);
    std::vector<std::vector<std::size_t>> enclosed;
    std::vector<std::uint8_t> peaks;
    for (std::size_t start = 0; start < count; ++start) {
        if (!ink(start) || seen[start])
            continue;
        std::vector<std::size_t> pixels;
        bool is_enclosed = true;
        std::uint8_t peak = 0;
        seen[start] = true;
        stack.push_back(start);
        while (!stack.empty()) {
            const std::size_t i = stack.back();
            stack.pop_back();
            pixels.push_back(i);
            peak = std::max(peak, coverage[i]);
            // Touching the border or the outer background rules a component out, but its walk
            // continues so that all its pixels are marked seen and not started again.
            if (on_border(i))
                is_enclosed = false;
            neighbours(i, [&](std::size_t n) {
                if (ink(n)) {
                    if (!seen[n]) {
                        seen[n] = true;
                        stack.push_back(n);
                    }
                } else if (outside[n]) {
                    is_enclosed = false;
                }
            });
        }
        if (is_enclosed) {
            enclosed.push_back(std::move(pixels));
            peaks.push_back(peak);
        }
    }
    // With none or several enclosed islands, the glyph is left as it is.
    if (enclosed.size() != 1)
        return;
    const std::uint32_t m = peaks.front();
    std::size_t left = width, right = 0, top = height, bottom = 0;
    for (std::size_t i : enclosed.front()) {
        left = std::min(left, i % width);
        right = std::max(right, i % width);
        top = std::min(top, i / width);
        bottom = std::max(bottom, i / width);
    }
    // The island may span at most a third of each dimension: in a 9-pixel width, 3 passes and 4
    // does not. A peak of 255 leaves nothing to raise.
    if (3 * (right - left + 1) > width || 3 * (bottom - top + 1) > height || m < 1 || m > 254)
        return;
    // Scales the peak to 255 and the rest in proportion, with rounding: at peak 170, a pixel of
    // 128 becomes 192.
    for (std::size_t i : enclosed.front())
        coverage[i] = std::uint8_t(std::min<std::uint32_t>(255, (coverage[i] * 255u + m / 2) / m));
}

// Averages column pairs of the double-size bitmap but keeps all its rows. Advances and bounds
// still come from the ordinary glyph, which is returned unchanged if the doubled one is empty.
Glyph halve_tilde(const Glyph& ordinary, const Glyph& doubled)
{
    if (doubled.width == 0 || doubled.height == 0)
        return ordinary;
    // An odd left edge shifts the pairing by one so that pairs fall on whole target pixels. With
    // xmin 3 and width 5, p is 1, the new width 3 and the new xmin 1.
    const std::uint32_t p = std::uint32_t(doubled.xmin) & 1;
    const std::uint32_t new_width = (doubled.width + p + 1) / 2;
    std::vector<std::uint32_t> cells(std::size_t(new_width) * doubled.height, 0);
    for (std::uint32_t y = 0; y < doubled.height; ++y)
        for (std::uint32_t x = 0; x < doubled.width; ++x)
            cells[std::size_t(y) * new_width + (p + x) / 2] += doubled.coverage[std::size_t(y) * doubled.width + x];
    Glyph out = ordinary;
    out.coverage.resize(cells.size());
    // Halves the pair's sum, rounding up: 255 beside 0 gives 128.
    for (std::size_t i = 0; i < cells.size(); ++i)
        out.coverage[i] = std::uint8_t(std::min<std::uint32_t>(255, cells[i] - cells[i] / 2));
    out.width = new_width;
    out.height = doubled.height;
    out.xmin = doubled.xmin >> 1;
    // Keeps the vertical middle roughly in place: ymin 4 and height 3, replaced by 6 rows, gives 4
    // + 1 - 3 = 2.
    out.ymin = ordinary.ymin + std::int32_t(ordinary.height / 2) - std::int32_t(doubled.height / 2);
    return out;
}

} // namespace hv::render::glyph_fit
