// The Windows look of the desktop: what the rest of the desktop asks of it.
// FIXME: the window title is the window's own stored title and the chrome draws
// nothing yet.
#pragma once

#include <string>

#include "hv/applications/desktop_scene/shared/forward.hpp"

namespace hv::applications::desktop_scene::windows {

// The whole title of a window in this look.
std::string window_title(const shared::WindowView& view);

// The whole chrome of the look (taskbar, Start menu, flyouts, lock screen) at the
// painter's z.
void chrome(shared::Painter& painter, const shared::ShellContext& context);

} // namespace hv::applications::desktop_scene::windows
