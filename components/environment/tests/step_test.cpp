/*
 * Runs batches of actions through Environment::step and checks what comes back and what is left
 * behind. A test builds the shared world, opens a session with its granted machines, action
 * families and observation channels, then steps it. Outcomes, the trajectory's events, the journal
 * and the kernel are then compared, since one step can touch them all. The later tests cover
 * repeatable hashes, the journal's chain, the pairing of desktop windows with kernel processes,
 * and a step that fails after its actions ran.
 */
#include <gtest/gtest.h>

#include "environment_fixture.hpp"
#include "hv/base/sha256.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/sequences.hpp"

namespace hv::environment {
namespace {

using protocol::ActionEnvelope;
using protocol::SimError;
using testing::action;

// The file is 1000 bytes long, and the window process test counts on that size in the editor's
// memory.
const testing::WorldSpec world { { { "alpha", "linux", "/home/ana", { { "/home/ana/f.txt", std::string(1000, 'x') } } },
    { "beta" } } };

// Counts over the whole trajectory, including what happened before the step under test, so callers
// compare the result with an earlier count.
std::size_t count_events(const Environment& environment, std::string_view kind)
{
    std::size_t count = 0;
    for (const auto& event : environment.trajectory())
        count += event.kind == kind;
    return count;
}

// The machine is a parameter so that a batch can also aim this at one the session was not granted.
ActionEnvelope list_root(std::string machine = "alpha") { return action("filesystem.v1", "list", machine, R"({"path":"/"})"); }

// With a budget of 3, a batch of three runs, a batch of four is refused whole, and another three
// run after that. Six actions pass in one session, so the budget does not add up across steps.
TEST(Step, BudgetIsPerBatch)
{
    auto environment = testing::build(world);
    auto id = *environment.environment(testing::config({ "alpha" }, { "filesystem.v1" }, {}, 3));
    auto ran = environment.step(id, { list_root(), list_root(), list_root() });
    ASSERT_TRUE(ran) << ran.error().message;
    EXPECT_EQ(ran->outcomes.size(), 3u);
    auto events = count_events(environment, "agent.action");
    auto refused = environment.step(id, { list_root(), list_root(), list_root(), list_root() });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), SimError::make("denied", "action batch exceeds budget").because("action_budget_exceeded"));
    // A batch over budget is turned away before it leaves a trace: no action event is added and
    // the journal still holds just the first step.
    EXPECT_EQ(count_events(environment, "agent.action"), events);
    EXPECT_EQ(environment.journal().entries.size(), 1u);
    EXPECT_TRUE(environment.step(id, { list_root(), list_root(), list_root() }));
    EXPECT_EQ(environment.journal().entries.size(), 2u);

    // The session is looked up even when there is nothing to run, so an empty batch still fails
    // here.
    auto unknown = environment.step("session-7", {});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().reason, "unknown_session");
}

// The session holds alpha and filesystem.v1 only. The third action, a terminal command on beta,
// breaks both rules and must report the machine; the fourth, on alpha, gets past that check and
// reports the family.
TEST(Step, GrantsAreCheckedMachineFirst)
{
    auto environment = testing::build(world);
    auto id = *environment.environment(testing::config({ "alpha" }, { "filesystem.v1" }));
    auto before = count_events(environment, "agent.action");
    auto result = environment.step(id, { list_root(), list_root("beta"), action("terminal.v1", "execute", "beta", "{}"),
                                           action("terminal.v1", "execute", "alpha", "{}"), list_root() });
    ASSERT_TRUE(result);
    ASSERT_EQ(result->outcomes.size(), 5u);
    struct Expect {
        bool success;
        // Left empty for an action that succeeds; it is read only for those that fail.
        std::optional<const char*> reason;
    };
    const Expect expected[] = { { true, {} }, { false, "machine_not_granted" }, { false, "machine_not_granted" },
        { false, "action_family_not_granted" }, { true, {} } };
    // A denied action does not end the batch: the fifth still runs after three refusals, and each
    // outcome keeps the index of its action.
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto& outcome = result->outcomes[i];
        EXPECT_EQ(outcome.index, i);
        EXPECT_EQ(outcome.success, expected[i].success);
        if (!expected[i].success) {
            EXPECT_TRUE(outcome.value.is_null());
            EXPECT_EQ(outcome.error->code, "denied");
            EXPECT_EQ(outcome.error->reason, *expected[i].reason);
            // A denied action has no effect at all, unlike an unsupported operation, which fails
            // later and does carry one.
            EXPECT_FALSE(outcome.effect);
        } else {
            EXPECT_TRUE(outcome.effect);
            EXPECT_FALSE(outcome.error);
        }
    }
    EXPECT_EQ(result->outcomes[1].error->message, "the session was not granted this machine");
    EXPECT_EQ(result->outcomes[3].error->message, "the session was not granted this action family");

    // One event per action, in order, telling whether it ran.
    auto events = environment.trajectory();
    // Gathers the events of the whole trajectory. The comparison with exactly five values
    // therefore also shows that opening the session recorded no agent.action.
    std::vector<bool> successes;
    for (const auto& event : events) {
        if (event.kind == "agent.action") {
            successes.push_back(event.data.find("success")->as_bool());
            EXPECT_EQ(event.actor, "agent");
            EXPECT_EQ(event.data.find("session")->as_string(), id);
        }
    }
    EXPECT_EQ(successes.size() - before, 5u);
    EXPECT_EQ(successes, (std::vector<bool> { true, false, false, false, true }));
}

