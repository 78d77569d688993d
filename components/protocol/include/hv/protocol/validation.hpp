// Validation of a world definition before anything is built from it: ids present and
// unique, addresses well formed, every reference naming a node that exists, no
// address, domain or listener claimed twice.
#pragma once

#include "hv/protocol/sim_error.hpp"
#include "hv/protocol/world_definition.hpp"

namespace hv::protocol {

// Runs the checks in their fixed order and returns the first failure, always with
// code "invalid", a fixed message (naming the offending text where it has one) and no
// reason. Reads the definition only.
[[nodiscard]] Result<void> validate(const WorldDefinition& world);

} // namespace hv::protocol
