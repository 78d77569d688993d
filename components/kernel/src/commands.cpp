// Command lines on a computer, the processes of application windows, and program
// debugging.
#include "hv/kernel/runtime.hpp"

#include <fmt/format.h>

#include <limits>
#include <variant>

#include "hv/base/try.hpp"
#include "hv/computer/debug_session.hpp"
#include "hv/computer/path.hpp"
#include "hv/json/codec.hpp"
#include "hv/kernel/runtime_shell.hpp"
#include "hv/shell/shell.hpp"

namespace hv::kernel {

using protocol::ErrorCode;
using protocol::Result;
using protocol::SimError;
namespace records = script_host::records;

namespace {

// One typed line on the computer: its shell runs it.
// FIXME: a line typed while an interactive python3 or node session is open goes to
//        that session once the language runtimes are in; until then no session opens.
computer::CommandResult run_line(computer::Computer& machine, std::string_view line, std::uint64_t now, RuntimeShell& host)
{
    return shell::execute_with_input(machine, line, now, host, 0, std::nullopt);
}

// The language debug adapters, in the order they are offered.
// FIXME: the Python and Node.js adapters come with the language runtimes.
std::span<const computer::debug::DebugAdapter* const> debug_adapters() { return {}; }

std::string_view step_name(records::StepKind step)
{
    switch (step) {
    case records::StepKind::Continue: return "continue";
    case records::StepKind::Over: return "over";
    case records::StepKind::Into: return "into";
    case records::StepKind::Out: return "out";
    }
    HV_UNREACHABLE("unknown step kind");
}

// The request as the event records it: an object with its kind under "request" and
// its fields beside it.
json::Value request_value(const records::Request& request)
{
    using json::Value;
    auto value = std::visit(
        [](const auto& r) -> json::Object {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, records::Request::Launch>)
                return { { "request", Value("launch") }, { "kind", Value(r.kind) }, { "program", Value(r.program) },
                    { "cwd", Value(r.cwd) }, { "args", json::to_value(r.args) }, { "stop_on_entry", Value(r.stop_on_entry) },
                    { "breakpoints", json::to_value(r.breakpoints) }, { "exceptions", json::to_value(r.exceptions) } };
            else if constexpr (std::is_same_v<R, records::Request::Breakpoints>)
                return { { "request", Value("breakpoints") }, { "session", Value(r.session) }, { "path", Value(r.path) },
                    { "points", json::to_value(r.points) } };
            else if constexpr (std::is_same_v<R, records::Request::Exceptions>)
                return { { "request", Value("exceptions") }, { "session", Value(r.session) }, { "filters", json::to_value(r.filters) } };
            else if constexpr (std::is_same_v<R, records::Request::Resume>)
                return { { "request", Value("resume") }, { "session", Value(r.session) }, { "step", Value(step_name(r.step)) } };
            else if constexpr (std::is_same_v<R, records::Request::Pause>)
                return { { "request", Value("pause") }, { "session", Value(r.session) } };
            else if constexpr (std::is_same_v<R, records::Request::Variables>)
                return { { "request", Value("variables") }, { "session", Value(r.session) }, { "reference", Value(r.reference) } };
            else if constexpr (std::is_same_v<R, records::Request::Evaluate>)
                return { { "request", Value("evaluate") }, { "session", Value(r.session) }, { "frame", Value(r.frame) },
                    { "expression", Value(r.expression) }, { "context", Value(r.context) } };
            else
                return { { "request", Value("terminate") }, { "session", Value(r.session) } };
        },
        request.request);
    return Value(std::move(value));
}

} // namespace

void Runtime::catch_up_processes(std::string_view machine)
{
    auto found = m_state->computers.find(machine);
    if (found == m_state->computers.end())
        return;
    auto deadline = found->second->processes.next_deadline();
    if (!deadline || *deadline > tick())
        return;

    // Sleepers due by now wake or end; those that ended let go of their network state.
    auto& table = state_mut().computers.find(machine)->second.make_mut().processes;
    std::vector<std::uint64_t> ended;
    for (std::uint64_t pid : table.advance(tick())) {
        if (const auto* process = table.find(pid); process && process->state.is_ended())
            ended.push_back(pid);
    }
    for (std::uint64_t pid : ended)
        close_process_network(machine, pid);
}

