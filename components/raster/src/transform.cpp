/*
 * Turns, mirrors, crops, rotates and scales RGBA canvases, each operation returning a new canvas
 * and leaving its source alone. Quarter turns, flips and crops move pixels unchanged. Free
 * rotation and straightening build a 16.16 matrix that leads from output positions back to source
 * positions, and `warp` walks the output and blends four source pixels for each position; `affine`
 * does the same around a given anchor. Scaling with weights goes through `kernel` for the tap
 * lists and `resample` for the two passes. Blending happens on premultiplied values, so colours
 * under transparent pixels do not bleed in, and straight alpha is restored on writing.
 */
#include "hv/raster/transform.hpp"

#include <algorithm>
#include <cmath>

#include "hv/raster/fmath.hpp"
#include "premultiplied.hpp"

namespace hv::raster::transform {

namespace {

constexpr double pi = 3.141592653589793;
constexpr double half_pi = 1.5707963267948966;
constexpr double two_pi = 6.283185307179586;

// The series sine: reduced to [-pi/2, pi/2], then twelve terms.
double series_sine(double x)
{
    // The floor leaves r in about [0, 2 pi), the next test moves it to (-pi, pi], and the
    // reflections use sin(pi - r) = sin(r). For 200 degrees, r goes 3.49, then -2.79, then -0.35,
    // whose sine is -0.342.
    double r = x + std::floor(x / two_pi) * (-two_pi);
    if (r > pi)
        r = r + (-two_pi);
    if (r > half_pi)
        r = pi - r;
    else if (r < -half_pi)
        r = -pi - r;
    double s = r;
    double t = r;
    double r2 = r * r;
    // Each term comes from the one before, so no factorial is computed: k = 1 gives -r^3 / 6.
    // Within pi/2 the twelfth term is about 5e-21, far below double precision.
    for (int k = 1; k <= 12; ++k) {
        t = ((-t) * r2) / (static_cast<double>(2 * k + 1) * static_cast<double>(2 * k));
        s = s + t;
    }
    return s;
}

// A requested side of 0 becomes 1, so callers that treat an empty request specially must test the
// requested size, not this result.
std::uint32_t clamped_side(std::uint64_t side) { return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(side, 1, max_side)); }

// Bilinear sampling in premultiplied alpha at (px, py), 16.16 with pixel centres on the
// integers; `tap(x, y)` gives a source pixel (transparent outside).
template<typename Tap>
Color sample(std::int64_t px, std::int64_t py, Tap&& tap)
{
    // The right shift rounds down for negative positions too, which keeps the fraction positive:
    // px = -32768 gives x0 = -1 and fx = 128, halfway between pixels -1 and 0.
    std::int64_t x0 = px >> 16, y0 = py >> 16;
    std::int64_t fx = (px >> 8) & 255, fy = (py >> 8) & 255;
    const Premultiplied& p00 = tap(x0, y0);
    const Premultiplied& p10 = tap(x0 + 1, y0);
    const Premultiplied& p01 = tap(x0, y0 + 1);
    const Premultiplied& p11 = tap(x0 + 1, y0 + 1);
    // The four weights add up to 256 x 256 = 65536, so adding 32768 and shifting by 16 gives a
    // rounded average that stays within 0..65025.
    std::int64_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
    auto mix = [&](int c) { return (w00 * p00[c] + w10 * p10[c] + w01 * p01[c] + w11 * p11[c] + 32768) >> 16; };
    const std::int64_t lanes[4] = { mix(0), mix(1), mix(2), mix(3) };
    return unpremultiplied(lanes);
}

// Lives at namespace scope because `Source` returns references; a local value would be gone before
// `sample` reads it.
const Premultiplied transparent {};

// The premultiplied source of a sampling operation; taps outside it are transparent,
// or repeat the edge pixels with `clamp_edges`.
struct Source {
    // Premultiplies the whole canvas once, at 65025 for full alpha, so each tap is a plain lookup
    // and later changes to the canvas are not seen.
    Source(const Canvas& canvas, bool clamp_edges)
        : width(canvas.width), height(canvas.height), pixels(premultiply(canvas)), clamp_edges(clamp_edges)
    {
    }

