// The keyboard family: who receives a key or typed text, in order: the panel, the
// shell's chords, the address bar, a custom application, the visible browser, the
// focused window.
#include <gtest/gtest.h>

#include "browser_web.hpp"
#include "hv/json/codec.hpp"

namespace hv::environment {
namespace {

using testing::BrowserWorld;
using testing::page_of;

// A browser test world with short calls for the keyboard family. key() and type() return the raw
// result, so a test can check a refusal as well as a success. The constructor's actions are the
// families granted to the session; tests leave some out to see what is refused.
struct Keys : BrowserWorld {
    explicit Keys(std::vector<std::string> actions = { "browser.v1", "application.v1", "keyboard.v1" })
        : BrowserWorld(std::move(actions))
    {
        // Page "/a" has the title "A" and one input, "name", which the tests focus by Tab or by a
        // click.
        site->pages["/a"] = page_of("A", { "body" }, { "name" });
    }
    Result<json::Value> key(std::string machine, std::string key)
    {
        return act("keyboard.v1", "key", std::move(machine), R"({"key":")" + key + "\"}");
    }
    Result<json::Value> type(std::string machine, std::string text)
    {
        // The text is pasted into the JSON unescaped, so the caller escapes it: "\\n" in a test
        // reaches the session as a line break.
        return act("keyboard.v1", "type", std::move(machine), R"({"text":")" + text + "\"}");
    }
    std::uint64_t launch(const std::string& machine, const std::string& app)
    {
        // Opens the window directly on the desktop. The launch's effects are not run and
        // visibility is not synced, so browser_visible can lag behind until an action brings it up
        // to date.
        return HV_MUST(machine_mut(machine).desktop.launch(app, "")).id;
    }
    std::string recorded(const std::string& machine)
    {
        // The recorder keeps the last input it received as a string. at() throws if it was not
        // launched on this machine.
        return machine_mut(machine).registered.instances.at("recorder").state.as_string();
    }
};

std::string address_of(const MachineSession& machine, std::uint64_t window)
{
    // This is the text in the window's address bar, which can differ from the page the browser has
    // loaded.
    return std::get<applications::AppState::Browser>(machine.desktop.windows.at(window).state.value).address;
}

TEST(Keyboard, MetaOpensTheLauncherOnlyWithALook)
{
    {
        Keys w;
        auto opened = w.key("ubu", "Meta");
        ASSERT_TRUE(opened) << opened.error().message;
        EXPECT_TRUE(opened->is_null());
        EXPECT_TRUE(w.machine("ubu").desktop.launcher_open);
    }
    // Without the application family the machine has no look: the key reaches the
    // focused window, here a terminal that refuses it.
    Keys w({ "keyboard.v1" });
    // A terminal is opened so that the key has a receiver; its error message shows which one got
    // it.
    w.launch("ubu", "terminal");
    auto delivered = w.key("ubu", "Meta");
    ASSERT_FALSE(delivered);
    EXPECT_EQ(delivered.error().code, "invalid");
    EXPECT_EQ(delivered.error().message, "unsupported terminal key Meta");
    EXPECT_FALSE(w.machine("ubu").desktop.launcher_open);
}

