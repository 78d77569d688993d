// The state hash: SHA-256 over one canonical JSON array of the world (the engine tag,
// the definition, the module versions, the clock, the random streams, the computers,
// the network without its trace, the service instances, the task queue, the unclaimed
// answers and the event count), objects with their keys in byte order. Each record's
// text is kept with the record (hashed.hpp) and written again only after it changed;
// a computer's text is assembled from one piece per inode, so a change to one file
// writes that file's piece again, not the file system.
#include "hv/kernel/runtime.hpp"

#include <array>

#include "hash_members.hpp"
#include "hv/json/codec.hpp"
#include "hv/kernel/hashed_json.hpp"
#include "hv/kernel/keyed_map_json.hpp"
#include "hv/network/views.hpp"

namespace hv::kernel {

namespace {

std::string compact(const json::Value& value) { return json::to_text(value); }

// `"key":`
void member_key(HashStream& out, std::string_view key)
{
    std::string text;
    json::append_escaped(text, key);
    text += ':';
    out.text(text);
}

// The instance's member: its own fields around the state's kept text.
void stream_service(HashStream& out, const ServiceInstance& instance)
{
    static constexpr std::array<std::string_view, 1> state_path { "state" };
    auto frame = write_around(json::to_value(ServiceInstance { instance.kind, instance.seed, Hashed<json::Value>() }), state_path);
    out.text(frame.before);
    out.text(text_piece(instance.state, [](const json::Value& state) { return compact(state); })->text);
    out.text(frame.after);
}

} // namespace

protocol::Result<std::string> Runtime::state_hash() const
{
    const State& state = *m_state;

    // 1-2. The engine tag and the definition: hashed once per definition.
    HashStream out(definition_piece(m_definition)->opened);

    // 3-5. The module versions, the clock and the random streams.
    out.text(",");
    out.text(compact(json::to_value(m_modules)));
    out.text(",");
    out.text(compact(json::to_value(state.clock)));
    out.text(",");
    out.text(compact(json::to_value(state.determinism)));

    // 6. The computers by id.
    out.text(",{");
    bool first = true;
    for (const auto& [id, computer] : state.computers) {
        if (!first)
            out.text(",");
        first = false;
        member_key(out, id);
        stream_computer(out, *computer_piece(computer));
    }
    out.text("},");

    // 7. The network's state without its trace and name-lookup readiness.
    out.text(text_piece(state.network, [](const network::Network& n) { return compact(network::state_hash_view(n)); })->text);

    // 8. The service instances by id.
    out.text(",{");
    first = true;
    for (const auto& [id, instance] : state.services) {
        if (!first)
            out.text(",");
        first = false;
        member_key(out, id);
        stream_service(out, instance);
    }
    out.text("},");

    // 9-11. The task queue, the unclaimed answers and the number of events.
    out.text(text_piece(state.scheduler, [](const TaskQueue& q) { return compact(scheduler_value(q)); })->text);
    out.text(",");
    out.text(text_piece(state.responses, [](const ResponseMap& r) { return compact(json::to_value(r)); })->text);
    out.text(",");
    out.text(std::to_string(state.events.size()));
    out.text("]");

    // 12. The digest.
    return out.finish();
}

} // namespace hv::kernel
