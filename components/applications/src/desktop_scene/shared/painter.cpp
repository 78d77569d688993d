#include "hv/applications/desktop_scene/shared/painter.hpp"

#include <algorithm>
#include <ranges>

#include <fmt/format.h>

#include "desktop_scene/shared/saturate.hpp"
#include "hv/text/metrics/measure.hpp"

namespace hv::applications::desktop_scene::shared {

namespace {

// A band count above which only bands on the canvas are drawn.
constexpr std::uint64_t min_gradient_bands_kept = 4096;

// Where a polyline's node stands and how its points become relative to it.
struct Placed {
    scene::Rect bounds;
    std::vector<Point> points;
};

// The box of the points grown by `margin` on every side, and the points relative to it.
Placed place(std::vector<Point> points, std::int64_t margin)
{
    auto [min_x, max_x] = std::ranges::minmax(points | std::views::transform(&Point::first));
    auto [min_y, max_y] = std::ranges::minmax(points | std::views::transform(&Point::second));
    auto ox = saturate_i32(std::int64_t(min_x) - margin);
    auto oy = saturate_i32(std::int64_t(min_y) - margin);
    for (auto& [x, y] : points) {
        x = saturate_i32(std::int64_t(x) - ox);
        y = saturate_i32(std::int64_t(y) - oy);
    }
    auto width = std::max<std::int64_t>(saturate_i32(std::int64_t(max_x) + margin) - std::int64_t(ox), 1);
    auto height = std::max<std::int64_t>(saturate_i32(std::int64_t(max_y) + margin) - std::int64_t(oy), 1);
    return Placed { scene::Rect { ox, oy, saturate_u32(width), saturate_u32(height) }, std::move(points) };
}

} // namespace

std::int64_t arc_sine(std::int64_t degrees)
{
    auto m = ((degrees % 360) + 360) % 360;
    auto o = m <= 180 ? m : m - 180;
    std::uint32_t p = static_cast<std::uint32_t>(o * (180 - o));
    std::int64_t s = std::uint32_t(p * 4096u / (40500u - p));
    return m <= 180 ? s : -s;
}

void Painter::node(const scene::Rect& bounds, scene::Primitive primitive, std::optional<Target> target)
{
    scene::Node node;
    node.id = next_id++;
    node.bounds = bounds;
    node.primitive = std::move(primitive);
    node.z = z;
    if (target) {
        node.interaction = std::move(target->id);
        node.semantic = scene::Semantic { "button", std::move(target->label), std::nullopt, false, true };
    }
    scene.nodes.push_back(std::move(node));
}

std::uint32_t Painter::label(std::int32_t x, std::int32_t y, std::uint32_t max_width, std::string_view text,
    std::uint16_t size, scene::Color color, text::Style style, Align align)
{
    // 1. and 2. The text shortened to the width, and the width it takes.
    auto shown = text::metrics::ellipsize(scene.typeface, style, text, size, max_width);
    auto used = std::min(max_width, text::metrics::text_width(scene.typeface, style, shown, size));

    // 3. The shift of its alignment.
    std::uint32_t shift = 0;
    if (align == Align::Center)
        shift = (max_width - used) / 2;
    else if (align != Align::Left)
        shift = max_width - used;

    // 4. One text node.
    scene::UiText content { std::move(shown), color, size, style.italic, text::Lang::none, std::nullopt };
    scene::Rect bounds { saturate_i32(std::int64_t(x) + shift), y, saturate_u32(std::int64_t(used) + 2),
        std::uint32_t(size) + size / 2 + 2 };
    if (style.bold)
        node(bounds, scene::Primitive { scene::UiTextBold { std::move(content) } });
    else
        node(bounds, scene::Primitive { std::move(content) });
    return used;
}

std::uint32_t Painter::paragraph(std::int32_t x, std::int32_t y, std::uint32_t width, std::string_view text,
    std::uint16_t size, scene::Color color)
{
    // 1. and 2. The lines of the wrapped text, each size plus a quarter of it high.
    std::uint64_t lines = text::metrics::wrap(scene.typeface, text::Style {}, text, size, width).size();
    std::uint64_t line_height = size + (size + 3) / 4;
    auto height = saturate_u32(lines * line_height);

    // 3. One node holding the whole text; the renderer wraps it.
    scene::UiText content { std::string(text), color, size, false, text::Lang::none, std::nullopt };
    node(scene::Rect { x, y, width, saturate_u32(std::int64_t(height) + size / 2) }, scene::Primitive { std::move(content) });
    return height;
}

void Painter::line(std::vector<Point> points, scene::Color color, std::uint16_t width)
{
    if (points.empty())
        return;
    auto placed = place(std::move(points), std::int64_t(width) + 2);
    node(placed.bounds, scene::Primitive { scene::Path { std::move(placed.points), std::nullopt, color, width, false } });
}

void Painter::path(std::vector<Point> points, scene::Color fill)
{
    if (points.empty())
        return;
    auto placed = place(std::move(points), 2);
    node(placed.bounds, scene::Primitive { scene::Path { std::move(placed.points), fill, std::nullopt, 0, true } });
}

void Painter::ring(std::int32_t cx, std::int32_t cy, std::uint32_t r, std::uint32_t border_width, scene::Color color)
{
    scene::Rect bounds { saturate_i32(std::int64_t(cx) - r), saturate_i32(std::int64_t(cy) - r),
        saturate_u32(std::int64_t(r) * 2), saturate_u32(std::int64_t(r) * 2) };
    node(bounds, scene::Primitive { scene::RoundedBox { scene::Color {}, color, border_width, r } });
}

void Painter::symbol(std::string_view name, std::int32_t x, std::int32_t y, std::uint32_t size, scene::Color color)
{
    node(scene::Rect { x, y, size, size }, scene::Primitive { scene::Symbol { fmt::format("symbol/{}", name), color } });
}

void Painter::platform_icon(const scene::Rect& rect, std::string_view platform, std::string_view app,
    std::string target, std::string label)
{
    node(rect, scene::Primitive { scene::AssetImage { fmt::format("icon/{}/{}", platform, app) } });
    node(rect, scene::Primitive { scene::Region {} }, Target { std::move(target), std::move(label) });
}

void Painter::disabled(std::string_view label)
{
    if (scene.nodes.empty())
        return;
    auto& last = scene.nodes.back();
    last.interaction.reset();
    last.semantic = scene::Semantic { "button", std::string(label), std::nullopt, true, false };
}

void Painter::gradient(const scene::Rect& rect, scene::Color start, scene::Color end, std::uint32_t bands)
{
    // 1. The number of bands: at most one per row.
    std::uint64_t h = rect.height;
    std::uint64_t n = bands == 0 ? 1 : std::min<std::uint64_t>(bands, std::max<std::uint64_t>(h, 1));

    // The bands to draw: all of them, or past the limit those over the canvas's rows.
    // Band i covers the rows from floor(i * h / n), so row r lies in band
    // ceil((r + 1) * n / h) - 1 (each band is at least one row when n > 1).
    std::uint64_t first = 0;
    std::uint64_t last = n; // one past
    if (n > std::max<std::uint64_t>(scene.height, min_gradient_bands_kept)) {
        auto band_of = [&](std::uint64_t row) {
            return static_cast<std::uint64_t>(((unsigned __int128)(row + 1) * n + h - 1) / h - 1);
        };
        std::int64_t low = std::max<std::int64_t>(0, -std::int64_t(rect.y));
        std::int64_t high = std::min<std::int64_t>(std::int64_t(h), std::int64_t(scene.height) - rect.y);
        if (low >= high)
            return;
        first = band_of(std::uint64_t(low));
        last = band_of(std::uint64_t(high - 1)) + 1;
    }

    // 2. to 4. Each band's rows, its colour between the two ends, and its box.
    // A single band has the start colour.
    auto channel = [&](std::uint8_t from, std::uint8_t to, std::uint64_t i) {
        std::int64_t steps = std::int64_t(n) - 1;
        if (steps == 0)
            return from;
        return static_cast<std::uint8_t>((std::int64_t(from) * steps + (std::int64_t(to) - from) * std::int64_t(i))
            / std::max<std::int64_t>(steps, 1));
    };
    auto row = [&](std::uint64_t i) { return static_cast<std::int64_t>((unsigned __int128)i * h / n); };
    for (auto i = first; i < last; ++i) {
        auto top = row(i);
        auto bottom = row(i + 1);
        scene::Color fill { channel(start.red, end.red, i), channel(start.green, end.green, i),
            channel(start.blue, end.blue, i), channel(start.alpha, end.alpha, i) };
        node(scene::Rect { rect.x, saturate_i32(std::int64_t(rect.y) + top),
                 rect.width, saturate_u32(bottom - top) },
            scene::Primitive { scene::RoundedBox { fill, std::nullopt, 0, 0 } });
    }
}

void Painter::thumbnail(const scene::Scene& source, const scene::Rect& rect, std::uint32_t radius)
{
    // 1. One scale for both axes, from the widths.
    __int128 scale = std::uint64_t(rect.width) * 1024 / std::max<std::uint32_t>(source.width, 1);
    auto scaled = [&](std::int64_t value) { return value * scale / 1024; };

    // 4. The source's nodes in stacking order. The list may be this painter's own: room
    // is made first, so the references stay valid while copies are appended.
    std::vector<const scene::Node*> order;
    order.reserve(source.nodes.size());
    for (const auto& node : source.nodes)
        order.push_back(&node);
    std::ranges::stable_sort(order, [](const scene::Node* a, const scene::Node* b) {
        return std::pair(a->z, a->id) < std::pair(b->z, b->id);
    });
    auto background = source.background;
    scene.nodes.reserve(scene.nodes.size() + 1 + order.size());

    // 2. and 3. The background.
    auto mark = scene.nodes.size();
    node(rect, scene::Primitive { scene::RoundedBox { background, std::nullopt, 0, 0 } });

    // 5. to 7. A scaled, inert copy of each node, clipped to the rectangle.
    for (const auto* original : order) {
        auto id = next_id++;
        auto clip = rect;
        if (original->clip) {
            const auto& q = *original->clip;
            __int128 left = scaled(q.x) + rect.x;
            __int128 top = scaled(q.y) + rect.y;
            __int128 right = std::min<__int128>(left + scaled(q.width), rect.right());
            __int128 bottom = std::min<__int128>(top + scaled(q.height), rect.bottom());
            left = std::max<__int128>(left, rect.x);
            top = std::max<__int128>(top, rect.y);
            if (right <= left || bottom <= top)
                continue;
            clip = scene::Rect { std::int32_t(left), std::int32_t(top), std::uint32_t(right - left), std::uint32_t(bottom - top) };
        }
        scene::Node copy = *original;
        copy.id = id;
        copy.z = z;
        auto& t = copy.transform;
        t = scene::Transform { saturate_i32(scaled(t.a)), saturate_i32(scaled(t.b)), saturate_i32(scaled(t.c)),
            saturate_i32(scaled(t.d)), saturate_i32(scaled(t.tx) + rect.x), saturate_i32(scaled(t.ty) + rect.y) };
        copy.clip = clip;
        copy.semantic.reset();
        copy.interaction.reset();
        scene.nodes.push_back(std::move(copy));
    }

    // 8. Round corners for everything this call appended.
    if (radius != 0) {
        for (auto i = mark; i < scene.nodes.size(); ++i)
            scene.nodes[i].rounded_clip = scene::RoundedClip { rect, radius };
    }
}

std::vector<Point> arc_points(std::int32_t cx, std::int32_t cy, std::uint32_t radius, std::int32_t start,
    std::int32_t end, std::int32_t step)
{
    // 1. The angles: start in steps while below end, then end itself.
    std::vector<std::int64_t> angles;
    std::int64_t s = std::max(step, 1);
    for (std::int64_t a = start; a < end && angles.size() + 1 < max_arc_points; a += s)
        angles.push_back(a);
    angles.push_back(end);

    // 2. and 3. Each angle's point; halves round up.
    std::vector<Point> points;
    points.reserve(angles.size());
    for (auto a : angles) {
        std::int64_t x = (std::int64_t(radius) * arc_sine(a) + 512) >> 10;
        std::int64_t y = (std::int64_t(radius) * arc_sine(a + 90) + 512) >> 10;
        points.emplace_back(saturate_i32(std::int64_t(cx) + x), saturate_i32(std::int64_t(cy) - y));
    }
    return points;
}

} // namespace hv::applications::desktop_scene::shared
