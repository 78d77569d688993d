// The screens the renderer draws itself: on macOS the display-off and lock screens,
// Launchpad and the menu bar (then the look's Dock and open panel); on the phone
// looks the home screens under the windows (the iOS springboard with its calendar
// widget, page dots and dock; the Android date line, clock widget and launcher pages).
#pragma once

#include "hv/applications/desktop_scene/shared/forward.hpp"

namespace hv::applications::desktop_scene {

namespace macos {

// The macOS shell at the painter's z: by screen state the display-off screen, the
// lock screen, or Launchpad (when open), the menu bar, the Dock and the open panel.
void shell(shared::Painter& painter, const shared::ShellContext& context);

} // namespace macos

namespace ios {

// The iOS home screen: nothing while a window shows, the screen is not active, the
// launcher is open or the calendar panel is.
void background(shared::Painter& painter, const shared::ShellContext& context);

} // namespace ios

namespace android {

// The Android home screen: nothing while a window shows or the launcher is open.
void home_screen(shared::Painter& painter, const shared::ShellContext& context);

} // namespace android

} // namespace hv::applications::desktop_scene
