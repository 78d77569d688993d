// Applications defined through the registry: two test applications, every error of
// the three operations, all-or-nothing steps and the JSON form.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "hv/applications/registered_applications.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/testing.hpp"
#include "hv/sdk/registry.hpp"

namespace {

using hv::applications::AppInstance;
using hv::applications::RegisteredApplications;
using hv::json::Value;
using hv::protocol::ErrorCode;
using hv::protocol::Page;
using hv::protocol::Result;
using hv::protocol::SimError;
using hv::sdk::AppContext;
using hv::sdk::AppEffect;
using hv::sdk::AppEvent;

// Counts: {"count": n}. Its launch fails on an initial {"fail": ...}; events "add"
// (one "added" effect per step asked, in order), "fail" (changes the state, then
// fails) and "blank" (a state whose page does not validate).
class Counter final : public hv::sdk::Application {
public:
    // The version is a parameter so that two registries can hold counters that differ in nothing
    // else; the version mismatch cases rest on that.
    explicit Counter(std::uint32_t version) : m_version(version) { }
    std::uint32_t version() const override { return m_version; }

    Result<Value> launch(Value initial, const AppContext&) const override
    {
        // Only the presence of the member counts, whatever its value. A null initial, as Value()
        // gives, has neither member and starts at 0.
        if (initial.find("fail"))
            return std::unexpected(SimError::make("app_error", "cannot start"));
        // The pointer leads into initial, so the number is copied into the new state before
        // initial goes out of scope. A given count is stored as it is, without a check of its
        // type.
        auto* start = initial.find("count");
        return Value(hv::json::Object { { "count", start ? *start : Value(0) } });
    }

    Result<std::vector<AppEffect>> event(Value& state, const AppContext&, const AppEvent& event) const override
    {
        // Dereferenced without a test because launch puts a count into the state it returns. A
        // state built in another way must hold one too.
        auto& count = *state.as_object().find("count");
        if (event.kind == "fail") {
            // Written before the error is returned, so the -1 would show in the instances' text if
            // the caller kept the state of a failed event.
            count = Value(-1);
            return std::unexpected(SimError::make("app_error", "handler failed"));
        }
        if (event.kind == "blank") {
            // The handler itself succeeds here. The mark only makes page() answer version 2, so
            // the failure can only come from checking the page after the event.
            state.as_object().insert_or_assign("blank", true);
            return std::vector<AppEffect> { AppEffect { AppEffect::Emit { "blanked", Value() } } };
        }
        std::vector<AppEffect> effects;
        // Each effect holds the count as it was after its own step: from 5, add(2) emits 6 and
        // then 7 and leaves 7 in the state. With 0 steps the state stays and the list is empty.
        for (std::uint64_t i = 0; i < event.data.as_unsigned(); ++i) {
            count = Value(count.as_unsigned() + 1);
            effects.push_back(AppEffect { AppEffect::Emit { "added", count } });
        }
        return effects;
    }

