// Painter: the drawing tool of the whole desktop. The desktop renderer, the window
// frames, the looks, the built-in window contents and every native application append
// scene nodes through it: boxes, labels, paragraphs, polylines, polygons, rings,
// symbols, icons, gradients and thumbnails of other scenes. A node with a target is a
// button. Node ids are handed out in drawing order, so the same state always yields
// the same scene, node for node.
//
// Scrollable regions are drawn between pane() and end_pane(): the pane's content is
// drawn shifted back by the pane's offset, and end_pane() clamps the offset to the
// content, moves and clips the pane's nodes, draws a scroll bar and records the area.
//
//   auto pane = painter.pane("list", rect);
//   for (...) painter.label(x, rect.y + 20 * i - pane.offset, ...);
//   painter.end_pane(std::move(pane), std::nullopt);
//
// The painter never measures text itself: widths, ellipses and wrapping come from the
// text metrics, with the scene's typeface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/applications/desktop_scene/scroll.hpp"
#include "hv/applications/desktop_scene/theme.hpp"
#include "hv/scene/scene.hpp"
#include "hv/text/typeface.hpp"

namespace hv::applications::desktop_scene::shared {

// Where a label sits in its maximum width; any value but Left and Center is Right.
enum class Align : std::uint8_t {
    Left = 0,
    Center = 1,
    Right = 2,
};

// What a click on a node acts on (`id`) and what it is called (`label`).
struct Target {
    std::string id;
    std::string label;
};

using Point = std::pair<std::int32_t, std::int32_t>;

struct Painter {
    scene::Scene scene;   // the scene being built: nodes and scroll areas are appended
    scroll::Scroll scroll; // the window's scroll state; only read
    std::uint64_t next_id = 0;
    std::int32_t z = 0;    // given to every node appended from now on
    DesktopTheme theme = DesktopTheme::macos; // decides only the scroll bars

    // One node with the identity transform, the painter's z, opacity 255 and nothing
    // else; with a target it is a focusable button.
    void node(const scene::Rect& bounds, scene::Primitive primitive, std::optional<Target> target = std::nullopt);

    // One line of text at (x, y) within `max_width`, shortened with an ellipsis when it
    // does not fit; returns the width used. The node is 2 pixels wider than the text and
    // size + size / 2 + 2 high.
    std::uint32_t label(std::int32_t x, std::int32_t y, std::uint32_t max_width, std::string_view text,
        std::uint16_t size, scene::Color color, text::Style style, Align align);

    // A text wrapped to `width`; returns the height of its lines (size plus a quarter
    // each), the node being size / 2 higher.
    std::uint32_t paragraph(std::int32_t x, std::int32_t y, std::uint32_t width, std::string_view text,
        std::uint16_t size, scene::Color color);

    // An open stroked polyline, and a closed filled polygon; nothing for no points.
    void line(std::vector<Point> points, scene::Color color, std::uint16_t width);
    void path(std::vector<Point> points, scene::Color fill);

    // A circle of radius r drawn as a border.
    void ring(std::int32_t cx, std::int32_t cy, std::uint32_t r, std::uint32_t border_width, scene::Color color);

    // The embedded symbol "symbol/<name>" tinted with the colour.
    void symbol(std::string_view name, std::int32_t x, std::int32_t y, std::uint32_t size, scene::Color color);

    // The application's icon "icon/<platform>/<app>" under a region carrying the target.
    void platform_icon(const scene::Rect& rect, std::string_view platform, std::string_view app, std::string target,
        std::string label);

    // Makes the last node a disabled, unfocusable button with this label, without
    // target; nothing when the scene has no nodes.
    void disabled(std::string_view label);

    // Horizontal bands from `start` at the top to `end` at the bottom: `bands` of them
    // (1 for 0), at most one per row. Bands wholly outside the scene's rows are left out
    // when there are more bands than max(scene height, 4096), so a huge rectangle costs
    // no more than the rows it can show.
    void gradient(const scene::Rect& rect, scene::Color start, scene::Color end, std::uint32_t bands);

    // An inert copy of `source` scaled to the rectangle's width: a background of the
    // source's colour, then every source node in (z, id) order, clipped to the
    // rectangle, without targets; round corners when `radius` is not 0.
    void thumbnail(const scene::Scene& source, const scene::Rect& rect, std::uint32_t radius);

    // Opens a pane over the viewport at the offset the scroll state holds for `name`.
    scroll::Pane pane(std::string_view name, const scene::Rect& rect) const;

    // Closes the innermost open pane: the content's extent (`extent`, or measured from
    // the pane's nodes with 12 pixels of trailing room), the offset clamped to it, the
    // pane's nodes shifted by the correction and any stretch and clipped to the
    // viewport, a scroll bar on the desktop looks, and the pane's scroll area, which is
    // returned.
    scene::ScrollArea end_pane(scroll::Pane pane, std::optional<std::uint32_t> extent);
};

// The integer sine of an angle in degrees, scaled by 1024: a rational approximation,
// exact at multiples of 90 degrees, that every generated round shape uses.
std::int64_t arc_sine(std::int64_t degrees);

// The most points arc_points returns.
inline constexpr std::size_t max_arc_points = 65'536;

// Integer points on a circle, angles in degrees from 12 o'clock clockwise: start,
// start + step, ... while below end, then end (end alone when start >= end). A step
// below 1 is 1. The sine is a rational approximation scaled by 1024. At most
// max_arc_points points: the stepped angles stop early, end always comes last.
std::vector<Point> arc_points(std::int32_t cx, std::int32_t cy, std::uint32_t radius, std::int32_t start,
    std::int32_t end, std::int32_t step);

} // namespace hv::applications::desktop_scene::shared
