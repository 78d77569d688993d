// The debugger's way into a computer: each language's debug adapter (DebugAdapter),
// and debug_with, which serves one debugger request against the computer's table of
// debug sessions: it picks the adapter for the session's kind, creates a session on
// launch, hands the adapter a working copy of the session for every later request,
// stores the copy back, and removes the session when the debugger terminates it.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/computer/debug_table.hpp"
#include "hv/script_host/records.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::computer::debug {

namespace records = script_host::records;

// One language's debugger as a computer calls it. Implementations are stateless;
// everything they keep about a run lives in the session's `state`.
class DebugAdapter {
public:
    virtual ~DebugAdapter() = default;

    // "python" or "node".
    virtual std::string kind() const = 0;
    // Starts the program; a new session (id, kind, program and done are set by the
    // caller) and the program's first state, or an error text.
    virtual std::expected<std::pair<Session, records::State>, std::string> launch(Computer& computer, std::uint64_t tick,
        const records::Request::Launch& request) const = 0;
    // One verification flag per breakpoint, in order. Never fails.
    virtual std::vector<bool> breakpoints(Session& session, std::string_view path,
        const std::vector<records::SourceBreakpoint>& points) const = 0;
    virtual void exceptions(Session& session, bool uncaught, bool raised) const = 0;
    virtual std::expected<records::State, std::string> resume(Computer& computer, std::uint64_t tick, Session& session,
        records::StepKind step) const = 0;
    virtual std::expected<records::State, std::string> pause(Session& session) const = 0;
    virtual std::expected<std::vector<records::Variable>, std::string> variables(Session& session,
        std::uint64_t reference) const = 0;
    virtual std::expected<records::Variable, std::string> evaluate(Computer& computer, Session& session, std::uint64_t frame,
        std::string_view expression, std::string_view context) const = 0;
    virtual void terminate(Computer& computer, Session& session) const = 0;
};

// Serves one debugger request on the computer with the first adapter of the list whose
// kind matches. Fails with "no debug adapter for <label> is installed on this machine",
// "debug session <id> is not running", or the adapter's own text. The tick is handed
// through to launch and resume.
std::expected<records::Reply, std::string> debug_with(Computer& computer, std::span<const DebugAdapter* const> adapters,
    std::uint64_t tick, const records::Request& request);

} // namespace hv::computer::debug
