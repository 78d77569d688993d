/*
 * Decides which window is on top, which one has the focus and where it is drawn. The drawing
 * order, bottom first, is derived from the stacking and the window map, and closing or minimizing
 * the focused window hands the focus to the topmost shown one. Maximizing and snapping save the
 * frame to return to, set flags and end by focusing; the rectangle is worked out from those flags
 * on request. A further part passes shared session state from the newest native window of an
 * application to those behind it.
 */
#include <algorithm>
#include <iterator>
#include <map>

#include "hv/applications/desktop_state.hpp"

namespace hv::applications {

namespace {

std::unexpected<std::string> window_not_found() { return std::unexpected<std::string>("window not found"); }

// Callers add in 64 bits and narrow here, so a sum beyond the 32-bit range sticks at its end
// instead of wrapping to the opposite side.
std::int32_t saturate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// value clamped into [low, low + room].
std::int32_t clamp_into(std::int32_t value, std::int32_t low, std::uint32_t room)
{
    return saturate(std::clamp<std::int64_t>(value, low, std::int64_t(low) + room));
}

} // namespace

// The size is settled first, since the room left for the position depends on it. In an area 1000
// wide at x 0, a frame at x 900 with width 400 has 600 of room and moves to x 600. A frame larger
// than the area shrinks to it, and an empty area still gives a 1 by 1 frame at its corner.
scene::Rect clamp_frame(scene::Rect frame, scene::Rect area)
{
    auto width = std::min(std::max(frame.width, 1u), std::max(area.width, 1u));
    auto height = std::min(std::max(frame.height, 1u), std::max(area.height, 1u));
    auto room_x = area.width > width ? area.width - width : 0u;
    auto room_y = area.height > height ? area.height - height : 0u;
    return { clamp_into(frame.x, area.x, room_x), clamp_into(frame.y, area.y, room_y), width, height };
}

// Bottom first, topmost last. Stacked ids without a window are skipped: stacking {3, 9} with
// windows 1, 3 and 5 gives {3, 1, 5}.
std::vector<std::uint64_t> DesktopState::ordered_windows() const
{
    std::vector<std::uint64_t> order;
    order.reserve(windows.size());
    for (auto id : stacking) {
        if (windows.contains(id))
            order.push_back(id);
    }
    // Windows missing from the stacking follow, by ascending id. The frame is composed
    // from this order on every call, so the lookup is a binary search, not a scan.
    auto stacked = stacking;
    // Sorting is done on a copy because the order of stacking itself is the z-order.
    std::ranges::sort(stacked);
    for (auto& [id, window] : windows) {
        if (!std::ranges::binary_search(stacked, id))
            order.push_back(id);
    }
    return order;
}

namespace {

// The topmost window that is not minimized, if any.
std::optional<std::uint64_t> topmost_shown(const DesktopState& desktop)
{
    auto order = desktop.ordered_windows();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto found = desktop.windows.find(*it);
        if (found != desktop.windows.end() && !found->second.minimized)
            return *it;
    }
    return std::nullopt;
}

} // namespace

std::expected<void, std::string> DesktopState::focus(std::uint64_t id)
{
    auto found = windows.find(id);
    if (found == windows.end())
        return window_not_found();
    // The focused window is always one of the desktop shown.
    workspace = found->second.workspace;
    found->second.minimized = false;
    // Removing the id before appending it keeps it in the stacking once, and also works for a
    // window that was not stacked yet.
    std::erase(stacking, id);
    stacking.push_back(id);
    focused = id;
    launcher_open = false;
    panel.reset();
    search.clear();
    return {};
}

std::expected<void, std::string> DesktopState::close(std::uint64_t id)
{
    // The window leaves the map first, so the search for a new focus below cannot pick it again.
    if (!windows.erase(id))
        return window_not_found();
    std::erase(stacking, id);
    if (pointer_capture && pointer_capture->window == id)
        pointer_capture.reset();
    if (focused == id)
        focused = topmost_shown(*this);
    return {};
}

std::expected<void, std::string> DesktopState::minimize(std::uint64_t id)
{
    // A drag of the window ends even when the window is gone.
    if (pointer_capture && pointer_capture->window == id)
        pointer_capture.reset();
    auto found = windows.find(id);
    if (found == windows.end())
        return window_not_found();
    // Set before the focus is chosen, because topmost_shown passes over minimized windows.
    found->second.minimized = true;
    if (focused == id)
        focused = topmost_shown(*this);
    return {};
}

std::expected<void, std::string> DesktopState::cycle()
{
    auto order = ordered_windows();
    if (order.empty())
        return {};
    // The default serves when nothing is focused or the focused window is the sole one. Otherwise
    // the topmost other window is taken, and focusing raises it, so repeated calls alternate
    // between two windows: {1, 2, 3} with 3 focused becomes {1, 3, 2}, then {1, 2, 3}. Minimized
    // windows take part and are shown again.
    auto next = order.back();
    if (focused) {
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            if (*it != *focused) {
                next = *it;
                break;
            }
        }
    }
    return focus(next);
}

