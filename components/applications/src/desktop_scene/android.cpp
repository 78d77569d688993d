#include "hv/applications/desktop_scene/android.hpp"

#include "desktop_scene/look_names.hpp"
#include "hv/applications/desktop_scene/shared/window_view.hpp"

namespace hv::applications::desktop_scene::android {

std::optional<std::string> app_bar_title(const shared::WindowView& view)
{
    if (view.app == "editor")
        return std::nullopt;
    if (view.app == "files") {
        auto name = names::last_component(view.path);
        return std::string(name.empty() ? "Internal storage" : name);
    }
    return app_name(view.app).value_or(view.title);
}

std::optional<std::string> app_name(std::string_view app)
{
    if (auto name = names::lookup(app_table, app))
        return std::string(*name);
    return std::nullopt;
}

// FIXME: the launcher's pages.
std::uint32_t home_pages(std::span<const std::string>, std::uint32_t, std::uint32_t) { return 1; }

// FIXME: the weekday, month and day.
std::string short_date(std::uint64_t) { return {}; }

// FIXME: the launcher pages and the drawer.
void launcher_pages(shared::Painter&, const shared::ShellContext&) { }

// FIXME: the status bar, shade, lock screen, navigation bar, recents and drawer.
void chrome(shared::Painter&, const shared::ShellContext&) { }

} // namespace hv::applications::desktop_scene::android
