// The Windows look of the desktop: its application names and window titles, the
// taskbar, the lock and display-off screens, the Start menu, search and power menu,
// quick settings, the notification centre and calendar, Task view, the context menu,
// the About panel and the text editor's menus. Every function is a pure drawing of the
// frame's shell context: controls only carry target ids, which the desktop handles.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "hv/applications/desktop_scene/shared/forward.hpp"
#include "hv/scene/geometry.hpp"

namespace hv::applications::desktop_scene::windows {

// The look's applications, (id, display name), in the order of its Start menu.
inline constexpr auto app_table = std::to_array<std::pair<std::string_view, std::string_view>>({
    { "browser", "Edge" }, { "files", "File Explorer" }, { "terminal", "Terminal" }, { "editor", "Notepad" },
    { "code", "Visual Studio Code" }, { "vuvozoz", "VuvoZOZ" }, { "database", "DB Browser for SQLite" },
    { "kicad", "KiCad 8.0" }, { "mail", "Outlook" }, { "calendar", "Calendar" }, { "messages", "Phone Link" },
    { "docs", "Word" }, { "spreadsheet", "Excel" }, { "notes", "Sticky Notes" }, { "contacts", "People" },
    { "photos", "Photos" }, { "paint", "Paint" }, { "clipchamp", "Clipchamp" }, { "music", "Media Player" },
    { "maps", "Maps" }, { "weather", "Weather" }, { "calculator", "Calculator" }, { "clock", "Clock" },
    { "settings", "Settings" },
});

// The display name of an application id (compared exactly); nothing for an id not in
// the table.
std::optional<std::string_view> app_label(std::string_view app);

// The last component of a path written with "/" or "\"; the root and the empty path
// show as "This PC", a drive root "C:\" as "C:".
std::string basename(std::string_view path);

// The whole title of a window in this look: files windows by place, editors by
// document ("Untitled"), browsers by page ("New tab"), terminals as "user@host:
// folder" ("Windows PowerShell" at a PowerShell prompt, "Terminal" at any other),
// other windows by the application's name, else their own title.
std::string window_title(const shared::WindowView& view);

// The whole chrome of the look at the painter's z: the display-off or lock screen
// alone, else Task view (panel "overview"), the taskbar, the Start menu (when open) and
// the open panel.
void chrome(shared::Painter& painter, const shared::ShellContext& context);

// The acrylic surface of the Start menu and every panel; it absorbs clicks
// ("shell:noop").
void flyout(shared::Painter& painter, const scene::Rect& rect);

// The open panel of that name over a region of the work area that closes it: the power
// menu ("power"), search ("search", "spotlight"), the notification centre and calendar
// ("calendar", "notifications"), the context menu ("context"), the About panel
// ("settings"), the text editor's menus ("file", "edit", "view", "app-settings"), else
// quick settings.
void panel_surface(shared::Painter& painter, const shared::ShellContext& context, std::string_view panel);

} // namespace hv::applications::desktop_scene::windows
