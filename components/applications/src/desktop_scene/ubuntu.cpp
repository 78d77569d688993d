#include "hv/applications/desktop_scene/ubuntu.hpp"

#include "hv/applications/desktop_scene/shared/window_view.hpp"

namespace hv::applications::desktop_scene::ubuntu {

// FIXME: the look's own title rules; until then the stored title.
std::string window_title(const shared::WindowView& view) { return view.title; }

} // namespace hv::applications::desktop_scene::ubuntu
