// Whole frames of the two phone looks compared with stored pictures: the home screen,
// the lock screen, Control Center or the quick-settings shade, the keyboard over a
// window, and the app switcher or recents. Set HV_UPDATE_GOLDEN=1 to write the
// pictures anew after an intended change, and look at them before keeping them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop_scene_support.hpp"
#include "golden_png.hpp"
#include "hv/applications/desktop_records.hpp"

namespace {

using namespace hv::applications::desktop_scene;
using namespace hv::applications::desktop_scene::testing;
using hv::applications::Notice;
using hv::applications::ScreenState;

struct Case {
    const char* name;
    ScreenState screen;
    const char* panel;
    bool windows;
    bool keyboard;
};

std::vector<shared::WindowView> windows_for(std::uint32_t width, std::uint32_t height)
{
    auto notes = window(1, { 0, 0, width, height }, "notes", "Notes");
    auto terminal = window(2, { 0, 0, width, height }, "terminal", "Terminal");
    terminal.focused = true;
    return { notes, terminal };
}

void expect_phone_goldens(DesktopTheme look, const char* prefix, std::uint32_t width, std::uint32_t height, const char* quick)
{
    for (const auto& c : {
             Case { "home", ScreenState::active, nullptr, false, false },
             Case { "lock", ScreenState::locked, nullptr, false, false },
             Case { "quick", ScreenState::active, quick, false, false },
             Case { "keyboard", ScreenState::active, nullptr, true, true },
             Case { "switcher", ScreenState::active, "overview", true, false },
         }) {
        SCOPED_TRACE(c.name);
        shared::ShellOptions options;
        options.screen = c.screen;
        if (c.panel)
            options.panel = c.panel;
        options.text_entry = c.keyboard;
        options.entry_text = "he";
        options.settings.wifi = true;
        options.settings.do_not_disturb = true;
        options.notices = { Notice { "mail", "Lunch", "Noon at the usual place?", 0, std::nullopt, false } };
        auto windows = c.windows ? windows_for(width, height) : std::vector<shared::WindowView> {};
        auto scene = render_desktop_with_options(look, width, height, 0, false, windows, options);
        ASSERT_TRUE(scene.validate());
        auto again = render_desktop_with_options(look, width, height, 0, false, windows, options);
        EXPECT_EQ(hv::scene::to_json(scene), hv::scene::to_json(again));
        expect_golden_picture(scene, std::string(HV_DESKTOP_GOLDEN_DIR) + "/" + prefix + "_" + c.name + ".png");
    }
}

TEST(PhoneGolden, Ios) { expect_phone_goldens(DesktopTheme::ios, "ios", 320, 568, "control"); }

TEST(PhoneGolden, Android) { expect_phone_goldens(DesktopTheme::android, "android", 360, 640, "quick"); }

} // namespace
