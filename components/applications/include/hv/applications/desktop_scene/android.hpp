// The Android look of the desktop: its application names and app-bar titles, the
// launcher's favourites and home pages, and its chrome (lock and display-off screens,
// status bar, shade and quick settings, app drawer, power menu, recents, keyboard,
// calendar and About-phone pages, context sheet, navigation bar). The renderer calls
// `launcher_pages` under the windows and `chrome` above them; both only append nodes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/scene/node.hpp"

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

// The launcher's layout: up to four favourites along the bottom, and the other
// installed applications cut into home pages (always at least one, maybe empty).
struct Launcher {
    using Entry = std::pair<std::string_view, std::string_view>; // (id, display name)
    std::vector<Entry> favourites;
    std::vector<std::vector<Entry>> pages;

    // The layout for the installed ids (empty: every application) on a screen of that size.
    static Launcher build(std::span<const std::string> installed, std::uint32_t width, std::uint32_t height);
};

// The number of home-screen pages for the installed ids (empty: every application) on
// a screen of that size; at least 1.
std::uint32_t home_pages(std::span<const std::string> installed, std::uint32_t width, std::uint32_t height);

// The short date of a world clock: weekday, month and day, "Thu, Sep 17".
std::string short_date(std::uint64_t clock);

// The time of a world clock on a 12-hour dial without AM or PM, "9:05".
std::string clock_text(std::uint64_t clock);

// The home page the context shows (clamped to the last), its page dots, the
// favourites row and the search bar.
void launcher_pages(shared::Painter& painter, const shared::ShellContext& context);

// One application icon of side `size` at (x, y) as a button that launches it; with a
// caption colour, the name below it (over a shadow when the colour is white).
void app(shared::Painter& painter, std::int32_t x, std::int32_t y, std::uint32_t size, std::string_view id,
    std::string_view name, std::optional<scene::Color> caption);

// The four-colour "G" mark of the search bars in the 22 x 22 square at (x, y).
void google(shared::Painter& painter, std::int32_t x, std::int32_t y);

// The notification shade: notification form, or the expanded quick-settings form.
void shade(shared::Painter& painter, const shared::ShellContext& context, bool expanded);

// The whole chrome of the look (status bar, shade, lock screen, navigation bar,
// recents, drawer) at the painter's z.
void chrome(shared::Painter& painter, const shared::ShellContext& context);

} // namespace hv::applications::desktop_scene::android
