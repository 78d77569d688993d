// The browser's own toolbar, drawn into the band that window_content_rect_for_kind
// keeps free in a browser window: back, forward and reload, the address field, the
// bookmark star and, per look, the tab bar, share, new-tab, download, profile and menu
// buttons; on Android also the tab switcher while the "window" panel is open. It reads
// only the view and the shell context, which the environment fills from the browser.
#pragma once

#include <string_view>

#include "hv/applications/desktop_scene/shared/forward.hpp"

namespace hv::applications::desktop_scene {

// The toolbar of a browser window in the context's look.
void browser_chrome(shared::Painter& painter, const shared::ShellContext& context, const shared::WindowView& view);

// The address a browser title carries: the part after its first " — ", or the whole
// title without one.
std::string_view browser_address(std::string_view title);

// The host of an address: the text after its first "://" (when present) up to the
// first "/".
std::string_view browser_host(std::string_view address);

} // namespace hv::applications::desktop_scene
