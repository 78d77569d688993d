// The shared screen geometry of the small native applications (notes, mail, messages,
// contacts, calendar, clock, settings, weather, photos, documents, maps) in each look:
// a screen's title area and main scroll pane (open_screen), a title bar alone
// (header), a selectable pill (chip) and a button (action). Looks are numbered as the
// desktop numbers them: 0 macOS, 1 Windows, 2 Ubuntu (the desktop looks), 3 iOS (a
// large title that scrolls with the body), 4 Android (a top app bar); any other number
// is a desktop look for the title bar and iOS-like for the header's height.
//
//   auto column = look::open_screen(painter, look, palette, w, h, "Notes", false);
//   ... draw the body from column.top ...
//   if (column.pane) painter.end_pane(std::move(*column.pane), std::nullopt);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hv/applications/desktop_scene/scroll.hpp"
#include "hv/applications/desktop_scene/shared/forward.hpp"
#include "hv/scene/geometry.hpp"

namespace hv::applications::apps::look {

// The caller's colours (32-bit ARGB) and sizes.
struct LookPalette {
    std::uint32_t accent = 0;    // selected chip text, primary action fill, secondary action text
    std::uint32_t bar = 0;       // the title bar's fill in the desktop looks
    std::uint32_t chip_fill = 0; // a selected chip's fill
    std::uint32_t radius = 0;    // corners of chips and actions
    std::uint16_t title_size = 0; // the title in the phone looks' title bar
};

// What open_screen opened: the body's scroll pane (iOS and Android), which the caller
// draws into and ends with the painter, and the y the body starts at.
struct Column {
    std::optional<desktop_scene::scroll::Pane> pane;
    std::int32_t top = 0;
};

// The pane key of a screen's body.
inline constexpr std::string_view main_pane = "main";

// Draws the title bar of width `width`; returns the y below it: 41 in the desktop
// looks, 63 on Android, 59 otherwise.
std::int32_t header(desktop_scene::shared::Painter& painter, std::uint8_t look, const LookPalette& palette,
    std::uint32_t width, std::string_view title);

// Draws a screen's title and opens its body: on iOS the "main" pane over the whole
// screen with a collapsing title, on Android the "main" pane below the app bar, on the
// desktop looks no pane below the header. The body starts at the pane's stored offset
// (negative counts as 0), or, without one, at 0 or, with `start_at_end`, at the end.
Column open_screen(desktop_scene::shared::Painter& painter, std::uint8_t look, const LookPalette& palette,
    std::uint32_t width, std::uint32_t height, std::string_view title, bool start_at_end);

// A pill that is a button for `target`: filled and bold when selected, outlined when not.
void chip(desktop_scene::shared::Painter& painter, const LookPalette& palette, const scene::Rect& r,
    std::string_view label, std::string_view target, bool selected);

// A button for `target`: filled with the accent when primary, outlined when not.
void action(desktop_scene::shared::Painter& painter, const LookPalette& palette, const scene::Rect& r,
    std::string_view label, std::string_view target, bool primary);

} // namespace hv::applications::apps::look

namespace hv::applications::apps {

// Appends `text` to a bounded field of `limit` bytes: control characters (below
// U+0020, U+007F to U+009F) are skipped, and at the first character that would take
// the field past the limit the append stops, that character and every later one
// dropped. A character is never split.
void push_bounded(std::string& target, std::string_view text, std::size_t limit);

} // namespace hv::applications::apps
