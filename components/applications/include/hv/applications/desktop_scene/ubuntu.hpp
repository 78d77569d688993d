// The Ubuntu look of the desktop: its application names and window titles, the top
// bar, dock, Activities overview, lock screens, the panels (system menu, date menu,
// menus, About dialog) and the window frames. Every function is a pure drawing of the
// frame's shell context: controls only carry target ids, which the desktop handles.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "hv/applications/desktop_scene/shared/forward.hpp"
#include "hv/scene/geometry.hpp"
#include "hv/scene/node.hpp"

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

// The whole chrome of the look at the painter's z: the display-off or lock screen
// alone, else the Activities overview (when open), the top bar, the dock and the open
// panel.
void chrome(shared::Painter& painter, const shared::ShellContext& context);

// The open panel of that name over a region that closes it: the context menu
// ("context"), the date menu ("notifications", "calendar"), the About dialog
// ("settings"), the focused terminal's or editor's menu ("app-menu"), else the system
// menu.
void panel_surface(shared::Painter& painter, const shared::ShellContext& context, std::string_view panel);

// The whole frame of a window: shadow, body, the header bar with the controls of the
// window's kind, and the minimize, maximize and close buttons. A code editor draws its
// own title bar instead of the header.
void window_frame(shared::Painter& painter, const shared::ShellContext& context, const shared::WindowView& view);

// A flat header button: a grey plate while the pointer is inside the rectangle, then
// the 16-pixel symbol centred in it. No target: callers add a region.
void header_button(shared::Painter& painter, const shared::ShellContext& context, const scene::Rect& rect,
    std::string_view symbol, scene::Color color);

} // namespace hv::applications::desktop_scene::ubuntu
