/*
 * Applies image filters to pixels of four bytes whose last byte is alpha. Control enters at apply,
 * which finds the rectangle to change, takes that area plus a margin of neighbours as a source,
 * hands it to filtered and writes the result back through the mask. filtered picks one function by
 * the type held in the Filter variant. The blurs and the unsharp mask share convolve, which runs a
 * row pass and a column pass over alpha-weighted values with integer weights that sum to 16384;
 * the other filters read source pixels directly and build a new canvas.
 */
#include "hv/raster/filter.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "hv/raster/adjust.hpp"
#include "hv/raster/fmath.hpp"
#include "hv/raster/gradient.hpp"
#include "masked.hpp"
#include "premultiplied.hpp"

namespace hv::raster::filter {

namespace {

// Integer division rounding toward negative infinity.
std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    // Built-in division truncates toward zero, so an inexact quotient of operands with opposite
    // signs is one too high: -7 / 2 gives -3 and is lowered to -4.
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Filter results can leave the byte range at both ends, so they saturate here; a plain cast would
// wrap 260 to 4.
std::uint8_t clamp_byte(std::int64_t value) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255)); }

// The exact integer square root, rounded down.
std::uint64_t isqrt(std::uint64_t n)
{
    // The floating-point root is an estimate. The two loops move it to the r with r * r <= n < (r
    // + 1) * (r + 1), so 24 gives 4 and 25 gives 5.
    std::uint64_t r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
    while (r * r > n)
        --r;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

// Whether every tap but the middle one has the same weight: then a pass can slide a
// window sum instead of multiplying every tap (the same integers either way).
template<typename Lane>
bool flat_outside_middle(const std::vector<Lane>& kernel)
{
    // Box kernels pass this test because normalise puts the rounding remainder on the middle tap:
    // three equal weights become 5461, 5462, 5461. A kernel of one tap passes too, since there is
    // nothing to compare.
    std::size_t middle = kernel.size() / 2;
    for (std::size_t k = 0; k < kernel.size(); ++k)
        if (k != middle && kernel[k] != kernel[0])
            return false;
    return true;
}

// The horizontal pass over one row of premultiplied lanes (four 64-bit values per
// pixel): each lane of pixel x becomes (sum_k w_k lane(clamp(x - r + k)) + 8192) >> 14.
// `padded` is scratch space for the row with r copies of its edge pixels on each side.
template<typename Lane>
void horizontal_pass(const Lane* row, Lane* target, std::uint32_t width, const std::vector<Lane>& kernel, bool flat,
    std::vector<Lane>& padded)
{
    // The kernel must have an odd size of 2r + 1, and `padded` must already hold (width + 2r) * 4
    // lanes.
    const std::size_t r = kernel.size() / 2;
    for (std::size_t i = 0; i < width + 2 * r; ++i) {
        // Positions before the row repeat pixel 0 and positions after it repeat the last pixel; r
        // = 2 and width = 3 give the pixels 0 0 0 1 2 2 2.
        std::size_t x = std::min<std::size_t>(i >= r ? i - r : 0, width - 1);
        std::copy_n(row + x * 4, 4, padded.data() + i * 4);
    }
    if (flat) {
        const Lane w = kernel[0];
        // The window sum already counts the centre pixel at weight w, so only the difference to
        // its real weight is added. It is negative when normalise took weight away from the
        // middle.
        const Lane extra = kernel[r] - w;
        Lane window[4] = {};
        for (std::size_t k = 0; k < 2 * r + 1; ++k)
            for (int c = 0; c < 4; ++c)
                window[c] += padded[k * 4 + c];
        for (std::size_t x = 0; x < width; ++x) {
            const Lane* centre = padded.data() + (x + r) * 4;
            for (int c = 0; c < 4; ++c)
                target[x * 4 + c] = (w * window[c] + extra * centre[c] + 8192) >> 14;
            // Moving from x to x + 1 drops padded pixel x and adds padded pixel x + 2r + 1, so the
            // cost per pixel does not grow with the radius. At the last pixel that read would fall
            // past the end of `padded`.
            if (x + 1 < width)
                for (int c = 0; c < 4; ++c)
                    window[c] += padded[(x + 2 * r + 1) * 4 + c] - padded[x * 4 + c];
        }
        return;
    }
    // Tap by tap over the whole row (contiguous, so the compiler vectorises it); a
    // symmetric kernel adds the two samples of equal weight before multiplying.
    const std::size_t lanes = std::size_t(width) * 4;
    // The target is a reused ring row that can still hold an older image row, and the taps below
    // accumulate into it.
    std::fill(target, target + lanes, Lane(0));
    const bool symmetric = std::equal(kernel.begin(), kernel.begin() + std::ptrdiff_t(r), kernel.rbegin());
    if (symmetric) {
        for (std::size_t k = 0; k < r; ++k) {
            const Lane weight = kernel[k];
            const Lane* near = padded.data() + k * 4;
            const Lane* far = padded.data() + (2 * r - k) * 4;
            for (std::size_t i = 0; i < lanes; ++i)
                target[i] += weight * (near[i] + far[i]);
        }
        // The middle tap has no mirror partner, so it is added once on its own.
        const Lane* centre = padded.data() + r * 4;
        for (std::size_t i = 0; i < lanes; ++i)
            target[i] += kernel[r] * centre[i];
    } else {
        for (std::size_t k = 0; k < kernel.size(); ++k) {
            const Lane weight = kernel[k];
            const Lane* shifted = padded.data() + k * 4;
            for (std::size_t i = 0; i < lanes; ++i)
                target[i] += weight * shifted[i];
        }
    }
    // Adding 8192, half of 16384, makes the shift round to nearest. Doing it once after all taps
    // keeps rounding errors from adding up per tap.
    for (std::size_t i = 0; i < lanes; ++i)
        target[i] = (target[i] + 8192) >> 14;
}

// The centre weight 100 + 4a and the four neighbour weights -a sum to 100, so flat areas keep
// their value. With a = 50, a centre of 100 and four neighbours of 90, the result is (30000 -
// 18000 + 50) / 100 = 120. Amounts above 100 count as 100, and alpha is copied.
Canvas sharpen(const Canvas& input, std::uint32_t amount)
{
    std::int64_t a = std::min<std::uint32_t>(amount, 100);
    Canvas out = Canvas::make(input.width, input.height);
    for (std::int32_t y = 0; y < std::int32_t(input.height); ++y) {
        for (std::int32_t x = 0; x < std::int32_t(input.width); ++x) {
            Color c = input.get_clamped(x, y);
            Color n = input.get_clamped(x, y - 1), s = input.get_clamped(x, y + 1);
            Color w = input.get_clamped(x - 1, y), e = input.get_clamped(x + 1, y);
            Color result;
            for (int i = 0; i < 3; ++i)
                result[i] = clamp_byte(floor_div(c[i] * (100 + 4 * a) - (std::int64_t(n[i]) + s[i] + w[i] + e[i]) * a + 50, 100));
            result[3] = c[3];
            out.set(x, y, result);
        }
    }
    return out;
}

// Adds a percentage of the difference between the image and its Gaussian blur to each colour
// channel. A value of 120 over a blurred 100 with amount 50 gains (20 * 50 + 50) / 100 = 10 and
// becomes 130.
Canvas unsharp(const Canvas& input, const UnsharpMask& filter)
{
    std::uint32_t r = std::clamp<std::uint32_t>(filter.radius, 1, 100);
    Canvas blurred = convolve(input, gaussian_kernel(r));
    std::int64_t amount = std::min<std::uint32_t>(filter.amount, 500);
    // Starting from a copy keeps alpha, and it also keeps each channel whose difference stays
    // below the threshold.
    Canvas out = input;
    for (std::size_t at = 0; at < out.data.size(); at += 4) {
        for (int c = 0; c < 3; ++c) {
            std::int64_t value = input.data[at + c];
            std::int64_t difference = value - blurred.data[at + c];
            // Floor division makes negative differences round like positive ones: -20 at amount 50
            // gives -950 / 100, which becomes -10, where truncation would give -9.
            if ((difference < 0 ? -difference : difference) >= filter.threshold)
                out.data[at + c] = clamp_byte(value + floor_div(difference * amount + 50, 100));
        }
    }
    return out;
}

// Takes the Sobel differences gx and gy of each colour channel on its own and stores the length of
// that vector, capped at 255. Where the right column is 10 above the left one, gx is 10 + 10 + 20
// = 40 and gy is 0, so the channel becomes 40. Alpha comes from the centre pixel.
Canvas edge_detect(const Canvas& input)
{
    Canvas out = Canvas::make(input.width, input.height);
    for (std::int32_t y = 0; y < std::int32_t(input.height); ++y) {
        for (std::int32_t x = 0; x < std::int32_t(input.width); ++x) {
            Color result;
            for (int c = 0; c < 3; ++c) {
                auto p = [&](int i, int j) -> std::int64_t { return input.get_clamped(x + i, y + j)[c]; };
                std::int64_t gx = p(1, 1) + p(1, -1) + 2 * (p(1, 0) - p(-1, 0)) - p(-1, 1) - p(-1, -1);
                std::int64_t gy = p(-1, 1) + 2 * p(0, 1) + p(1, 1) - 2 * p(0, -1) - p(1, -1) - p(-1, -1);
                result[c] = static_cast<std::uint8_t>(std::min<std::uint64_t>(isqrt(static_cast<std::uint64_t>(gx * gx + gy * gy)), 255));
            }
            result[3] = input.get_clamped(x, y)[3];
            out.set(x, y, result);
        }
    }
    return out;
}

// Subtracts the luma of the three neighbours toward the upper left from that of the three toward
// the lower right and adds 128. Flat areas therefore turn into grey 128, and the other two corners
// have no influence. Alpha is kept.
Canvas emboss(const Canvas& input)
{
    Canvas out = Canvas::make(input.width, input.height);
    for (std::int32_t y = 0; y < std::int32_t(input.height); ++y) {
        for (std::int32_t x = 0; x < std::int32_t(input.width); ++x) {
            auto l = [&](int i, int j) -> std::int64_t { return adjust::luma(input.get_clamped(x + i, y + j)); };
            std::uint8_t g = clamp_byte(l(1, 0) + l(0, 1) + l(1, 1) - l(-1, -1) - l(0, -1) - l(-1, 0) + 128);
            out.set(x, y, { g, g, g, input.get_clamped(x, y)[3] });
        }
    }
    return out;
}

// The median of each colour channel over the (2r + 1)^2 clamped neighbours: a sliding
// histogram per channel along each row, the median found by walking from the previous
// one (the value at index n / 2 of the sorted values, without sorting).
Canvas median(const Canvas& input, std::uint32_t radius)
{
    const std::int64_t r = std::clamp<std::uint32_t>(radius, 1, 10);
    // At r = 1 the window has nine samples and the rank is 4, the fifth smallest value.
    const std::uint32_t rank = static_cast<std::uint32_t>((2 * r + 1) * (2 * r + 1) / 2); // the median's index
    const std::int64_t width = input.width, height = input.height;
    Canvas out = Canvas::make(input.width, input.height);
    // Rows above or below the image point at the nearest edge row, so that row is counted several
    // times and the sample count stays (2r + 1)^2 everywhere.
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(2 * r + 1));
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t j = -r; j <= r; ++j)
            rows[static_cast<std::size_t>(j + r)]
                = input.data.data() + static_cast<std::size_t>(std::clamp<std::int64_t>(y + j, 0, height - 1)) * width * 4;
        // The histograms are rebuilt for each row with the window centred on column 0, so nothing
        // carries over between rows.
        std::array<std::array<std::uint32_t, 256>, 3> histogram {};
        for (std::int64_t i = -r; i <= r; ++i) {
            std::size_t at = static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, width - 1)) * 4;
            for (const std::uint8_t* row : rows)
                for (int c = 0; c < 3; ++c)
                    ++histogram[c][row[at + c]];
        }
        std::array<int, 3> median {};
        std::array<std::uint32_t, 3> below {}; // values below the median
        // below[c] has to equal the number of samples smaller than median[c]. The walk ends inside
        // the table because all counts together exceed the rank.
        for (int c = 0; c < 3; ++c) {
            while (below[c] + histogram[c][median[c]] <= rank)
                below[c] += histogram[c][median[c]++];
        }
        std::uint8_t* target = out.data.data() + static_cast<std::size_t>(y) * width * 4;
        const std::uint8_t* centre = rows[static_cast<std::size_t>(r)];
        for (std::int64_t x = 0; x < width; ++x) {
            // Clamping both columns repeats the edge pixels, matching how the histogram was first
            // filled.
            std::size_t leaving = static_cast<std::size_t>(std::clamp<std::int64_t>(x - r, 0, width - 1)) * 4;
            std::size_t entering = static_cast<std::size_t>(std::clamp<std::int64_t>(x + r + 1, 0, width - 1)) * 4;
            for (int c = 0; c < 3; ++c) {
                auto& counts = histogram[c];
                int m = median[c];
                std::uint32_t under = below[c];
                // Move the median until under <= rank < under + count at the median.
                while (under > rank)
                    under -= counts[--m];
                while (under + counts[m] <= rank)
                    under += counts[m++];
                target[x * 4 + c] = static_cast<std::uint8_t>(m);
                // Slide the window one column: out goes x - r, in comes x + r + 1.
                if (x + 1 < width)
                    for (const std::uint8_t* row : rows) {
                        std::uint8_t out_value = row[leaving + c];
                        std::uint8_t in_value = row[entering + c];
                        // Equal bytes leave both the counts and under unchanged, so they can be
                        // skipped.
                        if (out_value == in_value)
                            continue;
                        --counts[out_value];
                        ++counts[in_value];
                        // Here m is still the median just written, and under must keep counting
                        // the samples below it so that the next column starts its walk correctly.
                        // The unsigned difference may wrap, but the modular addition still moves
                        // under by one.
                        under += std::uint32_t(in_value < m) - std::uint32_t(out_value < m);
                    }
                median[c] = m;
                below[c] = under;
            }
            // Alpha is not filtered; it is copied from the centre row.
            target[x * 4 + 3] = centre[x * 4 + 3];
        }
    }
    return out;
}

