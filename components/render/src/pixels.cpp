#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "hv/base/assert.hpp"
#include "hv/render/renderer.hpp"
#include "hv/scene/path_work.hpp"
#include "path_rows.hpp"
#include "pixel.hpp"

namespace hv::render {
namespace {

using Point = std::pair<std::int32_t, std::int32_t>;

// A primitive's colour and alpha at one node pixel.
struct Sample {
    std::uint32_t r = 0, g = 0, b = 0, alpha = 0;
};

Sample sample_of(const scene::Color& c, std::uint32_t alpha)
{
    return { c.red, c.green, c.blue, alpha };
}

// Even-odd test of the point (qx, qy) in eighths against the polygon through `points`
// (pixels), compared exactly.
bool inside_polygon(i128 qx, i128 qy, std::span<const Point> points)
{
    bool inside = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& p = points[i];
        const auto& r = points[(i + 1) % points.size()];
        const i128 px = i128(p.first) * 8, py = i128(p.second) * 8;
        const i128 rx = i128(r.first) * 8, ry = i128(r.second) * 8;
        if ((qy < py) == (qy < ry))
            continue;
        const i128 dy = ry - py;
        const i128 left = (qx - px) * dy, right = (rx - px) * (qy - py);
        if (dy > 0 ? left < right : left > right)
            inside = !inside;
    }
    return inside;
}

struct PathPainter {
    const scene::Path& path;
    std::span<const Point> points;

    bool stroke_active() const { return path.stroke && path.stroke_width > 0; }
    bool fill_active() const { return path.fill && path.closed; }

    std::optional<Sample> operator()(std::int64_t u, std::int64_t v) const
    {
        const i128 s = path.stroke_width;
        const i128 x = 8 * i128(u), y = 8 * i128(v);
        const bool stroke = stroke_active();
        const bool fill = fill_active();
        if (stroke && s > 1 && near_path(x, y, points, path.closed, 4 * s - 5))
            return sample_of(*path.stroke, path.stroke->alpha);
        const bool near = stroke && near_path(x, y, points, path.closed, 4 * s + 5);
        if (fill) {
            if (near || near_path(x, y, points, path.closed, 5))
                return supersample(x, y);
            if (points.size() >= 3 && inside_polygon(x, y, points))
                return sample_of(*path.fill, path.fill->alpha);
            return std::nullopt;
        }
        if (stroke && near)
            return supersample(x, y);
        return std::nullopt;
    }

    std::optional<Sample> supersample(i128 x, i128 y) const
    {
        static constexpr int offsets[4] = { -3, -1, 1, 3 };
        const i128 s = path.stroke_width;
        std::uint64_t sum_alpha = 0, sum_r = 0, sum_g = 0, sum_b = 0;
        for (int dy : offsets)
            for (int dx : offsets) {
                const scene::Color* colour = nullptr;
                if (stroke_active() && points.size() >= 2 && near_path(x + dx, y + dy, points, path.closed, 4 * s))
                    colour = &*path.stroke;
                else if (fill_active() && points.size() >= 3 && inside_polygon(x + dx, y + dy, points))
                    colour = &*path.fill;
                if (colour == nullptr)
                    continue;
                sum_alpha += colour->alpha;
                sum_r += std::uint64_t(colour->alpha) * colour->red;
                sum_g += std::uint64_t(colour->alpha) * colour->green;
                sum_b += std::uint64_t(colour->alpha) * colour->blue;
            }
        if (sum_alpha == 0)
            return std::nullopt;
        return Sample { std::uint32_t((sum_r + sum_alpha / 2) / sum_alpha), std::uint32_t((sum_g + sum_alpha / 2) / sum_alpha),
            std::uint32_t((sum_b + sum_alpha / 2) / sum_alpha), std::uint32_t((sum_alpha + 8) / 16) };
    }
};

std::optional<Sample> text_sample(const scene::Color& colour, const Mask* mask, std::int64_t u, std::int64_t v)
{
    if (mask == nullptr || u >= mask->width || v >= mask->height)
        return std::nullopt;
    const std::size_t index = std::size_t(v) * mask->width + std::size_t(u);
    const std::uint32_t m = mask->coverage[index];
    if (mask->color_layer.empty())
        return sample_of(colour, (colour.alpha * m + 127) / 255);
    const std::uint8_t* layer = &mask->color_layer[index * 4];
    const std::uint32_t q = ((colour.alpha * m + 127) / 255) * (255 - layer[3]);
    const std::uint32_t a = layer[3] + (q + 127) / 255;
    if (a == 0)
        return std::nullopt;
    auto channel = [&](std::uint32_t c, std::uint32_t l) { return std::min<std::uint32_t>(255, (c * q / 255 + a / 2 + 255 * l) / a); };
    return Sample { channel(colour.red, layer[0]), channel(colour.green, layer[1]), channel(colour.blue, layer[2]),
        std::min<std::uint32_t>(a, 255) };
}

// Frames up to this size on both sides were resampled to the node's size beforehand and
// are sampled nearest; larger ones (the wallpapers) are cover-sampled.
constexpr std::uint32_t max_nearest_side = 256;

// Blend weights at full clip coverage for each coverage value m of a shape tinted with
// a colour of alpha `alpha`: m scales the alpha, the node's opacity scales the result.
class TintWeights {
public:
    TintWeights(std::uint32_t alpha, std::uint32_t opacity)
    {
        for (std::uint32_t m = 0; m < 256; ++m)
            m_weights[m] = 255 * ((((m * alpha + 127) / 255) * opacity + 127) / 255);
    }
    std::uint32_t operator[](std::uint8_t m) const { return m_weights[m]; }

private:
    std::array<std::uint32_t, 256> m_weights;
};

// Where cover sampling reads along one axis: two neighbouring frame columns (the byte
// offset of the left one in a row) or rows, and the weight of the second in 1/256.
struct CoverColumn {
    std::uint32_t first, fraction;
};
struct CoverRow {
    std::int64_t first, second;
    std::uint16_t fraction;
};

// Two node columns side by side: where each reads its two neighbouring pixels in a
// frame row, and for each the weights of the left and the right pixel, each repeated
// over four lanes.
struct CoverColumns {
    std::uint32_t first[2];
    Lanes weights[2];
};

// Cover sampling of a large frame: the frame scaled to cover the node's bounds, the
// excess cut evenly on both sides, sampled bilinearly at positions in 1/256 of a frame
// pixel. Along the axis where the frame is relatively longer, only a window of
// `kept` frame pixels, centred, is spread over the bounds.
//
// Channels are blended in 16-bit lanes: a horizontal blend is at most 255 * 256, and
// the vertical blend is split into the high and low bytes of its inputs so that no
// lane ever exceeds 16 bits.
struct Cover {
    std::int64_t frame_width, frame_height;
    std::int64_t width, height; // the bounds, at least 1
    std::int64_t kept_columns, kept_rows;
    const std::uint8_t* pixels;

