// The pointer on the desktop: window moves and resizes by their chrome (with the
// movement threshold, minimum sizes, un-maximizing and snapping at the edges),
// application and scroll-bar gestures captured by their window, the wheel and hover.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "desktop_scene/shared/saturate.hpp"
#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "hv/applications/native_launch.hpp"
#include "hv/base/try.hpp"

namespace hv::applications {

namespace {

using desktop_scene::scroll::ScrollBar;
using desktop_scene::shared::saturate_i32;
using desktop_scene::shared::saturate_u32;

template <typename T>
using Result = std::expected<T, std::string>;

std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

constexpr std::int32_t move_threshold = 2; // pixels along both axes that move nothing
constexpr std::int32_t snap_side_margin = 12;
constexpr std::int32_t snap_top_margin = 10;
constexpr std::int32_t title_grab = 16; // from a restored window's top to the pointer
constexpr std::int64_t min_width = 320, min_height = 180;
constexpr std::string_view app_prefix = "app:";

bool is_window_gesture(std::string_view operation)
{
    static constexpr auto gestures = std::to_array<std::string_view>({
        "drag", "resize:n", "resize:e", "resize:s", "resize:w", "resize:ne", "resize:se", "resize:sw", "resize:nw" });
    return std::ranges::find(gestures, operation) != gestures.end();
}

// `value` kept within [low, high]; `low` wins when the range is empty.
std::int64_t clamp_low_first(std::int64_t value, std::int64_t low, std::int64_t high) { return std::max(low, std::min(value, high)); }

// The room an extent leaves in the area's extent, never below 0.
std::int64_t room(std::uint32_t area, std::int64_t extent) { return std::max<std::int64_t>(std::int64_t(area) - extent, 0); }

// The frame a maximized or snapped window comes back to when its first drag begins: its
// restored size (or the frame's), put so that the pointer keeps its place along the
// title bar and sits 16 pixels below its top.
scene::Rect unmaximized(Window& window, const PointerCapture& capture, scene::Rect area)
{
    auto& f = capture.original;
    auto restored = std::exchange(window.restored_frame, std::nullopt);
    std::int64_t wr = restored ? restored->width : f.width;
    std::int64_t hr = restored ? restored->height : f.height;
    auto nw = std::min<std::int64_t>(std::max<std::int64_t>(wr, 1), std::max<std::uint32_t>(area.width, 1));
    auto nh = std::min<std::int64_t>(std::max<std::int64_t>(hr, 1), std::max<std::uint32_t>(area.height, 1));
    auto rel = std::clamp<std::int64_t>(std::int64_t(capture.start_x) - f.x, 0, f.width);
    auto x = std::int64_t(capture.start_x) - rel * wr / std::max<std::int64_t>(f.width, 1);
    auto y = std::int64_t(capture.start_y) - title_grab;
    return {
        saturate_i32(std::clamp<std::int64_t>(x, area.x, area.x + room(area.width, nw))),
        saturate_i32(std::clamp<std::int64_t>(y, area.y, area.y + room(area.height, nh))),
        static_cast<std::uint32_t>(nw),
        static_cast<std::uint32_t>(nh),
    };
}

// The frame a resize by the edges gives, from the start frame `f` and the displacement.
scene::Rect resized(scene::Rect f, std::string_view edges, std::int64_t dx, std::int64_t dy, scene::Rect area)
{
    std::int64_t x = f.x, y = f.y, w = f.width, h = f.height;
    auto mw = std::min<std::int64_t>({ w, area.width, min_width });
    auto mh = std::min<std::int64_t>({ h, area.height, min_height });
    auto has = [&](char edge) { return edges.find(edge) != std::string_view::npos; };
    if (has('w')) {
        auto right = x + w;
        x = clamp_low_first(f.x + dx, area.x, right - mw);
        w = right - x;
    }
    if (has('n')) {
        auto bottom = y + h;
        y = clamp_low_first(f.y + dy, area.y, bottom - mh);
        h = bottom - y;
    }
    if (has('e'))
        w = clamp_low_first(std::int64_t(f.width) + dx, mw, std::max(mw, area.x + std::int64_t(area.width) - x));
    if (has('s'))
        h = clamp_low_first(std::int64_t(f.height) + dy, mh, std::max(mh, area.y + std::int64_t(area.height) - y));
    return { saturate_i32(x), saturate_i32(y), saturate_u32(w), saturate_u32(h) };
}

} // namespace

Result<void> DesktopState::pointer_down(std::uint64_t window, std::string_view target, std::int32_t x, std::int32_t y, scene::Rect area)
{
    // 1. Only the chrome's move and resize targets start a window gesture.
    if (!is_window_gesture(target))
        return fail("invalid window pointer operation");

    // 2-3. The frame at the press; the window comes to the front.
    auto frame = effective_frame(window, area);
    HV_TRY(focus(window));

    // 4. The gesture, replacing any other.
    pointer_capture = PointerCapture { .window = window, .operation = std::string(target), .start_x = x, .start_y = y, .original = frame, .moved = false };
    return {};
}

Result<bool> DesktopState::pointer_move(std::int32_t x, std::int32_t y, scene::Rect area)
{
    // 1. The window gesture in progress; an application's is not ours to move.
    if (!pointer_capture || !is_window_gesture(pointer_capture->operation))
        return false;
    auto capture = std::move(*std::exchange(pointer_capture, std::nullopt));

    // 2-3. Nothing moves until the pointer has travelled 3 pixels along either axis.
    auto dx = std::int64_t(saturate_i32(std::int64_t(x) - capture.start_x));
    auto dy = std::int64_t(saturate_i32(std::int64_t(y) - capture.start_y));
    if (!capture.moved && std::llabs(dx) <= move_threshold && std::llabs(dy) <= move_threshold) {
        pointer_capture = std::move(capture);
        return true;
    }

    // 4. The window; when it is gone the gesture stays dropped.
    auto found = windows.find(capture.window);
    if (found == windows.end())
        return fail("window not found");
    auto& window = found->second;

    // 5-6. The start frame, which a first drag of a maximized or snapped window restores.
    auto f = capture.original;
    bool drag = capture.operation == "drag";
    if (!capture.moved && drag && (window.maximized || window.snapped))
        f = unmaximized(window, capture, area);

    // 7. Moving the window makes it float.
    window.maximized = false;
    window.snapped.reset();
    window.restored_frame.reset();

    // 8-10. The new frame from the start frame and the whole displacement, kept in the area.
    scene::Rect frame = drag ? scene::Rect { saturate_i32(f.x + dx), saturate_i32(f.y + dy), f.width, f.height }
                             : resized(f, std::string_view(capture.operation).substr(std::string_view("resize:").size()), dx, dy, area);
    window.frame = clamp_frame(frame, area);

    // 11. The gesture goes on from the start frame.
    capture.original = f;
    capture.moved = true;
    pointer_capture = std::move(capture);
    return true;
}

Result<bool> DesktopState::pointer_up(std::int32_t x, std::int32_t y, scene::Rect area)
{
    // 1. The last move.
    HV_TRY(pointer_move(x, y, area));

    // 2. The gesture ends.
    if (!pointer_capture || !is_window_gesture(pointer_capture->operation))
        return false;
    auto capture = std::move(*std::exchange(pointer_capture, std::nullopt));

    // 3. A dragged window dropped at an edge of the area snaps there.
    if (capture.moved && capture.operation == "drag") {
        std::optional<WindowSnap> side;
        if (std::int64_t(x) <= std::int64_t(area.x) + snap_side_margin)
            side = WindowSnap::left;
        else if (std::int64_t(x) >= std::int64_t(area.x) + area.width - snap_side_margin)
            side = WindowSnap::right;
        else if (std::int64_t(y) <= std::int64_t(area.y) + snap_top_margin)
            side = WindowSnap::full;
        if (side)
            HV_TRY(snap(capture.window, *side, area));
    }
    return true;
}

Result<AppEffects> DesktopState::app_pointer_down_with(std::uint64_t id, std::string_view target, std::int32_t x, std::int32_t y, scene::Rect box, std::uint8_t button)
{
    // 1. The window comes to the front.
    HV_TRY(focus(id));

    // 2. The application learns the button and modifiers before the press.
    auto found = windows.find(id);
    auto* native = found == windows.end() ? nullptr : std::get_if<NativeApp>(&found->second.state.value);
    if (native)
        native->set_pointer_context(button, pointer_modifiers);

    // 3. The window must still be there.
    if (found == windows.end())
        return fail("window not found");

    // 4-5. A scroll bar takes the press itself; anything else goes to the application,
    //      both relative to the box that was hit.
    auto rel_x = saturate_i32(std::int64_t(x) - box.x);
    auto rel_y = saturate_i32(std::int64_t(y) - box.y);
    AppEffects effects;
    if (ScrollBar::parse(target)) {
        HV_TRY(found->second.scroll.drag(target, PointerPhase::press, rel_x, rel_y));
    } else {
        if (!native)
            return fail("window is not a native application");
        effects = HV_TRY(native->pointer(id, target, PointerPhase::press, rel_x, rel_y, clock_us));
    }

    // 6-7. The window holds the pointer until the release.
    pointer_capture = PointerCapture { .window = id, .operation = std::string(app_prefix) + std::string(target), .start_x = x, .start_y = y, .original = box, .moved = false };
    return effects;
}

std::optional<Result<AppEffects>> DesktopState::app_pointer(PointerPhase phase, std::int32_t x, std::int32_t y)
{
    // 1. Only an application gesture.
    if (!pointer_capture || !pointer_capture->operation.starts_with(app_prefix))
        return std::nullopt;

    // 2. A move keeps the capture; a release or cancel ends it whatever follows.
    auto capture = *pointer_capture;
    if (phase == PointerPhase::move)
        pointer_capture->moved = true;
    else
        pointer_capture.reset();
    auto target = std::string_view(capture.operation).substr(app_prefix.size());

    // 3. The position relative to the box of the press.
    auto rel_x = saturate_i32(std::int64_t(x) - capture.original.x);
    auto rel_y = saturate_i32(std::int64_t(y) - capture.original.y);

    // 4. To the scroll bar or the application.
    auto found = windows.find(capture.window);
    if (found == windows.end())
        return fail("window not found");
    if (ScrollBar::parse(target)) {
        if (auto dragged = found->second.scroll.drag(target, phase, rel_x, rel_y); !dragged)
            return fail(std::move(dragged.error()));
        return AppEffects {};
    }
    auto* native = std::get_if<NativeApp>(&found->second.state.value);
    if (!native)
        return fail("window not found");
    return native->pointer(capture.window, target, phase, rel_x, rel_y, clock_us);
}

Result<void> DesktopState::press_at(std::string_view, std::int32_t, std::int32_t)
{
    if (!focused)
        return fail("no focused window");
    auto found = windows.find(*focused);
    auto* native = found == windows.end() ? nullptr : std::get_if<NativeApp>(&found->second.state.value);
    if (!native)
        return {};
    native->set_pointer_context(pointer_button, pointer_modifiers);
    // Only the code editor takes a long press, with its own handler once it exists here.
    if (native->tag() == AppTag::code)
        return fail(unavailable_message(AppTag::code));
    return {};
}

Result<bool> DesktopState::wheel(std::uint64_t id, std::string_view target, std::int32_t x, std::int32_t y, const WheelInput& input)
{
    // 1. The window.
    auto found = windows.find(id);
    if (found == windows.end())
        return fail("window not found");
    auto& state = found->second.state.value;

    // 2. A terminal scrolls its transcript a line per 19 units, at least one line.
    if (auto* terminal = std::get_if<AppState::Terminal>(&state)) {
        constexpr std::int64_t units_per_line = 19, most = 4096;
        std::int64_t delta = input.delta_y;
        if (delta == 0)
            return false;
        auto lines = std::llabs(delta) >= units_per_line ? delta / units_per_line : (delta > 0 ? 1 : -1);
        auto before = std::min<std::uint64_t>(terminal->scroll, most + units_per_line);
        auto after = static_cast<std::size_t>(std::clamp<std::int64_t>(std::int64_t(before) - lines, 0, most));
        bool changed = after != terminal->scroll;
        terminal->scroll = after;
        return changed;
    }

    // 3. A native application takes the wheel itself.
    if (auto* native = std::get_if<NativeApp>(&state))
        return native->wheel(target, x, y, input);

    // 4. Other contents do not scroll by the wheel here.
    return false;
}

AppEffects DesktopState::app_hover(std::uint64_t id, std::string_view target, std::int32_t x, std::int32_t y)
{
    auto found = windows.find(id);
    auto* native = found == windows.end() ? nullptr : std::get_if<NativeApp>(&found->second.state.value);
    return native ? native->hover(id, target, x, y) : AppEffects {};
}

bool DesktopState::app_hovers(std::uint64_t id, std::string_view target) const
{
    auto found = windows.find(id);
    auto* native = found == windows.end() ? nullptr : std::get_if<NativeApp>(&found->second.state.value);
    return native && native->hovers(target);
}

bool DesktopState::app_drags(std::uint64_t id, std::string_view target) const
{
    auto found = windows.find(id);
    if (found == windows.end())
        return false;
    if (ScrollBar::parse(target))
        return true;
    auto* native = std::get_if<NativeApp>(&found->second.state.value);
    return native && native->drags(target);
}

bool DesktopState::app_takes_secondary(std::uint64_t id, std::string_view target) const
{
    auto found = windows.find(id);
    auto* native = found == windows.end() ? nullptr : std::get_if<NativeApp>(&found->second.state.value);
    if (!native)
        return false;
    // The code editor's explorer tree and text take context presses; the CAD modeller's
    // 3D view does too, recognised by the modeller itself once it exists here.
    if (native->tag() == AppTag::code)
        return target.starts_with("code:tree:") || target.starts_with("code:editor:");
    return false;
}

std::string_view DesktopState::app_hover_cursor(std::uint64_t id, std::string_view target) const
{
    auto found = windows.find(id);
    auto* native = found == windows.end() ? nullptr : std::get_if<NativeApp>(&found->second.state.value);
    if (!native)
        return "default";
    if (native->tag() == AppTag::code)
        return target.starts_with("code:editor:") ? "text" : "pointer";
    return "crosshair";
}

} // namespace hv::applications