// Positive amounts darken toward the corners and negative amounts brighten toward 255. In a 4 x 4
// image the corner pixel has dx = dy = -768, so d = 576 and d * d / 1024 = 324; amount 100 gives t
// = 32400, which turns 200 into 136.
Canvas vignette(const Canvas& input, std::int32_t amount)
{
    std::int64_t a = std::clamp(amount, -100, 100);
    std::int64_t width = input.width, height = input.height;
    Canvas out = input;
    for (std::int64_t y = 0; y < height; ++y) {
        // This is the distance of the pixel centre from the image centre, scaled so that half the
        // height is 1024. A height of 4 gives -768, -256, 256 and 768.
        std::int64_t dy = (y * 2048 - height * 1024 + 1024) / height;
        for (std::int64_t x = 0; x < width; ++x) {
            std::int64_t dx = (x * 2048 - width * 1024 + 1024) / width;
            // d is at most 1024, reached at the very corner, so t stays within -102400 to 102400
            // and the factor below cannot go negative.
            std::int64_t d = (dx * dx + dy * dy) / 2048;
            std::int64_t t = a * ((d * d) / 1024);
            std::size_t at = out.offset(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            for (int c = 0; c < 3; ++c) {
                std::int64_t value = out.data[at + c];
                // For a negative amount, t and value - 255 are both zero or less, so their product
                // raises the value, at most to 255.
                out.data[at + c] = clamp_byte(a >= 0 ? value * (102400 - t) / 102400 : value + t * (value - 255) / 102400);
            }
        }
    }
    return out;
}

// Fills each block with its average colour. The block grid starts at the canvas origin, and blocks
// at the right and bottom edges are cut to the pixels that exist.
Canvas pixelate(const Canvas& input, std::uint32_t size)
{
    std::uint32_t s = std::clamp<std::uint32_t>(size, 1, 256);
    Canvas out = Canvas::make(input.width, input.height);
    for (std::uint32_t by = 0; by < input.height; by += s) {
        for (std::uint32_t bx = 0; bx < input.width; bx += s) {
            std::uint32_t x1 = std::min(bx + s, input.width), y1 = std::min(by + s, input.height);
            std::array<std::int64_t, 4> sums {};
            std::int64_t n = std::int64_t(x1 - bx) * (y1 - by);
            for (std::uint32_t y = by; y < y1; ++y)
                for (std::uint32_t x = bx; x < x1; ++x) {
                    std::size_t at = input.offset(x, y);
                    std::int64_t alpha = input.data[at + 3];
                    // Colours are weighted by alpha so that transparent pixels do not tint the
                    // block. Averaging an opaque pixel with red 255 and a fully transparent one
                    // gives 32513 in both the red and the alpha lane, so their ratio is kept.
                    sums[0] += input.data[at] * alpha;
                    sums[1] += input.data[at + 1] * alpha;
                    sums[2] += input.data[at + 2] * alpha;
                    sums[3] += alpha * 255;
                }
            std::array<std::int64_t, 4> lanes;
            // n counts the pixels of the cut block, and adding n / 2 rounds the average to
            // nearest.
            for (int c = 0; c < 4; ++c)
                lanes[c] = (sums[c] + n / 2) / n;
            Color color = unpremultiplied(lanes.data());
            for (std::uint32_t y = by; y < y1; ++y)
                for (std::uint32_t x = bx; x < x1; ++x)
                    out.set(std::int32_t(x), std::int32_t(y), color);
        }
    }
    return out;
}

} // namespace

