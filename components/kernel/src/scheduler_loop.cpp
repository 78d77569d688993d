// The scheduler loop: the only code that moves the world's clock. Each pass handles
// one instant: sleeping processes due then, then at most one task: a request
// reaching its service, an answer reaching its requester, or a service callback.
#include "hv/kernel/runtime.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <variant>

#include "hv/base/try.hpp"
#include "hv/json/codec.hpp"
#include "hv/network/views.hpp"
#include "service_calls.hpp"

namespace hv::kernel {

using protocol::ErrorCode;
using protocol::Result;
using protocol::SimError;

Result<void> Runtime::advance(std::uint64_t ticks)
{
    std::uint64_t passes = 0;
    return advance_counted(ticks, passes);
}

Result<void> Runtime::schedule(std::uint64_t due, std::uint16_t phase, Task task)
{
    auto scheduled = scheduler_mut().schedule(tick(), due, phase, std::move(task));
    if (!scheduled)
        return std::unexpected(determinism_error(std::move(scheduled.error())));
    return {};
}

namespace {

// Scheduled entries due at or before the target, counted no further than `limit` + 1.
std::uint64_t count_due(const TaskQueue& scheduler, std::uint64_t target, std::uint64_t limit)
{
    std::uint64_t count = 0;
    for (const auto& [due, bucket] : scheduler.queue) {
        if (due > target || count > limit)
            break;
        count += bucket.size();
    }
    return count;
}

} // namespace

void Runtime::wake_processes(std::uint64_t instant)
{
    // 1. The computers with a deadline due, in id order.
    std::vector<std::string> due;
    for (const auto& [id, machine] : m_state->computers) {
        if (auto deadline = machine->processes.next_deadline(); deadline && *deadline <= instant)
            due.push_back(id);
    }

    // 2. Their tables advance; the processes that ended are collected.
    std::vector<std::pair<std::string, std::uint64_t>> ended;
    for (const auto& id : due) {
        auto& table = state_mut().computers.find(id)->second.make_mut().processes;
        for (std::uint64_t pid : table.advance(instant)) {
            const auto* process = table.find(pid);
            if (process && process->state.is_ended())
                ended.emplace_back(id, pid);
        }
    }

    // 3. Their network state goes, in collection order.
    for (const auto& [id, pid] : ended)
        close_process_network(id, pid);
}

Result<void> Runtime::advance_counted(std::uint64_t ticks, std::uint64_t& passes)
{
    // 1. The target must fit the clock.
    std::uint64_t target = 0;
    if (__builtin_add_overflow(tick(), ticks, &target))
        return std::unexpected(determinism_error("logical clock overflow"));

    // 2. No more work due than one advance may take on.
    if (count_due(*m_state->scheduler, target, due_task_budget) > due_task_budget)
        return std::unexpected(SimError::make(ErrorCode::budget, "scheduler event budget exhausted"));

    // 3. One instant per pass.
    for (;;) {
        // 3.1 The next instant: the first task or the earliest process deadline. A
        //     deadline already behind the clock (set by a command while time moved
        //     on) is due now.
        std::optional<std::uint64_t> next;
        const auto& queue = m_state->scheduler->queue;
        if (!queue.empty())
            next = queue.begin()->first;
        for (const auto& [id, machine] : m_state->computers) {
            if (auto deadline = machine->processes.next_deadline()) {
                std::uint64_t due = std::max(*deadline, tick());
                next = next ? std::min(*next, due) : due;
            }
        }
        if (!next || *next > target) {
            if (tick() != target)
                state_mut().clock.tick = target;
            network_mut().advance(target);
            return {};
        }

        // 3.2 The pass budget.
        if (passes >= pass_budget)
            return std::unexpected(SimError::make(ErrorCode::budget, "scheduler event budget exhausted; continuations remain"));

        // 3.3 The clock moves forward to the instant.
        if (*next < tick())
            return std::unexpected(determinism_error("cannot move logical clock backwards"));
        if (*next != tick())
            state_mut().clock.tick = *next;

        // 3.4 Sleeping processes due now.
        wake_processes(*next);

        // 3.5 The pass counts; the network catches up.
        ++passes;
        network_mut().advance(*next);

        // 3.6 A pass for process deadlines only.
        if (m_state->scheduler->queue.empty() || m_state->scheduler->queue.begin()->first > *next)
            continue;

        // 3.7 The first task.
        auto entry = scheduler_mut().pop_due(*next);
        HV_ASSERT(entry.has_value(), "a task due at the instant");
        HV_TRY(run_task(std::move(entry->value)));
    }
}

Result<void> Runtime::run_task(Task task)
{
    if (auto* pending = std::get_if<PendingHttp>(&task.value))
        return run_http_task(std::move(*pending));
    if (auto* delivery = std::get_if<Task::Delivery>(&task.value))
        return run_delivery(std::move(*delivery));
    return run_callback(std::move(std::get<Task::Callback>(task.value)));
}

Result<void> Runtime::run_http_task(PendingHttp pending)
{
    const network::ResolvedRequest& resolved = pending.resolved;
    std::vector<sdk::ServiceEffect> effects;

    auto outcome = [&]() -> protocol::HttpOutcome {
        // 1. The listener must still belong to the service.
        auto listener = m_state->network->listener(resolved.destination, resolved.address, resolved.port, network::Transport::Tcp);
        if (!listener)
            return std::unexpected(network::to_sim_error(listener.error()));
        if ((*listener)->service != resolved.service_id)
            return std::unexpected(network::to_sim_error(network::NetworkError::refused(
                fmt::format("service {} no longer owns destination listener", resolved.service_id))));

        // 2-3. The instance and its implementation.
        auto call = HV_TRY(prepare_call(*m_state, m_registry, resolved.service_id, pending.actor, pending.machine, tick(),
            "destination service instance"));

        // 4. The call, on a copy of the state.
        auto reply = HV_TRY(call.implementation->handle_with_effects(call.state, call.context, pending.request));

        // 5. What a call may ask for.
        HV_TRY(check_effects(reply.effects, tick()));

        // 6. Committed.
        state_mut().services.find(resolved.service_id)->second.state = Hashed<json::Value>(std::move(call.state));
        effects = std::move(reply.effects);
        return std::move(reply.response);
    }();

    // 7. The effects (none after a failure).
    HV_TRY(dispatch_effects(resolved.service_id, pending.actor, std::move(effects)));

    // 8. The way back: the answer travels, or the failure is traced and due now.
    std::size_t start = m_state->network->traces.size();
    std::uint64_t due = tick();
    if (outcome) {
        auto arrival = network_mut().record_response(resolved, outcome->status, outcome->body.size(), tick());
        if (arrival)
            due = *arrival;
        else
            outcome = std::unexpected(network::to_sim_error(arrival.error()));
    } else {
        network_mut().trace(tick(), pending.machine, pending.request.url, "http_error",
            fmt::format("{}: {}", outcome.error().code, outcome.error().message));
    }

    // 9. Its trace into the log.
    capture_network_events(start, pending.actor);

    // 10. The answer's delivery.
    return schedule(due, Task::delivery_phase, Task { Task::Delivery { std::move(pending), std::move(outcome) } });
}

Result<void> Runtime::run_delivery(Task::Delivery delivery)
{
    PendingHttp& pending = delivery.pending;

    // 1. Logged.
    event("http.completed", pending.machine, pending.actor,
        json::Value(json::Object { { "id", json::Value(pending.id) }, { "response", json::to_value(delivery.result) } }));

    // 2. A machine's answer waits to be taken.
    if (!pending.reply) {
        responses_mut().insert_or_assign(pending.id, std::move(delivery.result));
        return {};
    }

    // 3. A service's answer goes back to it after this tick's deliveries.
    Task::Callback callback { pending.reply->service, pending.actor, pending.resolved.destination, pending.reply->token,
        sdk::ServiceEffectResult { sdk::ServiceEffectResult::Http { std::move(delivery.result) } } };
    return schedule(tick(), Task::callback_phase, Task { std::move(callback) });
}

Result<void> Runtime::run_callback(Task::Callback callback)
{
    // 1-2. The instance and its implementation; without them the loop cannot go on.
    auto call = HV_TRY(prepare_call(*m_state, m_registry, callback.service, callback.actor, callback.source, tick(), "callback service"));

    // 3-4. The call on a copy of the state, and what it may ask for.
    auto effects = call.implementation->on_effect(call.state, call.context, callback.token, callback.result);
    if (effects) {
        if (auto checked = check_effects(*effects, tick()); !checked)
            effects = std::unexpected(std::move(checked.error()));
    }

    // 5. A failure is logged and changes nothing.
    if (!effects) {
        event("service.callback_failed", callback.source, callback.actor,
            json::Value(json::Object {
                { "service", json::Value(callback.service) },
                { "token", json::Value(callback.token) },
                { "error", json::to_value(effects.error()) },
            }));
        return {};
    }

    // 6. Committed, and its effects carried out.
    state_mut().services.find(callback.service)->second.state = Hashed<json::Value>(std::move(call.state));
    return dispatch_effects(callback.service, callback.actor, std::move(*effects));
}

} // namespace hv::kernel
