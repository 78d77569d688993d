// Names of the desktop drawing kit, for headers that only pass its types along.
#pragma once

namespace hv::applications::desktop_scene::shared {

struct Painter;
struct WindowView;
struct ShellOptions;
struct ShellContext;
struct CalendarDate;

} // namespace hv::applications::desktop_scene::shared