    // The title takes its name from the context the caller passes, not from the key of the stored
    // instance, so a test has to set context.instance to see it.
    Result<Page> page(const Value& state, const AppContext& context) const override
    {
        Page page;
        page.title = context.instance + " " + hv::json::to_text(*state.find("count"));
        if (state.find("blank"))
            page.version = 2;
        return page;
    }

private:
    std::uint32_t m_version;
};

// Starts, but its page never validates.
class Broken final : public hv::sdk::Application {
public:
    std::uint32_t version() const override { return 1; }
    Result<Value> launch(Value initial, const AppContext&) const override { return initial; }
    Result<std::vector<AppEffect>> event(Value&, const AppContext&, const AppEvent&) const override { return {}; }
    // Version 0 is refused as unsupported, so launch fails at the first page although the
    // application's own launch succeeded.
    Result<Page> page(const Value&, const AppContext&) const override { return Page { .version = 0 }; }
};

// Builds new applications on each call, so registries made by separate calls share none and may be
// changed one by one.
hv::sdk::Registry registry_with(std::uint32_t counter_version)
{
    hv::sdk::Registry registry;
    registry.applications["counter"] = std::make_shared<Counter>(counter_version);
    registry.applications["broken"] = std::make_shared<Broken>();
    return registry;
}

// Counter reads the steps from the event's data; the optional in the middle is left empty, as the
// counter does not look at it.
AppEvent add(std::uint64_t steps) { return AppEvent { "add", std::nullopt, Value(steps) }; }

// The instances as text, to see that a failure left them as they were.
std::string text_of(const RegisteredApplications& apps) { return hv::json::to_text(apps); }

// Follows one counter from launch through an event to its page, with a second instance of the same
// application beside it to show that each has its own state.
TEST(RegisteredApplications, LaunchEventAndPage)
{
    auto registry = registry_with(3);
    AppContext context { .instance = "one" };
    RegisteredApplications apps;
    ASSERT_TRUE(apps.launch(registry, "counter", "one", Value(hv::json::Object { { "count", 5 } }), context));
    ASSERT_TRUE(apps.launch(registry, "counter", "two", Value(), context)); // the same application twice
    // The version recorded for each instance is the 3 of the registry it was launched from; later
    // calls compare it with the registry they get. The second instance was given null and so
    // starts at 0.
    EXPECT_EQ(text_of(apps),
        R"({"instances":{"one":{"kind":"counter","version":3,"state":{"count":5}},"two":{"kind":"counter","version":3,"state":{"count":0}}}})");

    auto effects = apps.event(registry, "one", context, add(2));
    // ASSERT and not EXPECT, since the lines below dereference the result and index into it.
    ASSERT_TRUE(effects) << effects.error().message;
    ASSERT_EQ(effects->size(), 2u);
    EXPECT_EQ(std::get<AppEffect::Emit>((*effects)[0].value).data, Value(6));
    EXPECT_EQ(std::get<AppEffect::Emit>((*effects)[1].value).data, Value(7));
    // The state was replaced by the handler's: 5 and two steps make 7, the same number as in the
    // last effect.
    EXPECT_EQ(apps.instances.at("one").state, Value(hv::json::Object { { "count", 7 } }));

    auto page = apps.page(registry, "one", context);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title, "one 7");
}

// The registries a step may be run against.
struct Registries {
    // Member initializers run before the constructor's body, so the registry is already filled
    // when the counter is taken out. The broken application stays in it.
    Registries() { without.applications.erase("counter"); }

    hv::sdk::Registry current = registry_with(3);
    hv::sdk::Registry newer = registry_with(4);   // the counter in another version
    hv::sdk::Registry without = registry_with(3); // the counter gone
};

// Turns results of different value types into one comparable type. Success becomes an empty
// optional, so a step that should have failed but did not shows up as an unequal value instead of
// a read of an error that is not there.
template <typename T>
std::optional<SimError> error_of(const Result<T>& result)
{
    return result ? std::nullopt : std::optional(result.error());
}

