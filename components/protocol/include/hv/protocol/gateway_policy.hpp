// GatewayPolicy: where traffic of a world's network may go (local and internet zones,
// denied pairs of nodes) and the settings of the network's gateway.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hv/json/forward.hpp"

namespace hv::protocol {

struct GatewayPolicy {
    std::vector<std::string> sources;
    std::vector<std::uint16_t> ports;
    std::vector<std::string> schemes;
    std::vector<std::string> allowed_cidrs; // CIDR blocks; checked when the network is built
    std::vector<std::string> denied_cidrs;
    std::uint64_t max_response_bytes = 1048576;
    std::uint64_t timeout_us = 30000000;
    bool allow_local = true;    // deliveries to nodes of zone local
    bool allow_internet = true; // deliveries to nodes of zone internet
    bool allow_host = false;    // turns the gateway settings on
    std::vector<std::string> host_allowlist;
    std::vector<std::pair<std::string, std::string>> denied_pairs; // (source node, destination node)
};
HV_JSON_DECLARE(GatewayPolicy);

} // namespace hv::protocol
