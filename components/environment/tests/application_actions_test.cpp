// The application family: listing, launching (built-ins under either name, web
// aliases, the browser's grant), focus and close, window and shell targets, and the
// shell's global buttons.
#include <gtest/gtest.h>

#include "environment_fixture.hpp"
#include "hv/environment/actor_errors.hpp"
#include "hv/json/codec.hpp"

namespace hv::environment {
namespace {

using testing::WorldSpec;

// Passed as the second part of a WorldSpec, this adds "crm", an application of kind browser with a
// label and a fixed address.
json::Value web_apps()
{
    return testing::parse(R"({"desktop_apps": [
        {"id": "crm", "kind": "browser", "label": "Sales CRM", "url": "https://crm.test/"}
    ]})");
}

// One environment with one session over the machines in the spec. Tests send operations through
// run and then read the resulting state through state and window.
struct Desk {
    Environment environment;
    std::string id;

    // The default grants both families; a test passes application.v1 alone to see what a session
    // without the browser family is refused. The session's id is dereferenced unchecked, so the
    // spec must be one the environment accepts.
    Desk(WorldSpec spec, std::vector<std::string> actions = { "application.v1", "browser.v1" })
        : environment(testing::build(spec))
    {
        std::vector<std::string> machines;
        for (const auto& machine : spec.machines)
            machines.push_back(machine.id);
        id = *environment.environment(testing::config(machines, std::move(actions)));
    }

    // The family is fixed to application.v1 and the actor to "agent", so tests vary the session's
    // grants, the operation, the JSON text and the machine.
    Result<json::Value> run(std::string op, std::string payload, std::string machine = "m")
    {
        return environment.dispatch(id, "agent", testing::action("application.v1", op, machine, payload));
    }
    // The session is looked up again on each call, so a test sees what the latest run left behind.
    const MachineSession& state(std::string machine = "m") { return environment.sessions().at(id).machines.at(machine); }
    const applications::Window& window(std::uint64_t window, std::string machine = "m")
    {
        return state(machine).desktop.windows.at(window);
    }
};

std::string text(const json::Value& value) { return json::to_text(value); }

// Flattens a result into code, message and bracketed reason, so one comparison covers all three.
// The code comes first, which is why a message like "invalid window id" reads "invalid invalid
// window id". A success starts with "ok ", so it cannot match an expected error and its value
// shows in the failure output.
std::string failure(const Result<json::Value>& result)
{
    if (result)
        return "ok " + text(*result);
    auto reason = result.error().reason ? " (" + *result.error().reason + ")" : std::string();
    return result.error().code + " " + result.error().message + reason;
}

// Just the JSON boolean false lifts the filter. The string "false", the number 0, true and an
// absent member each leave the list at the two installed applications.
TEST(ApplicationActions, ListKeepsInstalledUnlessFalse)
{
    Desk desk(WorldSpec { { { "m", "linux", "/home/ana", {}, {}, { "files", "terminal" } } } });
    auto all = *desk.run("list", R"({"installed": false})");
    // Pins the size of the full list for this machine, so adding or removing an application there
    // means updating this number. The assertion also guards the index used further down.
    ASSERT_EQ(all.as_array().size(), 33u);
    for (const char* payload : { "{}", R"({"installed": "false"})", R"({"installed": 0})", R"({"installed": true})" }) {
        SCOPED_TRACE(payload);
        auto listed = *desk.run("list", payload);
        // Comparing serialized text fixes the order of the entries and their members as well as
        // their values.
        EXPECT_EQ(text(listed),
            R"([{"blocked_by":null,"id":"files","installed":true,"kind":"builtin","label":"Files","launchable":true},)"
            R"({"blocked_by":null,"id":"terminal","installed":true,"kind":"builtin","label":"Terminal","launchable":true}])");
    }
    // An entry that is not installed stays in the full list, with launchable false and the reason
    // in blocked_by.
    EXPECT_EQ(text(all.as_array()[1]),
        R"({"blocked_by":"application_not_installed","id":"browser","installed":false,"kind":"builtin","label":"Browser","launchable":false})");
}

