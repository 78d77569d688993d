// What the Android look's two source files share: the palette, the keyboard's geometry and the
// full-screen pages and overlays drawn from android_panels.cpp.
#pragma once

#include <cstdint>

#include "hv/applications/desktop_scene/android.hpp"
#include "hv/applications/desktop_scene/shared/shell_context.hpp"
#include "desktop_scene/draw.hpp"

namespace hv::applications::desktop_scene::android {

// The look's palette, shared by both source files.
inline constexpr scene::Color dark_ink = draw::rgba(0x1A1C16FF);
inline constexpr scene::Color muted_ink = draw::rgba(0x44483CFF);
inline constexpr scene::Color accent = draw::rgba(0x4C662BFF);
inline constexpr scene::Color active_fill = draw::rgba(0xCDEDA3FF);
inline constexpr scene::Color active_ink = draw::rgba(0x243610FF);

// The keyboard's gap, key width and height, panel height, and whether it fits.
struct KeyboardGeometry {
    std::int64_t gap, key_width, key_height, panel;
    bool fits;
    static KeyboardGeometry of(std::uint32_t width, std::uint32_t height);
};

// The sections of android_panels.cpp.
void recents(shared::Painter& painter, const shared::ShellContext& context);
void keyboard(shared::Painter& painter, const shared::ShellContext& context, const KeyboardGeometry& geometry);
void calendar_page(shared::Painter& painter, const shared::ShellContext& context);
void about_phone(shared::Painter& painter, const shared::ShellContext& context);
void context_sheet(shared::Painter& painter, const shared::ShellContext& context);

} // namespace hv::applications::desktop_scene::android
