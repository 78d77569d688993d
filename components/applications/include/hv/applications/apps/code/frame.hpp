// The code editor's own title bar, which it draws in place of the look's title bar on
// the desktop looks.
// FIXME: the editor's title bar (menus, command centre, layout buttons) draws nothing yet.
#pragma once

#include "hv/applications/desktop_scene/shared/forward.hpp"

namespace hv::applications::apps::code::frame {

void title_bar(desktop_scene::shared::Painter& painter, const desktop_scene::shared::ShellContext& context,
    const desktop_scene::shared::WindowView& view);

} // namespace hv::applications::apps::code::frame
