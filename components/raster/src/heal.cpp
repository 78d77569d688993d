/*
 * Repairs areas of a canvas in place, in two ways. heal lays texture from a source sampler over a
 * dab and shifts its colours to join the surroundings, by solving for a smooth canvas-minus-source
 * difference under the dab. inpaint needs no source: it fills a masked hole with 7 by 7 patches
 * found nearby, and falls back on diffuse, which spreads colours inward from the rim. Those two
 * share a hole map, 1 for a pixel still to fill and 0 for a known one, which has to stay in step
 * with the canvas. Alpha is treated like the colour channels throughout.
 */
#include "hv/raster/heal.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "hv/raster/fmath.hpp"

namespace hv::raster::heal {

// Pixels with non-zero coverage are unknowns; the uncovered pixels beside them hold their
// difference fixed as the boundary. Where source plus difference meets that boundary it equals the
// canvas, so no seam shows. Returns the clipped rectangle, even if no pixel in it changed, or
// nullopt when the rectangle misses the canvas.
std::optional<IRect> heal(Canvas& canvas, const IRect& rect, const Coverage& coverage, const Sampler& source,
    std::uint8_t opacity, const Mask* mask)
{
    const std::int64_t width = canvas.width, height = canvas.height;
    // The sums are made in 64 bits because x + w can exceed the 32-bit range.
    const std::int64_t x0 = std::max<std::int64_t>(rect.x, 0), x1 = std::min<std::int64_t>(width, std::int64_t(rect.x) + rect.w);
    const std::int64_t y0 = std::max<std::int64_t>(rect.y, 0), y1 = std::min<std::int64_t>(height, std::int64_t(rect.y) + rect.h);
    if (x0 >= x1 || y0 >= y1)
        return std::nullopt;

    // The extended area: the clipped rectangle and the one-pixel ring the canvas has.
    const std::int64_t ex0 = std::max<std::int64_t>(x0 - 1, 0), ex1 = std::min<std::int64_t>(width, x1 + 1);
    const std::int64_t ey0 = std::max<std::int64_t>(y0 - 1, 0), ey1 = std::min<std::int64_t>(height, y1 + 1);
    const std::int64_t columns = ex1 - ex0, rows = ey1 - ey0;
    const std::size_t count = std::size_t(columns * rows);
    std::vector<bool> inside(count);
    std::vector<Color> sources(count), destinations(count);
    std::vector<std::array<double, 4>> difference(count);
    // Everything is sampled before the first write, so a source that reads this same canvas can't
    // pick up healed pixels.
    for (std::int64_t y = ey0; y < ey1; ++y)
        for (std::int64_t x = ex0; x < ex1; ++x) {
            std::size_t i = std::size_t((y - ey0) * columns + (x - ex0));
            destinations[i] = canvas.get(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            sources[i] = source(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            for (int c = 0; c < 4; ++c)
                difference[i][c] = static_cast<double>(destinations[i][c]) - static_cast<double>(sources[i][c]);
            // Ring pixels fail the rectangle test and count as outside, and so do uncovered pixels
            // within the rectangle. Both serve as boundary.
            inside[i] = x >= x0 && x < x1 && y >= y0 && y < y1
                && coverage(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) != 0;
        }

    // The neighbours of area pixel (column, row) inside the area: left, right, top, bottom.
    auto neighbours = [&](std::int64_t column, std::int64_t row, auto&& visit) {
        if (column > 0)
            visit(std::size_t(row * columns + column - 1));
        if (column + 1 < columns)
            visit(std::size_t(row * columns + column + 1));
        if (row > 0)
            visit(std::size_t((row - 1) * columns + column));
        if (row + 1 < rows)
            visit(std::size_t((row + 1) * columns + column));
    };

    // The ring mean: outside pixels with an inside neighbour.
    std::array<double, 4> sums { 0, 0, 0, 0 };
    // Counts each boundary pixel once, however many inside neighbours it has.
    std::uint64_t ring = 0;
    for (std::int64_t row = 0; row < rows; ++row)
        for (std::int64_t column = 0; column < columns; ++column) {
            std::size_t i = std::size_t(row * columns + column);
            if (inside[i])
                continue;
            bool touches = false;
            neighbours(column, row, [&](std::size_t n) { touches = touches || inside[n]; });
            if (!touches)
                continue;
            for (int c = 0; c < 4; ++c)
                sums[c] = sums[c] + difference[i][c];
            ++ring;
        }
    // ring is 0 when the whole area is covered, or none of it. The divisor of 1 then avoids 0 / 0,
    // the differences start and stay at 0, and a fully covered area takes the plain source
    // colours.
    double divisor = ring == 0 ? 1 : static_cast<double>(ring);
    // Starting from the boundary mean puts the solution near its final level, so the sweeps mainly
    // have to spread local variation.
    for (std::size_t i = 0; i < count; ++i)
        if (inside[i])
            for (int c = 0; c < 4; ++c)
                difference[i][c] = sums[c] / divisor;

    // Successive over-relaxation of the differences inside the dab.
    const double j = static_cast<double>(std::max(columns, rows));
    // The factor grows with the longer side, as larger areas need stronger over-relaxation: 12
    // gives 2 / 1.25 = 1.6, and from 57 on it is held at 1.9. It must stay below 2 or the
    // iteration would not converge.
    const double omega = std::min(2 / (3 / j + 1), 1.9);
    // Twice the longer side, held between 16 and 400: a side of 8 gives 16 sweeps, 30 gives 60,
    // and 200 or more gives 400. The count is fixed; there is no test for convergence.
    const std::int64_t sweeps = std::min<std::int64_t>(2 * std::max(columns, rows) >= 17 ? 2 * std::max(columns, rows) : 16, 400);
    for (std::int64_t sweep = 0; sweep < sweeps; ++sweep)
        for (std::int64_t row = 0; row < rows; ++row)
            for (std::int64_t column = 0; column < columns; ++column) {
                std::size_t i = std::size_t(row * columns + column);
                // Outside differences must not change, since they are the boundary values that the
                // solution is tied to.
                if (!inside[i])
                    continue;
                std::array<double, 4> sum { 0, 0, 0, 0 };
                int n = 0;
                neighbours(column, row, [&](std::size_t k) {
                    for (int c = 0; c < 4; ++c)
                        sum[c] = sum[c] + difference[k][c];
                    ++n;
                });
                if (n == 0)
                    continue; // a lone pixel keeps its start difference (the ring mean)
                // Moves the value towards its neighbours' mean and, as omega is above 1 for sides
                // over 3, past it. The update is in place, so the left and top neighbours already
                // hold this sweep's values. At a canvas edge the mean is over the neighbours that
                // exist.
                for (int c = 0; c < 4; ++c)
                    difference[i][c] = (sum[c] / n - difference[i][c]) * omega + difference[i][c];
            }

    // Write the healed colours, mixed by the dab's strength.
    for (std::int64_t y = y0; y < y1; ++y)
        for (std::int64_t x = x0; x < x1; ++x) {
            std::size_t i = std::size_t((y - ey0) * columns + (x - ex0));
            if (!inside[i])
                continue;
            Color healed;
            for (int c = 0; c < 4; ++c)
                healed[c] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(
                    round_half_up(static_cast<double>(sources[i][c]) + difference[i][c]), 0, 255));
            // Coverage times opacity, scaled back to 0 to 255 with rounding: 128 and 128 give
            // (16384 + 127) / 255 = 64.
            unsigned strength = (coverage(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) * unsigned(opacity) + 127) / 255;
            if (mask) {
                // The mask may be smaller than the canvas; pixels beyond it count as unselected.
                unsigned m = x < mask->width && y < mask->height ? mask->data[std::size_t(y) * mask->width + std::size_t(x)] : 0;
                strength = (strength * m + 127) / 255;
            }
            if (strength == 0)
                continue;
            // Blends with the colour saved before the solve, so the write order doesn't matter.
            const Color& old = destinations[i];
            Color result = healed;
            if (strength < 255)
                for (int c = 0; c < 4; ++c)
                    result[c] = static_cast<std::uint8_t>((strength * healed[c] + (255 - strength) * old[c] + 127) / 255);
            canvas.set(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), result);
        }
    return IRect { static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::uint32_t>(x1 - x0),
        static_cast<std::uint32_t>(y1 - y0) };
}

// Fills the hole pixels of rect ring by ring from their known neighbours. The rectangle must lie
// within the canvas and hole must have one entry per canvas pixel, because neither is checked when
// indexing. Hole pixels that no known pixel can reach through the rectangle stay marked.
IRect diffuse(Canvas& canvas, const IRect& rect, std::vector<std::uint8_t>& hole)
{
    const std::int64_t width = canvas.width, height = canvas.height;
    struct Fill {
        std::size_t index;
        Color color;
    };
    // Fills are collected first and applied after the scan. Writing at once would let a pixel feed
    // the next one in the same pass and smear colours along the scan direction.
    std::vector<Fill> fills;
    while (true) {
        fills.clear();
        for (std::int64_t y = rect.y; y < std::int64_t(rect.y) + rect.h; ++y)
            for (std::int64_t x = rect.x; x < std::int64_t(rect.x) + rect.w; ++x) {
                std::size_t i = std::size_t(y * width + x);
                if (hole[i] != 1)
                    continue;
                std::array<unsigned, 4> sum {};
                unsigned known = 0;
                const std::array<std::pair<std::int64_t, std::int64_t>, 4> around { { { x + 1, y }, { x - 1, y }, { x, y + 1 }, { x, y - 1 } } };
                for (auto [nx, ny] : around) {
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    std::size_t n = std::size_t(ny * width + nx);
                    if (hole[n] != 0)
                        continue;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += canvas.data[n * 4 + std::size_t(c)];
                    ++known;
                }
                if (known == 0)
                    continue;
                Color color;
                // Rounded mean of one to four neighbours: 10 and 11 give (21 + 1) / 2 = 11.
                for (int c = 0; c < 4; ++c)
                    color[c] = static_cast<std::uint8_t>((sum[c] + known / 2) / known);
                fills.push_back({ i, color });
            }
        // Each pass that finds something clears at least one hole entry, so the loop ends.
        if (fills.empty())
            return rect;
        for (const Fill& fill : fills) {
            std::copy(fill.color.begin(), fill.color.end(), canvas.data.begin() + std::ptrdiff_t(fill.index * 4));
            hole[fill.index] = 0;
        }
    }
}

// Fills from the rim inward, taking the best supported edge pixel each time and copying the most
// similar patch over the unknown part of its window. Returns nullopt if the mask is empty or lies
// off the canvas, otherwise the clipped bounds of the mask.
std::optional<IRect> inpaint(Canvas& canvas, const Mask& mask)
{
    const std::int64_t width = canvas.width, height = canvas.height;
    auto bounds = mask.bounds();
    if (!bounds)
        return std::nullopt;
    const std::int64_t hx0 = std::max<std::int64_t>(bounds->x, 0), hy0 = std::max<std::int64_t>(bounds->y, 0);
    const std::int64_t hx1 = std::min<std::int64_t>(std::int64_t(bounds->x) + bounds->w, width);
    const std::int64_t hy1 = std::min<std::int64_t>(std::int64_t(bounds->y) + bounds->h, height);
    if (hx0 >= hx1 || hy0 >= hy1)
        return std::nullopt;
    const std::int64_t hw = hx1 - hx0, hh = hy1 - hy0;
    const IRect hole_rect { static_cast<std::int32_t>(hx0), static_cast<std::int32_t>(hy0), static_cast<std::uint32_t>(hw),
        static_cast<std::uint32_t>(hh) };

    std::vector<std::uint8_t> hole(std::size_t(width * height), 0);
    std::uint64_t left = 0;
    // Any non-zero mask value makes a full hole pixel; partial coverage isn't blended. left must
    // equal the number of 1 entries, since it ends the fill loop.
    for (std::int64_t y = hy0; y < hy1; ++y)
        for (std::int64_t x = hx0; x < hx1; ++x)
            if (x < mask.width && y < mask.height && mask.data[std::size_t(y) * mask.width + std::size_t(x)] != 0) {
                hole[std::size_t(y * width + x)] = 1;
                ++left;
            }
    auto known = [&](std::int64_t x, std::int64_t y) {
        return x >= 0 && y >= 0 && x < width && y < height && hole[std::size_t(y * width + x)] == 0;
    };

    // Candidate patch centres around the hole, in scan order.
    const std::int64_t margin = std::clamp<std::int64_t>(std::max(hw, hh), 12, 48);
    // Bounds the cost by testing every other row and column in large areas: a 104 by 104 hole
    // searches 200 by 200 = 40000 positions singly, a 105 by 105 hole uses step 2.
    const std::int64_t step = (hw + 2 * margin) * (hh + 2 * margin) <= 40000 ? 1 : 2;
    std::vector<std::pair<std::int64_t, std::int64_t>> candidates;
    // Centres keep 3 pixels from the canvas edges so that the 7 by 7 patch fits. The list is built
    // before any filling, so patches hold original pixels only, and these never change as just
    // hole pixels are written.
    for (std::int64_t cy = std::max<std::int64_t>(hy0 - margin, 3); cy < std::min<std::int64_t>(height - 3, hy0 + hh + margin); cy += step)
        for (std::int64_t cx = std::max<std::int64_t>(hx0 - margin, 3); cx < std::min<std::int64_t>(width - 3, hx0 + hw + margin); cx += step) {
            bool whole = true;
            for (std::int64_t dy = -3; dy <= 3 && whole; ++dy)
                for (std::int64_t dx = -3; dx <= 3 && whole; ++dx)
                    whole = known(cx + dx, cy + dy);
            if (whole)
                candidates.emplace_back(cx, cy);
        }
    // No whole patch nearby, as with a canvas under 7 pixels on a side.
    if (candidates.empty())
        return diffuse(canvas, hole_rect, hole);

    auto pixel = [&](std::int64_t x, std::int64_t y) { return canvas.data.data() + std::size_t(y * width + x) * 4; };
    while (left > 0) {
        // The edge pixel with the most known pixels in its window; the first on a tie.
        std::int64_t tx = -1, ty = -1, most = -1;
        for (std::int64_t y = hy0; y < hy1; ++y)
            for (std::int64_t x = hx0; x < hx1; ++x) {
                if (hole[std::size_t(y * width + x)] != 1)
                    continue;
                // Skips pixels without a known direct neighbour, so the fill advances from the
                // rim.
                if (!known(x + 1, y) && !known(x - 1, y) && !known(x, y + 1) && !known(x, y - 1))
                    continue;
                std::int64_t around = 0;
                for (std::int64_t dy = -3; dy <= 3; ++dy)
                    for (std::int64_t dx = -3; dx <= 3; ++dx)
                        around += known(x + dx, y + dy);
                if (around > most) {
                    most = around;
                    tx = x;
                    ty = y;
                }
            }
        if (most < 0)
            return IRect::union_of(diffuse(canvas, hole_rect, hole), hole_rect);

        // The candidate patch that best matches the known part of the target's window.
        std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
        std::size_t chosen = 0;
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            auto [cx, cy] = candidates[k];
            std::uint64_t sum = 0;
            bool dropped = false;
            for (std::int64_t dy = -3; dy <= 3 && !dropped; ++dy)
                for (std::int64_t dx = -3; dx <= 3; ++dx) {
                    if (!known(tx + dx, ty + dy))
                        continue;
                    const std::uint8_t* target = pixel(tx + dx, ty + dy);
                    const std::uint8_t* candidate = pixel(cx + dx, cy + dy);
                    for (int c = 0; c < 4; ++c) {
                        std::int64_t d = std::int64_t(target[c]) - candidate[c];
                        sum += std::uint64_t(d * d);
                    }
                    // The sum can't shrink, so the candidate is already no better. On equal sums
                    // the earlier candidate stays, and after a perfect match the rest drop out at
                    // their first compared pixel. The break leaves one row; dropped stops the
                    // outer loop.
                    if (sum >= best) {
                        dropped = true;
                        break;
                    }
                }
            if (!dropped && sum < best) {
                best = sum;
                chosen = k;
            }
        }
        auto [cx, cy] = candidates[chosen];
        for (std::int64_t dy = -3; dy <= 3; ++dy)
            for (std::int64_t dx = -3; dx <= 3; ++dx) {
                std::int64_t x = tx + dx, y = ty + dy;
                // The bounds test has to come before the hole lookup. Known pixels keep their
                // colour; the target itself is always a hole pixel, so each round lowers left.
                if (x < 0 || y < 0 || x >= width || y >= height || hole[std::size_t(y * width + x)] != 1)
                    continue;
                std::copy_n(pixel(cx + dx, cy + dy), 4, pixel(x, y));
                hole[std::size_t(y * width + x)] = 0;
                --left;
            }
    }
    return hole_rect;
}

} // namespace hv::raster::heal
