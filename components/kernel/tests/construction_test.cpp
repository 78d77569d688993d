/*
 * Builds small worlds and checks what a new runtime holds before its clock moves, and which error
 * comes back when a definition is refused. A test describes a world with the World builder, turns
 * it into a runtime through build or Runtime::create, and reads the state at once. Two helpers
 * look at the same service from both sides, the process table of its machine and the listeners of
 * the network, so that port ownership can be compared between them. The tests share no runtime, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "hv/json/codec.hpp"
#include "hv/json/codec.hpp"
#include "hv/kernel/runtime.hpp"
#include "world_fixture.hpp"

namespace hv::kernel {
namespace {

using testing::build;
using testing::World;

// Matches on the command text "service <name>", so a change to how the runtime writes that command
// breaks this lookup. The pointer leads into the runtime's own process table, so use it before the
// runtime changes. Null means the machine runs no such process.
const computer::Process* service_process(const Runtime& runtime, const std::string& machine, const std::string& service)
{
    for (const auto& [pid, process] : *HV_MUST(runtime.computer(machine))->processes.processes) {
        if (process.command == "service " + service)
            return &process;
    }
    return nullptr;
}

// Keeps the order of the network configuration, so comparing the result also checks which port was
// added first. An empty optional marks a listener that no process owns.
std::vector<std::pair<std::uint16_t, std::optional<std::uint64_t>>> network_listeners(const Runtime& runtime, const std::string& service)
{
    std::vector<std::pair<std::uint16_t, std::optional<std::uint64_t>>> found;
    for (const auto& listener : runtime.state().network->config.listeners) {
        if (listener.service == service)
            found.emplace_back(listener.port, listener.process);
    }
    return found;
}

// A world with nothing in it is still valid: clock, queue and generation start at zero, and the
// definition equals the baseline.
TEST(Construction, EmptyWorld)
{
    auto runtime = build(World().definition);
    EXPECT_TRUE(runtime.state().computers.empty());
    EXPECT_TRUE(runtime.state().services.empty());
    EXPECT_TRUE(runtime.state().events.empty());
    EXPECT_TRUE(runtime.modules().empty());
    EXPECT_EQ(runtime.tick(), 0u);
    EXPECT_EQ(runtime.pending(), 0u);
    EXPECT_EQ(runtime.generation(), 0u);
    EXPECT_EQ(runtime.definition(), runtime.baseline());
}

// The service's process owns its own port and then 443 when it answers with TLS on
// another port, both in the process table and in the network.
TEST(Construction, ServiceProcessOwnsItsListeners)
{
    struct Case {
        const char* name;
        std::uint16_t port;
        bool tls;
        std::vector<std::uint16_t> ports;
    };
    // TLS on 8443 needs two listeners, 8443 and 443. TLS on 443 needs one, because the extra port
    // would be the same port again.
    const Case cases[] = {
        { "plain", 80, false, { 80 } },
        { "tls on 443", 443, true, { 443 } },
        { "tls on 8443", 8443, true, { 8443, 443 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The computer has no node of its own: it is found by its id.
        auto runtime = build(World().computer("web").service("site", "echo", "web", c.port, c.tls).definition);
        const auto* process = service_process(runtime, "web", "site");
        ASSERT_NE(process, nullptr);
        EXPECT_EQ(process->parent, 1u);
        EXPECT_EQ(process->owner, "ana");
        EXPECT_EQ(process->started, 0u);
        // The process keeps its listeners as a set of "node:port" texts, so order is lost here:
        // 8443 and 443 compare as web:443, web:8443.
        std::set<std::string> expected;
        for (auto port : c.ports)
            expected.insert("web:" + std::to_string(port));
        EXPECT_EQ(process->listeners, expected);
        // The network side does keep an order, the service's own port first and then 443, with the
        // same process id on both.
        std::vector<std::pair<std::uint16_t, std::optional<std::uint64_t>>> owned;
        for (auto port : c.ports)
            owned.emplace_back(port, process->pid);
        EXPECT_EQ(network_listeners(runtime, "site"), owned);
    }
}

TEST(Construction, ServiceWithoutComputerGetsAnInstanceButNoProcess)
{
    // The service sits on a bare node, which has no process table to hold a process. The computer
    // "ws" is there only so that service_process has a machine to search.
    auto runtime = build(World().computer("ws").node("cloud").service("site", "echo", "cloud").definition);
    ASSERT_TRUE(runtime.state().services.contains("site"));
    EXPECT_EQ(testing::service_state(runtime, "site"), *json::parse(R"({"served":0})"));
    EXPECT_EQ(service_process(runtime, "ws", "site"), nullptr);
    // The listener still opens, on port 80 as none was given, but has no owner.
    EXPECT_EQ(network_listeners(runtime, "site"), (std::vector<std::pair<std::uint16_t, std::optional<std::uint64_t>>> { { 80, std::nullopt } }));
}

TEST(Construction, SameSeedSameKernel)
{
    // One definition feeds all the builds below, so any difference between them comes from the
    // seed alone.
    auto definition = World().computer("ws").node("cloud").service("a", "echo", "cloud").service("b", "recorder", "cloud", 81).definition;
    auto first = build(definition);
    auto second = build(definition);
    EXPECT_EQ(first.state(), second.state());
    EXPECT_NE(first.state().services.at("a").seed, first.state().services.at("b").seed);

    // The last argument replaces the seed that build uses by default, which the draw from
    // with_seed(7) below shows to be 7.
    auto reseeded = build(definition, testing::test_registry(), 8);
    EXPECT_NE(reseeded.state().services.at("a").seed, first.state().services.at("a").seed);
    EXPECT_NE(reseeded.state().services.at("b").seed, first.state().services.at("b").seed);

    // An instance's seed is the first draw of its own stream.
    auto streams = determinism::Determinism::with_seed(7);
    // The stream is named after the service, so b's seed can be drawn here without drawing a's
    // first. Adding or reordering other services therefore leaves b's seed as it was.
    EXPECT_EQ(first.state().services.at("b").seed, streams.next_u64("service/b/initialize"));
    // One stream for each of the two services; nothing else drew a number during construction.
    EXPECT_EQ(first.state().determinism.streams.size(), 2u);
}

TEST(Construction, OneModuleEntryPerKind)
{
    // Two services share the kind "echo", so three services give two module entries.
    auto runtime = build(World().node("cloud").service("a", "echo", "cloud").service("b", "echo", "cloud", 81)
                             .service("c", "recorder", "cloud", 82).definition);
    EXPECT_EQ(runtime.modules(), (KeyedMap<std::string> { { "echo", "3" }, { "recorder", "2" } }));
}

TEST(Construction, Failures)
{
    // A null message means that only the code is compared.
    struct Case {
        const char* name;
        protocol::WorldDefinition definition;
        const char* code;
        const char* message;
    };
    // Most cases change one thing in a definition that would otherwise build, so the error can be
    // traced to that change.
    auto bad_id = World().definition;
    bad_id.id = "";
    // Both computers name the node "lan", and a node can belong to one computer at most.
    auto shared_node = World().computer("a", "lan").computer("b", "lan").definition;
    auto host_zone = World().node("adapter").definition;
    host_zone.network.nodes[0].zone = protocol::NetworkZone::Host;
    auto bad_file = World().computer("ws").definition;
    bad_file.computers[0].initial_binary_files["/tmp/x"] = "%%%";
    auto unknown_kind = World().node("cloud").service("a", "chess", "cloud").definition;
    auto refused_state = World().node("cloud").service("a", "echo", "cloud").definition;
    // The echo service itself turns this state down. Its own code and message must come out of
    // create unchanged.
    refused_state.services[0].initial_state = json::Value("refuse");

    const Case cases[] = {
        { "invalid definition", bad_id, "invalid", "world id is empty" },
        { "two computers on one node", shared_node, "invalid", "multiple computers own one node" },
        { "network", host_zone, "network", "invalid network configuration: host nodes are adapters, not synthetic nodes" },
        { "computer", bad_file, "invalid", nullptr },
        { "unknown service kind", unknown_kind, "unknown_service", nullptr },
        { "initialisation", refused_state, "invalid", "echo refuses its state" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls create directly because the failure itself is the result under test.
        auto runtime = Runtime::create(c.definition, 7, testing::test_registry());
        // Must stop the test on success, since error() may only be read from a failed result.
        ASSERT_FALSE(runtime);
        EXPECT_EQ(runtime.error().code, c.code);
        if (c.message) {
            EXPECT_EQ(runtime.error().message, c.message);
        }
    }
}

// The helper puts the given text under the code "determinism" and leaves the optional reason
// unset.
TEST(Construction, DeterminismError)
{
    auto error = determinism_error("id counter overflow");
    EXPECT_EQ(error, protocol::SimError::make("determinism", "id counter overflow"));
    EXPECT_FALSE(error.reason);
}

} // namespace
} // namespace hv::kernel
