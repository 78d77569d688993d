// The Windows look of the desktop: its application names and window titles, and what
// the rest of the desktop asks of it.
// FIXME: the chrome draws nothing yet.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "hv/applications/desktop_scene/shared/forward.hpp"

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

// The whole chrome of the look (taskbar, Start menu, flyouts, lock screen) at the
// painter's z.
void chrome(shared::Painter& painter, const shared::ShellContext& context);

} // namespace hv::applications::desktop_scene::windows
