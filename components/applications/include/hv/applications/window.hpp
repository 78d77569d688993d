// Window: one desktop window, the application it was opened for, its content and how it
// sits on the screen (its own frame, the frame to go back to, snap side, maximized and
// minimized flags, workspace) with the scroll state of its panes; PointerCapture: the
// move or resize drag in progress. Copies are deep, content included.
//
// JSON: a window is an object of its fields in the order below, every field written
// but an empty "scroll" (an absent frame, restored frame or snap as null); "id",
// "title" and "state" are required, the rest defaulted; or an array of at most the 11
// values. A capture's six fields are all required.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_scene/scroll.hpp"
#include "hv/json/forward.hpp"
#include "hv/scene/geometry.hpp"

namespace hv::applications {

// The part of the screen a window is snapped to: "left", "right" or "full".
enum class WindowSnap : std::uint8_t {
    left,
    right,
    full,
};
HV_JSON_DECLARE_ENUM(WindowSnap);

struct Window {
    std::uint64_t id = 0; // the key the desktop files it under
    std::string title;
    std::string app_id; // as launched: "files", "editor", "terminal", a native id, ...
    AppState state;
    bool minimized = false;
    std::optional<scene::Rect> frame;          // its own floating frame; none until placed
    std::optional<scene::Rect> restored_frame; // kept while snapped or maximized
    bool maximized = false;                    // exactly when snapped "full"
    std::optional<WindowSnap> snapped;
    std::uint32_t workspace = 0;
    desktop_scene::scroll::Scroll scroll;
};
HV_JSON_DECLARE(Window);

// A window's scroll state holds nothing: no offset, grab, stretch or reveal.
bool scroll_is_empty(const desktop_scene::scroll::Scroll& scroll);

// A window being moved ("drag") or resized ("resize:" and an edge or corner: n, e, s,
// w, ne, nw, se, sw) by the pointer.
struct PointerCapture {
    std::uint64_t window = 0;
    std::string operation;
    std::int32_t start_x = 0; // where the drag began, in screen pixels
    std::int32_t start_y = 0;
    scene::Rect original; // the window's frame when the drag began
    bool moved = false;   // the pointer went far enough to count as a drag
};
HV_JSON_DECLARE(PointerCapture);

} // namespace hv::applications
