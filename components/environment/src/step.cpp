// The step loop: the only way an agent's actions enter the world.
#include "hv/environment/environment.hpp"

#include <algorithm>
#include <optional>

#include "hv/environment/actor_errors.hpp"
#include "hv/environment/visible.hpp"
#include "hv/json/codec.hpp"

namespace hv::environment {

using protocol::ErrorCode;
using protocol::SimError;

namespace {

bool listed(const std::vector<std::string>& names, const std::string& name)
{
    return std::ranges::find(names, name) != names.end();
}

json::Value action_event(std::string_view session, const protocol::ActionEnvelope& action, bool success)
{
    json::Object data;
    data.insert_or_assign("session", json::Value(session));
    data.insert_or_assign("action", json::to_value(action));
    data.insert_or_assign("success", json::Value(success));
    return json::Value(std::move(data));
}

} // namespace

Result<void> Environment::background_work(std::string_view session_id, std::string_view actor)
{
    std::vector<std::string> machines;
    for (const auto& [machine, state] : HV_TRY(session(session_id))->machines)
        machines.push_back(machine);
    for (const auto& machine : machines) {
        const auto& current = HV_TRY(session(session_id))->machines;
        auto found = current.find(machine);
        if (found == current.end() || !found->second.desktop.busy())
            continue;
        auto work = [&]() -> Result<void> {
            auto list = HV_TRY(machine_mut(session_id, machine))->desktop.background();
            return effects(session_id, machine, actor, std::move(list));
        }();
        if (!work) {
            json::Object data;
            data.insert_or_assign("session", json::Value(session_id));
            data.insert_or_assign("error", json::Value(actor_error(std::move(work.error())).message));
            m_kernel.event("application.background_failed", machine, std::string(actor), json::Value(std::move(data)));
        }
    }
    return {};
}

Result<protocol::StepResult> Environment::step(std::string_view session_id, std::vector<protocol::ActionEnvelope> batch)
{
    // 1. The session's configuration decides the actor and the grants.
    auto config = HV_TRY(session(session_id))->config;
    std::string id(session_id);

    // 2. The batch must fit the budget; a refused batch records nothing.
    if (batch.size() > config.action_budget)
        return std::unexpected(
            SimError::make(ErrorCode::denied, "action batch exceeds budget").because("action_budget_exceeded"));

    // Once an action has run, the step records what it did whatever happens after.
    protocol::StepResult result;
    auto record = [&](std::string state_hash) -> Result<void> {
        m_journal.make_mut().append(RecordedStep { id, std::move(batch), std::move(state_hash) });
        return {};
    };
    auto fail_recorded = [&](SimError error) -> Result<protocol::StepResult> {
        std::string hash;
        if (m_verify_steps) {
            if (auto taken = state_hash())
                hash = std::move(*taken);
        }
        (void)record(std::move(hash));
        return std::unexpected(std::move(error));
    };

    // 3. Each action in batch order.
    for (std::size_t index = 0; index < batch.size(); ++index) {
        const auto& action = batch[index];

        // 3.1 A new action starts unscrolled.
        if (auto& sessions = m_sessions.make_mut(); sessions.contains(id)) {
            auto& machines = sessions.find(id)->second.machines;
            if (auto machine = machines.find(action.machine); machine != machines.end() && machine->second.scrolled) {
                machine->second.text_cache.drop();
                machine->second.scrolled = false;
            }
        }

        // 3.2 The machine, then the family, must be granted.
        Result<json::Value> outcome;
        std::optional<protocol::ActionEffect> effect;
        if (!listed(config.machines, action.machine)) {
            outcome = std::unexpected(
                SimError::make(ErrorCode::denied, "action is not permitted").because("machine_not_granted"));
        } else if (!listed(config.actions, action.family)) {
            outcome = std::unexpected(
                SimError::make(ErrorCode::denied, "action is not permitted").because("action_family_not_granted"));
        } else {
            // 3.3 What the machine showed before.
            std::optional<Visible> before;
            if (auto* found = HV_TRY(session(id)); found->machines.contains(action.machine))
                before = visible(found->machines.find(action.machine)->second);

            // 3.4 Dispatch; a failed action does not stop the batch.
            outcome = dispatch(id, config.actor, action);

            // 3.5 Window processes follow the desktop.
            if (auto synced = sync_window_processes(id, action.machine); !synced)
                return fail_recorded(std::move(synced.error()));
            // Windows sharing one project session move to its newest revision.
            if (auto found = session(id); found && (*found)->machines.contains(action.machine)
                && (*found)->machines.find(action.machine)->second.desktop.needs_settle()) {
                auto machine = machine_mut(id, action.machine);
                if (!machine)
                    return fail_recorded(std::move(machine.error()));
                (*machine)->desktop.settle_linked();
            }

            // 3.6 What the action changed.
            if (before) {
                auto found = session(id);
                if (found && (*found)->machines.contains(action.machine))
                    effect = effect_of(*before, visible((*found)->machines.find(action.machine)->second));
            }
        }

        // 3.7 Every action, refused ones too, is logged.
        m_kernel.event("agent.action", action.machine, config.actor, action_event(id, action, outcome.has_value()));

        // 3.8 The outcome, with the public error.
        protocol::ActionOutcome out;
        out.index = index;
        out.success = outcome.has_value();
        if (outcome)
            out.value = std::move(*outcome);
        else
            out.error = actor_error(std::move(outcome.error()));
        out.effect = std::move(effect);
        result.outcomes.push_back(std::move(out));
    }

    // 4. Background work of the desktops that have some; a failure is logged and the
    // next machine goes on.
    if (auto background = background_work(id, config.actor); !background)
        return fail_recorded(std::move(background.error()));

    // 5. Page refresh, machine by machine in key order; it logs its own failures.
    auto found = session(id);
    if (!found)
        return fail_recorded(std::move(found.error()));
    std::vector<std::string> refreshed;
    for (const auto& [machine, _] : (*found)->machines)
        refreshed.push_back(machine);
    for (const auto& machine : refreshed)
        refresh_pages(id, machine, config.actor);

    // 6. The state hash while steps are verified.
    std::string hash;
    if (m_verify_steps) {
        auto taken = state_hash();
        if (!taken)
            return fail_recorded(std::move(taken.error()));
        hash = std::move(*taken);
    }

    // 7. The journal entry.
    HV_TRY(record(std::move(hash)));

    // 8. and 9. The observation and the answer.
    result.observation = HV_TRY(observe(id));
    result.tick = m_kernel.tick();
    result.pending = m_kernel.pending();
    return result;
}

} // namespace hv::environment
