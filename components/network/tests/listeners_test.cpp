/*
 * Covers the listener table of a network and what depends on it. listen adds an entry after
 * checking its owner and conflicts, listener looks one up, start_service_listener opens or hands
 * over entries for a service, and probe_tcp needs a matching entry to succeed. close_process and
 * advance work on state shared with them: listeners, connections, pending data, the cache and the
 * traces.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "hv/protocol/service_definition.hpp"

namespace {

using namespace hv::network;
using namespace hv::network::testing;

Network two_nodes()
{
    NetworkConfig config;
    config.nodes = { node("A", "10.0.0.4"), node("B", "10.0.0.5"), node("V6", "FD00::1") };
    // No links are configured; with implicit_lan set, A can still reach B in the probe test.
    config.implicit_lan = true;
    config.dns = { DnsRecord { "b", { "10.0.0.5" } } };
    return build(config);
}

// Leaves process and service empty, so the entry belongs to neither; the last parameter allows UDP
// listeners too.
Listener tcp(std::string node, std::string address, std::uint16_t port, Transport protocol = Transport::Tcp)
{
    return Listener { std::move(node), std::move(address), port, protocol, std::nullopt, std::nullopt };
}

TEST(Listeners, RegistrationChecksOwnerAndConflicts)
{
    struct Case {
        const char* name;
        std::vector<Listener> first;
        Listener next;
        const char* result;
    };
    const Case cases[] = {
        { "address of another node", {}, tcp("A", "10.0.0.5", 80), "network policy denied: listener address not owned by node" },
        { "loopback is the node's own", {}, tcp("A", "127.0.0.1", 80), "ok" },
        { "unknown node", {}, tcp("X", "0.0.0.0", 80), "unknown node: X" },
        { "no address", {}, tcp("A", "web", 80), "invalid network configuration: web" },
        { "nobody's address", {}, tcp("A", "10.9.9.9", 80), "unreachable: 10.9.9.9" },
        { "wildcard after address", { tcp("B", "10.0.0.5", 80) }, tcp("B", "0.0.0.0", 80), "connection refused: address already in use" },
        { "address after wildcard", { tcp("B", "::", 80) }, tcp("B", "10.0.0.5", 80), "connection refused: address already in use" },
        { "other protocol", { tcp("B", "10.0.0.5", 80) }, tcp("B", "10.0.0.5", 80, Transport::Udp), "ok" },
        { "other node", { tcp("B", "0.0.0.0", 80) }, tcp("A", "0.0.0.0", 80), "ok" },
        { "two spellings of one address", { tcp("V6", "FD00::1", 80) }, tcp("V6", "fd00:0::1", 80), "connection refused: address already in use" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Network network = two_nodes();
        for (auto& l : c.first)
            ASSERT_TRUE(network.listen(l));
        std::size_t before = network.config.listeners.size();
        auto result = network.listen(c.next);
        EXPECT_EQ(outcome(result), c.result);
        // A refused listener must not be added to the table.
        EXPECT_EQ(network.config.listeners.size(), before + (result ? 1 : 0));
    }
}

TEST(Listeners, LookupMatchesWildcardsAndParsedAddresses)
{
    Network network = two_nodes();
    ASSERT_TRUE(network.listen(tcp("A", "::", 8080)));
    ASSERT_TRUE(network.listen(tcp("V6", "FD00::1", 80)));
    EXPECT_EQ(outcome(network.listener("A", "10.0.0.4", 8080, Transport::Tcp)), "ok");
    EXPECT_EQ(outcome(network.listener("A", "10.0.0.4", 8080, Transport::Udp)), "connection refused: 10.0.0.4:8080");
    EXPECT_EQ(outcome(network.listener("V6", "fd00::1", 80, Transport::Tcp)), "ok");
}

TEST(Listeners, ServiceListenersChangeHands)
{
    hv::protocol::ServiceDefinition tls { .id = "web", .node = "B", .port = 8443, .tls = true };
    struct Case {
        const char* name;
        std::vector<Listener> existing;
        hv::protocol::ServiceDefinition service;
        const char* ports;
    };
    auto owned = tcp("B", "10.0.0.5", 443);
    owned.service = "web";
    // The last column lists port/process in table order, with - for no process. A listener on 443
    // of the node keeps the TLS port from being added, even the UDP one here. If the service
    // already owns a listener, that one is handed to process 7 and 8443 is not opened.
    const Case cases[] = {
        { "port and TLS port", {}, tls, "8443/7,443/7" },
        { "TLS on 443 once", {}, { .id = "web", .node = "B", .port = 443, .tls = true }, "443/7" },
        { "443 taken on the node", { tcp("B", "10.0.0.5", 443, Transport::Udp) }, tls, "443/-,8443/7" },
        { "existing listeners take the process", { owned }, tls, "443/7" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Network network = two_nodes();
        for (auto& l : c.existing)
            ASSERT_TRUE(network.listen(l));
        ASSERT_TRUE(network.start_service_listener(c.service, 7));
        std::string got;
        for (auto& l : network.config.listeners)
            got += (got.empty() ? "" : ",") + std::to_string(l.port) + "/" + (l.process ? std::to_string(*l.process) : "-");
        EXPECT_EQ(got, c.ports);
    }
    Network network = two_nodes();
    // With no listener of web on B there is nothing to hand over, so the call is refused.
    EXPECT_EQ(outcome(network.own_service_listener("web", "B", 3)), "connection refused: service listener web on B");
    EXPECT_EQ(outcome(network.start_service_listener({ .id = "x", .node = "Q" }, std::nullopt)), "unknown node: Q");
}

TEST(Listeners, CloseProcessAndAdvance)
{
    Network network = two_nodes();
    auto mine = tcp("A", "0.0.0.0", 80);
    mine.process = 5;
    ASSERT_TRUE(network.listen(mine));
    ASSERT_TRUE(network.listen(tcp("A", "0.0.0.0", 81)));
    network.connections[3] = Connection { .id = 3, .source = "A", .destination = "B", .source_process = 5, .incoming = { 1 } };
    network.connections[4] = Connection { .id = 4, .source = "B", .destination = "A", .source_process = 5 };
    // The flag picks the buffer: true appends to incoming, false to outgoing. Data for connection
    // 99, which does not exist, is dropped once due.
    network.pending_streams = {
        { 3, true, { 2, 3 }, 50 }, { 3, false, { 9 }, 150 }, { 3, true, { 4 }, 60 }, { 99, true, { 7 }, 10 },
    };
    network.cache["A\0x"] = CacheEntry { {}, 100 };
    network.cache[std::string("A\0y", 3)] = CacheEntry { {}, 101 };

    // A process is identified by node and number together. The listener on port 80 goes with
    // process 5, while the one on 81 has no process and stays.
    network.close_process("A", 5, 20);
    ASSERT_EQ(network.config.listeners.size(), 1u);
    EXPECT_EQ(network.config.listeners[0].port, 81);
    EXPECT_TRUE(network.connections[3].closed);
    EXPECT_FALSE(network.connections[4].closed) << "process 5 on B is another process";
    EXPECT_EQ(network.traces.back(), (NetworkTrace { 1, 20, "A", "A", "process_cleanup", "5" }));

    network.advance(200);
    // Time does not run backwards: current_time stays at 200 when a later call passes 100.
    network.advance(100);
    EXPECT_EQ(network.current_time, 200u);
    EXPECT_TRUE(network.pending_streams.empty());
    EXPECT_EQ(network.connections[3].incoming, (std::vector<std::uint8_t> { 1, 2, 3, 4 })) << "closed connections still receive";
    EXPECT_EQ(network.connections[3].outgoing, (std::vector<std::uint8_t> { 9 }));
    EXPECT_TRUE(network.cache.empty());

    Network later = two_nodes();
    later.pending_streams = { { 3, true, { 2 }, 50 }, { 3, false, { 9 }, 150 } };
    later.connections[3] = Connection { .id = 3 };
    // Data due at 50 is taken off the queue, and data due at 150 waits.
    later.advance(100);
    ASSERT_EQ(later.pending_streams.size(), 1u);
    EXPECT_EQ(later.pending_streams[0].ready_at, 150u);
}

TEST(Listeners, TcpProbe)
{
    Network network = two_nodes();
    EXPECT_EQ(outcome(network.probe_tcp("A", "b", 22, 10)), "connection refused: 10.0.0.5:22");
    // The refused probe leaves the dns entry but no tcp_probe entry, which appears once a listener
    // answers.
    EXPECT_EQ(kinds(network), (std::vector<std::string> { "dns" }));
    ASSERT_TRUE(network.listen(tcp("B", "10.0.0.5", 22)));
    auto probe = network.probe_tcp("A", "b", 22, 10);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->address, "10.0.0.5");
    EXPECT_EQ(network.traces.back(), (NetworkTrace { 3, 10, "A", "B", "tcp_probe", "10.0.0.5:22" }));
}

} // namespace
