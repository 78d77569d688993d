// The Android look of the desktop: what the rest of the desktop asks of it.
// FIXME: the app-bar titles, display names and launcher pages are not built yet; every
// window is without a bar title, every id without a name, and the launcher has one page.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hv/applications/desktop_scene/shared/forward.hpp"

namespace hv::applications::desktop_scene::android {

// The app-bar title of a window; nothing when the look has none for it.
std::optional<std::string> app_bar_title(const shared::WindowView& view);

// The display name of an application id; nothing for an unknown id.
std::optional<std::string> app_name(std::string_view app);

// The number of home-screen pages for the installed ids (empty: every application) on
// a screen of that size; at least 1.
std::uint32_t home_pages(std::span<const std::string> installed, std::uint32_t width, std::uint32_t height);

} // namespace hv::applications::desktop_scene::android