    Cover(const Frame& frame, std::int64_t bounds_width, std::int64_t bounds_height)
        : frame_width(frame.width)
        , frame_height(frame.height)
        , width(std::max<std::int64_t>(bounds_width, 1))
        , height(std::max<std::int64_t>(bounds_height, 1))
        , kept_columns(frame_width)
        , kept_rows(frame_height)
        , pixels(frame.pixels.data())
    {
        if (frame_width * height > frame_height * width)
            kept_columns = std::max<std::int64_t>(frame_height * width / height, 1);
        else
            kept_rows = std::max<std::int64_t>(frame_width * height / width, 1);
        // Sampling reads two neighbouring pixels at once. Only the wallpapers are large
        // enough to be cover-sampled, and all are wide.
        HV_ASSERT(frame_width >= 2, "cover-sampled frames are at least two pixels wide");
    }

    static std::int64_t position(std::int64_t i, std::int64_t kept, std::int64_t length, std::int64_t frame_length)
    {
        const std::int64_t p = (512 * i + 256) * kept / (2 * length) + ((frame_length - kept) / 2) * 256 - 128;
        return std::clamp<std::int64_t>(p, 0, (frame_length - 1) * 256);
    }

    // The last column has no right neighbour, but only a position clamped to it lands
    // there, with weight 0 for the neighbour: it is read as the right pixel of the pair
    // before it, with full weight.
    CoverColumn column(std::int64_t u) const
    {
        const std::int64_t x = position(u, kept_columns, width, frame_width);
        const std::int64_t x0 = x / 256;
        if (x0 + 1 < frame_width)
            return { std::uint32_t(x0 * 4), std::uint32_t(x % 256) };
        return { std::uint32_t((x0 - 1) * 4), 256 };
    }

    CoverRow row(std::int64_t v) const
    {
        const std::int64_t y = position(v, kept_rows, height, frame_height);
        const std::int64_t y0 = y / 256;
        return { y0, std::min(y0 + 1, frame_height - 1), std::uint16_t(y % 256) };
    }

    const std::uint8_t* line(std::int64_t frame_row) const { return pixels + std::size_t(frame_row * frame_width) * 4; }

    static CoverColumns pair(const CoverColumn& a, const CoverColumn& b)
    {
        auto weights = [](const CoverColumn& c) {
            const auto keep = std::uint16_t(256 - c.fraction), take = std::uint16_t(c.fraction);
            return Lanes { keep, keep, keep, keep, take, take, take, take };
        };
        return { { a.first, b.first }, { weights(a), weights(b) } };
    }

    // The horizontal blends of one frame row at two node columns.
    static Lanes across(const std::uint8_t* line, const CoverColumns& columns)
    {
        PixelPair a, b;
        std::memcpy(&a, line + columns.first[0], 8);
        std::memcpy(&b, line + columns.first[1], 8);
        const Lanes left = __builtin_convertvector(a, Lanes) * columns.weights[0];
        const Lanes right = __builtin_convertvector(b, Lanes) * columns.weights[1];
        return __builtin_shufflevector(left, right, 0, 1, 2, 3, 8, 9, 10, 11)
            + __builtin_shufflevector(left, right, 4, 5, 6, 7, 12, 13, 14, 15);
    }

