// Painter::pane and Painter::end_pane: scrollable regions of a drawing.
#include "hv/applications/desktop_scene/shared/painter.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "desktop_scene/shared/saturate.hpp"

namespace hv::applications::desktop_scene::shared {

namespace {

constexpr std::int64_t max_edge = scene::max_coordinate;

// Extra room after the last item of content that overflows its pane.
constexpr std::int64_t trailing_room = 12;

// Panes narrower or lower than this get no scroll bar.
constexpr std::uint32_t min_bar_pane = 24;

struct BarLook {
    std::uint32_t thickness;
    scene::Color color;
};

// The scroll bar of a desktop look.
BarLook bar_look(DesktopTheme theme)
{
    switch (theme) {
    case DesktopTheme::windows: return { 6, { 110, 110, 110, 170 } };
    case DesktopTheme::ubuntu: return { 6, { 100, 100, 100, 150 } };
    default: return { 7, { 96, 96, 100, 150 } };
    }
}

// Whether two rectangles overlap with some area on both axes.
bool overlaps(const scene::Rect& a, const scene::Rect& b)
{
    return a.x < b.right() && a.right() > b.x && a.y < b.bottom() && a.bottom() > b.y;
}

// The rectangle moved by `shift` along one axis.
void move(scene::Rect& rect, bool horizontal, std::int64_t shift)
{
    auto& at = horizontal ? rect.x : rect.y;
    at = saturate_i32(std::int64_t(at) + shift);
}

} // namespace

scroll::Pane Painter::pane(std::string_view name, const scene::Rect& rect) const
{
    std::int32_t offset = 0;
    if (auto found = scroll.offsets.find(std::string(name)); found != scroll.offsets.end())
        offset = std::max(found->second, 0);
    return scroll::Pane { std::string(name), std::nullopt, 0, rect, scene.nodes.size(), scene.scrolls.size(), offset, false };
}

scene::ScrollArea Painter::end_pane(scroll::Pane pane, std::optional<std::uint32_t> extent)
{
    const auto& r = pane.rect;
    bool horizontal = pane.horizontal;
    // A pane closed out of order may find fewer nodes than it started with.
    auto first_node = std::min(pane.first_node, scene.nodes.size());
    auto first_scroll = std::min(pane.first_scroll, scene.scrolls.size());

    // 1. The viewport's length and origin along the axis.
    std::int64_t length = horizontal ? r.width : r.height;
    std::int64_t origin = horizontal ? r.x : r.y;
    std::int64_t requested = pane.offset;

    // 2. The content's extent: given, or from the far edge of the pane's nodes.
    std::int64_t e = 0;
    if (extent) {
        e = *extent;
    } else if (first_node < scene.nodes.size()) {
        std::int64_t far = std::numeric_limits<std::int64_t>::min();
        for (auto i = first_node; i < scene.nodes.size(); ++i) {
            auto box = scene.nodes[i].transform.bounds(scene.nodes[i].bounds);
            far = std::max(far, std::min(horizontal ? box.right() : box.bottom(), max_edge));
        }
        e = std::max<std::int64_t>(far - origin + requested, 0);
        if (e > length)
            e += trailing_room;
    }
    e = std::min<std::int64_t>(e, std::numeric_limits<std::uint32_t>::max());

    // 3. The largest offset and the offset applied.
    std::int64_t largest = std::max<std::int64_t>(e - length, 0);
    std::int64_t applied = std::clamp<std::int64_t>(requested, 0, largest);

    // 4. A rubber-band stretch past either end, at most the viewport's length.
    std::int64_t stretch = 0;
    if (scroll.stretch && scroll.stretch->first == pane.name) {
        std::int64_t v = scroll.stretch->second;
        if ((v > 0 && applied == 0) || (v < 0 && applied == largest))
            stretch = std::clamp(v, -length, length);
    }

    // 5. The shift: the correction to the applied offset plus the stretch.
    std::int64_t shift = stretch + (requested - applied);

    // 6. The pane's nodes moved and cut to the viewport; those left invisible drop out.
    std::vector<scene::Node> nodes(std::make_move_iterator(scene.nodes.begin() + std::ptrdiff_t(first_node)),
        std::make_move_iterator(scene.nodes.end()));
    scene.nodes.resize(first_node);
    for (auto& node : nodes) {
        if (shift != 0) {
            auto& translation = horizontal ? node.transform.tx : node.transform.ty;
            translation = saturate_i32(std::int64_t(translation) + shift);
            if (node.clip)
                move(*node.clip, horizontal, shift);
            if (node.rounded_clip)
                move(node.rounded_clip->rect, horizontal, shift);
        }
        auto visible = node.clip ? node.clip->intersection(r) : std::optional(r);
        if (!visible || visible->empty() || !overlaps(node.transform.bounds(node.bounds), *visible))
            continue;
        node.clip = *visible;
        scene.nodes.push_back(std::move(node));
    }

    // 7. The scroll areas of nested panes, moved and cut alike.
    std::vector<scene::ScrollArea> areas(std::make_move_iterator(scene.scrolls.begin() + std::ptrdiff_t(first_scroll)),
        std::make_move_iterator(scene.scrolls.end()));
    scene.scrolls.resize(first_scroll);
    for (auto& area : areas) {
        move(area.bounds, horizontal, shift);
        auto kept = area.bounds.intersection(r);
        if (!kept || kept->empty())
            continue;
        area.bounds = *kept;
        scene.scrolls.push_back(std::move(area));
    }

    // 8. A scroll bar on the desktop looks, for overflowing content in a pane big enough.
    if (e > length && !is_touch(theme) && r.width >= min_bar_pane && r.height >= min_bar_pane) {
        std::int64_t track = length - 4;
        std::int64_t thumb = std::clamp<std::int64_t>(length * track / e, std::min<std::int64_t>(28, track), track);
        std::int64_t travel = std::max<std::int64_t>(track - thumb, 1);
        std::int64_t thumb_start = origin + 2 + travel * applied / std::max<std::int64_t>(largest, 1);
        auto look = bar_look(theme);
        std::int64_t right = std::min<std::int64_t>(r.right(), max_edge);
        std::int64_t bottom = std::min<std::int64_t>(r.bottom(), max_edge);

        auto saved_z = z;
        z += 3;
        auto thumb_box = horizontal
            ? scene::Rect { saturate_i32(thumb_start), saturate_i32(bottom - look.thickness - 3), saturate_u32(thumb), look.thickness }
            : scene::Rect { saturate_i32(right - look.thickness - 3), saturate_i32(thumb_start), look.thickness, saturate_u32(thumb) };
        node(thumb_box, scene::Primitive { scene::RoundedBox { look.color, std::nullopt, 0, 3 } });

        scene::Node region;
        region.id = next_id++;
        region.bounds = horizontal
            ? scene::Rect { saturate_i32(std::int64_t(r.x) + 2), saturate_i32(bottom - 14), saturate_u32(track), 14 }
            : scene::Rect { saturate_i32(right - 14), saturate_i32(std::int64_t(r.y) + 2), 14, saturate_u32(track) };
        region.primitive = scene::Primitive { scene::Region {} };
        region.z = z;
        region.interaction = fmt::format("{}:{}:{}:{}:{}", horizontal ? "hpane" : "pane", pane.name, track, thumb, largest);
        region.semantic = scene::Semantic { "scrollbar",
            horizontal ? fmt::format("Scroll {} sideways", pane.name) : fmt::format("Scroll {}", pane.name),
            fmt::format("{} of {}", applied, largest), false, false };
        scene.nodes.push_back(std::move(region));
        z = saved_z;
    }

    // 9. The pane's scroll area.
    scene::ScrollArea area { fmt::format("pane:{}", pane.name), std::nullopt, r, static_cast<std::int32_t>(applied),
        static_cast<std::uint32_t>(e), pane.title, pane.title ? pane.title_height : 0, horizontal };
    scene.scrolls.push_back(area);
    return area;
}

} // namespace hv::applications::desktop_scene::shared
