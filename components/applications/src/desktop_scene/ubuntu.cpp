#include "hv/applications/desktop_scene/ubuntu.hpp"

#include "desktop_scene/look_names.hpp"
#include "hv/applications/desktop_scene/shared/window_view.hpp"

namespace hv::applications::desktop_scene::ubuntu {

std::optional<std::string_view> app_name(std::string_view app) { return names::lookup(app_table, app); }

std::string basename(std::string_view path)
{
    auto name = names::last_component(path);
    return std::string(name.empty() ? "Computer" : name);
}

std::string window_title(const shared::WindowView& view)
{
    static constexpr names::TitleRules rules {
        app_name,
        basename,
        [](const shared::WindowView& v) {
            return !v.home.empty() && v.tilde(v.path) == "~" ? std::string("Home") : basename(v.path);
        },
        [](const shared::WindowView& v) { return names::identity_title(v, "Terminal"); },
        "Untitled Document",
        "New Tab",
    };
    return names::desktop_title(view, rules);
}

// FIXME: the top bar, dock, Activities, app grid, lock screen and system menu.
void chrome(shared::Painter&, const shared::ShellContext&) { }

// FIXME: the header bar and its buttons.
void window_frame(shared::Painter&, const shared::ShellContext&, const shared::WindowView&) { }

} // namespace hv::applications::desktop_scene::ubuntu
