// Checkpoints of the world: snapshots sharing the state, their validation, restore,
// fork, reset to the baseline, and the inspection view.
#include "hv/kernel/runtime.hpp"

#include <limits>
#include <variant>

#include "hv/base/try.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/sequences.hpp"
#include "hv/kernel/hashed_json.hpp"
#include "hv/kernel/keyed_map_json.hpp"
#include "hv/network/views.hpp"
#include "hv/protocol/validation.hpp"

namespace hv::kernel {

using protocol::ErrorCode;
using protocol::Result;
using protocol::SimError;

namespace {

constexpr std::uint64_t last_generation = std::numeric_limits<std::uint64_t>::max();

std::unexpected<SimError> invalid(std::string message)
{
    return std::unexpected(SimError::make(ErrorCode::invalid, std::move(message)));
}

// The service instance a queued task goes to.
const std::string& task_service(const Task& task)
{
    if (const auto* pending = std::get_if<PendingHttp>(&task.value))
        return pending->resolved.service_id;
    if (const auto* delivery = std::get_if<Task::Delivery>(&task.value))
        return delivery->pending.resolved.service_id;
    return std::get<Task::Callback>(task.value).service;
}

} // namespace

Snapshot Runtime::snapshot() const
{
    Snapshot snapshot;
    snapshot.definition = m_definition;
    snapshot.baseline = m_baseline;
    snapshot.modules = m_modules;
    snapshot.state = m_state;
    snapshot.external_pending = !m_live_effects.empty();
    snapshot.taken_in_memory = m_state;
    return snapshot;
}

Result<Snapshot> Runtime::try_snapshot() const
{
    if (!m_live_effects.empty())
        return std::unexpected(SimError::make(ErrorCode::external_effect_pending,
            "complete live host effects before portable snapshot or fork"));
    return snapshot();
}

Result<void> Runtime::validate_snapshot(const Snapshot& snapshot) const
{
    const State& state = *snapshot.state;
    const protocol::WorldDefinition& definition = *snapshot.definition;
    const std::uint64_t now = state.clock.tick;

    // 1. No host effect was under way.
    if (snapshot.external_pending)
        return std::unexpected(SimError::make(ErrorCode::external_effect_pending, "checkpoint contains live host effects"));

    // 2. The format and the engine.
    if (snapshot.version != Snapshot::format_version || snapshot.engine != Snapshot::engine_tag)
        return invalid("incompatible kernel checkpoint version");

    // 3. The definition holds together.
    HV_TRY(protocol::validate(definition));

    // 4. The world it was built from is this one's.
    if (!(snapshot.baseline.value_or(snapshot.definition) == m_baseline))
        return invalid("checkpoint belongs to a different world definition");

    // 5. So are the service modules.
    if (snapshot.modules != m_modules)
        return invalid("checkpoint service module versions differ");

    // 6. The queue is in order and nothing in it is due before the clock.
    if (auto queue = state.scheduler->validate(now); !queue)
        return std::unexpected(determinism_error(std::move(queue.error())));

    // 7. No process sleeps until a time already past.
    for (const auto& [id, computer] : state.computers) {
        if (auto deadline = computer->processes.next_deadline(); deadline && *deadline < now)
            return invalid("checkpoint process deadline is in the past");
    }

    // 8-10. Every task, in queue order: due now or later, and going to an instance
    //       that is there.
    for (const auto& [due, bucket] : state.scheduler->queue) {
        for (const auto& entry : bucket) {
            if (entry.due < now)
                return invalid("checkpoint continuation is in the past");
            if (!state.services.contains(task_service(entry.value))) {
                bool callback = std::holds_alternative<Task::Callback>(entry.value.value);
                return invalid(callback ? "checkpoint callback service missing" : "checkpoint continuation service missing");
            }
        }
    }

    // 11. One computer and one instance per definition.
    if (state.computers.size() != definition.computers.size() || state.services.size() != definition.services.size())
        return invalid("checkpoint instance set differs");

    // 12. Every computer holds together, unless this state is one a running kernel
    //     made (taken in memory and not changed since): its computers were built and
    //     changed only through their own operations.
    bool made_here = snapshot.taken_in_memory && snapshot.taken_in_memory->shares_with(snapshot.state);
    if (!made_here) {
        for (const auto& [id, computer] : state.computers)
            HV_TRY(computer->validate());
    }

    // 13. Every computer of the definition is there.
    for (const auto& computer : definition.computers) {
        if (!state.computers.contains(computer.id))
            return invalid("checkpoint missing computer");
    }

    // 14. Every service of the definition is there, of its kind.
    for (const auto& service : definition.services) {
        auto instance = state.services.find(service.id);
        if (instance == state.services.end() || instance->second.kind != service.kind)
            return invalid("checkpoint missing service or wrong kind");
    }

    // 15. The network holds together as a running one must (spared like the computers).
    if (!made_here) {
        if (auto checked = state.network->check_restored(); !checked)
            return std::unexpected(SimError::make(ErrorCode::network, checked.error().display()));
    }
    return {};
}

Result<void> Runtime::restore(const Snapshot& snapshot)
{
    // 1. Valid.
    HV_TRY(validate_snapshot(snapshot));

    // 2. Counted.
    if (m_generation == last_generation)
        return invalid("host generation exhausted");

    // 3. Its definition and state, shared; baseline, registry and modules stay.
    ++m_generation;
    m_live_effects.clear();
    m_definition = snapshot.definition;
    m_state = snapshot.state;
    return {};
}

Result<Runtime> Runtime::fork(const Snapshot& snapshot) const
{
    // 1. Valid.
    HV_TRY(validate_snapshot(snapshot));

    // 2. A world of its own from the snapshot, counting from 0.
    Runtime forked;
    forked.m_definition = snapshot.definition;
    forked.m_baseline = m_baseline;
    forked.m_registry = m_registry;
    forked.m_state = snapshot.state;
    forked.m_baseline_state = m_baseline_state;
    forked.m_modules = m_modules;
    return forked;
}

Result<void> Runtime::reset(std::uint64_t seed)
{
    // 1. Counted.
    if (m_generation == last_generation)
        return invalid("host generation exhausted");
    std::uint64_t generation = m_generation + 1;

    // 2. The seed the baseline state was built with: back to it, shared.
    if (seed == m_baseline_state->determinism.seed) {
        m_definition = m_baseline;
        m_state = m_baseline_state;
        m_live_effects.clear();
    } else {
        // 3. Another seed: built anew from the baseline (nothing changes on failure).
        *this = HV_TRY(Runtime::create(*m_baseline, seed, m_registry));
    }

    // 4. Counted either way.
    m_generation = generation;
    return {};
}

json::Value Runtime::inspect() const
{
    const State& state = *m_state;
    json::Object view;
    view.insert_or_assign("clock", json::to_value(state.clock));
    view.insert_or_assign("determinism", json::to_value(state.determinism));
    view.insert_or_assign("computers", json::to_value(state.computers));
    view.insert_or_assign("network", network::inspection_view(*state.network));
    view.insert_or_assign("services", services_value(state.services));
    view.insert_or_assign("scheduler", scheduler_value(*state.scheduler));
    view.insert_or_assign("responses", json::to_value(*state.responses));
    view.insert_or_assign("events", json::to_value(state.events));
    return json::Value(json::Object {
        { "engine", json::Value(Snapshot::engine_tag) },
        { "definition", json::to_value(*m_definition) },
        { "state", json::Value(std::move(view)) },
    });
}

} // namespace hv::kernel
