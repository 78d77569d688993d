/*
 * Checks how a mouse wheel turn finds what to scroll. The first tests hand wheel_pane_move made-up
 * scroll areas and compare the pane, offset and axis it picks. The others send the wheel through
 * scroll_at on a built environment, where the control under the point decides between an editor
 * pane, a terminal, a refusal or no scrolling. The desktop tests compose a frame first to get real
 * coordinates, scroll at that point, then read the machine's state or a new frame. A true answer
 * goes with the machine's scrolled flag; a false one leaves both the flag and the offset alone.
 */
#include <gtest/gtest.h>

#include <limits>

#include "environment_fixture.hpp"
#include "hv/environment/environment.hpp"
#include "hv/environment/frame.hpp"
#include "hv/scene/scene.hpp"

namespace hv::environment {
namespace {

using applications::WheelInput;

// Builds one area for the table below. The furthest offset is the extent less the visible length:
// 500 of content in a box 100 high can scroll to 400.
scene::ScrollArea area(std::string target, std::uint64_t window, scene::Rect bounds, std::int32_t offset,
    std::uint32_t extent, bool horizontal = false)
{
    scene::ScrollArea result;
    result.target = std::move(target);
    result.window = window;
    result.bounds = bounds;
    result.offset = offset;
    result.extent = extent;
    result.horizontal = horizontal;
    return result;
}

// One wheel turn over a list of areas. An empty pane means that no move is expected, and then
// offset and horizontal are not compared.
struct MoveCase {
    const char* name;
    std::vector<scene::ScrollArea> areas;
    WheelInput wheel;
    std::optional<std::string> pane;
    std::int32_t offset = 0;
    bool horizontal = false;
};

TEST(WheelPaneMove, ChoosesTheFirstAreaThatMoves)
{
    constexpr auto int_max = std::numeric_limits<std::int32_t>::max();
    const scene::Rect inner { 0, 0, 100, 100 };
    const scene::Rect outer { 0, 0, 200, 200 };
    // The wheel is given as dx, dy and shift. Going past the end, 350 + 90 = 440 is cut to 500 -
    // 100 = 400. Shift turns a lone dy sideways, 5 + 30 = 35, but when dx is given too each axis
    // keeps its own delta: 5 + 9 = 14 down, 5 + 7 = 12 across. Content of 50 in a box of 100 has
    // its end at 0, so an offset of 30 goes back to 0 even on a downward turn, and that counts as
    // a move. In the saturating case the sum would overflow 32 bits and is held at int_max.
    const MoveCase cases[] = {
        { "down", { area("window:1:content:pane:main", 1, inner, 0, 500) }, { 0, 40 }, "main", 40 },
        { "up past the top stops at 0", { area("window:1:content:pane:main", 1, inner, 30, 500) }, { 0, -40 }, "main", 0 },
        { "down past the end stops at the end", { area("window:1:content:pane:main", 1, inner, 350, 500) }, { 0, 90 },
            "main", 400 },
        { "no delta", { area("window:1:content:pane:main", 1, inner, 10, 500) }, { 0, 0 }, {} },
        { "shift turns dy sideways", { area("window:1:content:pane:list", 1, inner, 0, 500),
                                         area("window:1:content:pane:strip", 1, outer, 5, 900, true) },
            { 0, 30, true }, "strip", 35, true },
        { "dx moves a horizontal area", { area("window:1:content:pane:strip", 1, inner, 5, 900, true) }, { -5, 0 },
            "strip", 0, true },
        { "dx leaves a vertical area", { area("window:1:content:pane:main", 1, inner, 5, 900) }, { 7, 0 }, {} },
        { "shift with both deltas keeps the vertical area", { area("window:1:content:pane:main", 1, inner, 5, 900) },
            { 7, 9, true }, "main", 14 },
        { "shift with both deltas moves horizontally by dx", { area("window:1:content:pane:strip", 1, inner, 5, 900, true) },
            { 7, 9, true }, "strip", 12, true },
        { "content shorter than the area can only return to 0",
            { area("window:1:content:pane:main", 1, inner, 30, 50) }, { 0, 10 }, "main", 0 },
        { "content shorter than the area at 0 stays", { area("window:1:content:pane:main", 1, inner, 0, 50) }, { 0, 10 }, {} },
        { "an area at its end passes to the next", { area("window:1:content:pane:inner", 1, inner, 400, 500),
                                                       area("window:1:content:pane:outer", 1, outer, 0, 500) },
            { 0, 10 }, "outer", 10 },
        { "an area without a pane passes to the next", { area("window:1:content:editor", 1, inner, 0, 500),
                                                           area("window:1:content:pane:outer", 1, outer, 0, 500) },
            { 0, 10 }, "outer", 10 },
        { "areas of other windows", { area("window:2:content:pane:main", 2, inner, 0, 500) }, { 0, 10 }, {} },
        { "saturates before the clamp", { area("window:1:content:pane:main", 1, inner, int_max - 5, 4'294'967'295u) },
            { 0, int_max }, "main", int_max },
        { "pane name after the first marker", { area("window:1:content:pane:a:content:pane:b", 1, inner, 0, 500) }, { 0, 1 },
            "a:content:pane:b", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene::Scene scene;
        scene.scrolls = c.areas;
        // The point (50, 50) lies inside both the inner and the outer box, so the choice rests on
        // the order of the areas, their window, their axis and the room left to move.
        auto move = wheel_pane_move(scene, 1, 50, 50, c.wheel);
        // Has to be an ASSERT: the comparison below dereferences c.pane, which is set only if both
        // sides agree that there is a move.
        ASSERT_EQ(move.has_value(), c.pane.has_value());
        if (!move)
            continue;
        EXPECT_EQ(move->pane, *c.pane);
        EXPECT_EQ(move->offset, c.offset);
        EXPECT_EQ(move->horizontal, c.horizontal);
    }
}

TEST(ScrollAt, PageFrameHasNoWindowToScroll)
{
    // A machine without a desktop look shows a page: no window control under any point,
    // so the wheel answers false, even for a session without the application family.
    auto environment = testing::build({ { { "m1" } } });
    auto id = environment.environment(testing::config({ "m1" }, { "terminal.v1" }, { "pixels.v1" }));
    ASSERT_TRUE(id) << id.error().message;
    // The last point lies outside the 800 by 600 view. It too is answered with false and not with
    // an error.
    for (auto [x, y] : { std::pair { 0, 0 }, { 400, 300 }, { -5, 9999 } }) {
        auto scrolled = environment.scroll_at(*id, "m1", x, y, 800, 600, { 0, 120 });
        ASSERT_TRUE(scrolled) << scrolled.error().message;
        EXPECT_FALSE(*scrolled);
    }
    EXPECT_FALSE(environment.sessions().at(*id).machines.at("m1").scrolled);
}

TEST(ScrollAt, SceneFailuresComeBackUnchanged)
{
    auto environment = testing::build({ { { "m1" } } });
    // Grants no "pixels.v1" observation, which is what the first call is refused for.
    auto id = environment.environment(testing::config({ "m1" }, { "application.v1" }, { "terminal.v1" }));
    ASSERT_TRUE(id) << id.error().message;
    auto hidden = environment.scroll_at(*id, "m1", 1, 1, 800, 600, { 0, 120 });
    ASSERT_FALSE(hidden);
    EXPECT_EQ(hidden.error().message, "visual observation is not permitted");
    auto unknown = environment.scroll_at("session-9", "m1", 1, 1, 800, 600, { 0, 120 });
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message, "unknown actor session");
    // This session may not observe pixels either, yet the answer names the viewport, so the size
    // is checked before the permission.
    auto viewport = environment.scroll_at(*id, "m1", 1, 1, 0, 600, { 0, 120 });
    ASSERT_FALSE(viewport);
    EXPECT_EQ(viewport.error().message, "invalid viewport");
}

} // namespace
} // namespace hv::environment

namespace hv::environment {
namespace {

// A desktop machine and a session on it that may work its applications.
struct Desk {
    Environment environment = testing::build({ { { "desk", "virtual-ubuntu" } } });
    // Must stay declared after environment, since members are initialized in order and this one
    // opens its session there.
    std::string id = *environment.environment(testing::config({ "desk" }, { "application.v1" }, { "pixels.v1" }));

