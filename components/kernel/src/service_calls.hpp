// What the kernel accepts back from one call into a service.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "hv/json/value.hpp"
#include "hv/kernel/snapshot.hpp"
#include "hv/protocol/sim_error.hpp"
#include "hv/sdk/registry.hpp"
#include "hv/sdk/service.hpp"

namespace hv::kernel {

// At most 1,024 effects ("budget" / "too many service effects"), and no timer due
// past the last tick ("invalid" / "timer overflow").
[[nodiscard]] protocol::Result<void> check_effects(const std::vector<sdk::ServiceEffect>& effects, std::uint64_t now);

// One call into a service instance: its implementation, the context the kernel
// fills for it and a copy of the instance's state for the call to change.
struct ServiceCall {
    std::shared_ptr<const sdk::Service> implementation;
    sdk::ServiceContext context;
    json::Value state;
};

// Prepares a call into the instance `service` on behalf of `actor` from `source` at
// `now`. Fails with "not_found" and `missing` as message when the instance is gone,
// or with the registry's error when its kind has no implementation.
[[nodiscard]] protocol::Result<ServiceCall> prepare_call(const State& state, const sdk::Registry& registry,
    std::string_view service, std::string_view actor, std::string_view source, std::uint64_t now, std::string_view missing);

} // namespace hv::kernel
