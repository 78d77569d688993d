// Runtime: the kernel of one world. It owns the computers, the network, the service
// instances and the world's clock, and it is the only place where world time moves:
// time passes only inside `advance`, which runs the scheduled work (requests reaching
// their services, answers reaching their requesters, service callbacks) and wakes
// sleeping processes in (tick, phase, sequence) order. HTTP between machines and
// services goes through `http`; every step is recorded in the event log.
//
// All changing data sits in one State held copy-on-write: copying a Runtime (as a
// snapshot or a fork does) shares it, and the first change afterwards copies the
// record and then only the inner record it changes (the network, one computer); the
// event log and the network trace copy only their last block. Reading never copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/base/shared.hpp"
#include "hv/computer/computer.hpp"
#include "hv/json/value.hpp"
#include "hv/kernel/keyed_map.hpp"
#include "hv/kernel/pending_http.hpp"
#include "hv/kernel/snapshot.hpp"
#include "hv/protocol/http.hpp"
#include "hv/protocol/sim_error.hpp"
#include "hv/protocol/world_definition.hpp"
#include "hv/sdk/registry.hpp"
#include "hv/sdk/service.hpp"

namespace hv::kernel {

// A host effect in flight. Nothing in this system starts one, so it carries nothing;
// the table of them is still counted as pending work and consulted for answers.
struct LiveEffect {
    friend bool operator==(const LiveEffect&, const LiveEffect&) = default;
};

// The kernel's error for a message of the determinism library (scheduler, id
// counters): code "determinism", that message, no reason.
protocol::SimError determinism_error(std::string message);

class Runtime {
public:
    // Scheduled tasks due by the target that one advance accepts, checked before it runs anything.
    static constexpr std::uint64_t due_task_budget = 100000;
    // Loop passes (a process deadline or a task each) one advance may make.
    static constexpr std::uint64_t pass_budget = 100000;

    // Builds the world of a definition: validates it, builds the network, the
    // computers, a process owning each service's listeners on the first computer of
    // its node, and one initialised instance per service, each seeded from its own
    // named stream. Nothing is logged. Fails with the first failure: the validation's
    // or a profile's or computer's error unchanged, "network" for the network,
    // "computer" for a listener the service process cannot own, the registry's
    // "unknown_service", or a service's own initialisation error.
    [[nodiscard]] static protocol::Result<Runtime> create(protocol::WorldDefinition definition, std::uint64_t seed,
        sdk::Registry registry);

    // Scheduled tasks plus live host effects. Reads only.
    std::size_t pending() const;

    // ---- time ----

    // Moves the clock on by exactly `ticks`, running every task and process deadline
    // due by then in order. Fails with "determinism" / "logical clock overflow"
    // (nothing changed), "budget" / "scheduler event budget exhausted" (more than
    // 100,000 tasks due; nothing changed), "budget" / "scheduler event budget
    // exhausted; continuations remain" after 100,000 passes, or the error of a task
    // that cannot go on; work of earlier passes stays done.
    [[nodiscard]] protocol::Result<void> advance(std::uint64_t ticks);

    // ---- HTTP ----

    // Sends a request from a computer on behalf of an actor and runs the world until
    // its answer is back: the clock ends where the answer arrives (the network's
    // latency there and back; a service's own work takes no time). An error status
    // is a response; the service's failure or a network failure on the way is the
    // SimError. Everything else due before the answer runs on the way. At most
    // 100,000 passes in all, so a service that keeps itself busy cannot hold it.
    [[nodiscard]] protocol::Result<protocol::HttpResponse> http(std::string_view machine, std::string_view actor,
        protocol::HttpRequest request);

    // The first half of `http`: "not_found" / "computer {}" for a machine that is not
    // a computer of the definition, else `queue_http` without reply target.
    [[nodiscard]] protocol::Result<std::string> submit_http(std::string_view machine, std::string_view actor,
        const protocol::HttpRequest& request);

