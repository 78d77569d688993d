/*
 * Checks how a World is built from a definition and a seed. definition() parses JSON into a
 * WorldDefinition, World::create builds a world with the service kinds registered, and
 * with_registry uses the caller's registry instead. The tests then read the environment, the two
 * optional caches, or the error of a refused definition.
 */
#include "hv/world/world.hpp"

#include <gtest/gtest.h>

#include "hv/json/codec.hpp"
#include "hv/services/services.hpp"

namespace hv::world {
namespace {

constexpr std::string_view small_world = R"({"id": "w",
    "profiles": [{"id": "linux", "name": "Linux", "family": "linux"}],
    "computers": [{"id": "ws", "profile": "linux", "address": "10.0.0.1", "user": "ana"}]})";

protocol::WorldDefinition definition(std::string_view text = small_world)
{
    auto read = json::from_text<protocol::WorldDefinition>(text);
    EXPECT_TRUE(read.has_value());
    return std::move(*read);
}

protocol::EnvironmentConfig config()
{
    // "ws" is the one computer of small_world, so this config goes with the default definition.
    return protocol::EnvironmentConfig { "agent", { "ws" }, { "terminal.v1" }, { "terminal.v1" }, 1024 };
}

TEST(World, BuildsWithEveryServiceRegisteredAndNoFrameCaches)
{
    auto world = World::create(definition(), 7);
    ASSERT_TRUE(world.has_value()) << world.error().message;
    EXPECT_FALSE(world->renderer.has_value());
    EXPECT_FALSE(world->last_scene.has_value());
    for (auto kind : services::service_kinds)
        EXPECT_TRUE(world->environment.registry().service(kind).has_value()) << kind;
    // The first environment made in a fresh world is session-0.
    EXPECT_EQ(world->environment.environment(config()), Result<std::string>("session-0"));
}

TEST(World, EqualDefinitionsAndSeedsBuildEqualWorlds)
{
    auto first = World::create(definition(), 7);
    auto second = World::create(definition(), 7);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->environment.state_hash(), second->environment.state_hash());
}

TEST(World, TheKernelsRefusalIsReturnedUnchanged)
{
    auto broken = definition(R"({"id": "w", "computers": [{"id": "ws", "profile": "missing",
        "address": "10.0.0.1", "user": "ana"}]})");
    // The definition lists no services, so the empty registry plays no part, and both paths have
    // the unknown profile to refuse.
    auto direct = kernel::Runtime::create(broken, 0, sdk::Registry {});
    ASSERT_FALSE(direct.has_value());
    auto world = World::create(broken, 0);
    ASSERT_FALSE(world.has_value());
    EXPECT_EQ(world.error(), direct.error());
}

TEST(World, ServicesNeedARegistryThatKnowsThem)
{
    auto with_site = definition(R"({"id": "w", "network": {"nodes": [{"id": "web", "address": "10.0.1.1"}]},
        "services": [{"id": "site", "kind": "static-site", "node": "web", "port": 80, "domains": ["site.test"]}]})");
    // Both calls get the same definition and seed, so the registry alone decides the outcome.
    EXPECT_TRUE(World::create(with_site, 0).has_value());
    auto bare = World::with_registry(with_site, 0, sdk::Registry {});
    ASSERT_FALSE(bare.has_value());
    EXPECT_EQ(bare.error().code, "unknown_service");
}

TEST(World, ClearingTheCachesDropsBoth)
{
    auto world = World::create(definition(), 0);
    ASSERT_TRUE(world.has_value());
    // A new world has both caches empty, so they are filled by hand; otherwise the checks would
    // pass even if clear_caches did nothing.
    world->renderer.emplace();
    world->last_scene.emplace();
    world->clear_caches();
    EXPECT_FALSE(world->renderer.has_value());
    EXPECT_FALSE(world->last_scene.has_value());
}

} // namespace
} // namespace hv::world
