/*
 * Lets one computer's shell reach the runtime, with the computer and actor fixed at construction
 * and named in the requests and log entries it causes. Requests and clock advances run the
 * scheduler before returning, so other machines' work may happen inside the call. Name lookups and
 * probes go to the network at the current tick, and what they trace goes to the event log. Errors
 * come back as plain text or as the runtime's own error, depending on the method.
 */
#include "hv/kernel/runtime_shell.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace hv::kernel {

namespace {

std::string error_text(const protocol::SimError& error) { return fmt::format("{}: {}", error.code, error.message); }

} // namespace

RuntimeShell::RuntimeShell(Runtime& runtime, std::string computer, std::string actor)
    : m_computer(std::move(computer))
    , m_actor(std::move(actor))
    , m_runtime(runtime)
{
}

std::expected<protocol::HttpResponse, std::string> RuntimeShell::http(const protocol::HttpRequest& request)
{
    auto response = m_runtime.http(m_computer, m_actor, request);
    if (!response)
        return std::unexpected(error_text(response.error()));
    return std::move(*response);
}

// The same exchange as `http`, but the error keeps its code apart from its message.
protocol::Result<protocol::HttpResponse> RuntimeShell::http_exchange(const protocol::HttpRequest& request)
{
    return m_runtime.http(m_computer, m_actor, request);
}

void RuntimeShell::cleanup_process(std::uint64_t pid) { m_runtime.close_process_network(m_computer, pid); }

// One microsecond is one tick: 50 from tick 100 returns 150. A failure can leave the clock part of
// the way, since instants already handled are not undone.
std::expected<std::uint64_t, std::string> RuntimeShell::advance(std::uint64_t microseconds)
{
    if (auto advanced = m_runtime.advance(microseconds); !advanced)
        return std::unexpected(error_text(advanced.error()));
    return m_runtime.tick();
}

std::expected<std::string, std::string> RuntimeShell::start_service(std::string_view service, std::uint64_t pid)
{
    // 1. The service placed on this computer's node.
    std::string node = this->node();
    const auto& services = m_runtime.definition().services;
    // A service with this id on another node counts as not placed.
    auto placed = std::find_if(services.begin(), services.end(),
        [&](const protocol::ServiceDefinition& s) { return s.id == service && s.node == node; });
    if (placed == services.end())
        return std::unexpected(fmt::format("service {} is not placed on {}", service, node));

    // 2. Its listeners, for the process.
    if (auto started = m_runtime.network_mut().start_service_listener(*placed, pid); !started)
        return std::unexpected(started.error().display());

    // 3. Logged.
    m_runtime.event("service.started", m_computer, m_actor,
        json::Value(json::Object { { "service", json::Value(placed->id) }, { "pid", json::Value(pid) } }));

    // 4. Where it listens.
    return fmt::format("{}:{}", placed->node, placed->port);
}

std::uint64_t RuntimeShell::entropy()
{
    // Drawn from the determinism state, which snapshots carry, under a label holding the
    // computer's id.
    return m_runtime.state_mut().determinism.next_u64(fmt::format("computer/{}/entropy", m_computer));
}

std::optional<std::uint64_t> RuntimeShell::now_tick() { return m_runtime.tick(); }

protocol::Result<std::string> RuntimeShell::resolve_name(std::string_view name)
{
    // Taken before the call, to mark where its traces begin; they are captured before the error
    // check, so a failed lookup is logged too.
    std::size_t start = m_runtime.state().network->traces.size();
    auto addresses = m_runtime.network_mut().resolve(node(), name, m_runtime.tick());
    m_runtime.capture_network_events(start, m_actor);
    if (!addresses)
        return std::unexpected(network::to_sim_error(addresses.error()));
    return std::move(addresses->front());
}

protocol::Result<std::string> RuntimeShell::probe_tcp(std::string_view host, std::uint16_t port)
{
    std::size_t start = m_runtime.state().network->traces.size();
    auto probe = m_runtime.network_mut().probe_tcp(node(), host, port, m_runtime.tick());
    m_runtime.capture_network_events(start, m_actor);
    if (!probe)
        return std::unexpected(network::to_sim_error(probe.error()));
    return std::move(probe->address);
}

} // namespace hv::kernel
