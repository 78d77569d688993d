// The Ubuntu look of the desktop: its application names and window titles, and what
// the rest of the desktop asks of it.
// FIXME: the chrome and the window frame draw nothing yet.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "hv/applications/desktop_scene/shared/forward.hpp"

namespace hv::applications::desktop_scene::ubuntu {

// The look's applications, (id, display name), in the order of its app grid.
inline constexpr auto app_table = std::to_array<std::pair<std::string_view, std::string_view>>({
    { "browser", "Firefox" }, { "files", "Files" }, { "terminal", "Terminal" }, { "editor", "Text Editor" },
    { "code", "Visual Studio Code" }, { "vuvozoz", "VuvoZOZ" }, { "database", "DB Browser for SQLite" },
    { "kicad", "KiCad" }, { "mail", "Thunderbird Mail" }, { "calendar", "Calendar" }, { "messages", "Messages" },
    { "docs", "LibreOffice Writer" }, { "spreadsheet", "LibreOffice Calc" }, { "notes", "Notes" },
    { "contacts", "Contacts" }, { "photos", "Image Viewer" }, { "gimp", "GNU Image Manipulation Program" },
    { "pinta", "Pinta" }, { "kdenlive", "Kdenlive" }, { "music", "Rhythmbox" }, { "maps", "Maps" },
    { "weather", "Weather" }, { "calculator", "Calculator" }, { "clock", "Clocks" }, { "settings", "Settings" },
});

// The display name of an application id (compared exactly); nothing for an id not in
// the table.
std::optional<std::string_view> app_name(std::string_view app);

// The last component of a path; the root and the empty path show as "Computer".
std::string basename(std::string_view path);

// The whole title of a window in this look: files windows by place ("Home" on the
// home folder), editors by document ("Untitled Document"), browsers by page ("New
// Tab"), terminals as "user@host: folder" ("Terminal" without one), other windows by
// the application's name, else their own title.
std::string window_title(const shared::WindowView& view);

// The whole chrome of the look (top bar, dock, Activities, app grid, lock screen,
// system menu) at the painter's z.
void chrome(shared::Painter& painter, const shared::ShellContext& context);

// The whole frame of a window (header bar, tabs, address bar, window buttons).
void window_frame(shared::Painter& painter, const shared::ShellContext& context, const shared::WindowView& view);

} // namespace hv::applications::desktop_scene::ubuntu
