/*
 * Pins down the JSON forms of machine sessions, actor sessions, touch scrolls and recorded steps,
 * in both directions. Most tests write a value, compare the text or change the JSON, and then read
 * it back to see what is accepted and with which message it is refused. Each test that needs a
 * live session builds its own one-machine world, so changes made through machine_mut stay within
 * that test.
 */
#include <gtest/gtest.h>

#include "environment_fixture.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/sequences.hpp"

namespace hv::environment {
namespace {

// A depth of 2 gives "[[]]". The depth becomes a string length, so it must not be negative.
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct Fixture {
    Environment environment = testing::build({ { { "alpha" } } });
    std::string id = *environment.environment(testing::config({ "alpha" }, {}));
    // Looks the machine up on each call, so it shows the changes a test has made through
    // machine_mut.
    const MachineSession& machine() const { return (*environment.session(id))->machines.at("alpha"); }
};

// Unset members fall into two groups: some are left out of the text, others are written as null or
// as an empty object. Moving a member from one group to the other changes the stored form.
TEST(SessionJson, MachineSessionOmissionsAndNulls)
{
    Fixture f;
    auto text = json::to_text(f.machine());
    for (auto absent : { "\"touch_scroll\"", "\"viewport\"", "\"pointer_cursor\"", "\"window_processes\"" })
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    for (auto present : { "\"pointer_press\":null", "\"touch_start\":null", "\"custom_page\":null",
             "\"browser_windows\":{}", "\"terminal\":null", "\"active_browser_window\":null" })
        EXPECT_NE(text.find(present), std::string::npos) << present;
    // viewport and window_processes would follow pointer_press, but both are left out while unset,
    // so the text ends there.
    EXPECT_TRUE(text.starts_with("{\"browser\":"));
    EXPECT_TRUE(text.ends_with("\"pointer_press\":null}"));

    auto* machine = *f.environment.machine_mut(f.id, "alpha");
    // Keys 10 and 2 tell the two orders apart: as numbers 2 comes first, as text "10" would. The
    // output has to follow the numbers.
    machine->browser_windows[10] = {};
    machine->browser_windows[2] = {};
    machine->window_processes = { { 10, 7 }, { 2, 8 } };
    machine->viewport = Size { 3, 4 };
    machine->pointer_cursor = "text";
    machine->scrolled = true;
    text = json::to_text(f.machine());
    EXPECT_LT(text.find("\"2\":{"), text.find("\"10\":{"));
    EXPECT_NE(text.find("\"viewport\":[3,4],\"window_processes\":{\"2\":8,\"10\":7}}"), std::string::npos);
    EXPECT_NE(text.find("\"pointer_cursor\":\"text\",\"pointer_press\""), std::string::npos);
    // The scrolled flag is not written even when it is set. The copy read back below still
    // compares equal, so equality does not count the flag either.
    EXPECT_EQ(text.find("scrolled"), std::string::npos);
    auto back = json::from_text<MachineSession>(text);
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(*back, f.machine());
}

TEST(SessionJson, ReadingDefaultsAndRefusals)
{
    Fixture f;
    auto value = json::to_value(f.machine());
    // Copies the members that are not named into a new object and leaves value whole, as the array
    // form below still takes its members from it.
    auto without = [&](std::vector<std::string> names) {
        auto object = value.as_object();
        json::Object kept;
        for (const auto& member : object) {
            if (std::ranges::find(names, member.key) == names.end())
                kept.insert_or_assign(member.key, member.value);
        }
        return json::to_text(json::Value(std::move(kept)));
    };
    auto defaults = json::from_text<MachineSession>(without({ "browser_windows", "address_focused", "window_processes" }));
    ASSERT_TRUE(defaults.has_value()) << defaults.error().message;
    EXPECT_TRUE(defaults->browser_windows.empty());
    EXPECT_FALSE(defaults->address_focused);

    auto no_terminal = json::from_text<MachineSession>(without({ "terminal" }));
    ASSERT_FALSE(no_terminal.has_value());
    EXPECT_NE(no_terminal.error().message.find("missing field `terminal`"), std::string::npos);

    // The array form needs the first ten members.
    auto& members = value.as_object();
    // An array carries no names, so position alone says which member is meant, and this order is
    // part of the format. The remaining eight of the 18 may be missing at the end.
    std::vector<std::string> order { "browser", "browser_windows", "active_browser_window", "desktop", "terminal",
        "focused_input", "browser_visible", "registered", "active_app", "custom_page" };
    json::Array ten;
    for (const auto& name : order)
        ten.push_back(*members.find(name));
    auto from_ten = json::from_text<MachineSession>(json::to_text(json::Value(ten)));
    ASSERT_TRUE(from_ten.has_value()) << from_ten.error().message;
    // Takes away custom_page, the last of the required ones, so nine remain and the reader refuses
    // them.
    ten.pop_back();
    auto from_nine = json::from_text<MachineSession>(json::to_text(json::Value(ten)));
    ASSERT_FALSE(from_nine.has_value());
    EXPECT_NE(from_nine.error().message.find("invalid length 9, expected struct MachineSession with 18 elements"),
        std::string::npos)
        << from_nine.error().message;

    auto wrong = json::from_text<MachineSession>("7");
    ASSERT_FALSE(wrong.has_value());
    EXPECT_NE(wrong.error().message.find("expected struct MachineSession"), std::string::npos);

    // Actor sessions: every member required, unknown ones skipped.
    auto actor = json::to_value(*(*f.environment.session(f.id)));
    // An unknown member must not disturb the reading: the result has to equal the live session.
    auto extra = actor;
    extra.as_object().insert_or_assign("zzz", json::Value(1));
    auto read = json::from_text<ActorSession>(json::to_text(extra));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, *(*f.environment.session(f.id)));
    auto lacking = actor;
    json::Object kept;
    for (const auto& member : lacking.as_object())
        if (member.key != "focused_machine")
            kept.insert_or_assign(member.key, member.value);
    auto missing = json::from_text<ActorSession>(json::to_text(json::Value(kept)));
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().message.find("missing field `focused_machine`"), std::string::npos);
}

