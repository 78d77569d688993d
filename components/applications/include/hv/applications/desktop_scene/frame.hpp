// Window frames: the shadow, border, title or navigation bar with its title, the window
// buttons and tabs of one window, with the drag and button targets through which
// agents move, minimize, maximize, close and switch windows and tabs. The renderer
// draws one per visible window at the window's layer, before its content.
#pragma once

#include <optional>
#include <string_view>

#include "hv/applications/desktop_scene/shared/forward.hpp"

namespace hv::applications::desktop_scene {

// The frame of the view in the context's look.
void frame(shared::Painter& painter, const shared::ShellContext& context, const shared::WindowView& view);

// A "nav" chrome value of a phone window: "back" or "menu", the content target it
// acts on, and an optional label (which may hold colons).
struct NavButton {
    std::string_view kind;
    std::string_view target;
    std::optional<std::string_view> label;
};

// The navigation button a "nav" value asks for: nothing for another kind or a value
// without a target part.
std::optional<NavButton> parse_nav(std::string_view value);

} // namespace hv::applications::desktop_scene
