// The macOS look of the desktop: what the rest of the desktop asks of it.
// FIXME: only the window title exists yet, as the window's own stored title.
#pragma once

#include <string>

#include "hv/applications/desktop_scene/shared/forward.hpp"

namespace hv::applications::desktop_scene::macos {

// The whole title of a window in this look.
std::string window_title(const shared::WindowView& view);

} // namespace hv::applications::desktop_scene::macos
