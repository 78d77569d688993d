#include "hv/protocol/validation.hpp"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "hv/base/try.hpp"
#include "hv/protocol/address_text.hpp"

namespace hv::protocol {

namespace {

std::unexpected<SimError> invalid(std::string message)
{
    return std::unexpected(SimError::make(ErrorCode::invalid, std::move(message)));
}

// The ids of a list, each of which must be non-blank and differ from those before it.
template <typename Records>
Result<std::set<std::string_view>> unique_ids(const Records& records, std::string_view word)
{
    std::set<std::string_view> ids;
    for (const auto& record : records) {
        if (is_blank(record.id) || !ids.insert(record.id).second)
            return invalid("empty or duplicate " + std::string(word) + " id: " + record.id);
    }
    return ids;
}

// The user name becomes a directory under /home, so it must be one path component.
bool is_path_component(std::string_view user)
{
    return user != "." && user != ".." && user.find('/') == std::string_view::npos;
}

} // namespace

Result<void> validate(const WorldDefinition& world)
{
    const auto& network = world.network;

    // 1. The document format.
    if (world.schema_version != 1)
        return invalid("unsupported world schema version");

    // 2. The world's own id.
    if (is_blank(world.id))
        return invalid("world id is empty");

    // 3-6. Ids within each list; the lists may share ids with one another.
    auto profile_ids = HV_TRY(unique_ids(world.profiles, "profile"));
    HV_TRY(unique_ids(world.computers, "computer"));
    HV_TRY(unique_ids(world.services, "service"));
    auto known_nodes = HV_TRY(unique_ids(network.nodes, "node"));

    // 7. Node addresses: well formed and each owned by one node.
    std::map<std::string_view, std::string_view> address_owners;
    std::map<std::string_view, const NetworkNode*> nodes_by_id;
    for (const auto& node : network.nodes) {
        if (!is_ip_address_text(node.address))
            return invalid("invalid node address " + node.address);
        if (!address_owners.emplace(node.address, node.id).second)
            return invalid("duplicate network address");
        nodes_by_id.emplace(node.id, &node);
    }

    // 8. Computers: one per node, a known profile, a user, an address of their own node.
    std::set<std::string_view> computer_nodes;
    for (const auto& computer : world.computers) {
        const std::string& node = computer.node_name();
        if (!computer_nodes.insert(node).second)
            return invalid("multiple computers own one node");
        if (!profile_ids.contains(computer.profile))
            return invalid("unknown profile " + computer.profile);
        if (computer.user.empty())
            return invalid("computer user is empty");
        if (!is_path_component(computer.user))
            return invalid("invalid computer user " + computer.user);
        if (!is_ip_address_text(computer.address))
            return invalid("invalid computer address");
        auto [owner, added] = address_owners.emplace(computer.address, node);
        if (!added && owner->second != node)
            return invalid("computer address belongs to another node");
        known_nodes.insert(node);
        auto declared = nodes_by_id.find(node);
        if (declared != nodes_by_id.end() && declared->second->address != computer.address)
            return invalid("computer/node address mismatch");
    }

    // 9. Services: on a known node, with a kind and a port, listening where no other
    //    service does (the TLS port included), with domains no other node claims.
    std::set<std::pair<std::string_view, std::uint16_t>> declared_listeners;
    std::set<std::pair<std::string_view, std::uint16_t>> listeners;
    std::map<std::string, std::string_view> domain_owners;
    for (const auto& service : world.services) {
        if (!known_nodes.contains(service.node))
            return invalid("unknown service node " + service.node);
        if (service.kind.empty() || service.port == 0)
            return invalid("invalid service kind or port");
        if (!declared_listeners.emplace(service.node, service.port).second)
            return invalid("duplicate service listener");
        for (auto port : service_ports(service)) {
            // Only the derived TLS port can clash here: declared ports were checked above.
            if (!listeners.emplace(service.node, port).second)
                return invalid("duplicate service listener on TLS port 443");
        }
        for (const auto& domain : service.domains) {
            auto form = domain_form(domain);
            if (form.empty())
                return invalid("empty service domain");
            auto [owner, added] = domain_owners.emplace(std::move(form), service.node);
            if (!added && owner->second != service.node)
                return invalid("domain owned by different service nodes");
        }
    }

    // 10. Links between known nodes, with a loss that is a probability.
    for (const auto& link : network.links) {
        if (!known_nodes.contains(link.from) || !known_nodes.contains(link.to) || link.loss_per_million > 1000000)
            return invalid("invalid network link");
    }

    // 11. Routes over known nodes.
    for (const auto& route : network.routes) {
        if (!known_nodes.contains(route.from) || !known_nodes.contains(route.to)
            || (route.via && !known_nodes.contains(*route.via)))
            return invalid("invalid route");
    }

    // 12. Name records: a name given once, a target that can be looked up, a known resolver.
    std::set<std::string> dns_names;
    for (const auto& record : network.dns) {
        if (record.name.empty() || !dns_names.insert(domain_form(record.name)).second
            || !is_valid_dns_target(record.address) || (record.resolver && !known_nodes.contains(*record.resolver)))
            return invalid("invalid DNS record");
    }

    // 13. A service domain with its own name record must point at the service's node.
    for (const auto& [domain, node] : domain_owners) {
        for (const auto& record : network.dns) {
            if (!same_domain(record.name, domain))
                continue;
            auto owner = address_owners.find(record.address);
            if (owner != address_owners.end() && owner->second != node)
                return invalid("service domain DNS points to a different node");
            break;
        }
    }

    // 14. Denied pairs of the gateway policy name known nodes.
    for (const auto& [from, to] : network.gateway.denied_pairs) {
        if (!known_nodes.contains(from) || !known_nodes.contains(to))
            return invalid("unknown gateway policy node");
    }
    return {};
}

} // namespace hv::protocol
