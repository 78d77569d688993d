/*
 * Checks that system switches and levels are reached by exact name, that toggling one switch moves
 * only those tied to it, and that the clipboard caps its list of paths. A failed lookup comes back
 * as an error ending with the name that was asked for. The toggle cases compare whole settings
 * records, so a side effect on some other switch fails the test too.
 */
#include <gtest/gtest.h>

#include "hv/applications/clipboard.hpp"
#include "hv/applications/settings.hpp"

namespace {

using hv::applications::SystemSettings;

TEST(Settings, FlagsByExactName)
{
    SystemSettings settings;
    settings.night_light = true;
    EXPECT_EQ(settings.flag("wifi"), true);
    EXPECT_EQ(settings.flag("night_light"), true);
    EXPECT_EQ(settings.flag("word_wrap"), false);
    // Names are case-sensitive, and a level such as volume is not a switch even though the record
    // has a member of that name.
    EXPECT_EQ(settings.flag("Wifi").error(), "unknown system switch Wifi");
    EXPECT_EQ(settings.flag("volume").error(), "unknown system switch volume");
    EXPECT_EQ(settings.flag("").error(), "unknown system switch ");
    // The copy shows that a refused toggle leaves the record as it was.
    auto before = settings;
    EXPECT_EQ(settings.toggle("WIFI").error(), "unknown system switch WIFI");
    EXPECT_EQ(settings, before);
}

// Settings with every switch off but those named.
SystemSettings with(std::initializer_list<bool SystemSettings::*> on)
{
    // Wi-Fi starts on in a default record, so it must be cleared here, or it would be on without
    // being named.
    SystemSettings settings { .wifi = false, .bluetooth = false };
    for (auto member : on)
        settings.*member = true;
    return settings;
}

TEST(Settings, ToggleKeepsAirplaneModeAndRadiosApart)
{
    using S = SystemSettings;
    struct Case {
        const char* name;
        SystemSettings before;
        const char* toggled;
        bool value;
        SystemSettings after;
    };
    // Airplane mode going on clears the three radios but spares the flashlight, and going off
    // brings none of them back. A radio going on ends airplane mode, while a radio going off
    // leaves it alone.
    const Case cases[] = {
        { "airplane on", with({ &S::wifi, &S::bluetooth, &S::hotspot, &S::flashlight }), "airplane_mode", true,
            with({ &S::airplane_mode, &S::flashlight }) },
        { "airplane off", with({ &S::airplane_mode }), "airplane_mode", false, with({}) },
        { "wifi on in airplane mode", with({ &S::airplane_mode }), "wifi", true, with({ &S::wifi }) },
        { "bluetooth on in airplane mode", with({ &S::airplane_mode }), "bluetooth", true, with({ &S::bluetooth }) },
        { "hotspot on in airplane mode", with({ &S::airplane_mode, &S::wifi }), "hotspot", true,
            with({ &S::wifi, &S::hotspot }) },
        { "wifi off leaves airplane mode", with({ &S::airplane_mode, &S::wifi }), "wifi", false,
            with({ &S::airplane_mode }) },
        { "dark mode has no ties", with({ &S::airplane_mode }), "dark_mode", true,
            with({ &S::airplane_mode, &S::dark_mode }) },
        { "word wrap off", with({ &S::word_wrap, &S::wifi }), "word_wrap", false, with({ &S::wifi }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = c.before;
        // The result of toggle is the switch's new value, not the one it had before.
        EXPECT_EQ(settings.toggle(c.toggled), c.value);
        EXPECT_EQ(settings, c.after);
    }
}

TEST(Settings, Levels)
{
    SystemSettings settings;
    // Too high a level is not an error: 250 is stored as 100 and the call still succeeds.
    EXPECT_TRUE(settings.set_level("volume", 250));
    EXPECT_EQ(settings.volume, 100);
    EXPECT_TRUE(settings.set_level("brightness", 0));
    EXPECT_EQ(settings.brightness, 0);
    EXPECT_TRUE(settings.set_level("volume", 100));
    EXPECT_EQ(settings.volume, 100);
    EXPECT_EQ(settings.set_level("contrast", 5).error(), "unknown system level contrast");
    EXPECT_EQ(settings.set_level("Volume", 5).error(), "unknown system level Volume");
    EXPECT_EQ(settings.volume, 100);
}

TEST(Clipboard, KeepsTheFirst32Paths)
{
    std::vector<std::string> paths;
    // The paths are numbered 0 to 39, so with 32 kept from the front the last one is number 31.
    for (int i = 0; i < 40; ++i)
        paths.push_back("/home/u/" + std::to_string(i));
    auto clipboard = hv::applications::Clipboard::make(paths, true);
    ASSERT_EQ(clipboard.paths.size(), 32u);
    EXPECT_EQ(clipboard.paths.front(), "/home/u/0");
    EXPECT_EQ(clipboard.paths.back(), "/home/u/31");
    EXPECT_TRUE(clipboard.cut);
    EXPECT_FALSE(clipboard.image);

    auto few = hv::applications::Clipboard::make({ "/a", "/b" }, false);
    EXPECT_EQ(few.paths, (std::vector<std::string> { "/a", "/b" }));
    EXPECT_FALSE(few.cut);
}

} // namespace
