// NetworkDefinition: the network section of a world definition (declared nodes and
// their zones, links with delay and loss, name records, routes, gateway policy).
// Plain data: validation checks it and the network is built from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/protocol/dns_record.hpp"
#include "hv/protocol/gateway_policy.hpp"

namespace hv::protocol {

// Which allowance of the gateway policy traffic to a node needs.
enum class NetworkZone : std::uint8_t { Local, Internet, Host };
HV_JSON_DECLARE_ENUM(NetworkZone);

struct NetworkNode {
    std::string id;
    std::string address; // IPv4 or IPv6 address text
    NetworkZone zone = NetworkZone::Local;
};
HV_JSON_DECLARE(NetworkNode);

struct NetworkLink {
    std::string from;
    std::string to;
    bool bidirectional = true; // false: only from `from` to `to`
    std::uint64_t latency_us = 0; // added each time traffic crosses
    std::uint32_t loss_per_million = 0; // 0 never loses, 1000000 always
};
HV_JSON_DECLARE(NetworkLink);

struct NetworkDefinition {
    bool implicit_lan = false; // with no links, any two nodes reach each other directly
    std::vector<NetworkNode> nodes;
    std::vector<NetworkLink> links;
    std::vector<DnsRecord> dns;
    std::vector<Route> routes;
    GatewayPolicy gateway;
};
HV_JSON_DECLARE(NetworkDefinition);

} // namespace hv::protocol
