// What the iOS look's two source files share: the home-screen sizes, the keyboard's
// geometry and planes, the full-screen overlay, the front window, the clock text and
// the panels drawn from ios_panels.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "hv/applications/desktop_records.hpp"
#include "hv/applications/desktop_scene/ios.hpp"
#include "hv/applications/desktop_scene/shared/shell_context.hpp"

namespace hv::applications::desktop_scene::ios {

// The home screen's sizes for a screen: icon I_, cell C, dock height D, grid top T,
// free height A, rows R, row pitch P, margin M and column pitch Q.
struct Sizes {
    std::int64_t I_, C, D, T, A, R, P, M, Q;
    static Sizes of(std::uint32_t width, std::uint32_t height);
};

// The keyboard's gap, key width and height, panel height, and whether it fits.
struct KeyboardGeometry {
    std::int64_t gap, key_width, key_height, panel;
    bool fits;
    static KeyboardGeometry of(std::uint32_t width, std::uint32_t height);
};

// The three character rows of a keyboard plane.
const std::array<std::u32string, 3>& plane_rows(Plane plane);

// The full upper-case mapping of a character, as UTF-8.
std::string upper_case(char32_t c);

// A full-screen layer: a blurring backdrop, a tint and a region with the target.
void overlay(shared::Painter& painter, const shared::ShellContext& context, std::uint32_t tint, std::string target,
    std::string label);

// The topmost focused window that is not minimized, else the topmost not minimized.
const shared::WindowView* front_window(const shared::ShellContext& context);

// "9:05": the clock's time on a 12-hour dial without AM or PM.
std::string time_text(std::uint64_t clock);

// The panels of ios_panels.cpp.
void notification_center(shared::Painter& painter, const shared::ShellContext& context);
void today_view(shared::Painter& painter, const shared::ShellContext& context);
void switcher(shared::Painter& painter, const shared::ShellContext& context);
void browser_sheet(shared::Painter& painter, const shared::ShellContext& context, const shared::WindowView& browser,
    std::string_view panel);

} // namespace hv::applications::desktop_scene::ios
