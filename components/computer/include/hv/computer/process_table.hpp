// ProcessTable: the simulated processes of one computer, the bookkeeping that lets
// the machine answer like an operating system (ids, parents, owners, command lines,
// run states, exit codes, descriptors, listeners, signal dispositions, memory). No
// code runs in a process; times are world ticks handed in by the callers. Process
// ids are never reused. The map is shared with copies of the table and duplicated on
// the first change, so world snapshots never see later changes.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hv/computer/shared.hpp"
#include "hv/json/forward.hpp"

namespace hv::computer {

// The run state. Written externally tagged: "Running", {"Sleeping":{"until":t}}, ...
struct ProcessState {
    struct Running { };
    struct Sleeping {
        std::uint64_t until = 0;
    };
    struct Stopped { };
    struct Zombie {
        std::int32_t code = 0;
    };
    struct Exited {
        std::int32_t code = 0;
    };
    std::variant<Running, Sleeping, Stopped, Zombie, Exited> value;

    bool is_live() const { return value.index() <= 2; }
    bool is_ended() const { return !is_live(); }
    // The exit code of an ended process.
    std::optional<std::int32_t> code() const;
};
HV_JSON_DECLARE_VARIANT(ProcessState::Running);
HV_JSON_DECLARE_VARIANT(ProcessState::Sleeping);
HV_JSON_DECLARE_VARIANT(ProcessState::Stopped);
HV_JSON_DECLARE_VARIANT(ProcessState::Zombie);
HV_JSON_DECLARE_VARIANT(ProcessState::Exited);
HV_JSON_DECLARE(ProcessState);

// An open descriptor, externally tagged like the state.
struct FileDescriptor {
    struct Stdin { };
    struct Stdout { };
    struct Stderr { };
    struct File {
        std::string path;
        std::uint64_t offset = 0;
        bool writable = false;
    };
    struct Pipe {
        std::uint64_t pipe = 0;
        bool write = false;
    };
    struct Socket {
        std::string listener;
    };
    std::variant<Stdin, Stdout, Stderr, File, Pipe, Socket> value;
};
HV_JSON_DECLARE_VARIANT(FileDescriptor::Stdin);
HV_JSON_DECLARE_VARIANT(FileDescriptor::Stdout);
HV_JSON_DECLARE_VARIANT(FileDescriptor::Stderr);
HV_JSON_DECLARE_VARIANT(FileDescriptor::File);
HV_JSON_DECLARE_VARIANT(FileDescriptor::Pipe);
HV_JSON_DECLARE_VARIANT(FileDescriptor::Socket);
HV_JSON_DECLARE(FileDescriptor);

enum class SignalDisposition : std::uint8_t {
    Default, // the signal's default action
    Ignore,  // dropped
    Notify,  // its name is recorded in pending_signals
};
HV_JSON_DECLARE_ENUM(SignalDisposition);

struct Process {
    std::uint64_t pid = 0;
    std::uint64_t parent = 0; // 0 for init only
    std::uint64_t group = 0;
    std::string owner;
    std::string command;
    ProcessState state;
    std::uint64_t started = 0;
    std::optional<std::uint64_t> ended;
    std::map<std::uint32_t, FileDescriptor> fds;
    std::set<std::string> listeners;
    std::map<std::string, SignalDisposition> signal_dispositions;
    std::vector<std::string> pending_signals; // oldest first
    std::optional<std::int32_t> wake_exit;    // exit code taken on waking, when present
    std::string tty;
    std::uint64_t rss_bytes = 0;
    std::uint64_t cpu_us = 0;
    bool window = false; // kept for an open application window; written only when set
};
HV_JSON_DECLARE(Process);

using ProcessMap = std::map<std::uint64_t, Process>;

// Failures of the table's operations are short English texts.
template <typename T>
using ProcessResult = std::expected<T, std::string>;

struct ProcessTable {
    std::uint64_t next_pid = 2;
    Shared<ProcessMap> processes;

    // A table holding only init (pid 1, owner "root", command "init").
    static ProcessTable create();

    // The process of that pid, or null.
    const Process* find(std::uint64_t pid) const;

    // A new process (its pid, never reused); a parent not in the table becomes 1.
    // Descriptors are copied from a parent holding any, else 0, 1 and 2 are opened.
    // Exited processes are reaped first.
    std::uint64_t spawn_on(std::uint64_t parent, std::string_view owner, std::string_view command, std::uint64_t tick,
        std::string_view tty);
    // Ends a process with the code; answers the listeners it owned, ascending.
    ProcessResult<std::vector<std::string>> exit(std::uint64_t pid, std::int32_t code, std::uint64_t tick);
    // The exit code of an ended child (collecting it), nothing while it lives.
    ProcessResult<std::optional<std::int32_t>> wait(std::uint64_t parent, std::uint64_t pid);
    ProcessResult<void> sleep(std::uint64_t pid, std::uint64_t until);
    // Delivers a signal by name ("TERM", "SIGTERM", "15", ...) from a user; answers
    // the listeners released when it ended the process.
    ProcessResult<std::vector<std::string>> signal(std::uint64_t pid, std::string_view name, std::string_view sender,
        std::uint64_t tick);
    // Wakes (or ends) every sleeper due at `now`; answers their pids, ascending.
    std::vector<std::uint64_t> advance(std::uint64_t now);
    std::optional<std::uint64_t> next_deadline() const;
    ProcessResult<void> own_listener(std::uint64_t pid, std::string_view listener);
    // Copies of every process but the Exited ones, ascending.
    std::vector<Process> list() const;
    void reap_exited();
    ProcessResult<void> validate() const;

private:
    Process& own_process(std::uint64_t pid) { return processes.make_mut().at(pid); }
};
HV_JSON_DECLARE(ProcessTable);

// Resident bytes of a command line, by its program name.
std::uint64_t footprint(std::string_view command);

} // namespace hv::computer
