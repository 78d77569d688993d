/*
 * Works out the ports a service listens on and gives ServiceDefinition its JSON form.
 */
#include "hv/protocol/service_definition.hpp"

#include "hv/json/record.hpp"

namespace hv::protocol {

std::vector<std::uint16_t> service_ports(const ServiceDefinition& service)
{
    std::vector<std::uint16_t> ports { service.port };
    // With TLS on, port 80 yields 80 and 443, but port 443 yields just itself; a repeated entry
    // would make validate report the service as clashing with itself.
    if (service.tls && service.port != tls_port)
        ports.push_back(tls_port);
    return ports;
}

HV_JSON_RECORD(ServiceDefinition, "ServiceDefinition",
    field("id", &ServiceDefinition::id),
    field("kind", &ServiceDefinition::kind),
    field("node", &ServiceDefinition::node),
    field("domains", &ServiceDefinition::domains).or_default(),
    field("port", &ServiceDefinition::port).or_default(),
    field("tls", &ServiceDefinition::tls).or_default(),
    field("initial_state", &ServiceDefinition::initial_state).or_default())

} // namespace hv::protocol
