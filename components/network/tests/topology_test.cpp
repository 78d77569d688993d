/*
 * Changes a running network to a new world definition and checks what survives. Networks are
 * seeded from a small JSON world with a fixed node r and one or two computers, then altered at run
 * time and passed to reconfigure_topology. State tied to a removed node goes, while switches,
 * traces and counters of the remaining network stay. A refused change must leave the network
 * exactly as it was.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "hv/json/codec.hpp"
#include "hv/protocol/world_definition.hpp"

namespace {

using namespace hv::network;
using namespace hv::network::testing;
using hv::protocol::WorldDefinition;

WorldDefinition world(const char* computers, const char* pairs = "[]")
{
    // The link from b is added only when b is defined, since a link needs both its ends. The
    // search is on raw text, so the computers must be written without a space after the colon.
    std::string links = std::string(computers).find(R"("id":"b")") != std::string::npos
        ? R"([{"from":"a","to":"r"},{"from":"b","to":"r"}])"
        : R"([{"from":"a","to":"r"}])";
    std::string text = std::string(R"({"id":"w","computers":)") + computers
        + R"(,"network":{"nodes":[{"id":"r","address":"10.0.0.9"}],"links":)" + links + R"(,"gateway":{"denied_pairs":)"
        + pairs + R"(}},"services":[{"id":"web","kind":"k","node":"r","tls":false}]})";
    auto definition = hv::json::from_text<WorldDefinition>(text);
    // EXPECT is used because ASSERT can't return from a function that has a value to return; the
    // next line then falls back to an empty definition.
    EXPECT_TRUE(definition) << definition.error().display();
    return definition ? *definition : WorldDefinition {};
}

constexpr const char* a_and_b = R"([{"id":"a","profile":"p","address":"10.0.0.1","user":"u"},{"id":"b","profile":"p","address":"10.0.0.2","user":"u"}])";
constexpr const char* only_a = R"([{"id":"a","profile":"p","address":"10.0.0.1","user":"u"}])";

// Nearly every kind of state gets one item that involves b and one that does not, so the test
// shows both that b's state goes and that the rest is left alone.
TEST(Topology, RemovingANodeDropsItsLiveState)
{
    auto network = Network::with_seed(world(a_and_b, R"([["a","b"],["b","a"]])"), 5);
    ASSERT_TRUE(network) << network.error().display();
    ASSERT_TRUE(network->own_service_listener("web", "r", 11));
    ASSERT_TRUE(network->listen(Listener { "b", "0.0.0.0", 22, Transport::Tcp, 3 }));
    network->config.nodes[1].resolver = "b"; // node a
    network->config.links[0].enabled = false;
    network->config.allow_internet = false;
    // Connection 1 and pending stream 1 belong together, as do 2 and 2. Only the first pair
    // touches b, so removing b must drop the stream along with its connection.
    network->connections[1] = Connection { .id = 1, .source = "a", .destination = "b" };
    network->connections[2] = Connection { .id = 2, .source = "a", .destination = "r" };
    network->pending_streams = { { 1, true, { 1 }, 5 }, { 2, true, { 2 }, 5 } };
    network->datagrams = { { "b", "a", 53, {}, 0 }, { "a", "r", 53, {}, 0 } };
    ASSERT_TRUE(network->resolve("a", "10.0.0.1", 0));
    network->cache["x"] = CacheEntry {};
    network->trace(1, "a", "a", "drop", "x");
    network->rng = 99;
    // A full copy, because traces and next_id are compared with their earlier values after the
    // change.
    Network before = *network;

    ASSERT_TRUE(network->reconfigure_topology(world(only_a)));
    EXPECT_EQ(network->config.nodes.size(), 2u);
    // Node a stays but had b as its resolver, so the reference is cleared.
    EXPECT_FALSE(network->config.nodes[1].resolver);
    EXPECT_FALSE(network->config.links[0].enabled) << "the link a-r keeps its switch";
    ASSERT_EQ(network->config.listeners.size(), 1u);
    // The listener of process 11 on r remains, and the one of process 3 went with b.
    EXPECT_EQ(network->config.listeners[0].process, 11u);
    EXPECT_FALSE(network->config.allow_internet);
    EXPECT_TRUE(network->config.denied_pairs.empty());
    EXPECT_EQ(network->connections.size(), 1u);
    ASSERT_EQ(network->pending_streams.size(), 1u);
    EXPECT_EQ(network->pending_streams[0].id, 2u);
    ASSERT_EQ(network->datagrams.size(), 1u);
    EXPECT_EQ(network->datagrams[0].source, "a");
    // The cache is emptied as a whole, even of an entry whose key "x" names no node.
    EXPECT_TRUE(network->cache.empty());
    EXPECT_EQ(network->traces, before.traces);
    EXPECT_EQ(network->next_id, before.next_id);
    // The seed was 5 and the value was then set to 99, so 99 shows that the random sequence
    // continues and is not seeded again.
    EXPECT_EQ(network->rng, 99u);
}

TEST(Topology, AFailedChangeLeavesTheNetworkAlone)
{
    auto network = Network::with_seed(world(a_and_b), 5);
    ASSERT_TRUE(network);
    Network before = *network;
    auto broken = world(R"([{"id":"a","profile":"p","address":"10.0.0.9","user":"u"}])");
    EXPECT_EQ(outcome(network->reconfigure_topology(broken)), "invalid network configuration: reserved or duplicate address 10.0.0.9");
    // Compares the entire network, so a change applied halfway before the error would be noticed.
    EXPECT_EQ(*network, before);
}

TEST(Topology, ReaddingANodeKeepsTheDefinitionsDenyRules)
{
    auto network = Network::with_seed(world(a_and_b, R"([["a","b"]])"), 5);
    ASSERT_TRUE(network);
    // This world has neither b nor denied pairs, so the rule against b must disappear here and
    // come back from the next definition.
    ASSERT_TRUE(network->reconfigure_topology(world(only_a)));
    EXPECT_TRUE(network->config.denied_pairs.empty());
    ASSERT_TRUE(network->reconfigure_topology(world(a_and_b, R"([["a","b"]])")));
    EXPECT_EQ(network->config.denied_pairs, (NodePairSet { { "a", "b" } }));
    // Delivery is tried as well, to show that the restored rule takes effect and is not just
    // listed.
    EXPECT_EQ(outcome(network->deliver("a", "b", "10.0.0.2", 0)), "network policy denied: a -> b");
}

} // namespace
