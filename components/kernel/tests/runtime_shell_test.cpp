#include <gtest/gtest.h>

#include "hv/json/codec.hpp"
#include "hv/kernel/runtime_shell.hpp"
#include "hv/shell/shell.hpp"
#include "world_fixture.hpp"

namespace hv::kernel {
namespace {

using protocol::HttpRequest;
using testing::build;
using testing::event_kinds;
using testing::World;

// Two workstations near the web node and an island no link reaches; "local" is
// placed on the first workstation itself.
protocol::WorldDefinition shell_world()
{
    return World()
        .computer("ws")
        .computer("ws2")
        .node("web")
        .node("island")
        .link("ws", "web", 100)
        .link("ws2", "web", 50)
        .service("site", "echo", "web")
        .service("local", "echo", "ws", 8080)
        .service("lonely", "echo", "island")
        .definition;
}

// Runs a command line on a copy of the computer through the kernel's shell host and
// puts the computer back, as the kernel's command operations do.
computer::CommandResult run(Runtime& runtime, std::string_view line, const std::string& machine = "ws")
{
    computer::Computer copy = *HV_MUST(runtime.computer(machine));
    RuntimeShell host(runtime, machine, "agent");
    auto result = shell::execute_with_input(copy, line, runtime.tick(), host, 0, std::nullopt);
    *HV_MUST(runtime.computer_mut(machine)) = std::move(copy);
    return result;
}

TEST(RuntimeShell, CurlThroughTheWorld)
{
    auto runtime = build(shell_world());
    auto result = run(runtime, "curl http://site.test/hi");
    EXPECT_EQ(result.stdout_text, "GET http://site.test/hi");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(runtime.tick(), 200u);
    for (const auto& event : runtime.state().events) {
        if (event.kind == "http.submitted" || event.kind == "http.completed") {
            EXPECT_EQ(event.machine, "ws");
            EXPECT_EQ(event.actor, "agent");
        }
    }

    auto unreachable = run(runtime, "curl http://lonely.test/");
    EXPECT_EQ(unreachable.exit_code, 1);
    EXPECT_NE(unreachable.stderr_text.find("unreachable: unreachable: ws -> island"), std::string::npos) << unreachable.stderr_text;
}

// A failed exchange reaches the shell as "{code}: {message}" from `http` and as the
// pair from `http_exchange`; the code is the network failure's own.
TEST(RuntimeShell, HttpFailures)
{
    struct Case {
        const char* url;
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        { "http://lonely.test/", "unreachable", "unreachable: ws -> island" },
        { "http://nowhere.test/", "dns", "DNS resolution failed: nowhere.test" },
        { "http://site.test/broken", "unavailable", "echo broken" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto runtime = build(shell_world());
        RuntimeShell host(runtime, "ws", "agent");
        auto text = host.http(HttpRequest::get(c.url));
        ASSERT_FALSE(text);
        EXPECT_EQ(text.error(), std::string(c.code) + ": " + c.message);
        auto pair = host.http_exchange(HttpRequest::get(c.url));
        ASSERT_FALSE(pair);
        EXPECT_EQ(pair.error(), protocol::SimError::make(c.code, c.message));
    }
}

TEST(RuntimeShell, ServiceStart)
{
    auto runtime = build(shell_world());
    auto restarted = run(runtime, "service local restart");
    EXPECT_EQ(restarted.stdout_text, "Started local\n") << restarted.stderr_text;
    // The old service process's clean-up, the start, then the shell process's own end.
    ASSERT_EQ(event_kinds(runtime), (std::vector<std::string> { "network.process_cleanup", "service.started", "network.process_cleanup" }));
    const auto& started = runtime.state().events[1];
    EXPECT_EQ(started.machine, "ws");
    EXPECT_EQ(started.actor, "agent");
    auto pid = started.data.find("pid")->as_unsigned();
    EXPECT_EQ(started.data, *json::parse(R"({"pid":)" + std::to_string(pid) + R"(,"service":"local"})"));
    EXPECT_EQ(runtime.state().events[0].actor, std::nullopt);

    // The new process owns the listener in the network and on the computer.
    for (const auto& listener : runtime.state().network->config.listeners) {
        if (listener.service == "local") {
            EXPECT_EQ(listener.process, pid);
        }
    }
    EXPECT_TRUE(HV_MUST(runtime.computer("ws"))->processes.find(pid)->listeners.contains("ws:8080"));
    // And the service answers again.
    EXPECT_EQ(run(runtime, "curl http://local.test:8080/").stdout_text, "GET http://local.test:8080/");

    RuntimeShell host(runtime, "ws", "agent");
    EXPECT_EQ(host.start_service("local", pid), "ws:8080");
    EXPECT_EQ(host.start_service("site", pid), std::unexpected(std::string("service site is not placed on ws")));
    EXPECT_EQ(host.start_service("ghost", pid), std::unexpected(std::string("service ghost is not placed on ws")));
}

TEST(RuntimeShell, TimePassesOnlyWhenAsked)
{
    auto runtime = build(shell_world());
    auto slept = run(runtime, "sleep 2");
    EXPECT_EQ(slept.exit_code, 0) << slept.stderr_text;
    EXPECT_EQ(runtime.tick(), 2000000u);

    RuntimeShell host(runtime, "ws", "agent");
    auto before = host.now_tick();
    ASSERT_TRUE(before);
    EXPECT_EQ(host.advance(1234), *before + 1234);
    EXPECT_EQ(host.now_tick(), *before + 1234);
    EXPECT_EQ(host.advance(std::numeric_limits<std::uint64_t>::max()),
        std::unexpected(std::string("determinism: logical clock overflow")));
    EXPECT_EQ(host.now_tick(), *before + 1234);
}

TEST(RuntimeShell, EntropyStreamsAreIndependent)
{
    auto alone = build(shell_world());
    auto together = build(shell_world());
    RuntimeShell alone_ws(alone, "ws", "agent");
    RuntimeShell ws(together, "ws", "agent");
    RuntimeShell ws2(together, "ws2", "agent");
    auto streams = determinism::Determinism::with_seed(7);
    for (int i = 0; i < 3; ++i) {
        std::uint64_t expected = streams.next_u64("computer/ws/entropy");
        EXPECT_EQ(alone_ws.entropy(), expected);
        EXPECT_EQ(ws2.entropy(), streams.next_u64("computer/ws2/entropy"));
        EXPECT_EQ(ws.entropy(), expected);
    }
}

TEST(RuntimeShell, NameResolutionAndProbesAreLogged)
{
    auto runtime = build(shell_world());
    RuntimeShell host(runtime, "ws", "agent");
    EXPECT_EQ(host.resolve_name("site.test"), "10.0.0.3");
    EXPECT_EQ(host.resolve_name("nowhere.test").error(), protocol::SimError::make("dns", "DNS resolution failed: nowhere.test"));
    EXPECT_EQ(host.probe_tcp("site.test", 80), "10.0.0.3");
    EXPECT_EQ(host.probe_tcp("site.test", 9).error(), protocol::SimError::make("connection_refused", "connection refused: 10.0.0.3:9"));
    EXPECT_EQ(event_kinds(runtime),
        (std::vector<std::string> { "network.dns", "network.dns_error", "network.dns_cache", "network.tcp_probe", "network.dns_cache" }));
    for (const auto& event : runtime.state().events) {
        EXPECT_EQ(event.actor, "agent");
        EXPECT_EQ(event.machine, "ws");
    }
    EXPECT_EQ(runtime.tick(), 0u);
}

// The command's curl moves the world's clock past the command's own start tick; the
// nested run starts its sleeper from the world's tick, so its deadline never lies
// behind the clock (an overdue one would still wake at the next advance, see
// Scheduler.OverdueSleeperWakesNow), and it wakes when the world reaches it.
TEST(RuntimeShell, SleeperAfterTheClockMoved)
{
    auto runtime = build(shell_world());
    auto result = run(runtime, "curl -s http://site.test/ > /dev/null; bash -c 'sleep 0.000001 &'");
    EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
    EXPECT_EQ(runtime.tick(), 200u);
    auto deadline = HV_MUST(runtime.computer("ws"))->processes.next_deadline();
    ASSERT_TRUE(deadline);
    EXPECT_EQ(*deadline, 201u);
    EXPECT_TRUE(runtime.advance(1));
    EXPECT_EQ(HV_MUST(runtime.computer("ws"))->processes.next_deadline(), std::nullopt);
    EXPECT_TRUE(runtime.http("ws", "agent", HttpRequest::get("http://site.test/")));
}

} // namespace
} // namespace hv::kernel
