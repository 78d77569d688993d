/*
 * Gives the gateway policy its JSON field table, which reads and writes the record without
 * checking how its fields fit together.
 */
#include "hv/protocol/gateway_policy.hpp"

#include "hv/json/record.hpp"

namespace hv::protocol {

// Each field may be missing and then takes its default, so {} reads as a complete policy. None has
// an omit rule, so defaults are written out too.
HV_JSON_RECORD(GatewayPolicy, "GatewayPolicy",
    field("sources", &GatewayPolicy::sources).or_default(),
    field("ports", &GatewayPolicy::ports).or_default(),
    field("schemes", &GatewayPolicy::schemes).or_default(),
    field("allowed_cidrs", &GatewayPolicy::allowed_cidrs).or_default(),
    field("denied_cidrs", &GatewayPolicy::denied_cidrs).or_default(),
    field("max_response_bytes", &GatewayPolicy::max_response_bytes).or_default(),
    field("timeout_us", &GatewayPolicy::timeout_us).or_default(),
    field("allow_local", &GatewayPolicy::allow_local).or_default(),
    field("allow_internet", &GatewayPolicy::allow_internet).or_default(),
    field("allow_host", &GatewayPolicy::allow_host).or_default(),
    field("host_allowlist", &GatewayPolicy::host_allowlist).or_default(),
    field("denied_pairs", &GatewayPolicy::denied_pairs).or_default())

} // namespace hv::protocol
