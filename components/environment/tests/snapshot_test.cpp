/*
 * Takes snapshots of an environment and checks restoring, forking, resetting, exporting and
 * importing them. Most tests open a world with one session, run shell commands in it through step,
 * and compare a small digest of the environment before and after. Two rules run through them: a
 * refused snapshot changes nothing, and an accepted one gives back exactly the state it was taken
 * from. The snapshots to be refused are made by editing a valid copy, or the exported JSON text,
 * in one place.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "environment_fixture.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/sequences.hpp"
#include "hv/sdk/application.hpp"
#include "world_fixture.hpp"

namespace hv::environment {
namespace {

using protocol::Result;
using testing::action;
using testing::build;
using testing::config;

// A world with an Ubuntu-look machine (standard folders) and a plain one.
const testing::WorldSpec world { { { "ubu", "virtual-ubuntu" }, { "plain" } } };

// Keeps the session id beside its environment. Forks and imports carry the session along, so the
// same id can be paired with another environment.
struct Opened {
    Environment environment;
    std::string session;
};

// The seed matters to the reset test, which resets to 7 and expects the same world as this default
// gives.
Opened opened(std::uint64_t seed = 7)
{
    auto environment = build(world, seed);
    auto id = environment.environment(config({ "ubu", "plain" }, { "terminal.v1", "filesystem.v1", "application.v1" }));
    EXPECT_TRUE(id) << id.error().message;
    return { std::move(environment), *id };
}

// The command goes through the JSON writer, so quotes and backslashes in it are escaped properly.
// A failed assertion ends only this helper and not the calling test, which runs on with the
// failure recorded.
void step(Opened& world, std::string command, std::string machine = "ubu")
{
    auto result = world.environment.step(world.session,
        { action("terminal.v1", "execute", machine, json::to_text(json::Value(json::Object { { "command", json::Value(command) } }))) });
    ASSERT_TRUE(result) << result.error().message;
    ASSERT_TRUE(result->outcomes.at(0).success);
}

// Everything an agent could tell apart.
struct Seen {
    std::string hash;
    std::size_t journal = 0;
    std::uint64_t next_session = 0;
    bool verify_steps = false;
    std::size_t events = 0;
    // Compares member by member, so a member added to Seen becomes part of every before-and-after
    // check in these tests.
    friend bool operator==(const Seen&, const Seen&) = default;
};

// The values stand in the order in which Seen declares its members. The hash is dereferenced
// unchecked and must be available.
Seen seen(const Environment& environment)
{
    return { *environment.state_hash(), environment.journal().entries.size(), environment.next_session(),
        environment.verify_steps(), environment.trajectory().size() };
}

// Reaches a machine session inside a snapshot for editing. make_mut gives write access to the
// sessions, and the tests count on other copies of the snapshot keeping their old value. The
// reference points into the snapshot and must not outlive it.
MachineSession& machine(Snapshot& snapshot, const std::string& session, const std::string& id)
{
    return snapshot.sessions.make_mut().at(session).machines.at(id);
}

// Builds an editor window whose default frame passes the geometry checks, so a row fails only for
// what it changes. Callers must store it under the same number that they pass as its id.
applications::Window window(std::uint64_t id, scene::Rect frame = { 10, 10, 300, 200 })
{
    applications::Window window;
    window.id = id;
    window.title = "w";
    window.app_id = "editor";
    window.frame = frame;
    return window;
}

// Browser window 2, owning the live browser state.
void live_browser_window(MachineSession& m)
{
    // The helper returns an editor, so both the application id and the state are replaced before
    // the window is stored. Nothing goes into browser_windows, since a window that owns the live
    // state may not have a parked one as well.
    auto browser = window(2);
    browser.app_id = "browser";
    browser.state.value = applications::AppState::Browser {};
    m.desktop.windows.emplace(2, browser);
    m.active_browser_window = 2;
}

TEST(Snapshot, RestoreChecksInOrderAndChangesNothingOnRefusal)
{
    auto w = opened();
    auto base = w.environment.snapshot();
    // A window the mutations below refer to, on the session's Ubuntu desktop.
    machine(base, w.session, "ubu").desktop.windows.emplace(1, window(1));
    // The sequence matters: the window has to be in the environment before its process can be
    // made, and only then are the digest and the final base taken. That way the base is valid as
    // it stands, and each refusal below comes from the row's own change.
    ASSERT_TRUE(w.environment.restore(base));
    // Its kernel process: every snapshot below carries a valid one.
    ASSERT_TRUE(w.environment.sync_window_processes(w.session, "ubu"));
    ASSERT_EQ(w.environment.sessions().at(w.session).machines.at("ubu").window_processes.size(), 1u);
    auto before = seen(w.environment);
    base = w.environment.snapshot();

    using Change = std::function<void(Snapshot&)>;
    // Lifts a change to one machine session into a change to the whole snapshot. The inner
    // function is captured by value because it has to live on in the table after this call
    // returns.
    auto ubu = [&](std::function<void(MachineSession&)> change) {
        return Change([&, change](Snapshot& s) { change(machine(s, w.session, "ubu")); });
    };
    // Puts a frame on window 1. The rows that use it mark the limits: a width of 32768 passes and
    // 32769 fails, a zero width or height fails, and x may go down to -32768 but not to -32769.
    auto frame = [&](scene::Rect rect) {
        return ubu([rect](MachineSession& m) { m.desktop.windows.at(1).frame = rect; });
    };
    struct Case {
        const char* name;
        Change change;
        std::string message; // empty: accepted
        // An empty message means accepted only together with this default code. With another code
        // the row is a refusal whose message is left unchecked.
        std::string code = "invalid";
    };
    const std::vector<Case> cases {
        { "version", [](Snapshot& s) { s.version = 2; }, "unsupported environment snapshot" },
        { "interfaces", [](Snapshot& s) { s.interface_modules["action:extra"] = 1; }, "interface module versions differ" },
        { "modules", [](Snapshot& s) { s.app_modules["app:extra"] = 1; }, "application module versions differ" },
        // The order holds: a bad version is found before a bad session.
        { "order", [&](Snapshot& s) { s.app_modules["app:extra"] = 1; s.sessions.make_mut().at(w.session).machines.clear(); },
            "application module versions differ" },
        { "no machines", [&](Snapshot& s) { s.sessions.make_mut().at(w.session).machines.clear(); }, "invalid actor snapshot" },
        { "focus off the map", [&](Snapshot& s) { s.sessions.make_mut().at(w.session).focused_machine = "ghost"; },
            "invalid actor snapshot" },
        { "list and map sizes", [&](Snapshot& s) { s.sessions.make_mut().at(w.session).machines.erase("plain"); },
            "invalid actor snapshot" },
        // A machine granted twice has one machine session.
        { "machine listed twice", [&](Snapshot& s) { s.sessions.make_mut().at(w.session).config.machines.push_back("ubu"); }, "" },
        { "machine not in the grant", [&](Snapshot& s) { s.sessions.make_mut().at(w.session).config.machines = { "ubu", "ghost" }; },
            "invalid machine grant" },
        { "machine not in the world", [&](Snapshot& s) {
             // The map and the granted list change together, so their sizes and names still agree
             // and only the missing computer is left to refuse. The copy must be made before
             // "plain" is erased, as it is copied from there.
             auto& session = s.sessions.make_mut().at(w.session);
             session.machines.emplace("ghost", session.machines.at("plain"));
             session.machines.erase("plain");
             session.config.machines = { "ubu", "ghost" };
         }, "invalid machine grant" },
        { "no tabs", ubu([](MachineSession& m) { m.browser.tabs.clear(); }), "invalid browser checkpoint" },
        { "active tab past the end", ubu([](MachineSession& m) { m.browser.active = 1; }), "invalid browser checkpoint" },
        { "history position", ubu([](MachineSession& m) {
             // With a single history entry the only valid position is 0, so 1 is just past the
             // end.
             m.browser.tabs[0].history.resize(1);
             m.browser.tabs[0].position = 1;
         }), "invalid browser checkpoint" },
        { "window browser without window", ubu([](MachineSession& m) { m.browser_windows.emplace(9, browser::BrowserState {}); }),
            "invalid background browser checkpoint" },
        { "window browser on an editor", ubu([](MachineSession& m) { m.browser_windows.emplace(1, browser::BrowserState {}); }),
            "invalid background browser checkpoint" },
        { "stacking a missing window", ubu([](MachineSession& m) { m.desktop.stacking = { 1, 9 }; }), "invalid window stacking" },
        { "stacking twice", ubu([](MachineSession& m) { m.desktop.stacking = { 1, 1 }; }), "invalid window stacking" },
        { "focus on a missing window", ubu([](MachineSession& m) { m.desktop.focused = 9; }), "invalid window focus" },
        { "focus on a minimized window", ubu([](MachineSession& m) {
             // The window exists and has the focus; being minimized is the one thing wrong with
             // it.
             m.desktop.focused = 1;
             m.desktop.windows.at(1).minimized = true;
         }), "invalid window focus" },
        { "width 32768", frame({ 0, 0, 32768, 10 }), "" },
        { "width 32769", frame({ 0, 0, 32769, 10 }), "invalid window geometry" },
        { "width 0", frame({ 0, 0, 0, 10 }), "invalid window geometry" },
        { "height 0", frame({ 0, 0, 10, 0 }), "invalid window geometry" },
        { "x -32768", frame({ -32768, 0, 10, 10 }), "" },
        { "x -32769", frame({ -32769, 0, 10, 10 }), "invalid window geometry" },
        { "restored frame", ubu([](MachineSession& m) { m.desktop.windows.at(1).restored_frame = scene::Rect { 0, 40000, 10, 10 }; }),
            "invalid window geometry" },
        { "capture resize:ne", ubu([](MachineSession& m) { m.desktop.pointer_capture = applications::PointerCapture { 1, "resize:ne" }; }), "" },
        { "capture spelt out", ubu([](MachineSession& m) { m.desktop.pointer_capture = applications::PointerCapture { 1, "resize:northeast" }; }),
            "invalid pointer capture" },
        { "capture of a missing window", ubu([](MachineSession& m) { m.desktop.pointer_capture = applications::PointerCapture { 9, "drag" }; }),
            "invalid pointer capture" },
        { "unknown application", ubu([](MachineSession& m) {
             // Only the code "unknown_application" is compared here, because the message is left
             // empty.
             m.registered.instances.emplace("x", applications::AppInstance { "nowhere", 1, json::Value() });
         }), "", "unknown_application" },
        { "window process not a window's", ubu([](MachineSession& m) { m.window_processes = { { 1, 1 } }; }),
            "invalid window processes" },
        { "window process of a missing window", ubu([](MachineSession& m) { m.window_processes = { { 9, 1 } }; }),
            "invalid window processes" },
        { "browser focus on an editor", ubu([](MachineSession& m) { m.active_browser_window = 1; }), "invalid browser focus" },
        { "browser focus on a missing window", ubu([](MachineSession& m) { m.active_browser_window = 9; }), "invalid browser focus" },
        { "browser focus on a browser window", ubu([&](MachineSession& m) { live_browser_window(m); }), "" },
        { "browser focus on a window whose state is also parked", ubu([&](MachineSession& m) {
             // Window 2 alone is accepted in the row before. Parking a second state for it would
             // give one window two browser states, so the same focus is now refused.
             live_browser_window(m);
             m.browser_windows.emplace(2, browser::BrowserState {});
         }), "invalid browser focus" },
        { "touch scroll of a missing window", ubu([](MachineSession& m) { m.touch_scroll = TouchScroll { .window = 9 }; }),
            "invalid touch scroll" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row edits its own copy, so the changes don't add up from row to row.
        auto changed = base;
        c.change(changed);
        auto result = w.environment.restore(changed);
        if (c.message.empty() && c.code == "invalid") {
            EXPECT_TRUE(result) << result.error().message;
            // An accepted row really changed the environment. Going back to the base makes the
            // digest check below hold for this row too and gives the next one a clean start.
            ASSERT_TRUE(w.environment.restore(base));
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().code, c.code);
            if (!c.message.empty())
                EXPECT_EQ(result.error().message, c.message);
            EXPECT_FALSE(result.error().reason);
        }
        EXPECT_EQ(seen(w.environment), before);
    }
}

// The smallest application that can be registered. Its behaviour is empty because the test below
// needs only its version, 2.
class Counter final : public sdk::Application {
public:
    std::uint32_t version() const override { return 2; }
    Result<json::Value> launch(json::Value, const sdk::AppContext&) const override { return json::Value(); }
    Result<std::vector<sdk::AppEffect>> event(json::Value&, const sdk::AppContext&, const sdk::AppEvent&) const override
    {
        return std::vector<sdk::AppEffect> {};
    }
    Result<protocol::Page> page(const json::Value&, const sdk::AppContext&) const override { return protocol::Page {}; }
};

TEST(Snapshot, RestoreComparesApplicationVersions)
{
    sdk::Registry registry;
    // The registry has to be filled first, since it is moved into the environment when that is
    // built.
    registry.applications.emplace("counter", std::make_shared<const Counter>());
    auto environment = build(testing::definition(world), std::move(registry));
    auto id = *environment.environment(config({ "plain" }, { "application.v1" }));
    auto before = seen(environment);
    // Version 1 comes first and is refused, so the environment is still untouched when version 2
    // is tried.
    for (std::uint32_t version : { 1u, 2u }) {
        SCOPED_TRACE(version);
        auto snapshot = environment.snapshot();
        // The instance is written straight into the snapshot, as if it had been saved by an
        // application of the given version; the application itself is not launched.
        machine(snapshot, id, "plain").registered.instances.emplace("counter-0",
            applications::AppInstance { "counter", version, json::Value() });
        auto restored = environment.restore(snapshot);
        if (version == 2) {
            EXPECT_TRUE(restored) << restored.error().message;
        } else {
            ASSERT_FALSE(restored);
            EXPECT_EQ(restored.error().message, "application version mismatch");
            EXPECT_EQ(seen(environment), before);
        }
    }
}

TEST(Snapshot, RestoreAfterStepsGivesTheStateBack)
{
    auto w = opened();
    step(w, "mkdir /tmp/one");
    auto snapshot = w.environment.snapshot();
    auto before = seen(w.environment);
    // The digest holds only the number of journal entries, so the text is kept as well to compare
    // their content.
    auto journal = json::to_text(w.environment.journal());

    step(w, "mkdir /tmp/two && echo x > /tmp/two/f");
    ASSERT_TRUE(w.environment.environment(config({ "plain" }, { "terminal.v1" })));
    // Makes sure that the steps and the extra session were visible in the digest; without that,
    // the equality after the restore would prove little.
    ASSERT_NE(seen(w.environment), before);

    ASSERT_TRUE(w.environment.restore(snapshot));
    EXPECT_EQ(seen(w.environment), before);
    EXPECT_EQ(json::to_text(w.environment.journal()), journal);
    // The snapshot stayed as taken and serves again after further steps.
    step(w, "mkdir /tmp/three");
    ASSERT_TRUE(w.environment.restore(snapshot));
    EXPECT_EQ(seen(w.environment), before);
    // Step verification comes with a snapshot.
    auto verified = snapshot;
    // The flag is part of the snapshot, so restoring this copy turns verification on. The step
    // that follows then records a state hash in its journal entry, which must match the hash of
    // the environment right after it.
    verified.verify_steps = true;
    ASSERT_TRUE(w.environment.restore(verified));
    step(w, "true");
    EXPECT_EQ(w.environment.journal().entries.back().value.state_hash, *w.environment.state_hash());
}

TEST(Snapshot, ForksAgreeAndStayIndependent)
{
    auto w = opened();
    step(w, "mkdir /tmp/one");
    auto snapshot = w.environment.snapshot();
    auto original = seen(w.environment);

    auto first = w.environment.fork(snapshot);
    auto second = w.environment.fork(snapshot);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(seen(*first), original);
    EXPECT_EQ(seen(*second), original);

    // The fork is moved out of its result, so only this object may be used from here on. It knows
    // the original's session id because the sessions came with the snapshot.
    Opened forked { std::move(*first), w.session };
    // The fork and, further down, the original write different text to the same path. After each
    // write the other two environments must look as they did before, so no files are shared
    // between them.
    step(forked, "echo a > /tmp/one/a");
    auto after_fork_step = seen(forked.environment);
    EXPECT_NE(after_fork_step, original);
    EXPECT_EQ(seen(*second), original);
    EXPECT_EQ(seen(w.environment), original);

    step(w, "echo b > /tmp/one/a");
    EXPECT_EQ(seen(forked.environment), after_fork_step);
    EXPECT_EQ(seen(*second), original);

    // A fork refused by the checks is no environment.
    auto bad = snapshot;
    // The fork goes through the same version check as a restore and gives the same message.
    bad.version = 0;
    auto refused = w.environment.fork(bad);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "unsupported environment snapshot");
}

TEST(Snapshot, ResetKeepsSessionsAndStartsTheWorldAgain)
{
    auto w = opened();
    auto id = w.session;
    auto fresh = seen(w.environment);
    // Copied and not referenced, so that it can still be compared after the reset.
    auto grants = w.environment.sessions().at(id).config;
    // Changes the world in both directions: a folder made at first login goes away and a new one
    // appears. The reset has to undo both.
    step(w, "rmdir /home/ana/Music && mkdir /tmp/gone");
    ASSERT_TRUE(w.environment.machine_mut(id, "ubu"));
    (*w.environment.machine_mut(id, "ubu"))->desktop.windows.emplace(1, window(1));

    ASSERT_TRUE(w.environment.reset(7));
    EXPECT_TRUE(w.environment.journal().entries.empty());
    const auto& session = w.environment.sessions().at(id);
    // The session keeps its id and its grant, but the state of its machines starts anew, so the
    // window added above is gone.
    EXPECT_EQ(json::to_text(session.config), json::to_text(grants));
    EXPECT_TRUE(session.machines.at("ubu").desktop.windows.empty());
    const auto* computer = *w.environment.kernel().computer("ubu");
    EXPECT_TRUE(computer->vfs.lookup("/home/ana/Music", true));
    EXPECT_FALSE(computer->vfs.lookup("/tmp/gone", true));
    EXPECT_EQ(w.environment.next_session(), 1u);
    // The same seed gives the world as it was first opened.
    EXPECT_EQ(*w.environment.state_hash(), fresh.hash);

    // The counter is not rewound.
    EXPECT_EQ(*w.environment.environment(config({ "plain" }, { "terminal.v1" })), "session-1");

    // Another seed is another world, with the same sessions.
    ASSERT_TRUE(w.environment.reset(8));
    // Both the first session and the one opened after the first reset are still there.
    EXPECT_EQ(w.environment.sessions().size(), 2u);
    EXPECT_NE(*w.environment.state_hash(), fresh.hash);
}

TEST(Snapshot, ExportImportsIntoAFreshWorldExactly)
{
    auto w = opened();
    step(w, "mkdir /tmp/one && echo hi > /tmp/one/f");
    // A step on the second machine, so that the document carries work from both.
    step(w, "ls /tmp", "plain");
    auto text = w.environment.export_snapshot();
    ASSERT_TRUE(text) << text.error().message;

    // Built from the same definition but without a session or a step, so the sessions and the
    // journal compared below can only have come from the document.
    auto other = build(world);
    auto imported = other.import_snapshot(*text);
    ASSERT_TRUE(imported) << imported.error().message;
    EXPECT_EQ(seen(other), seen(w.environment));
    // Exporting again must give the same text byte for byte, so nothing is lost or reordered on
    // the way through.
    EXPECT_EQ(*other.export_snapshot(), *text);

    // The next step continues the imported journal.
    Opened next { std::move(other), w.session };
    step(next, "true");
    const auto& entries = next.environment.journal().entries;
    // Two entries were imported and one step was run, which makes three. The new entry must hold
    // the hash of the last imported one, or the chain would break at the seam.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].previous_hash, entries[1].hash);
    EXPECT_FALSE(next.environment.journal().first_break());

    // Members it does not know are skipped; verify_steps comes from the document.
    auto value = testing::parse(*text);
    // Edits the parsed document: one member that the reader doesn't know, and verify_steps
    // switched on, which the new environment must then report.
    auto& object = value.as_object();
    object.insert_or_assign("comment", json::Value("kept aside"));
    object.insert_or_assign("verify_steps", json::Value(true));
    auto third = build(world);
    ASSERT_TRUE(third.import_snapshot(json::to_text(value)));
    EXPECT_TRUE(third.verify_steps());
}

// A payload nested past what the reader takes below its place makes export fail, not
// import; one the reader takes exports and imports.
TEST(Snapshot, ExportRefusesWhatImportWouldRefuse)
{
    // 200 levels pass and 300 are too deep. Each gets a world of its own, so that the deep payload
    // of one can't affect the other.
    for (auto [levels, exports] : { std::pair { 200, true }, std::pair { 300, false } }) {
        SCOPED_TRACE(levels);
        auto w = opened();
        // Each level starts with a text whose escapes hide a quotation mark and a bracket.
        json::Value payload;
        // Every turn wraps the payload so far into a new array, so the count of turns is the depth
        // of nesting. The text comes before the nested part, so its escaped quotation mark and
        // bracket are met at each level on the way down.
        for (int level = 0; level < levels; ++level)
            payload = json::Value(json::Array { json::Value("q\"[\\"), std::move(payload) });
        // The payload is no command object, and only the step's own result is checked here, not
        // the outcome of the action. What counts is that the payload ends up in the exported
        // document.
        ASSERT_TRUE(w.environment.step(w.session, { protocol::ActionEnvelope::make("terminal.v1", "execute", "ubu", payload) }));
        auto text = w.environment.export_snapshot();
        if (exports) {
            ASSERT_TRUE(text) << text.error().message;
            auto other = build(world);
            EXPECT_TRUE(other.import_snapshot(*text));
        } else {
            ASSERT_FALSE(text);
            EXPECT_EQ(text.error().code, "serialization");
            EXPECT_NE(text.error().message.find("recursion limit exceeded"), std::string::npos) << text.error().message;
        }
    }
}

// Python's json reads the document and, written back compactly, gives the same bytes.
TEST(Snapshot, PythonReadsTheExport)
{
    auto w = opened();
    // Puts the two UTF-8 bytes of é into a folder name and a file path. The shell's printf turns
    // the \t into a real tab, so the export has both non-ASCII text and a character that JSON must
    // escape.
    step(w, "mkdir /tmp/caf\xC3\xA9 && printf 'tab\\there' > /tmp/caf\xC3\xA9/f");
    auto text = w.environment.export_snapshot();
    ASSERT_TRUE(text) << text.error().message;
    // The process id keeps test runs going on at the same time from using each other's files.
    auto base = std::filesystem::temp_directory_path() / ("hv_export_" + std::to_string(::getpid()));
    auto document = base.string() + ".json";
    auto answer = base.string() + ".out";
    // The stream is a temporary and closes at the end of this statement, so the whole document is
    // on disk before Python opens it.
    std::ofstream(document, std::ios::binary) << *text;
    // Compact separators and ensure_ascii=False make Python write in the export's own style.
    // Python keeps the order of members, so the comparison covers order as well as values. The
    // script and both paths stand in single quotes, so a path must not contain one.
    std::string command = "/usr/bin/python3 -c 'import json, sys; t = open(sys.argv[1], encoding=\"utf-8\").read(); "
                          "print(json.dumps(json.loads(t), separators=(\",\", \":\"), ensure_ascii=False) == t)' '"
        + document + "' > '" + answer + "' 2>&1";
    int status = std::system(command.c_str());
    std::stringstream out;
    out << std::ifstream(answer).rdbuf();
    // Both files go before the assertions, so a failure leaves nothing behind. Error output was
    // sent to the answer file too, and has already been read into the message shown on failure.
    std::filesystem::remove(document);
    std::filesystem::remove(answer);
    ASSERT_EQ(status, 0) << out.str();
    EXPECT_EQ(out.str(), "True\n");
}

TEST(Snapshot, ExportWaitsForLiveHostEffects)
{
    auto w = opened();
    // Plants a pending host effect directly in the kernel, so the test needs no real host
    // operation.
    kernel::testing::RuntimeAccess::add_live_effect(w.environment.kernel(), "host-1");
    auto refused = w.environment.export_snapshot();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "external_effect_pending");
    EXPECT_EQ(refused.error().message, "complete live host effects before portable snapshot or fork");
}

TEST(Snapshot, ImportFailuresChangeNothing)
{
    auto w = opened();
    step(w, "mkdir /tmp/one");
    step(w, "mkdir /tmp/two");
    // The two steps give the journal entries 0 and 1, which the changed documents below are made
    // from.
    auto text = *w.environment.export_snapshot();

    // The document's journal entries, changed one way each.
    auto with_entries = [&](std::function<void(json::Array&)> change) {
        auto value = testing::parse(text);
        change(value.as_object().find("journal")->as_object().find("entries")->as_array());
        return json::to_text(value);
    };
    auto entry_member = [](json::Value& entry, std::string_view key) -> json::Value& {
        return *entry.as_object().find(key);
    };
    std::string tampered = text;
    // The search starts at the journal, so the match is the recorded command and not an earlier
    // mention elsewhere in the document.
    auto at = tampered.find("mkdir /tmp/two", tampered.find("\"journal\":"));
    ASSERT_NE(at, std::string::npos);
    // Offset 11 is the "t" of "two", which gives "mkdir /tmp/Xwo". The length and the JSON stay
    // valid, so the change shows only when the journal is checked.
    tampered[at + 11] = 'X';
    // Cuts the document before its last member and closes the object again. The expected error
    // column is the length of this shortened text, because the missing field is noticed at the
    // closing brace.
    std::string without_verify = text.substr(0, text.rfind(",\"verify_steps\"")) + "}";

    struct Case {
        const char* name;
        std::string document;
        std::string code;
        std::string message; // the message's beginning
    };
    // The code tells how far a document got: "serialization" means that the text could not be read
    // as a snapshot, "invalid" that it was read and then refused. Version -1 fails as a value
    // while version 2 is read and found unsupported. Both rows replace the first member by keeping
    // the text from its first comma on.
    const std::vector<Case> cases {
        { "tampered payload", tampered, "invalid", "invalid action journal" },
        { "first previous hash", with_entries([&](json::Array& entries) { entry_member(entries[0], "previous_hash") = json::Value("x"); }),
            "invalid", "invalid action journal" },
        { "indexes 0, 2", with_entries([&](json::Array& entries) { entry_member(entries[1], "index") = json::Value(std::uint64_t(2)); }),
            "invalid", "invalid action journal" },
        { "missing verify_steps", without_verify, "serialization",
            "missing field `verify_steps` at line 1 column " + std::to_string(without_verify.size()) },
        { "trailing value", text + " {}", "serialization", "trailing characters" },
        { "version -1", "{\"version\":-1" + text.substr(text.find(',')), "serialization", "invalid value" },
        { "version 2", "{\"version\":2" + text.substr(text.find(',')), "invalid", "unsupported environment snapshot" },
        { "empty text", "", "serialization", "EOF while parsing a value" },
        { "another world", [&] {
             // A valid export, but from a world with a third machine. Only its code is compared,
             // as an empty message matches any beginning.
             auto other = build({ { { "ubu", "virtual-ubuntu" }, { "plain" }, { "third" } } });
             return *other.export_snapshot();
         }(), "invalid", "" },
    };
    auto before = seen(w.environment);
    // The digest has no direct view of the sessions, so their full text is compared as well.
    auto sessions = json::to_text(w.environment.sessions());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = w.environment.import_snapshot(c.document);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, c.code);
        // Compares just the beginning of the message, so a row can leave out details that follow,
        // such as a position in the text.
        EXPECT_EQ(result.error().message.substr(0, c.message.size()), c.message) << result.error().message;
        EXPECT_EQ(seen(w.environment), before);
        EXPECT_EQ(json::to_text(w.environment.sessions()), sessions);
    }
}

} // namespace
} // namespace hv::environment
