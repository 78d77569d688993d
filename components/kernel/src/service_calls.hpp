// What the kernel accepts back from one call into a service.
#pragma once

#include <cstdint>
#include <vector>

#include "hv/protocol/sim_error.hpp"
#include "hv/sdk/service.hpp"

namespace hv::kernel {

// At most 1,024 effects ("budget" / "too many service effects"), and no timer due
// past the last tick ("invalid" / "timer overflow").
[[nodiscard]] protocol::Result<void> check_effects(const std::vector<sdk::ServiceEffect>& effects, std::uint64_t now);

} // namespace hv::kernel
