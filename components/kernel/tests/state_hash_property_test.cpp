// A seeded random program of world operations (files, commands, HTTP, timers,
// checkpoints, topology, window processes) run on two worlds built alike: after every
// step the kept-piece hash equals the plain recipe computed from scratch, and the
// two worlds hash equal.
#include <gtest/gtest.h>

#include <random>

#include "hv/json/codec.hpp"
#include "world_fixture.hpp"

namespace hv::kernel {
namespace {

using testing::build;
using testing::reference_state_hash;
using testing::World;

protocol::WorldDefinition property_world()
{
    return World()
        .computer("ws")
        .computer("db")
        .node("web")
        .link("ws", "web", 100)
        .link("db", "web", 150)
        .service("site", "echo", "web")
        .service("ticker", "effects", "web", 8080)
        .definition;
}

// Every request to "ticker" leaves a timer callback 5 ms later behind.
sdk::Registry property_registry() { return testing::test_registry({ testing::timer(5000, "tick") }); }

// One world of the pair, with the snapshots it took and what it added.
struct Subject {
    Runtime runtime;
    std::vector<Snapshot> snapshots;
};

// One step, drawn once and applied to both worlds alike.
struct Step {
    int kind = 0;
    std::string machine;
    std::string a;
    std::string b;
    Bytes bytes;
    std::uint64_t number = 0;
};

const std::vector<std::string> paths { "a.txt", "b.txt", "docs/c.txt", "docs", "docs/deep/d.txt", "/tmp/t", "e.bin", "/etc/x",
    "docs/deep", "copy", "moved" };

// Places that are often there, for copies, moves and the trash.
const std::vector<std::string> sources { "a.txt", "b.txt", "e.bin", "docs", "/tmp/t", "docs/c.txt" };

const std::vector<std::string> command_lines {
    "echo hello > greeting.txt",
    "rm -f greeting.txt a.txt",
    "mkdir -p made/inside && touch made/inside/f",
    "sleep 0.002",
    "curl -s http://site.test/page > page.html",
    "curl -s http://ticker.test:8080/ > /dev/null",
    "cat docs/c.txt",
    "cd /tmp",
    "bash -c 'sleep 0.000001 &'; curl -s http://site.test/ > /dev/null",
    "chmod 600 b.txt",
    "false",
};

class Program {
public:
    explicit Program(std::uint64_t seed) : m_random(seed) { }

    Step draw()
    {
        // Weights of the kinds, in the order `apply` numbers them: files most, a
        // checkpoint now and then, a reset rarely.
        static constexpr int weights[16] = { 25, 6, 6, 5, 4, 4, 12, 8, 4, 2, 2, 1, 4, 4, 6, 7 };
        Step step;
        for (int roll = static_cast<int>(pick(100)); roll >= weights[step.kind]; roll -= weights[step.kind++]) { }
        step.machine = pick(5) == 0 ? "db" : "ws";
        step.a = step.kind >= 2 && step.kind <= 4 ? sources[pick(sources.size())] : paths[pick(paths.size())];
        step.b = paths[pick(paths.size())];
        std::size_t size = pick(10) == 0 ? 5000 + pick(3000) : pick(300);
        step.bytes.resize(size);
        for (auto& byte : step.bytes)
            byte = static_cast<std::uint8_t>(m_random());
        step.number = m_random();
        return step;
    }

private:
    std::size_t pick(std::size_t bound) { return static_cast<std::size_t>(m_random() % bound); }
    std::mt19937_64 m_random;
};

// Runs a step; answers whether it succeeded (both worlds must agree).
bool apply(Subject& subject, const Step& step, std::size_t& added)
{
    Runtime& world = subject.runtime;
    const std::string& m = step.machine;
    switch (step.kind) {
    case 0: return world.write_file(m, "agent", step.a, step.bytes).has_value();
    case 1: return world.create_directory(m, "agent", step.a).has_value();
    case 2: return world.copy_path(m, "agent", step.a, step.b).has_value();
    case 3: return world.move_path(m, "agent", step.a, step.b).has_value();
    case 4: return world.trash_path(m, "agent", step.a, "/home/ana/.local/share/Trash/files").has_value();
    case 5: return step.number % 2 ? world.restore_path(m, "agent", step.a).has_value() : world.empty_trash(m, "agent").has_value();
    case 6: return world.execute(m, "agent", command_lines[step.number % command_lines.size()]).has_value();
    case 7: return world.http(m, "agent", protocol::HttpRequest::get(step.number % 2 ? "http://site.test/x" : "http://ticker.test:8080/")).has_value();
    case 8: subject.snapshots.push_back(world.snapshot()); return true;
    case 9:
        if (subject.snapshots.empty())
            return false;
        return world.restore(subject.snapshots[step.number % subject.snapshots.size()]).has_value();
    case 10: {
        if (subject.snapshots.empty())
            return false;
        auto forked = world.fork(subject.snapshots[step.number % subject.snapshots.size()]);
        if (forked)
            world = std::move(*forked);
        return forked.has_value();
    }
    case 11: return world.reset(step.number % 3 == 0 ? 7 : 11).has_value();
    case 12: {
        if (step.number % 2) {
            std::string id = "extra" + std::to_string(added);
            protocol::ComputerDefinition computer;
            computer.id = id;
            computer.profile = "linux";
            computer.user = "bo";
            computer.address = "10.0.1." + std::to_string(added + 1);
            protocol::NetworkNode node { id, computer.address };
            bool ok = world.add_computer(computer, node, { protocol::NetworkLink { id, "web", true, 50, 0 } }).has_value();
            added += ok;
            return ok;
        }
        return world.remove_computer(added ? "extra" + std::to_string(added - 1) : "db").has_value();
    }
    case 13: world.event("agent.note", m, "agent", json::Value(step.a)); return true;
    case 14: {
        if (step.number % 2)
            return world.start_window_process(m, "editor " + step.a, step.number % 4096).has_value();
        auto* computer = world.computer(m) ? *world.computer(m) : nullptr;
        return computer && world.end_window_process(m, computer->processes.next_pid - 1).has_value();
    }
    default: return world.advance(step.number % 8000).has_value();
    }
}

TEST(StateHashProperty, KeptPiecesEqualThePlainRecipe)
{
    Subject first { build(property_world(), property_registry()), {} };
    Subject second { build(property_world(), property_registry()), {} };
    std::size_t added_first = 0;
    std::size_t added_second = 0;
    Program program(20260917);
    std::size_t succeeded = 0;
    for (int i = 0; i < 1000; ++i) {
        Step step = program.draw();
        SCOPED_TRACE(::testing::Message() << "step " << i << " kind " << step.kind << " on " << step.machine << " " << step.a
                                          << " " << step.b << " " << step.number);
        bool ok = apply(first, step, added_first);
        EXPECT_EQ(apply(second, step, added_second), ok);
        succeeded += ok;

        // The first world is hashed after every step, the second after every fifth
        // (its pieces go stale over several changes at once).
        auto hash = first.runtime.state_hash();
        ASSERT_TRUE(hash);
        ASSERT_EQ(*hash, reference_state_hash(first.runtime));
        if (i % 5 == 4)
            ASSERT_EQ(*second.runtime.state_hash(), *hash);
    }
    // The program did things: most steps went through.
    EXPECT_GT(succeeded, 600u);
}

} // namespace
} // namespace hv::kernel
