/*
 * Checks how Environment::decorate turns a painted scene, a machine session and a list of scene
 * windows into a scene with node owners, text buffers, keyboard focus and control states. Small
 * builders make nodes, windows and application contents by hand, session_with joins the contents
 * into a session, and a test then calls decorate and reads the result from the same scene, which
 * is changed in place. Node order matters, since a window control hands its window to the nodes
 * painted after it. The closing tests take the same path through a composed desktop and phone:
 * they edit the session first and compose the scene afterwards, so a frame shows the session as it
 * stood at that moment.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "environment_fixture.hpp"
#include "hv/environment/environment.hpp"
#include "hv/scene/scene.hpp"

namespace hv::environment {
namespace {

using applications::AppState;

// The interaction string is what decorate reads to find a node's owner, the focus target and the
// control's state. The node carries no semantic, so a test that needs a role and label, or the
// focused mark, must wrap it in labelled.
scene::Node control(std::uint64_t id, scene::Rect bounds, std::string interaction, std::int32_t z = 0)
{
    scene::Node node;
    node.id = id;
    node.bounds = bounds;
    node.primitive.value = scene::Region {};
    node.interaction = std::move(interaction);
    node.z = z;
    return node;
}

// Takes the node by value and returns the changed copy, so it can wrap a fresh control or rework a
// node already in a scene, provided the result is assigned back.
scene::Node labelled(scene::Node node, std::string role, std::string label)
{
    node.semantic = scene::Semantic { std::move(role), std::move(label) };
    return node;
}

// A painted line of text with no interaction. Its x decides which column it belongs to and its
// text is matched against the buffer's lines, so both matter wherever a test expects rows to be
// attached.
scene::Node row(std::uint64_t id, scene::Rect bounds, std::string text, std::int32_t z = 0)
{
    scene::Node node;
    node.id = id;
    node.bounds = bounds;
    node.primitive.value = scene::Text { std::move(text), {}, 15 };
    node.z = z;
    return node;
}

scene::SceneWindow scene_window(std::uint64_t id, scene::Rect content, bool minimized = false)
{
    scene::SceneWindow window;
    window.id = id;
    // Frame and content share one rectangle, so coordinates in these tests need no allowance for a
    // title bar or border.
    window.bounds = content;
    window.content = content;
    window.minimized = minimized;
    return window;
}

applications::Window desktop_window(std::uint64_t id, AppState state)
{
    applications::Window window;
    window.id = id;
    window.state = std::move(state);
    return window;
}

AppState terminal(std::vector<applications::TerminalEntry> transcript, std::string input = "")
{
    AppState::Terminal content;
    content.input = std::move(input);
    // The same prompt that entry gives its records. An input of "ls" is therefore painted as "$
    // ls", and caret positions have to count those two leading columns.
    content.prompt = "$";
    content.transcript = std::move(transcript);
    return { content };
}

// The cursor is an offset into the whole text, line feeds included: in "ab\ncd" offset 4 lies
// between c and d.
AppState editor(std::string text, std::size_t cursor = 0)
{
    return { AppState::Editor { "", std::move(text), cursor, false } };
}

// A non-zero code is what makes the buffer show an extra "[exit N]" line after the outputs; with
// code 0 the entry ends at its last output line.
applications::TerminalEntry entry(std::string command, std::string out, std::string err, std::int32_t code)
{
    return { "$", std::move(command), std::move(out), std::move(err), code };
}

// A machine session whose desktop holds the windows, the first one focused.
MachineSession session_with(std::vector<applications::Window> windows)
{
    MachineSession session;
    for (auto& window : windows) {
        // Tests whether a focus is present, not its value, so the first window wins and later ones
        // leave it alone. With an empty list nothing is focused.
        if (!session.desktop.focused)
            session.desktop.focused = window.id;
        // The id is copied out first so that the map key does not depend on a window whose
        // contents are being moved away.
        auto id = window.id;
        session.desktop.windows.emplace(id, std::move(window));
    }
    return session;
}

// The lines of a window's content painted at x `left`, one per 20 pixels from y 40.
void paint_rows(scene::Scene& scene, std::uint64_t& next_id, std::int32_t left, const std::vector<std::string>& texts)
{
    std::int32_t y = 40;
    for (const auto& text : texts) {
        scene.nodes.push_back(row(next_id++, { left, y, 400, 18 }, text));
        y += 20;
    }
}

// Returns a reference into the scene, so it must not be used after the scene's buffers are
// replaced or the scene is assigned anew.
const scene::TextBuffer& only_buffer(const scene::Scene& scene)
{
    EXPECT_EQ(scene.buffers.size(), 1u);
    return scene.buffers.front();
}

// With no "window:" control in the scene there is nothing to derive owners from, so the owner set
// beforehand (9) has to survive instead of being cleared.
TEST(DecorateOwners, SceneWithoutWindowControlsKeepsOwners)
{
    scene::Scene scene;
    scene.nodes.push_back(control(1, { 0, 0, 10, 10 }, "shell:launcher"));
    scene.nodes.push_back(row(2, { 0, 0, 10, 10 }, "x"));
    // Stands for an owner the painter has already set.
    scene.nodes[1].window = 9;
    Environment::decorate(scene, MachineSession(), {}, false);
    EXPECT_EQ(scene.nodes[0].window, std::nullopt);
    EXPECT_EQ(scene.nodes[1].window, 9u);
}

// The wallpaper comes before any window control and has no owner. The drag control claims itself
// and the next row for window 3, then the focus control switches to window 7. The launcher is not
// a window control, so it ends that run, and the dock row after it is unowned although it shares
// layer 6 with window 7. The pointer, on layer 100, lies above the highest window layer, 6.
TEST(DecorateOwners, NodesFollowTheLastControlBelowTheTopWindowLayer)
{
    scene::Scene scene;
    scene.nodes = {
        row(1, { 0, 0, 10, 10 }, "wallpaper", 0),
        control(2, { 0, 0, 100, 20 }, "window:3:drag", 5),
        row(3, { 0, 0, 100, 20 }, "Terminal", 5),
        control(4, { 0, 20, 100, 80 }, "window:7:focus", 6),
        row(5, { 0, 20, 100, 20 }, "inside seven", 6),
        control(6, { 0, 0, 20, 20 }, "shell:launcher", 6),
        row(7, { 0, 0, 20, 20 }, "dock", 6),
        row(8, { 0, 0, 20, 20 }, "pointer", 100),
    };
    Environment::decorate(scene, MachineSession(), {}, false);
    // Typed as optional so that a node without an owner is compared as such, not as window 0.
    const std::optional<std::uint64_t> expected[] = { std::nullopt, 3, 3, 7, 7, std::nullopt, std::nullopt, std::nullopt };
    for (std::size_t i = 0; i < scene.nodes.size(); ++i)
        EXPECT_EQ(scene.nodes[i].window, expected[i]) << "node " << scene.nodes[i].id;
}

// An entry becomes its prompt and command, then standard output, then error output, then an exit
// line if the code is not zero. A carriage return is dropped only in front of a line feed:
// "a\r\nb\n" gives "a" and "b", while "one\r" with no feed keeps its return. A final feed adds no
// blank line, and empty output adds no line.
TEST(DecorateBuffers, TerminalTranscriptLines)
{
    auto session = session_with({ desktop_window(4,
        terminal({ entry("ls", "a\r\nb\n", "", 0), entry("cat x", "", "no such file\n", 2), entry("true", "", "", 0),
            entry("false", "", "", 1), entry("printf", "one\r", "", 0) })) });
    scene::Scene scene;
    Environment::decorate(scene, session, { scene_window(4, { 0, 0, 400, 300 }) }, false);
    const auto& buffer = only_buffer(scene);
    EXPECT_EQ(buffer.handle, "window:4:terminal");
    EXPECT_EQ(buffer.kind, "terminal");
    EXPECT_EQ(buffer.window, 4u);
    const std::vector<std::string> lines { "$ ls", "a", "b", "$ cat x", "no such file", "[exit 2]", "$ true", "$ false",
        "[exit 1]", "$ printf", "one\r" };
    EXPECT_EQ(buffer.lines, lines);
    // No rows were painted, so there is nothing to match and the visible range stays at zero,
    // though the lines are all present.
    EXPECT_EQ(buffer.first_visible, 0u);
    EXPECT_EQ(buffer.visible, 0u);
    EXPECT_FALSE(buffer.truncated);
}

// A command that fails without printing still leaves its exit code as the newest line, so a reader
// of the buffer's end can tell failure from silence.
TEST(DecorateBuffers, LastLineAfterExitCodeTwo)
{
    auto session = session_with({ desktop_window(1, terminal({ entry("grep x f", "", "", 2) })) });
    scene::Scene scene;
    Environment::decorate(scene, session, { scene_window(1, { 0, 0, 400, 300 }) }, false);
    EXPECT_EQ(only_buffer(scene).lines.back(), "[exit 2]");
}

// Editor text is split differently from terminal output: a final feed opens one more empty line,
// as a cursor could stand there, empty text is one empty line, and a carriage return stays part of
// its line.
TEST(DecorateBuffers, EditorLines)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        { "a\nb\n", { "a", "b", "" } },
        { "", { "" } },
        { "one", { "one" } },
        { "x\r\ny", { "x\r", "y" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto session = session_with({ desktop_window(2, editor(c.text)) });
        scene::Scene scene;
        Environment::decorate(scene, session, { scene_window(2, { 0, 0, 400, 300 }) }, false);
        EXPECT_EQ(only_buffer(scene).handle, "window:2:editor");
        EXPECT_EQ(only_buffer(scene).lines, c.lines);
    }
}

// Window 1 is an editor but minimized, 3 and 4 hold other kinds of content, and 9 has no record in
// the session, which leaves the terminal in window 2. Its empty transcript still yields a buffer,
// just one without lines. The skipped windows remain in the scene's window list, so its size is 5.
TEST(DecorateBuffers, OnlyShownTerminalsAndEditorsWithRecordsGetBuffers)
{
    auto session = session_with({ desktop_window(1, editor("e")), desktop_window(2, terminal({})),
        desktop_window(3, AppState { AppState::Browser { "http://a.test/" } }),
        desktop_window(4, AppState { AppState::Files {} }) });
    scene::Scene scene;
    Environment::decorate(scene, session,
        { scene_window(2, {}), scene_window(1, {}, true), scene_window(3, {}), scene_window(4, {}), scene_window(9, {}) },
        false);
    ASSERT_EQ(scene.buffers.size(), 1u);
    EXPECT_EQ(scene.buffers[0].handle, "window:2:terminal");
    EXPECT_TRUE(scene.buffers[0].lines.empty());
    EXPECT_EQ(scene.windows.size(), 5u);
}

// The final feed makes 5001 lines, numbered 0 to 5000 with the last one empty. Keeping the newest
// 4096 drops the first 905, so the buffer begins with "905". Line numbers count from the kept
// part: "4998" sits at 4998 - 905 = 4093.
TEST(DecorateBuffers, KeepsTheNewestLines)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += std::to_string(i) + "\n";
    auto session = session_with({ desktop_window(1, editor(text)) });
    scene::Scene scene;
    std::uint64_t next = 10;
    scene.nodes.push_back(control(1, { 0, 0, 400, 300 }, "window:1:focus"));
    // The last three lines of the text, the empty one included, since the painted rows have to
    // match the end of what is shown.
    paint_rows(scene, next, 10, { "4998", "4999", "" });
    Environment::decorate(scene, session, { scene_window(1, { 0, 0, 400, 300 }) }, false);
    const auto& buffer = only_buffer(scene);
    EXPECT_TRUE(buffer.truncated);
    ASSERT_EQ(buffer.lines.size(), scene::buffer_max_lines);
    EXPECT_EQ(buffer.lines.front(), "905");
    EXPECT_EQ(buffer.first_visible, 4093u);
    EXPECT_EQ(buffer.visible, 3u);
    ASSERT_TRUE(scene.nodes[1].line);
    // A row's line number uses the same base as first_visible, so it can index buffer.lines
    // directly even after older lines were dropped.
    EXPECT_EQ(scene.nodes[1].line->logical, 4093u);
}

// The buffer lines a naive reading gives: every line split out, then bounded.
scene::TextBuffer bounded(std::vector<std::string> lines)
{
    scene::TextBuffer buffer;
    buffer.lines = std::move(lines);
    return scene::TextBuffer::bound(std::move(buffer));
}

// Feeds separate lines rather than end them, so "a\n" gives "a" and "", and empty text gives one
// empty line. The result therefore has at least one element, which the terminal expectation below
// has to correct for.
std::vector<std::string> split_lines(std::string_view text)
{
    std::vector<std::string> lines;
    while (true) {
        auto feed = text.find('\n');
        lines.emplace_back(text.substr(0, feed));
        if (feed == std::string_view::npos)
            return lines;
        text.remove_prefix(feed + 1);
    }
}

// Compares decorate with the plain method of splitting everything and bounding afterwards. The
// cases sit on and around the line and byte limits, so a shortcut that reads only the end of a
// long text must still give the same lines and the same truncated flag.
TEST(DecorateBuffers, LongTextsGiveWhatBoundingEveryLineGives)
{
    const std::string long_line(300'000, 'x');
    std::string accented;
    // Ends at exactly 270,000 bytes, or 135,000 characters. A cut at an odd byte inside this line
    // would split a character, which is what the case is there to notice.
    while (accented.size() < 270'000)
        accented += "\xc3\xa9"; // two bytes a character
    auto repeated = [](std::size_t count, std::string line) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += line + std::to_string(i) + "\n";
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
    };
    // The final feed counts toward the line total: 4095 repeated lines make 4096 with the empty
    // one after them, and 4096 make 4097. For the exact byte case the repeated text is 262,142
    // letters, a "0" and a feed; substr removes the feed and leaves one line of 262,143 bytes.
    const Case cases[] = {
        { "many short lines", repeated(5000, "l") },
        { "exactly the line limit", repeated(4095, "l") },
        { "one past the line limit", repeated(4096, "l") },
        { "byte limit", repeated(10, std::string(40'000, 'b')) },
        { "byte limit exactly", repeated(1, std::string(262'142, 'b')).substr(0, 262'143) },
        { "newest line too long", "first\n" + long_line },
        { "newest line too long, cut at a character", "a\n" + accented },
        { "older line too long", long_line + "\nshort\nlast" },
        { "only feeds", std::string(20'000, '\n') },
        { "empty", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto expected = bounded(split_lines(c.text));
        // The same text serves as command, output and error output, so the terminal has to meet
        // the limits across several pieces and not just within one.
        auto session = session_with({ desktop_window(1, editor(c.text)), desktop_window(2, terminal({
            entry(c.text, c.text, c.text, 1) })) });
        scene::Scene scene;
        Environment::decorate(scene, session, { scene_window(1, {}), scene_window(2, {}) }, false);
        ASSERT_EQ(scene.buffers.size(), 2u);
        EXPECT_EQ(scene.buffers[0].lines, expected.lines);
        EXPECT_EQ(scene.buffers[0].truncated, expected.truncated);

        // The terminal: the command line, both outputs, the exit line.
        std::vector<std::string> all { "$ " + c.text };
        for (int output = 0; output < 2; ++output) {
            auto lines = split_lines(c.text);
            // Terminal output drops the empty piece after a final feed, unlike the editor. Just
            // one is removed: 20,000 feeds split into 20,001 pieces and leave 20,000 empty lines.
            if (!c.text.empty() && c.text.back() == '\n')
                lines.pop_back();
            // split_lines gives one empty line for empty text, but a silent command adds none to
            // the transcript.
            if (c.text.empty())
                lines.clear();
            all.insert(all.end(), lines.begin(), lines.end());
        }
        all.push_back("[exit 1]");
        auto terminal_expected = bounded(std::move(all));
        EXPECT_EQ(scene.buffers[1].lines, terminal_expected.lines);
        EXPECT_EQ(scene.buffers[1].truncated, terminal_expected.truncated);
    }
}

// A terminal window painting rows: the window's control first, then its rows.
struct Painted {
    scene::Scene scene;
    MachineSession session;
};

Painted terminal_painted(std::vector<std::string> lines_printed, std::vector<std::string> rows, std::int32_t left = 10)
{
    Painted painted;
    std::string out;
    for (const auto& line : lines_printed)
        out += line + "\n";
    painted.session = session_with({ desktop_window(5, terminal({ entry("cmd", out, "", 0) })) });
    painted.scene.nodes.push_back(control(1, { 0, 0, 600, 400 }, "window:5:focus"));
    std::uint64_t next = 10;
    paint_rows(painted.scene, next, left, rows);
    return painted;
}

TEST(DecorateBuffers, AttachesRowsAndWrappedLines)
{
    // "abcdefghij" painted as three rows of four, three and three characters.
    auto painted = terminal_painted({ "first", "abcdefghij", "last" }, { "abcd", "efg", "hij", "last" });
    Environment::decorate(painted.scene, painted.session, { scene_window(5, { 0, 0, 600, 400 }) }, false);
    const auto& buffer = only_buffer(painted.scene);
    EXPECT_EQ(buffer.first_visible, 2u);
    EXPECT_EQ(buffer.visible, 2u);
    struct Expected {
        std::uint32_t logical;
        bool continuation;
        std::uint32_t offset;
        std::optional<std::uint64_t> wrapped_from;
    };
    const Expected expected[] = { { 2, false, 0, std::nullopt }, { 2, true, 4, 10 }, { 2, true, 7, 10 }, { 3, false, 0, std::nullopt } };
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& node = painted.scene.nodes[1 + i];
        SCOPED_TRACE(node.id);
        ASSERT_TRUE(node.line);
        EXPECT_EQ(node.line->logical, expected[i].logical);
        EXPECT_EQ(node.line->continuation, expected[i].continuation);
        EXPECT_EQ(node.line->offset, expected[i].offset);
        EXPECT_EQ(node.line->wrapped_from, expected[i].wrapped_from);
        EXPECT_EQ(node.line->pane, "window:5:terminal");
    }
}

// Rows at the bottom may not be in the transcript, such as a command still being typed. Matching
// gives up at most three of them: with "x", "y", "z" below, "alpha" and "beta" still attach, while
// a fourth stray row leaves everything unattached rather than risk a false match.
TEST(DecorateBuffers, DropsUpToThreeUnmatchedTrailingRows)
{
    struct Case {
        std::vector<std::string> rows;
        std::size_t attached;
    };
    const Case cases[] = {
        { { "alpha", "beta", "$ typing" }, 2 },
        { { "alpha", "beta", "x", "y", "z" }, 2 },
        { { "alpha", "beta", "w", "x", "y", "z" }, 0 }, // four rows would have to go
        { { "nothing", "here" }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows.size());
        auto painted = terminal_painted({ "alpha", "beta" }, c.rows);
        Environment::decorate(painted.scene, painted.session, { scene_window(5, { 0, 0, 600, 400 }) }, false);
        std::size_t attached = 0;
        for (const auto& node : painted.scene.nodes)
            attached += node.line.has_value();
        EXPECT_EQ(attached, c.attached);
        const auto& buffer = only_buffer(painted.scene);
        EXPECT_EQ(buffer.first_visible, c.attached ? 1u : 0u);
        EXPECT_EQ(buffer.visible, c.attached);
    }
}

// The text column is picked by row count and position before its text is compared, so a chosen
// column that does not match is not replaced by another one that would.
TEST(DecorateBuffers, ChoosesTheColumnWithMostRowsThenTheLeftmost)
{
    // Equal counts: the left column wins even though only the right one matches.
    auto tie = terminal_painted({ "a", "b" }, { "a", "b" }, 300);
    // Starts well above the ids already given out from 10, so the two columns do not share node
    // ids.
    std::uint64_t next = 50;
    paint_rows(tie.scene, next, 40, { "x", "y" });
    Environment::decorate(tie.scene, tie.session, { scene_window(5, { 0, 0, 600, 400 }) }, false);
    EXPECT_EQ(only_buffer(tie.scene).visible, 0u);

    // A gutter of line numbers with fewer rows loses to the text column.
    auto gutter = terminal_painted({ "a", "b", "c" }, { "a", "b", "c" }, 300);
    next = 50;
    paint_rows(gutter.scene, next, 10, { "1", "2" });
    Environment::decorate(gutter.scene, gutter.session, { scene_window(5, { 0, 0, 600, 400 }) }, false);
    EXPECT_EQ(only_buffer(gutter.scene).visible, 3u);
    // The last node is the gutter's "2"; rows outside the chosen column get no line.
    EXPECT_FALSE(gutter.scene.nodes.back().line);
}

// A line already set on a node is left as it is, yet the row still takes part in matching, so the
// buffer reports it as visible.
TEST(DecorateBuffers, KeepsALineThePainterSet)
{
    auto painted = terminal_painted({ "a" }, { "a" });
    painted.scene.nodes[1].line = text::TextLine { 7, false, 0, std::nullopt, "mine" };
    Environment::decorate(painted.scene, painted.session, { scene_window(5, { 0, 0, 600, 400 }) }, false);
    EXPECT_EQ(painted.scene.nodes[1].line->pane, "mine");
    EXPECT_EQ(only_buffer(painted.scene).visible, 1u);
}

// ---- focus ----

scene::Focus focus_of(const scene::Scene& scene)
{
    EXPECT_TRUE(scene.focus);
    return scene.focus.value_or(scene::Focus {});
}

// The open launcher comes before the focused window, so neither the focus nor the keyboard names a
// window. The search text becomes the value, and the role and label are filled in although the
// scene holds no node to take them from.
TEST(DecorateFocus, LauncherTakesKeysEvenWithAFocusedWindow)
{
    auto session = session_with({ desktop_window(1, terminal({})) });
    session.desktop.launcher_open = true;
    session.desktop.search = "fire";
    scene::Scene scene;
    Environment::decorate(scene, session, { scene_window(1, { 0, 0, 100, 100 }) }, false);
    auto focus = focus_of(scene);
    EXPECT_EQ(focus.window, std::nullopt);
    EXPECT_EQ(focus.keyboard.window, std::nullopt);
    EXPECT_EQ(focus.keyboard.route, "panel");
    EXPECT_EQ(focus.keyboard.target, std::nullopt);
    EXPECT_TRUE(focus.keyboard.text_entry);
    EXPECT_EQ(focus.role, "searchbox");
    EXPECT_EQ(focus.label, "Search");
    EXPECT_EQ(focus.value, "fire");
}

// One change to the common starting session and the focus it must give. An empty optional and an
// empty string differ in value: the first means there is no editable text to report, the second
// that the text is there but empty.
struct RouteCase {
    const char* name;
    std::function<void(MachineSession&, std::vector<scene::SceneWindow>&)> setup;
    bool mobile;
    std::string route;
    std::optional<std::string> target;
    bool text_entry;
    std::optional<std::uint64_t> window;
    std::optional<std::string> value;
};

// The cases fix the order in which routes win. An open launcher or search panel beats even a
// minimized window; a custom application comes before the desktop's windows; the address bar goes
// before the window's content; the content decides last. A focused window that is minimized or
// missing from the scene windows gives "none", while one shown without a session record gives
// "window".
TEST(DecorateFocus, Routes)
{
    using Windows = std::vector<scene::SceneWindow>;
    // Replaces only the content of window 1, so it keeps its id and its focus.
    const auto browser = [](MachineSession& s, Windows&) {
        s.desktop.windows[1].state = AppState { AppState::Browser { "http://a.test/" } };
    };
    // The content is captured by value because the returned function runs later, after the
    // parameter has gone out of scope.
    const auto files = [](AppState::Files content) {
        return [content](MachineSession& s, Windows&) { s.desktop.windows[1].state = AppState { content }; };
    };
    applications::FileTab renaming = applications::FileTab::at("/home");
    // The tab also has a query, so the expected "b.txt" shows that the new name is reported while
    // a rename is under way.
    renaming.rename = applications::Rename { "a.txt", "b.txt" };
    renaming.query = "q";
    applications::FileTab searching = applications::FileTab::at("/home");
    searching.searching = true;
    searching.query = "report";
    // The id reported as the window while a custom application is active. It is the largest 64-bit
    // value, so it cannot be mistaken for window 1 or 2 used here.
    const std::uint64_t custom = std::numeric_limits<std::uint64_t>::max();
    const RouteCase cases[] = {
        { "search panel", [](MachineSession& s, Windows&) { s.desktop.panel = "search"; }, false, "panel", {}, true, {}, "" },
        { "other panel on a phone", [](MachineSession& s, Windows&) { s.desktop.panel = "control"; }, true, "panel", {}, false, 1, {} },
        { "other panel on a desktop", [](MachineSession& s, Windows&) { s.desktop.panel = "control"; }, false, "terminal",
            "window:1:content:terminal-input", true, 1, "ls" },
        { "custom application", [](MachineSession& s, Windows&) { s.active_app = "notes"; }, false, "application", {}, false, custom, {} },
        { "custom application input", [](MachineSession& s, Windows&) { s.active_app = "notes"; s.focused_input = "q"; }, false,
            "application", "q", true, custom, {} },
        { "minimized", [](MachineSession&, Windows& w) { w[0].minimized = true; }, false, "none", {}, false, {}, {} },
        { "no scene window", [](MachineSession&, Windows& w) { w[0].id = 2; }, false, "none", {}, false, {}, {} },
        { "nothing focused", [](MachineSession& s, Windows&) { s.desktop.focused.reset(); }, false, "none", {}, false, {}, {} },
        { "minimized under the launcher", [](MachineSession& s, Windows& w) { w[0].minimized = true; s.desktop.launcher_open = true; },
            false, "panel", {}, true, {}, "" },
        { "address bar of a terminal", [](MachineSession& s, Windows&) { s.address_focused = true; }, false, "address",
            "window:1:content:shell:address", true, 1, "" },
        { "address bar", [&](MachineSession& s, Windows& w) { browser(s, w); s.address_focused = true; }, false, "address",
            "window:1:content:shell:address", true, 1, "http://a.test/" },
        { "page without input", [&](MachineSession& s, Windows& w) { browser(s, w); s.browser_visible = true; }, false, "page", {},
            false, 1, {} },
        { "page input", [&](MachineSession& s, Windows& w) {
             browser(s, w);
             s.browser_visible = true;
             s.focused_input = "email";
             // The page's value is looked up in the active tab's fields under the name in
             // focused_input, so both have to be set for "a@b" to appear.
             s.browser.active_tab().fields["email"] = "a@b";
         }, false, "page", "window:1:content:email", true, 1, "a@b" },
        { "gone from the desktop", [](MachineSession& s, Windows&) { s.desktop.windows.clear(); }, false, "window",
            "window:1:focus", false, 1, {} },
        { "terminal", [](MachineSession&, Windows&) { }, false, "terminal", "window:1:content:terminal-input", true, 1, "ls" },
        { "editor without text node", [](MachineSession& s, Windows&) { s.desktop.windows[1].state = editor("abc"); }, false,
            "editor", {}, true, 1, {} },
        { "files renaming", files({ { renaming }, 0 }), false, "files", "window:1:content:files-rename", true, 1, "b.txt" },
        { "files searching, active index past the tabs", files({ { searching }, 4 }), false, "files",
            "window:1:content:files-search", true, 1, "report" },
        { "files browsing", files({ { applications::FileTab::at("/") }, 0 }), false, "window", "window:1:focus", false, 1, {} },
        { "files without tabs", files({}), false, "window", "window:1:focus", false, 1, {} },
        { "browser window", browser, false, "address", "window:1:content:shell:address", true, 1, "http://a.test/" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt for each case so that no change leaks into the next: one focused terminal with
        // "ls" typed at its prompt.
        auto session = session_with({ desktop_window(1, terminal({}, "ls")) });
        Windows windows { scene_window(1, { 0, 0, 300, 200 }) };
        c.setup(session, windows);
        // The scene has no nodes, so the expected targets come from the session alone. That is why
        // the editor case has no target: its text node would have to be found in the scene.
        scene::Scene scene;
        Environment::decorate(scene, session, windows, c.mobile);
        auto focus = focus_of(scene);
        EXPECT_EQ(focus.keyboard.route, c.route);
        EXPECT_EQ(focus.keyboard.target, c.target);
        // The focused interaction and the keyboard target agree, also when both are absent.
        EXPECT_EQ(focus.interaction, c.target);
        EXPECT_EQ(focus.keyboard.text_entry, c.text_entry);
        EXPECT_EQ(focus.window, c.window);
        EXPECT_EQ(focus.keyboard.window, c.window);
        EXPECT_EQ(focus.value, c.value);
    }
}

// The rows get ids 10 to 12 at y 40, 60 and 80, so the input line is node 12. Focus takes its role
// and label from the input control, "Input", not from the window's own control, but its node is
// the painted row that holds the caret.
TEST(DecorateFocus, TerminalCaretNamesItsNode)
{
    auto painted = terminal_painted({ "out" }, { "$ cmd", "out", "$ ls" });
    // The helper leaves the input empty, so the content is replaced with the same transcript and
    // "ls" typed in, to agree with the painted "$ ls".
    painted.session.desktop.windows[5].state = terminal({ entry("cmd", "out\n", "", 0) }, "ls");
    painted.scene.nodes[0] = labelled(painted.scene.nodes[0], "textbox", "Terminal");
    painted.scene.nodes.push_back(labelled(control(30, { 0, 0, 600, 400 }, "window:5:content:terminal-input"), "textbox", "Input"));
    Environment::decorate(painted.scene, painted.session, { scene_window(5, { 0, 0, 600, 400 }) }, false);
    auto focus = focus_of(painted.scene);
    EXPECT_EQ(focus.keyboard.route, "terminal");
    EXPECT_EQ(focus.role, "textbox");
    EXPECT_EQ(focus.label, "Input");
    ASSERT_TRUE(focus.caret);
    // After "$ ls" (4 columns of 9 pixels) on the bottom row.
    EXPECT_EQ(focus.node, 12u);
    EXPECT_EQ(focus.caret->bounds.x, 10 + 4 * 9);
    EXPECT_EQ(focus.caret->bounds.y, 80);
    // The column counts within the typed text and leaves the prompt out, giving 2 for "ls", while
    // the x position above counts all four painted columns.
    EXPECT_EQ(focus.caret->column, 2u);
    // The focused control with a semantic is marked; the window's own control is only
    // selected, as the focused window's.
    ASSERT_TRUE(painted.scene.nodes.back().state);
    EXPECT_TRUE(painted.scene.nodes.back().state->focused);
    ASSERT_TRUE(painted.scene.nodes[0].state);
    EXPECT_FALSE(painted.scene.nodes[0].state->focused);
    EXPECT_EQ(painted.scene.nodes[0].state->selected, true);
}

TEST(DecorateFocus, EditorTargetsItsTextNode)
{
    auto session = session_with({ desktop_window(3, editor("ab\ncd", 4)) });
    scene::Scene scene;
    scene.nodes.push_back(control(1, { 0, 0, 400, 300 }, "window:3:focus"));
    scene.nodes.push_back(control(2, { 10, 40, 380, 200 }, "window:3:content:editor-text:0"));
    scene.nodes.push_back(row(3, { 10, 40, 100, 18 }, "ab"));
    scene.nodes.push_back(row(4, { 10, 60, 100, 18 }, "cd"));
    Environment::decorate(scene, session, { scene_window(3, { 0, 0, 400, 300 }) }, false);
    auto focus = focus_of(scene);
    EXPECT_EQ(focus.keyboard.route, "editor");
    EXPECT_EQ(focus.keyboard.target, "window:3:content:editor-text:0");
    EXPECT_EQ(focus.node, 2u);
    ASSERT_TRUE(focus.caret);
    EXPECT_EQ(focus.caret->line, 1u);
    EXPECT_EQ(focus.caret->column, 1u);
    EXPECT_EQ(focus.caret->bounds.x, 10 + 9);
    EXPECT_EQ(focus.caret->bounds.y, 60);
    EXPECT_EQ(only_buffer(scene).visible, 2u);
}

// The control starts at x 0 but its text at x 100. The caret is placed from the painted text, 100
// + 3 * 9 = 127, while the focus node remains the control. Offset 3 is the end of "abc".
TEST(DecorateFocus, AddressCaretFollowsTheTypedText)
{
    auto session = session_with({ desktop_window(1, AppState { AppState::Browser { "abc" } }) });
    session.address_focused = true;
    scene::Scene scene;
    scene.nodes.push_back(control(1, { 0, 0, 400, 30 }, "window:1:content:shell:address"));
    scene.nodes.push_back(row(2, { 100, 5, 100, 18 }, "abc"));
    Environment::decorate(scene, session, { scene_window(1, { 0, 0, 400, 300 }) }, false);
    auto focus = focus_of(scene);
    EXPECT_EQ(focus.node, 1u);
    ASSERT_TRUE(focus.caret);
    EXPECT_EQ(focus.caret->bounds.x, 100 + 3 * 9);
    EXPECT_EQ(focus.caret->offset, 3u);
}

// A focus is written even if nothing takes the keys, with route "none", so an old role or caret
// cannot outlive the thing it described.
TEST(DecorateFocus, ReplacesAFocusThePainterLeft)
{
    scene::Scene scene;
    scene.focus.emplace();
    scene.focus->role = "button";
    scene.focus->caret = scene::Caret {};
    Environment::decorate(scene, MachineSession(), {}, false);
    auto focus = focus_of(scene);
    EXPECT_EQ(focus.keyboard.route, "none");
    EXPECT_EQ(focus.role, "");
    EXPECT_FALSE(focus.caret);
}

// ---- states ----

struct StateCase {
    std::string interaction;
    std::optional<std::uint64_t> window; // the control's window, through a preceding window control
    std::optional<bool> checked, selected, expanded;
};

// State depends on the part of the interaction left after any "window:N:" and "content:" prefix,
// compared with the session or the owning window. Names that are not known and numbers that cannot
// be read give no state, which is not the same as false: "files-tab:-2" has none, while "+1" reads
// as 1 and is false against active tab 2.
TEST(DecorateStates, ByLocalId)
{
    auto session = session_with({ desktop_window(1, terminal({})), desktop_window(2, terminal({})) });
    session.desktop.settings.wifi = true;
    session.desktop.settings.dark_mode = false;
    session.desktop.panel = "calendar";
    session.desktop.desktop_selection = "Documents";
    // Beyond the last drawn page. The extra control added below makes 7 the highest page, so 9 is
    // taken as 7: page 7 is selected and page 3 is not.
    session.desktop.home_page = 9;
    std::vector<scene::SceneWindow> windows { scene_window(1, {}), scene_window(2, {}) };
    // Tab controls compare with their owner's active tab. Window 3 is not among the scene windows,
    // and an unowned tab control has no window to ask, so neither gets a state.
    windows[0].active_tab = 2;
    const StateCase cases[] = {
        { "shell:toggle:wifi", {}, true, {}, {} },
        { "shell:toggle:dark_mode", {}, false, {}, {} },
        { "shell:toggle:warp_drive", {}, {}, {}, {} },
        { "content:shell:toggle:wifi", {}, true, {}, {} },
        { "shell:launcher", {}, {}, {}, false },
        { "shell:panel:calendar", {}, {}, {}, true },
        { "shell:panel:wifi", {}, {}, {}, false },
        { "window:1:content:shell:tab:select:2", 1, {}, true, {} },
        { "window:1:shell:tab:select:+1", 1, {}, false, {} },
        { "window:1:content:files-tab:2", 1, {}, true, {} },
        { "window:1:content:files-tab:", 1, {}, {}, {} },
        { "window:1:content:files-tab:+", 1, {}, {}, {} },
        { "window:1:content:files-tab:-2", 1, {}, {}, {} },
        { "window:3:content:files-tab:0", 3, {}, {}, {} },
        { "shell:tab:select:2", {}, {}, {}, {} },
        { "shell:home-page:7", {}, {}, true, {} },
        { "shell:home-page:3", {}, {}, false, {} },
        { "shell:home-page:99999999999", {}, {}, {}, {} },
        { "window:1:focus", 1, {}, true, {} },
        { "window:2:focus", 2, {}, false, {} },
        { "focus", {}, {}, false, {} },
        { "shell:open:Documents", {}, {}, true, {} },
        { "shell:launch:Documents", {}, {}, true, {} },
        { "shell:open:Music", {}, {}, false, {} },
        { "shell:unknown", {}, {}, {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interaction);
        scene::Scene scene;
        // Placed before the tested control so that ownership reaches it in the usual way, by paint
        // order. For a case without a window the interaction is swapped below for one that claims
        // nothing.
        scene.nodes.push_back(control(1, {}, "window:" + std::to_string(c.window.value_or(0)) + ":drag"));
        scene.nodes.push_back(control(2, {}, c.interaction));
        // Keeps a page 7 drawn in every case, so the page limit does not depend on which control
        // is under test.
        scene.nodes.push_back(control(3, {}, "shell:home-page:7"));
        // Every flag is set so that any left over from the painter would show, including focused,
        // which must be false afterwards.
        scene.nodes[1].state = scene::NodeState { true, true, true, true }; // the painter's, replaced
        if (!c.window)
            scene.nodes[0].interaction = "shell:nothing";
        Environment::decorate(scene, session, windows, false);
        const auto& node = scene.nodes[1];
        EXPECT_EQ(node.window, c.window);
        if (!c.checked && !c.selected && !c.expanded) {
            EXPECT_FALSE(node.state);
            continue;
        }
        ASSERT_TRUE(node.state);
        EXPECT_EQ(node.state->checked, c.checked);
        EXPECT_EQ(node.state->selected, c.selected);
        EXPECT_EQ(node.state->expanded, c.expanded);
        EXPECT_FALSE(node.state->focused);
    }
}

// Control states are worked out from the interaction, so a node without one is passed over and the
// state set by its painter stays.
TEST(DecorateStates, NodesWithoutInteractionKeepTheirState)
{
    scene::Scene scene;
    scene.nodes.push_back(row(1, {}, "x"));
    scene.nodes[0].state = scene::NodeState { true, {}, {}, false };
    Environment::decorate(scene, MachineSession(), {}, false);
    ASSERT_TRUE(scene.nodes[0].state);
    EXPECT_EQ(scene.nodes[0].state->checked, true);
}

// The control belongs to a window, so it does not count as a drawn home page. It still gets a
// state, but with no drawn page there is no current one, and page 0 is unselected even though
// home_page is 0.
TEST(DecorateStates, HomePageWithoutDrawnPagesIsNone)
{
    MachineSession session;
    session.desktop.home_page = 0;
    scene::Scene scene;
    scene.nodes.push_back(control(1, {}, "window:1:content:shell:home-page:0"));
    Environment::decorate(scene, session, {}, false);
    ASSERT_TRUE(scene.nodes[0].state);
    EXPECT_EQ(scene.nodes[0].state->selected, false);
}

TEST(Decorate, InstallsAndStamps)
{
    auto session = session_with({ desktop_window(1, terminal({ entry("ls", "a\n", "", 0) })) });
    scene::Scene scene;
    // A leftover buffer. It must be replaced, not added to, or only_buffer below would find two.
    scene.buffers.push_back(scene::TextBuffer { "old" });
    scene.nodes.push_back(control(1, { 0, 0, 10, 10 }, "window:1:focus"));
    Environment::decorate(scene, session, { scene_window(1, { 0, 0, 10, 10 }) }, false);
    ASSERT_EQ(scene.windows.size(), 1u);
    EXPECT_EQ(scene.windows[0].id, 1u);
    EXPECT_EQ(only_buffer(scene).handle, "window:1:terminal");
    EXPECT_TRUE(scene.focus);
    EXPECT_NE(scene.digest, 0u);
    EXPECT_NE(scene.nodes[0].revision, 0u);

    // The same session decorates the same scene the same way.
    scene::Scene again;
    again.nodes.push_back(control(1, { 0, 0, 10, 10 }, "window:1:focus"));
    Environment::decorate(again, session, { scene_window(1, { 0, 0, 10, 10 }) }, false);
    // The second scene never held the old buffer, so equal output also shows that nothing of it
    // remained in the first.
    EXPECT_EQ(scene::to_json(again), scene::to_json(scene));
}

} // namespace
} // namespace hv::environment

// ---- through the composed desktop ----

namespace hv::environment {
namespace {

TEST(DecorateScene, ComposedDesktopCarriesBuffersFocusAndStates)
{
    auto environment = testing::build({ { { "desk", "virtual-ubuntu" } } });
    auto id = *environment.environment(testing::config({ "desk" }, { "application.v1" }, { "pixels.v1" }));
    // The explicit reference return type matters: without it the lambda would return a copy, and
    // edits would not reach the session the scene is composed from.
    auto machine = [&]() -> MachineSession& { return **environment.machine_mut(id, "desk"); };
    auto frame = [&] {
        auto composed = environment.scene(id, 1280, 800);
        EXPECT_TRUE(composed) << composed.error().message;
        // A failed composition is reported and replaced by an empty scene, so the checks that
        // follow run on and fail in their own right.
        return composed ? std::move(*composed) : scene::Scene {};
    };

    auto launched = machine().desktop.launch("terminal", "");
    ASSERT_TRUE(launched) << launched.error();
    const auto window = launched->id;
    ASSERT_TRUE(machine().desktop.deliver_to_terminal(window,
        applications::TerminalEntry::make("$", "grep x missing", "", "grep: missing: No such file or directory\n", 2)));
    // The input is written straight into the terminal's state, and get throws if the window's
    // content is of another kind.
    std::get<AppState::Terminal>(machine().desktop.windows.at(window).state.value).input = "ls";

    // The terminal's buffer, tied to the rows it painted, and the keys at its input line.
    auto shown = frame();
    const auto& buffer = only_buffer(shown);
    const auto handle = "window:" + std::to_string(window) + ":terminal";
    EXPECT_EQ(buffer.handle, handle);
    ASSERT_FALSE(buffer.lines.empty());
    EXPECT_EQ(buffer.lines.back(), "[exit 2]");
    EXPECT_GT(buffer.visible, 0u);
    std::size_t tied = 0;
    for (const auto& node : shown.nodes)
        tied += node.line && node.line->pane == handle;
    // Visible counts buffer lines and tied counts painted rows, so they agree only while no line
    // wraps at this scene size. A longer transcript line could make tied the larger one.
    EXPECT_EQ(tied, buffer.visible);
    auto focus = focus_of(shown);
    EXPECT_EQ(focus.keyboard.route, "terminal");
    EXPECT_EQ(focus.keyboard.target, "window:" + std::to_string(window) + ":content:terminal-input");
    EXPECT_EQ(focus.window, window);
    EXPECT_EQ(focus.value, "ls");
    EXPECT_TRUE(focus.caret);
    EXPECT_EQ(shown.windows.size(), 1u);

    // The launcher takes the keys while it is open, and says it is expanded.
    machine().desktop.launcher_open = true;
    machine().desktop.search = "te";
    // Assigning the new frame ends the life of the buffer reference taken from the old one, so it
    // must not be read below this point.
    shown = frame();
    focus = focus_of(shown);
    EXPECT_EQ(focus.keyboard.route, "panel");
    EXPECT_EQ(focus.role, "searchbox");
    EXPECT_EQ(focus.label, "Search");
    EXPECT_EQ(focus.value, "te");
    EXPECT_TRUE(focus.keyboard.text_entry);
    EXPECT_EQ(focus.window, std::nullopt);
    bool launcher_expanded = false;
    for (const auto& node : shown.nodes)
        if (node.interaction == "shell:launcher" && node.state && node.state->expanded == true)
            launcher_expanded = true;
    EXPECT_TRUE(launcher_expanded);

    // A minimized focused window has no keys, and no buffer.
    machine().desktop.launcher_open = false;
    machine().desktop.windows.at(window).minimized = true;
    shown = frame();
    focus = focus_of(shown);
    EXPECT_EQ(focus.keyboard.route, "none");
    EXPECT_EQ(focus.window, std::nullopt);
    EXPECT_FALSE(focus.keyboard.text_entry);
    EXPECT_TRUE(shown.buffers.empty());
}

// On a phone a panel other than search takes the keys too, but the focus still names the window
// beneath it and text entry is off. The launcher and the search panel differ in that they report
// no window.
TEST(DecorateScene, APhonesOpenPanelTakesTheKeysFromTheWindows)
{
    auto environment = testing::build({ { { "phone", "virtual-android" } } });
    auto id = *environment.environment(testing::config({ "phone" }, { "application.v1" }, { "pixels.v1" }));
    // A reference into the environment's own session, so setting the panel after the launch
    // affects the scene composed next.
    auto& desktop = (*environment.machine_mut(id, "phone"))->desktop;
    auto launched = desktop.launch("terminal", "");
    ASSERT_TRUE(launched) << launched.error();
    desktop.panel = "notifications";
    auto composed = environment.scene(id, 412, 915);
    ASSERT_TRUE(composed) << composed.error().message;
    auto focus = focus_of(*composed);
    EXPECT_EQ(focus.keyboard.route, "panel");
    EXPECT_FALSE(focus.keyboard.text_entry);
    EXPECT_EQ(focus.window, launched->id);
}

} // namespace
} // namespace hv::environment
