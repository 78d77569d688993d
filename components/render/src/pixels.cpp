#include <algorithm>

#include "hv/render/renderer.hpp"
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

// Euclidean division: the remainder is never negative.
i128 div_euclid(i128 n, i128 d)
{
    i128 q = n / d;
    if (n % d < 0)
        q += d > 0 ? -1 : 1;
    return q;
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

// Cover sampling of a large frame: the frame scaled to cover the node's bounds, the
// excess cut evenly on both sides, sampled bilinearly at positions in 1/256 of a frame
// pixel. Along the axis where the frame is relatively longer, only a window of
// `kept` frame pixels, centred, is spread over the bounds.
struct Cover {
    std::int64_t frame_width, frame_height;
    std::int64_t width, height;       // the bounds, at least 1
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
    }

    static std::int64_t position(std::int64_t i, std::int64_t kept, std::int64_t length, std::int64_t frame_length)
    {
        const std::int64_t p = (512 * i + 256) * kept / (2 * length) + ((frame_length - kept) / 2) * 256 - 128;
        return std::clamp<std::int64_t>(p, 0, (frame_length - 1) * 256);
    }
    std::int64_t x(std::int64_t u) const { return position(u, kept_columns, width, frame_width); }
    std::int64_t y(std::int64_t v) const { return position(v, kept_rows, height, frame_height); }

    // The bilinear blend of the four frame pixels around (x, y), each channel alone.
    Sample at(std::int64_t x, std::int64_t y) const
    {
        const std::int64_t x0 = x / 256, y0 = y / 256;
        const std::int64_t x1 = std::min(x0 + 1, frame_width - 1), y1 = std::min(y0 + 1, frame_height - 1);
        const std::uint32_t fx = std::uint32_t(x % 256), fy = std::uint32_t(y % 256);
        const std::uint8_t* top = pixels + std::size_t(y0 * frame_width) * 4;
        const std::uint8_t* bottom = pixels + std::size_t(y1 * frame_width) * 4;
        std::uint32_t out[4];
        for (int c = 0; c < 4; ++c) {
            const std::uint32_t upper = top[x0 * 4 + c] * (256 - fx) + top[x1 * 4 + c] * fx;
            const std::uint32_t lower = bottom[x0 * 4 + c] * (256 - fx) + bottom[x1 * 4 + c] * fx;
            out[c] = (upper * (256 - fy) + lower * fy + 32'768) / 65'536;
        }
        return { out[0], out[1], out[2], out[3] };
    }
};

} // namespace

