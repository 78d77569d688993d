// The macOS look of the desktop: what the rest of the desktop asks of it.
// FIXME: the window titles are the windows' stored titles, and the Dock, the panel
// surfaces, the menu titles and the traffic lights draw nothing yet.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/applications/desktop_scene/shared/forward.hpp"
#include "hv/scene/geometry.hpp"
#include "hv/scene/node.hpp"
#include "hv/text/typeface.hpp"

namespace hv::applications::desktop_scene::macos {

// The look's applications, (id, display name), in the order Launchpad shows them.
inline constexpr auto app_table = std::to_array<std::pair<std::string_view, std::string_view>>({
    { "files", "Finder" }, { "browser", "Safari" }, { "mail", "Mail" }, { "calendar", "Calendar" },
    { "notes", "Notes" }, { "messages", "Messages" }, { "contacts", "Contacts" }, { "docs", "Pages" },
    { "spreadsheet", "Numbers" }, { "editor", "TextEdit" }, { "terminal", "Terminal" },
    { "code", "Visual Studio Code" }, { "vuvozoz", "VuvoZOZ" }, { "excel", "Microsoft Excel" },
    { "database", "TablePlus" }, { "kicad", "KiCad" }, { "photos", "Photos" }, { "preview", "Preview" },
    { "pixelmator", "Pixelmator Pro" }, { "imovie", "iMovie" }, { "music", "Music" }, { "maps", "Maps" },
    { "weather", "Weather" }, { "calculator", "Calculator" }, { "clock", "Clock" }, { "settings", "System Settings" },
});

// The display name of an application id; nothing for an id not in the table.
std::optional<std::string_view> app_name(std::string_view app);

// The whole title of a window in this look.
std::string window_title(const shared::WindowView& view);

// The last component of a path for titles; the root shows as the disk's name
// ("Macintosh HD").
std::string basename(std::string_view path);

// A title-bar tool: a light highlight over the rectangle while the pointer is inside
// it, then the symbol centred in it (at most 16 pixels). No target: callers add a
// region.
void tool(shared::Painter& painter, const shared::ShellContext& context, const scene::Rect& rect,
    std::string_view symbol, scene::Color color);

// One title of the menu bar: its text, left edge and width.
struct MenuTitle {
    std::string title;
    std::int32_t x = 0;
    std::uint32_t width = 0;
};

// The menu-bar titles of the focused application, left to right.
std::vector<MenuTitle> menu_layout(text::Typeface typeface, const shared::ShellContext& context);

// The Dock.
void dock(shared::Painter& painter, const shared::ShellContext& context);

// The open panel of that name (Control Center, notifications, Spotlight and the others).
void panel_surface(shared::Painter& painter, const shared::ShellContext& context, std::string_view panel);

// The close, minimize and zoom buttons of a title bar, shifted right by `offset`.
void traffic_lights(shared::Painter& painter, const shared::ShellContext& context, const shared::WindowView& view,
    std::int32_t offset);

} // namespace hv::applications::desktop_scene::macos
