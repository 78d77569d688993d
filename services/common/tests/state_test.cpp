/*
 * Pins the round trip between a service's JSON state and a typed record, using a small calendar
 * record as the example. load() builds the record from the state without touching it, and save()
 * writes the record back over the whole state. The table covers the accepted and refused shapes,
 * and the last test follows one state through load, change, save and load.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hv/json/record.hpp"
#include "hv/service_common/skin.hpp"
#include "hv/service_common/state.hpp"

namespace hv::service_common::testing {

// A state record of the usual shape: every field defaults, and the skin is left out
// while it is "plain".
struct CalendarState {
    Skin skin { "plain" };
    std::vector<std::string> events;
    std::uint64_t next_id = 0;
};
HV_JSON_DECLARE(CalendarState);

// Serves as the omit_if test below, and has to agree with the default of skin: an omitted skin
// loads back as that default.
bool is_plain(const Skin& skin) { return skin.word == "plain"; }

// The order of the fields is also their position in the array form, so ["github",["a"],3] sets
// skin, events and next_id in turn.
HV_JSON_RECORD(CalendarState, "CalendarState",
    field("skin", &CalendarState::skin).or_default().omit_if(is_plain),
    field("events", &CalendarState::events).or_default(),
    field("next_id", &CalendarState::next_id).or_default())

} // namespace hv::service_common::testing

namespace {

using hv::json::Value;
using hv::service_common::load;
using hv::service_common::save;
using hv::service_common::testing::CalendarState;

Value json(std::string_view text) { return *hv::json::parse(text); }

TEST(State, LoadTable)
{
    struct Case {
        const char* state;
        const char* expected; // the loaded record written out, or the error
    };
    // null, {} and [] all load as the defaults, and unknown members such as extra are dropped.
    // Scalars fail, as does an array with more entries than the record has fields, here four
    // against three.
    static const Case cases[] = {
        { "null", R"({"events":[],"next_id":0})" },
        { "{}", R"({"events":[],"next_id":0})" },
        { "[]", R"({"events":[],"next_id":0})" },
        { R"({"skin":"github","events":["a"],"extra":1})", R"({"skin":"github","events":["a"],"next_id":0})" },
        { R"(["github",["a"],3])", R"({"skin":"github","events":["a"],"next_id":3})" },
        { "7", "serialization: invalid type: integer `7`, expected struct CalendarState" },
        { "true", "serialization: invalid type: boolean `true`, expected struct CalendarState" },
        { R"("x\"y")", "serialization: invalid type: string \"x\\\"y\", expected struct CalendarState" },
        { R"(["plain",[],0,1])", "serialization: invalid length 4, expected fewer elements in array" },
        { R"({"next_id":"1"})", "serialization: invalid type: string \"1\", expected u64" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        auto state = json(c.state);
        // A copy to prove that load leaves the state as it was, on failure as well as on success.
        auto before = state;
        auto record = load<CalendarState>(state);
        std::string got = record ? hv::json::to_text(*record) : record.error().code + ": " + record.error().message;
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(state, before);
        if (!record) {
            EXPECT_FALSE(record.error().reason);
        }
    }
}

TEST(State, SaveReplacesTheStateAndLoadsBack)
{
    // save replaces the state instead of merging into it: extra disappears, and so does skin,
    // because it is set to "plain" and then omitted. The second load restores it from the default.
    auto state = json(R"({"events":["a"],"extra":{"x":1},"skin":"github"})");
    auto record = *load<CalendarState>(state);
    record.skin.word = "plain";
    record.next_id = 2;
    ASSERT_TRUE(save(state, record));
    EXPECT_EQ(hv::json::to_text(state), R"({"events":["a"],"next_id":2})");
    auto again = load<CalendarState>(state);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, record);
    EXPECT_EQ(again->skin.word, "plain");
}

} // namespace
