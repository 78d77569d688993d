// The Android look of the desktop: what the rest of the desktop asks of it.
// FIXME: the app-bar titles, display names, short date, launcher pages and chrome are
// not built yet; every window is without a bar title, every id without a name, the
// launcher has one page, and the date line, the pages and the chrome draw nothing.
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

// The short date line of the home screen (weekday, month, day) of a world clock.
std::string short_date(std::uint64_t clock);

// The home-screen launcher pages and the app drawer for the context's home page.
void launcher_pages(shared::Painter& painter, const shared::ShellContext& context);

// The whole chrome of the look (status bar, shade, lock screen, navigation bar,
// recents, drawer) at the painter's z.
void chrome(shared::Painter& painter, const shared::ShellContext& context);

} // namespace hv::applications::desktop_scene::android
