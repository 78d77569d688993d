/*
 * Drives pointer and wheel input through a desktop state and checks the resulting frames, focus,
 * snapping and scroll offsets, without drawing anything. A press stores a single pointer_capture,
 * moves are measured from that press, and the release applies the last position and clears the
 * capture. Window gestures and application gestures share this one field and are told apart by the
 * "app:" at the start of its operation, so each kind must leave the other's capture alone.
 * Failures come back as error texts in std::expected, while a plain false means that nothing
 * changed or no gesture was running.
 */
#include <gtest/gtest.h>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "stand_in_app.hpp"

namespace {

namespace apps = hv::applications;
using apps::AppState;
using apps::DesktopState;
using apps::PointerPhase;
using apps::WindowSnap;
using hv::scene::Rect;

// The area handed to the gestures. Its size decides the numbers below: a window 1000 wide can go
// no further right than 1280 - 1000 = 280.
constexpr Rect screen { 0, 0, 1280, 800 };

// The assertion leaves this helper only, not the calling test, but it keeps an empty frame from
// being dereferenced.
void expect_rect(std::optional<Rect> got, Rect want)
{
    ASSERT_TRUE(got);
    EXPECT_EQ(got->x, want.x);
    EXPECT_EQ(got->y, want.y);
    EXPECT_EQ(got->width, want.width);
    EXPECT_EQ(got->height, want.height);
}

// A desktop with window 3 (and window 4 on top), both without frames.
DesktopState two_windows(AppState content = { AppState::Terminal {} })
{
    DesktopState desktop;
    for (std::uint64_t id : { 3, 4 }) {
        apps::Window window;
        window.id = id;
        window.state = content;
        desktop.windows.emplace(id, std::move(window));
        desktop.stacking.push_back(id);
    }
    // Focus agrees with the top of the stacking order, whose last entry is the front window, and
    // next_id lies past both ids in use.
    desktop.focused = 4;
    desktop.next_id = 5;
    return desktop;
}

TEST(Pointer, MovesPastTheThreshold)
{
    auto desktop = two_windows();
    // Window 3 starts behind window 4, so this also shows that the press itself focuses and raises
    // it, before any movement.
    ASSERT_TRUE(desktop.pointer_down(3, "drag", 500, 300, screen));
    EXPECT_EQ(desktop.focused, 3u);
    EXPECT_EQ(desktop.stacking.back(), 3u);
    // 2 pixels along both axes move nothing; the third applies the whole displacement.
    EXPECT_TRUE(desktop.pointer_move(502, 298, screen).value());
    EXPECT_FALSE(desktop.windows.at(3).frame);
    EXPECT_TRUE(desktop.pointer_move(503, 298, screen).value());
    // The window had no frame and is placed at 140, 122 with 1000 by 640. Three pixels on one axis
    // are enough, and the other axis then counts as well: 140 + 3 and 122 - 2.
    expect_rect(desktop.windows.at(3).frame, { 143, 120, 1000, 640 });
    // Later moves count from the press, and small ones count once moving.
    EXPECT_TRUE(desktop.pointer_move(501, 300, screen).value());
    // One pixel right of the press and level with it: 140 + 1 and 122 + 0. Adding up the steps
    // between moves instead would drift after a move stopped by the area's edge, as the next one
    // is.
    expect_rect(desktop.windows.at(3).frame, { 141, 122, 1000, 640 });
    // Kept in the area.
    EXPECT_TRUE(desktop.pointer_move(5000, -5000, screen).value());
    expect_rect(desktop.windows.at(3).frame, { 280, 0, 1000, 640 });
    EXPECT_TRUE(desktop.pointer_up(600, 330, screen).value());
    EXPECT_FALSE(desktop.pointer_capture);
    // The release is 100 right and 30 below the press, giving 240 and 152. The clamped move before
    // it leaves no trace.
    expect_rect(desktop.windows.at(3).frame, { 240, 152, 1000, 640 });

    // Without a gesture nothing happens.
    auto before = desktop;
    // No running gesture is not an error: the call succeeds with false.
    EXPECT_FALSE(desktop.pointer_up(1, 1, screen).value());
    EXPECT_FALSE(desktop.pointer_move(1, 1, screen).value());
    EXPECT_EQ(desktop.windows.at(3).frame, before.windows.at(3).frame);

    // A refused press must not leave a capture behind, or the next move would act on it.
    EXPECT_EQ(desktop.pointer_down(3, "title", 1, 1, screen).error(), "invalid window pointer operation");
    EXPECT_EQ(desktop.pointer_down(3, "resize:x", 1, 1, screen).error(), "invalid window pointer operation");
    EXPECT_EQ(desktop.pointer_down(9, "drag", 1, 1, screen).error(), "window not found");
    EXPECT_FALSE(desktop.pointer_capture);

    // A window gone during the gesture drops it.
    ASSERT_TRUE(desktop.pointer_down(4, "drag", 500, 300, screen));
    // The capture holds an id, not the window, so it can outlive the window it names.
    desktop.windows.erase(4);
    EXPECT_EQ(desktop.pointer_move(510, 300, screen).error(), "window not found");
    EXPECT_FALSE(desktop.pointer_capture);
}

TEST(Pointer, DraggingAMaximizedWindowRestoresItUnderThePointer)
{
    struct Case {
        std::int32_t press_y;
        Rect first;
    };
    // The window keeps the pointer at the same share of its width: 960 of 1280 is three quarters,
    // three quarters of 640 is 480, so the left edge goes to 960 - 480 = 480. For the press at 5
    // the top would be 5 - 16 = -11 and is set to 0 before the move adds 10; clamping only after
    // the move would give 0 instead of 10.
    static const Case cases[] = {
        { 300, { 490, 294, 640, 400 } }, // left edge 480, top 300 - 16, then moved by (10, 10)
        { 5, { 490, 10, 640, 400 } },    // the top kept in the area
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.press_y);
        auto desktop = two_windows();
        auto& window = desktop.windows.at(3);
        // A maximized window carries its former frame in restored_frame. The first move past the
        // threshold uses that up and clears all three fields, leaving an ordinary window.
        window.maximized = true;
        window.snapped = WindowSnap::full;
        window.restored_frame = Rect { 100, 100, 640, 400 };
        ASSERT_TRUE(desktop.pointer_down(3, "drag", 960, c.press_y, screen));
        ASSERT_TRUE(desktop.pointer_move(970, c.press_y + 10, screen));
        expect_rect(window.frame, c.first);
        EXPECT_FALSE(window.maximized);
        EXPECT_FALSE(window.snapped);
        EXPECT_FALSE(window.restored_frame);
        // It then follows the pointer from the restored frame.
        ASSERT_TRUE(desktop.pointer_move(1000, c.press_y, screen));
        // The pointer is now 40 right of the press and level with it, so the left edge is 480 + 40
        // and the top is back where it was before the 10 pixels were added.
        expect_rect(window.frame, { 520, c.first.y - 10, 640, 400 });
    }
}

