/*
 * Builds the environment an application's content is drawn in, draws one state against it and
 * searches the drawn scene by text, label or target. A test changes the fixture's public lists,
 * calls draw, and hands the painter's scene to the lookups. Those return pointers into
 * scene.nodes, so the scene must outlive them and its node list must not change meanwhile.
 */
#include "app_content_support.hpp"

#include <algorithm>

namespace hv::applications::desktop_scene::testing {

Content::Content(DesktopTheme look, std::uint32_t width, std::uint32_t height)
{
    env.sized(width, height);
    env.look = look;
    // Points into this very object. A copy would keep pointing at the first one's settings, hence
    // the deleted copy constructor.
    env.settings = &settings;
    env.home = "/home/ada";
    env.trash = "/home/ada/.local/share/Trash/files";
}

shared::Painter Content::draw(const AppState& state, scroll::Scroll scroll)
{
    // Set at each draw and not in the constructor, so that what a test puts in the lists after
    // construction reaches the drawing.
    env.starred = starred;
    env.clipboard = clipboard;
    env.share = share ? std::optional<std::string_view>(*share) : std::nullopt;
    return app_content::app_content_scrolled(state, env, std::move(scroll));
}

AppState files_state(FileTab tab)
{
    AppState state;
    state.value = AppState::Files { { std::move(tab) }, 0 };
    return state;
}

std::string any_text(const scene::Node& node)
{
    if (const auto* text = std::get_if<scene::UiText>(&node.primitive.value))
        return text->text;
    if (const auto* text = std::get_if<scene::UiTextBold>(&node.primitive.value))
        return text->text;
    if (const auto* text = std::get_if<scene::Text>(&node.primitive.value))
        return text->text;
    return {};
}

std::vector<const scene::Node*> texts(const scene::Scene& scene, std::string_view text)
{
    std::vector<const scene::Node*> found;
    for (const auto& node : scene.nodes) {
        bool is_text = std::holds_alternative<scene::UiText>(node.primitive.value)
            || std::holds_alternative<scene::UiTextBold>(node.primitive.value)
            || std::holds_alternative<scene::Text>(node.primitive.value);
        // any_text gives an empty string for other kinds of node, so without is_text a search for
        // "" would also return every node that is not text.
        if (is_text && any_text(node) == text)
            found.push_back(&node);
    }
    return found;
}

std::vector<const scene::Node*> mono(const scene::Scene& scene)
{
    std::vector<const scene::Node*> found;
    for (const auto& node : scene.nodes)
        if (std::holds_alternative<scene::Text>(node.primitive.value))
            found.push_back(&node);
    return found;
}

std::vector<const scene::Node*> labelled(const scene::Scene& scene, std::string_view label)
{
    std::vector<const scene::Node*> found;
    for (const auto& node : scene.nodes)
        if (node.semantic && node.semantic->label == label)
            found.push_back(&node);
    return found;
}

bool is_disabled(const scene::Scene& scene, std::string_view label)
{
    auto found = labelled(scene, label);
    // all_of holds for an empty range, so the first test keeps a label that is not drawn from
    // counting as disabled. The semantic is there to read because labelled returns only nodes that
    // have one.
    return !found.empty() && std::ranges::all_of(found, [](const scene::Node* node) {
        return node->semantic->disabled && !node->interaction;
    });
}

bool has_target(const scene::Scene& scene, std::string_view id)
{
    return std::ranges::any_of(scene.nodes, [&](const scene::Node& node) { return node.interaction == id; });
}

} // namespace hv::applications::desktop_scene::testing
