#include "hv/applications/desktop_scene/theme.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "hv/applications/desktop_scene/android.hpp"
#include "hv/applications/desktop_scene/ios.hpp"
#include "hv/applications/desktop_scene/macos.hpp"
#include "hv/applications/desktop_scene/shared/window_view.hpp"
#include "hv/applications/desktop_scene/ubuntu.hpp"
#include "hv/applications/desktop_scene/windows.hpp"
#include "hv/base/ascii.hpp"
#include "hv/json/record.hpp"

namespace hv::applications::desktop_scene {

HV_JSON_ENUM(DesktopTheme,
    { DesktopTheme::macos, "macos" },
    { DesktopTheme::windows, "windows" },
    { DesktopTheme::ubuntu, "ubuntu" },
    { DesktopTheme::ios, "ios" },
    { DesktopTheme::android, "android" })

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Whether `word` stands in the text as a whole run of ASCII letters.
bool has_word(std::string_view text, std::string_view word)
{
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        bool starts = at == 0 || !ascii::is_alpha(text[at - 1]);
        auto end = at + word.size();
        bool ends = end == text.size() || !ascii::is_alpha(text[end]);
        if (starts && ends)
            return true;
    }
    return false;
}

// Insets of a window's content inside its frame, in pixels.
struct Insets {
    std::uint32_t top;
    std::uint32_t side;
    std::uint32_t bottom;
};

constexpr std::array<Insets, 5> insets = { {
    { 42, 1, 1 },  // macOS
    { 38, 1, 1 },  // Windows
    { 46, 1, 1 },  // Ubuntu
    { 96, 0, 32 }, // iOS
    { 96, 0, 48 }, // Android
} };

std::int32_t saturate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
}

// a - b stopping at 0, and a content side is never 0.
std::uint32_t shrink(std::uint64_t a, std::uint64_t b) { return static_cast<std::uint32_t>(std::max<std::uint64_t>(a > b ? a - b : 0, 1)); }

// The frame moved in by `left`, `top` and shrunk by `width` and `height`.
scene::Rect inset(const scene::Rect& frame, std::int64_t left, std::int64_t top, std::uint64_t width, std::uint64_t height)
{
    return scene::Rect { saturate(frame.x + left), saturate(frame.y + top), shrink(frame.width, width), shrink(frame.height, height) };
}

// The title of a phone look's window when its bar has none: an editor's document name,
// the application's name, or the stored title.
std::string phone_title(const shared::WindowView& view, std::optional<std::string> name)
{
    if (view.app == "editor" && !view.path.empty()) {
        std::string_view path = view.path;
        while (path.ends_with('/'))
            path.remove_suffix(1);
        if (path.empty())
            return view.path;
        return std::string(path.substr(path.rfind('/') + 1));
    }
    if (name)
        return std::move(*name);
    return view.title;
}


} // namespace

std::optional<DesktopTheme> theme_from_profile(std::string_view profile)
{
    // 1. ASCII letters in lower case.
    auto text = ascii::to_lower(profile);

    // 2. The first rule that matches: macOS before iOS, Windows before iOS.
    if (contains(text, "macos") || text == "mac")
        return DesktopTheme::macos;
    if (contains(text, "windows"))
        return DesktopTheme::windows;
    if (contains(text, "ubuntu") || text == "linux")
        return DesktopTheme::ubuntu;
    if (has_word(text, "ios"))
        return DesktopTheme::ios;
    if (contains(text, "android"))
        return DesktopTheme::android;
    return std::nullopt;
}

std::string window_title(DesktopTheme theme, const shared::WindowView& view)
{
    switch (theme) {
    case DesktopTheme::macos: return macos::window_title(view);
    case DesktopTheme::windows: return windows::window_title(view);
    case DesktopTheme::ubuntu: return ubuntu::window_title(view);
    case DesktopTheme::ios:
        if (auto title = ios::navigation_title(view))
            return std::move(*title);
        return phone_title(view, ios::app_name(view.app));
    case DesktopTheme::android:
        if (auto title = android::app_bar_title(view))
            return std::move(*title);
        return phone_title(view, android::app_name(view.app));
    }
    return view.title;
}

scene::Rect window_content_rect_for_kind(DesktopTheme theme, const scene::Rect& frame, std::string_view app)
{
    // 1. The frame less the look's title bar and borders.
    const auto& in = insets[static_cast<std::size_t>(theme)];
    auto rect = inset(frame, in.side, in.top, std::uint64_t(in.side) * 2, std::uint64_t(in.top) + in.bottom);

    // 2. Room some applications take or give back.
    bool touch = is_touch(theme);
    if (app == "code" && !touch)
        return inset(frame, 1, 35, 2, 36);
    if (app == "browser" && theme != DesktopTheme::android) {
        auto top = touch ? 8 : 40;
        auto shorter = touch ? 56 : 40;
        return scene::Rect { rect.x, saturate(std::int64_t(rect.y) + top), rect.width, shrink(rect.height, shorter) };
    }
    if (app == "music" && touch) {
        auto height = std::min<std::uint64_t>(std::uint64_t(rect.height) + 46, std::numeric_limits<std::uint32_t>::max());
        return scene::Rect { rect.x, saturate(std::int64_t(rect.y) - 46), rect.width, static_cast<std::uint32_t>(height) };
    }
    return rect;
}

std::uint32_t home_page_count(DesktopTheme theme, std::span<const std::string> installed, std::uint32_t width,
    std::uint32_t height)
{
    switch (theme) {
    case DesktopTheme::ios: return ios::home_pages(installed, width, height);
    case DesktopTheme::android: return android::home_pages(installed, width, height);
    default: return 1;
    }
}

} // namespace hv::applications::desktop_scene
