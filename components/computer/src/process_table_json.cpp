// JSON forms of the process table: run states and descriptors externally tagged
// ("Running", {"Sleeping":{"until":5}}), processes and the table as records.
#include "hv/computer/process_table.hpp"

#include <array>

#include "external_tag.hpp"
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

namespace {

using external_tag::Payload;

// An externally tagged union whose alternatives are unit or struct variants
// declared with HV_JSON_VARIANT; `variants` lists them in the variant's order.
template <typename V, std::size_t N>
struct ExternalUnion {
    std::array<external_tag::Variant, N> variants;

    template <typename Source>
    void read_payload(Source& source, V& value, int index) const
    {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((I == static_cast<std::size_t>(index) ? (read_alternative<I>(source, value), 0) : 0), ...);
        }(std::make_index_sequence<N> {});
    }

    template <std::size_t I, typename Source>
    void read_alternative(Source& source, V& value) const
    {
        auto& alternative = value.template emplace<I>();
        if (variants[I].payload == Payload::Struct)
            json::read_record(source, alternative, hv_json_record_of(&alternative));
    }

    void write(json::Writer& w, const V& value) const
    {
        auto& variant = variants[value.index()];
        if (variant.payload == Payload::Unit)
            return external_tag::write_unit(w, variant.name);
        w.begin_object();
        w.key(variant.name);
        std::visit([&](const auto& alternative) { json::write_record(w, alternative, hv_json_record_of(&alternative)); }, value);
        w.end_object();
    }

    void read(json::TextReader& r, V& value) const
    {
        bool in_object = false;
        int index = external_tag::read_tag(r, variants, in_object);
        read_payload(r, value, index);
        if (in_object)
            r.end_variant_object();
    }

    void read(const json::Value& j, V& value) const
    {
        const json::Value* payload = nullptr;
        int index = external_tag::read_tag(j, variants, payload);
        read_payload(*payload, value, index); // a unit variant reads nothing from its null
    }

    json::Value to_value(const V& value) const
    {
        auto& variant = variants[value.index()];
        if (variant.payload == Payload::Unit)
            return json::Value(variant.name);
        auto payload = std::visit([](const auto& alternative) { return json::record_value(alternative, hv_json_record_of(&alternative)); }, value);
        return external_tag::tagged_value(variant.name, std::move(payload));
    }
};

const ExternalUnion<decltype(ProcessState::value), 5> process_states { { {
    { "Running", Payload::Unit },
    { "Sleeping", Payload::Struct },
    { "Stopped", Payload::Unit },
    { "Zombie", Payload::Struct },
    { "Exited", Payload::Struct },
} } };

const ExternalUnion<decltype(FileDescriptor::value), 6> file_descriptors { { {
    { "Stdin", Payload::Unit },
    { "Stdout", Payload::Unit },
    { "Stderr", Payload::Unit },
    { "File", Payload::Struct },
    { "Pipe", Payload::Struct },
    { "Socket", Payload::Struct },
} } };

} // namespace

void json_write(json::Writer& w, const ProcessState& v) { process_states.write(w, v.value); }
void json_read(json::TextReader& r, ProcessState& v) { process_states.read(r, v.value); }
void json_read_value(const json::Value& j, ProcessState& v) { process_states.read(j, v.value); }
json::Value json_value(const ProcessState& v) { return process_states.to_value(v.value); }
bool operator==(const ProcessState& a, const ProcessState& b) { return a.value == b.value; }

void json_write(json::Writer& w, const FileDescriptor& v) { file_descriptors.write(w, v.value); }
void json_read(json::TextReader& r, FileDescriptor& v) { file_descriptors.read(r, v.value); }
void json_read_value(const json::Value& j, FileDescriptor& v) { file_descriptors.read(j, v.value); }
json::Value json_value(const FileDescriptor& v) { return file_descriptors.to_value(v.value); }
bool operator==(const FileDescriptor& a, const FileDescriptor& b) { return a.value == b.value; }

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
