#include "hv/applications/desktop_scene/ubuntu.hpp"

#include "hv/applications/desktop_scene/shared/window_view.hpp"

namespace hv::applications::desktop_scene::ubuntu {

// FIXME: the look's own title rules; until then the stored title.
std::string window_title(const shared::WindowView& view) { return view.title; }

// FIXME: the top bar, dock, Activities, app grid, lock screen and system menu.
void chrome(shared::Painter&, const shared::ShellContext&) { }

// FIXME: the header bar and its buttons.
void window_frame(shared::Painter&, const shared::ShellContext&, const shared::WindowView&) { }

} // namespace hv::applications::desktop_scene::ubuntu
