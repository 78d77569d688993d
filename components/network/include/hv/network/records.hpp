// The records of a world's simulated network: its topology (nodes, links, routes,
// name records, listeners), its traffic (connections, queued stream data, datagrams,
// cached name answers), the gateway policy, the trace and the configuration that
// holds the topology. Plain data; the Network (network.hpp) owns and changes them.
//
// Every record has one JSON form: an object of its fields in declaration order, every
// field always written (an empty optional as null); read from that object or from an
// array of the fields in order, with the defaults given here for absent fields.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hv/json/forward.hpp"

namespace hv::network {

// Which zone switch of the configuration applies to traffic addressed to a node.
enum class Zone : std::uint8_t { Local, Internet, Host };
HV_JSON_DECLARE_ENUM(Zone);

// The transport protocol of a listener.
enum class Transport : std::uint8_t { Tcp, Udp };
HV_JSON_DECLARE_ENUM(Transport);

// An unsigned size in bytes. A type of its own so that its JSON errors name "usize".
struct ByteSize {
    std::uint64_t value = 0;
};
HV_JSON_DECLARE(ByteSize);

// Ordered sets: ascending, each element once; written as arrays in that order.
using TextSet = std::set<std::string>;
using PortSet = std::set<std::uint16_t>;
using NodePairSet = std::set<std::pair<std::string, std::string>>; // (source node, destination node)

inline constexpr std::uint64_t default_dns_ttl_us = 60000000;

struct Node {
    std::string id;
    std::vector<std::string> addresses; // IP address texts; the first is the contact address
    Zone zone = Zone::Local;
    std::optional<std::string> resolver; // node id of the node's DNS resolver
};
HV_JSON_DECLARE(Node);

struct Link {
    std::string a;
    std::string b;
    bool bidirectional = true; // false: only from a to b
    std::uint64_t latency_us = 0; // added at each crossing, saturating
    std::uint32_t loss_per_million = 0; // 0 never loses, 1000000 or more always
    bool enabled = true; // a disabled link is invisible to path search
};
HV_JSON_DECLARE(Link);

struct Route {
    std::string source;      // sending node the route applies to
    std::string destination; // a node id, or an address block in CIDR notation
    std::string via;         // node the first hop out of source must reach
};
HV_JSON_DECLARE(Route);

struct DnsRecord {
    std::string name; // compared without trailing dots and ASCII case
    std::vector<std::string> addresses;
    std::optional<std::string> cname; // alias target; when set, addresses are not used
    std::uint64_t ttl_us = default_dns_ttl_us;
    std::optional<std::string> resolver; // node id of the resolver holding the record
};
HV_JSON_DECLARE(DnsRecord);

struct Listener {
    std::string node;
    std::string address; // one of the node's addresses, a loopback address, or a wildcard
    std::uint16_t port = 0;
    Transport protocol = Transport::Tcp;
    std::optional<std::uint64_t> process; // owning process on the node
    std::optional<std::string> service;   // service instance answering HTTP here
};
HV_JSON_DECLARE(Listener);

struct NetworkTrace {
    std::uint64_t sequence = 0;
    std::uint64_t tick = 0;
    std::string source;
    std::string destination;
    std::string kind;
    std::string detail;
};
HV_JSON_DECLARE(NetworkTrace);

struct Connection {
    std::uint64_t id = 0;
    std::string source;
    std::string destination;
    std::optional<std::uint64_t> source_process;
    std::optional<std::uint64_t> destination_process;
    std::uint16_t port = 0;
    bool closed = false; // set once a process owning either end has been cleaned up
    std::uint64_t ready_at = 0; // stored and carried
    std::vector<std::uint8_t> incoming; // bytes from the server side, oldest first
    std::vector<std::uint8_t> outgoing; // bytes from the client side, oldest first
    ByteSize capacity; // stored and carried
};
HV_JSON_DECLARE(Connection);

struct PendingStream {
    std::uint64_t id = 0; // the connection the bytes belong to
    bool from_server = false; // true: into the connection's incoming, false: outgoing
    std::vector<std::uint8_t> bytes;
    std::uint64_t ready_at = 0;
};
HV_JSON_DECLARE(PendingStream);

struct Datagram {
    std::string source;
    std::string destination;
    std::uint16_t port = 0;
    std::vector<std::uint8_t> body;
    std::uint64_t ready_at = 0;
};
HV_JSON_DECLARE(Datagram);

struct CacheEntry {
    std::vector<std::string> addresses;
    std::uint64_t expires = 0; // the entry is fresh while the query time is earlier
};
HV_JSON_DECLARE(CacheEntry);

struct GatewayPolicy {
    bool enabled = false;
    TextSet sources;
    TextSet hosts; // host allow-list, in ASCII lower case when built from a definition
    PortSet ports;
    TextSet schemes;
    std::vector<std::string> allowed_cidrs; // in the given order, repeats kept
    std::vector<std::string> denied_cidrs;
    ByteSize max_response_bytes { 1048576 };
    std::uint64_t timeout_us = 30000000;
};
HV_JSON_DECLARE(GatewayPolicy);

// Stream connections by id, ascending. Keys are read from JSON by a reader of their
// own (a key must be a decimal number).
using ConnectionMap = std::map<std::uint64_t, Connection>;

// Cached name answers by cache key: node id, U+0000, normalised host name.
using DnsCache = std::map<std::string, CacheEntry>;

struct NetworkConfig {
    std::vector<Node> nodes;
    std::vector<Link> links;
    std::vector<Route> routes;
    std::vector<DnsRecord> dns;
    bool implicit_lan = false; // with no links, distinct nodes reach each other directly
    GatewayPolicy gateway;
    std::vector<Listener> listeners; // in registration order
    bool allow_local = true;    // deliveries to nodes of zone local
    bool allow_internet = true; // deliveries to nodes of zone internet
    NodePairSet denied_pairs;
};
HV_JSON_DECLARE(NetworkConfig);

// Where an HTTP request from a node goes and when it arrives there.
struct ResolvedRequest {
    std::string source;      // requesting node
    std::string destination; // node owning the resolved address
    std::string address;     // first address of the answer
    std::uint16_t port = 0;
    std::string service_id;  // service of the listener at destination, address and port
    std::uint64_t ready_at = 0; // arrival of the request at the destination
};
HV_JSON_DECLARE(ResolvedRequest);

} // namespace hv::network

namespace hv::json {
// The connection map has a form of its own (src/json_forms.hpp; declared here so that
// no translation unit falls back to the general map codec).
template <>
struct Codec<std::map<std::uint64_t, ::hv::network::Connection>>;
} // namespace hv::json
