// The environment state hash: one compact JSON text of the kernel's hash, the session
// map and the session counter, hashed in one pass. Each machine session contributes
// the text it kept since its last change, so only changed sessions are written again.
#include "hv/environment/environment.hpp"

#include "hv/base/sha256.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/writer.hpp"

namespace hv::environment {

void write_sessions(json::Writer& writer, const SessionMap& sessions)
{
    writer.begin_object();
    for (const auto& [id, session] : sessions) {
        writer.key(id);
        writer.begin_object();
        writer.plain_key("config");
        json_write(writer, session.config);
        writer.plain_key("machines");
        writer.begin_object();
        for (const auto& [machine, machine_session] : session.machines) {
            writer.key(machine);
            writer.raw_value(*machine_session.json_text());
        }
        writer.end_object();
        writer.plain_key("focused_machine");
        writer.string(session.focused_machine);
        writer.end_object();
    }
    writer.end_object();
}

Result<std::string> Environment::state_hash() const
{
    // 1. The kernel's own hash.
    auto kernel_hash = HV_TRY(m_kernel.state_hash());

    // 2. [kernel hash, sessions, next_session], compactly.
    json::Writer writer;
    writer.begin_array();
    writer.string(kernel_hash);
    write_sessions(writer, *m_sessions);
    writer.number(m_next_session);
    writer.end_array();

    // 3. Its SHA-256 in lowercase hexadecimal.
    return to_hex(sha256(writer.take()));
}

} // namespace hv::environment
