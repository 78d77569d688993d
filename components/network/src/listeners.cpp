// Listeners (the open ports of nodes), the cleanup after a process ends, network time
// and the TCP probe.
#include "hv/network/network.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_set>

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

// The checks of opening a listener, over lookups that either scan the configuration
// (one listener) or use indexes built once (many).
template<typename Lookup>
NetResult<void> check_listener(const Listener& listener, const Lookup& lookup)
{
    // 1. The node exists.
    if (!lookup.has_node(listener.node))
        return std::unexpected(NetworkError::unknown_node(listener.node));

    // 2. A bound address belongs to the node (a loopback address always does).
    if (!is_wildcard(listener.address)) {
        auto ip = parse_ip(listener.address);
        if (!ip)
            return std::unexpected(NetworkError::invalid(listener.address));
        if (!ip->is_loopback()) {
            auto owner = lookup.owner(*ip);
            if (!owner)
                return std::unexpected(NetworkError::unreachable(listener.address));
            if (*owner != listener.node)
                return std::unexpected(NetworkError::denied("listener address not owned by node"));
        }
    }

    // 3. No listener of the node on the same port, protocol and address (or a wildcard).
    if (lookup.conflicts(listener))
        return std::unexpected(NetworkError::refused("address already in use"));
    return {};
}

// Lookups by scanning the configuration.
struct ScanLookup {
    const Network& network;

    bool has_node(std::string_view id) const { return network.node(id).has_value(); }
    std::optional<std::string_view> owner(const IpAddress& ip) const
    {
        for (auto& node : network.config.nodes) {
            for (auto& text : node.addresses) {
                if (auto held = parse_ip(text); held && *held == ip)
                    return node.id;
            }
        }
        return std::nullopt;
    }
    bool conflicts(const Listener& listener) const
    {
        return std::any_of(network.config.listeners.begin(), network.config.listeners.end(),
            [&](const Listener& other) { return conflict(other, listener); });
    }
};

// Lookups through indexes of the nodes, their addresses (the first holder wins, as in
// a scan) and the listeners opened so far, grouped by node, port and protocol.
struct IndexLookup {
    using ListenerKey = std::tuple<std::string, std::uint16_t, Transport>;
    using AddressKey = std::pair<IpAddress::Family, std::array<std::uint8_t, 16>>;

    std::unordered_set<std::string> nodes; // membership tests only
    std::map<AddressKey, std::string_view> owners;
    std::map<ListenerKey, std::vector<std::size_t>> opened;
    const std::vector<Listener>& listeners;

    explicit IndexLookup(const NetworkConfig& config)
        : listeners(config.listeners)
    {
        for (auto& node : config.nodes) {
            nodes.insert(node.id);
            for (auto& text : node.addresses) {
                if (auto ip = parse_ip(text))
                    owners.try_emplace(AddressKey { ip->family, ip->bytes }, node.id);
            }
        }
        for (std::size_t i = 0; i < listeners.size(); ++i)
            add(i);
    }

    void add(std::size_t index)
    {
        const Listener& listener = listeners[index];
        opened[ListenerKey { listener.node, listener.port, listener.protocol }].push_back(index);
    }

    bool has_node(std::string_view id) const { return nodes.contains(std::string(id)); }
    std::optional<std::string_view> owner(const IpAddress& ip) const
    {
        auto found = owners.find(AddressKey { ip.family, ip.bytes });
        return found == owners.end() ? std::nullopt : std::optional(found->second);
    }
    bool conflicts(const Listener& listener) const
    {
        auto found = opened.find(ListenerKey { listener.node, listener.port, listener.protocol });
        if (found == opened.end())
            return false;
        return std::any_of(found->second.begin(), found->second.end(),
            [&](std::size_t i) { return conflict(listeners[i], listener); });
    }
};

} // namespace

NetResult<void> Network::listen(Listener listener)
{
    HV_TRY(check_listener(listener, ScanLookup { *this }));
    config.listeners.push_back(std::move(listener));
    return {};
}

NetResult<void> Network::listen_all(std::vector<Listener> listeners)
{
    config.listeners.reserve(config.listeners.size() + listeners.size());
    IndexLookup lookup(config);
    for (auto& listener : listeners) {
        HV_TRY(check_listener(listener, lookup));
        config.listeners.push_back(std::move(listener));
        lookup.add(config.listeners.size() - 1);
    }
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
