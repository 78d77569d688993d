#include <gtest/gtest.h>

#include <limits>

#include "hv/json/codec.hpp"
#include "hv/kernel/runtime.hpp"
#include "hv/kernel/runtime_shell.hpp"
#include "world_fixture.hpp"

namespace hv::kernel {
namespace {

using protocol::HttpRequest;
using testing::build;
using testing::emit;
using testing::event_kinds;
using testing::service_state;
using testing::timer;
using testing::World;

constexpr std::uint64_t last_tick = std::numeric_limits<std::uint64_t>::max();

std::uint64_t callback_count(const Runtime& runtime)
{
    return service_state(runtime, "fx").find("callback_count")->as_unsigned();
}

std::uint64_t handled(const Runtime& runtime) { return service_state(runtime, "fx").find("handled")->as_unsigned(); }

// A computer hosting the effects service "fx".
protocol::WorldDefinition effects_world() { return World().computer("ws").link("ws", "ws", 0).service("fx", "effects", "ws").definition; }

TEST(Scheduler, PhaseOrderAtOneTick)
{
    auto runtime = build(World()
                             .computer("ws")
                             .computer("ws2")
                             .node("web")
                             .link("ws", "web", 5)
                             .link("ws2", "web", 5)
                             .service("site", "echo", "web")
                             .definition);
    // A reaches the site at 5 and its answer is due back at 10 ...
    ASSERT_EQ(runtime.submit_http("ws", "agent", HttpRequest::get("http://site.test/a")), "http:0");
    ASSERT_TRUE(runtime.advance(5));
    // ... where C (then B) arrive, scheduled after A's delivery.
    ASSERT_EQ(runtime.submit_http("ws2", "agent", HttpRequest::get("http://site.test/c")), "http:1");
    ASSERT_EQ(runtime.submit_http("ws", "agent", HttpRequest::get("http://site.test/b")), "http:2");
    std::size_t before = runtime.state().events.size();
    ASSERT_TRUE(runtime.advance(5));

    // Requests first, in scheduling order, then the delivery.
    EXPECT_EQ(event_kinds(runtime, before), (std::vector<std::string> { "network.http_response", "network.http_response", "http.completed" }));
    EXPECT_EQ(*runtime.state().events[before].data.find("destination"), json::Value("ws2"));
    EXPECT_EQ(*runtime.state().events[before + 1].data.find("destination"), json::Value("ws"));
    EXPECT_EQ(*runtime.state().events[before + 2].data.find("id"), json::Value("http:0"));
}

TEST(Scheduler, DueTaskBudget)
{
    for (std::uint64_t due : { Runtime::due_task_budget, Runtime::due_task_budget + 1 }) {
        SCOPED_TRACE(due);
        auto runtime = build(effects_world());
        ASSERT_TRUE(runtime.dispatch_effects("fx", "agent", std::vector<sdk::ServiceEffect>(due, timer(10, "t"))));
        ASSERT_EQ(runtime.pending(), due);
        Runtime before = runtime;
        auto advanced = runtime.advance(10);
        if (due == Runtime::due_task_budget) {
            ASSERT_TRUE(advanced);
            EXPECT_EQ(callback_count(runtime), due);
            EXPECT_EQ(runtime.tick(), 10u);
            EXPECT_EQ(runtime.pending(), 0u);
        } else {
            ASSERT_FALSE(advanced);
            EXPECT_EQ(advanced.error(), protocol::SimError::make("budget", "scheduler event budget exhausted"));
            EXPECT_EQ(&runtime.state(), &before.state()); // nothing ran, nothing was copied
        }
    }
}

// A chain of timers, each callback asking for the next: the pass budget ends the
// advance once 100,000 passes are done and work is still due by the target.
TEST(Scheduler, PassBudget)
{
    struct Case {
        const char* name;
        std::uint64_t delay;
        std::uint64_t ticks;
        bool succeeds;
        std::uint64_t clock;
    };
    const Case cases[] = {
        { "next work beyond the target", 1, 100000, true, 100000 },
        { "work due at the target", 1, 100001, false, 100000 },
        { "zero-delay chain", 0, 0, false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto runtime = build(effects_world(), testing::test_registry({}, { timer(c.delay, "again") }));
        ASSERT_TRUE(runtime.dispatch_effects("fx", "agent", { timer(c.delay, "again") }));
        auto advanced = runtime.advance(c.ticks);
        EXPECT_EQ(advanced.has_value(), c.succeeds);
        if (!c.succeeds) {
            EXPECT_EQ(advanced.error(), protocol::SimError::make("budget", "scheduler event budget exhausted; continuations remain"));
        }
        // The work of the passes made stays done.
        EXPECT_EQ(callback_count(runtime), Runtime::pass_budget);
        EXPECT_EQ(runtime.tick(), c.clock);
        EXPECT_EQ(runtime.pending(), 1u);
    }
}

// One exchange shares the pass budget across its steps, so a service that keeps
// itself busy cannot hold an exchange through a slow link for ever.
TEST(Scheduler, ExchangeCannotOutlastThePassBudget)
{
    auto definition = World().computer("ws").node("far").link("ws", "far", 1000000000).service("fx", "effects", "ws").service("site", "echo", "far").definition;
    auto runtime = build(definition, testing::test_registry({}, { timer(1, "again") }));
    ASSERT_TRUE(runtime.dispatch_effects("fx", "agent", { timer(1, "again") }));
    auto response = runtime.http("ws", "agent", HttpRequest::get("http://site.test/"));
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error(), protocol::SimError::make("budget", "scheduler event budget exhausted; continuations remain"));
    EXPECT_EQ(callback_count(runtime), Runtime::pass_budget);
    EXPECT_EQ(runtime.take_response("http:0"), std::optional<protocol::HttpResponse>()); // still on its way
}

TEST(Scheduler, EffectsPerCall)
{
    struct Case {
        const char* name;
        std::vector<sdk::ServiceEffect> effects;
        std::uint64_t latency;
        std::optional<protocol::SimError> error;
    };
    const Case cases[] = {
        { "1,024 effects", std::vector<sdk::ServiceEffect>(1024, emit("e")), 0, std::nullopt },
        { "1,025 effects", std::vector<sdk::ServiceEffect>(1025, emit("e")), 0, protocol::SimError::make("budget", "too many service effects") },
        { "timer at the last tick", { timer(last_tick, "late") }, 0, std::nullopt },
        { "timer past the last tick", { timer(last_tick, "late") }, 10, protocol::SimError::make("invalid", "timer overflow") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto definition = World().computer("ws").node("cloud").link("ws", "cloud", c.latency).service("fx", "effects", "cloud").definition;
        auto runtime = build(definition, testing::test_registry(c.effects));
        auto response = runtime.http("ws", "agent", HttpRequest::get("http://fx.test/"));
        auto emitted = std::ranges::count(event_kinds(runtime), std::string("service.emitted"));
        if (!c.error) {
            ASSERT_TRUE(response);
            EXPECT_EQ(handled(runtime), 1u);
            EXPECT_EQ(emitted, c.name[0] == '1' ? 1024 : 0);
        } else {
            // Nothing of the call survives.
            ASSERT_FALSE(response);
            EXPECT_EQ(response.error(), *c.error);
            EXPECT_EQ(handled(runtime), 0u);
            EXPECT_EQ(emitted, 0);
            EXPECT_EQ(runtime.pending(), 0u);
        }
    }
}

TEST(Scheduler, AdvanceByZero)
{
    auto runtime = build(effects_world());
    Runtime before = runtime;
    ASSERT_TRUE(runtime.advance(0));
    EXPECT_EQ(runtime.tick(), 0u);
    EXPECT_EQ(runtime.state(), before.state());

    // Work due now runs.
    ASSERT_TRUE(runtime.dispatch_effects("fx", "agent", { timer(0, "now"), timer(1, "later") }));
    ASSERT_TRUE(runtime.advance(0));
    EXPECT_EQ(callback_count(runtime), 1u);
    EXPECT_EQ(runtime.pending(), 1u);
}

TEST(Scheduler, ClockOverflowChangesNothing)
{
    auto runtime = build(effects_world());
    ASSERT_TRUE(runtime.advance(5));
    Runtime before = runtime;
    auto advanced = runtime.advance(last_tick);
    ASSERT_FALSE(advanced);
    EXPECT_EQ(advanced.error(), protocol::SimError::make("determinism", "logical clock overflow"));
    EXPECT_EQ(&runtime.state(), &before.state());
    EXPECT_TRUE(runtime.advance(last_tick - 5));
    EXPECT_EQ(runtime.tick(), last_tick);
}

// Spawns a process on the computer that sleeps until `until` and ends when it wakes.
std::uint64_t sleeper(Runtime& runtime, std::uint64_t until)
{
    auto& table = HV_MUST(runtime.computer_mut("ws"))->processes;
    std::uint64_t pid = table.spawn_on(1, "ana", "sleep", runtime.tick(), "pts/0");
    HV_MUST(table.sleep(pid, until));
    table.processes.make_mut().at(pid).wake_exit = 0;
    return pid;
}

// A sleeper whose deadline falls between two tasks is woken in a pass of its own at
// its own tick, and the listeners it held close in that pass.
TEST(Scheduler, SleepingProcessWokenInItsOwnPass)
{
    auto runtime = build(World().computer("ws").service("fx", "effects", "ws").service("site", "echo", "ws", 81).definition);
    std::uint64_t pid = sleeper(runtime, 15);
    RuntimeShell shell(runtime, "ws", "agent");
    ASSERT_EQ(shell.start_service("site", pid), "ws:81");
    ASSERT_TRUE(runtime.dispatch_effects("fx", "agent", { timer(10, "a"), timer(20, "b") }));
    std::size_t before = runtime.state().events.size();

    ASSERT_TRUE(runtime.advance(30));
    EXPECT_EQ(runtime.tick(), 30u);
    const auto* process = HV_MUST(runtime.computer("ws"))->processes.find(pid);
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(process->state.is_ended());
    EXPECT_EQ(process->ended, 15u);

    ASSERT_EQ(event_kinds(runtime, before), (std::vector<std::string> { "network.process_cleanup" }));
    const auto& cleanup = runtime.state().events.back();
    EXPECT_EQ(cleanup.tick, 15u);
    EXPECT_EQ(cleanup.machine, "ws");
    EXPECT_EQ(cleanup.actor, std::nullopt);
    EXPECT_EQ(*cleanup.data.find("detail"), json::Value(std::to_string(pid)));
    for (const auto& listener : runtime.state().network->config.listeners)
        EXPECT_NE(listener.service, "site");

    std::vector<std::uint64_t> ticks;
    for (const auto& callback : service_state(runtime, "fx").find("callbacks")->as_array())
        ticks.push_back(callback.find("tick")->as_unsigned());
    EXPECT_EQ(ticks, (std::vector<std::uint64_t> { 10, 20 }));
}

// A sleeper whose deadline the clock has already passed (a command's own clock lags
// behind the world's while the command runs) wakes at the current tick instead of
// stopping the world.
TEST(Scheduler, OverdueSleeperWakesNow)
{
    auto runtime = build(effects_world());
    ASSERT_TRUE(runtime.advance(10));
    std::uint64_t pid = sleeper(runtime, 5);
    ASSERT_TRUE(runtime.advance(0));
    const auto* process = HV_MUST(runtime.computer("ws"))->processes.find(pid);
    EXPECT_TRUE(process->state.is_ended());
    EXPECT_EQ(runtime.tick(), 10u);
    EXPECT_TRUE(runtime.advance(5));
}

} // namespace
} // namespace hv::kernel