    const Premultiplied& operator()(std::int64_t x, std::int64_t y) const
    {
        // Clamping needs both sides to be at least 1, since std::clamp requires its lower bound
        // not to exceed the upper one.
        if (clamp_edges) {
            x = std::clamp<std::int64_t>(x, 0, width - 1);
            y = std::clamp<std::int64_t>(y, 0, height - 1);
        } else if (x < 0 || y < 0 || x >= width || y >= height) {
            return transparent;
        }
        return pixels[std::size_t(y * width + x)];
    }

    // The sides are held as signed 64-bit values so that they compare correctly with negative tap
    // positions and y * width cannot overflow 32 bits.
    std::int64_t width;
    std::int64_t height;
    std::vector<Premultiplied> pixels;
    bool clamp_edges;
};

} // namespace

// Returns the cosine first, then the sine; the cosine is the sine a quarter turn further on. 3000
// hundredths, 30 degrees, give about (0.866, 0.5).
std::pair<double, double> angle(std::int32_t hundredths)
{
    double theta = (static_cast<double>(hundredths) / 100.0) * pi / 180.0;
    return { series_sine(theta + half_pi), series_sine(theta) };
}

// Alpha is multiplied by 255 so that it shares the 0..65025 scale of the colours. A colour byte
// 200 with alpha 128 becomes 25600 and 32640, and (25600 x 255 + 16320) / 32640 brings back 200.
std::vector<Premultiplied> premultiply(const Canvas& canvas)
{
    std::vector<Premultiplied> pixels(std::size_t(canvas.width) * canvas.height);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        std::int64_t alpha = canvas.data[i * 4 + 3];
        pixels[i] = { canvas.data[i * 4] * alpha, canvas.data[i * 4 + 1] * alpha, canvas.data[i * 4 + 2] * alpha, alpha * 255 };
    }
    return pixels;
}

// Turns clockwise, with y pointing down. In a 3 x 2 canvas one turn moves pixel (0, 0) to (1, 0),
// the top right corner of the 2 x 3 result; three turns move it to the bottom left.
Canvas rotate_quarter(const Canvas& canvas, std::uint32_t turns)
{
    std::uint32_t q = turns % 4;
    if (q == 0)
        return canvas;
    const std::uint32_t w = canvas.width, h = canvas.height;
    Canvas out = q == 2 ? Canvas::make(w, h) : Canvas::make(h, w);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t tx, ty;
            if (q == 1)
                tx = h - 1 - y, ty = x;
            else if (q == 2)
                tx = w - 1 - x, ty = h - 1 - y;
            else
                tx = y, ty = w - 1 - x;
            std::copy_n(canvas.data.data() + canvas.offset(x, y), 4, out.data.data() + out.offset(tx, ty));
        }
    }
    return out;
}

Canvas flip(const Canvas& canvas, bool horizontal)
{
    const std::uint32_t w = canvas.width, h = canvas.height;
    Canvas out = Canvas::make(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t sx = horizontal ? w - 1 - x : x;
            std::uint32_t sy = horizontal ? y : h - 1 - y;
            std::copy_n(canvas.data.data() + canvas.offset(sx, sy), 4, out.data.data() + out.offset(x, y));
        }
    return out;
}

