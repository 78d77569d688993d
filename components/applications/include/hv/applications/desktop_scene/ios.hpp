// The iOS look of the desktop: its application table and dock, the cutting of the home
// screen into pages, its navigation-bar titles, and its chrome (lock and display-off
// screens, status bar, App Library, search, Control Center, Settings, keyboard,
// Notification Center, Today View, app switcher and the browser's sheets). The
// renderer calls `background` under the windows and `chrome` above them; both only
// append nodes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/scene/node.hpp"

#include "hv/applications/desktop_scene/shared/forward.hpp"

namespace hv::applications::desktop_scene::ios {

// One application of the look: its id, the id of the icon drawn for it, its name.
struct App {
    std::string_view id;
    std::string_view icon;
    std::string_view name;
};

// The look's applications, in the order of its home-screen icons.
inline constexpr auto app_table = std::to_array<App>({
    { "calendar", "calendar", "Calendar" }, { "notes", "notes", "Notes" }, { "docs", "docs", "Pages" },
    { "spreadsheet", "spreadsheet", "Numbers" }, { "files", "files", "Files" }, { "photos", "photos", "Photos" },
    { "music", "music", "Music" }, { "imovie", "imovie", "iMovie" }, { "maps", "maps", "Maps" },
    { "weather", "weather", "Weather" }, { "clock", "clock", "Clock" }, { "calculator", "calculator", "Calculator" },
    { "contacts", "contacts", "Contacts" }, { "settings", "settings", "Settings" },
    { "terminal", "terminal", "Terminal" }, { "editor", "docs", "TextEdit" }, { "mail", "mail", "Mail" },
    { "browser", "browser", "Safari" }, { "messages", "messages", "Messages" },
});

// The application ids of the look's table, in table order.
inline constexpr auto table_ids = [] {
    std::array<std::string_view, app_table.size()> ids {};
    for (std::size_t k = 0; k < app_table.size(); ++k)
        ids[k] = app_table[k].id;
    return ids;
}();

// The dock's applications, in dock order; they are never on the home pages.
inline constexpr auto dock_ids = std::to_array<std::string_view>({ "mail", "browser", "messages", "music" });

// The navigation-bar title of a window: a files window's folder name ("Browse" at the
// root), else the application's name, else the window's own title. Nothing for the
// text editor, whose title the caller chooses.
std::optional<std::string> navigation_title(const shared::WindowView& view);

// The display name of an application id (compared exactly); nothing for an id not in
// the table.
std::optional<std::string> app_name(std::string_view app);

// The icon id drawn for an application id; nothing for an id not in the table.
std::optional<std::string_view> icon_id(std::string_view app);

// One application icon: the look's icon at (x, y, size, size) as a button that
// launches the application, with its name below when `caption` is set.
void app(shared::Painter& painter, std::int32_t x, std::int32_t y, std::uint32_t size, std::string_view id,
    std::string_view name, bool caption);

// The icon id of an application id: the table's icon, or the id itself when the
// table has no such row.
std::string_view asset(std::string_view app);

// The dock's rows and the home screen's rows for the installed ids (empty: every
// application), in dock and table order.
struct Springboard {
    std::vector<const App*> dock;
    std::vector<const App*> home;
};
Springboard springboard(std::span<const std::string> installed);

// The number of home pages for the installed ids on a screen of that size; at least 1.
std::uint32_t home_pages(std::span<const std::string> installed, std::uint32_t width, std::uint32_t height);

// The large date and time of the lock and notification screens, centred in (0,
// width) from `top`; returns the y below them.
std::int32_t lock_clock(shared::Painter& painter, std::uint64_t clock, std::uint32_t width, std::int32_t top);

// The status bar in `color`, with the time when `show_time` is set.
void status(shared::Painter& painter, const shared::ShellContext& context, scene::Color color, bool show_time);

// The App Library's groups: each group's installed members, in group and member
// order; a group without installed members is left out.
std::vector<std::pair<std::string_view, std::vector<const App*>>> library_groups(std::span<const std::string> installed);

// The installed rows, in table order, whose id or lower-cased name contains `query`.
std::vector<const App*> search(std::span<const std::string> installed, std::string_view query);

// The whole chrome of the look (lock screen, status bar, App Library, search,
// switcher, sheets) at the painter's z.
void chrome(shared::Painter& painter, const shared::ShellContext& context);

struct Home {
    // The items cut into home pages of `rows` rows of four: the first page holds one
    // row fewer when there are two or more rows (the calendar widget's place). There is
    // always a page, empty when there are no items.
    template <typename T>
    static std::vector<std::vector<T>> paginate(std::int32_t rows, std::span<const T> items)
    {
        // 1. One empty page to start.
        std::vector<std::vector<T>> pages(1);

        // 2. The capacities of the first and of every later page.
        std::int64_t later = 4 * std::int64_t(rows);
        std::int64_t first = rows > 1 ? later - 4 : later;

        // 3. Each item on the last page, a new page started when that one is full.
        for (const auto& item : items) {
            auto capacity = pages.size() == 1 ? first : later;
            if (std::int64_t(pages.back().size()) >= capacity)
                pages.emplace_back();
            pages.back().push_back(item);
        }
        return pages;
    }
};

} // namespace hv::applications::desktop_scene::ios
