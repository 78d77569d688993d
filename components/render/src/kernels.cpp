#include "hv/render/kernels.hpp"

#include <algorithm>
#include <array>

#include "blur.hpp"

namespace hv::render {
namespace {

using u128 = unsigned __int128;

u128 magnitude(i128 v)
{
    return v < 0 ? u128(0) - u128(v) : u128(v);
}

// Non-negative numbers of up to 512 bits in 64-bit limbs, least significant first:
// enough for the product of three 128-bit magnitudes, so comparisons of squared
// distances are exact for every input.
using Wide = std::array<std::uint64_t, 8>;

Wide widen(u128 v)
{
    return Wide { std::uint64_t(v), std::uint64_t(v >> 64) };
}

Wide multiply(const Wide& a, const Wide& b)
{
    Wide out {};
    for (std::size_t i = 0; i < a.size(); ++i) {
        u128 carry = 0;
        for (std::size_t j = 0; i + j < out.size(); ++j) {
            const u128 cell = u128(a[i]) * b[j] + out[i + j] + carry;
            out[i + j] = std::uint64_t(cell);
            carry = cell >> 64;
        }
    }
    return out;
}

Wide add(const Wide& a, const Wide& b)
{
    Wide out {};
    u128 carry = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const u128 cell = u128(a[i]) + b[i] + carry;
        out[i] = std::uint64_t(cell);
        carry = cell >> 64;
    }
    return out;
}

bool at_most(const Wide& a, const Wide& b)
{
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i];
    return true;
}

Wide square(i128 v)
{
    const Wide m = widen(magnitude(v));
    return multiply(m, m);
}

bool near_segment(i128 px, i128 py, i128 ax, i128 ay, i128 bx, i128 by, i128 threshold)
{
    const Wide limit = square(threshold);
    const i128 dx = bx - ax, dy = by - ay;
    const i128 wx = px - ax, wy = py - ay;
    auto near_point = [&](i128 x, i128 y) { return at_most(add(square(x), square(y)), limit); };
    if (dx == 0 && dy == 0)
        return near_point(wx, wy);
    // Segment ends are points scaled by 8 (under 2^35) and the painter's points lie in
    // the frame, so these products stay far inside 128 bits.
    const i128 t = wx * dx + wy * dy;
    if (t <= 0)
        return near_point(wx, wy);
    const i128 length2 = dx * dx + dy * dy;
    if (t < length2)
        return at_most(square(wx * dy - wy * dx), multiply(limit, widen(u128(length2))));
    return near_point(px - bx, py - by);
}

} // namespace

namespace {

// How many of the 16 samples of pixel (x, y) lie within the corner circles, with squared
// distances in `Square`.
template<class Square>
int samples_inside(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, std::int64_t r)
{
    int inside = 0;
    const Square limit = Square(8 * r) * (8 * r);
    for (int j = 1; j < 8; j += 2) {
        const std::int64_t sy = 8 * y + j;
        const std::int64_t dy = std::max({ std::int64_t(0), 8 * r - sy, sy - 8 * (h - r) });
        for (int i = 1; i < 8; i += 2) {
            const std::int64_t sx = 8 * x + i;
            const std::int64_t dx = std::max({ std::int64_t(0), 8 * r - sx, sx - 8 * (w - r) });
            if (Square(dx) * dx + Square(dy) * dy <= limit)
                ++inside;
        }
    }
    return inside;
}

} // namespace

std::uint8_t rounded_corner_coverage(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, std::int64_t r)
{
    // 16 samples at the centres of a 4x4 grid, each inside when it lies within the
    // corner's circle (or outside the corner squares). Inside the rectangle every sample
    // lies within 8r eighths of the circles' lines on each axis, so for radii below 2^27
    // the squared distances fit 64 bits; radii of huge rectangles reach 2^31, whose
    // squares in eighths need 128.
    const bool narrow = r >= 0 && r < (std::int64_t(1) << 27) && x >= 0 && y >= 0 && x < w && y < h;
    const int inside = narrow ? samples_inside<std::int64_t>(x, y, w, h, r) : samples_inside<i128>(x, y, w, h, r);
    return std::uint8_t((inside * 255 + 8) / 16);
}