// Scales the weights to integers that sum to exactly 16384, which lets a flat area pass through a
// convolution without drifting. Rounding each weight alone can miss that total, so the middle
// weight absorbs the remainder. The weights must not be empty, and their sum must not be zero.
Kernel normalise(std::span<const double> weights)
{
    double sum = -0.0;
    for (double weight : weights)
        sum = sum + weight;
    Kernel kernel(weights.size());
    std::int64_t total = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        kernel[i] = round_half_up(weights[i] / sum * 16384);
        total += kernel[i];
    }
    kernel[weights.size() / 2] += 16384 - total;
    return kernel;
}

// Samples exp(-j^2 / (2 sigma^2)) for j from -radius to radius, with sigma at half the radius.
// Radius 1 gives the raw weights 0.135, 1, 0.135, which normalise turns into 1745, 12894, 1745.
Kernel gaussian_kernel(std::uint32_t radius)
{
    // The lower limit of 0.5 keeps den above zero at radius 0, where the kernel becomes the single
    // weight 16384.
    double sigma = std::max(radius * 0.5, 0.5);
    double den = (sigma + sigma) * sigma;
    std::vector<double> weights;
    std::int64_t r = radius;
    for (std::int64_t j = -r; j <= r; ++j) {
        double e = -static_cast<double>(j * j) / den;
        weights.push_back(fmath::exp(e));
    }
    return normalise(weights);
}