TEST(Pointer, ResizeKeepsTheMinimum)
{
    struct Case {
        const char* edges;
        Rect frame;
        std::int32_t dx, dy;
        Rect after;
    };
    // The edge opposite the dragged one stays put. In the first case the right edge is 700, so the
    // left one stops at 700 - 320 = 380; in the third the bottom is 500, so the top stops at 500 -
    // 180 = 320. Pulling left by 500 stops at 0 and the width grows by the 100 actually gained.
    static const Case cases[] = {
        // The left edge stops where 320 pixels remain; the right edge stays.
        { "resize:w", { 100, 100, 600, 400 }, 500, 0, { 380, 100, 320, 400 } },
        { "resize:w", { 100, 100, 600, 400 }, -500, 0, { 0, 100, 700, 400 } },
        { "resize:n", { 100, 100, 600, 400 }, 0, 300, { 100, 320, 600, 180 } },
        { "resize:se", { 100, 100, 600, 400 }, 40, -50, { 100, 100, 640, 350 } },
        // A window smaller than 320 by 180 keeps its own size as the minimum.
        { "resize:se", { 100, 100, 200, 100 }, -150, -80, { 100, 100, 200, 100 } },
        { "resize:nw", { 100, 100, 200, 100 }, 150, 80, { 100, 100, 200, 100 } },
        // Growing stops at the area's edge.
        { "resize:e", { 1000, 100, 200, 100 }, 500, 0, { 1000, 100, 280, 100 } },
        { "resize:s", { 100, 600, 200, 100 }, 0, 500, { 100, 600, 200, 200 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.edges) + " " + std::to_string(c.dx) + "," + std::to_string(c.dy));
        auto desktop = two_windows();
        desktop.windows.at(3).frame = c.frame;
        // The press point is on none of the edges: the operation's name picks the edges, and the
        // pointer adds only its displacement.
        ASSERT_TRUE(desktop.pointer_down(3, c.edges, 400, 400, screen));
        // No move comes before the release, so the release has to apply the whole displacement by
        // itself.
        ASSERT_TRUE(desktop.pointer_up(400 + c.dx, 400 + c.dy, screen));
        expect_rect(desktop.windows.at(3).frame, c.after);
        EXPECT_FALSE(desktop.windows.at(3).snapped); // resizing never snaps
    }
}