TEST(Step, EmptyBatchIsJournaledAndUnsupportedOperationsMoveTheFocus)
{
    auto environment = testing::build(world);
    auto id = *environment.environment(testing::config({ "alpha", "beta" }, { "application.v1" }, { "terminal.v1" }));
    auto empty = environment.step(id, {});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->outcomes.empty());
    ASSERT_EQ(environment.journal().entries.size(), 1u);
    EXPECT_TRUE(environment.journal().entries[0].value.actions.empty());
    EXPECT_EQ(environment.journal().entries[0].value.state_hash, "");

    // Both the machine and the family are granted, so the action passes the checks for a denial
    // and fails only on its operation. By then the focus has moved to beta, and the outcome
    // carries an effect beside its error.
    auto open = environment.step(id, { action("application.v1", "open", "beta", "{}") });
    ASSERT_TRUE(open);
    const auto& outcome = open->outcomes.at(0);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.error, SimError::make("invalid", "this action family does not support that operation").because("unsupported_operation"));
    EXPECT_TRUE(outcome.effect);
    EXPECT_EQ((*environment.session(id))->focused_machine, "beta");
}

// The channel list must name terminal.v1 here, because the outcome's value is compared with what
// the step's observation shows for alpha in that channel.
TEST(Step, TerminalResultIsValueObservationAndChange)
{
    auto environment = testing::build(world);
    auto id = *environment.environment(testing::config({ "alpha" }, { "terminal.v1" }, { "terminal.v1" }));
    auto result = environment.step(id, { action("terminal.v1", "execute", "alpha", R"({"command":"echo hi"})") });
    ASSERT_TRUE(result);
    const auto& outcome = result->outcomes.at(0);
    ASSERT_TRUE(outcome.success);
    EXPECT_EQ(outcome.value, *result->observation.channels.at("terminal.v1").find("alpha"));
    EXPECT_EQ(outcome.effect->changed, (std::vector<std::string> { "terminal" }));
    // The step reports the kernel's tick and pending as they stand after its actions, not as they
    // were before.
    EXPECT_EQ(result->tick, environment.kernel().tick());
    EXPECT_EQ(result->pending, environment.kernel().pending());
}

// The same actions in two worlds of the same definition and seed.
TEST(Step, SameActionsGiveTheSameHashesAndTheJournalChains)
{
    // Chosen for what could make two worlds drift apart: a random number, which has to come from
    // the seed, text outside ASCII, an empty batch, and a command that sleeps.
    std::vector<std::vector<ActionEnvelope>> steps {
        { action("terminal.v1", "execute", "alpha", R"({"command":"mkdir -p /tmp/a && echo $RANDOM > /tmp/a/r"})") },
        { action("filesystem.v1", "write", "beta", R"({"path":"/tmp/w","content":"é"})"), list_root() },
        {},
        { action("terminal.v1", "execute", "beta", R"({"command":"cat /tmp/w; sleep 1"})") },
    };
    auto first = testing::build(world);
    auto second = testing::build(world);
    for (auto* environment : { &first, &second }) {
        // verify_steps is switched on by changing a snapshot and restoring it. The journal entries
        // of these steps then carry a state hash, which the loop below compares.
        auto verified = environment->snapshot();
        verified.verify_steps = true;
        ASSERT_TRUE(environment->restore(verified));
    }
    auto config = testing::config({ "alpha", "beta" }, { "terminal.v1", "filesystem.v1" });
    auto a = *first.environment(config);
    auto b = *second.environment(config);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(first.step(a, steps[i]));
        ASSERT_TRUE(second.step(b, steps[i]));
        auto hash = *first.state_hash();
        EXPECT_EQ(hash, *second.state_hash());
        // The recorded hash is that of the state after the step, so it equals one taken straight
        // afterwards.
        EXPECT_EQ(first.journal().entries.back().value.state_hash, hash);
        EXPECT_EQ(first.journal().entries.back().hash, second.journal().entries.back().hash);
    }

    // The first entry's hash by hand: [0,"",<step>].
    const auto& entry = first.journal().entries[0];
    // The step is written without spaces, with session, actions and state_hash in this order. A
    // renamed, added or moved field changes the entry's hash and so breaks this expectation.
    std::string step_text = R"({"session":"session-0","actions":[{"family":"terminal.v1","op":"execute","machine":"alpha","payload":{"command":"mkdir -p /tmp/a && echo $RANDOM > /tmp/a/r"}}],"state_hash":")"
        + entry.value.state_hash + "\"}";
    EXPECT_EQ(entry.hash, to_hex(sha256("[0,\"\"," + step_text + "]")));
    EXPECT_EQ(first.journal().first_break(), std::nullopt);

    // One changed payload character breaks the chain there.
    auto journal = first.journal();
    // Entry 1 is the write whose content was "é". The edit is made on a copy of the journal, and
    // entry 0 still matches its hash, so first_break gives 1.
    journal.entries[1].value.actions[0].payload.as_object().insert_or_assign("content", json::Value("e"));
    EXPECT_EQ(journal.first_break(), 1u);
}