namespace {

// Runs both passes in the integer type Lane, which must be wide enough for the weighted sums. Each
// pass rounds and shifts back, so the second one receives values on the same scale as the first.
template<typename Lane>
Canvas convolve_with(const Canvas& canvas, const std::vector<Lane>& kernel)
{
    // Rows stream through: each source row is premultiplied and passed horizontally once,
    // into a ring of the 2r + 2 rows the vertical pass reads, so no image-sized
    // intermediate buffer is ever allocated.
    const std::uint32_t width = canvas.width, height = canvas.height;
    const std::int64_t r = static_cast<std::int64_t>(kernel.size() / 2);
    const std::size_t row_lanes = std::size_t(width) * 4;
    // Producing row y + r + 1 must not overwrite row y - r, which the sliding sum still has to
    // subtract. Those two rows and the ones between them number 2r + 2.
    const std::size_t ring_rows = std::size_t(2 * r + 2);
    const bool flat = flat_outside_middle(kernel);
    const bool symmetric = std::equal(kernel.begin(), kernel.begin() + r, kernel.rbegin());
    std::vector<Lane> ring(ring_rows * row_lanes);
    std::vector<Lane> premultiplied(row_lanes), padded((width + 2 * std::size_t(r)) * 4), sum(row_lanes);
    std::int64_t ready = 0; // source rows 0 .. ready - 1 have been passed horizontally
    // Returns the filtered row for y, first producing source rows up to it; rows outside the image
    // resolve to the nearest edge row. The pointer stays valid until its ring slot is reused, so
    // callers may not reach back more than 2r + 1 rows behind the newest one.
    auto row = [&](std::int64_t y) {
        std::int64_t source = std::clamp<std::int64_t>(y, 0, height - 1);
        while (ready <= source) {
            const std::uint8_t* pixels = canvas.data.data() + std::size_t(ready) * row_lanes;
            for (std::size_t i = 0; i < width; ++i) {
                std::int64_t alpha = pixels[i * 4 + 3];
                // Weighting colour by alpha keeps the hidden colour of transparent pixels out of
                // the blur. Alpha times 255 puts the fourth lane on the same 0 to 65025 scale.
                for (int c = 0; c < 3; ++c)
                    premultiplied[i * 4 + c] = static_cast<Lane>(pixels[i * 4 + c] * alpha);
                premultiplied[i * 4 + 3] = static_cast<Lane>(alpha * 255);
            }
            horizontal_pass(premultiplied.data(), ring.data() + std::size_t(ready) % ring_rows * row_lanes, width,
                kernel, flat, padded);
            ++ready;
        }
        return static_cast<const Lane*>(ring.data() + std::size_t(source) % ring_rows * row_lanes);
    };

    Canvas out = Canvas::make(width, height);
    const Lane w = kernel[0];
    const Lane extra = kernel[std::size_t(r)] - w;
    // The sliding sum starts with the 2r + 1 rows around row 0, where the negative indices count
    // the first row again.
    if (flat)
        for (std::int64_t k = -r; k <= r; ++k) {
            const Lane* source = row(k);
            for (std::size_t i = 0; i < row_lanes; ++i)
                sum[i] += source[i];
        }
    std::vector<Lane> result(row_lanes);
    for (std::int64_t y = 0; y < std::int64_t(height); ++y) {
        if (flat) {
            const Lane* centre = row(y);
            for (std::size_t i = 0; i < row_lanes; ++i)
                result[i] = (w * sum[i] + extra * centre[i] + 8192) >> 14;
            if (y + 1 < std::int64_t(height)) {
                // The entering row is requested first and may fill a new ring slot; the leaving
                // row is still intact because of the extra row in the ring.
                const Lane* entering = row(y + r + 1);
                const Lane* leaving = row(y - r);
                for (std::size_t i = 0; i < row_lanes; ++i)
                    sum[i] += entering[i] - leaving[i];
            }
        } else {
            std::fill(sum.begin(), sum.end(), 0);
            if (symmetric) {
                // Rows at equal distance from y share a weight, so they are added before the
                // multiplication, which halves the number of multiplications.
                for (std::int64_t k = 0; k < r; ++k) {
                    const Lane weight = kernel[std::size_t(k)];
                    const Lane* near = row(y - r + k);
                    const Lane* far = row(y + r - k);
                    for (std::size_t i = 0; i < row_lanes; ++i)
                        sum[i] += weight * (near[i] + far[i]);
                }
                const Lane* centre = row(y);
                for (std::size_t i = 0; i < row_lanes; ++i)
                    sum[i] += kernel[std::size_t(r)] * centre[i];
            } else {
                for (std::int64_t k = 0; k < std::int64_t(kernel.size()); ++k) {
                    const Lane weight = kernel[std::size_t(k)];
                    const Lane* source = row(y - r + k);
                    for (std::size_t i = 0; i < row_lanes; ++i)
                        sum[i] += weight * source[i];
                }
            }
            for (std::size_t i = 0; i < row_lanes; ++i)
                result[i] = (sum[i] + 8192) >> 14;
        }
        std::uint8_t* target = out.data.data() + std::size_t(y) * row_lanes;
        for (std::size_t i = 0; i < width; ++i) {
            Color color = unpremultiplied(&result[i * 4]);
            std::copy(color.begin(), color.end(), target + i * 4);
        }
    }
    return out;
}

} // namespace