    // The first dereference opens the result and the second follows the pointer in it. Neither is
    // checked, so the session must exist and hold "desk".
    MachineSession& machine() { return **environment.machine_mut(id, "desk"); }
    // Composes at 1280 by 800, the size the tests also pass to scroll_at, so that a point read
    // from this frame meets the same control there. If composing fails, the test is marked failed
    // and gets an empty scene.
    scene::Scene frame()
    {
        auto composed = environment.scene(id, 1280, 800);
        EXPECT_TRUE(composed) << composed.error().message;
        return composed ? std::move(*composed) : scene::Scene {};
    }
};

// A text editor window holding 300 lines, and the scroll area of its text.
struct EditorDesk : Desk {
    // Runs once the base has built the world. It launches the editor, writes the text straight
    // into the application's state, and keeps the window's id. 300 lines are far more than a
    // screen 800 high shows, so the pane has room to scroll.
    std::uint64_t window = [&] {
        auto launched = machine().desktop.launch("editor", "");
        EXPECT_TRUE(launched) << launched.error();
        std::string text;
        for (int i = 0; i < 300; ++i)
            text += "line " + std::to_string(i) + "\n";
        std::get<applications::AppState::Editor>(machine().desktop.windows.at(launched->id).state.value).text = text;
        return launched->id;
    }();

