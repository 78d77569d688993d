// Network: the whole simulated network of one world, its configuration and its
// running state, and every operation the kernel runs on it. Times are simulated
// microseconds given by the caller; the network reads no clock. Sums of times stop at
// the largest 64-bit value. Operations that fail return a NetworkError and may leave
// the effects they made before failing (trace entries, loss draws, dns_ready_at), as
// each says. The kernel holds the network behind a SharedNetwork and changes only a
// private copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/base/append_list.hpp"
#include "hv/json/forward.hpp"
#include "hv/network/error.hpp"
#include "hv/network/records.hpp"

namespace hv::protocol {
struct WorldDefinition;
struct ServiceDefinition;
struct HttpRequest;
} // namespace hv::protocol

namespace hv::network {

// Arrival of a successful TCP probe at the node owning the probed address.
struct TcpProbe {
    std::string address;
    std::uint64_t arrival = 0;
};

// The trace: entries in recording order, shared between copies of the network.
using TraceLog = AppendList<NetworkTrace>;

struct Network {
    NetworkConfig config;
    DnsCache cache;
    ConnectionMap connections;
    std::vector<Datagram> datagrams; // front (oldest) first
    // In recording order. It only grows; copies of the network share what it held.
    TraceLog traces;
    std::uint64_t next_id = 1; // sequence of the next trace entry
    std::uint64_t rng = 0; // SplitMix64 state of the packet-loss draws
    std::uint64_t current_time = 0;
    std::uint64_t dns_ready_at = 0; // when the answer of the latest resolution is available
    std::vector<PendingStream> pending_streams; // front (oldest) first

    // ---- construction and topology (construction.cpp, topology.cpp) ----

    // The network of a world: a configuration derived from the definition's network
    // section, computers and services, checked by from_config; the seed starts rng.
    [[nodiscard]] static NetResult<Network> with_seed(const protocol::WorldDefinition& definition, std::uint64_t seed);
    // Checks the configuration (ids, addresses, links, routes, gateway blocks), then
    // opens its listeners again with listen(). Running state starts empty.
    [[nodiscard]] static NetResult<Network> from_config(NetworkConfig config, std::uint64_t seed);
    // Checks a network read back from a snapshot as a running network must be: node
    // ids unique and known wherever referred to, addresses valid and distinct, loss in
    // range, gateway blocks readable, connection keys equal to connection ids.
    [[nodiscard]] NetResult<void> check_restored() const;
    // Derives the configuration again from a changed definition and keeps the running
    // state of the nodes that remain. On failure the network is unchanged.
    [[nodiscard]] NetResult<void> reconfigure_topology(const protocol::WorldDefinition& definition);

    // ---- routing and delivery (routing.cpp) ----

    // The first node with exactly this id.
    [[nodiscard]] NetResult<const Node*> node(std::string_view id) const;
    // The node owning an address; a loopback address is owned by the source itself.
    [[nodiscard]] NetResult<std::string> destination(std::string_view source, std::string_view address) const;
    // Indices into config.links of the path a transfer takes from one node to another.
    [[nodiscard]] NetResult<std::vector<std::size_t>> path(std::string_view from, std::string_view to, std::string_view target) const;
    // Carries one transfer leaving at start; returns its arrival. Lossy links draw
    // from rng; a lost transfer records a "drop" entry and fails with PacketLoss.
    [[nodiscard]] NetResult<std::uint64_t> deliver(std::string_view from, std::string_view to, std::string_view target, std::uint64_t start);

    // ---- name resolution (resolve.cpp) ----

    // The addresses of a host name for a node at time now (never empty). Always sets
    // dns_ready_at; may cache the answer, trace it and draw through deliveries.
    [[nodiscard]] NetResult<std::vector<std::string>> resolve(std::string_view source, std::string_view host, std::uint64_t now);

    // ---- listeners and network time (listeners.cpp) ----

    [[nodiscard]] NetResult<void> listen(Listener listener);
    // listen() for each listener in order, with the nodes, their addresses and the
    // opened listeners indexed once, so building a large network stays near-linear.
    [[nodiscard]] NetResult<void> listen_all(std::vector<Listener> listeners);
    // The first listener of the node for the address (or a wildcard), port and protocol.
    [[nodiscard]] NetResult<const Listener*> listener(std::string_view node, std::string_view address, std::uint16_t port, Transport protocol) const;
    [[nodiscard]] NetResult<void> own_service_listener(std::string_view service, std::string_view node, std::uint64_t process);
    [[nodiscard]] NetResult<void> start_service_listener(const protocol::ServiceDefinition& service, std::optional<std::uint64_t> process);
    // Removes the process's listeners, closes its connections, records "process_cleanup".
    void close_process(std::string_view node, std::uint64_t process, std::uint64_t now);
    // Moves network time to now (never back), expires cache entries, delivers due stream data.
    void advance(std::uint64_t now);
    [[nodiscard]] NetResult<TcpProbe> probe_tcp(std::string_view node, std::string_view host, std::uint16_t port, std::uint64_t now);

    // ---- HTTP exchanges (http.cpp) ----

    // Checks, resolves and routes a request from a node, and finds the service
    // listening for it. The gateway policy is enforced here (see the README).
    [[nodiscard]] NetResult<ResolvedRequest> prepare_http(std::string_view node, const protocol::HttpRequest& request, std::uint64_t now);
    // Carries the response (of body_bytes bytes) back to the requesting node, leaving
    // at `at`; returns its arrival.
    [[nodiscard]] NetResult<std::uint64_t> record_response(const ResolvedRequest& request, std::uint16_t status, std::uint64_t body_bytes, std::uint64_t at);

    // ---- trace ----

    // Appends an entry numbered next_id and counts next_id up. Cannot fail.
    void trace(std::uint64_t tick, std::string_view source, std::string_view destination, std::string_view kind, std::string detail);
};
HV_JSON_DECLARE(Network);

// How the kernel holds the network: shared by snapshots and forks, copied on change.
using SharedNetwork = std::shared_ptr<const Network>;

// The trace kind of a request or response refused by the gateway policy.
inline constexpr std::string_view policy_denied_kind = "policy_denied";

// t + d, held at the largest 64-bit value instead of wrapping.
constexpr std::uint64_t saturating_add(std::uint64_t t, std::uint64_t d)
{
    return t > UINT64_MAX - d ? UINT64_MAX : t + d;
}

} // namespace hv::network
