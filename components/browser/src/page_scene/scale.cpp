// Zooming a finished page scene: positions scale toward zero, sizes up, text sizes are
// rounded and bounded, and the page's own scroll area takes the new size.
#include <algorithm>
#include <type_traits>
#include <variant>

#include "hv/browser/page_scene/frame.hpp"
#include "style_rules.hpp"

namespace hv::browser::page_scene {

namespace {

class Zoom {
public:
    explicit Zoom(std::uint16_t percent) : m_percent(percent) { }

    // A position, rounded toward zero.
    std::int32_t position(std::int32_t value) const
    {
        std::int64_t scaled = std::int64_t(value) * m_percent / 100;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, INT32_MIN, INT32_MAX));
    }

    // A size, rounded up.
    std::uint32_t size(std::uint32_t value) const
    {
        return rules::saturate((std::uint64_t(value) * std::uint64_t(m_percent) + 99) / 100);
    }

    scene::Rect rect(const scene::Rect& r) const { return { position(r.x), position(r.y), size(r.width), size(r.height) }; }

    // A text size: rounded to the nearest, within 6 to 400.
    std::uint16_t text_size(std::uint16_t value) const
    {
        return static_cast<std::uint16_t>(std::clamp<std::int64_t>((std::int64_t(value) * m_percent + 50) / 100, 6, 400));
    }

    // A stroke width: rounded to the nearest, at least 1, at most 64.
    std::uint16_t stroke(std::uint16_t value) const
    {
        std::int64_t product = std::int64_t(value) * m_percent;
        if (product < 50)
            return 1;
        return static_cast<std::uint16_t>(std::min<std::int64_t>((product + 50) / 100, 64));
    }

private:
    std::int64_t m_percent;
};

void scale_node(scene::Node& node, const Zoom& zoom)
{
    // Bounds, clips and the translation.
    node.bounds = zoom.rect(node.bounds);
    if (node.clip)
        node.clip = zoom.rect(*node.clip);
    if (node.rounded_clip)
        node.rounded_clip = scene::RoundedClip { zoom.rect(node.rounded_clip->rect), zoom.size(node.rounded_clip->radius) };
    node.transform.tx = zoom.position(node.transform.tx);
    node.transform.ty = zoom.position(node.transform.ty);

    // The primitive's own lengths.
    std::visit(
        [&](auto& p) {
            using Kind = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<Kind, scene::Box>) {
                p.border_width = zoom.size(p.border_width);
            } else if constexpr (std::is_same_v<Kind, scene::RoundedBox>) {
                p.border_width = zoom.size(p.border_width);
                p.radius = zoom.size(p.radius);
            } else if constexpr (std::is_same_v<Kind, scene::UiText> || std::is_same_v<Kind, scene::UiTextBold>
                                 || std::is_same_v<Kind, scene::Text>) {
                p.size = zoom.text_size(p.size);
                node.bounds.width = rules::saturate(std::uint64_t(node.bounds.width) + node.bounds.width / 24 + 2);
            } else if constexpr (std::is_same_v<Kind, scene::Shadow>) {
                p.blur = zoom.size(p.blur);
                p.radius = zoom.size(p.radius);
            } else if constexpr (std::is_same_v<Kind, scene::Path>) {
                for (auto& [px, py] : p.points) {
                    px = zoom.position(px);
                    py = zoom.position(py);
                }
                p.stroke_width = zoom.stroke(p.stroke_width);
            } else if constexpr (std::is_same_v<Kind, scene::Backdrop>) {
                p.blur = zoom.size(p.blur);
            }
        },
        node.primitive.value);
}

} // namespace

void scale(scene::Scene& scene, std::uint16_t zoom, std::uint32_t width, std::uint32_t height)
{
    const Zoom by(zoom);
    for (scene::Node& node : scene.nodes)
        scale_node(node, by);

    // Scroll areas: the page's own covers the new size, the others scale like bounds.
    for (scene::ScrollArea& area : scene.scrolls)
        area.bounds = area.target == "pane:page" ? scene::Rect { 0, 0, width, height } : by.rect(area.bounds);
    scene.width = width;
    scene.height = height;
}

} // namespace hv::browser::page_scene
