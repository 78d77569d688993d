/*
 * Exercises the runtime's event log: numbering and ticks, the copying of network traces into
 * events, the cleanup of a process's listeners, and the sharing of state between runtime copies.
 * Network activity is first kept as traces in the network's state and then appears in the log as
 * events whose kind starts with "network.". The tests cause activity with direct events or an HTTP
 * request and compare the two lists. Sizes and indexes are taken before the next call, because
 * later calls append to the same logs.
 */
#include <gtest/gtest.h>

#include "hv/json/codec.hpp"
#include "hv/kernel/runtime.hpp"
#include "world_fixture.hpp"

namespace hv::kernel {
namespace {

using protocol::HttpRequest;
using testing::build;
using testing::event_kinds;
using testing::World;

// The service "site" answers under the host name site.test, which the requests below use.
protocol::WorldDefinition small_world()
{
    return World().computer("ws").node("web").link("ws", "web", 10).service("site", "echo", "web").definition;
}

TEST(EventLog, SequencesAndTicks)
{
    // The sequence counts events while the tick follows the clock: two events with an advance of 7
    // between them are numbered 0 and 1 at ticks 0 and 7.
    auto runtime = build(small_world());
    runtime.event("agent.note", std::nullopt, "agent", json::Value(1));
    ASSERT_TRUE(runtime.advance(7));
    runtime.event("agent.note", "ws", std::nullopt, json::Value());
    const auto& events = runtime.state().events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (protocol::EventRecord { 0, 0, "agent.note", std::nullopt, "agent", json::Value(1) }));
    EXPECT_EQ(events[1], (protocol::EventRecord { 1, 7, "agent.note", "ws", std::nullopt, json::Value() }));
    // An absent actor is written as null instead of being left out, so the record has the same
    // members whether or not they are set.
    EXPECT_EQ(json::to_text(events[1]), R"({"sequence":1,"tick":7,"kind":"agent.note","machine":"ws","actor":null,"data":null})");
}

TEST(EventLog, CaptureNetworkEvents)
{
    auto runtime = build(small_world());
    // There are no traces yet, so index 0 is already the end and nothing is copied. The return
    // value is the number of entries copied.
    EXPECT_EQ(runtime.capture_network_events(0, "agent"), 0u);
    ASSERT_TRUE(runtime.http("ws", "agent", HttpRequest::get("http://site.test/")));
    std::size_t logged = runtime.state().events.size();
    std::size_t traced = runtime.state().network->traces.size();
    // The request has logged its own traces by now. Starting at the end of the trace list must
    // therefore add no event.
    EXPECT_EQ(runtime.capture_network_events(traced, "agent"), 0u);
    EXPECT_EQ(runtime.state().events.size(), logged);

    // Entries from an index on, again, as they are.
    EXPECT_EQ(runtime.capture_network_events(traced - 1, std::nullopt), 1u);
    const auto& copied = runtime.state().events.back();
    const auto& entry = runtime.state().network->traces.back();
    // The event kind is the trace kind with a prefix, and the trace's source becomes the machine.
    // The actor comes from the call, so it is empty here although the request was made by "agent".
    EXPECT_EQ(copied.kind, "network." + entry.kind);
    EXPECT_EQ(copied.machine, entry.source);
    EXPECT_EQ(copied.actor, std::nullopt);
    EXPECT_EQ(copied.data, json::to_value(entry));
}

TEST(EventLog, CloseProcessNetwork)
{
    // The computer "ws" sits on a node with another name, so the logged machine shows that the
    // node is used: "lan".
    auto runtime = build(World().computer("ws", "lan").computer("web").service("site", "echo", "web").definition);
    // A computer sits on its own node, or on the one named like it; an unknown
    // machine name is taken as the node.
    runtime.close_process_network("ws", 41);
    // Processes 41 and 42 own no listener, yet each call still logs its cleanup.
    runtime.close_process_network("elsewhere", 42);
    // The process id is copied out first, because closing the process removes the listener it is
    // read from.
    auto site = *runtime.state().network->config.listeners.front().process;
    runtime.close_process_network("web", site);
    EXPECT_EQ(event_kinds(runtime), (std::vector<std::string> { "network.process_cleanup", "network.process_cleanup", "network.process_cleanup" }));
    std::vector<std::string> nodes;
    for (const auto& event : runtime.state().events) {
        EXPECT_EQ(event.actor, std::nullopt);
        nodes.push_back(*event.machine);
    }
    EXPECT_EQ(nodes, (std::vector<std::string> { "lan", "elsewhere", "web" }));
    EXPECT_TRUE(runtime.state().network->config.listeners.empty());
}

// A copy of the runtime (what a snapshot or fork takes) shares the state; reading
// never copies it, and what one side appends afterwards the other never sees.
TEST(EventLog, CopiesShareUntilChanged)
{
    auto runtime = build(small_world());
    ASSERT_TRUE(runtime.http("ws", "agent", HttpRequest::get("http://site.test/")));
    Runtime held = runtime;
    // Comparing addresses, not values, proves that both runtimes hold the very same state object.
    EXPECT_EQ(&held.state(), &runtime.state());
    (void)runtime.pending();
    (void)runtime.computer("ws");
    // No node was given for "ws", so its own name serves as the node.
    EXPECT_EQ(runtime.node_of("ws"), "ws");
    EXPECT_EQ(&held.state(), &runtime.state());

    // These copies mark the logs as they were at the split. They are what the held side is
    // compared with after the other side has moved on.
    auto events = held.state().events;
    auto traces = held.state().network->traces;
    ASSERT_TRUE(runtime.http("ws", "agent", HttpRequest::get("http://site.test/again")));
    EXPECT_NE(&held.state(), &runtime.state());
    // Only the changed side gets new storage; the held logs still share theirs with the copies
    // taken before.
    EXPECT_TRUE(held.state().events.shares_with(events));
    EXPECT_TRUE(held.state().network->traces.shares_with(traces));
    // The repeated request logs as many entries as the first, only with a cached name lookup in
    // place of a fresh one.
    EXPECT_EQ(runtime.state().events.size(), 2 * events.size());
    EXPECT_EQ(runtime.state().network->traces.size(), 2 * traces.size());

    // The held copy goes on by itself.
    held.event("agent.note", std::nullopt, std::nullopt, json::Value());
    EXPECT_EQ(held.state().events.size(), events.size() + 1);
    // If the first request logged five events, index 5 is the note in the held copy and the cached
    // lookup in the other. Each side filled the same position without touching the other's.
    EXPECT_EQ(runtime.state().events[events.size()].kind, "network.dns_cache");
}

} // namespace
} // namespace hv::kernel
