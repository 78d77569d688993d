// The event log: every kernel operation's record of what happened, the network's
// trace copied into it, and the release of an ended process's network state.
#include "hv/kernel/runtime.hpp"

#include "hv/network/views.hpp"

namespace hv::kernel {

void Runtime::event(std::string kind, std::optional<std::string> machine, std::optional<std::string> actor, json::Value data)
{
    State& state = state_mut();
    std::uint64_t sequence = state.events.size();
    state.events.push_back(protocol::EventRecord { sequence, state.clock.tick, std::move(kind), std::move(machine),
        std::move(actor), std::move(data) });
}

std::size_t Runtime::capture_network_events(std::size_t start, const std::optional<std::string>& actor)
{
    // The trace as it stands; the network is not changed here.
    network::TraceLog traces = m_state->network->traces;
    std::size_t added = 0;
    for (auto entry = traces.from(start); entry != traces.end(); ++entry, ++added)
        event("network." + entry->kind, entry->source, actor, network::trace_entry_view(*entry));
    return added;
}

void Runtime::close_process_network(std::string_view machine, std::uint64_t pid)
{
    // 1. The machine's node.
    std::string node = node_of(machine);

    // 2-3. Its listeners and connections closed, at the clock.
    std::size_t start = m_state->network->traces.size();
    network_mut().close_process(node, pid, tick());

    // 4. The trace of it, without actor.
    capture_network_events(start, std::nullopt);
}

} // namespace hv::kernel
