#include "hv/applications/desktop_scene/ios.hpp"

#include "hv/applications/desktop_scene/shared/window_view.hpp"

namespace hv::applications::desktop_scene::ios {

// FIXME: the look's navigation titles.
std::optional<std::string> navigation_title(const shared::WindowView&) { return std::nullopt; }

// FIXME: the look's display names.
std::optional<std::string> app_name(std::string_view) { return std::nullopt; }

} // namespace hv::applications::desktop_scene::ios
