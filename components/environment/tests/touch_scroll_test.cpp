/*
 * Drives touch scrolling, viewport recording and gestures through a whole `Environment` holding
 * one virtual phone. `Phone` builds it, opens a session and launches a terminal; its readers look
 * the state up afresh, so a test sees the effect of the call just made. The scrolling tests start
 * from a hand-made `TouchScroll`, which is passed straight to `touch_scroll_to` but has to be
 * stored on the machine before a drag can be ended or released.
 */
#include <gtest/gtest.h>

#include "environment_fixture.hpp"
#include "hv/json/codec.hpp"

namespace hv::environment {
namespace {

using testing::build;
using testing::config;
using testing::parse;

// The constructor's steps build on each other: the session needs the environment, the machine is
// found through the session, and the window id comes from the launch.
struct Phone {
    Environment environment;
    std::string session;
    std::uint64_t window = 0;

    explicit Phone(std::string profile = "virtual-ios")
        : environment(build({ .machines = { { .id = "phone", .profile = std::move(profile) } } }))
    {
        session = *environment.environment(config({ "phone" }, { "application.v1", "pointer.v1" }, { "pixels.v1" }));
        auto* machine = *environment.machine_mut(session, "phone");
        window = machine->desktop.launch("terminal", "")->id;
    }

    const MachineSession& machine() const { return environment.sessions().at(session).machines.at("phone"); }
    const applications::Window& terminal() const { return machine().desktop.windows.at(window); }
    std::int32_t offset() const
    {
        const auto& offsets = terminal().scroll.offsets;
        auto found = offsets.find("main");
        return found == offsets.end() ? 0 : found->second;
    }
    // No stretch reads as 0, and the pane name in `first` is dropped, so a test that cares which
    // pane is stretched has to check it itself.
    std::int32_t stretch() const
    {
        const auto& stretch = terminal().scroll.stretch;
        return stretch ? stretch->second : 0;
    }