Result<computer::CommandResult> Runtime::execute(std::string_view machine, std::string_view actor, std::string_view line)
{
    // 1. The computer must be there; nothing is logged otherwise.
    HV_TRY(computer(machine));
    std::string id(machine);

    // 2. The line as typed.
    event("terminal.input", id, std::string(actor), json::Value(json::Object { { "command", json::Value(line) } }));

    // 3. The computer leaves the map for the run: time the command lets pass moves
    //    the rest of the world, not its own processes.
    auto taken = state_mut().computers.extract(id);
    computer::Computer& computer = taken.mapped().make_mut();
    std::uint64_t now = tick();

    // 4-5. The run, reaching the world through the shell host.
    RuntimeShell host(*this, id, std::string(actor));
    computer::CommandResult result = run_line(computer, line, now, host);

    // 6. Back in the map, its sleepers caught up with the time the command let pass.
    state_mut().computers.insert_or_assign(id, std::move(taken.mapped()));
    catch_up_processes(id);

    // 7. What came of it.
    event("terminal.output", id, std::string(actor), result.serialize());
    return result;
}

Result<computer::CommandResult> Runtime::execute_in(std::string_view machine, std::string_view actor, std::string_view folder,
    std::string_view line, std::string* folder_after)
{
    // 1-4. A folder the user may read and enter.
    const computer::Computer* computer = HV_TRY(this->computer(machine));
    std::string resolved = computer::normalize_path(computer->cwd, folder);
    if (auto access = computer->vfs.check_access(resolved, computer->user, true, false, true); !access)
        return std::unexpected(SimError::make(ErrorCode::computer, access.error().display()));
    auto metadata = computer->vfs.metadata(resolved, true);
    if (!metadata || !metadata->is_dir)
        return std::unexpected(SimError::make(ErrorCode::not_found, "directory"));

    // 5. Its working directory for the run.
    std::string previous = std::exchange(HV_TRY(computer_mut(machine))->cwd, resolved);

    // 6. The run.
    auto result = execute(machine, actor, line);

    // 7. The working directory back, whatever the command did to it.
    auto* after = HV_TRY(computer_mut(machine));
    if (folder_after)
        *folder_after = after->cwd;
    after->cwd = std::move(previous);
    return result;
}

Result<computer::CommandResult> Runtime::execute_at_terminal(std::string_view machine, std::string_view actor,
    std::string_view line)
{
    HV_TRY(computer_mut(machine))->at_terminal = true;
    auto result = execute(machine, actor, line);
    if (auto computer = computer_mut(machine))
        (*computer)->at_terminal = false;
    return result;
}

Result<std::uint64_t> Runtime::start_window_process(std::string_view machine, std::string_view command, std::uint64_t memory)
{
    // 1-2. A child of init without terminal, owned by the user.
    computer::Computer* computer = HV_TRY(computer_mut(machine));
    auto& table = computer->processes;
    std::uint64_t pid = table.spawn_on(1, computer->user, command, tick(), "");

    // 3-4. Its memory and its mark.
    auto& processes = table.processes.make_mut();
    auto process = processes.find(pid);
    if (process == processes.end())
        return std::unexpected(SimError::make(ErrorCode::computer, "no such process"));
    std::uint64_t rss = 0;
    if (__builtin_add_overflow(computer::footprint(command), memory, &rss))
        rss = std::numeric_limits<std::uint64_t>::max();
    process->second.rss_bytes = rss;
    process->second.window = true;
    return pid;
}

Result<void> Runtime::end_window_process(std::string_view machine, std::uint64_t pid)
{
    // 1. Only a window's own process.
    const computer::Computer* computer = HV_TRY(this->computer(machine));
    const auto* process = computer->processes.find(pid);
    if (!process || !process->window)
        return std::unexpected(SimError::make(ErrorCode::invalid, fmt::format("process {} is not a window process", pid)));

    // 2. Ended and collected by init.
    auto& table = HV_TRY(computer_mut(machine))->processes;
    (void)table.exit(pid, 0, tick());
    (void)table.wait(1, pid);

    // 3. Its network state closed.
    close_process_network(machine, pid);
    return {};
}

bool Runtime::process_alive(std::string_view machine, std::uint64_t pid) const
{
    auto computer = this->computer(machine);
    if (!computer)
        return false;
    const auto* process = (*computer)->processes.find(pid);
    return process && process->state.is_live();
}

Result<records::Reply> Runtime::debug(std::string_view machine, std::string_view actor, const records::Request& request)
{
    // 1. Logged first, whatever follows.
    event("debug.request", std::string(machine), std::string(actor), request_value(request));

    // 2-4. The computer's debugger serves it.
    computer::Computer* computer = HV_TRY(computer_mut(machine));
    auto reply = computer::debug::debug_with(*computer, debug_adapters(), tick(), request);
    if (!reply)
        return std::unexpected(SimError::make(ErrorCode::invalid, std::move(reply.error())));
    return std::move(*reply);
}

} // namespace hv::kernel
