#include "desktop_scene_support.hpp"

#include <gtest/gtest.h>

namespace hv::applications::desktop_scene::testing {

scene::Node content_node(std::uint64_t id, scene::Rect bounds, std::optional<std::string> target, std::int32_t z)
{
    scene::Node node;
    node.id = id;
    node.bounds = bounds;
    node.primitive.value = scene::Region {};
    node.z = z;
    if (target) {
        node.interaction = *target;
        node.semantic = scene::Semantic { "button", *target, std::nullopt, false, true };
    }
    return node;
}

scene::Scene content_scene(std::vector<scene::Node> nodes)
{
    scene::Scene content;
    content.width = 400;
    content.height = 300;
    content.background = { 240, 240, 240, 255 };
    content.nodes = std::move(nodes);
    return content;
}

shared::WindowView window(std::uint64_t id, scene::Rect frame, std::string app, std::string title)
{
    shared::WindowView view;
    view.id = id;
    view.frame = frame;
    view.app = std::move(app);
    view.title = std::move(title);
    view.content = content_scene({ content_node(1ull << 52, { 0, 0, 50, 20 }, "item") });
    return view;
}

shared::Painter painter_for(DesktopTheme look, std::uint32_t width, std::uint32_t height)
{
    shared::Painter painter;
    painter.scene.width = width;
    painter.scene.height = height;
    painter.scene.background = { 255, 255, 255, 255 };
    painter.scene.typeface = look == DesktopTheme::windows ? text::Typeface::open_sans
        : look == DesktopTheme::ubuntu                     ? text::Typeface::ubuntu
        : look == DesktopTheme::android                    ? text::Typeface::roboto
                                                           : text::Typeface::inter;
    painter.next_id = desktop_first_id;
    painter.theme = look;
    return painter;
}

shared::ShellContext context_for(DesktopTheme look, std::uint32_t width, std::uint32_t height)
{
    shared::ShellContext context;
    context.theme = look;
    context.width = width;
    context.height = height;
    return context;
}

std::vector<const scene::Node*> with_target(const scene::Scene& scene, std::string_view target)
{
    std::vector<const scene::Node*> found;
    for (const auto& node : scene.nodes)
        if (node.interaction == target)
            found.push_back(&node);
    return found;
}

const scene::Node& target(const scene::Scene& scene, std::string_view id)
{
    auto found = with_target(scene, id);
    if (found.empty()) {
        ADD_FAILURE() << "no node with target " << id;
        static const scene::Node none;
        return none;
    }
    return *found.front();
}

std::string text_of(const scene::Node& node)
{
    if (const auto* text = std::get_if<scene::UiText>(&node.primitive.value))
        return text->text;
    if (const auto* text = std::get_if<scene::UiTextBold>(&node.primitive.value))
        return text->text;
    return {};
}

std::vector<const scene::Node*> with_text(const scene::Scene& scene, std::string_view text)
{
    std::vector<const scene::Node*> found;
    for (const auto& node : scene.nodes)
        if ((std::holds_alternative<scene::UiText>(node.primitive.value)
                || std::holds_alternative<scene::UiTextBold>(node.primitive.value))
            && text_of(node) == text)
            found.push_back(&node);
    return found;
}

bool empty_region(const scene::Node& node)
{
    return std::holds_alternative<scene::Region>(node.primitive.value) && !node.interaction && node.bounds.width == 0
        && node.bounds.height == 0 && node.bounds.x == 0 && node.bounds.y == 0;
}

scene::Scene render(DesktopTheme look, std::vector<shared::WindowView> windows, shared::ShellOptions options,
    std::uint32_t width, std::uint32_t height, std::uint64_t clock, bool launcher_open)
{
    return render_desktop_with_options(look, width, height, clock, launcher_open, std::move(windows), std::move(options));
}

} // namespace hv::applications::desktop_scene::testing