bool near_path(i128 px, i128 py, std::span<const std::pair<std::int32_t, std::int32_t>> points, bool closed, i128 threshold)
{
    if (points.size() < 2)
        return false;
    auto point = [&](std::size_t i) { return std::pair { i128(points[i].first) * 8, i128(points[i].second) * 8 }; };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        auto [ax, ay] = point(i);
        auto [bx, by] = point(i + 1);
        if (near_segment(px, py, ax, ay, bx, by, threshold))
            return true;
    }
    if (closed) {
        auto [ax, ay] = point(points.size() - 1);
        auto [bx, by] = point(0);
        return near_segment(px, py, ax, ay, bx, by, threshold);
    }
    return false;
}

namespace {

// One moving-average pass of `box_blur_rgb`, with `average` turning a window sum into
// its rounded mean.
template<class Average>
void blur_pass(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination, std::uint32_t width,
    std::uint32_t height, std::uint32_t radius, bool horizontal, Average average)
{
    const std::int64_t r = radius;
    const std::size_t row_bytes = std::size_t(width) * 3;
    if (horizontal) {
        // Window positions past a row's ends read its end pixels: before column r the
        // leaving value is the first pixel's, from column last - r on the entering
        // value is the last pixel's; between them both are plain reads.
        const std::int64_t last = std::int64_t(width) - 1;
        for (std::size_t row = 0; row < height; ++row) {
            const std::uint8_t* in = source.data() + row * row_bytes;
            std::uint8_t* out = destination.data() + row * row_bytes;
            const std::uint8_t* first_pixel = in;
            const std::uint8_t* last_pixel = in + last * 3;
            std::uint64_t sum[3];
            for (int c = 0; c < 3; ++c) {
                // The window around column 0: r copies of the first pixel, the row up to
                // column r, and copies of the last pixel where the window passes the row.
                const std::int64_t inside = std::min(r, last);
                sum[c] = std::uint64_t(r) * first_pixel[c] + std::uint64_t(r - inside) * last_pixel[c];
                for (std::int64_t k = 0; k <= inside; ++k)
                    sum[c] += in[k * 3 + c];
            }
            std::uint64_t red = sum[0], green = sum[1], blue = sum[2];
            for (std::int64_t k = 0; k <= last; ++k, out += 3) {
                const std::uint8_t* entering = k + r + 1 <= last ? in + (k + r + 1) * 3 : last_pixel;
                const std::uint8_t* leaving = k - r >= 0 ? in + (k - r) * 3 : first_pixel;
                out[0] = average(red);
                out[1] = average(green);
                out[2] = average(blue);
                red += entering[0] - std::uint64_t(leaving[0]);
                green += entering[1] - std::uint64_t(leaving[1]);
                blue += entering[2] - std::uint64_t(leaving[2]);
            }
        }
        return;
    }
    // Columns run down every byte position of a row at once, so memory is read row by row.
    const std::int64_t last = std::int64_t(height) - 1;
    auto row_at = [&](std::int64_t k) { return source.data() + std::size_t(std::clamp<std::int64_t>(k, 0, last)) * row_bytes; };
    std::vector<std::uint64_t> sums(row_bytes, 0);
    const std::int64_t inside = std::min(r, last);
    for (std::size_t i = 0; i < row_bytes; ++i)
        sums[i] = std::uint64_t(r) * row_at(0)[i] + std::uint64_t(r - inside) * row_at(last)[i];
    for (std::int64_t k = 0; k <= inside; ++k) {
        const std::uint8_t* in = row_at(k);
        for (std::size_t i = 0; i < row_bytes; ++i)
            sums[i] += in[i];
    }
    std::uint64_t* window = sums.data();
    for (std::int64_t k = 0; k <= last; ++k) {
        std::uint8_t* out = destination.data() + std::size_t(k) * row_bytes;
        const std::uint8_t* entering = row_at(k + r + 1);
        const std::uint8_t* leaving = row_at(k - r);
        for (std::size_t i = 0; i < row_bytes; ++i) {
            const std::uint64_t sum = window[i];
            out[i] = average(sum);
            window[i] = sum + entering[i] - leaving[i];
        }
    }
}

} // namespace

