#include "hv/kernel/snapshot.hpp"

#include <algorithm>

#include "hv/determinism/scheduler_json.hpp"
#include "hv/json/sequences.hpp"
#include "hv/json/record.hpp"
#include "hv/kernel/hashed_json.hpp"
#include "hv/kernel/keyed_map_json.hpp"

namespace hv::kernel {

HV_JSON_RECORD(ServiceInstance, "ServiceInstance",
    field("kind", &ServiceInstance::kind),
    field("seed", &ServiceInstance::seed),
    field("state", &ServiceInstance::state))

HV_JSON_RECORD(State, "State",
    field("clock", &State::clock),
    field("determinism", &State::determinism),
    field("computers", &State::computers),
    field("network", &State::network),
    field("services", &State::services),
    field("scheduler", &State::scheduler),
    field("responses", &State::responses),
    field("events", &State::events))

HV_JSON_RECORD(Snapshot, "Snapshot",
    field("version", &Snapshot::version),
    field("engine", &Snapshot::engine),
    field("definition", &Snapshot::definition),
    field("baseline", &Snapshot::baseline),
    field("modules", &Snapshot::modules),
    field("state", &Snapshot::state),
    field("external_pending", &Snapshot::external_pending).or_default())

void write_snapshot(const Snapshot& snapshot, std::string& buffer)
{
    json::Writer writer;
    json_write(writer, snapshot);
    buffer += writer.take();
}

protocol::Result<Snapshot> read_snapshot(std::string_view text)
{
    auto read = json::from_text<Snapshot>(text);
    if (!read)
        return std::unexpected(protocol::SimError::from_json(read.error()));
    return std::move(*read);
}

json::Value services_value(const ServiceMap& services) { return json::to_value(services); }

json::Value scheduler_value(const TaskQueue& scheduler) { return json::to_value(scheduler); }

namespace {

// Whether the value nests more than `levels` arrays and objects deep. Looks no deeper
// than that, so a value of any depth is measured in bounded stack.
bool nests_deeper_than(const json::Value& value, int levels)
{
    if (!value.is_array() && !value.is_object())
        return false;
    if (levels <= 0)
        return true;
    if (auto* array = value.if_array())
        return std::any_of(array->begin(), array->end(), [&](const json::Value& item) { return nests_deeper_than(item, levels - 1); });
    auto& object = value.as_object();
    return std::any_of(object.begin(), object.end(), [&](const json::Member& member) { return nests_deeper_than(member.value, levels - 1); });
}

// Follows written JSON text and keeps the current and the deepest nesting of arrays and
// objects seen, ignoring brackets inside strings.
class DepthGauge final : public json::Sink {
public:
    void write(std::string_view bytes) override
    {
        for (char c : bytes) {
            if (m_in_string) {
                if (m_escaped)
                    m_escaped = false;
                else if (c == '\\')
                    m_escaped = true;
                else if (c == '"')
                    m_in_string = false;
                continue;
            }
            switch (c) {
            case '"': m_in_string = true; break;
            case '{':
            case '[': m_deepest = std::max(m_deepest, ++m_depth); break;
            case '}':
            case ']': --m_depth; break;
            default: break;
            }
        }
    }
    int depth() const { return m_depth; }
    int deepest() const { return m_deepest; }

private:
    int m_depth = 0;
    int m_deepest = 0;
    bool m_in_string = false;
    bool m_escaped = false;
};

protocol::SimError too_deep(std::string message)
{
    return protocol::SimError::make(protocol::ErrorCode::serialization, std::move(message));
}

} // namespace

protocol::Result<void> check_readable_depth(const Snapshot& snapshot, int enclosing_levels)
{
    // 1. Service states are the usual culprit: name the first one that nests too deep.
    //    A state is free data, with room of its own below where it starts.
    constexpr int room = json::TextReader::max_carried_depth;
    for (auto& [id, instance] : snapshot.state->services) {
        if (nests_deeper_than(*instance.state, room))
            return std::unexpected(too_deep("state of service `" + id + "` nests more than " + std::to_string(room)
                + " levels deep and could not be read back from a snapshot"));
    }

    // 2. A document within the document limit everywhere reads back: the reader's
    //    limits only ever grow inside it.
    DepthGauge gauge;
    {
        json::Writer writer(gauge);
        json_write(writer, snapshot);
        writer.flush();
    }
    if (enclosing_levels + gauge.deepest() <= json::TextReader::max_depth)
        return {};

    // 3. Deeper than that, what the reader accepts depends on what stands there (free
    //    data and pages have room of their own, a tagged union's buffered content has
    //    none), so the text is read back as the larger document's reader would read it,
    //    and the depth where it stops is reported.
    std::string text;
    write_snapshot(snapshot, text);
    auto read = json::from_text<Snapshot>(text, enclosing_levels);
    if (read || read.error().message != "recursion limit exceeded")
        return {};
    DepthGauge upto;
    upto.write(std::string_view(text).substr(0, read.error().column));
    int deepest = enclosing_levels + upto.depth();
    return std::unexpected(too_deep("snapshot nests " + std::to_string(deepest) + " levels deep, more than the "
        + std::to_string(deepest - 1) + " a snapshot reader accepts"));
}

} // namespace hv::kernel
