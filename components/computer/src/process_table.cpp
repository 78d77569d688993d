/*
 * Keeps simulated processes in a map keyed by pid, with init as pid 1 at the root, and moves them
 * between the states Running, Sleeping, Stopped, Zombie and Exited. Time comes in as ticks from
 * the caller: next_deadline tells when the next sleeper is due and advance wakes or ends those
 * due. An ended process stays a Zombie until its parent calls wait, or becomes Exited at once
 * under init; spawn_on then erases Exited entries before it adds a new one. Lookups go through
 * find, changes through own_process or make_mut.
 */
#include "hv/computer/process_table.hpp"

#include <algorithm>
#include <array>

#include "hv/base/ascii.hpp"

namespace hv::computer {

namespace {

constexpr std::uint64_t init_pid = 1;

// The signal name without its "SIG" prefixes, with the number forms spelled out.
std::string canonical_signal(std::string_view name)
{
    // The loop strips repeated prefixes and runs before the number table, so "SIG9" becomes "9"
    // and then "KILL". Matching is case-sensitive, and a name found in neither step is returned as
    // it stands for signal() to judge.
    while (name.starts_with("SIG"))
        name.remove_prefix(3);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> numbers { {
        { "9", "KILL" }, { "2", "INT" }, { "15", "TERM" }, { "19", "STOP" }, { "18", "CONT" },
    } };
    for (auto& [number, word] : numbers) {
        if (name == number)
            return std::string(word);
    }
    return std::string(name);
}

} // namespace

// Only the two ended states carry a code, so an empty result means the process has not ended; wait
// relies on this.
std::optional<std::int32_t> ProcessState::code() const
{
    if (auto* zombie = std::get_if<Zombie>(&value))
        return zombie->code;
    if (auto* exited = std::get_if<Exited>(&value))
        return exited->code;
    return std::nullopt;
}

// Picks a fixed memory size from the program name alone. For "A=1 /usr/bin/python3 app.py" the
// word "A=1" is skipped, "/usr/bin/python3" is cut to "python3", and the result is 28 MiB. An
// empty command, or one made of assignments only, leaves no program and gets the 2 MiB default.
std::uint64_t footprint(std::string_view command)
{
    // 1. The first word that is no environment assignment.
    std::string_view program;
    std::size_t i = 0;
    while (i < command.size()) {
        while (i < command.size() && ascii::is_space(command[i]))
            ++i;
        std::size_t start = i;
        while (i < command.size() && !ascii::is_space(command[i]))
            ++i;
        auto word = command.substr(start, i - start);
        if (!word.empty() && word.find('=') == std::string_view::npos) {
            program = word;
            break;
        }
    }

    // 2. Its last path component, after "/" or "\".
    if (auto separator = program.find_last_of("/\\"); separator != std::string_view::npos)
        program.remove_prefix(separator + 1);

    // 3. The table, exactly.
    static constexpr std::uint64_t mib = 1024 * 1024;
    // Names must match in full: "python3.12" is listed, but another suffix would fall through to
    // the default.
    static constexpr std::array<std::pair<std::string_view, std::uint64_t>, 13> sizes { {
        { "node", 48 * mib }, { "nodejs", 48 * mib },
        { "python", 28 * mib }, { "python3", 28 * mib }, { "python3.12", 28 * mib },
        { "service", 24 * mib },
        { "git", 8 * mib },
        { "sqlite3", 6 * mib },
        { "sh", 3 * mib }, { "bash", 3 * mib }, { "sudo", 3 * mib }, { "pwsh", 3 * mib }, { "powershell", 3 * mib },
    } };
    for (auto& [name, bytes] : sizes) {
        if (program == name)
            return bytes;
    }
    return 2 * mib;
}

// Builds the smallest table that validate accepts: init running with parent 0, and next_pid
// already past init's pid. Init gets no descriptors here, so its children start with the standard
// three.
ProcessTable ProcessTable::create()
{
    Process init;
    init.pid = init_pid;
    init.parent = 0;
    init.group = init_pid;
    init.owner = "root";
    init.command = "init";
    init.state = ProcessState { ProcessState::Running {} };
    init.rss_bytes = footprint("init");
    ProcessTable table;
    table.next_pid = 2;
    table.processes = Shared<ProcessMap>(ProcessMap { { init_pid, std::move(init) } });
    return table;
}

// Null for an unknown pid. An Exited process is still found until reap_exited erases it.
const Process* ProcessTable::find(std::uint64_t pid) const
{
    auto found = processes->find(pid);
    return found == processes->end() ? nullptr : &found->second;
}

// Reaping comes before the parent lookup, so a parent that is already Exited counts as unknown and
// the new process goes to init.
std::uint64_t ProcessTable::spawn_on(std::uint64_t parent, std::string_view owner, std::string_view command,
    std::uint64_t tick, std::string_view tty)
{
    // 1. Collected processes leave first.
    reap_exited();

    // 2. The next pid; never reused.
    std::uint64_t pid = next_pid++;

    // 3. An unknown parent becomes init.
    const Process* parent_process = find(parent);
    if (!parent_process) {
        parent = init_pid;
        parent_process = find(init_pid);
    }

    // 4. The parent's descriptors, or the three standard ones.
    std::map<std::uint32_t, FileDescriptor> fds;
    if (parent_process && !parent_process->fds.empty()) {
        fds = parent_process->fds;
    } else {
        fds.emplace(0, FileDescriptor { FileDescriptor::Stdin {} });
        fds.emplace(1, FileDescriptor { FileDescriptor::Stdout {} });
        fds.emplace(2, FileDescriptor { FileDescriptor::Stderr {} });
    }

    // 5. The record.
    Process process;
    process.pid = pid;
    process.parent = parent;
    // The group is not inherited: a new process starts a group under its own pid.
    process.group = pid;
    process.owner = std::string(owner);
    process.command = std::string(command);
    process.state = ProcessState { ProcessState::Running {} };
    process.started = tick;
    process.fds = std::move(fds);
    process.tty = std::string(tty);
    process.rss_bytes = footprint(command);
    processes.make_mut().insert_or_assign(pid, std::move(process));
    return pid;
}

// Returns the listeners the process held, which it no longer owns afterwards. Ending a process a
// second time succeeds with an empty list and keeps the first code and end tick.
ProcessResult<std::vector<std::string>> ProcessTable::exit(std::uint64_t pid, std::int32_t code, std::uint64_t tick)
{
    // 1.-3. Init never ends; an ended process stays as it is.
    if (pid == init_pid)
        return std::unexpected("cannot terminate init");
    const Process* found = find(pid);
    if (!found)
        return std::unexpected("no such process");
    if (found->state.is_ended())
        return std::vector<std::string> {};

    // 4. The end: Exited under init, Zombie under any other parent.
    Process& process = own_process(pid);
    if (process.parent == init_pid)
        process.state = ProcessState { ProcessState::Exited { code } };
    else
        process.state = ProcessState { ProcessState::Zombie { code } };
    process.ended = tick;
    process.fds.clear();
    // Copied out before the clear, since the caller gets the names only through this result.
    std::vector<std::string> released(process.listeners.begin(), process.listeners.end());
    process.listeners.clear();

    // 5. Orphans go to init, which collects ended ones at once.
    for (auto& [child_pid, child] : processes.make_mut()) {
        if (child.parent != pid)
            continue;
        child.parent = init_pid;
        // Init has no need to call wait, so a zombie it inherits becomes Exited with the same code
        // and the next spawn can erase it.
        if (auto* zombie = std::get_if<ProcessState::Zombie>(&child.state.value))
            child.state = ProcessState { ProcessState::Exited { zombie->code } };
    }
    return released;
}

// An empty optional means the child has not ended yet, which is no error. Waiting again on an
// ended child gives the same code until a spawn erases the entry; after that the answer is "no
// such process".
ProcessResult<std::optional<std::int32_t>> ProcessTable::wait(std::uint64_t parent, std::uint64_t pid)
{
    const Process* found = find(pid);
    if (!found)
        return std::unexpected("no such process");
    if (found->parent != parent)
        return std::unexpected("not a child");
    auto code = found->state.code();
    if (!code)
        return std::optional<std::int32_t> {};
    if (!std::holds_alternative<ProcessState::Exited>(found->state.value))
        own_process(pid).state = ProcessState { ProcessState::Exited { *code } };
    return code;
}

// `until` is an absolute tick, not a duration. A tick already past is accepted, and the process
// then wakes at the next advance.
ProcessResult<void> ProcessTable::sleep(std::uint64_t pid, std::uint64_t until)
{
    const Process* found = find(pid);
    if (!found)
        return std::unexpected("no such process");
    if (!std::holds_alternative<ProcessState::Running>(found->state.value))
        return std::unexpected("process not running");
    own_process(pid).state = ProcessState { ProcessState::Sleeping { until } };
    return {};
}

ProcessResult<void> ProcessTable::own_listener(std::uint64_t pid, std::string_view listener)
{
    const Process* found = find(pid);
    if (!found)
        return std::unexpected("no such process");
    if (found->state.is_ended())
        return std::unexpected("process exited");
    // Owning the same listener twice is a success that leaves the table untouched.
    if (!found->listeners.contains(std::string(listener)))
        own_process(pid).listeners.insert(std::string(listener));
    return {};
}

// Empty when nobody sleeps. Passing the result to advance wakes at least that sleeper, because a
// deadline equal to `now` counts as due.
std::optional<std::uint64_t> ProcessTable::next_deadline() const
{
    std::optional<std::uint64_t> earliest;
    for (auto& [pid, process] : *processes) {
        if (auto* sleeping = std::get_if<ProcessState::Sleeping>(&process.state.value))
            earliest = earliest ? std::min(*earliest, sleeping->until) : sleeping->until;
    }
    return earliest;
}

std::vector<std::uint64_t> ProcessTable::advance(std::uint64_t now)
{
    // 1. The sleepers due, ascending.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> due;
    // The due sleepers are gathered first because waking and ending them changes the map this loop
    // walks.
    for (auto& [pid, process] : *processes) {
        if (auto* sleeping = std::get_if<ProcessState::Sleeping>(&process.state.value); sleeping && sleeping->until <= now)
            due.emplace_back(pid, sleeping->until);
    }

    // 2. Each wakes, or ends with its wake code at its own deadline.
    std::vector<std::uint64_t> pids;
    for (auto [pid, until] : due) {
        pids.push_back(pid);
        // The lookup cannot fail: exit changes entries but erases none, so a pid gathered above is
        // still present. Ending uses `until` rather than `now`: a sleeper due at 5 gets end tick 5
        // even when the clock jumps to 9.
        auto wake_exit = find(pid)->wake_exit;
        if (wake_exit && exit(pid, *wake_exit, until))
            continue;
        // Running again; also init, which no wake code can end, so it never stays due.
        own_process(pid).state = ProcessState { ProcessState::Running {} };
    }
    return pids;
}

ProcessResult<std::vector<std::string>> ProcessTable::signal(std::uint64_t pid, std::string_view name,
    std::string_view sender, std::uint64_t tick)
{
    // 1.-2. The process, and the sender's right to signal it.
    const Process* found = find(pid);
    if (!found)
        return std::unexpected("no such process");
    if (sender != "root" && sender != found->owner)
        return std::unexpected("permission denied");

    // 3.-4. The canonical name; "0" only tests.
    auto signal = canonical_signal(name);
    // Tested after the lookup and the permission check, so success tells the sender that the
    // process exists and may be signalled.
    if (signal == "0")
        return std::vector<std::string> {};

    // 5. Dispositions, except for the three signals that bypass them.
    if (signal != "KILL" && signal != "STOP" && signal != "CONT") {
        // No entry, or the Default disposition, falls through to the default action. Notify queues
        // the canonical name, so "SIGINT" and "2" both arrive as "INT".
        auto disposition = found->signal_dispositions.find(signal);
        if (disposition != found->signal_dispositions.end()) {
            if (disposition->second == SignalDisposition::Ignore)
                return std::vector<std::string> {};
            if (disposition->second == SignalDisposition::Notify) {
                own_process(pid).pending_signals.push_back(signal);
                return std::vector<std::string> {};
            }
        }
    }

    // 6. The default action.
    if (signal == "KILL")
        return exit(pid, 137, tick);
    if (signal == "INT")
        return exit(pid, 130, tick);
    if (signal == "TERM")
        return exit(pid, 143, tick);
    // Both stop the process, but TSTP went through the dispositions above and can be ignored,
    // while STOP cannot. Stopping a sleeper discards its deadline.
    if (signal == "STOP" || signal == "TSTP") {
        if (pid == init_pid)
            return std::unexpected("cannot stop init");
        // An ended process stays ended: a stop signal cannot bring it back to life.
        if (found->state.is_live() && !std::holds_alternative<ProcessState::Stopped>(found->state.value))
            own_process(pid).state = ProcessState { ProcessState::Stopped {} };
        return std::vector<std::string> {};
    }
    // A stopped process resumes as Running even if it was asleep before; in any other state the
    // signal succeeds without effect.
    if (signal == "CONT") {
        if (std::holds_alternative<ProcessState::Stopped>(found->state.value))
            own_process(pid).state = ProcessState { ProcessState::Running {} };
        return std::vector<std::string> {};
    }
    return std::unexpected("unsupported signal");
}

// Copies of the entries. Zombies are included, while Exited ones are left out although they may
// still be in the map.
std::vector<Process> ProcessTable::list() const
{
    std::vector<Process> listed;
    for (auto& [pid, process] : *processes) {
        if (!std::holds_alternative<ProcessState::Exited>(process.state.value))
            listed.push_back(process);
    }
    return listed;
}

void ProcessTable::reap_exited()
{
    // Looks first through read access, so make_mut is called only when there is something to
    // erase.
    bool any = std::ranges::any_of(*processes,
        [](const auto& entry) { return std::holds_alternative<ProcessState::Exited>(entry.second.state.value); });
    if (!any)
        return;
    std::erase_if(processes.make_mut(),
        [](const auto& entry) { return std::holds_alternative<ProcessState::Exited>(entry.second.state.value); });
}

// Checks the identity rules that the other methods build on. next_pid must lie above every key, or
// spawn_on could overwrite a process: with pids 1, 2 and 3 it must be at least 4. Init is exempt
// from the parent lookup because its parent 0 has no entry.
ProcessResult<void> ProcessTable::validate() const
{
    // 1. Init.
    const Process* init = find(init_pid);
    if (!init || init->parent != 0 || !std::holds_alternative<ProcessState::Running>(init->state.value))
        return std::unexpected("invalid init process");

    // 2. Keys, pids and parents.
    for (auto& [key, process] : *processes) {
        if (key != process.pid || key >= next_pid || (key != init_pid && !processes->contains(process.parent)))
            return std::unexpected("invalid process identity/parent");
    }
    return {};
}

} // namespace hv::computer