// The 32-bit limit relies on the weights summing to 16384, as normalise guarantees; checking each
// weight alone does not establish that sum.
Canvas convolve(const Canvas& canvas, const Kernel& kernel)
{
    // With no negative weight every sum stays below 16384 x 65025 < 2^31, so 32-bit
    // lanes give the same integers at half the memory traffic.
    if (std::all_of(kernel.begin(), kernel.end(), [](std::int64_t w) { return w >= 0 && w <= 16384; }))
        return convolve_with(canvas, std::vector<std::int32_t>(kernel.begin(), kernel.end()));
    // Rounding can push the middle weight below zero: 201 equal weights round to 82 each, 16482 in
    // total, so the middle one becomes 82 - 98 = -16 and 64-bit lanes are used.
    return convolve_with(canvas, kernel);
}

// Filters the whole canvas without a mask and returns a new one. Blur radii are capped at 100, and
// a blur of radius 0 returns a plain copy.
Canvas filtered(const Canvas& canvas, const Filter& filter)
{
    return std::visit(
        [&](const auto& f) -> Canvas {
            using T = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<T, BoxBlur>) {
                if (f.radius == 0)
                    return canvas;
                std::vector<double> weights(2 * std::min<std::uint32_t>(f.radius, 100) + 1, 1.0);
                return convolve(canvas, normalise(weights));
            } else if constexpr (std::is_same_v<T, GaussianBlur>) {
                if (f.radius == 0)
                    return canvas;
                return convolve(canvas, gaussian_kernel(std::min<std::uint32_t>(f.radius, 100)));
            } else if constexpr (std::is_same_v<T, Sharpen>) {
                return sharpen(canvas, f.amount);
            } else if constexpr (std::is_same_v<T, UnsharpMask>) {
                return unsharp(canvas, f);
            } else if constexpr (std::is_same_v<T, EdgeDetect>) {
                return edge_detect(canvas);
            } else if constexpr (std::is_same_v<T, Emboss>) {
                return emboss(canvas);
            } else if constexpr (std::is_same_v<T, Median>) {
                return median(canvas, f.radius);
            } else if constexpr (std::is_same_v<T, Vignette>) {
                return vignette(canvas, f.amount);
            } else {
                // This branch takes whatever type the tests above did not match, so a new Filter
                // alternative needs its own test before it.
                return pixelate(canvas, f.size);
            }
        },
        filter);
}

