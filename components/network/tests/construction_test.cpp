/*
 * Checks how a network is built from a world definition and what gets refused. The world helper
 * turns short JSON into a definition, and Network::with_seed derives nodes, DNS records, routes
 * and listeners from it or returns an error. The first test compares the derived configuration as
 * JSON text, so the order of lists and fields counts too. The last test starts from a plain
 * configuration instead, damages copies of a valid network and runs check_restored on them.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "hv/json/codec.hpp"
#include "hv/protocol/world_definition.hpp"

namespace {

using namespace hv::network;
using namespace hv::network::testing;
using hv::protocol::WorldDefinition;

// Parses a definition and supplies an id when the text does not begin with one, so the cases spell
// out just what they test. The text must be a JSON object with at least one member, because the
// insertion goes right after the brace and ends in a comma: {"network":{}} becomes
// {"id":"w","network":{}}.
WorldDefinition world(const char* definition_text)
{
    std::string text = definition_text;
    if (!text.starts_with(R"({"id")"))
        text.insert(1, R"("id":"w",)");
    auto definition = hv::json::from_text<WorldDefinition>(text);
    EXPECT_TRUE(definition) << definition.error().display();
    return definition ? *definition : WorldDefinition {};
}

TEST(Construction, DerivesTheConfiguration)
{
    auto definition = world(R"({"id":"w",
        "computers":[{"id":"pc","profile":"p","address":"10.0.0.2","user":"u","node":"lan-1"},
                     {"id":"pc2","profile":"p","address":"10.0.0.3","user":"u","node":"lan-1"},
                     {"id":"srv","profile":"p","address":"10.0.0.9","user":"u","node":"gw"},
                     {"id":"solo","profile":"p","address":"10.0.0.4","user":"u"}],
        "network":{"nodes":[{"id":"gw","address":"10.0.0.1","zone":"internet"}],
                   "links":[{"from":"lan-1","to":"gw","bidirectional":false,"latency_us":5,"loss_per_million":1000000}],
                   "dns":[{"name":"files","address":"web","ttl_us":7},{"name":"web","address":"10.0.0.1"}],
                   "routes":[{"from":"lan-1","to":"gw"}],
                   "gateway":{"host_allowlist":["Alpha","alpha"],"schemes":["HTTP","http"],"ports":[8080,80,80],
                              "allow_local":false,"denied_pairs":[["solo","gw"]],"max_response_bytes":9}},
        "services":[{"id":"mail","kind":"k","node":"gw","domains":["WEB","mail.example"],"port":80,"tls":true},
                    {"id":"api","kind":"k","node":"gw","domains":["mail.example","api.example"],"port":8080,"tls":true}]})");
    auto network = Network::with_seed(definition, 77);
    ASSERT_TRUE(network) << network.error().display();
    // The DNS target web is not an address, so files becomes a CNAME. Service domains get a record
    // unless the name exists: WEB matches web despite its case, and mail.example is added once.
    // TLS adds port 443 for mail, but api finds 443 taken on gw and gets just 8080. Gateway hosts
    // are lowercased and ports sorted, both without duplicates, while schemes stay as written. The
    // route has no via and so takes its destination.
    EXPECT_EQ(hv::json::to_text(network->config),
        R"({"nodes":[{"id":"gw","addresses":["10.0.0.1"],"zone":"internet","resolver":null},)"
        R"({"id":"lan-1","addresses":["10.0.0.2"],"zone":"local","resolver":null},)"
        R"({"id":"solo","addresses":["10.0.0.4"],"zone":"local","resolver":null}],)"
        R"("links":[{"a":"lan-1","b":"gw","bidirectional":false,"latency_us":5,"loss_per_million":1000000,"enabled":true}],)"
        R"("routes":[{"source":"lan-1","destination":"gw","via":"gw"}],)"
        R"("dns":[{"name":"files","addresses":[],"cname":"web","ttl_us":7,"resolver":null},)"
        R"({"name":"web","addresses":["10.0.0.1"],"cname":null,"ttl_us":0,"resolver":null},)"
        R"({"name":"mail.example","addresses":["10.0.0.1"],"cname":null,"ttl_us":60000000,"resolver":null},)"
        R"({"name":"api.example","addresses":["10.0.0.1"],"cname":null,"ttl_us":60000000,"resolver":null}],)"
        R"("implicit_lan":false,"gateway":{"enabled":false,"sources":[],"hosts":["alpha"],"ports":[80,8080],)"
        R"("schemes":["HTTP","http"],"allowed_cidrs":[],"denied_cidrs":[],"max_response_bytes":9,"timeout_us":30000000},)"
        R"("listeners":[{"node":"gw","address":"10.0.0.1","port":80,"protocol":"tcp","process":null,"service":"mail"},)"
        R"({"node":"gw","address":"10.0.0.1","port":443,"protocol":"tcp","process":null,"service":"mail"},)"
        R"({"node":"gw","address":"10.0.0.1","port":8080,"protocol":"tcp","process":null,"service":"api"}],)"
        R"("allow_local":false,"allow_internet":true,"denied_pairs":[["solo","gw"]]})");
    // Construction must not draw random numbers or use up trace ids: the generator still holds the
    // seed, and the first recorded event will get number 1.
    EXPECT_EQ(network->rng, 77u);
    EXPECT_EQ(network->next_id, 1u);
    EXPECT_TRUE(network->traces.empty());
}

TEST(Construction, RefusesFaultyConfigurations)
{
    struct Case {
        const char* name;
        const char* definition;
        const char* error;
    };
    static constexpr Case cases[] = {
        { "service on no node", R"({"services":[{"id":"s","kind":"k","node":"x"}],"network":{"links":[{"from":"q","to":"q"}]}})", "unknown node: x" },
        { "service node without address", R"({"network":{"nodes":[]},"computers":[{"id":"c","profile":"p","address":"","user":"u"}],"services":[{"id":"s","kind":"k","node":"c"}]})", "invalid network configuration: invalid address " },
        { "two services on one port", R"({"network":{"nodes":[{"id":"n","address":"10.0.0.1"}]},"services":[{"id":"s","kind":"k","node":"n","tls":false},{"id":"t","kind":"k","node":"n","tls":false}]})", "connection refused: address already in use" },
        { "duplicate node", R"({"network":{"nodes":[{"id":"n","address":"10.0.0.1"},{"id":"n","address":"10.0.0.2"}]}})", "invalid network configuration: duplicate node n" },
        { "host zone", R"({"network":{"nodes":[{"id":"n","address":"10.0.0.1","zone":"host"}]}})", "invalid network configuration: host nodes are adapters, not synthetic nodes" },
        { "no address", R"({"network":{"nodes":[{"id":"n","address":"web"}]}})", "invalid network configuration: invalid address web" },
        { "loopback", R"({"network":{"nodes":[{"id":"n","address":"127.0.0.2"}]}})", "invalid network configuration: reserved or duplicate address 127.0.0.2" },
        { "unspecified", R"({"network":{"nodes":[{"id":"n","address":"::"}]}})", "invalid network configuration: reserved or duplicate address ::" },
        { "two spellings", R"({"network":{"nodes":[{"id":"n","address":"fd00::1"},{"id":"m","address":"FD00:0:0::1"}]}})", "invalid network configuration: reserved or duplicate address FD00:0:0::1" },
        { "loss too high", R"({"network":{"nodes":[{"id":"n","address":"10.0.0.1"}],"links":[{"from":"n","to":"n","loss_per_million":1000001}]}})", "invalid network configuration: invalid link" },
        { "link without nodes", R"({"network":{"links":[{"from":"n","to":"n"}]}})", "invalid network configuration: invalid link" },
        { "route via a block", R"({"network":{"nodes":[{"id":"n","address":"10.0.0.1"}],"routes":[{"from":"n","to":"10.0.0.0/8"}]}})", "invalid network configuration: route references unknown node" },
        { "allowed block without prefix", R"({"network":{"gateway":{"allowed_cidrs":["10.0.0.0"]}}})", "invalid network configuration: CIDR expected: 10.0.0.0" },
        { "denied block too long", R"({"network":{"gateway":{"denied_cidrs":["10.0.0.0/33"]}}})", "invalid network configuration: 10.0.0.0/33" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(Network::with_seed(world(c.definition), 1)), c.error);
    }
    EXPECT_EQ(outcome(Network::with_seed(world(R"({"network":{"nodes":[{"id":"n","address":"10.0.0.1"},{"id":"m","address":"::ffff:10.0.0.1"}],
        "links":[{"from":"n","to":"m","loss_per_million":1000000}],"routes":[{"from":"n","to":"10.0.0.0/8","via":"m"},{"from":"n","to":"nowhere","via":"m"}]}})"), 1)), "ok");
}

TEST(Construction, RestoredNetworksAreChecked)
{
    NetworkConfig config;
    config.nodes = { node("a", "10.0.0.1"), node("b", "10.0.0.2") };
    Network good = build(config);
    // The map key and the id inside the connection must agree, as they do here with 4; the last
    // case breaks this with id 7 under key 9.
    good.connections[4] = Connection { .id = 4, .source = "a", .destination = "b" };
    EXPECT_EQ(outcome(good.check_restored()), "ok");

    struct Case {
        const char* name;
        void (*spoil)(Network&);
        const char* error;
    };
    // These write straight to the fields and so bypass the checks made while building, which
    // leaves check_restored to find the fault itself.
    static constexpr Case cases[] = {
        { "unknown link end", [](Network& n) { n.config.links.push_back(make_link("a", "x")); }, "invalid network configuration: invalid link" },
        { "loss out of range", [](Network& n) { n.config.links.push_back(make_link("a", "b", 0, 2000000)); }, "invalid network configuration: invalid link" },
        { "bad address", [](Network& n) { n.config.nodes[1].addresses = { "10.0.0.1" }; }, "invalid network configuration: reserved or duplicate address 10.0.0.1" },
        { "unknown resolver", [](Network& n) { n.config.nodes[0].resolver = "x"; }, "invalid network configuration: resolver x of a is no node" },
        { "listener on no node", [](Network& n) { n.config.listeners.push_back(Listener { "x", "::", 1 }); }, "unknown node: x" },
        { "connection under another key", [](Network& n) { n.connections[9] = Connection { .id = 7 }; }, "invalid network configuration: connection 7 stored under key 9" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Damage goes into a copy, so one case cannot cause or hide the error of the next.
        Network network = good;
        c.spoil(network);
        auto error = network.check_restored();
        EXPECT_EQ(outcome(error), c.error);
        // The variable holds the whole result, which is true on success, so its error may be read
        // only in the failed state. Unknown nodes and invalid settings share the code network.
        if (!error) {
            EXPECT_EQ(to_sim_error(error.error()).code, "network");
        }
    }
}

} // namespace
