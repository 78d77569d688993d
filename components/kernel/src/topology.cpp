// Computers joining and leaving a running world. Each change edits a copy of the
// definition, checks it, builds the computer and rebuilds a copy of the network, and
// only then replaces definition, network and computers together: all or nothing.
// Both wait until no work is pending, so no queued task can name a node that goes.
#include "hv/kernel/runtime.hpp"

#include <algorithm>

#include "hv/base/try.hpp"
#include "hv/json/codec.hpp"
#include "hv/protocol/validation.hpp"

namespace hv::kernel {

using protocol::ErrorCode;
using protocol::Result;
using protocol::SimError;

namespace {

std::unexpected<SimError> invalid(std::string message)
{
    return std::unexpected(SimError::make(ErrorCode::invalid, std::move(message)));
}

template <typename T, typename Drop>
void remove_from(std::vector<T>& items, Drop drop)
{
    items.erase(std::remove_if(items.begin(), items.end(), drop), items.end());
}

} // namespace

Result<void> Runtime::add_computer(protocol::ComputerDefinition computer, protocol::NetworkNode node,
    std::vector<protocol::NetworkLink> links)
{
    // 1. Nothing under way.
    if (pending() > 0)
        return invalid("drain pending work before editing topology");

    // 2. The computer sits on the node it comes with.
    if (computer.node_name() != node.id || computer.address != node.address)
        return invalid("computer and network identity differ");

    // 3. The node is new.
    if (m_state->network->node(node.id))
        return invalid("network node already exists");

    // 4-5. The definition with them, checked.
    protocol::WorldDefinition definition = *m_definition;
    definition.computers.push_back(computer);
    definition.network.nodes.push_back(node);
    definition.network.links.insert(definition.network.links.end(), links.begin(), links.end());
    HV_TRY(protocol::validate(definition));

    // 6. The machine.
    const protocol::OsProfile* profile = HV_TRY(definition.profile(computer.profile));
    computer::Computer machine = HV_TRY(computer::Computer::from_definition(computer, *profile));

    // 7. The network rebuilt around it.
    network::Network network = *m_state->network;
    if (auto rebuilt = network.reconfigure_topology(definition); !rebuilt)
        return std::unexpected(network::to_sim_error(rebuilt.error()));

    // 8. All of it at once.
    State& state = state_mut();
    state.computers.insert_or_assign(computer.id, HashedComputer(std::move(machine)));
    state.network = Hashed<network::Network>(std::move(network));
    m_definition = HashedDefinition(std::move(definition));

    // 9. Logged.
    std::string id = computer.id;
    event("topology.computer_added", id, std::nullopt,
        json::Value(json::Object {
            { "computer", json::to_value(computer) },
            { "node", json::to_value(node) },
            { "links", json::to_value(links) },
        }));
    return {};
}

Result<void> Runtime::remove_computer(std::string_view id)
{
    // 1. Nothing under way.
    if (pending() > 0)
        return invalid("drain pending work before editing topology");

    // 2-3. The computer, its node and its address.
    const auto& computers = m_definition->computers;
    auto found = std::find_if(computers.begin(), computers.end(), [&](const auto& c) { return c.id == id; });
    if (found == computers.end())
        return std::unexpected(SimError::make(ErrorCode::not_found, "computer"));
    std::string node = found->node_name();
    std::string address = found->address;

    // 4. No service stays behind on the node.
    const auto& services = m_definition->services;
    if (std::any_of(services.begin(), services.end(), [&](const auto& s) { return s.node == node; }))
        return invalid("migrate hosted services before removing computer");

    // 5-6. The definition without it and what leads to its node, checked.
    protocol::WorldDefinition definition = *m_definition;
    auto& net = definition.network;
    remove_from(definition.computers, [&](const auto& c) { return c.id == id; });
    remove_from(net.nodes, [&](const auto& n) { return n.id == node; });
    remove_from(net.links, [&](const auto& l) { return l.from == node || l.to == node; });
    remove_from(net.routes, [&](const auto& r) { return r.from == node || r.to == node || r.via == node; });
    remove_from(net.dns, [&](const auto& d) { return d.address == address || d.resolver == node; });
    HV_TRY(protocol::validate(definition));

    // 7. The network rebuilt without it.
    network::Network network = *m_state->network;
    if (auto rebuilt = network.reconfigure_topology(definition); !rebuilt)
        return std::unexpected(network::to_sim_error(rebuilt.error()));

    // 8. All of it at once.
    std::string removed(id);
    State& state = state_mut();
    state.computers.erase(removed);
    state.network = Hashed<network::Network>(std::move(network));
    m_definition = HashedDefinition(std::move(definition));

    // 9. Logged.
    event("topology.computer_removed", removed, std::nullopt, json::Value(json::Object { { "node", json::Value(node) } }));
    return {};
}

} // namespace hv::kernel