    // The weights of the upper and lower row for a row fraction fy, in every lane.
    static std::pair<Lanes, Lanes> row_weights(std::uint16_t fy)
    {
        const auto gy = std::uint16_t(256 - fy);
        return { Lanes { gy, gy, gy, gy, gy, gy, gy, gy }, Lanes { fy, fy, fy, fy, fy, fy, fy, fy } };
    }

    // (upper * (256 - fy) + lower * fy + 32,768) / 65,536 in each lane, as the blend of
    // the high bytes plus the blend of the low bytes / 256.
    static PixelPair down(Lanes upper, Lanes lower, std::pair<Lanes, Lanes> weights)
    {
        const auto [keep, take] = weights;
        const Lanes high = (upper >> 8) * keep + (lower >> 8) * take;
        const Lanes low = (upper & 0xFF) * keep + (lower & 0xFF) * take;
        return __builtin_convertvector((high + (low >> 8) + 128) >> 8, PixelPair);
    }

    Sample at(std::int64_t u, std::int64_t v) const
    {
        const CoverColumn c = column(u);
        const CoverColumns both = pair(c, c);
        const CoverRow r = row(v);
        const PixelPair p = down(across(line(r.first), both), across(line(r.second), both), row_weights(r.fraction));
        return { p[0], p[1], p[2], p[3] };
    }
};

// Cover sampling of whole node rows over a fixed range of node columns: the frame
// columns of each node column are worked out once, and a frame row's horizontal blends
// are kept while the next node rows still read that frame row.
class CoverRows {
public:
    CoverRows(const Cover& cover, std::int64_t first_u, std::int64_t end_u)
        : m_cover(cover)
    {
        // Columns go in pairs; an odd last column is paired with itself.
        for (std::int64_t u = first_u; u < end_u; u += 2) {
            const CoverColumn a = cover.column(u);
            m_pairs.push_back(Cover::pair(a, u + 1 < end_u ? cover.column(u + 1) : a));
        }
        for (auto& slot : m_slots)
            slot.blends.resize(m_pairs.size());
    }

    // The horizontal blends, column pair by column pair, of the two frame rows that
    // `row` reads.
    std::pair<const Lanes*, const Lanes*> blends(const CoverRow& row)
    {
        return { blends(row.first, row.second), blends(row.second, row.first) };
    }

private:
    struct Slot {
        std::int64_t frame_row = -1;
        std::vector<Lanes> blends;
    };

    // The blends of `frame_row`, made in a slot that does not hold `keep`.
    const Lanes* blends(std::int64_t frame_row, std::int64_t keep)
    {
        for (const Slot& slot : m_slots)
            if (slot.frame_row == frame_row)
                return slot.blends.data();
        Slot& slot = m_slots[m_slots[0].frame_row == keep ? 1 : 0];
        slot.frame_row = frame_row;
        const std::uint8_t* line = m_cover.line(frame_row);
        for (std::size_t i = 0; i < m_pairs.size(); ++i)
            slot.blends[i] = Cover::across(line, m_pairs[i]);
        return slot.blends.data();
    }

    const Cover& m_cover;
    std::vector<CoverColumns> m_pairs;
    std::array<Slot, 2> m_slots;
};

// Blends the pixels [from, to) of a sampled pair whose first pixel is frame column x.
void blend_samples(std::uint8_t* row, std::int64_t x, std::int64_t from, std::int64_t to, PixelPair samples,
    const TintWeights& weights)
{
    std::uint8_t two[8];
    std::memcpy(two, &samples, 8);
    for (std::int64_t at = from; at < to; ++at) {
        const std::uint8_t* p = two + 4 * (at - x);
        blend(row + at * 4, p[0], p[1], p[2], weights[p[3]]);
    }
}

// Paints the frame columns [first, end) of one row of a cover-sampled node from the
// horizontal blends of its two frame rows, which start at frame column `column_zero`.
// Pairs of pixels that come out opaque at full opacity are copied whole; other pixels,
// and an odd first or last one, are blended. Every input is a plain value, so that the
// frame writes, which may alias anything, do not force reloads.
void paint_cover_run(std::uint8_t* row, std::int64_t first, std::int64_t end, std::int64_t column_zero,
    const Lanes* upper, const Lanes* lower, std::pair<Lanes, Lanes> row_weights, bool copy_opaque,
    const TintWeights& weights)
{
    std::int64_t x = first;
    if ((x - column_zero) % 2 != 0) {
        const auto i = std::size_t(x - 1 - column_zero) / 2;
        blend_samples(row, x - 1, x, x + 1, Cover::down(upper[i], lower[i], row_weights), weights);
        ++x;
    }
    // The two alpha bytes of a pair, as a mask of the pair read as one word.
    constexpr std::uint8_t alpha_bytes[8] = { 0, 0, 0, 255, 0, 0, 0, 255 };
    constexpr auto alphas = std::bit_cast<std::uint64_t>(alpha_bytes);
    const Lanes* up = upper + (x - column_zero) / 2;
    const Lanes* down = lower + (x - column_zero) / 2;
    for (std::uint8_t* pixel = row + x * 4; x + 2 <= end; x += 2, pixel += 8, ++up, ++down) {
        const PixelPair samples = Cover::down(*up, *down, row_weights);
        if (copy_opaque && (std::bit_cast<std::uint64_t>(samples) & alphas) == alphas)
            std::memcpy(pixel, &samples, 8);
        else
            blend_samples(row, x, x, x + 2, samples, weights);
    }
    if (x < end)
        blend_samples(row, x, x, x + 1, Cover::down(*up, *down, row_weights), weights);
}

} // namespace