    // A drag of the window's main pane: origin 0, anchor 400, max 1,000, height 800.
    TouchScroll drag() const
    {
        TouchScroll drag;
        drag.window = window;
        drag.pane = "main";
        drag.at = { 100, 400 };
        drag.anchor = 400;
        drag.applied = 400;
        drag.max = 1000;
        drag.height = 800;
        // Stamped with the kernel's current tick, so time added later with `advance` counts as
        // time since this touch.
        drag.last = { 400, environment.kernel().tick() };
        return drag;
    }
};

TEST(TouchScroll, PaneFollowsTheFingerAndStretchesPastTheTop)
{
    Phone phone;
    auto drag = phone.drag();
    Size space { 390, 844 };

    // The offset is origin + anchor - y: 0 + 400 - 300 = 100, which lies within 0 to 1,000 and
    // leaves nothing to stretch.
    EXPECT_EQ(phone.environment.touch_scroll_to(phone.session, "phone", drag, 300, space), true);
    EXPECT_EQ(phone.offset(), 100);
    EXPECT_EQ(phone.stretch(), 0);
    EXPECT_TRUE(phone.machine().scrolled);

    // 100 pixels past the top: the offset stops at 0 and the pane stretches by 51.
    EXPECT_EQ(phone.environment.touch_scroll_to(phone.session, "phone", drag, 500, space), true);
    EXPECT_EQ(phone.offset(), 0);
    EXPECT_EQ(phone.stretch(), 51);
    ASSERT_TRUE(phone.terminal().scroll.stretch);
    EXPECT_EQ(phone.terminal().scroll.stretch->first, "main");

    // Past the bottom it stretches the other way; staying put changes nothing.
    EXPECT_EQ(phone.environment.touch_scroll_to(phone.session, "phone", drag, -700, space), true);
    // 0 + 400 + 700 = 1,100 is clamped to 1,000, and the 100 left over give -51. The distance
    // counts from the anchor: taken from the clamped offset 0, the 1,200 pixels since y 500 would
    // overshoot by 200.
    EXPECT_EQ(phone.offset(), 1000);
    EXPECT_EQ(phone.stretch(), -51);
    EXPECT_EQ(phone.environment.touch_scroll_to(phone.session, "phone", drag, -700, space), false);

    // Ending the drag lets the stretch go.
    (*phone.environment.machine_mut(phone.session, "phone"))->touch_scroll = drag;
    // Ending takes no drag argument and works on the one stored on the machine, hence the copy
    // just above.
    ASSERT_TRUE(phone.environment.end_touch_scroll(phone.session, "phone"));
    EXPECT_FALSE(phone.machine().touch_scroll);
    EXPECT_EQ(phone.stretch(), 0);
    EXPECT_EQ(phone.offset(), 1000);
}

TEST(TouchScroll, ReleaseFlingsByTheLastSamples)
{
    struct Case {
        const char* name;
        const char* look;
        std::int32_t release_y;
        std::uint64_t wait; // microseconds between the last move and the release
        std::int32_t offset;
    };
    // The pane stands at 100 before the release, which first adds its own travel and then the
    // fling. For 290 that is 400 - 290 = 110, and 110 + 298 = 408. For 100 it is already 300, and
    // 200 pixels within a frame carry it past 1,000.
    const Case cases[] = {
        // Same y, 50 ms later: no fling; the offset is where the finger left it.
        { "still", "virtual-ios", 300, 50'000, 100 },
        // 10 pixels up within a frame: 599 px/s, flung 298 px further on.
        { "flick up", "virtual-ios", 290, 0, 408 },
        // The same flick on Android's curve.
        { "android flick", "virtual-android", 290, 0, 110 + 79 },
        // Flinging past the end stops at the end.
        { "hard flick", "virtual-ios", 100, 0, 1000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Phone phone(c.look);
        auto drag = phone.drag();
        drag.prev = drag.last;
        drag.last = { 300, drag.last.second };
        ASSERT_TRUE(phone.environment.touch_scroll_to(phone.session, "phone", drag, 300, { 390, 844 }));
        (*phone.environment.machine_mut(phone.session, "phone"))->touch_scroll = drag;
        // The clock moves before the release, so `wait` is the age of the last sample: 0 keeps the
        // flick alive, 50,000 stills it.
        ASSERT_TRUE(phone.environment.kernel().advance(c.wait));

        auto look = *phone.environment.desktop_theme(phone.session, "phone");
        auto scrolled = phone.environment.touch_scroll_release(phone.session, "phone", c.release_y, { 390, 844 }, look);
        ASSERT_TRUE(scrolled) << scrolled.error().message;
        EXPECT_EQ(phone.offset(), c.offset);
        EXPECT_FALSE(phone.machine().touch_scroll);
        EXPECT_EQ(phone.stretch(), 0);
    }
}

TEST(TouchScroll, ReleaseWithoutDragChangesNothing)
{
    Phone phone;
    // The machine is compared as JSON text, so a change to other written fields shows up too.
    // Without a stored drag the release succeeds and reports false.
    auto before = *phone.machine().json_text();
    EXPECT_EQ(phone.environment.touch_scroll_release(phone.session, "phone", 300, { 390, 844 }, DesktopTheme::ios), false);
    EXPECT_EQ(*phone.machine().json_text(), before);
}

TEST(TouchScroll, PaneOffsetOfAnUnknownWindow)
{
    Phone phone;
    auto result = phone.environment.set_pane_offset(phone.session, "phone", 99, "main", 10, false);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "window not found");
    // EXPECT_FALSE on the result asks whether the call failed; success without a change is checked
    // by comparing with `false`, as further down.
    EXPECT_FALSE(phone.environment.set_pane_offset("session-9", "phone", phone.window, "main", 10, false));
    // Setting the same offset again is no change, and leaves `scrolled` as it was.
    EXPECT_EQ(phone.environment.set_pane_offset(phone.session, "phone", phone.window, "main", 5, false), true);
    (*phone.environment.machine_mut(phone.session, "phone"))->scrolled = false;
    EXPECT_EQ(phone.environment.set_pane_offset(phone.session, "phone", phone.window, "main", 5, false), false);
    EXPECT_FALSE(phone.machine().scrolled);
    // A stretch for a window that is not there is dropped quietly.
    phone.environment.set_stretch(phone.session, "phone", 99, "main", 4);
    phone.environment.set_stretch("session-9", "phone", phone.window, "main", 4);
    EXPECT_EQ(phone.stretch(), 0);
}

TEST(TouchScroll, RecordViewport)
{
    Phone phone("virtual-android");
    auto size = [&] { return *phone.environment.screen_size(phone.session, "phone"); };
    EXPECT_EQ(size(), (Size { 412, 915 }));

    struct Case {
        const char* payload;
        Size given;
        Size expected;
    };
    // The rows share one phone, so their order matters: the first three must leave the initial 412
    // x 915 alone before the last two replace it. An array or an object with one key is ignored
    // without an error, whatever sizes are passed along.
    const Case cases[] = {
        { R"({"width": 300})", { 300, 915 }, { 412, 915 } },
        { R"({"width": 0, "height": 600})", { 0, 600 }, { 412, 915 } },
        { R"([300, 600])", { 300, 600 }, { 412, 915 } },
        // Both keys present: the sizes given are kept, whatever the members hold.
        { R"({"width": "wide", "height": null})", { 300, 600 }, { 300, 600 } },
        { R"({"width": 320, "height": 640})", { 320, 640 }, { 320, 640 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        ASSERT_TRUE(phone.environment.record_viewport(phone.session, "phone", parse(c.payload), c.given.first, c.given.second));
        EXPECT_EQ(size(), c.expected);
    }
    auto missing = phone.environment.record_viewport(phone.session, "laptop", parse(R"({"width": 1, "height": 1})"), 1, 1);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "machine unavailable");
}

TEST(TouchScroll, GestureOfTheMachineDesktop)
{
    Phone phone;
    auto gesture = [&](Point start, Point end) {
        auto result = phone.environment.touch_gesture(phone.session, "phone", DesktopTheme::ios, start, end, { 390, 844 },
            std::nullopt);
        EXPECT_TRUE(result);
        return result && *result ? **result : std::string("none");
    };
    // The launched terminal is focused: an upward swipe from the bottom goes home.
    EXPECT_EQ(gesture({ 200, 800 }, { 200, 519 }), "shell:gesture:home");
    EXPECT_EQ(gesture({ 200, 800 }, { 200, 518 }), "shell:gesture:overview");
    // With an app focused this does nothing; on the iOS home screen a downward swipe from here
    // searches.
    EXPECT_EQ(gesture({ 200, 300 }, { 200, 500 }), "none");
    auto unknown = phone.environment.touch_gesture(phone.session, "tablet", DesktopTheme::ios, { 0, 0 }, { 0, 0 },
        { 390, 844 }, std::nullopt);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message, "machine unavailable");
}

} // namespace
} // namespace hv::environment
