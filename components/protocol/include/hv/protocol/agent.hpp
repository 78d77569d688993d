// The records of the conversation between an agent and a world: the actions it asks
// for, what its session is allowed, what it observes, and the kernel's event log.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/json/value.hpp"

namespace hv::protocol {

// One action: the family that handles it ("pointer.v1", ...), the operation within
// the family, the computer it is aimed at and the operation's arguments.
struct ActionEnvelope {
    std::string family;
    std::string op;
    std::string machine;
    json::Value payload;

    static ActionEnvelope make(std::string_view family, std::string_view op, std::string_view machine, json::Value payload);
};
HV_JSON_DECLARE(ActionEnvelope);

// What an actor session may do. The reader checks no values; the environment refuses
// a blank actor, no machines, a budget of 0 and unknown names when it opens a session.
struct EnvironmentConfig {
    std::string actor;
    std::vector<std::string> machines;     // computers the session may act on
    std::vector<std::string> actions;      // granted action families
    std::vector<std::string> observations; // granted observation channels
    std::uint32_t action_budget = 1024;    // most actions one step may carry
};
HV_JSON_DECLARE(EnvironmentConfig);

// What a session observes: the clock's tick and one value per granted channel, keyed
// by channel name in byte order.
struct Observation {
    std::uint64_t tick = 0;
    std::map<std::string, json::Value> channels;
};
HV_JSON_DECLARE(Observation);

// One entry of the kernel's event log.
struct EventRecord {
    std::uint64_t sequence = 0; // position in the log, from 0
    std::uint64_t tick = 0;     // the clock's tick when appended
    std::string kind;           // a dotted word such as "agent.action"
    std::optional<std::string> machine;
    std::optional<std::string> actor;
    json::Value data; // as the kind defines it
};
HV_JSON_DECLARE(EventRecord);

} // namespace hv::protocol
