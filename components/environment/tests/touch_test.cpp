/*
 * Checks the decisions and arithmetic of touch input without building an environment. The gesture
 * tests hand `classify` a drag and a `DesktopState` and compare the shell command that comes back.
 * The scroll tests follow the numbers of a drag: how far a pane stretches past its end, how fast
 * the finger moved at release and how far that speed carries the pane. Many limits are held by two
 * neighbouring values, so a shift of one breaks a row.
 */
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "hv/applications/desktop_state.hpp"
#include "hv/environment/touch.hpp"

namespace hv::environment::touch {
namespace {

using applications::DesktopState;
using applications::ScreenState;

constexpr std::int32_t ios_w = 390, ios_h = 844;
constexpr std::int32_t android_w = 412, android_h = 915;

// The order of `ids` becomes the stacking order, from which the recents cards take their slots.
DesktopState desktop_with_windows(std::vector<std::uint64_t> ids)
{
    DesktopState desktop;
    for (auto id : ids) {
        applications::Window window;
        window.id = id;
        desktop.windows.emplace(id, std::move(window));
        desktop.stacking.push_back(id);
    }
    return desktop;
}

std::string gesture(const DesktopState& desktop, DesktopTheme look, std::pair<int, int> start, std::pair<int, int> end,
    std::uint32_t pages = 3, std::optional<std::string_view> target = std::nullopt)
{
    // True for the Android look alone; the other looks, desktop ones included, are measured on the
    // 390 x 844 screen.
    bool phone = look == DesktopTheme::android;
    Drag drag { look, start, end, phone ? android_w : ios_w, phone ? android_h : ios_h, target };
    auto result = classify(drag, desktop, [&] { return pages; });
    return result ? *result : "none";
}

TEST(TouchGesture, IosTable)
{
    DesktopState home;
    DesktopState app = home;
    // This state holds no window 4: a set `focused` is enough to count as being in an app.
    app.focused = 4;
    DesktopState launcher = home;
    launcher.launcher_open = true;
    DesktopState calendar = home;
    calendar.panel = "calendar";
    // Copied from `app` to show that the open panel wins: the same upward drag in the plain app
    // gives "none".
    DesktopState notifications = app;
    notifications.panel = "notifications";
    DesktopState second_page = home;
    second_page.home_page = 1;
    DesktopState past_pages = home;
    past_pages.home_page = 9;

    struct Case {
        const char* name;
        const DesktopState* desktop;
        std::pair<int, int> start, end;
        std::uint32_t pages;
        const char* expected;
    };
    // A drag of 100 by 100 has no leading axis and gives nothing. At home, left goes one page up
    // and opens the launcher from the last page or when there are none; right goes one page down
    // and opens the calendar from page 0. A page number past the count is read as the last: 9 of 3
    // pages becomes 2, so right leads to 1. From the launcher, right returns to the last page,
    // which is 3 of 4.
    const Case cases[] = {
        { "70 pixels is no gesture", &home, { 200, 800 }, { 200, 730 }, 3, "none" },
        { "71 pixels is one", &home, { 200, 800 }, { 200, 729 }, 3, "shell:gesture:home" },
        { "up by 281 goes home", &app, { 200, 800 }, { 200, 519 }, 3, "shell:gesture:home" },
        { "up by 282 opens the switcher", &app, { 200, 800 }, { 200, 518 }, 3, "shell:gesture:overview" },
        { "up from mid-screen", &app, { 200, 400 }, { 200, 200 }, 3, "none" },
        { "up dismisses the shade", &notifications, { 200, 400 }, { 200, 200 }, 3, "shell:dismiss" },
        { "diagonal", &home, { 100, 400 }, { 200, 300 }, 3, "none" },
        { "down at x 261", &app, { 261, 10 }, { 261, 200 }, 3, "shell:gesture:notifications" },
        { "down at x 262", &app, { 262, 10 }, { 262, 200 }, 3, "shell:gesture:control-center" },
        { "down at home searches", &home, { 100, 300 }, { 100, 500 }, 3, "shell:search" },
        { "down in an app", &app, { 100, 300 }, { 100, 500 }, 3, "none" },
        { "left at home pages on", &home, { 300, 400 }, { 100, 400 }, 3, "shell:home-page:1" },
        { "left on the last page", &second_page, { 300, 400 }, { 100, 400 }, 2, "shell:launcher" },
        { "right on the first page", &home, { 100, 400 }, { 300, 400 }, 3, "shell:panel:calendar" },
        { "right on a later page", &second_page, { 100, 400 }, { 300, 400 }, 3, "shell:home-page:0" },
        { "a page past the count is the last", &past_pages, { 100, 400 }, { 300, 400 }, 3, "shell:home-page:1" },
        { "no pages at all", &home, { 300, 400 }, { 100, 400 }, 0, "shell:launcher" },
        { "right with the launcher open", &launcher, { 100, 400 }, { 300, 400 }, 4, "shell:home-page:3" },
        { "left in the calendar", &calendar, { 300, 400 }, { 100, 400 }, 3, "shell:home-page:0" },
        { "right in the calendar", &calendar, { 100, 400 }, { 300, 400 }, 3, "none" },
        { "right along the bottom of an app", &app, { 100, 810 }, { 300, 810 }, 3, "shell:switcher" },
        { "right above the bottom edge", &app, { 100, 804 }, { 300, 804 }, 3, "none" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gesture(*c.desktop, DesktopTheme::ios, c.start, c.end, c.pages), c.expected);
    }
}

TEST(TouchGesture, AndroidTable)
{
    DesktopState home;
    DesktopState app = home;
    app.focused = 4;
    DesktopState launcher = home;
    launcher.launcher_open = true;
    DesktopState overview = desktop_with_windows({ 3, 1, 2 });
    overview.panel = "overview";
    // Rightward from slot 0 gives slot -1, so the low end is not clamped, while leftward from the
    // last slot gives nothing.
    DesktopState first_card = overview;
    first_card.overview.slot = 0;
    DesktopState last_card = overview;
    last_card.overview.slot = 2;
    // Window 1 is in slot 1 of the stacking order 3, 1, 2, so leftward leads to slot 2. Counted by
    // ascending id it would be in slot 0 and lead to 1.
    DesktopState focused_card = overview;
    focused_card.focused = 1;
    DesktopState empty_overview;
    empty_overview.panel = "overview";
    DesktopState second_page = home;
    second_page.home_page = 1;

    struct Case {
        const char* name;
        const DesktopState* desktop;
        std::pair<int, int> start, end;
        const char* expected;
    };
    // Leftward raises the slot or page, rightward lowers it. With neither slot nor focus set, the
    // start is the last card, slot 2 of three, so rightward gives 1. Unlike on iOS, rightward on
    // the first home page gives nothing.
    const Case cases[] = {
        { "slot 0 rightward", &first_card, { 100, 400 }, { 300, 400 }, "shell:recents:slot:-1" },
        { "last card leftward", &last_card, { 300, 400 }, { 100, 400 }, "none" },
        { "no slot: the last card", &overview, { 100, 400 }, { 300, 400 }, "shell:recents:slot:1" },
        { "no slot: the focused card", &focused_card, { 300, 400 }, { 100, 400 }, "shell:recents:slot:2" },
        { "no windows", &empty_overview, { 300, 400 }, { 100, 400 }, "none" },
        { "home leftward", &home, { 300, 400 }, { 100, 400 }, "shell:home-page:1" },
        { "home rightward on the first page", &home, { 100, 400 }, { 300, 400 }, "none" },
        { "home rightward", &second_page, { 100, 400 }, { 300, 400 }, "shell:home-page:0" },
        { "sideways in an app", &app, { 100, 400 }, { 300, 400 }, "none" },
        { "up from the navigation bar", &home, { 200, 867 }, { 200, 500 }, "none" },
        { "up above it", &home, { 200, 866 }, { 200, 500 }, "shell:launcher" },
        { "down at home", &home, { 200, 300 }, { 200, 600 }, "shell:gesture:notifications" },
        { "down from the top", &app, { 200, 39 }, { 200, 300 }, "shell:gesture:notifications" },
        { "down in an app", &app, { 200, 40 }, { 200, 300 }, "none" },
        { "down with the launcher", &launcher, { 200, 300 }, { 200, 600 }, "shell:dismiss" },
        { "up in an app", &app, { 200, 600 }, { 200, 300 }, "none" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gesture(*c.desktop, DesktopTheme::android, c.start, c.end), c.expected);
    }
}

TEST(TouchGesture, ScreenCardsAndDesktopLooks)
{
    DesktopState locked;
    locked.screen = ScreenState::locked;
    DesktopState off;
    off.screen = ScreenState::off;
    DesktopState overview;
    overview.panel = "overview";

    // The lock comes before the usual table: on an unlocked iOS home screen an upward swipe from y
    // 800 goes home instead of waking.
    EXPECT_EQ(gesture(locked, DesktopTheme::ios, { 200, 800 }, { 200, 500 }), "shell:power:wake");
    EXPECT_EQ(gesture(locked, DesktopTheme::ios, { 200, 300 }, { 200, 600 }), "none");
    EXPECT_EQ(gesture(locked, DesktopTheme::ios, { 300, 300 }, { 100, 300 }), "none");
    EXPECT_EQ(gesture(off, DesktopTheme::ios, { 200, 800 }, { 200, 500 }), "none");
    // A desktop look knows only waking and closing cards.
    EXPECT_EQ(gesture(locked, DesktopTheme::ubuntu, { 200, 800 }, { 200, 500 }), "shell:power:wake");
    EXPECT_EQ(gesture(DesktopState {}, DesktopTheme::macos, { 200, 300 }, { 200, 600 }), "none");

    // Swiping a card up closes its window, whatever the look.
    EXPECT_EQ(gesture(overview, DesktopTheme::android, { 200, 600 }, { 200, 300 }, 1, "window:12:focus"), "window:12:close");
    EXPECT_EQ(gesture(overview, DesktopTheme::windows, { 200, 600 }, { 200, 300 }, 1, "window::focus"), "window::close");
    // The prefix `window:` and the suffix `:focus` would have to share one colon here: the text
    // has 12 characters and the two need 13, so testing both ends is not enough.
    EXPECT_EQ(gesture(overview, DesktopTheme::android, { 200, 600 }, { 200, 300 }, 1, "window:focus"), "none");
    EXPECT_EQ(gesture(overview, DesktopTheme::android, { 200, 600 }, { 200, 300 }, 1, "window:12:close"), "none");
}

TEST(TouchGesture, PagesAskedOnlyForSidewaysDrags)
{
    DesktopState home;
    int asked = 0;
    Drag drag { DesktopTheme::ios, { 200, 300 }, { 200, 600 }, ios_w, ios_h, std::nullopt };
    (void)classify(drag, home, [&] { ++asked; return 1u; });
    EXPECT_EQ(asked, 0);
    // 200 pixels left and none down make the drag sideways, and the count must then be asked for
    // exactly once.
    drag.end = { 0, 300 };
    (void)classify(drag, home, [&] { ++asked; return 1u; });
    EXPECT_EQ(asked, 1);
}

TEST(TouchScrollMath, ElasticStretch)
{
    struct Case {
        std::int64_t overshoot;
        std::uint32_t height;
        std::int32_t expected;
    };
    // The worked figure fits 55 x overshoot x height / (100 x height + 55 x overshoot), cut toward
    // zero. One pixel gives 0.55, hence 0. In the last row the result would be near 4,000,000,000,
    // more than an int32 holds, so it stops at the largest value with the sign kept.
    const Case cases[] = {
        { -100, 800, -51 }, // 5,500 x 800 / 85,500 = 51.46
        { 100, 800, 51 },
        { 0, 800, 0 },
        { 100, 0, 0 },
        { 1, 800, 0 },
        { 1'000'000'000, 800, 799 }, // nears the height
        { INT64_MIN, 4'000'000'000u, 2'147'483'647 * -1 }, // saturates
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overshoot);
        EXPECT_EQ(elastic_stretch(c.overshoot, c.height), c.expected);
    }
}

TEST(TouchScrollMath, PullToRefreshThreshold)
{
    // With a viewport of 800, the pull whose stretch first reaches 56 refreshes.
    std::int64_t pull = 1;
    // Stops at 110: 6,050 x 800 / 86,050 = 56.2, while 109 gives 55.8 and is cut to 55.
    while (elastic_stretch(pull, 800) < refresh_stretch)
        ++pull;
    EXPECT_EQ(elastic_stretch(pull, 800), 56);
    EXPECT_EQ(elastic_stretch(pull - 1, 800), 55);
}

TEST(TouchScrollMath, ReleaseVelocity)
{
    // Without an earlier sample, or 50 ms after the last one, the finger stood still.
    EXPECT_EQ(release_velocity({ 300, 1'000'000 }, std::nullopt, 1'000'000), 0);
    EXPECT_EQ(release_velocity({ 300, 1'000'000 }, Sample { 400, 990'000 }, 1'050'000), 0);
    // A pause of 40 ms is still short enough and does not enter the interval: -100 pixels over
    // 16,667 us are -5,999.9 px/s, cut toward zero. Negative means the finger moved up.
    EXPECT_EQ(release_velocity({ 300, 1'000'000 }, Sample { 400, 990'000 }, 1'040'000), -5'999);
    // Samples 10 ms apart count as 16,667 us; 20 ms apart as they are.
    EXPECT_EQ(release_velocity({ 500, 1'010'000 }, Sample { 400, 1'000'000 }, 1'010'000), 5'999);
    EXPECT_EQ(release_velocity({ 500, 1'020'000 }, Sample { 400, 1'000'000 }, 1'020'000), 5'000);
    EXPECT_EQ(release_velocity({ 500, 1'016'668 }, Sample { 400, 1'000'000 }, 1'016'668), 5'999);
    // A clock that went back saturates.
    EXPECT_EQ(release_velocity({ 500, 1'000'000 }, Sample { 400, 2'000'000 }, 0), 5'999);
}

TEST(TouchScrollMath, FlingDistance)
{
    EXPECT_EQ(fling_distance(49, DesktopTheme::ios), 0);
    EXPECT_EQ(fling_distance(-49, DesktopTheme::android), 0);
    // The iOS results fit 0.499 x speed with the speed capped at 8,000: 50 gives 24.95, cut to 24,
    // and 10,000 gives 8,000 x 0.499 = 3,992.
    EXPECT_EQ(fling_distance(50, DesktopTheme::ios), 24);
    EXPECT_EQ(fling_distance(10'000, DesktopTheme::ios), 3'992);
    EXPECT_EQ(fling_distance(-10'000, DesktopTheme::macos), -3'992);
    EXPECT_EQ(fling_distance(8'000, DesktopTheme::android), fling_distance(10'000, DesktopTheme::android));
    EXPECT_EQ(fling_distance(10'000, DesktopTheme::android), 7'186);
    EXPECT_EQ(fling_distance(-10'000, DesktopTheme::android), -7'186);
    // Android's distance grows faster than the speed: the cap of 8,000 is eight times 1,000, but
    // 7,186 is about 37 times 194.
    EXPECT_EQ(fling_distance(1'000, DesktopTheme::android), 194);
    EXPECT_EQ(fling_distance(INT64_MIN, DesktopTheme::android), -7'186);
}

} // namespace
} // namespace hv::environment::touch
