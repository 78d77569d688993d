/*
 * Tests the registry and the default methods of Service with two small modules defined here.
 * Services go in through register_service, which takes the key from the service itself, while
 * applications are put straight into their map. Lookups hand back shared pointers, so comparing
 * pointers shows whether the very same object was found. The last test uses a JSON number as
 * service state, to show when a call changes it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hv/json/codec.hpp"
#include "hv/protocol/page.hpp"
#include "hv/sdk/registry.hpp"

namespace {

using hv::json::Value;
using hv::protocol::HttpRequest;
using hv::protocol::HttpResponse;
using hv::protocol::Result;
using hv::protocol::SimError;
using namespace hv::sdk;

// A service of any kind whose handle answers with its state's status and counts calls.
class EchoService final : public Service {
public:
    EchoService(std::string kind, std::uint32_t version) : m_kind(std::move(kind)), m_version(version) { }
    // The view points into m_kind and is valid only while the service lives; the registry copies
    // it into its own key.
    std::string_view kind() const override { return m_kind; }
    std::uint32_t version() const override { return m_version; }
    Result<Value> initialize(Value initial_state, const ServiceContext&) const override { return initial_state; }
    Result<HttpResponse> handle(Value& state, const ServiceContext&, const HttpRequest& request) const override
    {
        // Refuses before touching the state, so a failed call leaves the count as it was.
        if (request.method == "FAIL")
            return std::unexpected(SimError::make("invalid", "refused"));
        // The state must already hold an unsigned number, which is why the test below starts it
        // from a std::uint64_t 0.
        state = Value(state.as_unsigned() + 1);
        return HttpResponse { .status = 200 };
    }

private:
    std::string m_kind;
    std::uint32_t m_version;
};

// Does no work of its own: configuration becomes state unchanged and events ask for nothing. Only
// its version matters to these tests.
class FixedApplication final : public Application {
public:
    explicit FixedApplication(std::uint32_t version) : m_version(version) { }
    std::uint32_t version() const override { return m_version; }
    Result<Value> launch(Value configuration, const AppContext&) const override { return configuration; }
    Result<std::vector<AppEffect>> event(Value&, const AppContext&, const AppEvent&) const override { return std::vector<AppEffect> {}; }
    Result<hv::protocol::Page> page(const Value&, const AppContext&) const override { return hv::protocol::Page {}; }

private:
    std::uint32_t m_version;
};

TEST(Registry, RegistersServicesByKind)
{
    Registry registry;
    auto git = std::make_shared<EchoService>("git", 1);
    ASSERT_TRUE(registry.register_service(git));

    auto empty = registry.register_service(std::make_shared<EchoService>("", 1));
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(), SimError::make("invalid", "empty or duplicate service kind "));

    // The second "git" has version 2, so the version 1 read back at the end proves that the
    // refused service did not replace the first.
    auto again = registry.register_service(std::make_shared<EchoService>("git", 2));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), SimError::make("invalid", "empty or duplicate service kind git"));
    EXPECT_EQ(registry.services.size(), 1u);
    EXPECT_EQ(*registry.service("git"), git);
    EXPECT_EQ((*registry.service("git"))->version(), 1u);
}

TEST(Registry, LookupsAreExact)
{
    Registry registry;
    ASSERT_TRUE(registry.register_service(std::make_shared<EchoService>("git", 1)));
    // Each near miss breaks a different loose match: no name, other case, trailing blank and mere
    // prefix.
    for (const char* kind : { "", "Git", "git ", "gi" }) {
        SCOPED_TRACE(kind);
        auto found = registry.service(kind);
        ASSERT_FALSE(found);
        EXPECT_EQ(found.error(), SimError::make("unknown_service", std::string("unregistered service ") + kind));
    }
    auto app = registry.application("notes");
    ASSERT_FALSE(app);
    EXPECT_EQ(app.error(), SimError::make("unknown_application", "unregistered application notes"));
}

TEST(Registry, ModuleVersionsListServicesThenApplications)
{
    Registry registry;
    EXPECT_TRUE(registry.module_versions().empty());
    ASSERT_TRUE(registry.register_service(std::make_shared<EchoService>("wiki", 3)));
    ASSERT_TRUE(registry.register_service(std::make_shared<EchoService>("bank", 1)));
    // An Application does not know its own name, so the caller supplies the key.
    registry.applications.emplace("notes", std::make_shared<FixedApplication>(7));
    // "app:" sorts before "service:", so the application comes first although module_versions adds
    // services before it; bank likewise precedes wiki despite being registered later.
    EXPECT_EQ(registry.module_versions(), (ModuleVersions { { "app:notes", 7 }, { "service:bank", 1 }, { "service:wiki", 3 } }));
    EXPECT_EQ(hv::json::to_text(registry.module_versions()), R"({"app:notes":7,"service:bank":1,"service:wiki":3})");

    // Copies share the service objects.
    Registry copy = registry;
    EXPECT_EQ(*copy.service("wiki"), *registry.service("wiki"));
    EXPECT_EQ(*copy.application("notes"), *registry.application("notes"));
}

TEST(Service, DefaultsPassHandleThroughAndIgnoreEffects)
{
    EchoService echo("git", 1);
    ServiceContext context { .service = "g" };
    Value state(std::uint64_t(0));

    auto reply = echo.handle_with_effects(state, context, HttpRequest::get("/"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->response.status, 200);
    EXPECT_TRUE(reply->effects.empty());
    // The default passes the state on by reference, so handle's increment from 0 to 1 reaches the
    // caller.
    EXPECT_EQ(state, Value(std::uint64_t(1)));

    auto failed = echo.handle_with_effects(state, context, HttpRequest { .method = "FAIL" });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), SimError::make("invalid", "refused"));

    auto effects = echo.on_effect(state, context, "token", ServiceEffectResult { ServiceEffectResult::Timer { Value(1) } });
    ASSERT_TRUE(effects);
    EXPECT_TRUE(effects->empty());
    // Still 1: neither the refused request nor the timer result changed the state.
    EXPECT_EQ(state, Value(std::uint64_t(1)));
}

} // namespace