// The result has the rectangle's size, not that of the overlap; positions beyond the source keep
// the pixels `Canvas::make` gave them.
Canvas crop(const Canvas& canvas, const IRect& rect)
{
    Canvas out = Canvas::make(clamped_side(rect.w), clamped_side(rect.h));
    auto part = canvas.region(rect);
    if (!part)
        return out;
    // The region's top-left source pixel is at (max(x, 0), max(y, 0)); it lands there
    // minus the rectangle's corner.
    std::int64_t left = std::max<std::int64_t>(rect.x, 0) - rect.x;
    // With rect.y = -5 the source's first row lands on row 5 of the result; a corner inside the
    // canvas gives 0.
    std::int64_t top = std::max<std::int64_t>(rect.y, 0) - rect.y;
    // A far negative corner can give an offset that does not fit 32 bits. Limiting it to max_side
    // changes nothing visible, because no output side is longer than that.
    out.put(static_cast<std::int32_t>(std::min<std::int64_t>(left, max_side)),
        static_cast<std::int32_t>(std::min<std::int64_t>(top, max_side)), *part);
    return out;
}

// `m` maps an offset from the output's centre to an offset from the source's centre, so a rotation
// passed here must be the inverse of the one seen.
Canvas warp(const Canvas& canvas, std::uint32_t width, std::uint32_t height, const Matrix& m, bool clamp_edges)
{
    Canvas out = Canvas::make(clamped_side(width), clamped_side(height));
    if (width == 0 || height == 0)
        return out;
    const Source tap(canvas, clamp_edges);
    const std::int64_t ws = tap.width, hs = tap.height;
    // Only the pixels the clamped output stores are computed; their offsets stay those
    // of the requested size, so the picture stays centred on it.
    for (std::int64_t i = 0; i < std::int64_t(out.height); ++i) {
        // Offset of the row's centre from the picture's centre in 16.16. Height 4 gives -98304,
        // -32768, 32768 and 98304, that is -1.5 to 1.5 pixels.
        std::int64_t oy = i * 65536 - (std::int64_t(height) - 1) * 32768;
        for (std::int64_t j = 0; j < std::int64_t(out.width); ++j) {
            std::int64_t ox = j * 65536 - (std::int64_t(width) - 1) * 32768;
            std::int64_t x = m[0] * ox + m[1] * oy;
            std::int64_t y = m[2] * ox + m[3] * oy;
            // Dropping 16 bits brings the product of two 16.16 numbers back to 16.16, and (ws - 1)
            // / 2 is the source's centre. With the identity matrix and equal sizes, output column
            // 0 lands exactly on source column 0.
            std::int64_t px = (x >> 16) + (ws - 1) * 32768;
            std::int64_t py = (y >> 16) + (hs - 1) * 32768;
            Color color = sample(px, py, tap);
            std::copy(color.begin(), color.end(), out.data.data() + (std::size_t(i) * out.width + std::size_t(j)) * 4);
        }
    }
    return out;
}

// Rotates within the same size and enlarges just enough that the tilted picture still covers the
// frame.
Canvas straighten(const Canvas& canvas, std::int32_t hundredths)
{
    if (hundredths == 0)
        return canvas;
    auto [c, s] = angle(hundredths);
    double width = canvas.width, height = canvas.height;
    // The two ratios tell how far the tilted frame outgrows the source across and down, and the
    // larger one decides. For 200 x 100 at 30 degrees they are about 1.116 and 1.866, so the zoom
    // is 1.866.
    double first = (std::fabs(s) * height + std::fabs(c) * width) / width;
    double second = (std::fabs(c) * height + std::fabs(s) * width) / height;
    double zoom = std::isnan(second) ? first : std::max(first, second);
    // Dividing by the zoom shortens the steps through the source, which enlarges the picture.
    // Samples may still fall a fraction past the outer pixel centres, so edges are repeated
    // instead of fading to transparent.
    Matrix m { round_half_up(c / zoom * 65536), round_half_up(s / zoom * 65536), round_half_up(s / zoom * -65536),
        round_half_up(c / zoom * 65536) };
    return warp(canvas, canvas.width, canvas.height, m, true);
}

