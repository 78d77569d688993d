// Building a world's kernel from its definition and seed, and the small readers of
// the runtime.
#include "hv/kernel/runtime.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "hv/base/try.hpp"
#include "hv/protocol/validation.hpp"

namespace hv::kernel {

using protocol::ErrorCode;
using protocol::Result;
using protocol::SimError;

protocol::SimError determinism_error(std::string message)
{
    return SimError::make(ErrorCode::determinism, std::move(message));
}

namespace {

// Gives the service's process its listeners: in the computer's process table and in
// the network.
Result<void> hand_over_listeners(const protocol::ServiceDefinition& service, computer::Computer& host,
    network::Network& network)
{
    // 1. The process of the service.
    std::uint64_t pid = host.processes.spawn_on(1, host.user, "service " + service.id, 0, "");

    // 2. Its listeners on the node, the service's own port first.
    for (std::uint16_t port : protocol::service_ports(service)) {
        if (auto owned = host.processes.own_listener(pid, fmt::format("{}:{}", service.node, port)); !owned)
            return std::unexpected(SimError::make(ErrorCode::computer, std::move(owned.error())));
    }

    // 3. The network's listeners change hands.
    if (auto owned = network.own_service_listener(service.id, service.node, pid); !owned)
        return std::unexpected(network::to_sim_error(owned.error()));
    return {};
}

} // namespace

Result<Runtime> Runtime::create(protocol::WorldDefinition definition, std::uint64_t seed, sdk::Registry registry)
{
    // 1. The definition must hold together.
    HV_TRY(protocol::validate(definition));

    // 2. The network.
    auto built = network::Network::with_seed(definition, seed);
    if (!built)
        return std::unexpected(network::to_sim_error(built.error()));
    network::Network network = std::move(*built);

    // 3. The computers, in definition order.
    ComputerMap computers;
    for (const auto& machine : definition.computers) {
        const protocol::OsProfile* profile = HV_TRY(definition.profile(machine.profile));
        computer::Computer made = HV_TRY(computer::Computer::from_definition(machine, *profile));
        computers.insert_or_assign(machine.id, HashedComputer(std::move(made)));
    }

    // 4. Each service's process on the first computer of its node; a service whose
    //    node has no computer keeps unowned listeners.
    for (const auto& service : definition.services) {
        auto host = std::find_if(definition.computers.begin(), definition.computers.end(),
            [&](const protocol::ComputerDefinition& machine) { return machine.node_name() == service.node; });
        if (host == definition.computers.end())
            continue;
        HV_TRY(hand_over_listeners(service, computers.at(host->id).make_mut(), network));
    }

    // 5. The world's randomness.
    auto determinism = determinism::Determinism::with_seed(seed);

    // 6. One initialised instance per service, seeded from its own stream.
    ServiceMap services;
    KeyedMap<std::string> modules;
    for (const auto& service : definition.services) {
        auto implementation = HV_TRY(registry.service(service.kind));
        modules.insert_or_assign(service.kind, std::to_string(implementation->version()));
        std::uint64_t instance_seed = determinism.next_u64(fmt::format("service/{}/initialize", service.id));
        sdk::ServiceContext context { .actor = "", .source = "", .service = service.id, .tick = 0, .seed = instance_seed };
        json::Value initial = HV_TRY(implementation->initialize(service.initial_state, context));
        services.insert_or_assign(service.id, ServiceInstance { service.kind, instance_seed, Hashed<json::Value>(std::move(initial)) });
    }

    // 7. Assembled: the state doubles as the baseline a reset returns to.
    State state;
    state.determinism = std::move(determinism);
    state.computers = std::move(computers);
    state.network = Hashed<network::Network>(std::move(network));
    state.services = std::move(services);

    Runtime runtime;
    runtime.m_definition = HashedDefinition(std::move(definition));
    runtime.m_baseline = runtime.m_definition;
    runtime.m_registry = std::move(registry);
    runtime.m_state = Shared<State>(std::move(state));
    runtime.m_baseline_state = runtime.m_state;
    runtime.m_modules = std::move(modules);
    return runtime;
}

std::size_t Runtime::pending() const
{
    std::size_t count = m_live_effects.size();
    for (const auto& [due, bucket] : m_state->scheduler->queue)
        count += bucket.size();
    return count;
}

std::string Runtime::node_of(std::string_view machine) const
{
    for (const auto& computer : m_definition->computers) {
        if (computer.id == machine)
            return computer.node_name();
    }
    return std::string(machine);
}

Result<const computer::Computer*> Runtime::computer(std::string_view id) const
{
    auto found = m_state->computers.find(id);
    if (found == m_state->computers.end())
        return std::unexpected(SimError::make(ErrorCode::not_found, fmt::format("computer {}", id)));
    return &*found->second;
}

Result<computer::Computer*> Runtime::computer_mut(std::string_view id)
{
    if (!m_state->computers.contains(id))
        return std::unexpected(SimError::make(ErrorCode::not_found, fmt::format("computer {}", id)));
    return &state_mut().computers.find(id)->second.make_mut();
}

} // namespace hv::kernel
