// DnsRecord and Route: the name records and the routes of a world's network section.
// Plain data; the network makes its own name records and routes from them whenever
// it is built from the definition.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hv/json/forward.hpp"

namespace hv::protocol {

struct DnsRecord {
    std::string name;    // compared without trailing dots and ASCII case
    std::string address; // an IP address text makes an address record; other text an alias
    std::uint64_t ttl_us = 0; // how long answers built from it may be cached
    std::optional<std::string> resolver; // node that answers lookups of the name; none: no traffic
};
HV_JSON_DECLARE(DnsRecord);

struct Route {
    std::string from; // source node whose traffic the route steers
    std::string to;   // destination node
    std::optional<std::string> via; // first hop; none: `to` itself
};
HV_JSON_DECLARE(Route);

} // namespace hv::protocol
