/*
 * Tests adding and removing computers while a kernel runtime is live. Each test builds its own
 * runtime from a small fixed world, edits it through the runtime, then compares the definition,
 * the event log and the state hash with what they were or should be. Accepted edits must show in
 * the current definition and as an event while the baseline stays put. Refused ones must leave no
 * trace. Pending work blocks both kinds of edit until time is advanced past it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "hv/json/codec.hpp"
#include "world_fixture.hpp"

namespace hv::kernel {
namespace {

using protocol::HttpRequest;
using testing::build;
using testing::event_kinds;
using testing::World;

// ws and db reach the web node through the router r; a route from ws to web passes
// via r, and db's name is in the DNS.
protocol::WorldDefinition topology_world()
{
    auto definition = World()
                          .computer("ws")
                          .computer("db")
                          .node("r")
                          .node("web")
                          .link("ws", "r", 10)
                          .link("db", "r", 10)
                          .link("r", "web", 10)
                          .service("site", "echo", "web")
                          .service("store", "echo", "db", 5432)
                          .dns("db.internal", "10.0.0.2")
                          .definition;
    definition.network.routes.push_back(protocol::Route { "ws", "web", "r" });
    return definition;
}

// The address lies outside the 10.0.0.n range that the fixture hands out, so it can't collide with
// the world's own. The network node passed along with this computer has to carry the same id and
// address, or the edit is refused.
protocol::ComputerDefinition laptop(std::string node = "")
{
    protocol::ComputerDefinition computer;
    computer.id = "laptop";
    computer.profile = "linux";
    computer.user = "bo";
    computer.address = "10.0.5.1";
    computer.node = std::move(node);
    return computer;
}

std::string hash_of(const Runtime& runtime) { return HV_MUST(runtime.state_hash()); }

TEST(Topology, AddAComputer)
{
    auto runtime = build(topology_world());
    std::vector<protocol::NetworkLink> links { { "laptop", "r", true, 5, 0 } };
    ASSERT_TRUE(runtime.add_computer(laptop(), protocol::NetworkNode { "laptop", "10.0.5.1" }, links));

    // The computer works at once: it reaches the web through its link.
    EXPECT_EQ(HV_MUST(runtime.computer("laptop"))->user, "bo");
    auto result = HV_MUST(runtime.execute("laptop", "agent", "curl -s http://site.test/x"));
    EXPECT_EQ(result.stdout_text, "GET http://site.test/x");

    // The definition changed, the baseline did not.
    EXPECT_EQ(runtime.definition().computers.back().id, "laptop");
    EXPECT_EQ(runtime.baseline().computers.size(), 2u);

    // The build logs nothing, so the addition is the first event, whatever the curl run logged
    // after it. This reference points into the runtime's log, so it is read only before the reset
    // below.
    const auto& added = *runtime.state().events.begin();
    EXPECT_EQ(added.kind, "topology.computer_added");
    EXPECT_EQ(added.machine, "laptop");
    EXPECT_EQ(added.actor, std::nullopt);
    EXPECT_EQ(*added.data.find("computer"), json::to_value(laptop()));
    EXPECT_EQ(*added.data.find("node"), json::to_value(protocol::NetworkNode { "laptop", "10.0.5.1" }));
    EXPECT_EQ(*added.data.find("links"), json::to_value(links));

    // A reset goes back to the world as built.
    std::string built = hash_of(build(topology_world()));
    // 7 is also the default seed of build(), which is what lets the two hashes agree.
    ASSERT_TRUE(runtime.reset(7));
    EXPECT_EQ(hash_of(runtime), built);
    EXPECT_FALSE(runtime.computer("laptop"));
}

TEST(Topology, RemoveAComputerWithWhatLeadsToIt)
{
    auto definition = topology_world();
    // Drops "store", which must stay the last service added to the world. With it in place the
    // removal would be refused, as the Refusals test shows.
    definition.services.pop_back(); // nothing on db's node
    // A second route, this one passing via db, so that the removal has one route to drop and one
    // to keep.
    definition.network.routes.push_back(protocol::Route { "ws", "r", "db" });
    auto runtime = build(definition);
    ASSERT_TRUE(runtime.remove_computer("db"));

    const auto& network = runtime.definition().network;
    EXPECT_FALSE(runtime.computer("db"));
    EXPECT_EQ(runtime.definition().computers.size(), 1u);
    EXPECT_TRUE(std::none_of(network.links.begin(), network.links.end(), [](const auto& l) { return l.from == "db" || l.to == "db"; }));
    EXPECT_EQ(network.routes.size(), 1u); // the one passing via db went too
    EXPECT_TRUE(network.dns.empty());
    EXPECT_EQ(event_kinds(runtime), std::vector<std::string> { "topology.computer_removed" });
    EXPECT_EQ(json::to_text(runtime.state().events.begin()->data), R"({"node":"db"})");
    EXPECT_EQ(runtime.state().events.begin()->machine, "db");
    // ws still reaches web through r, so the removal took nothing that the remaining route needs.
    EXPECT_TRUE(runtime.http("ws", "agent", HttpRequest::get("http://site.test/")));
}

// Every refusal leaves definition, network and computers as they were.
TEST(Topology, Refusals)
{
    auto runtime = build(topology_world());
    std::string hash = hash_of(runtime);
    struct Case {
        const char* name;
        protocol::Result<void> result;
        const char* code;
        const char* message;
    };
    // Differs from a valid laptop in its profile alone; the world defines only "linux".
    protocol::ComputerDefinition unknown_profile = laptop();
    unknown_profile.profile = "plan9";
    // The calls run here, in order and on one runtime, before the loop looks at any result. An
    // edit accepted by mistake would therefore also change what the later cases see. Each case is
    // meant to break a single rule: "node exists", for example, passes laptop("web") so that the
    // computer and the node agree and only the duplicate id is left to refuse.
    Case cases[] = {
        { "node named otherwise", runtime.add_computer(laptop(), { "lap", "10.0.5.1" }, {}), "invalid",
            "computer and network identity differ" },
        { "node id from the computer id", runtime.add_computer(laptop(""), { "laptop2", "10.0.5.1" }, {}), "invalid",
            "computer and network identity differ" },
        { "address differs", runtime.add_computer(laptop(), { "laptop", "10.0.5.2" }, {}), "invalid",
            "computer and network identity differ" },
        { "node exists", runtime.add_computer(laptop("web"), { "web", "10.0.5.1" }, {}), "invalid", "network node already exists" },
        { "link to nowhere", runtime.add_computer(laptop(), { "laptop", "10.0.5.1" }, { { "laptop", "mars", true, 1, 0 } }),
            "invalid", "invalid network link" },
        { "unknown profile", runtime.add_computer(unknown_profile, { "laptop", "10.0.5.1" }, {}), "invalid",
            "unknown profile plan9" },
        { "unknown id", runtime.remove_computer("nope"), "not_found", "computer" },
        { "hosts a service", runtime.remove_computer("db"), "invalid", "migrate hosted services before removing computer" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops the test if the edit succeeded, because error() may be read only when there is no
        // value.
        ASSERT_FALSE(c.result);
        EXPECT_EQ(c.result.error().code, c.code);
        EXPECT_EQ(c.result.error().message, c.message);
    }
    EXPECT_EQ(hash_of(runtime), hash);
    EXPECT_EQ(runtime.state().events.size(), 0u);
    EXPECT_EQ(runtime.definition(), runtime.baseline());
}

TEST(Topology, WaitsForPendingWork)
{
    auto runtime = build(topology_world());
    HV_MUST(runtime.submit_http("ws", "agent", HttpRequest::get("http://site.test/")));
    // Taken after the submission, since the waiting request is itself part of the state; the
    // comparison below then measures the refused edits alone.
    std::string hash = hash_of(runtime);
    // Both edits would otherwise be valid: ws hosts no service, and the same removal succeeds once
    // the request has been worked off.
    for (auto refused : { runtime.add_computer(laptop(), { "laptop", "10.0.5.1" }, {}), runtime.remove_computer("ws") }) {
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, "invalid");
        EXPECT_EQ(refused.error().message, "drain pending work before editing topology");
    }
    EXPECT_EQ(hash_of(runtime), hash);
    ASSERT_TRUE(runtime.advance(1000));
    EXPECT_TRUE(runtime.remove_computer("ws"));
}

} // namespace
} // namespace hv::kernel
