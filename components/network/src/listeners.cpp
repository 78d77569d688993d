// Listeners (the open ports of nodes), the cleanup after a process ends, network time
// and the TCP probe.
#include "hv/network/network.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "hv/base/try.hpp"
#include "hv/network/address.hpp"
#include "hv/protocol/service_definition.hpp"

namespace hv::network {

namespace {

// A wildcard listener accepts traffic for any address of its node: 0.0.0.0 or ::,
// however the address is spelled.
bool is_wildcard(std::string_view address)
{
    auto ip = parse_ip(address);
    return ip && ip->is_unspecified();
}

bool conflict(const Listener& a, const Listener& b)
{
    return a.node == b.node && a.port == b.port && a.protocol == b.protocol
        && (same_address(a.address, b.address) || is_wildcard(a.address) || is_wildcard(b.address));
}

} // namespace

NetResult<void> Network::listen(Listener listener)
{
    // 1. The node exists.
    if (!node(listener.node))
        return std::unexpected(NetworkError::unknown_node(listener.node));

    // 2. A bound address belongs to the node (a loopback address always does).
    if (!is_wildcard(listener.address)) {
        auto owner = HV_TRY(destination(listener.node, listener.address));
        if (owner != listener.node)
            return std::unexpected(NetworkError::denied("listener address not owned by node"));
    }

    // 3. No listener of the node on the same port, protocol and address (or a wildcard).
    for (auto& other : config.listeners) {
        if (conflict(other, listener))
            return std::unexpected(NetworkError::refused("address already in use"));
    }

    // 4. Registered.
    config.listeners.push_back(std::move(listener));
    return {};
}

NetResult<const Listener*> Network::listener(std::string_view node_id, std::string_view address, std::uint16_t port, Transport protocol) const
{
    for (auto& candidate : config.listeners) {
        if (candidate.node == node_id && candidate.port == port && candidate.protocol == protocol
            && (same_address(candidate.address, address) || is_wildcard(candidate.address)))
            return &candidate;
    }
    return std::unexpected(NetworkError::refused(fmt::format("{}:{}", address, port)));
}

NetResult<void> Network::own_service_listener(std::string_view service, std::string_view node_id, std::uint64_t process)
{
    bool changed = false;
    for (auto& listener : config.listeners) {
        if (listener.node == node_id && listener.service && *listener.service == service) {
            listener.process = process;
            changed = true;
        }
    }
    if (!changed)
        return std::unexpected(NetworkError::refused(fmt::format("service listener {} on {}", service, node_id)));
    return {};
}

NetResult<void> Network::start_service_listener(const protocol::ServiceDefinition& service, std::optional<std::uint64_t> process)
{
    // 1. Listeners of the service on its node already exist: they change hands.
    bool existing = false;
    for (auto& listener : config.listeners) {
        if (listener.node == service.node && listener.service == service.id) {
            listener.process = process;
            existing = true;
        }
    }
    if (existing)
        return {};

    // 2. The node, and its contact address.
    auto found = HV_TRY(node(service.node));
    if (found->addresses.empty())
        return std::unexpected(NetworkError::invalid("service node has no address"));
    std::string address = found->addresses.front();

    // 3-4. The service's port, then the TLS port unless the node already has it.
    for (std::uint16_t port : protocol::service_ports(service)) {
        if (port != service.port) {
            bool taken = std::any_of(config.listeners.begin(), config.listeners.end(),
                [&](const Listener& l) { return l.node == service.node && l.port == port; });
            if (taken)
                continue;
        }
        HV_TRY(listen(Listener { service.node, address, port, Transport::Tcp, process, service.id }));
    }
    return {};
}

void Network::close_process(std::string_view node_id, std::uint64_t process, std::uint64_t now)
{
    // 1. The process's listeners go.
    std::erase_if(config.listeners, [&](const Listener& l) { return l.node == node_id && l.process == process; });

    // 2. Connections it owned an end of are closed.
    for (auto& [id, connection] : connections) {
        if ((connection.source == node_id && connection.source_process == process)
            || (connection.destination == node_id && connection.destination_process == process))
            connection.closed = true;
    }

    // 3. Traced whether or not anything changed.
    trace(now, node_id, node_id, "process_cleanup", std::to_string(process));
}

void Network::advance(std::uint64_t now)
{
    // 1. Time never goes back.
    current_time = std::max(current_time, now);

    // 2. Expired answers.
    std::erase_if(cache, [&](const auto& entry) { return entry.second.expires <= now; });

    // 3. Due stream data into its connection, front to back; the rest keeps its order.
    std::vector<PendingStream> waiting;
    for (auto& stream : pending_streams) {
        if (stream.ready_at > now) {
            waiting.push_back(std::move(stream));
            continue;
        }
        auto connection = connections.find(stream.id);
        if (connection == connections.end())
            continue;
        auto& queue = stream.from_server ? connection->second.incoming : connection->second.outgoing;
        queue.insert(queue.end(), stream.bytes.begin(), stream.bytes.end());
    }
    pending_streams = std::move(waiting);
}

NetResult<TcpProbe> Network::probe_tcp(std::string_view node_id, std::string_view host, std::uint16_t port, std::uint64_t now)
{
    // 1-2. Time, then the name.
    advance(now);
    auto addresses = HV_TRY(resolve(node_id, host, now));

    // 3. The owner of the first address.
    std::string address = addresses.front();
    auto owner = HV_TRY(destination(node_id, address));

    // 4. The transfer, once the name is known.
    auto arrival = HV_TRY(deliver(node_id, owner, address, std::max(now, dns_ready_at)));

    // 5. Someone listening.
    HV_TRY(listener(owner, address, port, Transport::Tcp));

    // 6-7. Traced and answered.
    trace(arrival, node_id, owner, "tcp_probe", fmt::format("{}:{}", address, port));
    return TcpProbe { address, arrival };
}

} // namespace hv::network