void box_blur_rgb(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination, std::uint32_t width,
    std::uint32_t height, std::uint32_t radius, bool horizontal)
{
    if (width == 0 || height == 0)
        return;
    if (radius >= 1 && radius <= max_fast_blur_radius) {
        fast_blur_pass(source, destination, width, height, radius, horizontal, BlurArea { 0, 0, width, height });
        return;
    }
    const std::uint64_t divisor = 2 * std::uint64_t(radius) + 1;
    // Every window sum is at most 255 * divisor: for the radii the painter uses, a table
    // of the averages replaces a division per byte.
    if (divisor > 1025) {
        blur_pass(source, destination, width, height, radius, horizontal,
            [&](std::uint64_t sum) { return std::uint8_t((sum + radius) / divisor); });
        return;
    }
    std::vector<std::uint8_t> averages(255 * divisor + 1);
    for (std::uint64_t sum = 0; sum < averages.size(); ++sum)
        averages[sum] = std::uint8_t((sum + radius) / divisor);
    blur_pass(source, destination, width, height, radius, horizontal,
        [table = averages.data()](std::uint64_t sum) { return table[sum]; });
}

namespace {

// The rounded means of one fading pass: entry s is (s + r) / (2r + 1) for every window
// sum s a pass can reach (at most 255 per position), so the passes divide by lookup.
std::vector<std::uint8_t> fading_means(std::uint32_t r)
{
    const std::uint32_t divisor = 2 * r + 1;
    std::vector<std::uint8_t> means(std::size_t(255) * divisor + 1);
    for (std::uint32_t sum = 0; sum < means.size(); ++sum)
        means[sum] = std::uint8_t((sum + r) / divisor);
    return means;
}

// Whether a picture reads the same mirrored left to right and top to bottom.
bool mirror_symmetric(const std::vector<std::uint8_t>& picture, std::uint32_t width, std::uint32_t height)
{
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = picture.data() + std::size_t(y) * width;
        const std::uint8_t* mirror = picture.data() + std::size_t(height - 1 - y) * width;
        for (std::uint32_t x = 0; x < width; ++x)
            if (row[x] != mirror[width - 1 - x] || row[x] != row[width - 1 - x])
                return false;
    }
    return true;
}

// One moving-average pass of radius r along every row, positions past a row's ends
// counting as 0. Each row is copied between r + 1 zeros so the window moves without
// tests. With `mirrored` rows (a row equals itself reversed) only the first half of
// each row is averaged and the rest copied from it: the window is symmetric, so the
// averages are too.
void fading_rows(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width, std::uint32_t height,
    std::uint32_t r, const std::uint8_t* means, bool mirrored)
{
    std::vector<std::uint8_t> padded(std::size_t(width) + 2 * std::size_t(r) + 1, 0);
    const std::uint32_t computed = mirrored ? (width + 1) / 2 : width;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = source + std::size_t(y) * width;
        std::uint8_t* out = destination + std::size_t(y) * width;
        // Runs of equal rows (the sides of the shape) average to equal rows.
        if (y > 0 && std::equal(in, in + width, in - width)) {
            std::copy(out - width, out, out);
            continue;
        }
        std::copy(in, in + width, padded.begin() + r);
        // The window of column k is padded[k, k + 2r].
        std::uint32_t sum = 0;
        for (std::size_t k = 0; k < 2 * std::size_t(r); ++k)
            sum += padded[k];
        for (std::uint32_t k = 0; k < computed; ++k) {
            sum += padded[k + 2 * std::size_t(r)];
            out[k] = means[sum];
            sum -= padded[k];
        }
        for (std::uint32_t k = computed; k < width; ++k)
            out[k] = out[width - 1 - k];
    }
}

