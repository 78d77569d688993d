// ServiceDefinition: one simulated web service instance of a world (its kind, the
// node and port it listens on, its host names and the JSON value its state starts
// from), and the listening ports derived from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/json/value.hpp"

namespace hv::protocol {

// The port on which a service that answers with TLS also listens.
inline constexpr std::uint16_t tls_port = 443;

struct ServiceDefinition {
    std::string id;   // instance name: keys the instance, its process and its seed stream
    std::string kind; // a kind registered in the service registry
    std::string node; // node whose address the service listens on
    std::vector<std::string> domains; // host names resolving to the node, in order
    std::uint16_t port = 80;
    bool tls = true; // also listens on the TLS port
    json::Value initial_state; // handed to the service's initialize
};
HV_JSON_DECLARE(ServiceDefinition);

// The ports a service listens on: its `port`, then the TLS port when `tls` is set and
// `port` is not already the TLS port (so never the same port twice).
std::vector<std::uint16_t> service_ports(const ServiceDefinition& service);

} // namespace hv::protocol
