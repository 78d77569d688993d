/*
 * Looks up host names from a node and checks the addresses, the error text, the trace entry, the
 * cache entry and the simulated time at which the answer is ready. Small builders make the DNS
 * records and a two-node network, and each lookup goes through resolve with an explicit start time
 * in microseconds. State stays in the network between calls: answers land in cache, events in
 * traces and the finish time in dns_ready_at. Tests that make several lookups on one network
 * therefore depend on their order, and clear the cache where they need a fresh answer.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "hv/protocol/address_text.hpp"

namespace {

using namespace hv::network;
using namespace hv::network::testing;

// The address list stays empty, because following the alias is what has to supply the addresses.
DnsRecord alias(std::string name, std::string target, std::uint64_t ttl = default_dns_ttl_us)
{
    return DnsRecord { std::move(name), {}, std::move(target), ttl, std::nullopt };
}

DnsRecord answer(std::string name, std::vector<std::string> addresses, std::uint64_t ttl = default_dns_ttl_us)
{
    return DnsRecord { std::move(name), std::move(addresses), std::nullopt, ttl, std::nullopt };
}

// A chain of `aliases` alias records from a0 ending in an address record.
std::vector<DnsRecord> chain(int aliases)
{
    std::vector<DnsRecord> records;
    // With aliases = 2 this makes a0 to a1 and a1 to a2, and the line after the loop gives a2 the
    // address. With 0 the loop is skipped and a0 itself holds the address.
    for (int i = 0; i < aliases; ++i)
        records.push_back(alias("a" + std::to_string(i), "a" + std::to_string(i + 1)));
    records.push_back(answer("a" + std::to_string(aliases), { "10.0.0.2" }));
    return records;
}

// Neither the nodes nor the records made by alias and answer name a resolver, so lookups here
// finish at their start time. R is there to ask as a second node.
Network lan(std::vector<DnsRecord> records)
{
    NetworkConfig config;
    config.nodes = { node("A", "10.0.0.1"), node("R", "10.0.0.9") };
    config.links = { make_link("A", "R", 100) };
    config.dns = std::move(records);
    return build(config);
}

TEST(Resolve, WalksRecordsAndAliases)
{
    struct Case {
        const char* name;
        std::vector<DnsRecord> records;
        const char* host;
        const char* result; // addresses joined, or the error
    };
    // The depth limit lies between the two chain rows: 31 aliases resolve and 32 fail. Names are
    // compared without regard to case or trailing dots, which is why "WEB.." finds "Web." and "a."
    // is an alias to itself. One bad address spoils the whole record, even beside a good one.
    const Case cases[] = {
        { "address record", { answer("web", { "10.0.0.2", "10.0.0.3" }) }, "web", "10.0.0.2,10.0.0.3" },
        { "name normalised", { answer("Web.", { "10.0.0.2" }) }, "WEB..", "10.0.0.2" },
        { "31 aliases resolve", chain(31), "a0", "10.0.0.2" },
        { "32 aliases are too deep", chain(32), "a0", "DNS resolution failed: CNAME depth exceeded" },
        { "cycle", { alias("a", "b"), alias("b", "a") }, "a", "DNS resolution failed: CNAME cycle" },
        { "self alias", { alias("a", "a.") }, "a", "DNS resolution failed: CNAME cycle" },
        { "alias to nothing", { alias("a", "B") }, "a", "DNS resolution failed: b" },
        { "no records at all", {}, "web", "DNS resolution failed: web" },
        { "record with a text that is no address", { alias("a", "w"), answer("w", { "10.0.0.2", "web" }) }, "a", "DNS resolution failed: invalid record w" },
        { "record without addresses", { answer("w", {}) }, "w", "DNS resolution failed: invalid record w" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new network for each row keeps cached answers and traces of earlier rows out of the
        // count below.
        Network network = lan(c.records);
        auto result = network.resolve("A", c.host, 500);
        std::string got;
        if (result) {
            for (auto& a : *result)
                got += (got.empty() ? "" : ",") + a;
        } else {
            got = result.error().display();
        }
        EXPECT_EQ(got, c.result);
        // A lookup leaves one trace entry however many aliases it follows, and also when it fails.
        ASSERT_EQ(network.traces.size(), 1u);
        auto& entry = network.traces[0];
        EXPECT_EQ(entry.kind, result ? "dns" : "dns_error");
        // A successful lookup is traced under the normalised name, a failed one under the name
        // exactly as the caller wrote it.
        EXPECT_EQ(entry.destination, result ? hv::protocol::domain_form(c.host) : std::string(c.host));
        EXPECT_EQ(entry.detail, result ? got : result.error().display());
    }
}

// Addresses and localhost need no records, so lan gets an empty list. An address still comes back
// in its standard spelling: FD00:0::1 becomes fd00::1.
TEST(Resolve, LiteralsAndLocalhostAnswerAtOnceUntraced)
{
    struct Case {
        const char* host;
        const char* address;
    };
    static constexpr Case cases[] = {
        { "10.0.0.7", "10.0.0.7" },
        { "FD00:0::1", "fd00::1" },
        { "localhost", "127.0.0.1" },
        { "LOCALHOST.", "127.0.0.1" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.host);
        Network network = lan({});
        // A leftover value from an earlier lookup; the check for 700 below proves that it is
        // replaced even when nothing is looked up.
        network.dns_ready_at = 3;
        auto result = network.resolve("A", c.host, 700);
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, std::vector<std::string> { c.address });
        EXPECT_TRUE(network.traces.empty());
        EXPECT_TRUE(network.cache.empty());
        EXPECT_EQ(network.dns_ready_at, 700u);
    }
    Network network = lan({});
    // Node ids are case-sensitive, unlike host names: "a" is unknown although A exists. The error
    // is about the node and not about the missing record for web.
    EXPECT_EQ(outcome(network.resolve("a", "web", 0)), "unknown node: a");
}

// The lifetimes along the chain are 300, 60 and 900, so the answer asked for at 1000 expires at
// 1000 + 60 = 1060.
TEST(Resolve, CachesForTheShortestLifetimeOfTheChain)
{
    Network network = lan({ alias("a", "b", 300), alias("b", "c", 60), answer("c", { "10.0.0.2" }, 900) });
    ASSERT_TRUE(network.resolve("A", "a", 1000));
    // The cache key is the node id, a zero byte and the normalised name. The length 3 keeps the
    // zero byte from ending the string.
    auto& entry = network.cache.at(std::string("A\0a", 3));
    EXPECT_EQ(entry.expires, 1060u);

    // One microsecond before expiry, and spelled differently, yet it hits the same entry because
    // the key holds the normalised name.
    ASSERT_TRUE(network.resolve("A", "A.", 1059));
    EXPECT_EQ(network.traces.back().kind, "dns_cache");
    EXPECT_EQ(network.traces.back().tick, 1059u);
    EXPECT_EQ(network.traces.back().destination, "a");

    ASSERT_TRUE(network.resolve("R", "a", 1059));
    EXPECT_EQ(network.traces.back().kind, "dns") << "answers are never shared between nodes";

    ASSERT_TRUE(network.resolve("A", "a", 1060));
    EXPECT_EQ(network.traces.back().kind, "dns") << "stale at exactly its expiry";

    // With lifetime 0 the entry expires at 5, the very time of the second lookup, so that lookup
    // counts as fresh again.
    Network zero = lan({ answer("w", { "10.0.0.2" }, 0) });
    ASSERT_TRUE(zero.resolve("A", "w", 5));
    ASSERT_TRUE(zero.resolve("A", "w", 5));
    EXPECT_EQ(kinds(zero), (std::vector<std::string> { "dns", "dns" }));
}

// Asking a resolver costs the trip there and back over the links. The latencies 100 and 7 differ
// so that the finish time shows which resolver was asked.
TEST(Resolve, ResolverExchangesCostTransfers)
{
    NetworkConfig config;
    config.nodes = { node("A", "10.0.0.1"), node("R", "10.0.0.9"), node("S", "10.0.0.8"), node("N", "") };
    // Leaves N with no address at all, as the last step needs.
    config.nodes[3].addresses.clear();
    config.links = { make_link("A", "R", 100), make_link("A", "S", 7) };
    config.dns = { DnsRecord { "w", { "10.0.0.5" }, std::nullopt, 10, "S" }, answer("w", { "10.0.0.2" }) };
    Network network = build(config);
    network.config.nodes[0].resolver = "R";

    // A's own resolver answers; the record held by S is invisible to it.
    auto result = network.resolve("A", "w", 1000);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->front(), "10.0.0.2");
    // 1000 + 100 to R + 100 back.
    EXPECT_EQ(network.dns_ready_at, 1200u);
    EXPECT_EQ(network.traces.back().tick, 1200u);

    // Without its own resolver, A sees S's record and pays the exchange with S.
    network.config.nodes[0].resolver.reset();
    // Otherwise the answer cached by the first lookup could be returned, and no exchange would
    // take place.
    network.cache.clear();
    result = network.resolve("A", "w", 2000);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->front(), "10.0.0.5");
    EXPECT_EQ(network.dns_ready_at, 2014u);
    // The lifetime of 10 starts when the answer arrives, at 2000 + 7 + 7 = 2014, and not when the
    // question was asked.
    EXPECT_EQ(network.cache.begin()->second.expires, 2024u);

    // A resolver without an address.
    network.config.dns[0].resolver = "N";
    network.cache.clear();
    EXPECT_EQ(outcome(network.resolve("A", "w", 3000)), "DNS resolution failed: resolver has no address");
}

} // namespace