Canvas rotate(const Canvas& canvas, std::int32_t hundredths, bool expand)
{
    const std::int64_t h = hundredths;
    // The remainder keeps the sign of a negative angle, hence the added period: -9000 becomes
    // 27000, which is 3 quarter turns. These angles skip sampling, so their pixels stay exact.
    if (((h % 9000) + 9000) % 9000 == 0) {
        std::uint32_t q = static_cast<std::uint32_t>((((h % 36000) + 36000) % 36000) / 9000);
        Canvas turned = rotate_quarter(canvas, q);
        if (expand)
            return turned;
        // Cuts the turned picture back to the old size around its centre. A 100 x 60 canvas turns
        // into 60 x 100, giving dx = -20 and dy = 20, so 20 columns on either side lie outside the
        // picture.
        std::int32_t dx = (static_cast<std::int32_t>(turned.width) - static_cast<std::int32_t>(canvas.width)) / 2;
        std::int32_t dy = (static_cast<std::int32_t>(turned.height) - static_cast<std::int32_t>(canvas.height)) / 2;
        return crop(turned, { dx, dy, canvas.width, canvas.height });
    }
    auto [c, s] = angle(hundredths);
    std::uint32_t width = canvas.width, height = canvas.height;
    if (expand) {
        double w = canvas.width, hh = canvas.height;
        auto side = [](double value) {
            // The small deduction keeps rounding noise in the sine and cosine from adding a column
            // or row: 100.0000000001 stays 100, while 141.42 becomes 142.
            double rounded = std::ceil(value - 1e-9);
            return static_cast<std::uint32_t>(std::clamp(rounded, 1.0, 4294967295.0));
        };
        width = side(std::fabs(c) * w + std::fabs(s) * hh);
        height = side(std::fabs(s) * w + std::fabs(c) * hh);
    }
    // The inverse of a clockwise rotation, so positive angles turn the same way as
    // `rotate_quarter`.
    Matrix m { round_half_up(65536 * c), round_half_up(65536 * s), round_half_up(-65536 * s), round_half_up(65536 * c) };
    return warp(canvas, width, height, m, false);
}

// The source's centre lands on the anchor, a 16.16 position in the output measured from its top
// left corner; `m` leads from offsets around the anchor back to offsets around that centre.
Canvas affine(const Canvas& canvas, std::uint32_t width, std::uint32_t height, const Matrix& m, std::int64_t anchor_x,
    std::int64_t anchor_y)
{
    Canvas out = Canvas::make(clamped_side(width), clamped_side(height));
    if (width == 0 || height == 0)
        return out;
    const Source tap(canvas, false);
    const std::int64_t ws = tap.width, hs = tap.height;
    for (std::int64_t i = 0; i < std::int64_t(out.height); ++i) {
        std::int64_t oy = i * 65536 + 32768 - anchor_y;
        for (std::int64_t j = 0; j < std::int64_t(out.width); ++j) {
            std::int64_t ox = j * 65536 + 32768 - anchor_x;
            std::int64_t cx = ws * 32768 + ((m[0] * ox + m[1] * oy) >> 16);
            std::int64_t cy = hs * 32768 + ((m[2] * ox + m[3] * oy) >> 16);
            // More than one pixel outside the source all four taps would be transparent, so the
            // pixel is left as made.
            if (cx < -65536 || cy < -65536 || cx > (ws + 1) * 65536 || cy > (hs + 1) * 65536)
                continue;
            // Here pixel centres lie at half positions, while `sample` expects them on integers:
            // cx = 32768, the centre of column 0, must be passed as 0.
            out.set(static_cast<std::int32_t>(j), static_cast<std::int32_t>(i), sample(cx - 32768, cy - 32768, tap));
        }
    }
    return out;
}

