// JSON forms of the process table: run states and descriptors externally tagged
// ("Running", {"Sleeping":{"until":5}}), processes and the table as records.
#include "hv/computer/process_table.hpp"

#include "hv/json/record.hpp"

namespace hv::computer {

// Maps the process types to JSON in layers: the alternatives of run state and descriptor come
// first, the two unions then pair them with their tags, and Process and ProcessTable build on
// both. Alternatives without fields are tagged by name alone, while the others carry an object, so
// a zombie with code 3 has the form {"Zombie":{"code":3}}. HV_FIELD takes the key from the
// member's name, so renaming a member changes the format, whereas the tags are separate strings
// that must be kept in step by hand. Pids and parents are not compared here;
// ProcessTable::validate does that.
HV_JSON_VARIANT(ProcessState::Running, "ProcessState::Running")
HV_JSON_VARIANT(ProcessState::Sleeping, "ProcessState::Sleeping", HV_FIELD(until))
HV_JSON_VARIANT(ProcessState::Stopped, "ProcessState::Stopped")
HV_JSON_VARIANT(ProcessState::Zombie, "ProcessState::Zombie", HV_FIELD(code))
HV_JSON_VARIANT(ProcessState::Exited, "ProcessState::Exited", HV_FIELD(code))

HV_JSON_VARIANT(FileDescriptor::Stdin, "FileDescriptor::Stdin")
HV_JSON_VARIANT(FileDescriptor::Stdout, "FileDescriptor::Stdout")
HV_JSON_VARIANT(FileDescriptor::Stderr, "FileDescriptor::Stderr")
HV_JSON_VARIANT(FileDescriptor::File, "FileDescriptor::File",
    HV_FIELD(path),
    HV_FIELD(offset),
    HV_FIELD(writable))
HV_JSON_VARIANT(FileDescriptor::Pipe, "FileDescriptor::Pipe",
    HV_FIELD(pipe),
    HV_FIELD(write))
HV_JSON_VARIANT(FileDescriptor::Socket, "FileDescriptor::Socket", HV_FIELD(listener))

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
    HV_FIELD(pid),
    HV_FIELD(parent),
    HV_FIELD(group),
    HV_FIELD(owner),
    HV_FIELD(command),
    HV_FIELD(state),
    HV_FIELD(started),
    HV_FIELD(ended).or_default(),
    HV_FIELD(fds).strict_keys(),
    HV_FIELD(listeners),
    HV_FIELD(signal_dispositions).or_default().strict_keys(),
    HV_FIELD(pending_signals).or_default(),
    HV_FIELD(wake_exit).or_default(),
    HV_FIELD(tty).or_default(),
    HV_FIELD(rss_bytes).or_default(),
    HV_FIELD(cpu_us).or_default())

HV_JSON_RECORD(ProcessTable, "ProcessTable",
    HV_FIELD(next_pid),
    HV_FIELD(processes).strict_keys())

} // namespace hv::computer