TEST(SessionJson, NestingLimitCountsTheWholeDocument)
{
    // The session map, its session, the machines object and the machine session hold
    // four levels; an unknown member, skipped, adds the rest.
    for (auto [depth, reads] : { std::pair { 123, true }, std::pair { 124, false } }) {
        SCOPED_TRACE(depth);
        Fixture f;
        auto text = json::to_text(f.environment.sessions());
        auto at = text.find("\"terminal\":null");
        ASSERT_NE(at, std::string::npos);
        // Goes in just before a member of the machine session, which puts the arrays at that depth
        // and keeps the text valid JSON.
        text.insert(at, "\"unknown\":" + nested_arrays(depth) + ",");
        auto read = json::from_text<SessionMap>(text);
        EXPECT_EQ(read.has_value(), reads);
        if (!reads) {
            EXPECT_NE(read.error().message.find("recursion limit exceeded"), std::string::npos) << read.error().message;
        }
    }
}

TEST(SessionJson, TouchScrollForms)
{
    // The values are given by position, in the same order as the members of the text below.
    TouchScroll scroll { 5, std::nullopt, { 1, -2 }, 3, 4, 5, 6, 7, { 8, 9 }, std::nullopt };
    EXPECT_EQ(json::to_text(scroll),
        R"({"window":5,"pane":null,"at":[1,-2],"origin":3,"anchor":4,"max":5,"height":6,"applied":7,"last":[8,9],"prev":null})");
    struct Case {
        const char* text;
        bool reads;
    };
    // As an object, pane and prev may be missing and read as unset. As an array all ten places
    // must be there, even the nulls, so nine are refused. An object without applied is refused,
    // and so is one that names window twice.
    const Case cases[] = {
        { R"({"window":5,"at":[1,-2],"origin":3,"anchor":4,"max":5,"height":6,"applied":7,"last":[8,9]})", true },
        { R"([5,null,[1,-2],3,4,5,6,7,[8,9],null])", true },
        { R"([5,null,[1,-2],3,4,5,6,7,[8,9]])", false },
        { R"({"window":5,"at":[1,-2],"origin":3,"anchor":4,"max":5,"height":6,"last":[8,9]})", false },
        { R"({"window":5,"window":5,"at":[1,-2],"origin":3,"anchor":4,"max":5,"height":6,"applied":7,"last":[8,9]})", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = json::from_text<TouchScroll>(c.text);
        EXPECT_EQ(read.has_value(), c.reads);
        if (read) {
            EXPECT_EQ(*read, scroll);
        }
    }
}

TEST(SessionJson, RecordedStepForm)
{
    // The payload is given with b before a and comes out with a first, so the text does not depend
    // on the order in which the caller wrote the members.
    RecordedStep step { "session-0", { testing::action("http.v1", "request", "alpha", R"({"b":1,"a":[]})") }, "" };
    EXPECT_EQ(json::to_text(step),
        R"({"session":"session-0","actions":[{"family":"http.v1","op":"request","machine":"alpha","payload":{"a":[],"b":1}}],"state_hash":""})");
    auto back = json::from_text<RecordedStep>(json::to_text(step));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, step);
}

} // namespace
} // namespace hv::environment