// One moving-average pass of radius r down every column, positions past a column's
// ends counting as 0. The window sums of a whole row move together, so memory is read
// row by row. With `mirrored` columns only the top half of the rows is averaged and
// the bottom half copied from it.
void fading_columns(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width, std::uint32_t height,
    std::uint32_t r, const std::uint8_t* means, bool mirrored)
{
    const std::int64_t rows = height;
    std::vector<std::uint32_t> sums(width, 0);
    auto add_row = [&](std::int64_t y) {
        if (y < 0 || y >= rows)
            return;
        const std::uint8_t* in = source + std::size_t(y) * width;
        for (std::uint32_t x = 0; x < width; ++x)
            sums[x] += in[x];
    };
    auto remove_row = [&](std::int64_t y) {
        if (y < 0 || y >= rows)
            return;
        const std::uint8_t* in = source + std::size_t(y) * width;
        for (std::uint32_t x = 0; x < width; ++x)
            sums[x] -= in[x];
    };
    // Whether rows a and b hold the same values, rows outside the picture being zeros.
    auto same_rows = [&](std::int64_t a, std::int64_t b) {
        const bool a_inside = a >= 0 && a < rows, b_inside = b >= 0 && b < rows;
        if (!a_inside || !b_inside)
            return !a_inside && !b_inside;
        const std::uint8_t* first = source + std::size_t(a) * width;
        return std::equal(first, first + width, source + std::size_t(b) * width);
    };
    for (std::int64_t y = 0; y <= std::int64_t(r); ++y)
        add_row(y);
    const std::int64_t computed = mirrored ? (rows + 1) / 2 : rows;
    bool unchanged = false;
    for (std::int64_t y = 0; y < computed; ++y) {
        std::uint8_t* out = destination + std::size_t(y) * width;
        if (unchanged)
            std::copy(out - width, out, out);
        else
            for (std::uint32_t x = 0; x < width; ++x)
                out[x] = means[sums[x]];
        // The next window gains row y + r + 1 and loses row y - r: when the two are
        // equal the sums, and so the averages, stay as they are.
        unchanged = same_rows(y + r + 1, y - r);
        if (!unchanged) {
            add_row(y + r + 1);
            remove_row(y - r);
        }
    }
    for (std::int64_t y = computed; y < rows; ++y) {
        const std::uint8_t* mirror = destination + std::size_t(rows - 1 - y) * width;
        std::copy(mirror, mirror + width, destination + std::size_t(y) * width);
    }
}

} // namespace

Mask build_shadow_mask(std::uint32_t width, std::uint32_t height, std::uint32_t radius, std::uint32_t blur)
{
    Mask mask;
    mask.width = width;
    mask.height = height;
    mask.coverage.assign(std::size_t(width) * height, 0);
    if (width == 0 || height == 0)
        return mask;

    // 1. The rounded rectangle inset by `blur`: rows and columns away from its corners
    //    are wholly covered, so only the corner squares are sampled.
    const std::uint32_t inner_width = width > 2 * std::uint64_t(blur) ? width - 2 * blur : 0;
    const std::uint32_t inner_height = height > 2 * std::uint64_t(blur) ? height - 2 * blur : 0;
    const std::uint32_t corner = std::min(radius, std::min(inner_width / 2, inner_height / 2));
    for (std::uint32_t y = 0; y < inner_height; ++y) {
        std::uint8_t* row = mask.coverage.data() + std::size_t(y + blur) * width + blur;
        std::fill(row, row + inner_width, std::uint8_t(255));
        if (corner == 0 || (y >= corner && y < inner_height - corner))
            continue;
        for (std::uint32_t x = 0; x < corner; ++x) {
            row[x] = rounded_coverage(x, y, inner_width, inner_height, radius);
            row[inner_width - 1 - x] = rounded_coverage(inner_width - 1 - x, y, inner_width, inner_height, radius);
        }
    }
    if (blur == 0)
        return mask;

    // 2. Three horizontal and vertical passes. A picture symmetric both ways stays so
    //    through every pass, so then each pass averages half of it and mirrors the rest.
    const std::uint32_t r = (blur + 2) / 3;
    const bool mirrored = mirror_symmetric(mask.coverage, width, height);
    const std::vector<std::uint8_t> means = fading_means(r);
    std::vector<std::uint8_t> scratch(mask.coverage.size());
    for (int repetition = 0; repetition < 3; ++repetition) {
        fading_rows(mask.coverage.data(), scratch.data(), width, height, r, means.data(), mirrored);
        fading_columns(scratch.data(), mask.coverage.data(), width, height, r, means.data(), mirrored);
    }
    return mask;
}

} // namespace hv::render