// Windows and processes are matched up during a step, in both directions: a new window gets a
// process, a dead process closes its window, and a closed window ends its process.
TEST(Step, WindowProcessesFollowTheDesktop)
{
    auto environment = testing::build(world);
    auto id = *environment.environment(testing::config({ "alpha" }, { "terminal.v1", "filesystem.v1" }));
    // Launching on the desktop directly goes around step, so the two windows get their processes
    // only with the next one.
    auto* machine = *environment.machine_mut(id, "alpha");
    auto terminal = machine->desktop.launch("terminal", "");
    auto editor = machine->desktop.launch("editor", "/home/ana/f.txt");
    ASSERT_TRUE(terminal && editor);

    // The listing has nothing to do with windows; it is there because running an action brings
    // about the synchronisation.
    ASSERT_TRUE(environment.step(id, { list_root() }));
    const auto& processes = (*environment.session(id))->machines.at("alpha").window_processes;
    ASSERT_EQ(processes.size(), 2u);
    const auto* computer = *environment.kernel().computer("alpha");
    const auto* terminal_process = computer->processes.find(processes.at(terminal->id));
    const auto* editor_process = computer->processes.find(processes.at(editor->id));
    ASSERT_TRUE(terminal_process && editor_process);
    EXPECT_EQ(editor_process->command, "editor /home/ana/f.txt");
    // Only the difference is compared, so anything common to both drops out. The editor's 30 MiB
    // plus the 1000 bytes of its open file, less the terminal's 12 MiB, makes 18,875,368 bytes.
    EXPECT_EQ(editor_process->rss_bytes - terminal_process->rss_bytes, 31'457'280u + 1000u - 12'582'912u);

    // A window whose process is killed closes at the next synchronisation, within the
    // action that killed it.
    auto pid = processes.at(terminal->id);
    auto killed = environment.step(id, { action("terminal.v1", "execute", "alpha",
                                             "{\"command\":\"kill " + std::to_string(pid) + "\"}") });
    ASSERT_TRUE(killed);
    const auto& effect = *killed->outcomes.at(0).effect;
    EXPECT_EQ(effect.windows_closed, (std::vector<std::uint64_t> { terminal->id }));
    // Searched for rather than compared as a whole list, since the command that killed the process
    // may report changes of its own.
    EXPECT_NE(std::ranges::find(effect.changed, "window.closed"), effect.changed.end());
    EXPECT_FALSE((*environment.session(id))->machines.at("alpha").desktop.windows.contains(terminal->id));
    EXPECT_FALSE((*environment.session(id))->machines.at("alpha").window_processes.contains(terminal->id));

    // A window closed on the desktop has its process ended.
    auto editor_pid = processes.at(editor->id);
    ASSERT_TRUE((*environment.machine_mut(id, "alpha"))->desktop.close(editor->id));
    // The editor's process number had to be read before this step, which removes the window's
    // entry from window_processes.
    ASSERT_TRUE(environment.step(id, { list_root() }));
    EXPECT_FALSE(environment.kernel().process_alive("alpha", editor_pid));
    EXPECT_TRUE((*environment.session(id))->machines.at("alpha").window_processes.empty());
}

// Unlike a batch over budget, which leaves nothing behind, a step that fails this late keeps what
// its actions did.
TEST(Step, AFailureAfterActionsRanStillRecordsTheStep)
{
    auto environment = testing::build(world);
    auto id = *environment.environment(testing::config({ "alpha" }, { "filesystem.v1" }));
    // A window that is gone, said to be held by a process that is no window's.
    (*environment.machine_mut(id, "alpha"))->window_processes[99] = 1;
    std::vector<ActionEnvelope> batch { action("filesystem.v1", "write", "alpha", R"({"path":"/tmp/kept","content":"x"})") };
    // The write runs first; the planted entry for window 99 then makes the step as a whole return
    // an error.
    auto failed = environment.step(id, batch);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, "invalid");
    // The file is there although the step failed: finished actions are not rolled back. The
    // journal must therefore list the batch, or it would no longer account for the kernel's state.
    EXPECT_TRUE(environment.kernel().read_file("alpha", "/tmp/kept"));
    ASSERT_EQ(environment.journal().entries.size(), 1u);
    EXPECT_EQ(environment.journal().entries[0].value.actions, batch);
}

} // namespace
} // namespace hv::environment