TEST(Pointer, DropsSnapAtTheEdges)
{
    // The area does not start at 0, 0, so distances must be taken from its own edges: left snaps
    // up to 10 + 12 = 22, the top up to 30 + 10 = 40, and the right from 1280 - 12 = 1268. One
    // pixel further in, nothing snaps.
    constexpr Rect area { 10, 30, 1270, 770 };
    struct Case {
        std::int32_t x, y;
        std::optional<WindowSnap> snapped;
    };
    static const Case cases[] = {
        { 22, 400, WindowSnap::left },
        { 23, 40, WindowSnap::full },
        { 23, 41, std::nullopt },
        { 1268, 400, WindowSnap::right },
        { 1267, 400, std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        auto desktop = two_windows();
        ASSERT_TRUE(desktop.pointer_down(3, "drag", 600, 300, area));
        ASSERT_TRUE(desktop.pointer_up(c.x, c.y, area).value());
        EXPECT_EQ(desktop.windows.at(3).snapped, c.snapped);
        // A drop at the top sets both fields, and they have to agree; side snaps leave maximized
        // false.
        EXPECT_EQ(desktop.windows.at(3).maximized, c.snapped == WindowSnap::full);
    }
    // A release that never passed the threshold does not snap.
    auto desktop = two_windows();
    // Both points lie within the left snapping band, but they are 2 pixels apart, below the
    // threshold of 3. The release still returns true, as it ended a gesture.
    ASSERT_TRUE(desktop.pointer_down(3, "drag", 12, 300, area));
    ASSERT_TRUE(desktop.pointer_up(14, 300, area).value());
    EXPECT_FALSE(desktop.windows.at(3).snapped);
    EXPECT_FALSE(desktop.windows.at(3).frame);
}

TEST(Pointer, TerminalWheel)
{
    struct Case {
        std::size_t scroll;
        std::int32_t delta_y;
        std::size_t after;
    };
    // A line is 19 pixels, and scroll counts lines back from the newest output, so a positive
    // delta lowers it. The result is held between 0 and 4096: 6 lines off an offset of 0 must not
    // wrap the unsigned value, 4090 + 100 stops at 4096, and an offset of 9000 is brought into
    // range by a single step.
    static const Case cases[] = {
        { 10, 120, 4 },   // 120 / 19 = 6 lines toward the newest output
        { 10, 5, 9 },     // at least one line
        { 10, -5, 11 },
        { 10, -38, 12 },
        { 0, 120, 0 },
        { 4090, -1900, 4096 },
        { 4096, -19, 4096 },
        { 9000, 19, 4096 },
        { 10, 0, 10 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scroll) + " " + std::to_string(c.delta_y));
        auto desktop = two_windows(AppState { AppState::Terminal { .scroll = c.scroll } });
        // The sideways part is there to show that a terminal ignores it.
        auto changed = desktop.wheel(3, "", 0, 0, { .delta_x = 40, .delta_y = c.delta_y });
        ASSERT_TRUE(changed);
        EXPECT_EQ(*changed, c.after != c.scroll);
        EXPECT_EQ(std::get<AppState::Terminal>(desktop.windows.at(3).state.value).scroll, c.after);
    }
    auto desktop = two_windows(AppState { AppState::Browser {} });
    // A browser window takes no wheel here and answers false, while an unknown window is an error.
    EXPECT_FALSE(desktop.wheel(3, "", 0, 0, { .delta_y = 120 }).value());
    EXPECT_EQ(desktop.wheel(7, "", 0, 0, { .delta_y = 120 }).error(), "window not found");
}

struct Call {
    std::int32_t delta;
    bool shift, ctrl;
    friend bool operator==(const Call&, const Call&) = default;
};

