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
    field("id", &Node::id),
    field("addresses", &Node::addresses),
    field("zone", &Node::zone).or_default(),
    field("resolver", &Node::resolver))

HV_JSON_RECORD(Link, "Link",
    field("a", &Link::a),
    field("b", &Link::b),
    field("bidirectional", &Link::bidirectional).or_default(),
    field("latency_us", &Link::latency_us).or_default(),
    field("loss_per_million", &Link::loss_per_million).or_default(),
    field("enabled", &Link::enabled).or_default())

HV_JSON_RECORD(Route, "Route",
    field("source", &Route::source),
    field("destination", &Route::destination),
    field("via", &Route::via))

HV_JSON_RECORD(DnsRecord, "DnsRecord",
    field("name", &DnsRecord::name),
    field("addresses", &DnsRecord::addresses).or_default(),
    field("cname", &DnsRecord::cname),
    field("ttl_us", &DnsRecord::ttl_us).or_default(),
    field("resolver", &DnsRecord::resolver))

HV_JSON_RECORD(Listener, "Listener",
    field("node", &Listener::node),
    field("address", &Listener::address),
    field("port", &Listener::port),
    field("protocol", &Listener::protocol).or_default(),
    field("process", &Listener::process),
    field("service", &Listener::service))

HV_JSON_RECORD(NetworkTrace, "NetworkTrace",
    field("sequence", &NetworkTrace::sequence),
    field("tick", &NetworkTrace::tick),
    field("source", &NetworkTrace::source),
    field("destination", &NetworkTrace::destination),
    field("kind", &NetworkTrace::kind),
    field("detail", &NetworkTrace::detail))

HV_JSON_RECORD(Connection, "Connection",
    field("id", &Connection::id),
    field("source", &Connection::source),
    field("destination", &Connection::destination),
    field("source_process", &Connection::source_process).required_in_array(),
    field("destination_process", &Connection::destination_process).required_in_array(),
    field("port", &Connection::port),
    field("closed", &Connection::closed),
    field("ready_at", &Connection::ready_at),
    field("incoming", &Connection::incoming),
    field("outgoing", &Connection::outgoing),
    field("capacity", &Connection::capacity))

HV_JSON_RECORD(PendingStream, "PendingStream",
    field("id", &PendingStream::id),
    field("from_server", &PendingStream::from_server),
    field("bytes", &PendingStream::bytes),
    field("ready_at", &PendingStream::ready_at))

HV_JSON_RECORD(Datagram, "Datagram",
    field("source", &Datagram::source),
    field("destination", &Datagram::destination),
    field("port", &Datagram::port),
    field("body", &Datagram::body),
    field("ready_at", &Datagram::ready_at))

HV_JSON_RECORD(CacheEntry, "CacheEntry",
    field("addresses", &CacheEntry::addresses),
    field("expires", &CacheEntry::expires))

HV_JSON_RECORD(GatewayPolicy, "GatewayPolicy",
    field("enabled", &GatewayPolicy::enabled).or_default(),
    field("sources", &GatewayPolicy::sources).or_default(),
    field("hosts", &GatewayPolicy::hosts).or_default(),
    field("ports", &GatewayPolicy::ports).or_default(),
    field("schemes", &GatewayPolicy::schemes).or_default(),
    field("allowed_cidrs", &GatewayPolicy::allowed_cidrs).or_default(),
    field("denied_cidrs", &GatewayPolicy::denied_cidrs).or_default(),
    field("max_response_bytes", &GatewayPolicy::max_response_bytes).or_default(),
    field("timeout_us", &GatewayPolicy::timeout_us).or_default())

HV_JSON_RECORD(NetworkConfig, "NetworkConfig",
    field("nodes", &NetworkConfig::nodes).or_default(),
    field("links", &NetworkConfig::links).or_default(),
    field("routes", &NetworkConfig::routes).or_default(),
    field("dns", &NetworkConfig::dns).or_default(),
    field("implicit_lan", &NetworkConfig::implicit_lan).or_default(),
    field("gateway", &NetworkConfig::gateway).or_default(),
    field("listeners", &NetworkConfig::listeners).or_default(),
    field("allow_local", &NetworkConfig::allow_local).or_default(),
    field("allow_internet", &NetworkConfig::allow_internet).or_default(),
    field("denied_pairs", &NetworkConfig::denied_pairs).or_default())

HV_JSON_RECORD(ResolvedRequest, "ResolvedRequest",
    field("source", &ResolvedRequest::source),
    field("destination", &ResolvedRequest::destination),
    field("address", &ResolvedRequest::address),
    field("port", &ResolvedRequest::port),
    field("service_id", &ResolvedRequest::service_id),
    field("ready_at", &ResolvedRequest::ready_at))

HV_JSON_RECORD(Network, "Network",
    field("config", &Network::config),
    field("cache", &Network::cache),
    field("connections", &Network::connections),
    field("datagrams", &Network::datagrams),
    field("traces", &Network::traces),
    field("next_id", &Network::next_id),
    field("rng", &Network::rng),
    field("current_time", &Network::current_time),
    field("dns_ready_at", &Network::dns_ready_at),
    field("pending_streams", &Network::pending_streams))

} // namespace hv::network
