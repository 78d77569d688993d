#include "hv/computer/debug_session.hpp"

#include <algorithm>
#include <limits>

#include "hv/base/assert.hpp"
#include "hv/base/try.hpp"
#include "hv/computer/computer.hpp"

namespace hv::computer::debug {

namespace {

template <typename... F>
struct Overload : F... {
    using F::operator()...;
};

bool exited(const records::State& state) { return std::holds_alternative<records::Stopped::Exited>(state.stopped.reason); }

std::string label_of(std::string_view kind)
{
    if (kind == "python")
        return "Python";
    if (kind == "node")
        return "Node.js";
    if (kind.empty())
        return "this program";
    return std::string(kind);
}

// 1. The first adapter whose kind is the text, byte for byte.
std::expected<const DebugAdapter*, std::string> adapter_for(std::span<const DebugAdapter* const> adapters, std::string_view kind)
{
    for (auto* adapter : adapters) {
        if (adapter->kind() == kind)
            return adapter;
    }
    return std::unexpected("no debug adapter for " + label_of(kind) + " is installed on this machine");
}

std::expected<std::size_t, std::string> find_session(const DebugTable& table, std::uint64_t id)
{
    auto found = std::ranges::find(table.sessions, id, &Session::id);
    if (found == table.sessions.end())
        return std::unexpected("debug session " + std::to_string(id) + " is not running");
    return static_cast<std::size_t>(found - table.sessions.begin());
}

std::uint64_t session_of(const records::Request& request)
{
    return std::visit(Overload {
                          [](const records::Request::Launch&) -> std::uint64_t { return 0; },
                          [](const auto& r) -> std::uint64_t { return r.session; },
                      },
        request.request);
}

std::expected<records::Reply, std::string> launch(Computer& computer, std::span<const DebugAdapter* const> adapters,
    std::uint64_t tick, const records::Request::Launch& request)
{
    auto adapter = HV_TRY(adapter_for(adapters, request.kind));

    // Ids are never given twice: once the counter stands at its last value, no id is
    // left to give (the counter could not move past it) and nothing is started.
    if (computer.debug.next == std::numeric_limits<std::uint64_t>::max())
        return std::unexpected(std::string("debug session ids are exhausted on this machine"));

    // The table stays in place while the adapter starts the program.
    auto launched = HV_TRY(adapter->launch(computer, tick, request));
    auto& [session, state] = launched;

    // 1. to 3. The next id (from 1), the request's kind and program, done when the
    //    program has already ended; appended after the others.
    DebugTable& table = computer.debug;
    std::uint64_t id = table.next == 0 ? 1 : table.next;
    session.id = id;
    session.kind = request.kind;
    session.program = request.program;
    session.done = exited(state);
    table.next = id + 1;
    table.sessions.push_back(std::move(session));

    // 4. The first state and the new id.
    return records::Reply { records::Reply::Launched { std::move(state), id } };
}

// 3. A request bound to a session, served on a working copy with the table detached.
std::expected<records::Reply, std::string> serve(Computer& computer, const DebugAdapter& adapter, std::uint64_t tick,
    std::size_t index, const records::Request& request)
{
    DebugTable table = std::exchange(computer.debug, DebugTable {});
    Session copy = table.sessions[index];

    using Answer = std::expected<records::Reply, std::string>;
    auto state_changed = [](std::expected<records::State, std::string> state) -> Answer {
        return records::Reply { records::Reply::StateChanged { HV_TRY(std::move(state)) } };
    };
    Answer answer = std::visit(
        Overload {
            [&](const records::Request::Breakpoints& r) -> Answer {
                return records::Reply { records::Reply::Verified { adapter.breakpoints(copy, r.path, r.points) } };
            },
            [&](const records::Request::Exceptions& r) -> Answer {
                adapter.exceptions(copy, r.filters.uncaught, r.filters.raised);
                return records::Reply { records::Reply::Verified {} };
            },
            [&](const records::Request::Resume& r) -> Answer {
                auto state = adapter.resume(computer, tick, copy, r.step);
                if (state)
                    copy.done = exited(*state);
                return state_changed(std::move(state));
            },
            [&](const records::Request::Pause&) -> Answer { return state_changed(adapter.pause(copy)); },
            [&](const records::Request::Variables& r) -> Answer {
                auto variables = HV_TRY(adapter.variables(copy, r.reference));
                return records::Reply { records::Reply::Variables { std::move(variables) } };
            },
            [&](const records::Request::Evaluate& r) -> Answer {
                auto variable = HV_TRY(adapter.evaluate(computer, copy, r.frame, r.expression, r.context));
                return records::Reply { records::Reply::Evaluated { std::move(variable) } };
            },
            [&](const records::Request::Terminate&) -> Answer {
                adapter.terminate(computer, copy);
                return records::Reply { records::Reply::Terminated {} };
            },
            [&](const records::Request::Launch&) -> Answer { HV_UNREACHABLE("launch is not bound to a session"); },
        },
        request.request);

    // The copy goes back whatever the adapter answered, and the table with it.
    table.sessions[index] = std::move(copy);
    computer.debug = std::move(table);
    return answer;
}

} // namespace

std::expected<records::Reply, std::string> debug_with(Computer& computer, std::span<const DebugAdapter* const> adapters,
    std::uint64_t tick, const records::Request& request)
{
    // 2. Launch creates a session.
    if (auto* launch_request = std::get_if<records::Request::Launch>(&request.request))
        return launch(computer, adapters, tick, *launch_request);

    // 3.1 The session, whether or not its program has ended.
    std::uint64_t id = session_of(request);
    auto index = HV_TRY(find_session(computer.debug, id));
    auto adapter = adapter_for(adapters, computer.debug.sessions[index].kind);

    // 4. Terminate removes the session even when no adapter serves its kind.
    if (std::holds_alternative<records::Request::Terminate>(request.request)) {
        if (adapter)
            (void)serve(computer, **adapter, tick, index, request);
        std::erase_if(computer.debug.sessions, [&](const Session& s) { return s.id == id; });
        return records::Reply { records::Reply::Terminated {} };
    }

    // 3.2 to 3.7 Every other request through the session's adapter.
    if (!adapter)
        return std::unexpected(adapter.error());
    return serve(computer, **adapter, tick, index, request);
}

} // namespace hv::computer::debug
