// DesktopTheme: the operating-system look of one machine's desktop. It decides which
// chrome the desktop renderer draws, how window frames look and read, where a window's
// content starts inside its frame, and how many home-screen pages a phone look has. The
// environment picks it once per machine from a profile text; the desktop stores it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hv/applications/desktop_scene/shared/forward.hpp"
#include "hv/json/forward.hpp"
#include "hv/scene/geometry.hpp"
#include "hv/text/typeface.hpp"

namespace hv::applications::desktop_scene {

// The five looks, in this order; iOS and Android are the touch looks.
enum class DesktopTheme : std::uint8_t {
    macos,
    windows,
    ubuntu,
    ios,
    android,
};
// Written as "macos", "windows", "ubuntu", "ios" or "android".
HV_JSON_DECLARE_ENUM(DesktopTheme);

constexpr bool is_touch(DesktopTheme theme) { return static_cast<std::uint8_t>(theme) >= 3; }

// The typeface the look's texts are set in: "inter" on macOS and iOS, "open_sans" on
// Windows, "ubuntu" on Ubuntu, "roboto" on Android.
constexpr text::Typeface look_typeface(DesktopTheme theme)
{
    switch (theme) {
    case DesktopTheme::macos:
    case DesktopTheme::ios: return text::Typeface::inter;
    case DesktopTheme::windows: return text::Typeface::open_sans;
    case DesktopTheme::ubuntu: return text::Typeface::ubuntu;
    case DesktopTheme::android: return text::Typeface::roboto;
    }
    return text::Typeface::inter;
}

// The look's word in asset names ("icon/<word>/mail", "wallpaper/<word>"): "macos",
// "windows", "ubuntu", "ios" or "android".
constexpr std::string_view platform_word(DesktopTheme theme)
{
    switch (theme) {
    case DesktopTheme::macos: return "macos";
    case DesktopTheme::windows: return "windows";
    case DesktopTheme::ubuntu: return "ubuntu";
    case DesktopTheme::ios: return "ios";
    case DesktopTheme::android: return "android";
    }
    return "macos";
}

// The look a profile text names, ASCII letters compared in lower case, first match
// wins: "macos" anywhere, the whole text "mac", "windows" anywhere, "ubuntu" anywhere,
// the whole text "linux", the word "ios" (a run of ASCII letters of its own, so
// "iOS 17" and "ipados-ios" but not "kiosk"), "android" anywhere. Nothing otherwise.
std::optional<DesktopTheme> theme_from_profile(std::string_view profile);

// The title a window shows in its title bar, navigation bar or app bar: the look's own
// title on the desktop looks; on the phone looks the bar's title when it has one, else
// an editor's document name, else the application's name, else the stored title.
std::string window_title(DesktopTheme theme, const shared::WindowView& view);

// Where a window's content is drawn inside its frame for the look and the window's
// application id: the frame less the look's title bar and borders, with room for the
// code editor's own title bar, the browser's toolbar and the music player's full
// height. Never empty: a side that would be 0 is 1.
scene::Rect window_content_rect_for_kind(DesktopTheme theme, const scene::Rect& frame, std::string_view app);

// How many home-screen pages the look shows for the installed application ids (an
// empty list: every application) on a screen of that size; 1 on the desktop looks.
std::uint32_t home_page_count(DesktopTheme theme, std::span<const std::string> installed, std::uint32_t width,
    std::uint32_t height);

} // namespace hv::applications::desktop_scene