// Gives each target pixel its first source index and weights that add up to exactly 16384. Method
// 2 is a cubic, other values a triangle. Triangle from 4 to 2, first pixel: real weights 0.75,
// 0.75, 0.25 round to 7022, 7022, 2341, one too many, so the first becomes 7021. `source` must be
// at least 1.
std::vector<Taps> kernel(std::uint32_t source, std::uint32_t target, std::uint8_t method)
{
    std::vector<Taps> taps;
    if (target == 0)
        return taps;
    const double base = method == 2 ? 2.0 : 1.0;
    const double scale = static_cast<double>(source) / static_cast<double>(target);
    // When shrinking, the kernel widens with the scale so every source pixel contributes; when
    // enlarging it keeps its normal width.
    const double m = std::max(scale, 1.0);
    const double support = base * m;
    taps.reserve(target);
    for (std::uint32_t i = 0; i < target; ++i) {
        double u = (static_cast<double>(i) + 0.5) * scale;
        auto start = static_cast<std::uint64_t>(std::max(std::floor((u - support) + 0.5), 0.0));
        auto end = static_cast<std::uint64_t>(std::min(std::floor((support + u) + 0.5), static_cast<double>(source)));
        // Keeps at least one tap and holds the range inside the source, even where rounding would
        // leave it empty.
        end = std::min<std::uint64_t>(std::max(end, start + 1), source);
        start = std::min(start, end - 1);
        std::vector<double> real;
        double sum = -0.0;
        for (std::uint64_t k = start; k < end; ++k) {
            double d = std::fabs((static_cast<double>(k) + 0.5 - u) / m);
            double weight;
            // The cubic dips below zero between distances 1 and 2, for example -0.0625 at 1.5.
            // Such weights can push sums outside 0..65025.
            if (method == 2)
                weight = d < 1 ? (d * 1.5 - 2.5) * d * d + 1 : d < 2 ? (((d - 5) * d + 8) * d - 4) * (-0.5) : 0;
            else
                weight = std::max(1 - d, 0.0);
            real.push_back(weight);
            sum = sum + weight;
        }
        Taps entry { static_cast<std::uint32_t>(start), std::vector<std::int64_t>(real.size(), 0) };
        // A sum this small cannot be divided by, so the source pixel containing u takes the full
        // weight.
        if (std::fabs(sum) < 1e-12) {
            auto at = static_cast<std::int64_t>(std::floor(u));
            at = std::clamp<std::int64_t>(at, std::int64_t(start), std::int64_t(end) - 1) - std::int64_t(start);
            entry.weights[std::size_t(at)] = 16384;
        } else {
            std::int64_t total = 0;
            for (std::size_t k = 0; k < real.size(); ++k) {
                entry.weights[k] = round_half_up(real[k] / sum * 16384);
                total += entry.weights[k];
            }
            // Rounding each weight separately can miss the total. Putting the difference on the
            // largest weight disturbs the shape least and keeps flat areas and full opacity
            // unchanged.
            if (total != 16384) {
                auto largest = std::max_element(entry.weights.begin(), entry.weights.end()); // the first of equals
                *largest += 16384 - total;
            }
        }
        taps.push_back(std::move(entry));
    }
    return taps;
}