TEST(Pointer, WheelNotches)
{
    auto steps = [](apps::WheelInput wheel) {
        std::vector<Call> calls;
        auto changed = apps::step_wheel_notches(wheel, [&](std::int32_t delta, bool shift, bool ctrl) -> std::expected<bool, std::string> {
            calls.push_back({ delta, shift, ctrl });
            // True comes from the second call alone, so a true result after three calls shows that
            // the answers are combined and the last one does not win.
            return calls.size() == 2;
        });
        return std::pair(calls, changed.value());
    };
    auto [sideways, changed] = steps({ .delta_x = 360, .shift = true });
    // 360 sideways makes three notches of 120. Sideways movement reaches the callback as ctrl, and
    // the shift that was held is dropped.
    EXPECT_EQ(sideways, std::vector<Call>(3, { 120, false, true }));
    EXPECT_TRUE(changed);
    // 2400 would be 20 notches but at most 10 are sent. The small sideways part is left out, and
    // shift passes through unchanged.
    EXPECT_EQ(steps({ .delta_x = 5, .delta_y = 2400, .shift = true }).first, std::vector<Call>(10, { 120, true, false }));
    // Less than one notch still sends a whole one, with the sign kept. No movement at all sends
    // none.
    EXPECT_EQ(steps({ .delta_y = -50, .ctrl = true }).first, std::vector<Call>(1, { -120, false, true }));
    EXPECT_EQ(steps({ .delta_y = -50 }).second, false);
    EXPECT_TRUE(steps({}).first.empty());

    int calls = 0;
    // 600 stands for five notches; the first error ends the loop and is handed back, so the
    // callback runs once.
    auto refused = apps::step_wheel_notches({ .delta_y = 600 }, [&](std::int32_t, bool, bool) -> std::expected<bool, std::string> {
        ++calls;
        return std::unexpected<std::string>("no");
    });
    EXPECT_EQ(refused.error(), "no");
    EXPECT_EQ(calls, 1);
}

TEST(Pointer, ScrollBarDrag)
{
    const std::string bar = "pane:list:196:28:1800";
    constexpr Rect box { 100, 200, 12, 196 };
    auto desktop = two_windows();
    desktop.focused = 4;
    // A scroll bar can be dragged in a terminal window too, since the desktop handles it without
    // the application. The same bar in a missing window cannot.
    EXPECT_TRUE(desktop.app_drags(3, bar));
    EXPECT_FALSE(desktop.app_drags(9, bar));
    EXPECT_FALSE(desktop.app_drags(3, "files-list"));

    // The same inputs given to a scroll state directly, relative to the box.
    hv::applications::desktop_scene::scroll::Scroll expected;
    ASSERT_TRUE(expected.drag(bar, PointerPhase::press, 5, 100));
    ASSERT_TRUE(expected.drag(bar, PointerPhase::move, 5, 150));
    ASSERT_TRUE(expected.drag(bar, PointerPhase::release, 5, 190));

    // The box turns screen positions into those used above: 105 - 100 = 5 across and 300 - 200 =
    // 100 down. The moves to 350 and 390 likewise become 150 and 190.
    EXPECT_TRUE(desktop.app_pointer_down_with(3, bar, 105, 300, box, 0).value().empty());
    EXPECT_EQ(desktop.focused, 3u);
    ASSERT_TRUE(desktop.pointer_capture);
    EXPECT_EQ(desktop.pointer_capture->operation, "app:" + bar);
    EXPECT_TRUE(desktop.app_captured());
    // Window gestures leave an application's capture alone.
    EXPECT_FALSE(desktop.pointer_move(400, 400, screen).value());
    // The outer value tells whether an application gesture is running, the inner one how it went.
    // After the release the outer one is empty.
    EXPECT_TRUE(desktop.app_pointer(PointerPhase::move, 105, 350).value().value().empty());
    EXPECT_TRUE(desktop.pointer_capture->moved);
    EXPECT_TRUE(desktop.app_pointer(PointerPhase::release, 105, 390).value().value().empty());
    EXPECT_FALSE(desktop.pointer_capture);
    EXPECT_FALSE(desktop.app_pointer(PointerPhase::release, 105, 390));
    EXPECT_EQ(desktop.windows.at(3).scroll.offsets, expected.offsets);
    // Without this, two scroll states that never moved would also compare equal.
    EXPECT_NE(expected.offsets.at("list"), 0);

    // A press on anything else needs a native application; the window is focused first.
    desktop.focused = 4;
    // Focus changes before the refusal, so a failed press still brings the focus to window 3, but
    // it starts no capture.
    EXPECT_EQ(desktop.app_pointer_down_with(3, "files-row:1", 105, 300, box, 0).error(), "window is not a native application");
    EXPECT_EQ(desktop.focused, 3u);
    EXPECT_FALSE(desktop.pointer_capture);
    EXPECT_EQ(desktop.app_pointer_down_with(8, bar, 105, 300, box, 0).error(), "window not found");
}

