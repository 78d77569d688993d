#include "hv/network/records.hpp"

#include "hv/json/record.hpp"
#include "hv/network/network.hpp"
#include "json_forms.hpp"

namespace hv::network {

// ---- enumerations and sizes ----

HV_JSON_ENUM(Zone, identifier_wording, { Zone::Local, "local" }, { Zone::Internet, "internet" }, { Zone::Host, "host" })
HV_JSON_ENUM(Transport, identifier_wording, { Transport::Tcp, "tcp" }, { Transport::Udp, "udp" })

HV_JSON_NEWTYPE(ByteSize, HV_FIELD(value).number_named("usize"))

// ---- records ----

HV_JSON_RECORD(Node, "Node",
    HV_FIELD(id),
    HV_FIELD(addresses),
    HV_FIELD(zone).or_default(),
    HV_FIELD(resolver))

HV_JSON_RECORD(Link, "Link",
    HV_FIELD(a),
    HV_FIELD(b),
    HV_FIELD(bidirectional).or_default(),
    HV_FIELD(latency_us).or_default(),
    HV_FIELD(loss_per_million).or_default(),
    HV_FIELD(enabled).or_default())

HV_JSON_RECORD(Route, "Route",
    HV_FIELD(source),
    HV_FIELD(destination),
    HV_FIELD(via))

HV_JSON_RECORD(DnsRecord, "DnsRecord",
    HV_FIELD(name),
    HV_FIELD(addresses).or_default(),
    HV_FIELD(cname),
    HV_FIELD(ttl_us).or_default(),
    HV_FIELD(resolver))

HV_JSON_RECORD(Listener, "Listener",
    HV_FIELD(node),
    HV_FIELD(address),
    HV_FIELD(port),
    HV_FIELD(protocol).or_default(),
    HV_FIELD(process),
    HV_FIELD(service))

HV_JSON_RECORD(NetworkTrace, "NetworkTrace",
    HV_FIELD(sequence),
    HV_FIELD(tick),
    HV_FIELD(source),
    HV_FIELD(destination),
    HV_FIELD(kind),
    HV_FIELD(detail))

HV_JSON_RECORD(Connection, "Connection",
    HV_FIELD(id),
    HV_FIELD(source),
    HV_FIELD(destination),
    HV_FIELD(source_process).required_in_array(),
    HV_FIELD(destination_process).required_in_array(),
    HV_FIELD(port),
    HV_FIELD(closed),
    HV_FIELD(ready_at),
    HV_FIELD(incoming),
    HV_FIELD(outgoing),
    HV_FIELD(capacity))

HV_JSON_RECORD(PendingStream, "PendingStream",
    HV_FIELD(id),
    HV_FIELD(from_server),
    HV_FIELD(bytes),
    HV_FIELD(ready_at))

HV_JSON_RECORD(Datagram, "Datagram",
    HV_FIELD(source),
    HV_FIELD(destination),
    HV_FIELD(port),
    HV_FIELD(body),
    HV_FIELD(ready_at))

HV_JSON_RECORD(CacheEntry, "CacheEntry",
    HV_FIELD(addresses),
    HV_FIELD(expires))

HV_JSON_RECORD(GatewayPolicy, "GatewayPolicy",
    HV_FIELD(enabled).or_default(),
    HV_FIELD(sources).or_default(),
    HV_FIELD(hosts).or_default(),
    HV_FIELD(ports).or_default(),
    HV_FIELD(schemes).or_default(),
    HV_FIELD(allowed_cidrs).or_default(),
    HV_FIELD(denied_cidrs).or_default(),
    HV_FIELD(max_response_bytes).or_default(),
    HV_FIELD(timeout_us).or_default())

HV_JSON_RECORD(NetworkConfig, "NetworkConfig",
    HV_FIELD(nodes).or_default(),
    HV_FIELD(links).or_default(),
    HV_FIELD(routes).or_default(),
    HV_FIELD(dns).or_default(),
    HV_FIELD(implicit_lan).or_default(),
    HV_FIELD(gateway).or_default(),
    HV_FIELD(listeners).or_default(),
    HV_FIELD(allow_local).or_default(),
    HV_FIELD(allow_internet).or_default(),
    HV_FIELD(denied_pairs).or_default())

HV_JSON_RECORD(ResolvedRequest, "ResolvedRequest",
    HV_FIELD(source),
    HV_FIELD(destination),
    HV_FIELD(address),
    HV_FIELD(port),
    HV_FIELD(service_id),
    HV_FIELD(ready_at))

HV_JSON_RECORD(Network, "Network",
    HV_FIELD(config),
    HV_FIELD(cache).strict_keys(),
    HV_FIELD(connections),
    HV_FIELD(datagrams),
    HV_FIELD(traces),
    HV_FIELD(next_id),
    HV_FIELD(rng),
    HV_FIELD(current_time),
    HV_FIELD(dns_ready_at),
    HV_FIELD(pending_streams))

} // namespace hv::network
