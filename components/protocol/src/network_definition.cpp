/*
 * Binds the network part of a world to JSON by tying each member name to a struct field. Node ids
 * and addresses and the two ends of a link must be given, while NetworkDefinition has a default
 * for every member. Address syntax, the loss range and references between nodes are left to
 * validate.
 */
#include "hv/protocol/network_definition.hpp"

#include "hv/json/record.hpp"

namespace hv::protocol {

// These texts are what documents store, so an enumerator can be renamed freely but a changed text
// no longer matches existing documents.
HV_JSON_ENUM(NetworkZone,
    { NetworkZone::Local, "local" },
    { NetworkZone::Internet, "internet" },
    { NetworkZone::Host, "host" })

HV_JSON_RECORD(NetworkNode, "NetworkNode",
    field("id", &NetworkNode::id),
    field("address", &NetworkNode::address),
    field("zone", &NetworkNode::zone).or_default())

HV_JSON_RECORD(NetworkLink, "NetworkLink",
    field("from", &NetworkLink::from),
    field("to", &NetworkLink::to),
    field("bidirectional", &NetworkLink::bidirectional).or_default(),
    field("latency_us", &NetworkLink::latency_us).or_default(),
    field("loss_per_million", &NetworkLink::loss_per_million).or_default())

HV_JSON_RECORD(NetworkDefinition, "NetworkDefinition",
    field("implicit_lan", &NetworkDefinition::implicit_lan).or_default(),
    field("nodes", &NetworkDefinition::nodes).or_default(),
    field("links", &NetworkDefinition::links).or_default(),
    field("dns", &NetworkDefinition::dns).or_default(),
    field("routes", &NetworkDefinition::routes).or_default(),
    field("gateway", &NetworkDefinition::gateway).or_default())

} // namespace hv::protocol