// Maximized wins over snapped, snapped over a stored frame, and the cascade serves windows with
// none of these. An unknown id gets the whole area.
scene::Rect DesktopState::effective_frame(std::uint64_t id, scene::Rect area) const
{
    auto found = windows.find(id);
    if (found == windows.end() || found->second.maximized)
        return area;
    auto& window = found->second;
    if (window.snapped) {
        // The right half takes the odd pixel: a width of 1001 splits into 500 and 501, with no gap
        // between them.
        auto half = area.width / 2;
        switch (*window.snapped) {
        case WindowSnap::left:
            return { area.x, area.y, half, area.height };
        case WindowSnap::right:
            return { saturate(std::int64_t(area.x) + half), area.y, area.width - half, area.height };
        case WindowSnap::full:
            return area;
        }
    }
    if (window.frame)
        return clamp_frame(*window.frame, area);
    // The cascade: each id steps down and right, seven steps before starting over.
    auto n = std::int64_t(id % 7);
    // Id 8 gives n = 1, so it starts 84 right of and 66 below the area's corner. The size is four
    // fifths of the area up to 1000 by 680, multiplied in 64 bits to avoid overflow. Id 6 in an
    // area 1000 wide would start at 224 with width 800, and the clamp pulls it back to 200.
    scene::Rect cascade {
        saturate(area.x + 28 * n + 56),
        saturate(area.y + 28 * n + 38),
        static_cast<std::uint32_t>(std::min<std::uint64_t>(4ull * area.width / 5, 1000)),
        static_cast<std::uint32_t>(std::min<std::uint64_t>(4ull * area.height / 5, 680)),
    };
    return clamp_frame(cascade, area);
}

std::expected<void, std::string> DesktopState::maximize(std::uint64_t id, scene::Rect area)
{
    // Taken before the flags change, as it would otherwise describe the new placement instead of
    // the one to return to.
    auto shown = effective_frame(id, area);
    auto found = windows.find(id);
    if (found == windows.end())
        return window_not_found();
    auto& window = found->second;
    if (window.maximized) {
        // Emptying restored_frame lets the next snap or maximize record a fresh one. The frame is
        // clamped again because the area may differ from the one it was saved in.
        auto restored = std::exchange(window.restored_frame, std::nullopt);
        window.frame = clamp_frame(restored.value_or(shown), area);
        window.maximized = false;
        window.snapped.reset();
    } else {
        // A snapped window already holds its earlier frame. Keeping it means that snapping left,
        // maximizing and maximizing again returns to the free placement, not to the half.
        if (!window.restored_frame)
            window.restored_frame = shown;
        window.maximized = true;
        window.snapped = WindowSnap::full;
    }
    return focus(id);
}

std::expected<void, std::string> DesktopState::snap(std::uint64_t id, WindowSnap side, scene::Rect area)
{
    auto shown = effective_frame(id, area);
    auto found = windows.find(id);
    if (found == windows.end())
        return window_not_found();
    auto& window = found->second;
    if (!window.restored_frame)
        window.restored_frame = shown;
    window.snapped = side;
    // Snapping to full counts as maximized, so a following maximize call restores the window.
    window.maximized = side == WindowSnap::full;
    return focus(id);
}

bool DesktopState::busy() const
{
    return std::ranges::any_of(windows, [](const auto& entry) {
        auto* native = std::get_if<NativeApp>(&entry.second.state.value);
        return native && native->exporting();
    });
}

AppEffects DesktopState::background()
{
    AppEffects effects;
    for (auto& [id, window] : windows) {
        auto* native = std::get_if<NativeApp>(&window.state.value);
        if (!native || !native->exporting())
            continue;
        std::ranges::move(native->background(id), std::back_inserter(effects));
    }
    return effects;
}

namespace {

// The window of each application sharing sessions that holds its newest revision: the
// first in id order among those with the highest.
std::map<AppTag, std::pair<std::uint64_t, std::uint64_t>> newest_linked(const DesktopState& desktop)
{
    std::map<AppTag, std::pair<std::uint64_t, std::uint64_t>> newest; // window id, revision
    for (const auto& [id, window] : desktop.windows) {
        const auto* native = std::get_if<NativeApp>(&window.state.value);
        auto revision = native ? native->linked_revision() : std::nullopt;
        if (!revision)
            continue;
        auto [found, added] = newest.try_emplace(native->tag(), id, *revision);
        // The strict comparison keeps the lowest id on a tie: revisions 4, 7 and 7 in windows 1, 2
        // and 3 select window 2.
        if (!added && *revision > found->second.second)
            found->second = { id, *revision };
    }
    return newest;
}

} // namespace

bool DesktopState::needs_settle() const
{
    auto newest = newest_linked(*this);
    return std::ranges::any_of(windows, [&](const auto& entry) {
        const auto* native = std::get_if<NativeApp>(&entry.second.state.value);
        auto revision = native ? native->linked_revision() : std::nullopt;
        // The lookup with at cannot miss, since a window with a revision has put its tag into the
        // map.
        return revision && *revision < newest.at(native->tag()).second;
    });
}

void DesktopState::settle_linked()
{
    // The holders are computed once, before the first copy, so changes made in the loop do not
    // alter who gives the state.
    for (const auto& [tag, holder] : newest_linked(*this)) {
        // A copy, so that the windows taking it never alias the one giving it.
        auto source = std::get<NativeApp>(windows.at(holder.first).state.value);
        for (auto& [id, window] : windows) {
            auto* native = std::get_if<NativeApp>(&window.state.value);
            if (!native || native->tag() != tag)
                continue;
            if (auto revision = native->linked_revision(); revision && *revision < holder.second)
                native->take_linked(source);
        }
    }
}

void DesktopState::home_screen()
{
    // Tested before the fields below are cleared. From an open window the first call goes home and
    // keeps the page; a second call finds nothing open and returns to page 0.
    if (!panel && !launcher_open && !focused)
        home_page = 0;
    pointer_capture.reset();
    for (auto& [id, window] : windows)
        window.minimized = true;
    focused.reset();
    launcher_open = false;
    panel.reset();
    search.clear();
}

} // namespace hv::applications
