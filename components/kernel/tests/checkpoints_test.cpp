/*
 * Tests for taking a world's state out and putting it back: snapshot, validate_snapshot, restore,
 * fork, reset and inspect. A test builds a small world, takes a snapshot, moves the world on or
 * damages the snapshot, and then looks at what comes back. Sameness is mostly judged by the state
 * hash, with the generation, event count and pending work checked beside it. The helpers reach
 * into a Snapshot through make_mut, so a test can break one detail of a copy and leave the
 * snapshot it was copied from usable.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "hv/json/codec.hpp"
#include "world_fixture.hpp"

namespace hv::kernel {
namespace {

using protocol::HttpRequest;
using testing::build;
using testing::RuntimeAccess;
using testing::timer;
using testing::World;

constexpr auto largest = std::numeric_limits<std::uint64_t>::max();

protocol::WorldDefinition checkpoint_world()
{
    return World()
        .computer("ws")
        .node("web")
        .link("ws", "web", 100)
        .service("site", "echo", "web")
        .service("ticker", "effects", "web", 8080)
        .definition;
}

// A world with work queued: a timer callback of "ticker" due in 1 ms and a request to
// "site" on its way.
Runtime busy_world()
{
    // The call to "ticker" must come first: http runs until its answer is back and so lets time
    // pass, which would also move a request already on its way. Afterwards the queue holds one
    // Callback and one PendingHttp, and the cases that spoil tasks need one of each.
    auto runtime = build(checkpoint_world(), testing::test_registry({ timer(1000, "tick") }));
    HV_MUST(runtime.http("ws", "agent", HttpRequest::get("http://ticker.test:8080/")));
    HV_MUST(runtime.submit_http("ws", "agent", HttpRequest::get("http://site.test/")));
    return runtime;
}

// Equal hashes do not prove everything equal: the hash takes in the number of events but not their
// content, and it leaves out the generation and the network trace. That is why the tests compare
// generation() separately.
std::string hash_of(const Runtime& runtime) { return HV_MUST(runtime.state_hash()); }

// make_mut gives this snapshot a state of its own to write to, so copies that shared the state
// keep theirs. It also ends the state's standing as one taken in memory, which brings the deep
// checks back even if no value changes.
State& state_of(Snapshot& snapshot) { return snapshot.state.make_mut(); }

// The queued tasks of a snapshot's state, for changing.
std::vector<Task*> tasks_of(Snapshot& snapshot)
{
    // The pointers lead into the snapshot's own queue. Use them at once, before the queue or the
    // state that holds it is replaced.
    std::vector<Task*> tasks;
    for (auto& [due, bucket] : state_of(snapshot).scheduler.make_mut().queue) {
        for (auto& entry : bucket)
            tasks.push_back(&entry.value);
    }
    return tasks;
}

computer::Computer& computer_of(Snapshot& snapshot, const std::string& id) { return state_of(snapshot).computers.at(id).make_mut(); }

// Each check refuses with its code and message, and the world stays as it was.
TEST(Checkpoints, RefusalsChangeNothing)
{
    // One way to damage a good snapshot, with the exact refusal it must cause. Each spoil breaks a
    // single thing, so that the checks made before the expected one still pass.
    struct Case {
        const char* name;
        std::function<void(Snapshot&)> spoil;
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        { "live host effects", [](Snapshot& s) { s.external_pending = true; }, "external_effect_pending",
            "checkpoint contains live host effects" },
        { "format version", [](Snapshot& s) { s.version = 2; }, "invalid", "incompatible kernel checkpoint version" },
        { "engine tag", [](Snapshot& s) { s.engine = "halvane/0.2.1"; }, "invalid", "incompatible kernel checkpoint version" },
        { "engine tag length", [](Snapshot& s) { s.engine = "halvane/0.2.0 "; }, "invalid", "incompatible kernel checkpoint version" },
        { "definition invalid",
            [](Snapshot& s) {
                // The definition is copied, edited and wrapped again, because the one in the
                // snapshot can only be read.
                auto definition = *s.definition;
                definition.schema_version = 2;
                s.definition = HashedDefinition(definition);
            },
            "invalid", "unsupported world schema version" },
        { "another world",
            [](Snapshot& s) {
                // Only the baseline is changed here. The definition itself stays valid, so the
                // refusal comes from comparing worlds and not from checking the definition.
                auto baseline = *s.definition;
                baseline.metadata = json::Value("elsewhere");
                s.baseline = HashedDefinition(baseline);
            },
            "invalid", "checkpoint belongs to a different world definition" },
        { "module versions", [](Snapshot& s) { s.modules["echo"] = "4"; }, "invalid", "checkpoint service module versions differ" },
        { "queue out of order", [](Snapshot& s) { state_of(s).scheduler.make_mut().next_sequence = 0; }, "determinism",
            "invalid scheduler order or sequence" },
        { "task due before the clock",
            [](Snapshot& s) { state_of(s).clock.tick = s.state->scheduler->queue.rbegin()->first + 1; }, "determinism",
            "invalid scheduler deadline or empty bucket" },
        { "sleeper due before the clock",
            [](Snapshot& s) {
                // The deadline lies one tick behind the snapshot's clock, the nearest value that
                // is too early. The clock is already past zero because busy_world waited for an
                // answer, so the subtraction cannot wrap round to a huge tick.
                auto& table = computer_of(s, "ws").processes;
                std::uint64_t pid = table.spawn_on(1, "ana", "sleep", 0, "");
                HV_MUST(table.sleep(pid, s.state->clock.tick - 1));
            },
            "invalid", "checkpoint process deadline is in the past" },
        { "request to a missing instance",
            [](Snapshot& s) {
                // The queue mixes both kinds of task, so get_if picks out the requests. If
                // busy_world left none on its way, nothing would be spoiled and the restore would
                // succeed.
                for (Task* task : tasks_of(s)) {
                    if (auto* pending = std::get_if<PendingHttp>(&task->value))
                        pending->resolved.service_id = "ghost";
                }
            },
            "invalid", "checkpoint continuation service missing" },
        { "callback to a missing instance",
            [](Snapshot& s) {
                for (Task* task : tasks_of(s)) {
                    if (auto* callback = std::get_if<Task::Callback>(&task->value))
                        callback->service = "ghost";
                }
            },
            "invalid", "checkpoint callback service missing" },
        { "instance set",
            [](Snapshot& s) {
                // A second computer is added that the definition does not know. It is a copy of a
                // sound one, so only the set of instances is wrong.
                auto& state = state_of(s);
                state.computers.emplace("extra", state.computers.at("ws"));
            },
            "invalid", "checkpoint instance set differs" },
        { "broken computer", [](Snapshot& s) { computer_of(s, "ws").cwd = "/home//ana"; }, "invalid", "computer cwd is not canonical" },
        { "computer under another id",
            [](Snapshot& s) {
                // Moving "ws" to the key "wz" keeps the number of computers the same. The snapshot
                // therefore gets past the instance set check and fails only when "ws" is looked
                // up.
                auto& computers = state_of(s).computers;
                auto node = computers.extract("ws");
                node.key() = "wz";
                computers.insert(std::move(node));
            },
            "invalid", "checkpoint missing computer" },
        { "service of another kind", [](Snapshot& s) { state_of(s).services.at("site").kind = "recorder"; }, "invalid",
            "checkpoint missing service or wrong kind" },
        { "broken network",
            [](Snapshot& s) {
                // The first node is appended again, so its name, "web", is the one the message
                // reports.
                auto& network = state_of(s).network.make_mut();
                network.config.nodes.push_back(network.config.nodes.front());
            },
            "network", "invalid network configuration: duplicate node web" },
    };

    auto runtime = busy_world();
    auto good = runtime.snapshot();
    // The world moves on after the snapshot, far enough for the timer due after 1000 ticks to run.
    // A refused restore that still put back part of the old state would then show in the hash.
    HV_MUST(runtime.advance(5000));
    std::string hash = hash_of(runtime);
    std::size_t events = runtime.state().events.size();
    // The unspoiled snapshot has to pass, otherwise a refusal below would say nothing about the
    // damage done to it.
    ASSERT_TRUE(runtime.validate_snapshot(good));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh copy of the good snapshot, so damage does not add up from
        // one case to the next.
        Snapshot spoiled = good;
        c.spoil(spoiled);
        auto restored = runtime.restore(spoiled);
        auto forked = runtime.fork(spoiled);
        ASSERT_FALSE(restored);
        ASSERT_FALSE(forked);
        // Restore and fork must give the same error, so a caller sees one set of rules whichever
        // of them is used.
        EXPECT_EQ(restored.error(), forked.error());
        EXPECT_EQ(restored.error().code, c.code);
        EXPECT_EQ(restored.error().message, c.message);
        // A refused restore is not counted either: the generation stays at the zero it was built
        // with.
        EXPECT_EQ(runtime.generation(), 0u);
        EXPECT_EQ(hash_of(runtime), hash);
        EXPECT_EQ(runtime.state().events.size(), events);
    }
}

TEST(Checkpoints, GenerationExhausted)
{
    auto runtime = build(checkpoint_world());
    auto snapshot = runtime.snapshot();
    // The file makes the world differ from both the snapshot and the freshly built state, so the
    // hash check at the end would notice if one of the refused calls had taken effect.
    ASSERT_TRUE(runtime.write_file("ws", "agent", "a", to_bytes("a")));
    std::string hash = hash_of(runtime);
    // At the largest value one more step would wrap to 0 and repeat old generations, so the calls
    // must refuse instead.
    RuntimeAccess::set_generation(runtime, largest);
    // The three calls take different paths: a restore, a reset to the construction seed 7, which
    // goes back to a kept state, and a reset to seed 8, which has to rebuild. All of them need a
    // new generation.
    for (auto refused : { runtime.restore(snapshot), runtime.reset(7), runtime.reset(8) }) {
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, "invalid");
        EXPECT_EQ(refused.error().message, "host generation exhausted");
    }
    EXPECT_EQ(runtime.generation(), largest);
    EXPECT_EQ(hash_of(runtime), hash);
}

TEST(Checkpoints, LiveHostEffects)
{
    auto runtime = build(checkpoint_world());
    // With a live effect open, try_snapshot refuses outright, while snapshot still returns one but
    // marks it external_pending. That mark is what makes restore and fork turn it down.
    RuntimeAccess::add_live_effect(runtime, "http:0");
    auto exported = runtime.try_snapshot();
    ASSERT_FALSE(exported);
    EXPECT_EQ(exported.error().code, "external_effect_pending");
    EXPECT_EQ(exported.error().message, "complete live host effects before portable snapshot or fork");
    auto snapshot = runtime.snapshot();
    EXPECT_TRUE(snapshot.external_pending);
    EXPECT_FALSE(runtime.restore(snapshot));
    EXPECT_FALSE(runtime.fork(snapshot));
}

TEST(Checkpoints, RestoreGoesBackAndCounts)
{
    auto runtime = busy_world();
    std::string before = hash_of(runtime);
    auto snapshot = runtime.snapshot();
    HV_MUST(runtime.advance(5000));
    ASSERT_TRUE(runtime.write_file("ws", "agent", "a", to_bytes("a")));
    // Makes sure there is something to undo; without a difference the restore below would prove
    // nothing.
    ASSERT_NE(hash_of(runtime), before);

    ASSERT_TRUE(runtime.restore(snapshot));
    EXPECT_EQ(hash_of(runtime), before);
    EXPECT_EQ(runtime.generation(), 1u);
    ASSERT_TRUE(runtime.restore(snapshot));
    // The generation counts restores and is not itself restored: putting back the same snapshot
    // twice gives 1 and then 2.
    EXPECT_EQ(runtime.generation(), 2u);
    // The queued work is back and runs.
    EXPECT_EQ(runtime.pending(), 2u);
    ASSERT_TRUE(runtime.advance(5000));
    EXPECT_EQ(runtime.pending(), 0u);
}

TEST(Checkpoints, ForkStartsAtZero)
{
    auto runtime = build(checkpoint_world());
    // The source gets a generation other than zero, so that a fork which copied it would show 5
    // and not 0. The hashes still agree, because the generation is not part of the hash.
    RuntimeAccess::set_generation(runtime, 5);
    ASSERT_TRUE(runtime.write_file("ws", "agent", "a", to_bytes("a")));
    auto forked = HV_MUST(runtime.fork(runtime.snapshot()));
    EXPECT_EQ(forked.generation(), 0u);
    EXPECT_EQ(runtime.generation(), 5u);
    EXPECT_EQ(hash_of(forked), hash_of(runtime));

    // Each goes its own way.
    ASSERT_TRUE(forked.write_file("ws", "agent", "a", to_bytes("b")));
    // The write to the fork must not reach the source, although the two started from the same
    // state.
    EXPECT_EQ(to_string(HV_MUST(runtime.read_file("ws", "a"))), "a");
    EXPECT_NE(hash_of(forked), hash_of(runtime));
}

TEST(Checkpoints, ResetToTheBaseline)
{
    auto runtime = build(checkpoint_world());
    std::string built = hash_of(runtime);
    auto construction = runtime.snapshot();

    // The construction seed: back to the state construction left, shared.
    ASSERT_TRUE(runtime.write_file("ws", "agent", "a", to_bytes("a")));
    ASSERT_TRUE(runtime.reset(7));
    EXPECT_EQ(hash_of(runtime), built);
    EXPECT_EQ(runtime.generation(), 1u);
    // An equal hash could also come from building the world again. Sharing the state with the
    // first snapshot shows that reset went back to the kept one.
    EXPECT_TRUE(runtime.snapshot().state.shares_with(construction.state));

    // Another seed rebuilds; the same seed again goes back to that rebuilt state.
    ASSERT_TRUE(runtime.reset(11));
    EXPECT_EQ(runtime.generation(), 2u);
    std::string rebuilt = hash_of(runtime);
    EXPECT_NE(rebuilt, built);
    // Resetting to seed 11 must leave nothing of the old run behind: the result equals a world
    // built with that seed from the start.
    EXPECT_EQ(rebuilt, hash_of(build(checkpoint_world(), testing::test_registry(), 11)));
    auto after_rebuild = runtime.snapshot();
    ASSERT_TRUE(runtime.write_file("ws", "agent", "a", to_bytes("a")));
    ASSERT_TRUE(runtime.reset(11));
    EXPECT_EQ(runtime.generation(), 3u);
    EXPECT_TRUE(runtime.snapshot().state.shares_with(after_rebuild.state));
    EXPECT_EQ(hash_of(runtime), rebuilt);
}

// The deep checks of computers and network are spared only for a state this kernel
// took in memory and nobody changed; read back from its text, the same state gets
// them all.
TEST(Checkpoints, InMemorySnapshotsSkipTheDeepChecks)
{
    auto runtime = build(checkpoint_world());
    // Sets a folder that is not in canonical form, directly on the computer. The deep check would
    // refuse it, so whether validation passes tells whether that check ran.
    HV_MUST(runtime.computer_mut("ws"))->cwd = "/home/./ana";
    auto taken = runtime.snapshot();
    EXPECT_TRUE(runtime.validate_snapshot(taken));

    std::string text;
    write_snapshot(taken, text);
    auto imported = HV_MUST(read_snapshot(text));
    auto refused = runtime.validate_snapshot(imported);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "computer cwd is not canonical");

    // A change to the taken state after the fact loses the mark too.
    Snapshot changed = taken;
    // Adding 0 leaves the clock as it was. Asking for write access alone is enough to lose the
    // mark, since the kernel does not compare values to find out whether something changed.
    state_of(changed).clock.tick += 0;
    EXPECT_FALSE(runtime.validate_snapshot(changed));
}

TEST(Checkpoints, SnapshotWithoutBaseline)
{
    auto runtime = build(checkpoint_world());
    auto bare = runtime.snapshot();
    // Until the topology is edited, the definition is still the one the world was built with, so
    // the snapshot can be matched to this world without its baseline.
    bare.baseline.reset();
    EXPECT_TRUE(runtime.validate_snapshot(bare));

    protocol::ComputerDefinition laptop;
    laptop.id = "laptop";
    laptop.profile = "linux";
    laptop.user = "bo";
    laptop.address = "10.0.9.1";
    // add_computer requires an empty queue and a node with the computer's own name and address. It
    // replaces the definition but not the baseline, so from here on only a snapshot that carries
    // the baseline can be matched to this world.
    ASSERT_TRUE(runtime.add_computer(laptop, protocol::NetworkNode { "laptop", "10.0.9.1" }, {}));
    auto carried = runtime.snapshot();
    auto without = carried;
    without.baseline.reset();
    auto refused = runtime.validate_snapshot(without);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "checkpoint belongs to a different world definition");
    EXPECT_TRUE(runtime.validate_snapshot(carried));
}

TEST(Checkpoints, Inspect)
{
    auto runtime = busy_world();
    auto view = runtime.inspect();
    EXPECT_EQ(*view.find("engine"), json::Value("halvane/0.2.0"));
    EXPECT_EQ(*view.find("definition"), json::to_value(runtime.definition()));
    const auto& state = *view.find("state");
    std::vector<std::string> keys;
    for (const auto& member : state.as_object())
        keys.push_back(member.key);
    // The list is exact, so a new member of the state has to be added here, at its place in byte
    // order.
    EXPECT_EQ(keys, (std::vector<std::string> { "clock", "computers", "determinism", "events", "network", "responses", "scheduler",
                        "services" }));
    // The whole network, trace included, and every event.
    EXPECT_NE(state.find("network")->find("traces"), nullptr);
    // Name-lookup readiness and the trace are left out of the state hash, so this view is where a
    // difference in them can be seen.
    EXPECT_NE(state.find("network")->find("dns_ready_at"), nullptr);
    EXPECT_EQ(state.find("events")->as_array().size(), runtime.state().events.size());
    EXPECT_EQ(*state.find("events")->as_array().front().find("sequence"), json::Value(std::uint64_t { 0 }));
}

} // namespace
} // namespace hv::kernel