    // Composes a new frame on each call, so the offset is the one in force now. The loop keeps the
    // temporary scene alive while it runs, and the area is returned as a copy because that scene
    // ends with the call.
    std::optional<scene::ScrollArea> text_area()
    {
        for (const auto& area : frame().scrolls)
            if (area.window == window && area.target.ends_with(":content:pane:text"))
                return area;
        return std::nullopt;
    }
};

// A negative offset in the table stands for the end of the text, whose value depends on the layout
// and is worked out from the area.
struct DeskCase {
    const char* name;
    WheelInput wheel;
    bool scrolled;
    std::int32_t offset;
};

TEST(ScrollAtDesktop, WheelMovesTheEditorsPaneOnlyWhenItsOffsetChanges)
{
    const DeskCase cases[] = {
        { "down", { 0, 120 }, true, 120 },
        { "up at the top", { 0, -120 }, false, 0 },
        { "shift turns the wheel sideways, and the text scrolls only up and down", { 0, 120, true }, false, 0 },
        { "sideways", { 50, 0 }, false, 0 },
        { "no delta", { 0, 0 }, false, 0 },
        { "far down stops at the end", { 0, 1'000'000 }, true, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own desk, as an offset or a set scrolled flag would otherwise carry
        // over into the next.
        EditorDesk desk;
        auto area = desk.text_area();
        ASSERT_TRUE(area);
        ASSERT_EQ(area->offset, 0);
        // Aims at the middle of the text area, away from the window's borders and its other
        // controls.
        auto x = area->bounds.x + std::int32_t(area->bounds.width / 2);
        auto y = area->bounds.y + std::int32_t(area->bounds.height / 2);
        auto scrolled = desk.environment.scroll_at(desk.id, "desk", x, y, 1280, 800, c.wheel);
        ASSERT_TRUE(scrolled) << scrolled.error().message;
        EXPECT_EQ(*scrolled, c.scrolled);
        EXPECT_EQ(desk.machine().scrolled, c.scrolled);
        auto after = desk.text_area();
        ASSERT_TRUE(after);
        // For the case that runs to the end, the offset should be the extent less the visible
        // height, both taken from the area as it was before the scroll.
        EXPECT_EQ(after->offset, c.offset >= 0 ? c.offset : std::int32_t(area->extent - area->bounds.height));
    }
}

TEST(ScrollAtDesktop, TerminalContentTakesTheWheelFirst)
{
    Desk desk;
    auto launched = desk.machine().desktop.launch("terminal", "");
    ASSERT_TRUE(launched) << launched.error();
    // Fills the terminal with 60 commands and their output, so there are earlier lines above the
    // visible ones to scroll back to.
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(desk.machine().desktop.deliver_to_terminal(launched->id,
            applications::TerminalEntry::make("$", "echo " + std::to_string(i), std::to_string(i) + "\n", "", 0)));
    // Composed after the launch, so the terminal is there; the point is then taken 100 in from the
    // corner of its content.
    auto frame = desk.frame();
    const auto* window = frame.windows.empty() ? nullptr : &frame.windows.front();
    ASSERT_TRUE(window);
    auto x = window->content.x + 100, y = window->content.y + 100;
    auto scrolled = desk.environment.scroll_at(desk.id, "desk", x, y, 1280, 800, { 0, -57 });
    ASSERT_TRUE(scrolled) << scrolled.error().message;
    EXPECT_TRUE(*scrolled);
    EXPECT_TRUE(desk.machine().scrolled);
    // The terminal keeps a count of its own and not a pane offset: a turn of -57 leaves it at 3,
    // and turning up raises it.
    EXPECT_EQ(std::get<applications::AppState::Terminal>(desk.machine().desktop.windows.at(launched->id).state.value).scroll, 3u);
}

TEST(ScrollAtDesktop, BackgroundAnswersFalse)
{
    Desk desk;
    auto frame = desk.frame();
    // Two points on the bare desktop, one of them the last pixel of the screen, and two outside
    // it.
    for (auto [x, y] : { std::pair { 700, 400 }, { 1279, 799 }, { -1, -1 }, { 5000, 5 } }) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const auto* hit = frame.hit_test(x, y);
        // Checks the premise first: under the point there is either no control or one that belongs
        // to no window. Should the desktop's layout change, this tells a badly chosen point from a
        // fault in the scrolling.
        EXPECT_TRUE(!hit || !scene::window_of(*hit->interaction));
        auto scrolled = desk.environment.scroll_at(desk.id, "desk", x, y, 1280, 800, { 0, 120 });
        ASSERT_TRUE(scrolled) << scrolled.error().message;
        EXPECT_FALSE(*scrolled);
    }
    EXPECT_FALSE(desk.machine().scrolled);
}

TEST(ScrollAt, WindowControlsNeedTheApplicationFamily)
{
    // A page control whose id names a window stands for a window control of the scene.
    auto environment = testing::build({ { { "m1" } } });
    std::vector<std::string> ids;
    // The two sessions differ only in the action family granted: ids[0] has the terminal's and
    // ids[1] the applications'. Both get the same page.
    for (auto actions : { std::vector<std::string> { "terminal.v1" }, std::vector<std::string> { "application.v1" } }) {
        auto id = environment.environment(testing::config({ "m1" }, actions, { "pixels.v1" }));
        ASSERT_TRUE(id) << id.error().message;
        protocol::Page page;
        page.elements.push_back(
            protocol::PageElement { protocol::PageElement::Input { "window:5:content:pane:list", "List", "", "" } });
        (*environment.machine_mut(*id, "m1"))->custom_page = page;
        ids.push_back(*id);
    }
    // One frame is enough to find the point, because both sessions show the same page at the same
    // size.
    auto frame = environment.scene(ids[0], 800, 600);
    ASSERT_TRUE(frame);
    const scene::Node* input = nullptr;
    for (const auto& node : frame->nodes)
        if (node.interaction == "window:5:content:pane:list")
            input = &node;
    ASSERT_TRUE(input);
    // Two pixels in from the corner of the painted input, so that the point surely hits it.
    auto bounds = input->painted_bounds();
    auto x = bounds.x + 2, y = bounds.y + 2;

    // Window 5 exists in neither session, yet this one hears of the missing permission and not of
    // the missing window: the permission is checked first, so the answer does not give away which
    // windows there are.
    auto denied = environment.scroll_at(ids[0], "m1", x, y, 800, 600, { 0, 120 });
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error().code, "denied");
    EXPECT_EQ(denied.error().message, "application interaction is not permitted");
    EXPECT_EQ(denied.error().reason, "application_family_required");

    // Granted, the wheel reaches the desktop, which has no such window.
    auto missing = environment.scroll_at(ids[1], "m1", x, y, 800, 600, { 0, 120 });
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, "invalid");
    EXPECT_EQ(missing.error().message, "window not found");
    EXPECT_EQ(missing.error().reason, std::nullopt);

    // A machine the session does not hold.
    auto unavailable = environment.scroll_at(ids[1], "m2", x, y, 800, 600, { 0, 120 });
    ASSERT_FALSE(unavailable);
    EXPECT_EQ(unavailable.error().message, "machine unavailable");
}

} // namespace
} // namespace hv::environment
