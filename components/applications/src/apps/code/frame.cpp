#include "hv/applications/apps/code/frame.hpp"

namespace hv::applications::apps::code::frame {

// FIXME: the title bar with its menus and buttons.
void title_bar(desktop_scene::shared::Painter&, const desktop_scene::shared::ShellContext&,
    const desktop_scene::shared::WindowView&)
{
}

} // namespace hv::applications::apps::code::frame
