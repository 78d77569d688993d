/*
 * Checks the geometry and focus helpers on handmade scenes first, then whole frames and the
 * handling of browser windows through a built Environment. The small builders make the two kinds
 * of node the helpers tell apart, painted text and interactive regions, and give them an owning
 * window. Expected carets are worked out by hand from the size of a text cell. The later tests
 * open a session whose granted channels decide what it may see, change its machine directly, and
 * then ask for a scene or a sync.
 */
#include <gtest/gtest.h>

#include "environment_fixture.hpp"
#include "hv/environment/frame.hpp"
#include "hv/json/codec.hpp"
#include "hv/scene/scene.hpp"

namespace hv::environment {
namespace {

using applications::desktop_scene::DesktopTheme;

// The size is what text_cell() measures by. The node has no window yet, so tests of the
// window-bound helpers pass it through in_window().
scene::Node text_node(std::uint64_t id, scene::Rect bounds, std::string text, std::uint16_t size)
{
    scene::Node node;
    node.id = id;
    node.bounds = bounds;
    node.primitive.value = scene::UiText { std::move(text), {}, size };
    return node;
}

// A region paints no text; the helpers find it by its interaction string, which has to match the
// name they are asked for.
scene::Node field(std::uint64_t id, scene::Rect bounds, std::string interaction)
{
    scene::Node node;
    node.id = id;
    node.bounds = bounds;
    node.primitive.value = scene::Region {};
    node.interaction = std::move(interaction);
    return node;
}

// Compared as JSON text, two rectangles that differ show all their numbers in the failure message.
std::string rect_text(const scene::Rect& r) { return json::to_text(json::to_value(r)); }

TEST(WorkArea, ByLook)
{
    struct Case {
        DesktopTheme look;
        std::uint32_t width, height;
        scene::Rect expected;
    };
    // The expected area is the screen less the chrome. Ubuntu loses 68 on the left and 32 at the
    // top: 1280 - 68 = 1212 and 800 - 32 = 768. macOS loses 106 of height in total, 28 of it at
    // the top, and Windows loses 52 at the bottom. The phone looks keep the whole screen.
    const Case cases[] = {
        { DesktopTheme::ubuntu, 1280, 800, { 68, 32, 1212, 768 } },
        { DesktopTheme::macos, 1280, 800, { 0, 28, 1280, 694 } },
        { DesktopTheme::windows, 1280, 800, { 0, 0, 1280, 748 } },
        { DesktopTheme::ios, 390, 844, { 0, 0, 390, 844 } },
        { DesktopTheme::android, 412, 915, { 0, 0, 412, 915 } },
        // Screens smaller than the chrome keep one pixel.
        { DesktopTheme::ubuntu, 60, 20, { 68, 32, 1, 1 } },
        { DesktopTheme::macos, 1, 106, { 0, 28, 1, 1 } },
        { DesktopTheme::windows, 5, 52, { 0, 0, 5, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(json::to_text(json::to_value(c.look)) + " " + std::to_string(c.width));
        EXPECT_EQ(rect_text(work_area(c.look, c.width, c.height)), rect_text(c.expected));
    }
}

TEST(TextCell, BySize)
{
    struct Case {
        std::uint16_t size;
        std::uint32_t width, height;
    };
    // The numbers fit a width of 0.6 and a height of 1.25 times the size, rounded up: size 13
    // gives 7.8, so 8, and 16.25, so 17. Size 0 still yields a cell of 1 x 2, never an empty one.
    for (const auto& c : { Case { 15, 9, 19 }, Case { 13, 8, 17 }, Case { 0, 1, 2 }, Case { 10, 6, 13 } }) {
        auto cell = text_cell(text_node(1, {}, "x", c.size));
        EXPECT_EQ(cell.width, c.width) << c.size;
        EXPECT_EQ(cell.height, c.height) << c.size;
    }
    // A node without text has no size to measure, so it gets 8 x 17, the same cell as size 13.
    auto other = text_cell(field(1, {}, "f"));
    EXPECT_EQ(other.width, 8u);
    EXPECT_EQ(other.height, 17u);
}

TEST(TailCaret, FollowsTheRightmostTextInsideTheField)
{
    // The field spans x from 0 to 300. Node 4 starts furthest right but ends at 350, so it does
    // not count; of the two nodes inside, node 3 has the larger x.
    std::vector<scene::Node> nodes {
        field(1, { 0, 0, 300, 30 }, "q"),
        text_node(2, { 10, 5, 100, 18 }, "Name", 15),
        text_node(3, { 120, 5, 100, 18 }, "abc", 15),
        text_node(4, { 250, 5, 100, 18 }, "outside", 15), // sticks out of the field
    };
    auto caret = tail_caret(nodes, "q", "abc");
    ASSERT_TRUE(caret);
    EXPECT_EQ(caret->node, 3u);
    // Three characters of 9 pixels put the caret at 120 + 27 = 147. Its height is the 19 of the
    // text cell, not the 18 of the node.
    EXPECT_EQ(rect_text(caret->caret.bounds), rect_text({ 120 + 27, 5, 9, 19 }));
    EXPECT_EQ(caret->caret.line, 0u);
    EXPECT_EQ(caret->caret.column, 3u);
    EXPECT_EQ(caret->caret.offset, 3u);

    // Equal x: the later node wins.
    nodes.push_back(text_node(5, { 120, 8, 50, 10 }, "ab", 13));
    // The position and the column have different sources. x follows the painted text "ab", two
    // cells of 8 past 120, while the column counts the characters of the value passed in: "é" is
    // two bytes in UTF-8 but one column.
    caret = tail_caret(nodes, "q", "é");
    ASSERT_TRUE(caret);
    EXPECT_EQ(caret->node, 5u);
    EXPECT_EQ(rect_text(caret->caret.bounds), rect_text({ 120 + 16, 8, 8, 17 }));
    EXPECT_EQ(caret->caret.column, 1u);

    // Without a field of that name there is no caret at all, unlike a field that exists but holds
    // no text.
    EXPECT_FALSE(tail_caret(nodes, "missing", "abc"));
}

TEST(TailCaret, EmptyFieldAndSaturation)
{
    struct Case {
        scene::Rect box;
        scene::Rect expected;
    };
    // With no text inside, the caret sits 8 right of and 4 below the field's corner and is 8 lower
    // than the field: 30 gives 22. Heights of 8 and 3 would leave nothing or less, so the caret
    // keeps one pixel.
    const Case cases[] = {
        { { 10, 20, 200, 30 }, { 18, 24, 8, 22 } },
        { { 10, 20, 200, 8 }, { 18, 24, 8, 1 } },
        { { 10, 20, 200, 3 }, { 18, 24, 8, 1 } },
    };
    for (const auto& c : cases) {
        std::vector<scene::Node> nodes { field(7, c.box, "f") };
        auto caret = tail_caret(nodes, "f", "xy");
        ASSERT_TRUE(caret);
        // Node 0 says that no text node carries the caret. The offset still comes from the value,
        // here the two bytes of "xy".
        EXPECT_EQ(caret->node, 0u);
        EXPECT_EQ(rect_text(caret->caret.bounds), rect_text(c.expected));
        EXPECT_EQ(caret->caret.offset, 2u);
    }
    // A text ending at the far right of the plane: the caret stops at the largest x.
    constexpr std::int32_t far = std::numeric_limits<std::int32_t>::max() - 10;
    // Nine characters of 9 pixels would add 81 to an x that is only 10 below the largest 32-bit
    // value, so a plain addition would overflow.
    std::vector<scene::Node> nodes { field(1, { far, 0, 10, 30 }, "f"), text_node(2, { far, 0, 10, 20 }, "wide text", 15) };
    auto caret = tail_caret(nodes, "f", "wide text");
    ASSERT_TRUE(caret);
    EXPECT_EQ(caret->caret.bounds.x, std::numeric_limits<std::int32_t>::max());
}

// Window 1 is the one the tests below ask about; another number makes a node that has to be
// ignored.
scene::Node in_window(scene::Node node, std::uint64_t window = 1)
{
    node.window = window;
    return node;
}

TEST(PaintedLines, ReadingOrderInsideTheArea)
{
    scene::Scene s;
    s.nodes = {
        in_window(text_node(1, { 50, 20, 10, 10 }, "b", 13)),
        in_window(text_node(2, { 10, 20, 10, 10 }, "a", 13)),
        in_window(text_node(3, { 10, 5, 10, 10 }, "top", 13)),
        in_window(text_node(4, { 10, 500, 10, 10 }, "below the area", 13)),
        in_window(text_node(5, { 10, 5, 10, 10 }, "other window", 13), 2),
        in_window(field(6, { 0, 0, 100, 100 }, "not text")),
        in_window(text_node(7, { 10, 5, 10, 10 }, "same place, later", 13)),
    };
    // The result holds indices into s.nodes, not node ids. Lines are ordered by y, then x, then
    // node order: the two at y 5 come first, then "a" at x 10 before "b" at x 50. The line at y
    // 500, the one of window 2 and the region are left out.
    EXPECT_EQ(painted_lines(s, 1, { 0, 0, 200, 200 }), (std::vector<std::size_t> { 2, 6, 1, 0 }));
}

TEST(EditorCaret, RowsColumnsAndInteraction)
{
    // Builds a window 1 scene with one editor region and a text row at each given top. The
    // interaction ends in the first visible row, optionally followed by a colon and the wrap
    // width, and that suffix is what the cases vary. Row ids start at 50, so 40 always means the
    // region.
    auto editor = [](std::string interaction, std::vector<std::int32_t> tops) {
        scene::Scene s;
        auto text = in_window(field(40, { 100, 100, 400, 300 }, "window:1:content:editor-text:" + interaction));
        s.nodes.push_back(text);
        std::uint64_t id = 50;
        for (auto top : tops)
            s.nodes.push_back(in_window(text_node(id++, { 100, top, 300, 15 }, "row", 13)));
        return s;
    };
    const scene::Rect area { 0, 0, 1024, 768 };
    struct Case {
        std::string interaction;
        std::vector<std::int32_t> tops;
        std::string text;
        std::size_t caret;
        std::optional<scene::Rect> bounds;
        std::uint32_t line = 0, column = 0, offset = 0;
    };
    const Case cases[] = {
        // Rows 18 apart: the third line sits two rows down.
        { "0", { 100, 100, 118, 136 }, "ab\ncd\nef", 7, scene::Rect { 100 + 8, 136, 8, 18 }, 2, 1, 7 },
        // One row: its font decides; first visible row 1 moves everything up a row.
        { "+1", { 100 }, "ab\ncd\nef", 7, scene::Rect { 108, 117, 8, 17 }, 2, 1, 7 },
        // No rows: 8 x 17; a caret above the first visible row stays on the top row.
        { "12", {}, "x", 1, scene::Rect { 108, 100, 8, 17 }, 0, 1, 1 },
        // A wrap width of 2: "abcd" wraps, the caret at 3 is on row 1, column 1.
        { "+0:2", { 100, 120 }, "abcd", 3, scene::Rect { 108, 120, 8, 20 }, 0, 3, 3 },
        // Inside a two-byte character: moved back to its start.
        { "0", { 100 }, "\xc3\xa9x", 1, scene::Rect { 100, 100, 8, 17 }, 0, 0, 0 },
        // Past the end: clamped.
        { "0", { 100 }, "ab", 99, scene::Rect { 116, 100, 8, 17 }, 0, 2, 2 },
        { "-1", { 100 }, "ab", 0, std::nullopt },
        { "+", { 100 }, "ab", 0, std::nullopt },
        { "", { 100 }, "ab", 0, std::nullopt },
        { "4294967296", { 100 }, "ab", 0, std::nullopt },
        { "1x", { 100 }, "ab", 0, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interaction + " / " + c.text);
        // The caret is given as a byte offset into the text, which is why a case can point inside
        // a character or past the end.
        auto caret = editor_caret(editor(c.interaction, c.tops), 1, area, c.text, c.caret);
        ASSERT_EQ(caret.has_value(), c.bounds.has_value());
        if (!caret)
            continue;
        EXPECT_EQ(caret->node, 40u);
        EXPECT_EQ(rect_text(caret->caret.bounds), rect_text(*c.bounds));
        EXPECT_EQ(caret->caret.line, c.line);
        EXPECT_EQ(caret->caret.column, c.column);
        EXPECT_EQ(caret->caret.offset, c.offset);
    }
    // An editor of another window is not this window's.
    EXPECT_FALSE(editor_caret(editor("0", { 100 }), 2, area, "ab", 0));
}

TEST(TerminalCaret, AfterTheInputOnTheBottomRow)
{
    scene::Scene s;
    s.nodes = {
        in_window(text_node(1, { 4, 10, 600, 17 }, "old output line", 13)),
        in_window(text_node(2, { 4, 27, 72, 17 }, "ana$ ", 13)),
        in_window(text_node(3, { 76, 27, 200, 17 }, "ls -l", 13)),
    };
    // Two nodes share the bottom row at y 27, the prompt and the input. The caret goes after the
    // rightmost one: 76 + 5 * 8 = 116.
    auto caret = terminal_caret(s, 1, { 0, 0, 1024, 768 }, "ls -l");
    ASSERT_TRUE(caret);
    EXPECT_EQ(caret->node, 3u);
    EXPECT_EQ(rect_text(caret->caret.bounds), rect_text({ 76 + 5 * 8, 27, 8, 17 }));
    EXPECT_EQ(caret->caret.column, 5u);
    // An area that holds none of the window's lines gives no caret, and neither does a window
    // without lines.
    EXPECT_FALSE(terminal_caret(s, 1, { 2000, 2000, 10, 10 }, "ls"));
    EXPECT_FALSE(terminal_caret(s, 2, { 0, 0, 1024, 768 }, "ls"));
}

TEST(FocusHelpers, ContentKeyEditorNodeAndKeyboardRoute)
{
    // The largest 64-bit id must be written unsigned; a signed conversion would print -1.
    EXPECT_EQ(content_key(18446744073709551615ull, "editor-text:0"), "window:18446744073709551615:content:editor-text:0");

    scene::Scene s;
    s.nodes = {
        in_window(field(1, { 0, 0, 10, 10 }, "window:2:content:editor-text:0"), 2),
        in_window(field(2, { 0, 0, 10, 10 }, "window:1:content:editor-text:3")),
        in_window(field(3, { 0, 0, 10, 10 }, "window:1:content:editor-text:4")),
        field(4, { 0, 0, 10, 10 }, "search"),
    };
    // Nodes 2 and 3 both carry an editor key of window 1, and the first in scene order wins. The
    // number after "editor-text:" plays no part in the match, and the node of window 2 is skipped
    // although it comes first.
    ASSERT_TRUE(editor_text_node(s, 1));
    EXPECT_EQ(editor_text_node(s, 1)->id, 2u);
    EXPECT_FALSE(editor_text_node(s, 3));

    s.nodes[3].semantic = scene::Semantic { "searchbox", "Search" };
    // The focus is created before routing, and its window 7 is kept and copied into the keyboard
    // part. Node 4 belongs to no window and is still found, so the target is looked up by
    // interaction alone; its role and label come from the node's semantic.
    s.focus.emplace();
    s.focus->window = 7;
    route_keyboard(s, "panel", "search", true);
    EXPECT_EQ(json::to_text(json::to_value(*s.focus)),
        json::to_text(json::to_value(scene::Focus { 7, 4, "search", "searchbox", "Search", std::nullopt, std::nullopt,
            scene::Keyboard { "panel", 7, "search", true } })));

    // A target no node carries keeps the earlier node; no target clears the interaction.
    route_keyboard(s, "window", "nowhere", false);
    EXPECT_EQ(s.focus->node, 4u);
    EXPECT_EQ(s.focus->interaction, "nowhere");
    route_keyboard(s, "none", std::nullopt, false);
    EXPECT_FALSE(s.focus->interaction);
    EXPECT_FALSE(s.focus->keyboard.target);
    EXPECT_EQ(s.focus->keyboard.route, "none");
}

// One plain machine and one with a virtual desktop profile. Each test builds its own environment
// from this constant, so changes to a machine do not carry over.
const testing::WorldSpec world { { { "alpha" }, { "desk", "virtual-ubuntu" } } };

TEST(Frame, ViewportGrantsAndMachine)
{
    auto environment = testing::build(world);
    auto id = *environment.environment(testing::config({ "alpha" }, {}, { "pixels.v1" }));
    ASSERT_TRUE(environment.scene(id, 4096, 4096));
    // 4096 is the largest side accepted. The refused sizes are one past it, zero in either
    // direction, and the largest 32-bit sides, whose product would wrap around to 1 in 32 bits.
    for (auto [w, h] : { std::pair { 4097u, 4096u }, { 0u, 10u }, { 10u, 0u }, { 0xffffffffu, 0xffffffffu } }) {
        auto refused = environment.scene(id, w, h);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, "invalid");
        EXPECT_EQ(refused.error().message, "invalid viewport");
    }
    // A terminal channel alone grants no picture. Either visual channel is enough: pixels.v1
    // above, semantic.v1 below.
    auto blind = *environment.environment(testing::config({ "alpha" }, {}, { "terminal.v1" }));
    auto denied = environment.scene(blind, 100, 100);
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error().message, "visual observation is not permitted");
    EXPECT_EQ(denied.error().reason, "visual_observation_not_granted");
    EXPECT_TRUE(environment.scene(*environment.environment(testing::config({ "alpha" }, {}, { "semantic.v1" })), 10, 10));
    EXPECT_EQ(environment.scene("session-99", 10, 10).error().reason, "unknown_session");
}

TEST(Frame, MachineWithALookWithoutTheApplicationGrantShowsAPage)
{
    auto environment = testing::build(world);
    auto id = *environment.environment(testing::config({ "desk" }, {}, { "pixels.v1" }));
    // The profile has a look, but this session was granted no application family, so it gets no
    // theme and the scene falls back to the page view.
    ASSERT_FALSE(environment.desktop_theme(id, "desk"));
    auto frame = environment.scene(id, 300, 200);
    ASSERT_TRUE(frame) << frame.error().message;
    EXPECT_EQ(frame->focus->keyboard.route, "none");
}

TEST(Frame, PageFrameFocusAndCaret)
{
    auto environment = testing::build(world);
    auto id = *environment.environment(testing::config({ "alpha" }, {}, { "pixels.v1" }));

    // Nothing focused: the keyboard goes nowhere; the frame is stamped.
    auto frame = environment.scene(id, 640, 480);
    ASSERT_TRUE(frame) << frame.error().message;
    ASSERT_TRUE(frame->focus);
    EXPECT_EQ(frame->focus->keyboard.route, "none");
    EXPECT_FALSE(frame->focus->keyboard.text_entry);
    EXPECT_NE(frame->digest, 0u);

    // A custom page with a focused, typed-into input.
    auto* machine = *environment.machine_mut(id, "alpha");
    protocol::Page page;
    page.title = "Form";
    page.elements.push_back(protocol::PageElement { protocol::PageElement::Input { "q", "Query", "", "" } });
    // The caret needs all three settings: a page that contains the input, the input's name as the
    // focus, and the typed value stored under that name in the active tab.
    machine->custom_page = page;
    machine->focused_input = "q";
    machine->browser.active_tab().fields["q"] = "hello";
    frame = environment.scene(id, 640, 480);
    ASSERT_TRUE(frame) << frame.error().message;
    const auto& focus = *frame->focus;
    EXPECT_EQ(focus.keyboard.route, "page");
    EXPECT_EQ(focus.keyboard.target, "q");
    EXPECT_TRUE(focus.keyboard.text_entry);
    EXPECT_EQ(focus.interaction, "q");
    ASSERT_TRUE(focus.caret);
    EXPECT_EQ(focus.caret->offset, 5u);
    // The same helper run on the finished frame's nodes gives the expected node, so this checks
    // that the frame uses it rather than repeating pixel positions.
    auto expected = tail_caret(frame->nodes, "q", "hello");
    ASSERT_TRUE(expected);
    EXPECT_EQ(focus.node, expected->node);

    // A visible browser shows its live page instead.
    machine->browser_visible = true;
    auto browser_frame = environment.scene(id, 640, 480);
    ASSERT_TRUE(browser_frame);
    // The custom page is still set, yet the visible browser wins. The browser's own scene lacks
    // the focus that the environment adds, so that focus is copied in and the scene stamped again;
    // without these steps the digests could not be compared.
    EXPECT_EQ(browser_frame->digest, [&] {
        auto expected_frame = machine->browser.scene(640, 480);
        auto focus = browser_frame->focus;
        expected_frame.focus = focus;
        expected_frame.stamp();
        return expected_frame.digest;
    }());
    machine->browser_visible = false;

    // The same state composes the same frame.
    auto again = environment.scene(id, 640, 480);
    EXPECT_EQ(again->digest, frame->digest);
}

TEST(SyncDesktopVisibility, ParksAndRestoresBrowserStatesByWindow)
{
    auto environment = testing::build(world);
    auto id = *environment.environment(testing::config({ "alpha" }, {}, { "pixels.v1" }));
    auto* m = *environment.machine_mut(id, "alpha");
    auto& desktop = m->desktop;
    // Each browser state is told apart by a zoom it alone holds.
    auto zoom_of = [](const browser::BrowserState& state) {
        return state.zoom.empty() ? std::string("fresh") : state.zoom.begin()->first;
    };

    // Launching, focusing or closing changes only the desktop. The browser states move in the sync
    // that follows, so each such step in this test is paired with one.
    auto first = desktop.launch("browser", "");
    ASSERT_TRUE(first);
    ASSERT_TRUE(environment.sync_desktop_visibility(id, "alpha"));
    EXPECT_TRUE(m->browser_visible);
    EXPECT_EQ(m->active_browser_window, first->id);
    m->browser.zoom["first"] = 150;

    auto second = desktop.launch("browser", "");
    ASSERT_TRUE(second);
    ASSERT_TRUE(environment.sync_desktop_visibility(id, "alpha"));
    EXPECT_EQ(m->active_browser_window, second->id);
    EXPECT_EQ(zoom_of(m->browser), "fresh");
    ASSERT_TRUE(m->browser_windows.contains(first->id));
    // The first window's state has been parked under its id, and the second window starts with a
    // fresh live one.
    EXPECT_EQ(zoom_of(m->browser_windows.at(first->id)), "first");
    m->browser.zoom["second"] = 80;

    // Focusing the first window swaps the states.
    ASSERT_TRUE(desktop.focus(first->id));
    ASSERT_TRUE(environment.sync_desktop_visibility(id, "alpha"));
    EXPECT_EQ(m->active_browser_window, first->id);
    EXPECT_EQ(zoom_of(m->browser), "first");
    // The live state is never parked as well, so with two browser windows the map holds exactly
    // one entry, that of the window not in use.
    ASSERT_EQ(m->browser_windows.size(), 1u);
    EXPECT_EQ(zoom_of(m->browser_windows.at(second->id)), "second");

    // An editor in front hides the browser, keeps the states, and ends address-bar
    // focus and a custom page.
    m->address_focused = true;
    m->active_app = "app";
    m->custom_page = protocol::Page {};
    ASSERT_TRUE(desktop.launch("editor", ""));
    ASSERT_TRUE(environment.sync_desktop_visibility(id, "alpha"));
    EXPECT_FALSE(m->browser_visible);
    // Hiding does not park the live state: the first window remains its owner even with the editor
    // in front.
    EXPECT_EQ(m->active_browser_window, first->id);
    EXPECT_EQ(zoom_of(m->browser), "first");
    EXPECT_FALSE(m->address_focused);
    EXPECT_FALSE(m->active_app);
    EXPECT_FALSE(m->custom_page);

    // Closing the live state's window leaves a fresh live state and no owner; closing
    // the other drops its parked state.
    ASSERT_TRUE(desktop.close(first->id));
    // The second browser window is still open, but its state is not promoted to the live one. It
    // stays parked until that window is focused or, as here, closed.
    ASSERT_TRUE(environment.sync_desktop_visibility(id, "alpha"));
    EXPECT_FALSE(m->active_browser_window);
    EXPECT_EQ(zoom_of(m->browser), "fresh");
    EXPECT_TRUE(m->browser_windows.contains(second->id));
    ASSERT_TRUE(desktop.close(second->id));
    ASSERT_TRUE(environment.sync_desktop_visibility(id, "alpha"));
    EXPECT_TRUE(m->browser_windows.empty());

    EXPECT_EQ(environment.sync_desktop_visibility(id, "nowhere").error().code, "denied");
}

} // namespace
} // namespace hv::environment
