// ShellContext: what the desktop chrome needs from the desktop while it draws: the
// look, screen size and clock, the windows being drawn, the desktop's settings, lists
// and panels, the pointer and the text being typed. The desktop renderer fills it once
// per frame; the looks, the window frames and the browser chrome read it. Its
// operations give the phone keyboards' word suggestions, the quick-settings levels and
// the calendar flyout's day targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/applications/cursor.hpp"
#include "hv/applications/desktop_records.hpp"
#include "hv/applications/desktop_scene/shared/window_view.hpp"
#include "hv/applications/desktop_scene/theme.hpp"
#include "hv/applications/settings.hpp"

namespace hv::applications::desktop_scene::shared {

// The desktop-state values the shell needs while drawing, filled by the environment
// for each frame (mostly from the machine's DesktopState) and handed to the desktop
// renderer, which copies them into its ShellContext.
struct ShellOptions {
    std::vector<std::string> installed; // application ids offered; empty: every application
    std::string search;                 // the launcher's search text
    std::vector<Bookmark> bookmarks;
    std::vector<Download> downloads;
    std::vector<Notice> notices;
    std::string entry_text; // the last 64 characters of the field being typed into
    std::string user;       // the machine's user; empty when unknown
    std::string home;       // the desktop's home folder
    std::vector<std::string> recents;
    std::optional<std::string> panel;     // the open shell panel
    std::optional<std::string> selection; // the selected desktop icon
    std::optional<std::string> library_group;
    std::optional<std::string> capture; // the operation of the pointer capture
    std::optional<std::pair<std::int32_t, std::int32_t>> pointer;
    std::optional<std::pair<std::int32_t, std::int32_t>> panel_at;
    Overview overview;
    std::int32_t month_offset = 0; // months the calendar panel is moved from the current one
    std::uint32_t workspaces = 1;
    std::uint32_t workspace = 0;
    std::uint32_t home_page = 0;
    KeyboardState keyboard;
    SystemSettings settings;
    bool text_entry = false; // some field takes typed text: the phone looks show the keyboard
    bool bookmarked = false; // the focused browser's page is bookmarked
    bool panel_over_launcher = false;
    bool laptop = false; // shown as a laptop: always on the phone looks
    ScreenState screen = ScreenState::active;
    std::optional<CursorKind> cursor; // a shape the hovered application or page asks for
};

// The options with what the renderer adds: the look, the screen, the clock and the
// windows being drawn.
struct ShellContext : ShellOptions {
    DesktopTheme theme = DesktopTheme::macos;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t clock = 0; // the world clock in microseconds
    bool launcher_open = false;
    std::vector<WindowView> windows; // the views being drawn, bottom first
    std::string focused_title;       // the focused window's title; empty when none
    bool any_visible = false;        // some window is not minimized

    // Up to `limit` completions of the word being typed at the end of `entry_text` (a run
    // of ASCII letters and apostrophes), from a fixed list of common words in list
    // order: each a Bookmark of the word (capitalised like the typed one) and the target
    // "shell:insert:<missing letters> " that completes it. None unless `text_entry`.
    std::vector<Bookmark> suggestions(std::size_t limit) const;

    // The "volume" or "brightness" of the settings; 0 for any other name.
    std::uint8_t level(std::string_view name) const;

    // The target that opens a day of the calendar flyout's month in the calendar
    // application ("shell:launch:calendar/2026-10-03"); nothing for a day outside the
    // month or before the world's first day, or when the calendar is not installed.
    std::optional<std::string> open_day(std::uint32_t day) const;
};

} // namespace hv::applications::desktop_scene::shared
