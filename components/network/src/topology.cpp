// Topology changes: the configuration follows a changed world definition while the
// running state of the nodes that remain goes on.
#include "hv/network/network.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "hv/base/try.hpp"

namespace hv::network {

NetResult<void> Network::reconfigure_topology(const protocol::WorldDefinition& definition)
{
    // 1. The new configuration, built and checked as at world start.
    auto fresh = HV_TRY(with_seed(definition, rng));
    NetworkConfig next = std::move(fresh.config);

    // 2. The ids that remain.
    std::set<std::string> ids;
    for (auto& node : next.nodes)
        ids.insert(node.id);
    auto remains = [&](const std::string& id) { return ids.contains(id); };

    // 3. Resolvers of surviving nodes, while the resolver survives too (the first node
    // of an id speaks for it).
    std::map<std::string_view, const Node*> old_nodes;
    for (auto& node : config.nodes)
        old_nodes.try_emplace(node.id, &node);
    for (auto& node : next.nodes) {
        auto old = old_nodes.find(node.id);
        if (old == old_nodes.end())
            continue;
        const auto& resolver = old->second->resolver;
        node.resolver = resolver && remains(*resolver) ? resolver : std::nullopt;
    }

    // 4. Links keep their switch when the same a and b were linked before (the first
    // such link's).
    std::map<std::pair<std::string_view, std::string_view>, bool> old_links;
    for (auto& link : config.links)
        old_links.try_emplace(std::pair<std::string_view, std::string_view>(link.a, link.b), link.enabled);
    for (auto& link : next.links) {
        auto old = old_links.find(std::pair<std::string_view, std::string_view>(link.a, link.b));
        if (old != old_links.end())
            link.enabled = old->second;
    }

    // 5. The listeners the network has on surviving nodes, in their order.
    next.listeners.clear();
    for (auto& listener : config.listeners) {
        if (remains(listener.node))
            next.listeners.push_back(listener);
    }

    // 6. The zone switches as they were.
    next.allow_local = config.allow_local;
    next.allow_internet = config.allow_internet;

    // 7. Denied pairs between surviving nodes, and every pair the changed definition
    // names, so that removing and adding a node again never lifts a rule.
    for (auto& pair : config.denied_pairs) {
        if (remains(pair.first) && remains(pair.second))
            next.denied_pairs.insert(pair);
    }

    // 8-10. Traffic between surviving nodes.
    std::erase_if(connections, [&](const auto& entry) {
        return !remains(entry.second.source) || !remains(entry.second.destination);
    });
    std::erase_if(pending_streams, [&](const PendingStream& s) { return !connections.contains(s.id); });
    std::erase_if(datagrams, [&](const Datagram& d) { return !remains(d.source) || !remains(d.destination); });

    // 11-12. The new configuration and an empty cache; trace, counters and clocks stay.
    config = std::move(next);
    cache.clear();
    return {};
}

} // namespace hv::network
