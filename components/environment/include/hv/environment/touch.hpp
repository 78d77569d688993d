// The arithmetic of touch input on the phone looks, apart from any environment: which
// shell gesture a finished drag stands for, how far a pane stretches past its ends,
// how fast a finger left the glass and how far the content flies after it. The
// environment's touch scrolling and pointer actions call these; every result is a
// pure function of its arguments, with the same bits on every machine.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "hv/applications/desktop_scene/theme.hpp"

namespace hv::applications {
struct DesktopState;
class NativeApp;
}

namespace hv::environment::touch {

using applications::desktop_scene::DesktopTheme;

// The shortest move along its main axis that a drag must make to count as a gesture.
inline constexpr std::int32_t gesture_distance = 71;

// What one finished drag on a machine's desktop is.
struct Drag {
    DesktopTheme look = DesktopTheme::ios;
    std::pair<std::int32_t, std::int32_t> start {};
    std::pair<std::int32_t, std::int32_t> end {};
    std::int32_t width = 0;                // of the pointer coordinate space
    std::int32_t height = 0;
    std::optional<std::string_view> target; // the control under the start point
};

// The shell target a drag stands for on `desktop` ("shell:gesture:home",
// "shell:recents:slot:-1", "window:5:close", ...), or none. `page_count` gives the
// number of home-screen pages and is asked only when a horizontal drag needs it.
// Changes nothing.
std::optional<std::string> classify(const Drag& drag, const applications::DesktopState& desktop,
    const std::function<std::uint32_t()>& page_count);

// The elastic stretch shown for an overshoot of `overshoot` pixels past a pane's end
// in a viewport `height` pixels high: 0 for either 0, else the overshoot's sign times
// floor(m * height / (m + 100 * height)) with m = 55 * |overshoot|: a little over half
// the overshoot for short ones, nearing the whole height for very long ones.
std::int32_t elastic_stretch(std::int64_t overshoot, std::uint32_t height);

// The smallest downward stretch past the top that refreshes a list on release.
inline constexpr std::int32_t refresh_stretch = 56;

// One sample of the finger: y and the world tick in microseconds.
using Sample = std::pair<std::int32_t, std::uint64_t>;

// The finger's speed in pixels per second at a release at tick `now`, from the last
// sample and the one before it: 0 without the earlier one or when the last is more than
// 40 ms old; samples closer than 16,668 µs count as 16,667 µs apart.
std::int64_t release_velocity(const Sample& last, const std::optional<Sample>& prev, std::uint64_t now);

// How far the content goes on after a release at `velocity` pixels per second, signed
// like the velocity: nothing below 50 px/s; speeds are capped at 8,000 px/s; Android's
// curve is a power law of the speed, the other looks go 0.499 s at that speed.
std::int64_t fling_distance(std::int64_t velocity, DesktopTheme look);

// Whether a window's application refreshes when its main list is pulled down past the
// top, and the control it clicks to do so.
std::optional<std::string_view> refresh_target(const applications::NativeApp& app);

} // namespace hv::environment::touch
