// The custom-application contract and HTTP, driven by a stand-in application and a
// stand-in web service registered for these tests only.
#include <gtest/gtest.h>

#include "environment_fixture.hpp"
#include "hv/json/codec.hpp"
#include "hv/sdk/service.hpp"

namespace hv::environment {
namespace {

using protocol::Result;
using protocol::SimError;

// Answers "{method} {url}" with status 200.
class Echo final : public sdk::Service {
public:
    // Has to equal the kind passed to add_site in Fixture::make, which ties the site to this
    // service.
    std::string_view kind() const override { return "echo"; }
    std::uint32_t version() const override { return 1; }
    Result<json::Value> initialize(json::Value, const sdk::ServiceContext&) const override { return json::Value(); }
    Result<protocol::HttpResponse> handle(json::Value&, const sdk::ServiceContext&, const protocol::HttpRequest& request) const override
    {
        return protocol::HttpResponse::text(200, request.method + " " + request.url);
    }
};

// A counter: "add" counts, "fetch" asks for a page of the site and "read" for a
// file (their results are kept), "flood" asks for more effects than one call may run.
class Counter final : public sdk::Application {
public:
    // Differs from the service's version 1, so the version recorded on the instance can be told
    // apart from it.
    std::uint32_t version() const override { return 2; }
    // The configuration itself becomes the count: 5 gives "Count 5" and null gives 0. Both keys
    // exist from the start because event() and page() read "count" without testing for it.
    Result<json::Value> launch(json::Value configuration, const sdk::AppContext&) const override
    {
        return json::Value(json::Object { { "count", configuration.is_null() ? json::Value(0) : configuration },
            { "last", json::Value() } });
    }
    // Changes the state in place but only returns its effects; the environment carries them out
    // after the call. What a fetch or read produced comes back through this same method as an
    // "effect_result" event, whose data replaces "last". An unknown kind changes nothing and asks
    // for nothing.
    Result<std::vector<sdk::AppEffect>> event(json::Value& state, const sdk::AppContext&, const sdk::AppEvent& event) const override
    {
        auto& object = state.as_object();
        // "flood" fills this with 1025 entries, one more than the 1024 a call may have carried
        // out.
        std::vector<sdk::AppEffect> effects;
        if (event.kind == "add")
            object.insert_or_assign("count", json::Value(object.find("count")->as_unsigned() + 1));
        else if (event.kind == "fetch")
            effects.push_back({ sdk::AppEffect::Http { protocol::HttpRequest::get("http://site.test/x") } });
        else if (event.kind == "read")
            effects.push_back({ sdk::AppEffect::ReadFile { "/home/ana/f.txt" } });
        else if (event.kind == "flood")
            for (int i = 0; i < 1025; ++i)
                effects.push_back({ sdk::AppEffect::Emit { "counter.flood", json::Value(i) } });
        else if (event.kind == "effect_result")
            object.insert_or_assign("last", event.data);
        return effects;
    }
    Result<protocol::Page> page(const json::Value& state, const sdk::AppContext&) const override
    {
        protocol::Page page;
        page.title = "Count " + std::to_string(state.find("count")->as_unsigned());
        return page;
    }
};

struct Fixture {
    Environment environment = make();
    // Needs `environment` to be declared first, since it opens the session there. The session is
    // granted the http.v1 action and the semantic.v1 channel but no application action: the tests
    // call custom_launch and custom_event on the environment itself.
    std::string id = *environment.environment(testing::config({ "alpha" }, { "http.v1" }, { "semantic.v1" }));