namespace {

// The separable resampling passes on lanes of type Lane (see `resize`).
template<typename Lane>
void resample(const Canvas& canvas, Canvas& out, const std::vector<Taps>& across, const std::vector<Taps>& down)
{
    // The horizontal pass runs first and leaves a table of output width by source height; the
    // vertical pass then reads only that table.
    const std::uint64_t ws = canvas.width, hs = canvas.height;
    const std::uint32_t w = out.width, h = out.height;
    // Each source row is premultiplied just before its horizontal pass, so the source
    // is never copied whole.
    std::vector<std::array<Lane, 4>> middle(std::size_t(hs) * w);
    std::vector<std::array<Lane, 4>> row(ws);
    for (std::uint64_t y = 0; y < hs; ++y) {
        const std::uint8_t* pixels = canvas.data.data() + y * ws * 4;
        for (std::uint64_t x = 0; x < ws; ++x) {
            std::int64_t alpha = pixels[x * 4 + 3];
            row[x] = { Lane(pixels[x * 4] * alpha), Lane(pixels[x * 4 + 1] * alpha), Lane(pixels[x * 4 + 2] * alpha), Lane(alpha * 255) };
        }
        for (std::uint32_t x = 0; x < w; ++x) {
            std::array<Lane, 4> sum {};
            const Taps& taps = across[x];
            for (std::size_t k = 0; k < taps.weights.size(); ++k) {
                const std::array<Lane, 4>& p = row[taps.start + k];
                const Lane weight = static_cast<Lane>(taps.weights[k]);
                for (int c = 0; c < 4; ++c)
                    sum[c] += weight * p[c];
            }
            // Divides by the weight total 16384 with rounding. The table keeps negative and
            // oversized values, which are limited only when the final bytes are written.
            for (int c = 0; c < 4; ++c)
                sum[c] = (sum[c] + 8192) >> 14;
            middle[std::size_t(y) * w + x] = sum;
        }
    }
    std::vector<std::array<Lane, 4>> sums(w);
    for (std::uint32_t y = 0; y < h; ++y) {
        // Tap by tap over whole rows of the intermediate table (contiguous reads).
        const Taps& taps = down[y];
        std::fill(sums.begin(), sums.end(), std::array<Lane, 4> {});
        for (std::size_t k = 0; k < taps.weights.size(); ++k) {
            const Lane weight = static_cast<Lane>(taps.weights[k]);
            const std::array<Lane, 4>* source = middle.data() + std::size_t(taps.start + k) * w;
            for (std::uint32_t x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    sums[x][c] += weight * source[x][c];
        }
        std::uint8_t* target = out.data.data() + out.offset(0, y);
        for (std::uint32_t x = 0; x < w; ++x) {
            const Lane lanes[4] = { (sums[x][0] + 8192) >> 14, (sums[x][1] + 8192) >> 14,
                (sums[x][2] + 8192) >> 14, (sums[x][3] + 8192) >> 14 };
            write_unpremultiplied(lanes, target + x * 4);
        }
    }
}

} // namespace

Canvas resize(const Canvas& canvas, std::uint32_t width, std::uint32_t height, std::uint8_t method)
{
    const std::uint32_t w = clamped_side(width), h = clamped_side(height);
    const std::uint64_t ws = canvas.width, hs = canvas.height;
    Canvas out = Canvas::make(w, h);
    if (method == 0) {
        for (std::uint32_t y = 0; y < h; ++y) {
            // Picks the source row under the centre of the output row. From 4 rows to 2 it takes
            // rows 1 and 3, and since 2y + 1 is below 2h the index stays below hs.
            std::uint64_t sy = ((2 * std::uint64_t(y) + 1) * hs) / (2 * std::uint64_t(h));
            for (std::uint32_t x = 0; x < w; ++x) {
                std::uint64_t sx = ((2 * std::uint64_t(x) + 1) * ws) / (2 * std::uint64_t(w));
                std::copy_n(canvas.data.data() + canvas.offset(static_cast<std::uint32_t>(sx), static_cast<std::uint32_t>(sy)), 4,
                    out.data.data() + out.offset(x, y));
            }
        }
        return out;
    }
    // The kernels use the clamped sides, so the whole source is fitted into the canvas actually
    // made.
    const std::vector<Taps> across = kernel(canvas.width, w, method);
    const std::vector<Taps> down = kernel(canvas.height, h, method);
    // With no negative weight every sum stays below 16384 x 65025 < 2^31 (and the
    // intermediate values within 0..65025), so 32-bit lanes give the same integers.
    auto non_negative = [](const std::vector<Taps>& list) {
        return std::all_of(list.begin(), list.end(), [](const Taps& taps) {
            return std::all_of(taps.weights.begin(), taps.weights.end(), [](std::int64_t w) { return w >= 0 && w <= 16384; });
        });
    };
    // The weights decide, not the method: a cubic at unchanged size has only weights 0 and 16384
    // and can take the 32-bit path.
    if (non_negative(across) && non_negative(down))
        resample<std::int32_t>(canvas, out, across, down);
    else
        resample<std::int64_t>(canvas, out, across, down);
    return out;
}

} // namespace hv::raster::transform
