// The iOS look of the desktop: its application table and dock, the cutting of the home
// screen into pages, and what the rest of the desktop asks of it.
// FIXME: the navigation-bar titles, display names and the chrome are not built yet;
// every window is without a bar title, every id without a name, the chrome draws nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/applications/desktop_scene/shared/forward.hpp"

namespace hv::applications::desktop_scene::ios {

// The application ids of the look's table, in the order of its home-screen icons.
inline constexpr auto table_ids = std::to_array<std::string_view>({
    "calendar", "notes", "docs", "spreadsheet", "files", "photos", "music", "imovie", "maps", "weather",
    "clock", "calculator", "contacts", "settings", "terminal", "editor", "mail", "browser", "messages",
});

// The dock's applications, in dock order; they are never on the home pages.
inline constexpr auto dock_ids = std::to_array<std::string_view>({ "mail", "browser", "messages", "music" });

// The navigation-bar title of a window; nothing when the look has none for it.
std::optional<std::string> navigation_title(const shared::WindowView& view);

// The display name of an application id; nothing for an unknown id.
std::optional<std::string> app_name(std::string_view app);

// One application icon: the look's icon at (x, y, size, size) as a button that
// launches the application, with its name below when `caption` is set.
void app(shared::Painter& painter, std::int32_t x, std::int32_t y, std::uint32_t size, std::string_view id,
    std::string_view name, bool caption);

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