    // Static because it runs while the fixture's members are still being initialized. The file's
    // text "hi" is what the "read" event brings back later.
    static Environment make()
    {
        auto definition = testing::definition({ { { "alpha", "linux", "/home/ana", { { "/home/ana/f.txt", "hi" } } } } });
        testing::add_site(definition, "alpha", "echo");
        sdk::Registry registry;
        HV_MUST(registry.register_service(std::make_shared<const Echo>()));
        registry.applications.emplace("counter", std::make_shared<const Counter>());
        return testing::build(definition, std::move(registry));
    }
    // For events that must succeed: it unwraps the result, the page as JSON, without a check.
    // Events expected to fail go to custom_event directly, so that their error can be read.
    json::Value event(std::string payload) { return *environment.custom_event(id, "alpha", "agent", testing::parse(payload)); }
};

TEST(HttpFamily, ARequestGetsTheResponse)
{
    Fixture f;
    auto result = f.environment.step(f.id, { testing::action("http.v1", "request", "alpha",
                                                R"({"method":"GET","url":"http://site.test/a"})") });
    ASSERT_TRUE(result);
    // The step's result and the action's are separate, so the outcome has its own success flag to
    // check.
    const auto& outcome = result->outcomes.at(0);
    ASSERT_TRUE(outcome.success) << outcome.error->message;
    EXPECT_EQ(outcome.value.find("status")->as_unsigned(), 200u);
    EXPECT_GT(result->tick, 0u);
    // The array form of the request reads as well.
    auto array = f.environment.dispatch(f.id, "agent",
        testing::action("http.v1", "request", "alpha", R"(["GET","http://site.test/b",{},[]])"));
    ASSERT_TRUE(array) << array.error().message;
}

TEST(CustomApplications, LaunchEventsEffectsAndPages)
{
    Fixture f;
    // No instance is named here, so the kind "counter" becomes the instance's name too.
    auto launched = f.environment.custom_launch(f.id, "alpha", "agent", testing::parse(R"({"kind":"counter","initial":5})"));
    ASSERT_TRUE(launched) << launched.error().message;
    EXPECT_EQ(json::to_text(*launched), R"({"instance":"counter"})");
    const auto& machine = (*f.environment.session(f.id))->machines.at("alpha");
    EXPECT_EQ(machine.active_app, "counter");
    EXPECT_EQ(machine.custom_page->title, "Count 5");
    EXPECT_EQ(machine.registered.instances.at("counter").version, 2u);

    // Events reach the active instance, or the one named, nested under "event".
    EXPECT_EQ(f.event(R"({"kind":"add"})").find("title")->as_string(), "Count 6");
    // Launching a second instance makes it the active one. It has no "initial", so it starts at 0.
    ASSERT_TRUE(f.environment.custom_launch(f.id, "alpha", "agent", testing::parse(R"({"kind":"counter","instance":"other"})")));
    // The answer is the page of the instance named, up from 6 to 7, but naming it does not make it
    // active: "other" still is.
    EXPECT_EQ(f.event(R"({"instance":"counter","event":{"kind":"add"}})").find("title")->as_string(), "Count 7");
    EXPECT_EQ((*f.environment.session(f.id))->machines.at("alpha").active_app, "other");

    // Effects run and their results come back to the instance.
    f.event(R"({"instance":"counter","event":{"kind":"fetch"}})");
    f.event(R"({"instance":"counter","event":{"kind":"read"}})");
    const auto& state = (*f.environment.session(f.id))->machines.at("alpha").registered.instances.at("counter").state;
    // "last" holds only the latest result, so the read has replaced the fetch's. The file comes
    // back as byte values: "hi" is 104 and 105.
    EXPECT_EQ(json::to_text(*state.find("last")), R"({"bytes":[104,105],"operation":"read_file","path":"/home/ana/f.txt"})");

    // The semantic channel shows the active instance's page.
    auto observation = f.environment.observe(f.id);
    ASSERT_TRUE(observation);
    // This is the page of "other", still at its starting count, and not that of "counter", which
    // stands at 7.
    EXPECT_EQ(observation->channels.at("semantic.v1").find("alpha")->find("title")->as_string(), "Count 0");

    // No more than 1024 effects per call; those carried out stay done.
    auto flooded = f.environment.custom_event(f.id, "alpha", "agent", testing::parse(R"({"kind":"flood"})"));
    ASSERT_FALSE(flooded);
    EXPECT_EQ(flooded.error(), SimError::make("invalid", "application effect budget exceeded"));
    std::size_t emitted = 0;
    for (const auto& event : f.environment.trajectory())
        emitted += event.kind == "counter.flood";
    // The flood asked for 1025, so exactly one was held back by the limit.
    EXPECT_EQ(emitted, 1024u);
    // An event without a "kind" fails while it is being read, hence this code and not "invalid".
    EXPECT_EQ(f.environment.custom_event(f.id, "alpha", "agent", testing::parse(R"({"event":{"target":"x"}})")).error().code,
        "serialization");
}

} // namespace
} // namespace hv::environment
