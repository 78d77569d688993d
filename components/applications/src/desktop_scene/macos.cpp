#include "hv/applications/desktop_scene/macos.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "desktop_scene/draw.hpp"
#include "desktop_scene/look_names.hpp"
#include "hv/applications/desktop_scene/shared/shell_context.hpp"
#include "hv/applications/desktop_scene/shared/window_view.hpp"

namespace hv::applications::desktop_scene::macos {

std::optional<std::string_view> app_name(std::string_view app) { return names::lookup(app_table, app); }

std::string window_title(const shared::WindowView& view)
{
    static constexpr names::TitleRules rules {
        app_name,
        basename,
        [](const shared::WindowView& v) { return basename(v.path); },
        [](const shared::WindowView& v) {
            auto identity = v.shell_identity();
            return identity ? fmt::format("{} — -zsh", identity->user) : std::string("Terminal");
        },
        "Untitled",
        "New Tab",
    };
    return names::desktop_title(view, rules);
}

std::string basename(std::string_view path)
{
    auto name = names::last_component(path);
    return std::string(name.empty() ? "Macintosh HD" : name);
}

void tool(shared::Painter& painter, const shared::ShellContext& context, const scene::Rect& rect,
    std::string_view symbol, scene::Color color)
{
    if (draw::hovered(context.pointer, rect))
        draw::rounded(painter, rect, draw::rgba(0x00000012), 6);
    auto size = std::min<std::uint32_t>(rect.height, 16);
    auto x = std::int64_t(rect.x) + (std::int64_t(rect.width) - size) / 2;
    auto y = std::int64_t(rect.y) + (std::int64_t(rect.height) - size) / 2;
    painter.symbol(symbol, draw::coordinate(x), draw::coordinate(y), size, color);
}

// FIXME: the menu titles of the focused application.
std::vector<MenuTitle> menu_layout(text::Typeface, const shared::ShellContext&) { return {}; }

// FIXME: the Dock.
void dock(shared::Painter&, const shared::ShellContext&) { }

// FIXME: the panel surfaces.
void panel_surface(shared::Painter&, const shared::ShellContext&, std::string_view) { }

// FIXME: the traffic lights.
void traffic_lights(shared::Painter&, const shared::ShellContext&, const shared::WindowView&, std::int32_t) { }

} // namespace hv::applications::desktop_scene::macos