TEST(ApplicationActions, LaunchChecks)
{
    // The machine lists "files" and "text_editor", yet the launches below also succeed as
    // "file_manager" and "editor", so both names must lead to the same installed entry.
    WorldSpec spec { { { "m", "linux", "/home/ana", {}, {}, { "files", "text_editor", "terminal", "calendar", "browser" } } } };
    Desk desk(spec);
    // Same machine, but the session lacks browser.v1; any difference in outcome comes from the
    // grant.
    Desk no_browser(spec, { "application.v1" });

    EXPECT_EQ(text(*desk.run("launch", R"({"kind": "file_manager"})")), R"({"window":0})");
    EXPECT_EQ(text(*desk.run("launch", R"({"kind": "editor"})")), R"({"window":1})");
    EXPECT_EQ(desk.window(0).app_id, "file_manager");
    EXPECT_EQ(failure(desk.run("launch", R"({"kind": "mail"})")),
        "not_found application is not installed (application_not_installed)");
    EXPECT_EQ(failure(desk.run("launch", "{}")), "invalid missing string argument");

    // The grant is checked before the computer: "browser" fails so even where the
    // machine does not exist.
    auto browser = no_browser.run("launch", R"({"kind": "browser"})", "nowhere");
    EXPECT_EQ(failure(browser), "denied browser application interaction is not permitted (browser_family_required)");
    // The reason carried by the internal error selects the sentence shown to the actor, here
    // naming the family that is missing.
    EXPECT_EQ(actor_error(browser.error()).message, "this action also requires the browser.v1 action family");

    // A native application the world cannot build yet is refused by the desktop, after
    // the session's shown state was reset.
    EXPECT_EQ(failure(desk.run("launch", R"({"kind": "calendar"})")),
        "invalid application calendar is not available in this world yet");
}

TEST(ApplicationActions, LaunchOnLooks)
{
    // Each machine numbers its windows separately, so the first launch on "mac" and on "phone" is
    // window 0 again.
    WorldSpec spec { { { "m", "virtual-ubuntu" }, { "mac", "virtual-macos" }, { "phone", "virtual-android" } } };
    Desk desk(spec);

    // A file manager on a desktop look opens the home folder; Ubuntu's in a grid.
    auto files = *desk.run("launch", R"({"kind": "files"})");
    const auto& content = std::get<applications::AppState::Files>(desk.window(0).state.value);
    EXPECT_EQ(content.tabs.at(0).path, "/home/ana");
    EXPECT_EQ(content.tabs.at(0).view, applications::FileView::grid);
    ASSERT_TRUE(desk.run("launch", R"({"kind": "files"})", "mac"));
    EXPECT_EQ(std::get<applications::AppState::Files>(desk.window(0, "mac").state.value).tabs.at(0).view,
        applications::FileView::list);
    // The phone look has no home folder start: its file manager opens at the root.
    ASSERT_TRUE(desk.run("launch", R"({"kind": "files"})", "phone"));
    EXPECT_EQ(std::get<applications::AppState::Files>(desk.window(0, "phone").state.value).tabs.at(0).path, "/");

    // A browser without an address waits for one to be typed.
    auto browser = *desk.run("launch", R"({"kind": "browser"})");
    // The file manager already took 0 on this machine, so the browser is window 1, the number
    // active_browser_window must hold below.
    EXPECT_EQ(text(browser), R"({"window":1})");
    EXPECT_TRUE(desk.state().browser_visible);
    EXPECT_TRUE(desk.state().address_focused);
    EXPECT_EQ(desk.state().active_browser_window, 1u);
}

TEST(ApplicationActions, AliasOpensItsPageTitledWithItsLabel)
{
    WorldSpec spec { { { "m", "virtual-macos", "/home/ana", {}, {}, { "browser", "crm" } } }, web_apps() };
    Desk desk(spec);
    // The page's load belongs to the browser; the window is what the launch makes.
    (void)desk.run("launch", R"({"kind": "crm", "argument": "ignored"})");
    const auto& window = desk.window(0);
    EXPECT_EQ(window.app_id, "crm");
    EXPECT_EQ(window.title, "Sales CRM");
    EXPECT_EQ(std::get<applications::AppState::Browser>(window.state.value).address, "https://crm.test/");
    // Unlike a plain browser launch, the address is already known and there is nothing to type.
    EXPECT_FALSE(desk.state().address_focused);

    // An alias of kind browser needs the browser grant as well; otherwise it would be a way round
    // the check on "browser".
    Desk apps_only(spec, { "application.v1" });
    EXPECT_EQ(failure(apps_only.run("launch", R"({"kind": "crm"})")),
        "denied browser application interaction is not permitted (browser_family_required)");
}

