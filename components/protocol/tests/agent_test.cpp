/*
 * Pins the JSON forms of the records exchanged with an agent: envelopes, environment settings,
 * observations, events and step results. Table rows go through round_trip, which reads a text as
 * the record and gives back the text written again or the displayed error, so one comparison
 * covers reader and writer. Records built in code go to to_text directly, which keeps declaration
 * order, or through to_value first, which sorts the keys. The tests share no state and need no
 * order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hv/json/testing.hpp"
#include "hv/protocol/agent.hpp"

namespace {

using namespace hv::protocol;

using hv::json::testing::round_trip;

// The pointers refer to string literals, so a row owns nothing and the tables can be constexpr.
struct Case {
    const char* name;
    const char* text;
    const char* result; // the text written back, or the error displayed
};

TEST(ActionEnvelope, ReadsAndWrites)
{
    // payload falls back to null, so an array may stop after three values although the error
    // counts 4. Unknown keys such as extra are dropped. Inside payload, object keys are sorted
    // while array order and the spelling 1.0 stay. A missing field is known only at the closing
    // brace: the text without op is 28 characters long, hence column 28. With several missing, the
    // first in declaration order is named.
    static constexpr Case cases[] = {
        { "no payload", R"({"machine":"pc","op":"click","family":"pointer.v1"})", R"({"family":"pointer.v1","op":"click","machine":"pc","payload":null})" },
        { "payload kept, objects sorted", R"({"family":"f","op":"o","machine":"m","payload":{"y":[2,1],"x":1.0},"extra":1})",
            R"({"family":"f","op":"o","machine":"m","payload":{"x":1.0,"y":[2,1]}})" },
        { "three texts", R"(["f","o","m"])", R"({"family":"f","op":"o","machine":"m","payload":null})" },
        { "two texts", R"(["f","o"])", "invalid length 2, expected struct ActionEnvelope with 4 elements at line 1 column 9" },
        { "missing op", R"({"family":"f","machine":"m"})", "missing field `op` at line 1 column 28" },
        { "first missing in order", R"({"payload":1})", "missing field `family` at line 1 column 13" },
        { "number for the record", "7", "invalid type: integer `7`, expected struct ActionEnvelope at line 1 column 1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<ActionEnvelope>(c.text), c.result);
    }
    EXPECT_EQ(round_trip<std::vector<ActionEnvelope>>("[]"), "[]");
    // The arguments go in as family, op, machine, payload. The first three are all texts, so a
    // swapped pair would compile and show only in this output.
    EXPECT_EQ(hv::json::to_text(ActionEnvelope::make("application.v1", "launch", "pc", hv::json::Value(hv::json::Object { { "kind", "notes" } }))),
        R"({"family":"application.v1","op":"launch","machine":"pc","payload":{"kind":"notes"}})");
}

TEST(EnvironmentConfig, ReadsAndWrites)
{
    // An absent action_budget becomes 1024, but an explicit 0 is kept. The budget is a u32, so
    // 4294967296, one above its maximum, is refused rather than wrapped. Null does not stand for
    // an empty list; that error is reported at the null itself, column 28, before the rest of the
    // object is read.
    static constexpr Case cases[] = {
        { "default budget", R"({"actor":"a","machines":["pc"],"actions":["shell.v1"],"observations":["screen"],"x":0})",
            R"({"actor":"a","machines":["pc"],"actions":["shell.v1"],"observations":["screen"],"action_budget":1024})" },
        { "budget 0 reads", R"({"actor":"a","machines":[],"actions":[],"observations":[],"action_budget":0})",
            R"({"actor":"a","machines":[],"actions":[],"observations":[],"action_budget":0})" },
        { "array form", R"(["a",["pc"],[],[],7])", R"({"actor":"a","machines":["pc"],"actions":[],"observations":[],"action_budget":7})" },
        { "array of four", R"(["a",[],[],[]])", R"({"actor":"a","machines":[],"actions":[],"observations":[],"action_budget":1024})" },
        { "array of three", R"(["a",[],[]])", "invalid length 3, expected struct EnvironmentConfig with 5 elements at line 1 column 11" },
        { "negative budget", R"({"actor":"a","machines":[],"actions":[],"observations":[],"action_budget":-1})",
            "invalid value: integer `-1`, expected u32 at line 1 column 76" },
        { "budget too large", R"({"actor":"a","machines":[],"actions":[],"observations":[],"action_budget":4294967296})",
            "invalid value: integer `4294967296`, expected u32 at line 1 column 84" },
        { "missing observations", R"({"actor":"a","machines":[],"actions":[],"action_budget":1})", "missing field `observations` at line 1 column 58" },
        { "missing actor before the lists", R"({"machines":[]})", "missing field `actor` at line 1 column 15" },
        { "null list", R"({"actor":"a","machines":null,"actions":[],"observations":[]})", "invalid type: null, expected a sequence at line 1 column 28" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<EnvironmentConfig>(c.text), c.result);
    }
}

TEST(Observation, WritesChannelsInNameOrder)
{
    EXPECT_EQ(hv::json::to_text(Observation { .tick = 5 }), R"({"tick":5,"channels":{}})");
    Observation observed { .tick = 1, .channels = { { "screen", hv::json::Value("s") }, { "events", hv::json::Value(hv::json::Array {}) } } };
    EXPECT_EQ(hv::json::to_text(observed), R"({"tick":1,"channels":{"events":[],"screen":"s"}})");
}

TEST(EventRecord, ReadsAndWrites)
{
    // Only sequence, tick and kind are required. Absent machine, actor and data are written as
    // null, and null reads back as absent, so both spellings give the same output. In an array the
    // position decides: in [3,4,"k",null,"ann"] the null holds the place of machine so that ann
    // becomes the actor.
    static constexpr Case cases[] = {
        { "no machine or actor", R"({"sequence":0,"tick":10,"kind":"agent.action"})",
            R"({"sequence":0,"tick":10,"kind":"agent.action","machine":null,"actor":null,"data":null})" },
        { "nulls read as absent", R"({"sequence":1,"tick":2,"kind":"k","machine":null,"actor":null,"data":null})",
            R"({"sequence":1,"tick":2,"kind":"k","machine":null,"actor":null,"data":null})" },
        { "everything, machine before actor", R"({"data":{"b":1,"a":[]},"actor":"ann","machine":"pc","kind":"k","tick":2,"sequence":1})",
            R"({"sequence":1,"tick":2,"kind":"k","machine":"pc","actor":"ann","data":{"a":[],"b":1}})" },
        { "array of three", R"([3,4,"k"])", R"({"sequence":3,"tick":4,"kind":"k","machine":null,"actor":null,"data":null})" },
        { "array of five", R"([3,4,"k",null,"ann"])", R"({"sequence":3,"tick":4,"kind":"k","machine":null,"actor":"ann","data":null})" },
        { "array of two", "[3,4]", "invalid length 2, expected struct EventRecord with 6 elements at line 1 column 5" },
        { "missing tick", R"({"sequence":0,"kind":"k"})", "missing field `tick` at line 1 column 25" },
        { "negative sequence", R"({"sequence":-1,"tick":0,"kind":"k"})", "invalid value: integer `-1`, expected u64 at line 1 column 14" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<EventRecord>(c.text), c.result);
    }
    EXPECT_EQ(round_trip<std::vector<EventRecord>>("[]"), "[]");
    EventRecord record { .sequence = 0, .tick = 1, .kind = "service.emitted", .machine = "pc" };
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(record)), R"({"actor":null,"data":null,"kind":"service.emitted","machine":"pc","sequence":0,"tick":1})");
}

TEST(StepRecords, JsonForms)
{
    ActionEffect effect;
    effect.changed = { "terminal" };
    // The largest u64. state is written as quoted decimal text, so a reader that keeps numbers as
    // doubles cannot round it.
    effect.state.value = 18446744073709551615ull;
    // Unset windows_opened, focused_window and url leave no key at all, unlike the nulls an
    // EventRecord writes.
    EXPECT_EQ(hv::json::to_text(effect), R"({"changed":["terminal"],"state":"18446744073709551615"})");
    effect.windows_opened = { 2 };
    effect.focused_window = 2;
    effect.url = "http://a.test/";
    EXPECT_EQ(hv::json::to_text(effect),
        R"({"changed":["terminal"],"windows_opened":[2],"focused_window":2,"url":"http://a.test/","state":"18446744073709551615"})");
    EXPECT_EQ(hv::json::from_text<ActionEffect>(hv::json::to_text(effect)), effect);
    // state must be the plain decimal text of a u64: a leading zero, a value one above the
    // maximum, a bare number and an empty text are refused.
    for (auto bad : { R"({"changed":[],"state":"01"})", R"({"changed":[],"state":"18446744073709551616"})",
             R"({"changed":[],"state":7})", R"({"changed":[],"state":""})" })
        EXPECT_FALSE(hv::json::from_text<ActionEffect>(bad).has_value()) << bad;

    StepResult result;
    result.tick = 5;
    // A success without an effect writes error as null but leaves the effect key out.
    result.outcomes.push_back(ActionOutcome { 0, true, hv::json::Value(1), std::nullopt, std::nullopt });
    result.outcomes.push_back(ActionOutcome { 1, false, {}, SimError::make("denied", "no").because("r"), effect });
    // The two raw literals join into one before the + applies. The default observation keeps its
    // own tick of 0 while the result's tick is 5.
    EXPECT_EQ(hv::json::to_text(result),
        R"({"observation":{"tick":0,"channels":{}},"outcomes":[{"index":0,"success":true,"value":1,"error":null},)"
        R"({"index":1,"success":false,"value":null,"error":{"code":"denied","message":"no","reason":"r"},"effect":)"
            + hv::json::to_text(effect) + R"(}],"tick":5,"pending":0})");
}

} // namespace
