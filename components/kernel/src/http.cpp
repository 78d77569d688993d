// HTTP carriage: requests of machines and services handed to the network and queued
// for their services, answers collected by their requesters, and the effects that
// services ask for with their answers.
#include "hv/kernel/runtime.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <variant>

#include "hv/base/try.hpp"
#include "hv/json/codec.hpp"
#include "service_calls.hpp"

namespace hv::kernel {

using protocol::ErrorCode;
using protocol::Result;
using protocol::SimError;

Result<void> check_effects(const std::vector<sdk::ServiceEffect>& effects, std::uint64_t now)
{
    if (effects.size() > sdk::max_effects_per_call)
        return std::unexpected(SimError::make(ErrorCode::budget, "too many service effects"));
    for (const auto& effect : effects) {
        std::uint64_t due = 0;
        auto* timer = std::get_if<sdk::ServiceEffect::Timer>(&effect.value);
        if (timer && __builtin_add_overflow(now, timer->delay, &due))
            return std::unexpected(SimError::make(ErrorCode::invalid, "timer overflow"));
    }
    return {};
}

Result<ServiceCall> prepare_call(const State& state, const sdk::Registry& registry, std::string_view service,
    std::string_view actor, std::string_view source, std::uint64_t now, std::string_view missing)
{
    auto instance = state.services.find(service);
    if (instance == state.services.end())
        return std::unexpected(SimError::make(ErrorCode::not_found, std::string(missing)));
    auto implementation = HV_TRY(registry.service(instance->second.kind));
    sdk::ServiceContext context { std::string(actor), std::string(source), std::string(service), now, instance->second.seed };
    return ServiceCall { std::move(implementation), std::move(context), *instance->second.state };
}

Result<protocol::HttpResponse> Runtime::http(std::string_view machine, std::string_view actor, protocol::HttpRequest request)
{
    // 1. Sent.
    std::string id = HV_TRY(submit_http(machine, actor, request));

    // 2. The world runs from one piece of scheduled work to the next until the
    //    answer is back. One budget of passes covers the whole exchange. The
    //    request stays in the queue until its answer is among the responses (an
    //    advance that drops a task fails), so only the responses need looking at:
    //    the queue is not searched at every step.
    std::uint64_t passes = 0;
    for (;;) {
        if (m_state->responses->contains(id)) {
            auto taken = HV_TRY(take_response(id));
            HV_ASSERT(taken.has_value(), "a finished exchange is taken");
            return std::move(*taken);
        }
        const auto& queue = m_state->scheduler->queue;
        if (queue.empty())
            return std::unexpected(SimError::make(ErrorCode::invalid, "missing HTTP continuation"));
        std::uint64_t next = queue.begin()->first;
        HV_TRY(advance_counted(next > tick() ? next - tick() : 0, passes));
    }
}

Result<std::string> Runtime::submit_http(std::string_view machine, std::string_view actor, const protocol::HttpRequest& request)
{
    bool known = std::any_of(m_definition->computers.begin(), m_definition->computers.end(),
        [&](const protocol::ComputerDefinition& computer) { return computer.id == machine; });
    if (!known)
        return std::unexpected(SimError::make(ErrorCode::not_found, fmt::format("computer {}", machine)));
    return queue_http(machine, actor, request, std::nullopt);
}

Result<std::string> Runtime::queue_http(std::string_view machine, std::string_view actor, const protocol::HttpRequest& request,
    std::optional<ReplyTarget> reply)
{
    // 1-2. The network resolves, routes and addresses the request.
    std::string node = node_of(machine);
    std::size_t start = m_state->network->traces.size();
    auto resolved = network_mut().prepare_http(node, request, tick());

    // 3. What it traced.
    std::optional<std::string> who { std::string(actor) };
    capture_network_events(start, who);

    // 4. Refused: logged, no id.
    if (!resolved) {
        event("http.rejected", std::string(machine), who,
            json::Value(json::Object { { "request", json::to_value(request) }, { "error", network::error_value(resolved.error()) } }));
        return std::unexpected(network::to_sim_error(resolved.error()));
    }

    // 5. Accepted: an id, and the request on its way to the service.
    auto id = state_mut().determinism.next_id("http");
    if (!id)
        return std::unexpected(determinism_error(std::move(id.error())));
    std::uint64_t due = resolved->ready_at;
    PendingHttp pending { *id, std::string(machine), std::string(actor), request, std::move(*resolved), std::move(reply) };
    HV_TRY(schedule(due, Task::http_phase, Task { std::move(pending) }));

    // 6. Logged.
    event("http.submitted", std::string(machine), who,
        json::Value(json::Object { { "id", json::Value(*id) }, { "request", json::to_value(request) }, { "due", json::Value(due) } }));
    return std::move(*id);
}

Result<std::optional<protocol::HttpResponse>> Runtime::take_response(std::string_view id)
{
    State& state = state_mut();

    // 1. Finished: taken out.
    if (auto found = state.responses->find(id); found != state.responses->end()) {
        ResponseMap& responses = state.responses.make_mut();
        found = responses.find(id);
        protocol::HttpOutcome outcome = std::move(found->second);
        responses.erase(found);
        if (!outcome)
            return std::unexpected(std::move(outcome.error()));
        return std::optional<protocol::HttpResponse>(std::move(*outcome));
    }

    // 2-3. Still under way: a live host effect, or a request or answer in the queue.
    if (m_live_effects.contains(id))
        return std::optional<protocol::HttpResponse>();
    for (const auto& [due, bucket] : state.scheduler->queue) {
        for (const auto& entry : bucket) {
            const PendingHttp* pending = std::get_if<PendingHttp>(&entry.value.value);
            if (auto* delivery = std::get_if<Task::Delivery>(&entry.value.value))
                pending = &delivery->pending;
            if (pending && pending->id == id)
                return std::optional<protocol::HttpResponse>();
        }
    }

    // 4. Never issued, or taken already.
    return std::unexpected(SimError::make(ErrorCode::not_found, fmt::format("request {}", id)));
}

Result<void> Runtime::dispatch_effects(std::string_view service, std::string_view actor, std::vector<sdk::ServiceEffect> effects)
{
    // 1-2. The service, whose node everything leaves from.
    const auto& services = m_definition->services;
    auto source = std::find_if(services.begin(), services.end(), [&](const protocol::ServiceDefinition& s) { return s.id == service; });
    if (source == services.end())
        return std::unexpected(SimError::make(ErrorCode::not_found, "effect source service"));
    std::string node = source->node;

    // 3. Each effect in order.
    auto call_back = [&](std::uint64_t due, std::string token, sdk::ServiceEffectResult result) {
        return schedule(due, Task::callback_phase,
            Task { Task::Callback { std::string(service), std::string(actor), node, std::move(token), std::move(result) } });
    };
    for (auto& effect : effects) {
        if (auto* http = std::get_if<sdk::ServiceEffect::Http>(&effect.value)) {
            auto sent = queue_http(node, actor, http->request, ReplyTarget { std::string(service), http->token });
            if (!sent)
                HV_TRY(call_back(tick(), std::move(http->token), sdk::ServiceEffectResult { sdk::ServiceEffectResult::Http { std::unexpected(std::move(sent.error())) } }));
        } else if (auto* timer = std::get_if<sdk::ServiceEffect::Timer>(&effect.value)) {
            std::uint64_t due = 0;
            if (__builtin_add_overflow(tick(), timer->delay, &due))
                return std::unexpected(SimError::make(ErrorCode::invalid, "timer overflow"));
            HV_TRY(call_back(due, std::move(timer->token), sdk::ServiceEffectResult { sdk::ServiceEffectResult::Timer { std::move(timer->data) } }));
        } else {
            auto& emit = std::get<sdk::ServiceEffect::Emit>(effect.value);
            event("service.emitted", node, std::string(actor),
                json::Value(json::Object {
                    { "service", json::Value(std::string(service)) },
                    { "name", json::Value(std::move(emit.name)) },
                    { "data", std::move(emit.data) },
                }));
        }
    }
    return {};
}

} // namespace hv::kernel
