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
#include "hv/protocol/sim_error.hpp"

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

// A 64-bit fingerprint written as a JSON string of its decimal digits, so readers
// whose numbers are doubles keep every bit. Read back from such a string only.
struct DecimalU64 {
    std::uint64_t value = 0;
};
HV_JSON_DECLARE(DecimalU64);

// What one action changed, as the environment measured it: the names of what changed,
// windows opened and closed (left out when none), the focused window and the shown
// address (left out when absent), and the fingerprint of the state after it.
struct ActionEffect {
    std::vector<std::string> changed;
    std::vector<std::uint64_t> windows_opened;
    std::vector<std::uint64_t> windows_closed;
    std::optional<std::uint64_t> focused_window;
    std::optional<std::string> url;
    DecimalU64 state;
};
HV_JSON_DECLARE(ActionEffect);

// The answer to one action of a step: its position in the batch, whether it ran, its
// value (null when it failed), the public error (written as null when there is none)
// and its effect (left out when none was measured).
struct ActionOutcome {
    std::uint64_t index = 0;
    bool success = false;
    json::Value value;
    std::optional<SimError> error;
    std::optional<ActionEffect> effect;
};
HV_JSON_DECLARE(ActionOutcome);

// The answer to a step: the session's observation after it, one outcome per action in
// batch order, the kernel's tick and the work still scheduled.
struct StepResult {
    Observation observation;
    std::vector<ActionOutcome> outcomes;
    std::uint64_t tick = 0;
    std::uint64_t pending = 0;
};
HV_JSON_DECLARE(StepResult);

} // namespace hv::protocol
