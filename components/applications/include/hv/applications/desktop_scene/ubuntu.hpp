// The Ubuntu look of the desktop: what the rest of the desktop asks of it.
// FIXME: the window title is the window's own stored title; the chrome and the window
// frame draw nothing yet.
#pragma once

#include <string>

#include "hv/applications/desktop_scene/shared/forward.hpp"

namespace hv::applications::desktop_scene::ubuntu {

// The whole title of a window in this look.
std::string window_title(const shared::WindowView& view);

// The whole chrome of the look (top bar, dock, Activities, app grid, lock screen,
// system menu) at the painter's z.
void chrome(shared::Painter& painter, const shared::ShellContext& context);

// The whole frame of a window (header bar, tabs, address bar, window buttons).
void window_frame(shared::Painter& painter, const shared::ShellContext& context, const shared::WindowView& view);

} // namespace hv::applications::desktop_scene::ubuntu
