/*
 * Gives the debugger records their JSON form, turns a stop into a readable label, and feeds
 * records into fingerprints. The field tables set the names used in the text and which fields may
 * be absent or are left out. A fingerprint is made by writing that same JSON into a digest, so
 * renaming a field or changing when it is omitted also changes fingerprints. The label stands
 * apart from this: it reads the stop's reason directly.
 */
#include "hv/script_host/records.hpp"

#include "hv/json/record.hpp"
#include "hv/protocol/fingerprint.hpp"

namespace hv::script_host::records {

// The alternatives get their tables first, and the tagged union after them selects one by its
// "reason" value. Entry, Step and Pause carry no fields, so the tag alone tells them apart.
HV_JSON_VARIANT(Stopped::Entry, "Stopped::Entry")
HV_JSON_VARIANT(Stopped::Breakpoint, "Stopped::Breakpoint",
    field("path", &Stopped::Breakpoint::path),
    field("line", &Stopped::Breakpoint::line))
HV_JSON_VARIANT(Stopped::Step, "Stopped::Step")
HV_JSON_VARIANT(Stopped::Pause, "Stopped::Pause")
HV_JSON_VARIANT(Stopped::Exception, "Stopped::Exception",
    field("text", &Stopped::Exception::text))
HV_JSON_VARIANT(Stopped::Exited, "Stopped::Exited",
    field("code", &Stopped::Exited::code))
HV_JSON_TAGGED_UNION(Stopped, "Stopped", "reason", &Stopped::reason,
    alternative<Stopped::Entry>("entry"),
    alternative<Stopped::Breakpoint>("breakpoint"),
    alternative<Stopped::Step>("step"),
    alternative<Stopped::Pause>("pause"),
    alternative<Stopped::Exception>("exception"),
    alternative<Stopped::Exited>("exited"))

// The debugger records read a too long array form from text as they do from a value
// tree: an invalid length, whichever way the text came.
HV_JSON_RECORD(Scope, record("Scope").long_array_is_length_error(),
    field("name", &Scope::name),
    field("reference", &Scope::reference),
    field("expensive", &Scope::expensive).or_default())

HV_JSON_RECORD(Variable, record("Variable").long_array_is_length_error(),
    field("name", &Variable::name),
    field("value", &Variable::value),
    field("kind", &Variable::kind).or_default().omit_if_empty(),
    field("reference", &Variable::reference).or_default().omit_if([](const std::uint64_t& r) { return r == 0; }))

HV_JSON_RECORD(Frame, record("Frame").long_array_is_length_error(),
    field("id", &Frame::id),
    field("name", &Frame::name),
    field("path", &Frame::path),
    field("line", &Frame::line),
    field("scopes", &Frame::scopes).or_default().omit_if_empty())

HV_JSON_RECORD(State, record("State").long_array_is_length_error(),
    field("stopped", &State::stopped),
    field("frames", &State::frames).or_default(),
    field("scopes", &State::scopes).or_default(),
    field("output", &State::output).or_default())

HV_JSON_RECORD(ExceptionFilters, record("ExceptionFilters").long_array_is_length_error(),
    field("uncaught", &ExceptionFilters::uncaught),
    field("raised", &ExceptionFilters::raised))

HV_JSON_RECORD(SourceBreakpoint, "SourceBreakpoint",
    field("path", &SourceBreakpoint::path),
    field("line", &SourceBreakpoint::line),
    field("condition", &SourceBreakpoint::condition).omit_if_absent(),
    field("enabled", &SourceBreakpoint::enabled))

std::string label(const Stopped& stopped)
{
    // One overload stands for each alternative of the reason, because std::visit must be able to
    // call the visitor with every one of them; a new alternative without an overload here does not
    // compile. Only Exception and Exited use their contents: code 3 gives "Exited with code 3".
    struct Labels {
        std::string operator()(const Stopped::Entry&) const { return "Paused on entry"; }
        std::string operator()(const Stopped::Breakpoint&) const { return "Paused on breakpoint"; }
        std::string operator()(const Stopped::Step&) const { return "Paused on step"; }
        std::string operator()(const Stopped::Pause&) const { return "Paused"; }
        std::string operator()(const Stopped::Exception& e) const { return "Paused on exception: " + e.text; }
        std::string operator()(const Stopped::Exited& e) const { return "Exited with code " + std::to_string(e.code); }
    };
    return std::visit(Labels {}, stopped.reason);
}

namespace {

// Adds one record to a digest that the caller owns and may already have fed, so the order of calls
// matters to the final value.
template <typename T>
void fingerprint(Digest& digest, const T& record)
{
    protocol::DigestSink sink(digest);
    json::Writer writer(sink);
    json::Codec<T>::write(writer, record);
    // Pushes out whatever the writer still holds while the sink is alive, so that the digest has
    // the whole record on return.
    writer.flush();
}

} // namespace

// These overloads are the entry points for other files; the template itself has internal linkage
// and cannot be reached from outside.
void write_fingerprint(Digest& digest, const State& record) { fingerprint(digest, record); }
void write_fingerprint(Digest& digest, const Frame& record) { fingerprint(digest, record); }
void write_fingerprint(Digest& digest, const Scope& record) { fingerprint(digest, record); }
void write_fingerprint(Digest& digest, const Variable& record) { fingerprint(digest, record); }
void write_fingerprint(Digest& digest, const ExceptionFilters& record) { fingerprint(digest, record); }
void write_fingerprint(Digest& digest, const SourceBreakpoint& record) { fingerprint(digest, record); }
void write_fingerprint(Digest& digest, const Stopped& record) { fingerprint(digest, record); }

} // namespace hv::script_host::records
