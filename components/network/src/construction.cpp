// Building a world's network from its definition and seed, and checking a network
// read back from a snapshot.
#include "hv/network/network.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"
#include "hv/base/try.hpp"

#include "hv/network/address.hpp"
#include "hv/protocol/address_text.hpp"
#include "hv/protocol/world_definition.hpp"

namespace hv::network {

namespace {

constexpr std::uint32_t max_loss_per_million = 1000000;

Zone zone_of(protocol::NetworkZone zone)
{
    switch (zone) {
    case protocol::NetworkZone::Local: return Zone::Local;
    case protocol::NetworkZone::Internet: return Zone::Internet;
    case protocol::NetworkZone::Host: return Zone::Host;
    }
    HV_UNREACHABLE("unknown network zone");
}

bool is_reserved(const IpAddress& address) { return address.is_unspecified() || address.is_loopback(); }

// The checks a configuration passes both when it is built and when it is read back:
// unique node ids, nodes outside the host zone with valid and distinct addresses,
// links between nodes with loss in range, routes from and via nodes, and readable
// gateway blocks. Stops at the first failure.
NetResult<void> check_config(const NetworkConfig& config)
{
    // 1. Nodes.
    std::set<std::string_view> ids;
    std::set<std::pair<IpAddress::Family, std::array<std::uint8_t, 16>>> addresses;
    for (auto& node : config.nodes) {
        if (!ids.insert(node.id).second)
            return std::unexpected(NetworkError::invalid(fmt::format("duplicate node {}", node.id)));
        if (node.zone == Zone::Host)
            return std::unexpected(NetworkError::invalid("host nodes are adapters, not synthetic nodes"));
        for (auto& text : node.addresses) {
            auto ip = parse_ip(text);
            if (!ip)
                return std::unexpected(NetworkError::invalid(fmt::format("invalid address {}", text)));
            if (is_reserved(*ip) || !addresses.emplace(ip->family, ip->bytes).second)
                return std::unexpected(NetworkError::invalid(fmt::format("reserved or duplicate address {}", text)));
        }
    }

    // 2. Links.
    for (auto& link : config.links) {
        if (!ids.contains(link.a) || !ids.contains(link.b) || link.loss_per_million > max_loss_per_million)
            return std::unexpected(NetworkError::invalid("invalid link"));
    }

    // 3. Routes; a destination may name a node or an address block.
    for (auto& route : config.routes) {
        if (!ids.contains(route.source) || !ids.contains(route.via))
            return std::unexpected(NetworkError::invalid("route references unknown node"));
    }

    // 4. Gateway blocks.
    for (auto* list : { &config.gateway.allowed_cidrs, &config.gateway.denied_cidrs }) {
        for (auto& text : *list) {
            HV_TRY(parse_cidr(text));
        }
    }
    return {};
}

} // namespace

NetResult<Network> Network::with_seed(const protocol::WorldDefinition& definition, std::uint64_t seed)
{
    const auto& section = definition.network;
    NetworkConfig config;

    // Indexes of what is built so far, so a large world is built in near-linear time:
    // node ids to their first node, listened ports by node, names in lower case. They
    // are only looked up; the configuration keeps the definition's order.
    std::unordered_map<std::string, std::size_t> node_index;
    std::set<std::pair<std::string, std::uint16_t>> listened;
    std::unordered_set<std::string> names;
    auto add_node = [&](Node node) {
        node_index.try_emplace(node.id, config.nodes.size()); // a repeated id is refused by the checks
        config.nodes.push_back(std::move(node));
    };

    // 1. The declared nodes.
    for (auto& declared : section.nodes)
        add_node(Node { declared.id, { declared.address }, zone_of(declared.zone), std::nullopt });

    // 2. A node for each computer whose node is not there yet.
    for (auto& computer : definition.computers) {
        const std::string& name = computer.node_name();
        if (!node_index.contains(name))
            add_node(Node { name, { computer.address }, Zone::Local, std::nullopt });
    }

    // 3. The declared name records: an IP address answers, any other text is an alias.
    for (auto& record : section.dns) {
        DnsRecord made { record.name, {}, std::nullopt, record.ttl_us, record.resolver };
        if (protocol::is_ip_address_text(record.address))
            made.addresses.push_back(record.address);
        else
            made.cname = record.address;
        names.insert(ascii::to_lower(made.name));
        config.dns.push_back(std::move(made));
    }

    // 4. Services: listeners on their node's contact address, and records for their domains.
    for (auto& service : definition.services) {
        auto found = node_index.find(service.node);
        if (found == node_index.end())
            return std::unexpected(NetworkError::unknown_node(service.node));
        const Node& node = config.nodes[found->second];
        if (node.addresses.empty())
            return std::unexpected(NetworkError::invalid("service node without address"));
        std::string address = node.addresses.front();
        for (std::uint16_t port : protocol::service_ports(service)) {
            bool taken = !listened.emplace(service.node, port).second;
            if (taken && port != service.port)
                continue;
            config.listeners.push_back(Listener { service.node, address, port, Transport::Tcp, std::nullopt, service.id });
        }
        for (auto& domain : service.domains) {
            if (names.insert(ascii::to_lower(domain)).second)
                config.dns.push_back(DnsRecord { domain, { address }, std::nullopt, default_dns_ttl_us, std::nullopt });
        }
    }

    // 5. Links, all enabled.
    for (auto& link : section.links)
        config.links.push_back(Link { link.from, link.to, link.bidirectional, link.latency_us, link.loss_per_million, true });

    // 6. Routes; without a via the first hop is the destination itself.
    for (auto& route : section.routes)
        config.routes.push_back(Route { route.from, route.to, route.via.value_or(route.to) });

    // 7. The gateway policy and the zone and pair gates.
    const auto& gateway = section.gateway;
    config.implicit_lan = section.implicit_lan;
    config.gateway.enabled = gateway.allow_host;
    config.gateway.sources = TextSet(gateway.sources.begin(), gateway.sources.end());
    for (auto& host : gateway.host_allowlist)
        config.gateway.hosts.insert(ascii::to_lower(host));
    config.gateway.ports = PortSet(gateway.ports.begin(), gateway.ports.end());
    config.gateway.schemes = TextSet(gateway.schemes.begin(), gateway.schemes.end());
    config.gateway.allowed_cidrs = gateway.allowed_cidrs;
    config.gateway.denied_cidrs = gateway.denied_cidrs;
    config.gateway.max_response_bytes = ByteSize { gateway.max_response_bytes };
    config.gateway.timeout_us = gateway.timeout_us;
    config.allow_local = gateway.allow_local;
    config.allow_internet = gateway.allow_internet;
    config.denied_pairs = NodePairSet(gateway.denied_pairs.begin(), gateway.denied_pairs.end());

    // 8. Checked and built.
    return from_config(std::move(config), seed);
}

NetResult<Network> Network::from_config(NetworkConfig config, std::uint64_t seed)
{
    // 1-4. The configuration's checks.
    HV_TRY(check_config(config));

    // 5. Empty running state; the listeners are opened again below.
    std::vector<Listener> listeners = std::move(config.listeners);
    config.listeners.clear();
    Network network;
    network.config = std::move(config);
    network.rng = seed;

    // 6. Each listener checked against the nodes and those opened before it.
    HV_TRY(network.listen_all(std::move(listeners)));
    return network;
}

NetResult<void> Network::check_restored() const
{
    // 1. What construction checks.
    HV_TRY(check_config(config));

    // 2. Every other reference to a node.
    for (auto& node : config.nodes) {
        if (node.resolver && !this->node(*node.resolver))
            return std::unexpected(NetworkError::invalid(fmt::format("resolver {} of {} is no node", *node.resolver, node.id)));
    }
    for (auto& listener : config.listeners) {
        if (!node(listener.node))
            return std::unexpected(NetworkError::unknown_node(listener.node));
    }

    // 3. Connections under their own ids.
    for (auto& [key, connection] : connections) {
        if (key != connection.id)
            return std::unexpected(NetworkError::invalid(fmt::format("connection {} stored under key {}", connection.id, key)));
    }
    return {};
}

} // namespace hv::network
