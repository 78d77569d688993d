#include "hv/raster/mask.hpp"

#include <algorithm>
#include <vector>

#include "hv/base/assert.hpp"
#include "hv/json/record.hpp"
#include "hv/raster/codec.hpp"
#include "wide.hpp"
#include "wire_read.hpp"

namespace hv::raster {

namespace {

using wide::i128;

// Coverage from the number of inside samples, 0 to 16.
constexpr std::uint8_t coverage(unsigned samples) { return static_cast<std::uint8_t>((samples * 255 + 8) >> 4); }

std::int64_t floor_div(std::int64_t n, std::int64_t d)
{
    std::int64_t q = n / d;
    return (n % d != 0 && ((n < 0) != (d < 0))) ? q - 1 : q;
}

i128 floor_div(i128 n, i128 d)
{
    i128 q = n / d;
    return (n % d != 0 && ((n < 0) != (d < 0))) ? q - 1 : q;
}

i128 ceil_div(i128 n, i128 d) { return -floor_div(-n, d); }

// The end x + w of a rectangle's side, in 32-bit two's-complement arithmetic.
std::int32_t far_edge(std::int32_t start, std::uint32_t length)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(start) + length);
}

// Samples of [first, last] that fall on each of the pixel's four sample positions
// 4 px .. 4 px + 3, counted for pixel px.
unsigned count_in(std::int64_t px, std::int64_t first, std::int64_t last)
{
    std::int64_t lo = std::max(first, 4 * px), hi = std::min(last, 4 * px + 3);
    return hi >= lo ? static_cast<unsigned>(hi - lo + 1) : 0;
}

} // namespace

Mask Mask::make(std::uint32_t width, std::uint32_t height)
{
    HV_ASSERT(width <= max_side && height <= max_side, "a mask larger than any canvas");
    Mask mask;
    mask.width = width;
    mask.height = height;
    mask.data.assign(std::size_t(width) * height, 0);
    return mask;
}

Mask Mask::rect(std::uint32_t width, std::uint32_t height, const IRect& rect)
{
    // 1. All zero. 2. The clipped columns and rows raised to 255.
    Mask mask = make(width, height);
    std::int64_t x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    std::int64_t x1 = std::min<std::int64_t>(width, far_edge(rect.x, rect.w));
    std::int64_t y1 = std::min<std::int64_t>(height, far_edge(rect.y, rect.h));
    if (x0 >= x1 || y0 >= y1)
        return mask;
    for (std::int64_t py = y0; py < y1; ++py)
        std::fill_n(mask.data.begin() + py * width + x0, x1 - x0, 255);
    return mask;
}

Mask Mask::ellipse(std::uint32_t width, std::uint32_t height, const IRect& rect)
{
    Mask mask = make(width, height);

    // 1. The rectangle's edges widened to 64 bits; its size and centre in 1/32 pixel
    // (E and F are twice the half axes, Cx and Cy twice the centre, in 1/16 pixel).
    std::int64_t x0 = rect.x, y0 = rect.y, x1 = far_edge(rect.x, rect.w), y1 = far_edge(rect.y, rect.h);
    std::int64_t e = 16 * x1 - 16 * x0, f = 16 * y1 - 16 * y0;
    std::int64_t cx = 16 * x0 + 16 * x1, cy = 16 * y0 + 16 * y1;
    std::int64_t px0 = std::max<std::int64_t>(x0, 0), px1 = std::min<std::int64_t>(width, x1);
    std::int64_t py0 = std::max<std::int64_t>(y0, 0), py1 = std::min<std::int64_t>(height, y1);
    if (px0 >= px1 || py0 >= py1)
        return mask;

    // 2. A sample (dx, dy) from the centre is inside when (dx F)^2 + (dy E)^2 <= (E F)^2.
    // That holds exactly for |dx| up to a bound that depends on dy alone: per row of
    // samples the bound is found by bisection (exact products, whatever the size), and
    // the samples within it form one run of sample columns.
    using wide::U256;
    auto square = [](i128 v) { return wide::multiply(wide::magnitude(v), wide::magnitude(v)); };
    U256 limit = square(i128(e) * f);
    auto inside = [&](i128 dx, i128 dy) { return wide::add(square(dx * f), square(dy * e)) <= limit; };
    for (std::int64_t py = py0; py < py1; ++py) {
        // Per row of samples b, the sample columns k (sample dx = 8 k + 4 - Cx) inside.
        std::int64_t first[4], last[4];
        for (int b = 0; b < 4; ++b) {
            std::int64_t dy = 32 * py + 8 * b + 4 - cy;
            first[b] = 1;
            last[b] = 0;
            if (!inside(0, dy))
                continue;
            std::int64_t lo = 0, hi = e; // inside at lo; |dx| < E for every sample evaluated
            while (lo < hi) {
                std::int64_t mid = lo + (hi - lo + 1) / 2;
                if (inside(mid, dy))
                    lo = mid;
                else
                    hi = mid - 1;
            }
            // -lo <= 8 k + 4 - Cx <= lo.
            first[b] = -floor_div(-(cx - lo - 4), 8);
            last[b] = floor_div(cx + lo - 4, 8);
        }
        std::uint8_t* row = mask.data.data() + py * width;
        for (std::int64_t px = px0; px < px1; ++px) {
            unsigned samples = 0;
            for (int b = 0; b < 4; ++b)
                samples += count_in(px, first[b], last[b]);
            row[px] = coverage(samples);
        }
    }
    return mask;
}