TEST(Keyboard, AltTabSwitchesWindowsEvenWithABrowserInFront)
{
    Keys w;
    auto terminal = w.launch("ubu", "terminal");
    ASSERT_TRUE(w.browse("navigate", "ubu", R"({"url":"http://site.test/a"})"));
    // Checks the starting point: navigating has put a browser window in front of the terminal.
    // Otherwise the switch below would prove nothing.
    ASSERT_NE(w.machine("ubu").desktop.focused, terminal);
    ASSERT_TRUE(w.machine("ubu").browser_visible);

    auto switched = w.key("ubu", "Alt+Tab");
    ASSERT_TRUE(switched) << switched.error().message;
    EXPECT_EQ(w.machine("ubu").desktop.focused, terminal);
    // The switch also updates the browser's visibility, so later keys go to the terminal and not
    // to the hidden page.
    EXPECT_FALSE(w.machine("ubu").browser_visible);
}

TEST(Keyboard, ZoomChordsGoToTheShellOtherKeysToThePage)
{
    Keys w;
    ASSERT_TRUE(w.browse("navigate", "ubu", R"({"url":"http://site.test/a"})"));
    struct Case {
        const char* key;
        std::uint64_t zoom;
    };
    // The cases share one world and build on each other: 100 goes to 115, then 125, back to 115,
    // and is reset to 100. Ctrl and Meta act alike, and both "=" and "+" zoom in.
    for (const auto& c : { Case { "Ctrl+=", 115 }, Case { "Meta++", 125 }, Case { "Ctrl+-", 115 }, Case { "Meta+0", 100 } }) {
        SCOPED_TRACE(c.key);
        auto zoomed = w.key("ubu", c.key);
        ASSERT_TRUE(zoomed) << zoomed.error().message;
        EXPECT_EQ(json::to_text(*zoomed), R"({"zoom":)" + std::to_string(c.zoom) + "}");
    }

    // Another chord reaches the page as a browser key, which wants a focused input.
    auto chord = w.key("ubu", "Ctrl+Shift+=");
    ASSERT_FALSE(chord);
    EXPECT_EQ(chord.error().message, "no focused input");
    // Tab is accepted without a focused input and moves the focus to the page's only one, "name".
    auto tabbed = w.key("ubu", "Tab");
    ASSERT_TRUE(tabbed);
    EXPECT_EQ(tabbed->find("title")->as_string(), "A");
    EXPECT_EQ(w.machine("ubu").focused_input, "name");
    // The same chord now fails for another reason: the browser checks for a focused input first
    // and for a known key second.
    chord = w.key("ubu", "Ctrl+Shift+=");
    EXPECT_EQ(chord.error().message, "unsupported browser key Ctrl+Shift+=");
}

TEST(Keyboard, EnterInTheAddressBarNeedsTheBrowserFamily)
{
    for (bool may_browse : { false, true }) {
        SCOPED_TRACE(may_browse);
        Keys w(may_browse ? std::vector<std::string> { "browser.v1", "application.v1", "keyboard.v1" }
                          : std::vector<std::string> { "application.v1", "keyboard.v1" });
        auto window = w.launch("ubu", "browser");
        w.machine_mut("ubu").address_focused = true;
        // Typing an address works in both runs, since it only edits the bar. Loading it on Enter
        // is what needs browser.v1.
        ASSERT_TRUE(w.type("ubu", "http://site.test/a"));
        EXPECT_EQ(address_of(w.machine("ubu"), window), "http://site.test/a");

        auto entered = w.key("ubu", "Enter");
        if (!may_browse) {
            ASSERT_FALSE(entered);
            EXPECT_EQ(entered.error().code, "denied");
            EXPECT_EQ(entered.error().message, "browser navigation is not permitted");
            // The refusal comes before anything has changed: the bar keeps the focus and the site
            // has seen no request.
            EXPECT_TRUE(w.machine("ubu").address_focused);
            EXPECT_TRUE(w.site->requests.empty());
        } else {
            ASSERT_TRUE(entered) << entered.error().message;
            EXPECT_TRUE(entered->is_null());
            EXPECT_FALSE(w.machine("ubu").address_focused);
            // Exactly one request shows that neither the launch nor the typing had loaded anything
            // earlier.
            ASSERT_EQ(w.site->requests.size(), 1u);
            EXPECT_EQ(*w.machine("ubu").browser.url(), "http://site.test/a");
        }
    }
}

TEST(Keyboard, TypingIntoTheAddressBarRunsNoEffects)
{
    Keys w;
    auto window = w.launch("ubu", "browser");
    w.machine_mut("ubu").address_focused = true;
    // A line break in typed text is dropped, never taken as Enter.
    ASSERT_TRUE(w.type("ubu", "http://site.test/a\\n"));
    EXPECT_EQ(address_of(w.machine("ubu"), window), "http://site.test/a");
    EXPECT_TRUE(w.machine("ubu").address_focused);
    EXPECT_TRUE(w.site->requests.empty());
    // No history entry either: the text is in the bar, but no page was visited.
    EXPECT_TRUE(w.machine("ubu").browser.active_tab().history.empty());
}

TEST(Keyboard, ACustomApplicationTakesKeysAfterTheAddressBarButTextBeforeIt)
{
    Keys w;
    ASSERT_TRUE(w.environment.custom_launch(w.id, "plain", "agent", testing::parse(R"({"kind":"recorder"})")));
    // The application gets the whole payload, including the "extra" member that the keyboard
    // family has no use for.
    auto key = w.act("keyboard.v1", "key", "plain", R"({"key":"k","extra":[1]})");
    ASSERT_TRUE(key) << key.error().message;
    EXPECT_EQ(key->find("title")->as_string(), R"({"data":{"extra":[1],"key":"k"},"kind":"key"})");

    w.machine_mut("plain").address_focused = true;
    // The key goes to the address bar, and with no window focused it is refused there.
    auto refused = w.key("plain", "k");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "no focused window");
    // The recorder still holds the earlier key, so the refused one never reached it.
    EXPECT_EQ(w.recorded("plain"), R"({"data":{"extra":[1],"key":"k"},"kind":"key"})");

    // The address bar still has the focus, yet the text goes to the application: for typed text
    // the two are asked in the opposite order from keys.
    auto typed = w.type("plain", "hi");
    ASSERT_TRUE(typed) << typed.error().message;
    EXPECT_EQ(w.recorded("plain"), R"({"data":{"text":"hi"},"kind":"text"})");
}

TEST(Keyboard, TextReachesTheVisibleBrowserOrTheFocusedWindow)
{
    Keys w;
    ASSERT_TRUE(w.browse("navigate", "plain", R"({"url":"http://site.test/a"})"));
    // The click focuses the input, which the typing below depends on. The second text is appended,
    // giving "Ana B", and does not replace the first.
    ASSERT_TRUE(w.browse("click", "plain", R"({"id":"name"})"));
    ASSERT_TRUE(w.type("plain", "Ana"));
    ASSERT_TRUE(w.type("plain", " B"));
    EXPECT_EQ(w.machine("plain").browser.active_tab().fields.at("name"), "Ana B");
    EXPECT_EQ(w.machine("plain").browser.clock, w.environment.kernel().tick());

    // A terminal in front of the Ubuntu desktop takes text and keys.
    auto terminal = w.launch("ubu", "terminal");
    ASSERT_TRUE(w.type("ubu", "ls"));
    // Backspace removes the last character of "ls", so the terminal must have received both the
    // text and the key to end up with "l".
    ASSERT_TRUE(w.key("ubu", "Backspace"));
    const auto& content = w.machine("ubu").desktop.windows.at(terminal).state.value;
    EXPECT_EQ(std::get<applications::AppState::Terminal>(content).input, "l");

    // Missing arguments fail as the payload readers do; other operations are no
    // keyboard operations.
    EXPECT_EQ(w.act("keyboard.v1", "key", "ubu", R"({"text":"x"})").error().message, "missing string argument");
    EXPECT_EQ(w.act("keyboard.v1", "type", "ubu", "[]").error().message, "missing string argument");
    auto other = w.act("keyboard.v1", "press", "ubu", R"({"key":"a"})");
    EXPECT_EQ(other.error().reason, "unsupported_operation");
}

TEST(Keyboard, StepsCarryBrowserActionsAndTypingAcrossSteps)
{
    Keys w;
    // The click relies on the page loaded by the navigation before it, so the order within the
    // step matters. The focus it sets is kept in the session, which lets a separate step type into
    // the input.
    auto first = w.environment.step(w.id,
        { testing::action("browser.v1", "navigate", "droid", R"({"url":"http://site.test/a"})"),
            testing::action("browser.v1", "click", "droid", R"({"id":"name"})") });
    ASSERT_TRUE(first) << first.error().message;
    // A step can succeed as a whole while one of its actions fails, so each outcome is checked on
    // its own.
    for (const auto& outcome : first->outcomes)
        EXPECT_TRUE(outcome.success) << outcome.error->message;
    auto second = w.environment.step(w.id, { testing::action("keyboard.v1", "type", "droid", R"({"text":"Ana"})") });
    ASSERT_TRUE(second) << second.error().message;
    ASSERT_TRUE(second->outcomes[0].success) << second->outcomes[0].error->message;
    EXPECT_EQ(w.machine("droid").browser.active_tab().fields.at("name"), "Ana");
    // The phone's browser window shows the page at the work area less its chrome.
    EXPECT_EQ(w.machine("droid").browser.viewport, std::make_pair(412u, 771u));
}

} // namespace
} // namespace hv::environment
