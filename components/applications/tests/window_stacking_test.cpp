/*
 * Checks window placement and ordering on a desktop: cascade, clamping, maximizing, snapping,
 * focus, minimizing, closing, cycling and the home screen. The stacking list runs from bottom to
 * top, and focusing a window moves it to the end, so closing and cycling depend on what was
 * focused before. Frames are computed against an area passed in by the caller. The tests fill the
 * desktop directly instead of launching applications, which lets them choose ids and create
 * mismatched state.
 */
#include <gtest/gtest.h>

#include "hv/applications/desktop_state.hpp"

namespace {

namespace apps = hv::applications;
using apps::DesktopState;
using apps::WindowSnap;
using hv::scene::Rect;

constexpr Rect screen { 0, 0, 1280, 800 };

// Ids are given bottom to top, and the last one gets the focus. They should ascend, since next_id
// ends up one past the last id, not past the largest. The windows get no frame, so their placement
// comes from the cascade.
DesktopState with_windows(std::initializer_list<std::uint64_t> ids)
{
    DesktopState desktop;
    for (auto id : ids) {
        apps::Window window;
        window.id = id;
        desktop.windows.emplace(id, std::move(window));
        desktop.stacking.push_back(id);
        desktop.next_id = id + 1;
    }
    // Calling back() on an empty list is undefined, so an empty desktop keeps its focus unset.
    if (ids.size())
        desktop.focused = desktop.stacking.back();
    return desktop;
}

void expect_rect(Rect got, Rect want)
{
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
}

TEST(WindowStacking, CascadeAndClamp)
{
    auto desktop = with_windows({ 3, 10 });
    expect_rect(desktop.effective_frame(3, screen), { 140, 122, 1000, 640 });
    // The cascade repeats: ids 3 and 10, seven apart, get the same place. An id with no window
    // gets the whole area.
    expect_rect(desktop.effective_frame(10, screen), { 140, 122, 1000, 640 });
    expect_rect(desktop.effective_frame(99, screen), screen);
    // Too wide for the area: narrowed and moved to its left edge.
    desktop.windows[3].frame = Rect { 300, 50, 5000, 100 };
    // Only the horizontal side changes: y 50 with height 100 ends at 150, well inside the area,
    // which spans 20 to 620.
    expect_rect(desktop.effective_frame(3, { 10, 20, 800, 600 }), { 10, 50, 800, 100 });
    // Width and height never drop below 1 here, even when the area itself is empty.
    expect_rect(apps::clamp_frame({ -5, 900, 0, 0 }, { 0, 0, 0, 0 }), { 0, 0, 1, 1 });
    // The far right edge gives x = 100 + 50 - 10 = 140. Adding the width to INT32_MAX in 32 bits
    // would overflow, so the extremes are tested.
    expect_rect(apps::clamp_frame({ INT32_MAX, INT32_MIN, 10, 10 }, { 100, 100, 50, 50 }), { 140, 100, 10, 10 });
}

TEST(WindowStacking, MaximizeTwiceAndSnap)
{
    auto desktop = with_windows({ 3, 4 });
    ASSERT_TRUE(desktop.maximize(3, screen));
    EXPECT_TRUE(desktop.windows[3].maximized);
    EXPECT_EQ(desktop.windows[3].snapped, WindowSnap::full);
    EXPECT_EQ(desktop.focused, 3u);
    expect_rect(desktop.effective_frame(3, screen), screen);
    // A second maximize undoes the first. The window had no frame of its own before, so the
    // cascade place is what gets restored, and it is now stored in frame.
    ASSERT_TRUE(desktop.maximize(3, screen));
    EXPECT_FALSE(desktop.windows[3].maximized);
    EXPECT_FALSE(desktop.windows[3].snapped);
    EXPECT_FALSE(desktop.windows[3].restored_frame);
    expect_rect(*desktop.windows[3].frame, { 140, 122, 1000, 640 });

    // An odd width shows where the spare pixel goes: the left half is 500 wide, and the right half
    // starts at 500 and takes 501, leaving no gap.
    constexpr Rect odd { 0, 0, 1001, 700 };
    ASSERT_TRUE(desktop.snap(4, WindowSnap::left, odd));
    expect_rect(desktop.effective_frame(4, odd), { 0, 0, 500, 700 });
    ASSERT_TRUE(desktop.snap(4, WindowSnap::right, odd));
    expect_rect(desktop.effective_frame(4, odd), { 500, 0, 501, 700 });
    EXPECT_FALSE(desktop.windows[4].maximized);
    EXPECT_FALSE(desktop.windows[4].frame);
    // The second snap must not overwrite the saved frame with the left half; it still holds the
    // cascade place from before the first snap.
    expect_rect(*desktop.windows[4].restored_frame, { 168, 140, 800, 560 });

    EXPECT_EQ(desktop.maximize(9, screen).error(), "window not found");
    EXPECT_EQ(desktop.snap(9, WindowSnap::left, screen).error(), "window not found");
}

TEST(WindowStacking, FocusCloseAndMinimize)
{
    auto desktop = with_windows({ 1, 2, 3 });
    desktop.launcher_open = true;
    desktop.panel = "power";
    desktop.search = "te";
    desktop.windows[1].minimized = true;
    // Focusing raises window 1 to the end of the list, brings it back from minimized and dismisses
    // the launcher, panel and search text.
    ASSERT_TRUE(desktop.focus(1));
    EXPECT_EQ(desktop.stacking, (std::vector<std::uint64_t> { 2, 3, 1 }));
    EXPECT_FALSE(desktop.windows[1].minimized);
    EXPECT_FALSE(desktop.launcher_open || desktop.panel || !desktop.search.empty());

    // Closing the focused window focuses the topmost one not minimized.
    desktop.windows[3].minimized = true;
    desktop.pointer_capture = apps::PointerCapture { .window = 1 };
    ASSERT_TRUE(desktop.close(1));
    // Window 3 is on top but minimized, so the focus passes to 2. The pointer capture held by the
    // closed window goes with it.
    EXPECT_EQ(desktop.focused, 2u);
    EXPECT_FALSE(desktop.pointer_capture);
    EXPECT_EQ(desktop.stacking, (std::vector<std::uint64_t> { 2, 3 }));

    // Minimizing the last shown window leaves nothing focused.
    desktop.pointer_capture = apps::PointerCapture { .window = 7 };
    EXPECT_EQ(desktop.minimize(7).error(), "window not found");
    EXPECT_FALSE(desktop.pointer_capture);
    ASSERT_TRUE(desktop.minimize(2));
    EXPECT_EQ(desktop.focused, std::nullopt);
    EXPECT_EQ(desktop.close(1).error(), "window not found");
    EXPECT_EQ(desktop.focus(1).error(), "window not found");
}

TEST(WindowStacking, CycleAndOrder)
{
    auto desktop = with_windows({ 1, 2 });
    // The list and the windows disagree on purpose: window 0 is missing from stacking, and 9 is
    // listed without a window. The order skips 9 and puts 0 at the end.
    desktop.windows.emplace(0, apps::Window {});
    desktop.stacking.push_back(9);
    EXPECT_EQ(desktop.ordered_windows(), (std::vector<std::uint64_t> { 1, 2, 0 }));
    desktop.stacking = { 1, 2 };
    // Cycling picks the topmost window that is not focused. With 2 focused in the order 1, 2, 0 it
    // goes to 0, then back to 2, then to 0 again, so window 1 is not reached.
    ASSERT_TRUE(desktop.cycle());
    EXPECT_EQ(desktop.focused, 0u);
    ASSERT_TRUE(desktop.cycle());
    EXPECT_EQ(desktop.focused, 2u);
    ASSERT_TRUE(desktop.cycle());
    EXPECT_EQ(desktop.focused, 0u);

    auto single = with_windows({ 5 });
    single.focused.reset();
    single.windows[5].minimized = true;
    // A lone minimized window is restored and focused; cycling again keeps it focused. With no
    // windows, cycling still succeeds.
    ASSERT_TRUE(single.cycle());
    EXPECT_EQ(single.focused, 5u);
    EXPECT_FALSE(single.windows[5].minimized);
    ASSERT_TRUE(single.cycle());
    EXPECT_EQ(single.focused, 5u);

    DesktopState empty;
    EXPECT_TRUE(empty.cycle());
    EXPECT_EQ(empty.focused, std::nullopt);
}

TEST(WindowStacking, HomeScreen)
{
    auto desktop = with_windows({ 1, 2 });
    desktop.home_page = 3;
    desktop.pointer_capture = apps::PointerCapture { .window = 1 };
    // The first call minimizes every window and clears focus and capture but keeps page 3. With
    // nothing focused, the second call returns to page 0.
    desktop.home_screen();
    EXPECT_EQ(desktop.home_page, 3u); // a window was focused
    EXPECT_TRUE(desktop.windows[1].minimized && desktop.windows[2].minimized);
    EXPECT_FALSE(desktop.focused || desktop.pointer_capture);
    desktop.home_screen();
    EXPECT_EQ(desktop.home_page, 0u);
}

} // namespace