// Runs each failing step on instances that already hold something and compares their text before
// and after, so both the exact error and the absence of any change are checked.
TEST(RegisteredApplications, FailuresChangeNothing)
{
    const Registries registries;
    using Run = std::optional<SimError> (*)(RegisteredApplications&, const Registries&);
    // The steps are plain function pointers, so the lambdas below cannot capture: what they use
    // has to come in through the two parameters.
    struct Case {
        const char* name;
        Run run;
        SimError error;
    };
    // The first case is wrong in two ways, an empty key and a name nobody registered, and expects
    // the key's error: the key is checked before the registry is asked. The version cases use an
    // instance launched at 3 against a registry at 4, and the mismatch stops an event and a page
    // alike.
    const Case cases[] = {
        { "empty key, unregistered name",
            [](RegisteredApplications& apps, const Registries& r) { return error_of(apps.launch(r.current, "nope", "", Value(), {})); },
            SimError::make(ErrorCode::invalid, "empty or duplicate app instance") },
        { "taken key",
            [](RegisteredApplications& apps, const Registries& r) { return error_of(apps.launch(r.current, "counter", "one", Value(), {})); },
            SimError::make(ErrorCode::invalid, "empty or duplicate app instance") },
        { "unregistered name",
            [](RegisteredApplications& apps, const Registries& r) { return error_of(apps.launch(r.current, "nope", "new", Value(), {})); },
            SimError::make(ErrorCode::unknown_application, "unregistered application nope") },
        { "launch fails",
            [](RegisteredApplications& apps, const Registries& r) {
                // The key is free and the name registered, so the error can only be the
                // application's own, handed on unchanged.
                return error_of(apps.launch(r.current, "counter", "new", Value(hv::json::Object { { "fail", true } }), {}));
            },
            SimError::make("app_error", "cannot start") },
        { "first page invalid",
            [](RegisteredApplications& apps, const Registries& r) { return error_of(apps.launch(r.current, "broken", "new", Value(), {})); },
            SimError::make(ErrorCode::invalid, "unsupported page version") },
        { "event on no instance",
            [](RegisteredApplications& apps, const Registries& r) { return error_of(apps.event(r.current, "new", {}, add(1))); },
            SimError::make(ErrorCode::not_found, "app instance") },
        { "page of no instance",
            [](RegisteredApplications& apps, const Registries& r) { return error_of(apps.page(r.current, "new", {})); },
            SimError::make(ErrorCode::not_found, "app instance") },
        { "event on another version",
            [](RegisteredApplications& apps, const Registries& r) { return error_of(apps.event(r.newer, "one", {}, add(1))); },
            SimError::make(ErrorCode::invalid, "app module version mismatch") },
        { "page of another version",
            [](RegisteredApplications& apps, const Registries& r) { return error_of(apps.page(r.newer, "one", {})); },
            SimError::make(ErrorCode::invalid, "app module version mismatch") },
        { "application gone",
            [](RegisteredApplications& apps, const Registries& r) { return error_of(apps.event(r.without, "one", {}, add(1))); },
            SimError::make(ErrorCode::unknown_application, "unregistered application counter") },
        { "handler fails",
            [](RegisteredApplications& apps, const Registries& r) { return error_of(apps.event(r.current, "one", {}, AppEvent { "fail" })); },
            SimError::make("app_error", "handler failed") },
        { "changed page invalid",
            [](RegisteredApplications& apps, const Registries& r) { return error_of(apps.event(r.current, "one", {}, AppEvent { "blank" })); },
            SimError::make(ErrorCode::invalid, "unsupported page version") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh instances for each case, so that one case cannot hide the damage of another. After
        // the launch at 0 and three steps the state is {"count":3}, which differs from both a new
        // counter and the -1 of the failing handler.
        RegisteredApplications apps;
        ASSERT_TRUE(apps.launch(registries.current, "counter", "one", Value(), {}));
        ASSERT_TRUE(apps.event(registries.current, "one", {}, add(3)));
        const auto before = text_of(apps);
        // An empty optional never equals an error, so an unexpected success fails here as well.
        EXPECT_EQ(c.run(apps, registries), c.error);
        EXPECT_EQ(text_of(apps), before);
    }
}

// Reads and writes the stored form. A text that parses is compared with its normal form, one that
// does not with its full error message.
TEST(RegisteredApplications, JsonForm)
{
    using hv::json::testing::round_trip;
    // The first case shows the normal form: instances sorted by key, members as kind, version,
    // state, the unknown member dropped, and object keys inside the state sorted while its array
    // keeps its order. 4294967295 is the largest version that fits 32 bits, and one more is
    // refused. A missing field is reported at the brace that closes its object, a repeated one at
    // the end of the second key.
    const hv::json::testing::Case cases[] = {
        { "instances", R"({"instances":{"b":{"state":[1,{"z":null,"a":2.5}],"version":4294967295,"kind":"k","extra":1},"a":{"kind":"","version":0,"state":null}}})",
            R"({"instances":{"a":{"kind":"","version":0,"state":null},"b":{"kind":"k","version":4294967295,"state":[1,{"a":2.5,"z":null}]}}})" },
        { "no instances", R"({"registered":{}})", "missing field `instances` at line 1 column 17" },
        { "no version", R"({"instances":{"a":{"kind":"k","state":{}}}})", "missing field `version` at line 1 column 41" },
        { "version past 32 bits", R"({"instances":{"a":{"kind":"k","version":4294967296,"state":{}}}})",
            "invalid value: integer `4294967296`, expected u32 at line 1 column 50" },
        { "repeated member", R"({"instances":{"a":{"kind":"k","kind":"k","version":1,"state":{}}}})", "duplicate field `kind` at line 1 column 36" },
        { "repeated instance", R"({"instances":{"a":{"kind":"k","version":1,"state":{}},"a":{"kind":"k","version":1,"state":{}}}})",
            "duplicate field `a` at line 1 column 57" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<RegisteredApplications>(c.text), c.result);
    }
}

} // namespace
