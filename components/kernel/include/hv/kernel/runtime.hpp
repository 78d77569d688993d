// Runtime: the kernel of one world. It owns the computers, the network, the service
// instances and the world's clock, and it is the only place where world time moves:
// time passes only inside `advance`, which runs the scheduled work (requests reaching
// their services, answers reaching their requesters, service callbacks) and wakes
// sleeping processes in (tick, phase, sequence) order. HTTP between machines and
// services goes through `http`; command lines, file operations and window processes
// act on a computer as its own user; every change is recorded in the event log.
//
// All changing data sits in one State held copy-on-write: copying a Runtime (as a
// snapshot or a fork does) shares it, and the first change afterwards copies the
// record and then only the inner record it changes (the network, one computer); the
// event log and the network trace copy only their last block. Reading never copies.
// The state hash keeps the bytes it wrote for each record with the record, so a hash
// after a change writes only what changed (plus the SHA-256 pass over the document).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/base/bytes.hpp"
#include "hv/base/shared.hpp"
#include "hv/computer/command_result.hpp"
#include "hv/computer/computer.hpp"
#include "hv/json/value.hpp"
#include "hv/kernel/keyed_map.hpp"
#include "hv/kernel/pending_http.hpp"
#include "hv/kernel/snapshot.hpp"
#include "hv/protocol/http.hpp"
#include "hv/protocol/sim_error.hpp"
#include "hv/protocol/world_definition.hpp"
#include "hv/sdk/registry.hpp"
#include "hv/script_host/records.hpp"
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

// A computer's home folder: its HOME, else "/home/{user}", without trailing "/" (so a
// HOME of "/" gives the empty text).
std::string home_folder(const computer::Computer& computer);

