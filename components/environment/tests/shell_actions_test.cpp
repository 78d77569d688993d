// Shell targets: launching or bringing forward, the on-screen keyboard, browser tabs
// and history, window commands with the work area of each look, and what a command
// asks to open.
#include <gtest/gtest.h>

#include "environment_fixture.hpp"
#include "hv/environment/frame.hpp"
#include "hv/json/codec.hpp"

namespace hv::environment {
namespace {

using applications::desktop_scene::DesktopTheme;
using testing::WorldSpec;

// An environment with one session already open on all machines of the spec, which is what the
// tests below need before they can run a target.
struct Shell {
    Environment environment;
    std::string id;

    // The default families leave out "browser.v1". Tests that need browser actions to succeed pass
    // their own list, and others rely on the refusal.
    explicit Shell(WorldSpec spec, std::vector<std::string> actions = { "application.v1", "terminal.v1" })
        : environment(testing::build(spec))
    {
        // The grant keeps the order of the spec. The result is dereferenced unchecked, so the spec
        // and the families must be ones the environment accepts.
        std::vector<std::string> machines;
        for (const auto& machine : spec.machines)
            machines.push_back(machine.id);
        id = *environment.environment(testing::config(machines, std::move(actions)));
    }

    // Hands the target straight to shell_action without an action envelope, so the answer or error
    // is seen exactly as the shell gives it.
    Result<json::Value> run(std::string_view target, std::string machine = "m")
    {
        return environment.shell_action(id, machine, "agent", target);
    }
    // Opens a window through dispatch and not through a shell target, so a test can set up its
    // windows without leaning on the code it checks. A failure is recorded by the expectation; the
    // 0 returned then is no proof of it, since 0 is also the id of a first window. The kind goes
    // into the JSON unescaped and must hold no quotes.
    std::uint64_t launch(std::string kind, std::string machine = "m")
    {
        auto opened = environment.dispatch(id, "agent",
            testing::action("application.v1", "launch", machine, R"({"kind": ")" + kind + R"("})"));
        EXPECT_TRUE(opened) << opened.error().message;
        return opened ? opened->find("window")->as_unsigned() : 0;
    }
    // Gives a reference into the environment, so tests can both read the state and put it into a
    // shape that no target would produce. The machine must be in the grant.
    MachineSession& state(std::string machine = "m") { return **environment.machine_mut(id, machine); }
};

// Turns either outcome into one string to compare. An error becomes its code, its message and, if
// present, its reason in brackets; a success becomes its JSON text. So "null" is a success without
// a value, and "invalid invalid tab" is code "invalid" with message "invalid tab".
std::string answer(const Result<json::Value>& result)
{
    if (!result)
        return result.error().code + " " + result.error().message
            + (result.error().reason ? " (" + *result.error().reason + ")" : std::string());
    return json::to_text(*result);
}

// Makes a failed comparison readable. A plain rectangle converts to the optional, so both sides of
// a check can go through here.
std::string rect_text(const std::optional<scene::Rect>& rect)
{
    return rect ? json::to_text(json::to_value(*rect)) : std::string("none");
}

TEST(ShellActions, NeedTheApplicationFamily)
{
    Shell shell(WorldSpec { { { "m" } } }, { "terminal.v1" });
    // The last target does not exist, yet it gets the same refusal as the real ones: the family is
    // checked before the target is understood.
    for (auto target : { "shell:home", "shell:search", "shell:nothing" }) {
        SCOPED_TRACE(target);
        EXPECT_EQ(answer(shell.run(target)),
            "denied application interaction is not permitted (application_family_required)");
    }
}

TEST(ShellActions, PanelTargetsAnswerFirst)
{
    Shell shell(WorldSpec { { { "m", "virtual-ios" } } });
    // A leading plus sign is accepted, so "+2" is page 2, but the sign alone holds no number and
    // is refused.
    EXPECT_EQ(answer(shell.run("shell:home-page:+2")), R"({"page":2})");
    EXPECT_EQ(shell.state().desktop.home_page, 2u);
    EXPECT_EQ(answer(shell.run("shell:home-page:+")), "invalid invalid home screen page");
}

TEST(ShellActions, LaunchBringsAnOpenWindowForward)
{
    Shell shell(WorldSpec { { { "m", "linux", "/home/ana", { { "/home/ana/a.txt", "alpha" } } } } });
    auto editor = shell.launch("editor");
    // With the id cleared, the launch below has to recognise the editor by something else that the
    // window holds.
    shell.state().desktop.windows.at(editor).app_id.clear(); // a window opened without an application id
    auto terminal = shell.launch("terminal");
    // The terminal was opened last and has the focus, so the next launch must really move it.
    ASSERT_EQ(shell.state().desktop.focused, terminal);

    // Without an argument the open editor is focused.
    EXPECT_EQ(answer(shell.run("shell:launch:editor")), R"({"window":)" + std::to_string(editor) + "}");
    EXPECT_EQ(shell.state().desktop.focused, editor);
    EXPECT_EQ(shell.state().desktop.windows.size(), 2u);

    // With an argument it always opens anew.
    auto again = shell.run("shell:launch:editor//home/ana/a.txt");
    // The first slash ends the application's name and the rest is its argument, so
    // "editor//home/ana/a.txt" opens "/home/ana/a.txt".
    ASSERT_TRUE(again) << again.error().message;
    auto opened = again->find("window")->as_unsigned();
    EXPECT_NE(opened, editor);
    const auto& content = std::get<applications::AppState::Editor>(shell.state().desktop.windows.at(opened).state.value);
    EXPECT_EQ(content.path, "/home/ana/a.txt");
    EXPECT_EQ(content.text, "alpha");

    // "open:" names an application the same way; the desktop selection clears.
    shell.state().desktop.desktop_selection = "terminal";
    EXPECT_EQ(answer(shell.run("shell:open:terminal")), R"({"window":)" + std::to_string(terminal) + "}");
    EXPECT_FALSE(shell.state().desktop.desktop_selection);

    // Both forms, without and with an argument, refuse an application that the machine lacks.
    EXPECT_EQ(answer(shell.run("shell:launch:mail")),
        "not_found application is not installed (application_not_installed)");
    EXPECT_EQ(answer(shell.run("shell:launch:mail/inbox")),
        "not_found application is not installed (application_not_installed)");
}

TEST(ShellActions, LaunchFindsBuiltinsUnderTheirSecondName)
{
    // The machine installs "file_manager" and "text_editor", while the targets ask for "files" and
    // "editor".
    Shell shell(WorldSpec { { { "m", "linux", "/home/ana", { { "/tmp/x", "" } }, {}, { "file_manager", "text_editor" } } } });
    EXPECT_EQ(answer(shell.run("shell:launch:files")), R"({"window":0})");
    // The second launch answers window 0 again, so the other name also finds the window that is
    // already open.
    EXPECT_EQ(answer(shell.run("shell:launch:files")), R"({"window":0})");
    EXPECT_EQ(answer(shell.run("shell:launch:editor//tmp/x")), R"({"window":1})");
}

TEST(ShellActions, OnScreenKeyboard)
{
    Shell shell(WorldSpec { { { "m", "virtual-android" } } });
    // Repeated presses go round from off to once, to lock and back to off.
    EXPECT_EQ(answer(shell.run("shell:key:Shift")), R"({"shift":"once"})");
    EXPECT_EQ(answer(shell.run("shell:key:Shift")), R"({"shift":"lock"})");
    EXPECT_EQ(answer(shell.run("shell:key:Shift")), R"({"shift":"off"})");

    // One press arms shift for a single letter. Choosing the letters plane, which is already
    // shown, keeps it; changing to the numbers plane drops it.
    ASSERT_TRUE(shell.run("shell:key:Shift"));
    EXPECT_EQ(answer(shell.run("shell:plane:letters")), R"({"plane":"letters"})");
    EXPECT_EQ(shell.state().desktop.keyboard.shift, applications::Shift::once);
    EXPECT_EQ(answer(shell.run("shell:plane:numbers")), R"({"plane":"numbers"})");
    EXPECT_EQ(shell.state().desktop.keyboard.shift, applications::Shift::off);
    EXPECT_EQ(answer(shell.run("shell:plane:emoji")), "invalid unknown keyboard plane");
    EXPECT_EQ(answer(shell.run("shell:plane:")), "invalid unknown keyboard plane");

    struct Case {
        std::string target;
        const char* expected;
    };
    const Case refusals[] = {
        { "shell:insert:" + std::string(257, 'a'), "invalid insertable text must be one short line" },
        { "shell:insert:two\nlines", "invalid insertable text must be one short line" },
        { "shell:insert:tab\there", "invalid insertable text must be one short line" },
        { "shell:insert:\u0085", "invalid insertable text must be one short line" },
        { "shell:insert:", "invalid insertable text must be one short line" },
        { "shell:type:ab", "invalid a key types exactly one character" },
        { "shell:type:", "invalid a key types exactly one character" },
        { "shell:type:\x7f", "invalid a key types exactly one character" },
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(answer(shell.run(c.target)), c.expected);
    }
}

TEST(ShellActions, KeyboardAndBrowserTargetsReachTheirFamilies)
{
    Shell shell(WorldSpec { { { "m", "virtual-ubuntu" } } }, { "application.v1", "browser.v1" });
    auto editor = shell.launch("editor");
    // Looks the window up on every call, so each check reads the text as it is after the latest
    // target.
    auto text = [&] {
        return std::get<applications::AppState::Editor>(shell.state().desktop.windows.at(editor).state.value).text;
    };
    // The first part takes 7 bytes because é needs two, and 7 + 249 = 256, the longest length that
    // passes.
    auto longest = "héllo " + std::string(249, 'x'); // 256 bytes
    EXPECT_EQ(answer(shell.run("shell:insert:" + longest)), "null");
    EXPECT_EQ(text(), longest);
    // Shift armed once turns only the next letter into a capital: "b" arrives as "B", "c" stays
    // small, and shift is off again.
    ASSERT_TRUE(shell.run("shell:key:Shift"));
    EXPECT_EQ(answer(shell.run("shell:type:b")), "null");
    EXPECT_EQ(answer(shell.run("shell:type:c")), "null");
    EXPECT_TRUE(text().ends_with("xBc"));
    EXPECT_EQ(shell.state().desktop.keyboard.shift, applications::Shift::off);
    EXPECT_EQ(answer(shell.run("shell:key:Backspace")), "null");
    EXPECT_TRUE(text().ends_with("xB"));

    // Tabs and history of the shown browser, which answers its page.
    shell.launch("browser");
    // The browser starts with one tab, so the new one makes two. Selecting 0 and closing 1 then
    // leaves the first tab, and "+1" is read as 1.
    EXPECT_EQ(answer(shell.run("shell:tab:new")), R"({"elements":[],"title":"Browser","version":1})");
    EXPECT_EQ(shell.state().browser.tabs.size(), 2u);
    EXPECT_EQ(answer(shell.run("shell:tab:select:0")), R"({"elements":[],"title":"Browser","version":1})");
    EXPECT_EQ(shell.state().browser.active, 0u);
    EXPECT_EQ(answer(shell.run("shell:tab:close:+1")), R"({"elements":[],"title":"Browser","version":1})");
    EXPECT_EQ(shell.state().browser.tabs.size(), 1u);
    // 7 is a well-formed index without a tab, so the answer is "not_found"; text that is no index
    // gets "invalid" in the next test.
    EXPECT_EQ(answer(shell.run("shell:tab:select:7")), "not_found tab");
    EXPECT_EQ(answer(shell.run("shell:back")), "not_found previous history entry");
}

TEST(ShellActions, BrowserTargets)
{
    Shell shell(WorldSpec { { { "m" } } });
    struct Case {
        const char* target;
        const char* expected;
    };
    // This session lacks the browser family. The malformed tab targets still report their own
    // mistake, so they are parsed before permission is asked; "back" and "reload" have nothing to
    // parse and meet the refusal at once. A minus sign is refused although a plus sign is allowed.
    const Case cases[] = {
        { "shell:tab:close:x", "invalid invalid tab" },
        { "shell:tab:select:-1", "invalid invalid tab" },
        { "shell:tab:select:", "invalid invalid tab" },
        { "shell:tab:open", "invalid unknown tab interaction" },
        { "shell:tab:", "invalid unknown tab interaction" },
        { "shell:back", "denied browser action is not permitted" },
        { "shell:reload", "denied browser action is not permitted" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(answer(shell.run(c.target)), c.expected);
    }
}

TEST(ShellActions, WindowCommands)
{
    Shell shell(WorldSpec { { { "m" } } });
    EXPECT_EQ(answer(shell.run("shell:close")), "null"); // nothing focused: nothing to do
    EXPECT_EQ(answer(shell.run("shell:switcher")), "null");
    auto first = shell.launch("terminal");
    auto second = shell.launch("editor");

    // The editor was opened last and has the focus, so the switcher goes to the terminal.
    // Minimizing the terminal then hands the focus back to the editor, and that is the window
    // which closes.
    EXPECT_EQ(answer(shell.run("shell:switcher")), "null");
    EXPECT_EQ(shell.state().desktop.focused, first);
    EXPECT_EQ(answer(shell.run("shell:minimize")), "null");
    EXPECT_TRUE(shell.state().desktop.windows.at(first).minimized);
    EXPECT_EQ(shell.state().desktop.focused, second);
    EXPECT_EQ(answer(shell.run("shell:close")), "null");
    EXPECT_FALSE(shell.state().desktop.windows.contains(second));
    // The same target opens the launcher and closes it again.
    EXPECT_EQ(answer(shell.run("shell:launcher")), "null");
    EXPECT_TRUE(shell.state().desktop.launcher_open);
    EXPECT_EQ(answer(shell.run("shell:launcher")), "null");
    EXPECT_FALSE(shell.state().desktop.launcher_open);
    EXPECT_EQ(answer(shell.run("shell:home")), "null");

    // The address bar takes the focus only while the browser is shown.
    EXPECT_EQ(answer(shell.run("shell:address")), "null");
    EXPECT_FALSE(shell.state().address_focused);

    // Target names are case-sensitive: "Home" is unknown where "home" works.
    EXPECT_EQ(answer(shell.run("shell:Home")), "invalid unknown shell interaction (unknown_shell_target)");
    EXPECT_EQ(answer(shell.run("shell:home", "nowhere")), "denied machine unavailable");
    // With both the target and the machine unknown, the machine is reported, so it is looked up
    // first.
    EXPECT_EQ(answer(shell.run("shell:nothing", "nowhere")), "denied machine unavailable");
}

TEST(ShellActions, AddressEmptiesTheFocusedBrowsersTypedAddress)
{
    Shell shell(WorldSpec { { { "m", "virtual-macos" } } }, { "application.v1", "browser.v1" });
    auto browser = shell.launch("browser");
    std::get<applications::AppState::Browser>(shell.state().desktop.windows.at(browser).state.value).address = "typed";
    // Cleared by hand, because otherwise the launch itself could have set the flag and the check
    // below would prove nothing.
    shell.state().address_focused = false;
    EXPECT_EQ(answer(shell.run("shell:address")), "null");
    EXPECT_TRUE(shell.state().address_focused);
    EXPECT_EQ(std::get<applications::AppState::Browser>(shell.state().desktop.windows.at(browser).state.value).address, "");
}

TEST(ShellActions, MaximizeFillsTheWorkAreaOfEachLook)
{
    struct Case {
        const char* profile;
        scene::Rect area;
    };
    // On the 1280 by 800 screen the ubuntu look keeps 68 free at the left and 32 at the top: 68 +
    // 1212 = 1280 and 32 + 768 = 800. The macos look keeps 28 at the top and 78 at the bottom, the
    // windows look 52 at the bottom. The phone looks use their whole screen.
    const Case cases[] = {
        { "virtual-ubuntu", { 68, 32, 1212, 768 } },
        { "virtual-macos", { 0, 28, 1280, 694 } },
        { "virtual-windows", { 0, 0, 1280, 748 } },
        { "virtual-ios", { 0, 0, 390, 844 } },
        { "virtual-android", { 0, 0, 412, 915 } },
        { "linux", { 0, 0, 1280, 800 } }, // no look: the whole screen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        Shell shell(WorldSpec { { { "m", c.profile } } });
        auto window = shell.launch("terminal");
        // A frame larger than any screen: maximizing keeps what it shows within the
        // work area to go back to, and restoring puts it there.
        shell.state().desktop.windows.at(window).frame = scene::Rect { -500, -500, 5000, 5000 };
        // The one target works both ways: the first call maximizes and the second restores.
        EXPECT_EQ(answer(shell.run("shell:maximize")), "null");
        const auto& maximized = shell.state().desktop.windows.at(window);
        EXPECT_TRUE(maximized.maximized);
        // The frame reaches from -500 to 4500 on both axes and so covers the whole work area; cut
        // to that area, it is the area itself.
        EXPECT_EQ(rect_text(maximized.restored_frame), rect_text(c.area));
        EXPECT_EQ(answer(shell.run("shell:maximize")), "null");
        const auto& restored = shell.state().desktop.windows.at(window);
        EXPECT_FALSE(restored.maximized);
        EXPECT_EQ(rect_text(restored.frame), rect_text(c.area));
    }
}

TEST(ShellActions, FailedOpensAreToldOnStandardError)
{
    // Only the terminal is installed, so neither the editor for the text file nor the file manager
    // for the folder can open.
    Shell shell(WorldSpec { { { "m", "linux", "/home/ana", { { "/home/ana/notes.txt", "n" } }, {}, { "terminal" } } } });
    auto value = shell.environment.dispatch(shell.id, "agent",
        testing::action("terminal.v1", "execute", "m", R"({"command": "xdg-open /home/ana/notes.txt; xdg-open /home/ana"})"));
    // The dispatch succeeds even though nothing opened. The failures belong to the command: one
    // line on standard error for each attempt, in the order of the script, and an exit code of 3.
    ASSERT_TRUE(value) << value.error().message;
    EXPECT_EQ(value->find("stderr")->as_string(),
        "xdg-open: cannot open /home/ana/notes.txt with editor: this machine does not have that application installed\n"
        "xdg-open: cannot open /home/ana with files: this machine does not have that application installed\n");
    EXPECT_EQ(value->find("exit_code")->as_unsigned(), 3u);
}

} // namespace
} // namespace hv::environment
