// JSON forms of the process table: run states and descriptors externally tagged
// ("Running", {"Sleeping":{"until":5}}), processes and the table as records.
#include "hv/computer/process_table.hpp"

#include "hv/json/record.hpp"

namespace hv::computer {

HV_JSON_VARIANT(ProcessState::Running, "ProcessState::Running")
HV_JSON_VARIANT(ProcessState::Sleeping, "ProcessState::Sleeping", field("until", &ProcessState::Sleeping::until))
HV_JSON_VARIANT(ProcessState::Stopped, "ProcessState::Stopped")
HV_JSON_VARIANT(ProcessState::Zombie, "ProcessState::Zombie", field("code", &ProcessState::Zombie::code))
HV_JSON_VARIANT(ProcessState::Exited, "ProcessState::Exited", field("code", &ProcessState::Exited::code))

HV_JSON_VARIANT(FileDescriptor::Stdin, "FileDescriptor::Stdin")
HV_JSON_VARIANT(FileDescriptor::Stdout, "FileDescriptor::Stdout")
HV_JSON_VARIANT(FileDescriptor::Stderr, "FileDescriptor::Stderr")
HV_JSON_VARIANT(FileDescriptor::File, "FileDescriptor::File",
    field("path", &FileDescriptor::File::path),
    field("offset", &FileDescriptor::File::offset),
    field("writable", &FileDescriptor::File::writable))
HV_JSON_VARIANT(FileDescriptor::Pipe, "FileDescriptor::Pipe",
    field("pipe", &FileDescriptor::Pipe::pipe),
    field("write", &FileDescriptor::Pipe::write))
HV_JSON_VARIANT(FileDescriptor::Socket, "FileDescriptor::Socket", field("listener", &FileDescriptor::Socket::listener))

HV_JSON_EXTERNAL_UNION(ProcessState, &ProcessState::value,
    unit_variant<ProcessState::Running>("Running"),
    struct_variant<ProcessState::Sleeping>("Sleeping"),
    unit_variant<ProcessState::Stopped>("Stopped"),
    struct_variant<ProcessState::Zombie>("Zombie"),
    struct_variant<ProcessState::Exited>("Exited"))

HV_JSON_EXTERNAL_UNION(FileDescriptor, &FileDescriptor::value,
    unit_variant<FileDescriptor::Stdin>("Stdin"),
    unit_variant<FileDescriptor::Stdout>("Stdout"),
    unit_variant<FileDescriptor::Stderr>("Stderr"),
    struct_variant<FileDescriptor::File>("File"),
    struct_variant<FileDescriptor::Pipe>("Pipe"),
    struct_variant<FileDescriptor::Socket>("Socket"))

HV_JSON_ENUM(SignalDisposition,
    { SignalDisposition::Default, "Default" },
    { SignalDisposition::Ignore, "Ignore" },
    { SignalDisposition::Notify, "Notify" })

HV_JSON_RECORD(Process, "Process",
    field("pid", &Process::pid),
    field("parent", &Process::parent),
    field("group", &Process::group),
    field("owner", &Process::owner),
    field("command", &Process::command),
    field("state", &Process::state),
    field("started", &Process::started),
    field("ended", &Process::ended).or_default(),
    field("fds", &Process::fds),
    field("listeners", &Process::listeners),
    field("signal_dispositions", &Process::signal_dispositions).or_default(),
    field("pending_signals", &Process::pending_signals).or_default(),
    field("wake_exit", &Process::wake_exit).or_default(),
    field("tty", &Process::tty).or_default(),
    field("rss_bytes", &Process::rss_bytes).or_default(),
    field("cpu_us", &Process::cpu_us).or_default())

HV_JSON_RECORD(ProcessTable, "ProcessTable",
    field("next_pid", &ProcessTable::next_pid),
    field("processes", &ProcessTable::processes))

} // namespace hv::computer
