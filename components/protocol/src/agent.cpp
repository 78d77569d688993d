#include "hv/protocol/agent.hpp"

#include "hv/json/record.hpp"

namespace hv::protocol {

ActionEnvelope ActionEnvelope::make(std::string_view family, std::string_view op, std::string_view machine, json::Value payload)
{
    return ActionEnvelope { std::string(family), std::string(op), std::string(machine), std::move(payload) };
}

HV_JSON_RECORD(ActionEnvelope, "ActionEnvelope",
    field("family", &ActionEnvelope::family),
    field("op", &ActionEnvelope::op),
    field("machine", &ActionEnvelope::machine),
    field("payload", &ActionEnvelope::payload).or_default())

HV_JSON_RECORD(EnvironmentConfig, "EnvironmentConfig",
    field("actor", &EnvironmentConfig::actor),
    field("machines", &EnvironmentConfig::machines),
    field("actions", &EnvironmentConfig::actions),
    field("observations", &EnvironmentConfig::observations),
    field("action_budget", &EnvironmentConfig::action_budget).or_default())

HV_JSON_RECORD(Observation, "Observation",
    field("tick", &Observation::tick),
    field("channels", &Observation::channels))

HV_JSON_RECORD(EventRecord, "EventRecord",
    field("sequence", &EventRecord::sequence),
    field("tick", &EventRecord::tick),
    field("kind", &EventRecord::kind),
    field("machine", &EventRecord::machine),
    field("actor", &EventRecord::actor),
    field("data", &EventRecord::data).or_default())

} // namespace hv::protocol
