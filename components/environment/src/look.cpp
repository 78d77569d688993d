// The look, screen size and pointer space of a machine as one session sees it.
#include "hv/environment/environment.hpp"

#include <algorithm>
#include <cmath>

#include "hv/environment/actor_errors.hpp"

namespace hv::environment {

namespace {

constexpr std::uint32_t max_pointer_side = 8192;

Size screen_of(std::optional<DesktopTheme> theme)
{
    if (theme == DesktopTheme::android)
        return { 412, 915 };
    if (theme == DesktopTheme::ios)
        return { 390, 844 };
    return { 1280, 800 };
}

// A payload dimension: a whole non-negative number within 64 bits, else the screen's.
std::uint32_t dimension(const json::Value& payload, std::string_view name, std::uint32_t screen)
{
    const auto* member = payload.find(name);
    std::optional<std::uint64_t> value = member ? integer_u64(*member) : std::nullopt;
    std::uint64_t chosen = value ? *value : screen;
    return std::uint32_t(std::min<std::uint64_t>(chosen, max_pointer_side));
}

} // namespace

std::optional<DesktopTheme> Environment::desktop_theme(std::string_view session_id, std::string_view machine) const
{
    // 1. and 2. A known session granted the application family.
    auto found = session(session_id);
    if (!found)
        return std::nullopt;
    const auto& actions = (*found)->config.actions;
    if (std::ranges::find(actions, "application.v1") == actions.end())
        return std::nullopt;

    // 3. A computer of the definition.
    const auto& definition = m_kernel.definition();
    auto computer = std::ranges::find_if(definition.computers, [&](const auto& c) { return c.id == machine; });
    if (computer == definition.computers.end())
        return std::nullopt;

    // 4. The definition's own choice of look, when it is a text.
    if (const auto* themes = definition.metadata.find("desktop_themes")) {
        if (const auto* named = themes->find(machine); named && named->is_string())
            return applications::desktop_scene::theme_from_profile(named->as_string());
    }

    // 5. A virtual machine's profile names its look.
    if (computer->profile.size() >= 8 && computer->profile.starts_with("virtual-"))
        return applications::desktop_scene::theme_from_profile(computer->profile);
    return std::nullopt;
}

Result<Size> Environment::screen_size(std::string_view session_id, std::string_view machine) const
{
    const auto* actor_session = HV_TRY(session(session_id));
    if (auto found = actor_session->machines.find(std::string(machine));
        found != actor_session->machines.end() && found->second.viewport)
        return *found->second.viewport;
    return screen_of(desktop_theme(session_id, machine));
}

Result<Size> Environment::pointer_size(std::string_view session_id, std::string_view machine,
    const json::Value& payload) const
{
    auto [width, height] = HV_TRY(screen_size(session_id, machine));
    return Size { dimension(payload, "width", width), dimension(payload, "height", height) };
}

} // namespace hv::environment