TEST(ApplicationActions, FocusAndClose)
{
    Desk desk(WorldSpec { { { "m" } } });
    // The launch order fixes the ids used below: the terminal is 0 and the editor is 1.
    ASSERT_TRUE(desk.run("launch", R"({"kind": "terminal"})"));
    ASSERT_TRUE(desk.run("launch", R"({"kind": "editor"})"));
    // The id must be a number: the string "0" counts as missing, whereas 0.0 is accepted in the
    // close below because its value is whole. A well-formed id with no window behind it gets a
    // different error.
    EXPECT_EQ(failure(desk.run("focus", R"({"window": "0"})")), "invalid window required");
    EXPECT_EQ(failure(desk.run("close", "{}")), "invalid window required");
    EXPECT_EQ(failure(desk.run("focus", R"({"window": 9})")), "invalid window not found");
    EXPECT_EQ(text(*desk.run("focus", R"({"window": 0})")), "null");
    EXPECT_EQ(desk.state().desktop.focused, 0u);
    EXPECT_EQ(text(*desk.run("close", R"({"window": 0.0})")), "null");
    EXPECT_FALSE(desk.state().desktop.windows.contains(0));
    // Closing the focused window hands the focus to the one that remains.
    EXPECT_EQ(desk.state().desktop.focused, 1u);
}

TEST(ApplicationActions, ShellAndWindowTargets)
{
    Desk desk(WorldSpec { { { "m" } } });
    ASSERT_TRUE(desk.run("launch", R"({"kind": "files"})"));
    ASSERT_TRUE(desk.run("launch", R"({"kind": "terminal"})"));

    struct Case {
        const char* payload;
        const char* expected;
    };
    // Targets read as window:id:interaction or shell:name. The id is parsed first, then the
    // interaction: "window:0" names an existing window but lacks the last part. Window 5 is well
    // formed and fails at the lookup. Any other prefix, such as "dock:", is refused as not being a
    // shell target.
    const Case cases[] = {
        { R"({"target": "window:x:close"})", "invalid invalid window id" },
        { R"({"target": "window:-1:close"})", "invalid invalid window id" },
        { R"({"target": "window:0"})", "invalid invalid window interaction" },
        { R"({"target": "window:5:content:files-newtab"})", "invalid window not found" },
        { R"({"target": "dock:files"})", "invalid not a shell interaction target (unknown_shell_target)" },
        { R"({"target": "shell:nothing"})", "invalid unknown shell interaction (unknown_shell_target)" },
        { R"({"target": 5})", "invalid missing string argument" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(failure(desk.run("shell", c.payload)), c.expected);
    }

    // A control of the window's content is clicked after focusing it.
    EXPECT_EQ(text(*desk.run("shell", R"({"target": "window:+0:content:files-newtab"})")), "null");
    EXPECT_EQ(desk.state().desktop.focused, 0u);
    EXPECT_EQ(std::get<applications::AppState::Files>(desk.window(0).state.value).tabs.size(), 2u);

    // A shell target inside a window target runs after the focus.
    EXPECT_EQ(text(*desk.run("shell", R"({"target": "window:1:content:shell:home"})")), "null");
    EXPECT_FALSE(desk.state().desktop.focused);
    EXPECT_TRUE(desk.window(0).minimized && desk.window(1).minimized);
}

// The steps build on each other and name no window: with a single terminal open, maximize and
// minimize act on window 0. Reordering them changes what each check sees.
TEST(ApplicationActions, GlobalButtonsAndUnlistedOperations)
{
    Desk desk(WorldSpec { { { "m", "virtual-windows" } } });
    ASSERT_TRUE(desk.run("launch", R"({"kind": "terminal"})"));
    EXPECT_EQ(text(*desk.run("launcher", "{}")), "null");
    EXPECT_TRUE(desk.state().desktop.launcher_open);
    EXPECT_EQ(text(*desk.run("maximize", "{}")), "null");
    EXPECT_TRUE(desk.window(0).maximized);
    EXPECT_EQ(text(*desk.run("minimize", "{}")), "null");
    EXPECT_TRUE(desk.window(0).minimized);
    // Window 0 was just minimized, and the switcher brings the focus back to it.
    EXPECT_EQ(text(*desk.run("switcher", "{}")), "null");
    EXPECT_EQ(desk.state().desktop.focused, 0u);
    EXPECT_EQ(text(*desk.run("home", "{}")), "null");
    EXPECT_FALSE(desk.state().desktop.focused);
    // Operation names match exactly, including case, so "Launch" is not "launch". "shell:home" is
    // a target for the shell operation, not an operation itself.
    for (const char* op : { "open", "Launch", "shell:home" }) {
        SCOPED_TRACE(op);
        EXPECT_EQ(failure(desk.run(op, "{}")), "invalid unsupported action operation (unsupported_operation)");
    }
}

} // namespace
} // namespace hv::environment
