// The desktop renderer: one machine's desktop turned into the scene of one frame. The
// environment draws every window's content into a scene of its own, packs it with the
// window's frame, title and flags into a WindowView, and calls the renderer, which
// lays out the screen from those views and the look: wallpaper and desktop icons or
// the phone home screen (z 0), each visible window with its frame, browser toolbar,
// content and resize regions (the i-th from the bottom at 1000 * i + 100, its content
// at + 10, its resize regions 20 above that), the look's chrome (z 1,000,000) and the
// pointer cursor (z 2,000,000). Node ids follow drawing order from 2^60, so the same
// inputs always give the same scene, id for id.
#pragma once

#include <cstdint>
#include <vector>

#include "hv/applications/desktop_scene/shared/shell_context.hpp"
#include "hv/applications/desktop_scene/shared/window_view.hpp"
#include "hv/applications/desktop_scene/theme.hpp"
#include "hv/scene/scene.hpp"

namespace hv::applications::desktop_scene {

// The first node id of a desktop scene.
inline constexpr std::uint64_t desktop_first_id = std::uint64_t(1) << 60;

// Layers of the desktop scene by z.
inline constexpr std::int32_t chrome_z = 1'000'000;
inline constexpr std::int32_t cursor_z = 2'000'000;

// The scene of one frame. `windows` are the current workspace's windows bottom first,
// each with its effective frame; `clock` (microseconds) is also the scene's revision.
// A screen narrower or lower than 240 pixels shows the top visible window's content
// alone, clipped to the screen. Never fails.
scene::Scene render_desktop_with_options(DesktopTheme look, std::uint32_t width, std::uint32_t height,
    std::uint64_t clock, bool launcher_open, std::vector<shared::WindowView> windows, shared::ShellOptions options);

} // namespace hv::applications::desktop_scene
