// The Android look of the desktop: its application names and app-bar titles, and what
// the rest of the desktop asks of it.
// FIXME: the short date, launcher pages and chrome are not built yet; the launcher has
// one page, and the date line, the pages and the chrome draw nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "hv/applications/desktop_scene/shared/forward.hpp"

namespace hv::applications::desktop_scene::android {

// The look's applications, (id, display name), in the order of its app drawer.
inline constexpr auto app_table = std::to_array<std::pair<std::string_view, std::string_view>>({
    { "browser", "Chrome" }, { "calculator", "Calculator" }, { "calendar", "Calendar" }, { "messages", "Messages" },
    { "clock", "Clock" }, { "contacts", "Contacts" }, { "docs", "Docs" }, { "editor", "Text Editor" },
    { "files", "Files" }, { "mail", "Gmail" }, { "maps", "Maps" }, { "music", "YouTube Music" },
    { "notes", "Keep Notes" }, { "photos", "Google Photos" }, { "sketchbook", "Sketchbook" },
    { "spreadsheet", "Sheets" }, { "terminal", "Terminal" }, { "videoeditor", "Video Editor" },
    { "weather", "Weather" },
});

// The app-bar title of a window: a files window's folder name ("Internal storage" at
// the root), else the application's name, else the window's own title. Nothing for the
// text editor, whose title the caller chooses.
std::optional<std::string> app_bar_title(const shared::WindowView& view);

// The display name of an application id (compared exactly); nothing for an id not in
// the table.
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
