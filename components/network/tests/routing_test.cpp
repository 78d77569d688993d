/*
 * Sends transfers across small node graphs and checks which links they take, when they arrive and
 * why they are refused. path gives link indexes, deliver gives an arrival time or an error, and
 * destination finds the node that owns an address. Expected results are written as text, so
 * success and failure share one column. Random loss is the part that changes the network's rng,
 * and the tests compare that state to prove how many draws were made.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "hv/determinism/determinism.hpp"

namespace {

using namespace hv::network;
using namespace hv::network::testing;

// A reaches B through C or through D; the links are numbered 0 A-C, 1 A-D, 2 C-B, 3 D-B.
NetworkConfig diamond(std::vector<Route> routes)
{
    NetworkConfig config;
    config.nodes = { node("A", "10.9.0.1"), node("B", "10.1.0.5"), node("C", "10.9.0.3"), node("D", "10.9.0.4") };
    // Results are given as positions in this list, so reordering it changes the expected paths.
    config.links = { make_link("A", "C", 10), make_link("A", "D", 20), make_link("C", "B", 100), make_link("D", "B", 200) };
    config.routes = std::move(routes);
    return config;
}

// With no routes the path follows the fewest links; once A has routes, one has to match or the
// transfer is unreachable, even where links would lead there. A matching route sets the first hop
// alone, and the rest of the path is searched from there.
TEST(Routing, MostSpecificMatchingRouteFixesTheFirstHop)
{
    struct Case {
        const char* name;
        std::vector<Route> routes;
        const char* result; // the links taken, or the error
    };
    const Case cases[] = {
        { "no routes: fewest links, earlier links first", {}, "0,2" },
        { "/16 beats /8", { { "A", "10.0.0.0/8", "C" }, { "A", "10.1.0.0/16", "D" } }, "1,3" },
        { "/16 beats /8 in either order", { { "A", "10.1.0.0/16", "D" }, { "A", "10.0.0.0/8", "C" } }, "1,3" },
        { "equal prefixes: the later wins", { { "A", "10.1.0.0/16", "D" }, { "A", "10.1.0.0/16", "C" } }, "0,2" },
        { "a node id beats any block", { { "A", "B", "D" }, { "A", "10.1.0.0/16", "C" } }, "1,3" },
        { "routes, none matching", { { "A", "C", "C" } }, "unreachable: no route from A to B" },
        { "an invalid block matches nothing", { { "A", "10.1.0.0/99", "D" } }, "unreachable: no route from A to B" },
        { "via with no first link", { { "A", "B", "B" } }, "unreachable: A -> B" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Network network = build(diamond(c.routes));
        auto path = network.path("A", "B", "10.1.0.5");
        std::string got;
        if (path) {
            for (auto index : *path)
                got += (got.empty() ? "" : ",") + std::to_string(index);
        } else {
            // The error text takes the place of the index list, so a refused path is compared in
            // the same way.
            got = path.error().display();
        }
        EXPECT_EQ(got, c.result);
    }
}

TEST(Routing, DeliveryGatesAndTimes)
{
    struct Case {
        const char* name;
        NetworkConfig config;
        const char* from;
        const char* to;
        std::uint64_t start;
        const char* result; // arrival, or the error
    };
    // B is the one node in the internet zone, which lets the closed-zone rows tell it apart from A
    // and C.
    auto pair = [](std::vector<Link> links, bool implicit_lan = false) {
        NetworkConfig config;
        config.nodes = { node("A", "10.0.0.1"), node("B", "10.0.0.2", Zone::Internet), node("C", "10.0.0.3") };
        config.links = std::move(links);
        config.implicit_lan = implicit_lan;
        return config;
    };
    auto denied = pair(std::vector<Link> {}, true);
    denied.denied_pairs = { { "A", "A" } };
    auto closed_zone = pair(std::vector<Link> {}, true);
    closed_zone.allow_internet = false;
    // Arrival is the start plus the latency of each link: 1000 + 100 + 250 = 1350. The sum stops
    // at the 64-bit maximum; wrapping around would turn UINT64_MAX - 5 plus 1000 into 994, an
    // arrival before the start. A one-way link carries traffic from its first node to its second.
    // The implicit LAN applies only while the link list is empty, so a single link between A and C
    // cuts off B.
    const Case cases[] = {
        { "two links add up", pair({ make_link("A", "C", 100), make_link("C", "B", 250) }), "A", "B", 1000, "1350" },
        { "latency saturates", pair({ make_link("A", "B", UINT64_MAX - 5) }), "A", "B", 1000, "18446744073709551615" },
        { "one-way link against its direction", pair({ make_link("B", "A", 5, 0, false) }), "A", "B", 0, "unreachable: A -> B" },
        { "one-way link along it", pair({ make_link("B", "A", 5, 0, false) }), "B", "A", 0, "5" },
        { "disabled link", [&] { auto c = pair(std::vector<Link> { make_link("A", "B") }); c.links[0].enabled = false; return c; }(), "A", "B", 0, "unreachable: A -> B" },
        { "implicit LAN without links", pair(std::vector<Link> {}, true), "A", "B", 7, "7" },
        { "implicit LAN ignored once a link exists", pair(std::vector<Link> { make_link("A", "C") }, true), "A", "B", 7, "unreachable: A -> B" },
        { "no links, no LAN", pair(std::vector<Link> {}), "A", "B", 7, "unreachable: A -> B" },
        { "to itself", pair(std::vector<Link> {}), "A", "A", 9, "9" },
        { "denied pair, even to itself", denied, "A", "A", 9, "network policy denied: A -> A" },
        { "closed zone", closed_zone, "A", "B", 9, "network policy denied: A -> B" },
        { "closed zone leaves other zones", closed_zone, "B", "A", 9, "9" },
        { "unknown sender", pair(std::vector<Link> {}), "X", "A", 0, "unknown node: X" },
        { "unknown receiver", pair(std::vector<Link> {}), "A", "X", 0, "unknown node: X" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixed seed gives the check on rng below a known value to compare with.
        Network network = build(c.config, 42);
        auto arrival = network.deliver(c.from, c.to, "10.0.0.2", c.start);
        EXPECT_EQ(arrival ? std::to_string(*arrival) : arrival.error().display(), c.result);
        EXPECT_EQ(network.rng, 42u) << "lossless transfers draw nothing";
    }
}

// A transfer is lost when the draw is below the configured loss. Using the draw itself and the
// draw plus one as the loss puts the two runs on either side of that boundary.
TEST(Routing, LossIsDrawnFromTheSeedAtTheBoundary)
{
    const std::uint64_t seed = 12345;
    std::uint64_t state = seed;
    // Makes the same draw the network will make from this seed, and leaves in state the value the
    // network's rng must have afterwards.
    std::uint64_t z = hv::determinism::splitmix64(state);
    // Reduces the draw to 0 through 999999, the scale of a loss per million.
    auto draw = static_cast<std::uint32_t>(z % 1000000);

    for (std::uint32_t loss : { draw, draw + 1 }) {
        SCOPED_TRACE(loss);
        NetworkConfig config;
        config.nodes = { node("A", "10.0.0.1"), node("B", "10.0.0.2"), node("C", "10.0.0.3") };
        // The first link has no loss and so takes no draw, which leaves exactly one for the
        // second.
        config.links = { make_link("A", "C", 10), make_link("C", "B", 30, loss) };
        Network network = build(config, seed);
        auto arrival = network.deliver("A", "B", "10.0.0.2", 100);
        EXPECT_EQ(network.rng, state) << "one draw for the one lossy link";
        if (loss == draw) {
            EXPECT_EQ(outcome(arrival), "ok");
            EXPECT_TRUE(network.traces.empty());
        } else {
            EXPECT_EQ(outcome(arrival), "simulated packet loss");
            ASSERT_EQ(network.traces.size(), 1u);
            // The drop is recorded at 100 + 10 + 30 = 140: the latency of the lossy link still
            // counts although nothing arrives.
            EXPECT_EQ(network.traces[0], (NetworkTrace { 1, 140, "A", "B", "drop", "configured link loss" }));
        }
    }
}

TEST(Routing, AddressOwners)
{
    Network network;
    // Filling in the nodes directly lets A and C hold the same address, and B hold one in capitals
    // that still matches.
    network.config.nodes = { node("A", "10.0.0.1"), node("B", "FD00::1"), node("C", "10.0.0.1") };
    struct Case {
        const char* address;
        const char* result;
    };
    // An IPv4 address written in IPv6 form does not find the holder of the plain IPv4 address. A
    // valid address nobody holds is unreachable, while a text that is no address is a
    // configuration error.
    static constexpr Case cases[] = {
        { "10.0.0.1", "A" }, // two nodes hold it: the earlier
        { "fd00:0::1", "B" },
        { "127.0.0.5", "C" },
        { "::1", "C" },
        { "::ffff:10.0.0.1", "unreachable: ::ffff:10.0.0.1" },
        { "10.0.0.9", "unreachable: 10.0.0.9" },
        { "example", "invalid network configuration: example" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.address);
        auto owner = network.destination("C", c.address);
        EXPECT_EQ(owner ? *owner : owner.error().display(), c.result);
    }
    // The asking node is checked even for loopback, which would otherwise name an owner that does
    // not exist.
    EXPECT_EQ(outcome(network.destination("X", "127.0.0.1")), "unknown node: X");
}

} // namespace
