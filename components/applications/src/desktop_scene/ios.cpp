#include "hv/applications/desktop_scene/ios.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "desktop_scene/draw.hpp"
#include "desktop_scene/look_names.hpp"
#include "hv/applications/desktop_scene/shared/window_view.hpp"

namespace hv::applications::desktop_scene::ios {

namespace {

const App* row_of(std::string_view app)
{
    auto row = std::ranges::find(app_table, app, &App::id);
    return row == app_table.end() ? nullptr : &*row;
}

} // namespace

std::optional<std::string> navigation_title(const shared::WindowView& view)
{
    if (view.app == "editor")
        return std::nullopt;
    if (view.app == "files") {
        auto name = names::last_component(view.path);
        return std::string(name.empty() ? "Browse" : name);
    }
    return app_name(view.app).value_or(view.title);
}

std::optional<std::string> app_name(std::string_view app)
{
    if (const auto* row = row_of(app))
        return std::string(row->name);
    return std::nullopt;
}

std::optional<std::string_view> icon_id(std::string_view app)
{
    if (const auto* row = row_of(app))
        return row->icon;
    return std::nullopt;
}

void app(shared::Painter& painter, std::int32_t x, std::int32_t y, std::uint32_t size, std::string_view id,
    std::string_view name, bool caption)
{
    painter.platform_icon(scene::Rect { x, y, size, size }, "ios", id, fmt::format("shell:launch:{}", id),
        std::string(name));
    if (!caption)
        return;
    auto left = draw::coordinate(std::int64_t(x) - 14);
    auto width = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(size) + 28, UINT32_MAX));
    auto top = std::int64_t(y) + size;
    painter.label(left, draw::coordinate(top + 7), width, name, 12, draw::rgba(0x0000005A), draw::regular, draw::Align::Center);
    painter.label(left, draw::coordinate(top + 6), width, name, 12, draw::white, draw::regular, draw::Align::Center);
}

// FIXME: the lock screen, status bar, App Library, search, switcher and sheets.
void chrome(shared::Painter&, const shared::ShellContext&) { }

} // namespace hv::applications::desktop_scene::ios
