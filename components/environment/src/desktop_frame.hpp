// The desktop frame of a machine with a look: its windows drawn with their contents,
// browser pages and a custom application's page, handed with the desktop's shell state
// to the desktop renderer. Composed from state on every call.
#pragma once

#include <cstdint>
#include <string_view>

#include "hv/environment/environment.hpp"

namespace hv::environment {

// The frame of `machine_id` as `session` sees it in `look`, at `width` x `height`
// (already checked). Fails only with the error of projecting a custom application's
// page.
Result<scene::Scene> compose_desktop(const Environment& environment, std::string_view session_id,
    const ActorSession& session, std::string_view machine_id, const MachineSession& machine, DesktopTheme look,
    std::uint32_t width, std::uint32_t height);

} // namespace hv::environment
