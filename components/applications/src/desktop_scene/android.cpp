#include "hv/applications/desktop_scene/android.hpp"

#include "hv/applications/desktop_scene/shared/window_view.hpp"

namespace hv::applications::desktop_scene::android {

// FIXME: the look's app-bar titles.
std::optional<std::string> app_bar_title(const shared::WindowView&) { return std::nullopt; }

// FIXME: the look's display names.
std::optional<std::string> app_name(std::string_view) { return std::nullopt; }

// FIXME: the launcher's pages.
std::uint32_t home_pages(std::span<const std::string>, std::uint32_t, std::uint32_t) { return 1; }

// FIXME: the weekday, month and day.
std::string short_date(std::uint64_t) { return {}; }

// FIXME: the launcher pages and the drawer.
void launcher_pages(shared::Painter&, const shared::ShellContext&) { }

// FIXME: the status bar, shade, lock screen, navigation bar, recents and drawer.
void chrome(shared::Painter&, const shared::ShellContext&) { }

} // namespace hv::applications::desktop_scene::android