    // Hands a request from a machine (a computer id, or a service's node) to the
    // network and queues it for its service; answers its id ("http:0", "http:1", ...).
    // Logs the network's trace, then "http.submitted"; a request the network refuses
    // logs "http.rejected", takes no id and fails with the network's error.
    [[nodiscard]] protocol::Result<std::string> queue_http(std::string_view machine, std::string_view actor,
        const protocol::HttpRequest& request, std::optional<ReplyTarget> reply);

    // Collects the finished answer of a request: the response (a failed exchange as
    // its error), nothing while it is still under way, "not_found" / "request {}"
    // when the id is neither finished nor under way. An answer is taken once.
    [[nodiscard]] protocol::Result<std::optional<protocol::HttpResponse>> take_response(std::string_view id);

    // Carries out what a service asked for with its answer, in order: requests sent
    // from its node (a refused one comes back at once as a callback), timers, and
    // "service.emitted" events. "not_found" / "effect source service" when the service
    // is not in the definition (nothing runs); "determinism" when a callback cannot
    // be scheduled (later effects dropped).
    [[nodiscard]] protocol::Result<void> dispatch_effects(std::string_view service, std::string_view actor,
        std::vector<sdk::ServiceEffect> effects);

    // ---- event log ----

    // Appends an event at the current tick with the next sequence number.
    void event(std::string kind, std::optional<std::string> machine, std::optional<std::string> actor, json::Value data);

    // Logs the network trace entries from index `start` on as "network.{kind}" events
    // (machine the entry's source, data the entry); answers how many.
    std::size_t capture_network_events(std::size_t start, const std::optional<std::string>& actor);

    // Closes the listeners and connections a process on the machine held, logging
    // the network's trace of it without actor. Never fails.
    void close_process_network(std::string_view machine, std::uint64_t pid);

    // ---- reading ----

    const State& state() const { return *m_state; }
    std::uint64_t tick() const { return m_state->clock.tick; }
    const protocol::WorldDefinition& definition() const { return *m_definition; }
    const protocol::WorldDefinition& baseline() const { return *m_baseline; }
    const sdk::Registry& registry() const { return m_registry; }
    // Version text by service kind, for every kind with an instance.
    const KeyedMap<std::string>& modules() const { return m_modules; }
    std::uint64_t generation() const { return m_generation; }

    // The network node a machine sends from: the computer's node, or its id when
    // that is empty; a name that is no computer of the definition is itself the node.
    std::string node_of(std::string_view machine) const;

    // A computer, read-only, or changeable (the state and then the computer made
    // private first). "not_found" / "computer {}" when there is none.
    [[nodiscard]] protocol::Result<const computer::Computer*> computer(std::string_view id) const;
    [[nodiscard]] protocol::Result<computer::Computer*> computer_mut(std::string_view id);

private:
    friend class RuntimeShell; // the shell host of one computer reaches the network and streams directly

    Runtime() = default;

    State& state_mut() { return m_state.make_mut(); }
    network::Network& network_mut() { return state_mut().network.make_mut(); }

    // advance, counting passes into `passes` (shared by the steps of one `http`).
    protocol::Result<void> advance_counted(std::uint64_t ticks, std::uint64_t& passes);
    protocol::Result<void> run_task(Task task);
    protocol::Result<void> run_http_task(PendingHttp pending);
    protocol::Result<void> run_delivery(Task::Delivery delivery);
    protocol::Result<void> run_callback(Task::Callback callback);
    protocol::Result<void> schedule(std::uint64_t due, std::uint16_t phase, Task task);
    void wake_processes(std::uint64_t instant);

    Shared<protocol::WorldDefinition> m_definition;
    Shared<protocol::WorldDefinition> m_baseline;
    sdk::Registry m_registry;
    Shared<State> m_state;
    Shared<State> m_baseline_state;
    KeyedMap<std::string> m_modules;
    KeyedMap<LiveEffect> m_live_effects;
    std::uint64_t m_generation = 0;
};

} // namespace hv::kernel
