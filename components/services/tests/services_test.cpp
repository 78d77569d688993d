/*
 * Checks register_all through the registry it fills: which kinds are there, what a failed run
 * leaves behind, and how the registered objects treat state and requests. Each test builds its own
 * Registry, so the tests share no state and can run in any order. Service objects are fetched by
 * kind and called directly, with a hand-made ServiceContext and no world around them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hv/json/codec.hpp"
#include "hv/services/services.hpp"

namespace {

using hv::protocol::HttpRequest;
using hv::protocol::SimError;
using hv::sdk::Registry;
using hv::sdk::ServiceContext;

TEST(Services, RegistersTheTwentyTwoKinds)
{
    Registry registry;
    ASSERT_TRUE(hv::services::register_all(registry));
    auto versions = registry.module_versions();
    std::vector<std::string> keys;
    for (const auto& [key, version] : versions) {
        keys.push_back(key);
        EXPECT_EQ(version, 1u) << key;
    }
    // Sorted by key rather than in service_kinds order, so assistant comes first here although git
    // is registered first; this list cannot catch a change of registration order.
    const std::vector<std::string> expected {
        "service:assistant", "service:bank", "service:calendar", "service:chat", "service:discord", "service:docs",
        "service:drive", "service:forum", "service:geo", "service:git", "service:issues", "service:mail",
        "service:media", "service:messages", "service:press", "service:search", "service:shop", "service:slack",
        "service:social", "service:speaker", "service:static-site", "service:wiki",
    };
    EXPECT_EQ(keys, expected);
    for (auto kind : hv::services::service_kinds) {
        auto service = registry.service(kind);
        ASSERT_TRUE(service) << kind;
        EXPECT_EQ((*service)->kind(), kind);
    }
    // Lookup is case-sensitive: "git" is registered, "Git" is not.
    auto unknown = registry.service("Git");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), SimError::make("unknown_service", "unregistered service Git"));
}

TEST(Services, StopsAtTheFirstFailure)
{
    Registry registry;
    ASSERT_TRUE(hv::services::register_all(registry));
    auto chat = *registry.service("chat");

    Registry partial;
    ASSERT_TRUE(partial.register_service(chat));
    // register_all adds git, issues, static-site and mail, then meets the chat already present and
    // returns that error, so messages and the later kinds are never tried.
    auto result = hv::services::register_all(partial);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), SimError::make("invalid", "empty or duplicate service kind chat"));
    std::vector<std::string> kinds;
    for (const auto& [kind, service] : partial.services)
        kinds.push_back(kind);
    EXPECT_EQ(kinds, (std::vector<std::string> { "chat", "git", "issues", "mail", "static-site" }));
    // The refused duplicate did not replace the object registered first.
    EXPECT_EQ(*partial.service("chat"), chat);
}

TEST(Services, TheStaticSiteIsRealAndTheOthersArePlaceholders)
{
    Registry registry;
    ASSERT_TRUE(hv::services::register_all(registry));
    ServiceContext context { .service = "s" };
    for (auto kind : hv::services::service_kinds) {
        SCOPED_TRACE(kind);
        auto service = *registry.service(kind);
        auto state = service->initialize(hv::json::Value(), context);
        ASSERT_TRUE(state);
        if (kind == "static-site") {
            EXPECT_EQ(hv::json::to_text(*state), R"({"assets":{},"files":{},"pages":{},"records":{}})");
            auto answer = service->handle(*state, context, HttpRequest::get("http://site.test/missing"));
            // A missing page is still an answer with a status, while a placeholder below gives an
            // error and no response at all.
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->status, 404);
        } else {
            EXPECT_TRUE(state->is_null());
            auto answer = service->handle(*state, context, HttpRequest::get("http://site.test/"));
            ASSERT_FALSE(answer);
            EXPECT_EQ(answer.error().code, "unavailable");
        }
    }
}

TEST(Services, PlaceholdersKeepTheirStateAndAnswerUnavailable)
{
    Registry registry;
    ASSERT_TRUE(hv::services::register_all(registry));
    auto wiki = *registry.service("wiki");
    ServiceContext context { .service = "w" };

    auto initial = *hv::json::parse(R"({"pages":[1]})");
    auto state = wiki->initialize(initial, context);
    ASSERT_TRUE(state);
    EXPECT_EQ(*state, initial);

    // PlaceholderService overrides handle alone, so this also checks that the inherited
    // handle_with_effects passes the error on and leaves the state as it was.
    auto answer = wiki->handle_with_effects(*state, context, HttpRequest::get("http://wiki.test/"));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), SimError::make("unavailable", "service wiki is not available in this world yet"));
    EXPECT_EQ(*state, initial);
}

} // namespace
