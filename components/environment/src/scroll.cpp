// The wheel at a point of a machine's screen: the window's content takes it first (a
// terminal's transcript, a native application), else the innermost scroll pane under
// the point that can still move on the wheel's axis.
#include "hv/environment/environment.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "hv/environment/frame.hpp"
#include "hv/scene/scene.hpp"

namespace hv::environment {

using protocol::ErrorCode;
using protocol::SimError;

namespace {

constexpr std::string_view pane_marker = ":content:pane:";

std::int32_t saturate(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
}

} // namespace

std::optional<PaneMove> wheel_pane_move(const scene::Scene& scene, std::uint64_t window, std::int32_t x,
    std::int32_t y, const applications::WheelInput& wheel)
{
    const auto dx = wheel.delta_x;
    const auto dy = wheel.delta_y;
    for (const auto* area : scene.scrolls_at(window, x, y)) {
        // 1. The axis: shift turns a vertical wheel sideways.
        std::int32_t amount = 0;
        std::uint32_t size = 0;
        if (area->horizontal) {
            if (dx == 0 && !(wheel.shift && dy != 0))
                continue;
            amount = dx != 0 ? dx : dy;
            size = area->bounds.width;
        } else {
            if (dy == 0 || (wheel.shift && dx == 0))
                continue;
            amount = dy;
            size = area->bounds.height;
        }

        // 2. and 3. The new offset, kept between 0 and the content's end.
        const std::int64_t max_offset = area->extent > size ? std::int64_t(area->extent) - size : 0;
        const auto offset = std::int32_t(
            std::clamp<std::int64_t>(saturate(std::int64_t(area->offset) + amount), 0, max_offset));

        // 4. and 5. An area that stays put, or that names no pane, passes the wheel on.
        if (offset == area->offset)
            continue;
        auto marker = area->target.find(pane_marker);
        if (marker == std::string::npos)
            continue;
        return PaneMove { area->target.substr(marker + pane_marker.size()), offset, area->horizontal };
    }
    return std::nullopt;
}

Result<bool> Environment::scroll_at(std::string_view session_id, std::string_view machine_id, std::int32_t x,
    std::int32_t y, std::uint32_t width, std::uint32_t height, const applications::WheelInput& wheel)
{
    // 1. The scene the agent sees.
    const auto frame = HV_TRY(scene(session_id, width, height));

    // 2. The control under the point.
    const auto* hit = frame.hit_test(x, y);
    if (!hit || !hit->interaction)
        return false;

    // 3. Where the control is painted, its clip aside.
    const auto painted = hit->transform.bounds(hit->bounds);

    // 4. The window it belongs to and the pane of the window's content it names; a
    //    control of the shell takes no wheel.
    const std::string_view interaction = *hit->interaction;
    const auto window = scene::window_of(interaction);
    if (!window)
        return false;
    auto rest = interaction.substr(interaction.find(':', std::string_view("window:").size()) + 1);
    const auto pane = rest.starts_with("content:") ? rest.substr(std::string_view("content:").size()) : std::string_view();

    // 5. Only a session that may work the applications scrolls a window.
    const auto* actor = HV_TRY(session(session_id));
    if (std::ranges::find(actor->config.actions, "application.v1") == actor->config.actions.end())
        return std::unexpected(SimError::make(ErrorCode::denied, "application interaction is not permitted")
                                   .because("application_family_required"));

    // 6. The window's content first.
    auto* machine = HV_TRY(machine_mut(session_id, machine_id));
    auto taken = machine->desktop.wheel(*window, pane, saturate(std::int64_t(x) - painted.x),
        saturate(std::int64_t(y) - painted.y), wheel);
    if (!taken)
        return std::unexpected(SimError::make(ErrorCode::invalid, taken.error()));
    bool scrolled = *taken;

    // 7. and 8. Else the first pane under the point that moves.
    if (!scrolled) {
        if (wheel.delta_x == 0 && wheel.delta_y == 0)
            return false;
        auto move = wheel_pane_move(frame, *window, x, y, wheel);
        if (!move)
            return false;
        scrolled = HV_TRY(set_pane_offset(session_id, machine_id, *window, move->pane, move->offset, move->horizontal));
    }

    // 9. The machine session remembers that something scrolled.
    if (scrolled) {
        machine = HV_TRY(machine_mut(session_id, machine_id));
        machine->scrolled = true;
    }
    return scrolled;
}

} // namespace hv::environment
