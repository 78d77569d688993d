#include "hv/applications/desktop_scene/windows.hpp"

#include "desktop_scene/look_names.hpp"
#include "hv/applications/desktop_scene/shared/window_view.hpp"

namespace hv::applications::desktop_scene::windows {

std::optional<std::string_view> app_label(std::string_view app) { return names::lookup(app_table, app); }

std::string basename(std::string_view path)
{
    auto name = names::last_component(path, "/\\");
    return std::string(name.empty() ? "This PC" : name);
}

std::string window_title(const shared::WindowView& view)
{
    // A PowerShell prompt names no user: its window is the shell's own.
    static constexpr names::TitleRules rules {
        app_label,
        basename,
        [](const shared::WindowView& v) { return basename(v.path); },
        [](const shared::WindowView& v) {
            return names::identity_title(v, v.caption.starts_with("PS ") ? "Windows PowerShell" : "Terminal");
        },
        "Untitled",
        "New tab",
    };
    return names::desktop_title(view, rules);
}

// FIXME: the taskbar, Start menu, flyouts and lock screen.
void chrome(shared::Painter&, const shared::ShellContext&) { }

} // namespace hv::applications::desktop_scene::windows
