// The simulated web services every world registers, in their fixed order.
#pragma once

#include <array>
#include <string_view>

#include "hv/protocol/sim_error.hpp"
#include "hv/sdk/registry.hpp"

namespace hv::services {

// The 22 service kinds in registration order.
inline constexpr std::array<std::string_view, 22> service_kinds = {
    "git", "issues", "static-site", "mail", "chat", "messages", "slack", "discord", "docs", "calendar", "assistant",
    "bank", "drive", "forum", "geo", "media", "press", "search", "shop", "speaker", "social", "wiki",
};

// Registers one object of each of the 22 services, in the order of service_kinds, and
// stops at the first failure, returning it; the services registered before it stay.
[[nodiscard]] protocol::Result<void> register_all(sdk::Registry& registry);

} // namespace hv::services