namespace testing {
struct RuntimeAccess;
}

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

    // ---- files ----
    //
    // Each acts on the computer's file system as the computer's user, paths resolved
    // against its working directory and changes stamped with the clock, and logs one
    // event naming the machine and the actor (paths as the caller gave them). A
    // missing computer fails with "not_found" / "computer {id}", a refusal of the file
    // system with "computer" and its text ("permission denied: ..."); a failure logs
    // nothing.

    // Creates or replaces a file; logs "filesystem.write" with "path" and "bytes" (one
    // number per byte), or "size" and "sha256" for more than 4,096 bytes.
    [[nodiscard]] protocol::Result<void> write_file(std::string_view machine, std::string_view actor, std::string_view path,
        const Bytes& bytes);
    // Writes an empty file where nothing is ("computer" / "already exists: {path}").
    [[nodiscard]] protocol::Result<void> create_file(std::string_view machine, std::string_view actor, std::string_view path);
    // Creates a directory and its missing parents; logs "filesystem.mkdir".
    [[nodiscard]] protocol::Result<void> create_directory(std::string_view machine, std::string_view actor, std::string_view path);
    // Copies a file or a tree; logs "filesystem.copy".
    [[nodiscard]] protocol::Result<void> copy_path(std::string_view machine, std::string_view actor, std::string_view from,
        std::string_view to);
    // Moves or renames to a place where nothing is; logs "filesystem.move".
    [[nodiscard]] protocol::Result<void> move_path(std::string_view machine, std::string_view actor, std::string_view from,
        std::string_view to);
    // Moves an item into the trash whose files folder is given (or, for another
    // folder, the computer's home's trash); answers its new path and logs
    // "filesystem.trash". "invalid" / "cannot move the trash into itself" when the
    // trash lies in the item.
    [[nodiscard]] protocol::Result<std::string> trash_path(std::string_view machine, std::string_view actor,
        std::string_view path, std::string_view trash_folder);
    // Puts back the one trashed item a name (or its path in the trash) selects;
    // answers the restored path and logs "filesystem.restore". "not_found" when none
    // matches, "invalid" listing the original paths when several do.
    [[nodiscard]] protocol::Result<std::string> restore_path(std::string_view machine, std::string_view actor,
        std::string_view name);
    // Deletes everything in the home's trash; answers and logs how many entries went.
    [[nodiscard]] protocol::Result<std::uint64_t> empty_trash(std::string_view machine, std::string_view actor);
    // A file's bytes, if the user may read it. Logs nothing.
    [[nodiscard]] protocol::Result<Bytes> read_file(std::string_view machine, std::string_view path) const;

    // ---- commands and processes ----

    // Runs a command line in the computer's shell on behalf of the actor, between a
    // "terminal.input" and a "terminal.output" event. The computer is out of the
    // computers map while it runs (time the command lets pass does not reach its own
    // processes) and goes back with its process table caught up to the clock. A
    // failing command is a result, not an error.
    [[nodiscard]] protocol::Result<computer::CommandResult> execute(std::string_view machine, std::string_view actor,
        std::string_view line);
    // `execute` in a folder the user may read and enter ("computer" with the file
    // system's text; "not_found" / "directory" when it is no folder); the working
    // directory is put back afterwards, whatever the command did to it. The folder the
    // command ended in goes to `folder_after` when one is given.
    [[nodiscard]] protocol::Result<computer::CommandResult> execute_in(std::string_view machine, std::string_view actor,
        std::string_view folder, std::string_view line, std::string* folder_after = nullptr);
    // `execute` with the computer's terminal flag raised for the command's duration.
    [[nodiscard]] protocol::Result<computer::CommandResult> execute_at_terminal(std::string_view machine,
        std::string_view actor, std::string_view line);

    // Starts the process of an application window: a child of init owned by the
    // user, without terminal, marked as a window's, resident memory the command's
    // footprint plus `memory` (held at the largest 64-bit value). Answers its pid.
    [[nodiscard]] protocol::Result<std::uint64_t> start_window_process(std::string_view machine, std::string_view command,
        std::uint64_t memory);
    // Ends a window's process (exit code 0, collected by init) and closes its network
    // state. "invalid" / "process {pid} is not a window process" for any other pid,
    // nothing ended or closed.
    [[nodiscard]] protocol::Result<void> end_window_process(std::string_view machine, std::uint64_t pid);
    // Whether the process is running, sleeping or stopped; false for an unknown
    // computer or pid.
    bool process_alive(std::string_view machine, std::uint64_t pid) const;
    // Serves a debugger request on the computer with the language debug adapters.
    // Logs "debug.request" first, also for an unknown computer; a refusal is "invalid".
    [[nodiscard]] protocol::Result<script_host::records::Reply> debug(std::string_view machine, std::string_view actor,
        const script_host::records::Request& request);

    // ---- checkpoints ----

    // SHA-256 over the canonical JSON of the world (engine tag, definition, module
    // versions, clock, random streams, computers, network, service instances, task
    // queue, unclaimed answers, event count), 64 lowercase hexadecimal digits.
    [[nodiscard]] protocol::Result<std::string> state_hash() const;
    // The world as it is, sharing everything. Never fails.
    Snapshot snapshot() const;
    // `snapshot`, refused with "external_effect_pending" while live host effects run.
    [[nodiscard]] protocol::Result<Snapshot> try_snapshot() const;
    // Whether the snapshot may replace this world's state: format, definition,
    // modules, queue, deadlines, instances, then (unless this kernel took the state
    // itself) every computer and the network. The first failing check decides.
    [[nodiscard]] protocol::Result<void> validate_snapshot(const Snapshot& snapshot) const;
    // Goes back to a valid snapshot: its definition and state, live effects dropped,
    // generation + 1. A refusal changes nothing.
    [[nodiscard]] protocol::Result<void> restore(const Snapshot& snapshot);
    // A new world from a valid snapshot, with this one's baseline, registry and
    // modules, generation 0. This world does not change.
    [[nodiscard]] protocol::Result<Runtime> fork(const Snapshot& snapshot) const;
    // Starts the world again from its baseline definition with a seed: the state
    // construction left when the seed is the one it was built with, else a rebuild.
    // Generation + 1; a refusal or failed rebuild changes nothing.
    [[nodiscard]] protocol::Result<void> reset(std::uint64_t seed);
    // The engine tag, the definition and the whole state (network trace and every
    // event included) as one value.
    json::Value inspect() const;

    // ---- topology ----

    // Adds a computer on a new network node with its links. Refused while work is
    // pending, when the computer's node or address differ from the node's, when the
    // node exists, or by the definition's validation, the computer's construction or
    // the network. Logs "topology.computer_added". All or nothing.
    [[nodiscard]] protocol::Result<void> add_computer(protocol::ComputerDefinition computer, protocol::NetworkNode node,
        std::vector<protocol::NetworkLink> links);
    // Removes a computer with its node, the links, routes and name records that use
    // them. Refused while work is pending, for an unknown id ("not_found" /
    // "computer"), while a service sits on its node, or by validation or the network.
    // Logs "topology.computer_removed". All or nothing.
    [[nodiscard]] protocol::Result<void> remove_computer(std::string_view id);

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
    // private first). "not_found" / "computer {}" when there is none. The pointer
    // lasts until the next call that may change the world; a changeable one must not
    // be written through after a state hash.
    [[nodiscard]] protocol::Result<const computer::Computer*> computer(std::string_view id) const;
    [[nodiscard]] protocol::Result<computer::Computer*> computer_mut(std::string_view id);

private:
    friend class RuntimeShell; // the shell host of one computer reaches the network and streams directly
    friend struct testing::RuntimeAccess; // tests reach the live effects and the generation

    Runtime() = default;

    State& state_mut() { return m_state.make_mut(); }
    network::Network& network_mut() { return state_mut().network.make_mut(); }
    TaskQueue& scheduler_mut() { return state_mut().scheduler.make_mut(); }
    ResponseMap& responses_mut() { return state_mut().responses.make_mut(); }

    // advance, counting passes into `passes` (shared by the steps of one `http`).
    protocol::Result<void> advance_counted(std::uint64_t ticks, std::uint64_t& passes);
    protocol::Result<void> run_task(Task task);
    protocol::Result<void> run_http_task(PendingHttp pending);
    protocol::Result<void> run_delivery(Task::Delivery delivery);
    protocol::Result<void> run_callback(Task::Callback callback);
    protocol::Result<void> schedule(std::uint64_t due, std::uint16_t phase, Task task);
    void wake_processes(std::uint64_t instant);
    // Advances the computer's process table to the clock and closes the network state
    // of the processes that ended.
    void catch_up_processes(std::string_view machine);

    HashedDefinition m_definition;
    HashedDefinition m_baseline;
    sdk::Registry m_registry;
    Shared<State> m_state;
    Shared<State> m_baseline_state;
    KeyedMap<std::string> m_modules;
    KeyedMap<LiveEffect> m_live_effects;
    std::uint64_t m_generation = 0;
};

} // namespace hv::kernel
