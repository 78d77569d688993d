// WorldDefinition: the document a world is built from (profiles, computers, network,
// service instances and free metadata). Read once, validated, then shared read-only
// by the kernel state and every snapshot; a change of make-up builds a changed copy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/json/value.hpp"
#include "hv/protocol/computer_definition.hpp"
#include "hv/protocol/network_definition.hpp"
#include "hv/protocol/os_profile.hpp"
#include "hv/protocol/service_definition.hpp"
#include "hv/protocol/sim_error.hpp"

namespace hv::protocol {

struct WorldDefinition {
    std::uint32_t schema_version = 1; // only 1 passes validation
    std::string id;
    std::vector<OsProfile> profiles;
    std::vector<ComputerDefinition> computers;
    NetworkDefinition network;
    std::vector<ServiceDefinition> services;
    json::Value metadata; // the author's free data, never interpreted

    // The first profile, in list order, whose id equals `profile_id` byte for byte;
    // code "not_found" and message "profile {id}" when there is none. The pointer is
    // never null and lives as long as this definition.
    [[nodiscard]] Result<const OsProfile*> profile(std::string_view profile_id) const;
};
HV_JSON_DECLARE(WorldDefinition);

// How a definition is held once read: immutable and shared.
using SharedWorldDefinition = std::shared_ptr<const WorldDefinition>;

} // namespace hv::protocol
