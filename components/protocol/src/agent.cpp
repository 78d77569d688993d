/*
 * Maps the action, configuration, observation, event and step result records to and from JSON
 * through field tables, and codes DecimalU64 by hand as a string of decimal digits. Its two read
 * paths, from text and from a value tree, meet in one strict parser, and its two write paths
 * format the number alike, so both JSON routes accept and produce the same form.
 */
#include "hv/protocol/agent.hpp"

#include <charconv>

#include "hv/json/reader.hpp"
#include "hv/json/record.hpp"
#include "hv/json/writer.hpp"

namespace hv::protocol {

// The three names are copied, so the caller's views need not outlive the envelope; the payload is
// moved in.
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

namespace {

// Accepts just the spelling that std::to_string produces. "007" fails as not canonical, "12a"
// because parsing stops before the end, and 18446744073709551616 (2^64) because it overflows; "0"
// passes.
std::uint64_t parse_decimal(const std::string& text)
{
    std::uint64_t value = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    bool canonical = !text.empty() && (text.size() == 1 || text[0] != '0');
    if (failure != std::errc() || end != text.data() + text.size() || !canonical)
        json::fail("invalid value: string \"" + text + "\", expected a decimal u64");
    return value;
}

} // namespace

// A string keeps all 64 bits even for readers that hold JSON numbers as doubles, which are exact
// for every integer only up to 2^53.
void json_write(json::Writer& writer, const DecimalU64& v) { writer.string(std::to_string(v.value)); }
void json_read(json::TextReader& reader, DecimalU64& v)
{
    std::string text;
    json::Codec<std::string>::read(reader, text);
    v.value = parse_decimal(text);
}
void json_read_value(json::ValueReader reader, DecimalU64& v)
{
    std::string text;
    json::Codec<std::string>::read(reader, text);
    v.value = parse_decimal(text);
}
json::Value json_value(const DecimalU64& v) { return json::Value(std::to_string(v.value)); }
bool operator==(const DecimalU64& a, const DecimalU64& b) { return a.value == b.value; }

// The window lists vanish from the output when empty and read back as empty when missing, so the
// short form loses nothing.
HV_JSON_RECORD(ActionEffect, "ActionEffect",
    field("changed", &ActionEffect::changed),
    field("windows_opened", &ActionEffect::windows_opened).or_default().omit_if_empty(),
    field("windows_closed", &ActionEffect::windows_closed).or_default().omit_if_empty(),
    field("focused_window", &ActionEffect::focused_window).omit_if_absent(),
    field("url", &ActionEffect::url).omit_if_absent(),
    field("state", &ActionEffect::state))

HV_JSON_RECORD(ActionOutcome, "ActionOutcome",
    field("index", &ActionOutcome::index),
    field("success", &ActionOutcome::success),
    field("value", &ActionOutcome::value).or_default(),
    field("error", &ActionOutcome::error),
    field("effect", &ActionOutcome::effect).omit_if_absent())

HV_JSON_RECORD(StepResult, "StepResult",
    field("observation", &StepResult::observation),
    field("outcomes", &StepResult::outcomes),
    field("tick", &StepResult::tick),
    field("pending", &StepResult::pending))

} // namespace hv::protocol
