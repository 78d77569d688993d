// The phase of one pointer input within a gesture: the press that starts it, the moves
// that follow, and the release or cancel that ends it; and the wheel of one pointer
// action.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <string>

namespace hv::applications {

enum class PointerPhase : std::uint8_t {
    press = 0,
    move = 1,
    release = 2,
    cancel = 3,
};

// One turn of the wheel: 120 a notch, positive delta_y scrolling down; `ctrl` is set
// for the action's ctrl, control or meta.
struct WheelInput {
    std::int32_t delta_x = 0;
    std::int32_t delta_y = 0;
    bool shift = false;
    bool ctrl = false;
};

// A wheel taken notch by notch: the axis is delta_y, or delta_x when delta_y is 0 (then
// with ctrl set and shift clear); axis / 120 notches (toward zero), at least one for a
// non-zero axis and at most 10. `step` (delta: +120 or -120, shift, ctrl) is called
// once a notch and answers whether it changed something; its first error stops the
// steps. A wheel without movement calls nothing. Whether any step changed something.
template <typename Step>
std::expected<bool, std::string> step_wheel_notches(const WheelInput& wheel, Step&& step)
{
    constexpr std::int64_t notch = 120, most = 10;
    bool sideways = wheel.delta_y == 0;
    std::int64_t axis = sideways ? wheel.delta_x : wheel.delta_y;
    if (axis == 0)
        return false;
    std::int64_t notches = std::llabs(axis) >= notch ? std::llabs(axis / notch) : 1;
    std::int32_t delta = axis > 0 ? 120 : -120;
    bool changed = false;
    for (std::int64_t i = 0; i < std::min(notches, most); ++i) {
        auto stepped = step(delta, sideways ? false : wheel.shift, sideways ? true : wheel.ctrl);
        if (!stepped)
            return std::unexpected(std::move(stepped.error()));
        changed = *stepped || changed;
    }
    return changed;
}

} // namespace hv::applications