// Changes the canvas in place and returns the processed rectangle, or nothing when there is no
// area to work on.
std::optional<IRect> apply(Canvas& canvas, const Filter& filter, const Mask* mask)
{
    auto processed = processed_rect(canvas, mask);
    if (!processed)
        return std::nullopt;
    const IRect rect = *processed;
    // The margin is the number of neighbour pixels taken on each side of the rectangle. Vignette
    // and pixelate depend on the position within the full canvas, so a cut-out would change their
    // result.
    std::int64_t margin = std::visit(
        [](const auto& f) -> std::int64_t {
            using T = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<T, BoxBlur> || std::is_same_v<T, GaussianBlur> || std::is_same_v<T, UnsharpMask>)
                return std::min<std::uint32_t>(f.radius, 100);
            else if constexpr (std::is_same_v<T, Median>)
                return std::min<std::uint32_t>(f.radius, 10);
            else if constexpr (std::is_same_v<T, Vignette> || std::is_same_v<T, Pixelate>)
                return -1; // the whole canvas
            else
                return 1;
        },
        filter);
    std::int64_t x0 = 0, y0 = 0, x1 = canvas.width, y1 = canvas.height;
    if (margin >= 0) {
        x0 = std::max<std::int64_t>(rect.x - margin, 0);
        x1 = std::min<std::int64_t>(std::int64_t(rect.x) + rect.w + margin, canvas.width);
        y0 = std::max<std::int64_t>(rect.y - margin, 0);
        y1 = std::min<std::int64_t>(std::int64_t(rect.y) + rect.h + margin, canvas.height);
        if (x0 >= x1 || y0 >= y1)
            return std::nullopt;
    }
    auto source = canvas.region({ static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
        static_cast<std::uint32_t>(x1 - x0), static_cast<std::uint32_t>(y1 - y0) });
    if (!source)
        return std::nullopt;
    Canvas result = filtered(*source, filter);
    // The callback gets canvas coordinates, while the result starts at (x0, y0). With rect.x = 50
    // and a margin of 5, x0 is 45 and canvas column 50 reads result column 5.
    write_masked(canvas, rect, mask, [&](std::int64_t x, std::int64_t y, Color) {
        return result.get(static_cast<std::int32_t>(x - x0), static_cast<std::int32_t>(y - y0));
    });
    return rect;
}

} // namespace hv::raster::filter
