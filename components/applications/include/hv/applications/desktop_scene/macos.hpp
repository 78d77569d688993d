// The macOS look of the desktop: its application names and window titles, the menu
// bar's titles and menus, the Dock, the panels (Control Center, Spotlight, the System
// Settings card, Notification Center, Mission Control) and the title-bar controls.
// Every function is a pure drawing of the frame's shell context: controls only carry
// target ids, which the desktop handles.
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

// The display name of an application id (compared exactly); nothing for an id not in
// the table.
std::optional<std::string_view> app_name(std::string_view app);

// The whole title of a window in this look: files windows by place, editors by
// document ("Untitled"), browsers by page ("New Tab"), terminals as "user — -zsh"
// ("Terminal" without a user), other windows by the application's name, else their
// own title.
std::string window_title(const shared::WindowView& view);

// The last component of a path for titles; the root and the empty path show as the
// disk's name ("Macintosh HD").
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

// The menu-bar titles of the focused application, left to right: "File", "Edit",
// "View", ("Go" for the Finder), "Window", "Help", after the application's name; titles
// that would reach into the bar's right 300 pixels are left out.
std::vector<MenuTitle> menu_layout(text::Typeface typeface, const shared::ShellContext& context);

// The open menu of that name under its bar title: the code editor's or the CAD
// application's own menus when one of them is focused and has it, else the desktop's
// menus ("apple", "file", "edit", "view", "go", "window", "help"; any other name, the
// context menu included, draws the short fallback menu).
void menu(shared::Painter& painter, const shared::ShellContext& context, std::string_view name);

// The translucent rounded surface of menus and panels; it absorbs clicks ("shell:noop").
void popover(shared::Painter& painter, const scene::Rect& rect, std::uint32_t radius);

// The Dock: Finder, Launchpad, the pinned applications that are installed, System
// Settings and, on screens at least 700 pixels wide, the Trash; applications are left
// out from the right until it fits the screen.
void dock(shared::Painter& painter, const shared::ShellContext& context);

// A label bubble whose arrow points down at (cx, bottom + 6).
void tooltip(shared::Painter& painter, std::int32_t cx, std::int32_t bottom, std::string_view text);

// The open panel of that name: Control Center ("quick", "control"), Spotlight
// ("search", "spotlight"), the System Settings card ("settings"), Notification Center
// ("calendar", "notifications"), Mission Control ("overview"), else the menu of that
// name.
void panel_surface(shared::Painter& painter, const shared::ShellContext& context, std::string_view panel);

// A round 28-pixel toggle icon, blue when on.
void badge(shared::Painter& painter, std::int32_t x, std::int32_t y, std::string_view symbol, bool on);

// The row of desktops at the bottom of Mission Control, with their close button and a
// new-desktop slot; nothing on screens below 420 pixels.
void spaces_bar(shared::Painter& painter, const shared::ShellContext& context);

// The close, minimize and zoom buttons at a window's top-left corner, moved up by
// `lift` pixels: grey on an inactive window, coloured when it is focused or the pointer
// is over them, with their glyphs while the pointer is.
void traffic_lights(shared::Painter& painter, const shared::ShellContext& context, const shared::WindowView& view,
    std::int32_t lift);

} // namespace hv::applications::desktop_scene::macos