void Renderer::paint_pixels(const scene::Node& node, Rect& rect, const Resources& resources)
{
    const scene::Transform& t = node.transform;
    const bool identity = t.a == 1024 && t.b == 0 && t.c == 0 && t.d == 1024 && t.tx == 0 && t.ty == 0;
    const i128 determinant = i128(t.a) * t.d - i128(t.b) * t.c;
    if (determinant == 0)
        return;
    const std::int64_t width = node.bounds.width, height = node.bounds.height;
    std::span<const Point> path_points;
    if (const auto* path = std::get_if<scene::Path>(&node.primitive.value)) {
        path_points = std::span(path->points).first(std::min(path->points.size(), max_path_points));
        if (identity) {
            std::int64_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;
            if (!path_points.empty()) {
                min_x = max_x = path_points[0].first;
                min_y = max_y = path_points[0].second;
            }
            for (const auto& [x, y] : path_points) {
                min_x = std::min<std::int64_t>(min_x, x);
                max_x = std::max<std::int64_t>(max_x, x);
                min_y = std::min<std::int64_t>(min_y, y);
                max_y = std::max<std::int64_t>(max_y, y);
            }
            const std::int64_t h = path->stroke_width / 2;
            const std::int64_t left = std::max<std::int64_t>(rect.x, node.bounds.x + min_x - h - 2);
            const std::int64_t right = std::min<std::int64_t>(rect.right(), node.bounds.x + max_x + h + 3);
            const std::int64_t top = std::max<std::int64_t>(rect.y, node.bounds.y + min_y - h - 2);
            const std::int64_t bottom = std::min<std::int64_t>(rect.bottom(), node.bounds.y + max_y + h + 3);
            if (left >= right || top >= bottom) {
                rect = Rect { rect.x, rect.y, 0, 0 };
                return;
            }
            rect = Rect { std::int32_t(left), std::int32_t(top), std::uint32_t(right - left), std::uint32_t(bottom - top) };
        }
    }

    // Frame writes go through byte pointers, which may alias anything; keep what the
    // loop reads in locals so it is not reloaded after every pixel.
    const std::uint32_t opacity = node.opacity;
    const bool rounded = node.rounded_clip.has_value();
    const Rect clip_rect = rounded ? node.rounded_clip->rect : Rect {};
    const std::uint32_t clip_radius = rounded ? node.rounded_clip->radius : 0;
    const Rect bounds = node.bounds;
    std::uint8_t* const frame = m_frame.data();
    const std::size_t frame_width = m_width;

    auto put = [&](std::int64_t x, std::int64_t y, const std::optional<Sample>& sample) __attribute__((always_inline)) {
        if (!sample)
            return;
        std::uint32_t k = 255;
        if (rounded)
            k = rounded_coverage(x - clip_rect.x, y - clip_rect.y, clip_rect.width, clip_rect.height, clip_radius);
        const std::uint32_t w = k * ((sample->alpha * opacity + 127) / 255);
        blend(frame + (std::size_t(y) * frame_width + std::size_t(x)) * 4, sample->r, sample->g, sample->b, w);
    };
    auto run = [&](auto&& colour_at) {
        if (identity) {
            // Pixels outside the bounds are skipped, so the loop runs over the overlap.
            const std::int64_t left = std::max<std::int64_t>(rect.x, bounds.x);
            const std::int64_t right = std::min(rect.right(), bounds.right());
            const std::int64_t top = std::max<std::int64_t>(rect.y, bounds.y);
            const std::int64_t bottom = std::min(rect.bottom(), bounds.bottom());
            for (std::int64_t y = top; y < bottom; ++y)
                for (std::int64_t x = left; x < right; ++x)
                    put(x, y, colour_at(x - bounds.x, y - bounds.y, x, y));
            return;
        }
        for (std::int64_t y = rect.y; y < rect.bottom(); ++y) {
            for (std::int64_t x = rect.x; x < rect.right(); ++x) {
                const i128 dx = x - i128(t.tx), dy = y - i128(t.ty);
                const i128 px = div_euclid(1024 * (i128(t.d) * dx - i128(t.c) * dy), determinant);
                const i128 py = div_euclid(1024 * (i128(t.a) * dy - i128(t.b) * dx), determinant);
                if (px < bounds.x || py < bounds.y || px >= bounds.right() || py >= bounds.bottom())
                    continue;
                put(x, y, colour_at(std::int64_t(px) - bounds.x, std::int64_t(py) - bounds.y, x, y));
            }
        }
    };

    const auto w32 = std::uint32_t(width), h32 = std::uint32_t(height);
    std::visit(
        [&](const auto& primitive) {
            using Kind = std::decay_t<decltype(primitive)>;
            if constexpr (std::is_same_v<Kind, scene::Box>) {
                const std::int64_t b = primitive.border_width;
                const scene::Color fill = primitive.fill;
                const std::optional<scene::Color> border = primitive.border;
                run([=](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) -> std::optional<Sample> {
                    const bool inner = u >= b && v >= b && u < width - b && v < height - b;
                    if (inner || !border)
                        return sample_of(fill, fill.alpha);
                    return sample_of(*border, border->alpha);
                });
            } else if constexpr (std::is_same_v<Kind, scene::RoundedBox>) {
                const std::int64_t e = std::min({ std::int64_t(primitive.border_width), width - width / 2, height - height / 2 });
                const auto inner_width = std::uint32_t(std::max<std::int64_t>(width - 2 * e, 0));
                const auto inner_height = std::uint32_t(std::max<std::int64_t>(height - 2 * e, 0));
                const auto inner_radius = std::uint32_t(std::max<std::int64_t>(std::int64_t(primitive.radius) - e, 0));
                const scene::Color& fill = primitive.fill;
                run([&](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) -> std::optional<Sample> {
                    const std::uint32_t c = rounded_coverage(u, v, w32, h32, primitive.radius);
                    if (c == 0)
                        return std::nullopt;
                    auto filled = [&] { return sample_of(fill, (fill.alpha * c + 127) / 255); };
                    if (!primitive.border || e == 0)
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
                });
            } else if constexpr (std::is_same_v<Kind, scene::UiText> || std::is_same_v<Kind, scene::UiTextBold>
                || std::is_same_v<Kind, scene::Text>) {
                if (resources.text_mask == nullptr)
                    return;
                run([&](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) {
                    return text_sample(primitive.color, resources.text_mask, u, v);
                });
            } else if constexpr (std::is_same_v<Kind, scene::Shadow>) {
                const Mask* mask = resources.shadow_mask;
                if (mask == nullptr)
                    return;
                const std::uint8_t* coverage = mask->coverage.data();
                const std::int64_t mask_width = mask->width, mask_height = mask->height;
                const scene::Color colour = primitive.color;
                run([=](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) -> std::optional<Sample> {
                    if (u >= mask_width || v >= mask_height)
                        return std::nullopt;
                    const std::uint32_t m = coverage[std::size_t(v * mask_width + u)];
                    return sample_of(colour, (m * colour.alpha + 127) / 255);
                });
            } else if constexpr (std::is_same_v<Kind, scene::Image>) {
                if (primitive.width == 0 || primitive.height == 0)
                    return;
                run([&](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) -> std::optional<Sample> {
                    const std::uint64_t sx = std::uint64_t(u) * primitive.width / std::uint64_t(width);
                    const std::uint64_t sy = std::uint64_t(v) * primitive.height / std::uint64_t(height);
                    const std::uint64_t at = (sy * primitive.width + sx) * 4;
                    if (at + 4 > primitive.rgba.size())
                        return std::nullopt;
                    const std::uint8_t* p = &primitive.rgba[at];
                    return Sample { p[0], p[1], p[2], p[3] };
                });
            } else if constexpr (std::is_same_v<Kind, scene::Path>) {
                const PathPainter painter { primitive, path_points };
                run([&](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) { return painter(u, v); });
            } else if constexpr (std::is_same_v<Kind, scene::Backdrop>) {
                const BackdropPatch* patch = resources.backdrop;
                if (patch == nullptr)
                    return;
                run([&](std::int64_t u, std::int64_t v, std::int64_t x, std::int64_t y) -> std::optional<Sample> {
                    const std::uint32_t c = rounded_coverage(u, v, w32, h32, primitive.radius);
                    if (x < patch->x || y < patch->y || x >= std::int64_t(patch->x) + patch->width
                        || y >= std::int64_t(patch->y) + patch->height)
                        return std::nullopt;
                    const std::uint8_t* p
                        = &patch->rgb[(std::size_t(y - patch->y) * patch->width + std::size_t(x - patch->x)) * 3];
                    return Sample { p[0], p[1], p[2], c };
                });
            } else if constexpr (std::is_same_v<Kind, scene::AssetImage> || std::is_same_v<Kind, scene::Symbol>) {
                const Frame* frame = resources.asset_frame;
                if (frame == nullptr)
                    return;
                const std::uint64_t fw = frame->width, fh = frame->height;
                const std::uint8_t* pixels = frame->pixels.data();
                auto nearest = [=](std::int64_t u, std::int64_t v) {
                    const std::uint64_t sx = std::uint64_t(u) * fw / std::uint64_t(width);
                    const std::uint64_t sy = std::uint64_t(v) * fh / std::uint64_t(height);
                    return pixels + (sy * fw + sx) * 4;
                };
                if constexpr (std::is_same_v<Kind, scene::Symbol>) {
                    // Only the frame's alpha counts: it tints the shape with the node's colour.
                    const scene::Color colour = primitive.color;
                    run([=](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) -> std::optional<Sample> {
                        return sample_of(colour, (nearest(u, v)[3] * colour.alpha + 127) / 255);
                    });
                } else if (fw <= max_nearest_side && fh <= max_nearest_side) {
                    run([=](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) -> std::optional<Sample> {
                        const std::uint8_t* p = nearest(u, v);
                        return Sample { p[0], p[1], p[2], p[3] };
                    });
                } else {
                    const Cover cover(*frame, width, height);
                    run([&](std::int64_t u, std::int64_t v, std::int64_t, std::int64_t) -> std::optional<Sample> {
                        return cover.at(cover.x(u), cover.y(v));
                    });
                }
            } else {
                static_assert(std::is_same_v<Kind, scene::Region>);
            }
        },
        node.primitive.value);
}

} // namespace hv::render
