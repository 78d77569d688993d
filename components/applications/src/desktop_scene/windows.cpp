#include "hv/applications/desktop_scene/windows.hpp"

#include "hv/applications/desktop_scene/shared/window_view.hpp"

namespace hv::applications::desktop_scene::windows {

// FIXME: the look's own title rules; until then the stored title.
std::string window_title(const shared::WindowView& view) { return view.title; }

// FIXME: the taskbar, Start menu, flyouts and lock screen.
void chrome(shared::Painter&, const shared::ShellContext&) { }

} // namespace hv::applications::desktop_scene::windows
