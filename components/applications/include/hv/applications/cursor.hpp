// The pointer shapes of the desktop: which shape the target under the pointer (or the
// operation of a pointer capture) shows, which shape a CSS cursor keyword asks for, and
// each shape's outline, which the desktop renderer draws at the pointer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace hv::applications {

enum class CursorKind : std::uint8_t {
    Default, // the arrow
    Text,
    Pointer,
    ResizeNs,
    ResizeEw,
    ResizeNesw,
    ResizeNwse,
    Grab,
    Grabbing,
    Crosshair,
};

// The shape for a target id, or for a pointer capture's operation with `pressed`:
// resize edges ("...resize:ne"), drags ("drag", "...:drag"), canvases ("...:canvas:..."),
// text fields (editor text, terminal input, the address bar) and the pointing hand for
// everything else.
CursorKind cursor_for_target(std::string_view target, bool pressed);

// The shape a CSS cursor keyword names, compared exactly ("vertical-text" is Text);
// the arrow for every keyword without a shape of its own.
CursorKind cursor_from_css(std::string_view keyword);

// The shape's canonical name, as agents are told it: "default", "text", "pointer",
// "ns-resize", "ew-resize", "nesw-resize", "nwse-resize", "grab", "grabbing", "crosshair".
std::string_view cursor_name(CursorKind kind);

// The shape's outline: one polygon in pixels relative to the hot spot, y downwards.
std::span<const std::pair<std::int32_t, std::int32_t>> cursor_glyph(CursorKind kind);

} // namespace hv::applications