TEST(Pointer, ApplicationGestureEndsOnReleaseEvenOnError)
{
    apps::StandInMember mail { apps::AppTag::mail, apps::testing::stand_in_member() };
    auto desktop = two_windows(AppState { apps::NativeApp::make(apps::AppTag::mail, apps::testing::StandInApp {}) });
    EXPECT_EQ(desktop.app_pointer_down_with(3, "mail:list", 10, 10, { 0, 0, 50, 50 }, 1).error(), "this application has no drag surfaces");
    EXPECT_FALSE(desktop.pointer_capture);

    // The press above was refused, so the capture is set by hand to reach the move and cancel
    // paths.
    desktop.pointer_capture = apps::PointerCapture { .window = 3, .operation = "app:mail:list", .original = { 0, 0, 50, 50 } };
    EXPECT_EQ(desktop.app_pointer(PointerPhase::move, 20, 20).value().error(), "this application has no drag surfaces");
    // An error on a move leaves the gesture running; cancel and release end it even when the
    // application reports an error, or the pointer would stay captured.
    EXPECT_TRUE(desktop.pointer_capture);
    EXPECT_EQ(desktop.app_pointer(PointerPhase::cancel, 20, 20).value().error(), "this application has no drag surfaces");
    EXPECT_FALSE(desktop.pointer_capture);

    // A capture whose window is gone ends with "window not found".
    desktop.pointer_capture = apps::PointerCapture { .window = 9, .operation = "app:mail:list" };
    EXPECT_EQ(desktop.app_pointer(PointerPhase::release, 20, 20).value().error(), "window not found");
    EXPECT_FALSE(desktop.pointer_capture);
}

TEST(Pointer, HoverAndPress)
{
    apps::StandInMember code { apps::AppTag::code, apps::testing::stand_in_member() };
    apps::StandInMember mail { apps::AppTag::mail, apps::testing::stand_in_member() };
    auto desktop = two_windows(AppState { apps::NativeApp::make(apps::AppTag::code, apps::testing::StandInApp {}) });
    // Window 3 keeps the code application, 4 becomes mail and 5 is a terminal that is not in the
    // stacking order. Window 9 does not exist.
    desktop.windows.at(4).state.value = apps::NativeApp::make(apps::AppTag::mail, apps::testing::StandInApp {});
    desktop.windows.emplace(5, apps::Window { .id = 5, .state = { AppState::Terminal {} } });

    struct Case {
        std::uint64_t window;
        const char* target;
        const char* cursor;
        bool secondary;
    };
    // The window's application decides the cursor, not the target's prefix: the mail window
    // answers crosshair even for a code target. A terminal or a missing window falls back to
    // default. The secondary button is taken by the code window's editor and tree but not by its
    // minimap.
    static const Case cases[] = {
        { 3, "code:editor:main", "text", true },
        { 3, "code:tree:src", "pointer", true },
        { 3, "code:minimap:1", "pointer", false },
        { 4, "mail:list", "crosshair", false },
        { 4, "code:editor:main", "crosshair", false },
        { 5, "code:editor:main", "default", false },
        { 9, "code:editor:main", "default", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.window) + " " + c.target);
        EXPECT_EQ(desktop.app_hover_cursor(c.window, c.target), c.cursor);
        EXPECT_EQ(desktop.app_takes_secondary(c.window, c.target), c.secondary);
        EXPECT_FALSE(desktop.app_hovers(c.window, c.target));
        EXPECT_TRUE(desktop.app_hover(c.window, c.target, 1, 1).empty());
    }

    // A long press: only the code editor takes one; other windows ignore it.
    desktop.focused.reset();
    EXPECT_EQ(desktop.press_at("x", 1, 1).error(), "no focused window");
    // Having no focus is an error, but a focused id without a window, as 9 here, is quietly
    // accepted.
    for (std::uint64_t id : { 4, 5, 9 }) {
        desktop.focused = id;
        EXPECT_TRUE(desktop.press_at("mail:list", 1, 1));
    }
}

} // namespace
