/*
 * Checks which changes to a machine count as visible and what they are called. The tests take a
 * snapshot with `visible`, change the `MachineSession`, take another and let `effect_of` compare
 * the two. The effect names the changes, lists windows opened and closed, and carries the focus,
 * the address and a fingerprint of the later state. Sessions are built directly, without an
 * environment, so nothing else changes them in between. The last test fixes footprint figures by
 * application name.
 */
#include "hv/environment/visible.hpp"

#include <gtest/gtest.h>

#include "environment_fixture.hpp"
#include "hv/json/codec.hpp"

namespace hv::environment {
namespace {

MachineSession with_terminal(std::uint64_t* id)
{
    MachineSession session;
    auto launched = session.desktop.launch("terminal", "");
    EXPECT_TRUE(launched.has_value());
    *id = launched->id;
    return session;
}

TEST(Visible, EffectsOfChanges)
{
    std::uint64_t id = 0;
    const MachineSession base = with_terminal(&id);
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing, so the window id
        // has to come in as a parameter.
        void (*change)(MachineSession&, std::uint64_t);
        std::vector<std::string> changed;
    };
    // Scrolling in a terminal, pane or browser is reported as `scroll`, while typed input and form
    // fields are `content`. Minimizing is reported as `window.moved`, just like a new frame.
    const Case cases[] = {
        { "nothing", [](MachineSession&, std::uint64_t) {}, {} },
        { "terminal scrolled",
            [](MachineSession& s, std::uint64_t w) { std::get<applications::AppState::Terminal>(s.desktop.windows.at(w).state.value).scroll = 3; },
            { "scroll" } },
        { "terminal typed",
            [](MachineSession& s, std::uint64_t w) { std::get<applications::AppState::Terminal>(s.desktop.windows.at(w).state.value).input = "ls"; },
            { "content" } },
        { "title and clipboard",
            [](MachineSession& s, std::uint64_t w) {
                // The title changes first, yet `clipboard` is expected first: the names come in
                // alphabetical order, not in order of change.
                s.desktop.windows.at(w).title = "other";
                s.desktop.clipboard_text = "x";
            },
            { "clipboard", "window.title" } },
        { "moved", [](MachineSession& s, std::uint64_t w) { s.desktop.windows.at(w).frame = scene::Rect { 1, 2, 300, 200 }; },
            { "window.moved" } },
        { "minimized", [](MachineSession& s, std::uint64_t w) { s.desktop.windows.at(w).minimized = true; }, { "window.moved" } },
        { "pane scrolled", [](MachineSession& s, std::uint64_t) { s.scrolled = true; }, { "scroll" } },
        { "terminal record", [](MachineSession& s, std::uint64_t) { s.terminal = json::Value(1); }, { "terminal" } },
        { "custom page", [](MachineSession& s, std::uint64_t) { s.custom_page = protocol::Page {}; }, { "application" } },
        { "address focus", [](MachineSession& s, std::uint64_t) { s.address_focused = true; }, { "focus" } },
        { "settings", [](MachineSession& s, std::uint64_t) { s.desktop.settings.volume += 1; }, { "settings" } },
        { "shell", [](MachineSession& s, std::uint64_t) { s.desktop.search = "q"; }, { "shell" } },
        { "notifications", [](MachineSession& s, std::uint64_t) { s.desktop.notify("a", "b", "c", std::nullopt); },
            { "notifications" } },
        { "library", [](MachineSession& s, std::uint64_t) { (void)s.desktop.bookmark("t", "http://x.test/"); }, { "library" } },
        { "browser scroll", [](MachineSession& s, std::uint64_t) { s.browser.active_tab().scroll_y = 5; }, { "scroll" } },
        { "browser field", [](MachineSession& s, std::uint64_t) { s.browser.active_tab().fields["a"] = "b"; }, { "content" } },
    };
    auto before = visible(base);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting again from `base` keeps the rows from adding up, so the one `before` snapshot
        // fits them all.
        MachineSession after = base;
        c.change(after, id);
        auto effect = effect_of(before, visible(after));
        EXPECT_EQ(effect.changed, c.changed);
        EXPECT_TRUE(effect.windows_opened.empty());
        EXPECT_EQ(effect.focused_window, after.desktop.focused);
        // `state` belongs to the later snapshot. In the row without a change it must also match
        // the earlier one, so equal content has to give equal fingerprints.
        EXPECT_EQ(effect.state.value, visible(after).fingerprint());
        if (c.changed.empty())
            EXPECT_EQ(effect.state.value, before.fingerprint());
    }
}

TEST(Visible, WindowsOpenedAndClosed)
{
    std::uint64_t first = 0;
    MachineSession session = with_terminal(&first);
    auto before = visible(session);
    auto second = session.desktop.launch("editor", "/tmp/a.txt");
    ASSERT_TRUE(second.has_value());
    // Opening and closing are found by comparing the snapshots: the first window is just in the
    // earlier one, the second just in the later.
    ASSERT_TRUE(session.desktop.close(first).has_value());
    auto effect = effect_of(before, visible(session));
    EXPECT_EQ(effect.windows_opened, (std::vector<std::uint64_t> { second->id }));
    EXPECT_EQ(effect.windows_closed, (std::vector<std::uint64_t> { first }));
    EXPECT_EQ(effect.changed, (std::vector<std::string> { "window.closed", "window.focused", "window.opened" }));
    EXPECT_EQ(visible(session).windows.at(0).document, "/tmp/a.txt");
    auto text = json::to_text(effect);
    // The fingerprint is written as a quoted string, not as a JSON number.
    EXPECT_NE(text.find("\"state\":\"" + std::to_string(effect.state.value) + "\""), std::string::npos);
}

TEST(Visible, NavigationIsTheCurrentEntrysAddress)
{
    MachineSession session;
    auto before = visible(session);
    EXPECT_FALSE(before.url);
    browser::HistoryEntry entry;
    entry.url = "http://a.test/";
    entry.content = protocol::Page {};
    session.browser.commit(entry, false);
    auto first = visible(session);
    auto effect = effect_of(before, first);
    EXPECT_EQ(effect.url, "http://a.test/");
    EXPECT_NE(std::ranges::find(effect.changed, "navigate"), effect.changed.end());
    // Committing the same address again is no navigation, because the snapshots are compared by
    // address and not by number of commits.
    session.browser.commit(entry, true);
    auto again = effect_of(first, visible(session));
    EXPECT_EQ(std::ranges::find(again.changed, "navigate"), again.changed.end());
}

TEST(Visible, FootprintTable)
{
    // The figures are 12, 180, 320 and 60 times 1,048,576.
    EXPECT_EQ(base_footprint("terminal"), 12'582'912u);
    EXPECT_EQ(base_footprint("code"), 188'743'680u);
    EXPECT_EQ(base_footprint("browser"), 335'544'320u);
    EXPECT_EQ(base_footprint("mail"), 62'914'560u);
    EXPECT_EQ(base_footprint(""), 62'914'560u);
}

} // namespace
} // namespace hv::environment