void Renderer::paint_pixels(const scene::Node& node, Rect& rect, const Resources& resources)
{
    const scene::Transform& t = node.transform;
    // A pure translation paints as the identity does at the bounds it moves the node to.
    const std::optional<Rect> placed = translated_bounds(node);
    const bool identity = placed.has_value();
    const i128 determinant = i128(t.a) * t.d - i128(t.b) * t.c;
    if (determinant == 0)
        return;
    const std::int64_t width = node.bounds.width, height = node.bounds.height;
    std::span<const Point> path_points;
    if (const auto* path = std::get_if<scene::Path>(&node.primitive.value)) {
        path_points = path->points;
        // Under the identity transform a path paints only around its points. A path
        // whose work there passes the bound paints nothing: validation refuses such
        // scenes, so only unvalidated ones get here.
        const std::optional<Rect> area = scene::path_area(node, *path, rect);
        if (!area || scene::path_work(node, *path, *area) > scene::max_path_work) {
            rect = Rect { rect.x, rect.y, 0, 0 };
            return;
        }
        rect = *area;
    }

    // Frame writes go through byte pointers, which may alias anything; keep what the
    // loops read in locals so it is not reloaded after every pixel.
    const std::uint32_t opacity = node.opacity;
    const bool rounded = node.rounded_clip.has_value();
    const Rect clip_rect = rounded ? node.rounded_clip->rect : Rect {};
    const std::uint32_t clip_radius = rounded ? node.rounded_clip->radius : 0;
    const Rect bounds = placed ? *placed : node.bounds;
    const std::int64_t bounds_x = bounds.x;
    std::uint8_t* const frame = m_frame.data();
    const std::size_t frame_width = m_width;
    // Under the identity transform the pixels outside the bounds are skipped, so the
    // loops run over the overlap of these columns with the rectangle's rows.
    const std::int64_t first_column = std::max<std::int64_t>(rect.x, bounds.x);
    const std::int64_t end_column = std::min(rect.right(), bounds.right());

    auto put = [&](std::uint8_t* pixel, const std::optional<Sample>& sample, std::uint32_t k) __attribute__((always_inline)) {
        if (sample)
            blend(pixel, sample->r, sample->g, sample->b, k * ((sample->alpha * opacity + 127) / 255));
    };
    // Paints the node's pixels inside `rect`. `colour_at(u, v, x, y)` gives the sample
    // at node pixel (u, v), frame pixel (x, y). Under the identity transform the runs of
    // a row that the clip covers fully go to `full_run(row, y, first, end)` (row: the
    // frame row's first byte; frame columns first to end), which may paint them a run
    // at a time; only pixels in the rounded clip's corners take their coverage one by one.
    auto run = [&](auto&& colour_at, auto&& full_run) {
        if (!identity) {
            for (std::int64_t y = rect.y; y < rect.bottom(); ++y) {
                // The node point of frame pixel (x, y) is the floor of (1024 (d dx - c dy) / det,
                // 1024 (a dy - b dx) / det); along a row both numerators change by a fixed step.
                const i128 dx = rect.x - i128(t.tx), dy = y - i128(t.ty);
                EuclidSteps column(1024 * (i128(t.d) * dx - i128(t.c) * dy), 1024 * i128(t.d), determinant);
                EuclidSteps line(1024 * (i128(t.a) * dy - i128(t.b) * dx), -1024 * i128(t.b), determinant);
                for (std::int64_t x = rect.x; x < rect.right(); ++x, column.advance(), line.advance()) {
                    const i128 px = column.quotient(), py = line.quotient();
                    if (px < bounds.x || py < bounds.y || px >= bounds.right() || py >= bounds.bottom())
                        continue;
                    const std::uint32_t k = rounded
                        ? rounded_coverage(x - clip_rect.x, y - clip_rect.y, clip_rect.width, clip_rect.height, clip_radius)
                        : 255;
                    put(frame + (std::size_t(y) * frame_width + std::size_t(x)) * 4,
                        colour_at(std::int64_t(px) - bounds.x, std::int64_t(py) - bounds.y, x, y), k);
                }
            }
            return;
        }
        const std::int64_t top = std::max<std::int64_t>(rect.y, bounds.y);
        const std::int64_t bottom = std::min(rect.bottom(), bounds.bottom());
        if (first_column >= end_column)
            return;
        for (std::int64_t y = top; y < bottom; ++y) {
            std::uint8_t* row = frame + std::size_t(y) * frame_width * 4;
            if (!rounded) {
                full_run(row, y, first_column, end_column);
                continue;
            }
            // Rows and columns outside the rounded clip have coverage 0 and keep their pixels.
            const std::int64_t clip_y = y - clip_rect.y;
            if (clip_y < 0 || clip_y >= std::int64_t(clip_rect.height))
                continue;
            const std::int64_t first = std::max<std::int64_t>(first_column, clip_rect.x);
            const std::int64_t end = std::min(end_column, clip_rect.right());
            if (first >= end)
                continue;
            const auto [full_first, full_end] = full_columns(clip_y, clip_rect.width, clip_rect.height, clip_radius);
            const std::int64_t f0 = std::clamp(clip_rect.x + full_first, first, end);
            const std::int64_t f1 = std::clamp(clip_rect.x + full_end, f0, end);
            auto corner = [&](std::int64_t from, std::int64_t to) {
                for (std::int64_t x = from; x < to; ++x)
                    put(row + x * 4, colour_at(x - bounds_x, y - bounds.y, x, y),
                        rounded_coverage(x - clip_rect.x, clip_y, clip_rect.width, clip_rect.height, clip_radius));
            };
            corner(first, f0);
            if (f0 < f1)
                full_run(row, y, f0, f1);
            corner(f1, end);
        }
    };
    // A full run painted pixel by pixel, for kinds without a faster way.
    auto pixelwise = [&](auto& colour_at) {
        return [&](std::uint8_t* row, std::int64_t y, std::int64_t first, std::int64_t end) {
            for (std::int64_t x = first; x < end; ++x)
                put(row + x * 4, colour_at(x - bounds_x, y - bounds.y, x, y), 255);
        };
    };
    // A run of one colour at full coverage.
    auto solid = [&](std::uint8_t* row, std::int64_t first, std::int64_t end, SolidBlender& colour) {
        if (first < end)
            colour.run(row + first * 4, std::size_t(end - first));
    };

    const auto w32 = std::uint32_t(width), h32 = std::uint32_t(height);
    std::visit(
        [&](const auto& primitive) {
            using Kind = std::decay_t<decltype(primitive)>;
            if constexpr (std::is_same_v<Kind, scene::Box>) {
                const std::int64_t b = primitive.border_width;
                const scene::Color fill = primitive.fill;
                const std::optional<scene::Color> border = primitive.border;
                auto colour_at = [=](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) -> std::optional<Sample> {
                    const bool inner = u >= b && v >= b && u < width - b && v < height - b;
                    if (inner || !border)
                        return sample_of(fill, fill.alpha);
                    return sample_of(*border, border->alpha);
                };
                SolidBlender fill_run(fill, opacity), border_run(border.value_or(fill), opacity);
                // Rows are border, or border, fill and border again.
                run(colour_at, [&](std::uint8_t* row, std::int64_t y, std::int64_t first, std::int64_t end) {
                    const std::int64_t v = y - bounds.y;
                    if (!border) {
                        solid(row, first, end, fill_run);
                        return;
                    }
                    const std::int64_t inner_first = std::clamp(bounds_x + b, first, end);
                    const std::int64_t inner_end = std::clamp(bounds_x + width - b, first, end);
                    if (v < b || v >= height - b || inner_first >= inner_end) {
                        solid(row, first, end, border_run);
                        return;
                    }
                    solid(row, first, inner_first, border_run);
                    solid(row, inner_first, inner_end, fill_run);
                    solid(row, inner_end, end, border_run);
                });
            } else if constexpr (std::is_same_v<Kind, scene::RoundedBox>) {
                const std::int64_t e = std::min({ std::int64_t(primitive.border_width), width - width / 2, height - height / 2 });
                const auto inner_width = std::uint32_t(std::max<std::int64_t>(width - 2 * e, 0));
                const auto inner_height = std::uint32_t(std::max<std::int64_t>(height - 2 * e, 0));
                const auto inner_radius = std::uint32_t(std::max<std::int64_t>(std::int64_t(primitive.radius) - e, 0));
                const scene::Color& fill = primitive.fill;
                const bool bordered = primitive.border && e != 0;
                auto colour_at = [&](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) -> std::optional<Sample> {
                    const std::uint32_t c = rounded_coverage(u, v, w32, h32, primitive.radius);
                    if (c == 0)
                        return std::nullopt;
                    auto filled = [&] { return sample_of(fill, (fill.alpha * c + 127) / 255); };
                    if (!bordered)
                        return filled();
                    const scene::Color& border = *primitive.border;
                    const std::uint32_t c2 = rounded_coverage(u - e, v - e, inner_width, inner_height, inner_radius);
                    if (c2 == c)
                        return filled();
                    if (c2 == 0)
                        return sample_of(border, (border.alpha * c + 127) / 255);
                    const std::uint64_t f = c2, g = c > c2 ? c - c2 : 0;
                    const std::uint64_t total = fill.alpha * f + border.alpha * g;
                    if (total == 0)
                        return std::nullopt;
                    auto mix = [&](std::uint64_t fc, std::uint64_t bc) {
                        return std::uint32_t((f * fill.alpha * fc + g * border.alpha * bc + total / 2) / total);
                    };
                    return Sample { mix(fill.red, border.red), mix(fill.green, border.green), mix(fill.blue, border.blue),
                        std::uint32_t((total + 127) / 255) };
                };
                auto pixels = pixelwise(colour_at);
                SolidBlender fill_run(fill, opacity), border_run(primitive.border.value_or(fill), opacity);
                // Where the outer shape covers fully, a row is the fill colour, or border,
                // fill and border where it crosses the inner shape; the rest is sampled.
                run(colour_at, [&](std::uint8_t* row, std::int64_t y, std::int64_t first, std::int64_t end) {
                    const std::int64_t v = y - bounds.y;
                    const auto [full_first, full_end] = full_columns(v, w32, h32, primitive.radius);
                    const std::int64_t f0 = std::clamp(bounds_x + full_first, first, end);
                    const std::int64_t f1 = std::clamp(bounds_x + full_end, f0, end);
                    pixels(row, y, first, f0);
                    pixels(row, y, f1, end);
                    if (!bordered) {
                        solid(row, f0, f1, fill_run);
                        return;
                    }
                    const std::int64_t inner_v = v - e;
                    if (inner_v < 0 || inner_v >= std::int64_t(inner_height)) {
                        solid(row, f0, f1, border_run);
                        return;
                    }
                    const auto [inner_first, inner_end] = full_columns(inner_v, inner_width, inner_height, inner_radius);
                    const std::int64_t inner_left = bounds_x + e;
                    const std::int64_t stops[4] = { std::clamp(inner_left, f0, f1), std::clamp(inner_left + inner_first, f0, f1),
                        std::clamp(inner_left + inner_end, f0, f1), std::clamp(inner_left + std::int64_t(inner_width), f0, f1) };
                    solid(row, f0, stops[0], border_run);
                    pixels(row, y, stops[0], stops[1]);
                    solid(row, stops[1], stops[2], fill_run);
                    pixels(row, y, stops[2], stops[3]);
                    solid(row, stops[3], f1, border_run);
                });
            } else if constexpr (std::is_same_v<Kind, scene::UiText> || std::is_same_v<Kind, scene::UiTextBold>
                || std::is_same_v<Kind, scene::Text>) {
                if (resources.text_mask == nullptr)
                    return;
                auto colour_at = [&](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) {
                    return text_sample(primitive.color, resources.text_mask, u, v);
                };
                run(colour_at, pixelwise(colour_at));
            } else if constexpr (std::is_same_v<Kind, scene::Shadow>) {
                const Mask* mask = resources.shadow_mask;
                if (mask == nullptr)
                    return;
                const std::uint8_t* coverage = mask->coverage.data();
                const std::int64_t mask_width = mask->width, mask_height = mask->height;
                const scene::Color colour = primitive.color;
                auto colour_at = [=](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) -> std::optional<Sample> {
                    if (u >= mask_width || v >= mask_height)
                        return std::nullopt;
                    const std::uint32_t m = coverage[std::size_t(v * mask_width + u)];
                    return sample_of(colour, (m * colour.alpha + 127) / 255);
                };
                const TintWeights weights(colour.alpha, opacity);
                run(colour_at, [&](std::uint8_t* row, std::int64_t y, std::int64_t first, std::int64_t end) {
                    const std::int64_t v = y - bounds.y;
                    if (v >= mask_height)
                        return;
                    const std::uint8_t* line = coverage + std::size_t(v * mask_width);
                    end = std::min(end, bounds_x + mask_width);
                    // Runs of one coverage, such as the shape's solid middle, blend a run
                    // at a time; the blurred edges pixel by pixel.
                    for (std::int64_t x = first; x < end;) {
                        const std::uint8_t m = line[x - bounds_x];
                        std::int64_t stop = x + 1;
                        while (stop < end && line[stop - bounds_x] == m)
                            ++stop;
                        if (stop - x >= 4) {
                            SolidBlender::weighted(colour, weights[m]).run(row + x * 4, std::size_t(stop - x));
                        } else {
                            for (; x < stop; ++x)
                                blend(row + x * 4, colour.red, colour.green, colour.blue, weights[m]);
                        }
                        x = stop;
                    }
                });
            } else if constexpr (std::is_same_v<Kind, scene::Image>) {
                if (primitive.width == 0 || primitive.height == 0)
                    return;
                auto colour_at = [&](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) -> std::optional<Sample> {
                    const std::uint64_t sx = std::uint64_t(u) * primitive.width / std::uint64_t(width);
                    const std::uint64_t sy = std::uint64_t(v) * primitive.height / std::uint64_t(height);
                    const std::uint64_t at = (sy * primitive.width + sx) * 4;
                    if (at + 4 > primitive.rgba.size())
                        return std::nullopt;
                    const std::uint8_t* p = &primitive.rgba[at];
                    return Sample { p[0], p[1], p[2], p[3] };
                };
                run(colour_at, pixelwise(colour_at));
            } else if constexpr (std::is_same_v<Kind, scene::Path>) {
                if (!PathRows::narrow(primitive)) {
                    // Points too far out for narrow integers: the wide per-pixel rule.
                    const PathPainter painter { primitive, path_points };
                    auto colour_at = [&](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) { return painter(u, v); };
                    run(colour_at, pixelwise(colour_at));
                    return;
                }
                // Node columns the rows are asked about: those of the rectangle under the
                // identity transform, any column of the bounds otherwise.
                const std::int64_t first_u = identity ? first_column - bounds_x : 0;
                const std::int64_t last_u = identity ? end_column - 1 - bounds_x : width - 1;
                // The segments come prepared with the node's resources when it is painted
                // in several parts.
                std::optional<PathShape> own;
                const PathShape* shape = resources.path;
                if (shape == nullptr)
                    shape = &own.emplace(primitive);
                PathRows rows(*shape, first_u, last_u, identity ? PathRows::RowOrder::Ascending : PathRows::RowOrder::Any);
                auto convert = [](const PathSample& p) -> std::optional<Sample> {
                    if (!p.some)
                        return std::nullopt;
                    return Sample { p.r, p.g, p.b, p.alpha };
                };
                auto colour_at = [&](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) -> std::optional<Sample> {
                    if (!rows.reaches(u, v))
                        return std::nullopt;
                    rows.prepare(v);
                    switch (rows.classify(u)) {
                    case PathRows::Class::Nothing: return std::nullopt;
                    case PathRows::Class::Fill: return convert(rows.fill_colour());
                    case PathRows::Class::Stroke: return convert(rows.stroke_colour());
                    case PathRows::Class::Sampled: return convert(rows.sample(u));
                    }
                    return std::nullopt;
                };
                if (!identity) {
                    run(colour_at, pixelwise(colour_at));
                    return;
                }
                // Whole rows: the classes of the row's columns, then runs of one colour
                // blended a run at a time and edge pixels sampled one by one.
                std::vector<PathRows::Class> classes(std::size_t(std::max<std::int64_t>(last_u - first_u + 1, 0)));
                std::int64_t classified = std::numeric_limits<std::int64_t>::min();
                SolidBlender fill_run(primitive.fill.value_or(scene::Color {}), opacity);
                SolidBlender stroke_run(primitive.stroke.value_or(scene::Color {}), opacity);
                run(colour_at, [&](std::uint8_t* row, std::int64_t y, std::int64_t first, std::int64_t end) {
                    const std::int64_t v = y - bounds.y;
                    if (!rows.reaches_row(v))
                        return;
                    rows.prepare(v);
                    if (classified != v) {
                        rows.classify_row(classes);
                        classified = v;
                    }
                    const std::int64_t column_zero = first_u + bounds_x; // frame column of classes[0]
                    auto at = [&](std::int64_t x) { return classes[std::size_t(x - column_zero)]; };
                    for (std::int64_t x = first; x < end;) {
                        const PathRows::Class c = at(x);
                        std::int64_t stop = x + 1;
                        while (stop < end && at(stop) == c)
                            ++stop;
                        switch (c) {
                        case PathRows::Class::Nothing: break;
                        case PathRows::Class::Fill: solid(row, x, stop, fill_run); break;
                        case PathRows::Class::Stroke: solid(row, x, stop, stroke_run); break;
                        case PathRows::Class::Sampled:
                            for (std::int64_t k = x; k < stop; ++k)
                                put(row + k * 4, convert(rows.sample(k - bounds_x)), 255);
                            break;
                        }
                        x = stop;
                    }
                });
            } else if constexpr (std::is_same_v<Kind, scene::Backdrop>) {
                const BackdropPatch* patch = resources.backdrop;
                if (patch == nullptr)
                    return;
                const std::int64_t patch_right = std::int64_t(patch->x) + patch->width;
                const std::int64_t patch_bottom = std::int64_t(patch->y) + patch->height;
                auto colour_at = [&](std::int64_t u, std::int64_t v, std::int64_t x, std::int64_t y) -> std::optional<Sample> {
                    const std::uint32_t c = rounded_coverage(u, v, w32, h32, primitive.radius);
                    if (x < patch->x || y < patch->y || x >= patch_right || y >= patch_bottom)
                        return std::nullopt;
                    const std::uint8_t* p
                        = &patch->rgb[(std::size_t(y - patch->y) * patch->width + std::size_t(x - patch->x)) * 3];
                    return Sample { p[0], p[1], p[2], c };
                };
                auto pixels = pixelwise(colour_at);
                // Where the rounded shape covers fully, the patch is copied at the opacity.
                const std::uint32_t full_weight = 255 * ((255 * opacity + 127) / 255);
                run(colour_at, [&](std::uint8_t* row, std::int64_t y, std::int64_t first, std::int64_t end) {
                    const auto [full_first, full_end] = full_columns(y - bounds.y, w32, h32, primitive.radius);
                    const std::int64_t f0 = std::clamp(bounds_x + full_first, first, end);
                    const std::int64_t f1 = std::clamp(bounds_x + full_end, f0, end);
                    pixels(row, y, first, f0);
                    pixels(row, y, f1, end);
                    if (y < patch->y || y >= patch_bottom)
                        return;
                    const std::uint8_t* line = patch->rgb.data() + std::size_t(y - patch->y) * patch->width * 3;
                    const std::int64_t from = std::max<std::int64_t>(f0, patch->x), to = std::min(f1, patch_right);
                    if (full_weight >= 64'898) {
                        // Weights this high make `blend` write the colour, opaque.
                        const std::uint8_t* p = line + std::size_t(from - patch->x) * 3;
                        for (std::uint8_t* pixel = row + from * 4; pixel < row + to * 4; pixel += 4, p += 3) {
                            pixel[0] = p[0];
                            pixel[1] = p[1];
                            pixel[2] = p[2];
                            pixel[3] = 255;
                        }
                        return;
                    }
                    for (std::int64_t x = from; x < to; ++x) {
                        const std::uint8_t* p = line + std::size_t(x - patch->x) * 3;
                        blend(row + x * 4, p[0], p[1], p[2], full_weight);
                    }
                });
            } else if constexpr (std::is_same_v<Kind, scene::AssetImage> || std::is_same_v<Kind, scene::Symbol>) {
                const Frame* asset = resources.asset_frame;
                if (asset == nullptr)
                    return;
                const std::uint64_t fw = asset->width, fh = asset->height;
                const std::uint8_t* pixels = asset->pixels.data();
                auto nearest = [=](std::int64_t u, std::int64_t v) {
                    const std::uint64_t sx = std::uint64_t(u) * fw / std::uint64_t(width);
                    const std::uint64_t sy = std::uint64_t(v) * fh / std::uint64_t(height);
                    return pixels + (sy * fw + sx) * 4;
                };
                // A row of nearest samples: frames resampled to the node's size are read
                // one to one; others step through their columns.
                auto nearest_run = [&](std::int64_t y, std::int64_t first, std::int64_t end, auto&& paint) {
                    const std::uint8_t* line = nearest(0, y - bounds.y);
                    if (fw == std::uint64_t(width)) {
                        for (std::int64_t x = first; x < end; ++x)
                            paint(x, line + std::size_t(x - bounds_x) * 4);
                        return;
                    }
                    for (std::int64_t x = first; x < end; ++x)
                        paint(x, line + std::uint64_t(x - bounds_x) * fw / std::uint64_t(width) * 4);
                };
                if constexpr (std::is_same_v<Kind, scene::Symbol>) {
                    // Only the frame's alpha counts: it tints the shape with the node's colour.
                    const scene::Color colour = primitive.color;
                    auto colour_at = [=](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) -> std::optional<Sample> {
                        return sample_of(colour, (nearest(u, v)[3] * colour.alpha + 127) / 255);
                    };
                    const TintWeights weights(colour.alpha, opacity);
                    run(colour_at, [&](std::uint8_t* row, std::int64_t y, std::int64_t first, std::int64_t end) {
                        nearest_run(y, first, end, [&](std::int64_t x, const std::uint8_t* p) {
                            blend(row + x * 4, colour.red, colour.green, colour.blue, weights[p[3]]);
                        });
                    });
                } else if (fw <= max_nearest_side && fh <= max_nearest_side) {
                    auto colour_at = [=](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) -> std::optional<Sample> {
                        const std::uint8_t* p = nearest(u, v);
                        return Sample { p[0], p[1], p[2], p[3] };
                    };
                    const TintWeights weights(255, opacity);
                    run(colour_at, [&](std::uint8_t* row, std::int64_t y, std::int64_t first, std::int64_t end) {
                        nearest_run(y, first, end, [&](std::int64_t x, const std::uint8_t* p) {
                            blend(row + x * 4, p[0], p[1], p[2], weights[p[3]]);
                        });
                    });
                } else {
                    const Cover cover(*asset, width, height);
                    auto colour_at = [&](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) -> std::optional<Sample> {
                        return cover.at(u, v);
                    };
                    if (!identity) {
                        run(colour_at, pixelwise(colour_at));
                        return;
                    }
                    CoverRows rows(cover, first_column - bounds_x, end_column - bounds_x);
                    const TintWeights weights(255, opacity);
                    run(colour_at, [&](std::uint8_t* row, std::int64_t y, std::int64_t first, std::int64_t end) {
                        const CoverRow line = cover.row(y - bounds.y);
                        const auto [upper, lower] = rows.blends(line);
                        paint_cover_run(row, first, end, first_column, upper, lower, Cover::row_weights(line.fraction),
                            opacity == 255, weights);
                    });
                }
            } else {
                static_assert(std::is_same_v<Kind, scene::Region>);
            }
        },
        node.primitive.value);
}

} // namespace hv::render