Mask Mask::polygon(std::uint32_t width, std::uint32_t height, std::span<const SubPoint> points)
{
    Mask mask = make(width, height);
    // 1. Fewer than three points enclose nothing.
    if (points.size() < 3)
        return mask;

    // 4. Only the vertices' bounding box widened by a pixel on each side can hold inside
    // samples.
    std::int64_t min_x = points[0].x, max_x = min_x, min_y = points[0].y, max_y = min_y;
    for (const auto& p : points) {
        min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
    }
    std::int64_t px0 = std::max<std::int64_t>((min_x >> 4) - 1, 0);
    std::int64_t px1 = std::min<std::int64_t>(width, (max_x >> 4) + 2);
    std::int64_t py0 = std::max<std::int64_t>((min_y >> 4) - 1, 0);
    std::int64_t py1 = std::min<std::int64_t>(height, (max_y >> 4) + 2);
    if (px0 >= px1 || py0 >= py1)
        return mask;

    // 3. Even-odd rule. An edge that spans the sample's height (half-open) is crossed
    // when the sample lies strictly left of it: sx - xa < (sy - ya)(xb - xa) / (yb - ya).
    // For one row of samples that is sx < t, a threshold per edge. With coordinates
    // within 2^60 the products fit 128 bits and t is one division; beyond, t is found
    // by bisection over the sample columns with exact products.
    constexpr std::int64_t moderate = std::int64_t(1) << 60;
    bool exact = min_x >= -moderate && max_x <= moderate && min_y >= -moderate && max_y <= moderate;
    std::int64_t first_sx = 16 * px0 + 2, last_sx = 16 * (px1 - 1) + 14;
    auto threshold = [&](const SubPoint& a, const SubPoint& b, std::int64_t sy) -> std::int64_t {
        i128 dy = i128(b.y) - a.y, rise = i128(sy) - a.y, run = i128(b.x) - a.x;
        if (exact) {
            i128 t = i128(a.x) + ceil_div(rise * run, dy);
            return static_cast<std::int64_t>(std::clamp<i128>(t, first_sx, last_sx + 1));
        }
        auto left = [&](std::int64_t sx) {
            i128 m = i128(sx) - a.x;
            return dy > 0 ? wide::product_less(m, dy, rise, run) : wide::product_less(rise, run, m, dy);
        };
        // The first sample column (by its x) that is not left of the edge.
        std::int64_t lo = first_sx, hi = last_sx + 1;
        while (lo < hi) {
            std::int64_t mid = lo + (hi - lo) / 2;
            if (left(mid))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };

    std::vector<std::int64_t> thresholds;
    std::vector<std::uint8_t> samples(px1 - px0);
    for (std::int64_t py = py0; py < py1; ++py) {
        std::fill(samples.begin(), samples.end(), 0);
        for (int b = 0; b < 4; ++b) {
            // 2. The row of samples at sy; the thresholds of the edges it crosses.
            std::int64_t sy = 16 * py + 2 + 4 * b;
            thresholds.clear();
            for (std::size_t i = 0; i < points.size(); ++i) {
                const SubPoint& p = points[i];
                const SubPoint& q = points[(i + 1) % points.size()];
                if ((sy < p.y) != (sy < q.y))
                    thresholds.push_back(threshold(p, q, sy));
            }
            if (thresholds.empty())
                continue;
            std::sort(thresholds.begin(), thresholds.end());

            // A sample is inside when an odd number of thresholds lie beyond it.
            std::size_t passed = 0; // thresholds <= sx
            for (std::int64_t px = px0; px < px1; ++px) {
                for (int a = 0; a < 4; ++a) {
                    std::int64_t sx = 16 * px + 2 + 4 * a;
                    while (passed < thresholds.size() && thresholds[passed] <= sx)
                        ++passed;
                    samples[px - px0] += (thresholds.size() - passed) % 2;
                }
            }
        }
        for (std::int64_t px = px0; px < px1; ++px)
            mask.data[py * width + px] = coverage(samples[px - px0]);
    }
    return mask;
}

Mask Mask::flood(const Canvas& canvas, std::int32_t x, std::int32_t y, std::uint8_t tolerance)
{
    // 1. All zero; a seed outside the canvas selects nothing.
    Mask mask = make(canvas.width, canvas.height);
    if (x < 0 || y < 0 || std::uint32_t(x) >= canvas.width || std::uint32_t(y) >= canvas.height)
        return mask;

    // 2. Similar to the seed: both fully transparent, or every channel within tolerance.
    const std::uint8_t* pixels = canvas.data.data();
    Color seed = canvas.get(x, y);
    auto matches = [&](std::size_t index) {
        const std::uint8_t* p = pixels + index * 4;
        if (p[3] == 0 && seed[3] == 0)
            return true;
        for (int k = 0; k < 4; ++k)
            if (std::abs(int(p[k]) - int(seed[k])) > tolerance)
                return false;
        return true;
    };
    std::uint8_t* selected = mask.data.data();
    auto open = [&](std::size_t index) { return selected[index] == 0 && matches(index); };

    // 3-4. Span fill over an explicit stack of pixel indices.
    std::size_t w = canvas.width;
    std::vector<std::uint32_t> stack { static_cast<std::uint32_t>(std::size_t(y) * w + x) };
    while (!stack.empty()) {
        std::size_t index = stack.back();
        stack.pop_back();
        if (selected[index])
            continue;
        std::size_t row = index / w, column = index % w;
        std::size_t start = row * w;

        // The run through the point.
        std::size_t left = column, right = column;
        while (left > 0 && open(start + left - 1))
            --left;
        while (right + 1 < w && open(start + right + 1))
            ++right;
        std::fill(selected + start + left, selected + start + right + 1, 255);

        // The row above, then the row below: the leftmost pixel of every open stretch.
        for (std::size_t next : { row - 1, row + 1 }) {
            if (next >= canvas.height) // row 0 - 1 wraps past the height too
                continue;
            std::size_t next_start = next * w;
            bool in_stretch = false;
            for (std::size_t c = left; c <= right; ++c) {
                bool here = open(next_start + c);
                if (here && !in_stretch)
                    stack.push_back(static_cast<std::uint32_t>(next_start + c));
                in_stretch = here;
            }
        }
    }
    return mask;
}

std::optional<IRect> Mask::bounds() const
{
    std::uint32_t min_x = width, min_y = height, max_x = 0, max_y = 0;
    bool any = false;
    for (std::uint32_t py = 0; py < height; ++py) {
        const std::uint8_t* row = data.data() + std::size_t(py) * width;
        const std::uint8_t* end = row + width;
        const std::uint8_t* first = std::find_if(row, end, [](std::uint8_t v) { return v != 0; });
        if (first == end)
            continue;
        const std::uint8_t* last = end - 1;
        while (*last == 0)
            --last;
        any = true;
        min_y = std::min(min_y, py), max_y = py;
        min_x = std::min<std::uint32_t>(min_x, first - row);
        max_x = std::max<std::uint32_t>(max_x, last - row);
    }
    if (!any)
        return std::nullopt;
    return IRect { std::int32_t(min_x), std::int32_t(min_y), max_x - min_x + 1, max_y - min_y + 1 };
}

namespace {

// 1. The size; 2. the data, one byte per pixel; 3. its length.
std::expected<Mask, std::string> from_wire(Wire wire)
{
    if (auto checked = check_size(wire.width, wire.height); !checked)
        return std::unexpected(std::move(checked.error()));
    std::uint64_t size = std::uint64_t(wire.width) * wire.height;
    auto bytes = codec::decode(wire.data, 1, size);
    if (!bytes)
        return std::unexpected(std::move(bytes.error()));
    if (bytes->size() != size)
        return std::unexpected("mask data does not match its size");
    Mask mask;
    mask.width = wire.width;
    mask.height = wire.height;
    mask.data = std::move(*bytes);
    return mask;
}

Wire to_wire(const Mask& mask) { return Wire { mask.width, mask.height, codec::encode(mask.data, 1) }; }

} // namespace

void json_write(json::Writer& w, const Mask& v) { write_wire(w, v.width, v.height, v.data, 1); }
void json_read(json::TextReader& r, Mask& v) { read_wire(r, v, from_wire); }
void json_read_value(json::ValueReader j, Mask& v) { read_wire(j, v, from_wire); }
json::Value json_value(const Mask& v) { return json_value(to_wire(v)); }

bool operator==(const Mask& a, const Mask& b) { return a.width == b.width && a.height == b.height && a.data == b.data; }

HV_JSON_ENUM(SelectMode, { SelectMode::Replace, "replace" }, { SelectMode::Add, "add" },
    { SelectMode::Subtract, "subtract" }, { SelectMode::Intersect, "intersect" })

std::optional<SelectMode> parse_select_mode(std::string_view text)
{
    const SelectMode* mode = hv_json_enum_of(static_cast<const SelectMode*>(nullptr)).find(text);
    return mode ? std::optional(*mode) : std::nullopt;
}

std::string_view name(SelectMode mode) { return hv_json_enum_of(&mode).tag(mode); }

} // namespace hv::raster
